#include "kestrane/model/mentity.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "kestrane/model/entityrecord.h"

#include <stdexcept>

namespace {

constexpr int kDefaultQuickSelectIndex = 0;

} // namespace

IMPLEMENT_SERIAL(MEntity, CObject, 0)

namespace {

constexpr BYTE kEntityVersion = 0;

} // namespace

MEntity::MEntity() = default;

MEntity::MEntity(const MEntity& other)
    : CObject(), name(other.name), m_typeName(other.m_typeName) {}

MEntity::~MEntity() = default;

void MEntity::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    EntityRecord record(ar);
    SerializeRecord(record);
    if (record.IsLoading())
        record.Commit();
}

void MEntity::SerializeRecord(EntityRecord& record) {
    record.Version(kEntityVersion);
    record.String(m_typeName);
    record.String(name);
}

MEntity& MEntity::operator=(const MEntity& other) {
    name = other.name;
    m_typeName = other.m_typeName;
    return *this;
}

MEntity* MEntity::MakeNew() const {
    return new MEntity;
}

MEntity* MEntity::MakeNewCopy() const {
    return new MEntity;
}

bool MEntity::GetDataFromGrid(CGridCtrl&) {
    return false;
}

bool MEntity::BuildGrid(CGridCtrl&, int, int) {
    return false;
}

void MEntity::EditParams() {
    AppLog::Warning(QStringLiteral("The parameter dialog is not part of this build; \"%1\" (%2) "
                                   "is not edited.")
                        .arg(name, m_typeName));
}

void MEntity::RefreshParamsDlg() {
    AppLog::Warning(QStringLiteral("The parameter dialog is not part of this build; \"%1\" (%2) "
                                   "has none to refresh.")
                        .arg(name, m_typeName));
}

bool MEntity::GetDescription(QStringList&) {
    return false;
}

void MEntity::SetTypeName(const QString& typeName) {
    m_typeName = typeName;
}

QString MEntity::GetTypeName() const {
    return m_typeName;
}

void MEntity::SetNamesForTranslation() {}

void MEntity::Debug() const {}

MEntity* MEntity::GetAppropriateState() const {
    // No parameter dialog can be open in this build: the stored values are
    // the ones the operator sees.
    return MakeNewCopy();
}

void MEntity::ThrowWrongClass(const MEntity& other, const CRuntimeClass* expected) {
    throw std::invalid_argument(
        QStringLiteral("cannot assign a %1 to a %2")
            .arg(other.GetRuntimeClass()->ClassName(), expected->ClassName())
            .toStdString());
}

int MEntity::UsableQuickSelectIndex(int stored, bool& logged, const char* what) const {
    if (stored >= 0 && stored <= 4)
        return stored;
    if (!logged) {
        logged = true;
        AppLog::Warning(QStringLiteral("\"%1\": the stored %2 %3 lies outside 0 to 4; %4 is used")
                            .arg(name, QLatin1String(what))
                            .arg(stored)
                            .arg(kDefaultQuickSelectIndex));
    }
    return kDefaultQuickSelectIndex;
}
