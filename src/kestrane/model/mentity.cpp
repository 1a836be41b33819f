/*
 * Gives the model's entities their common ground: names, archive storage, copying through a base
 * reference and a modeless parameter dialog. Serialize drives the virtual SerializeRecord chain,
 * and a load is committed once that chain has returned. The dialog methods and GetAppropriateState
 * all go through one tracker, so they speak of the same dialog. The grid and description methods
 * answer false here and leave the work to overrides.
 */
#include "kestrane/model/mentity.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "kestrane/model/dentparams.h"
#include "kestrane/model/entityrecord.h"
#include "ulvo/dlgfontcode.h"

#include <memory>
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
    // An exception thrown anywhere in the chain skips Commit, which is why the commit stands here
    // and not in the single SerializeRecord overrides.
    if (record.IsLoading())
        record.Commit();
}

void MEntity::SerializeRecord(EntityRecord& record) {
    record.Version(kEntityVersion);
    record.String(m_typeName);
    record.String(name);
}

// The active flag and the dialog tracker are left alone, so assigning to an entity whose dialog is
// open does not detach that dialog.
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
    if (m_dialogTracker.IsAlreadyPopped(true))
        return;
    DlgFontCode::PreModelessWithFont(new DEntParams(m_dialogTracker, this));
}

void MEntity::RefreshParamsDlg() {
    if (!m_dialogTracker.IsAlreadyPopped(true))
        return;
    // The cast gives null when the tracked dialog is not a DEntParams, and then nothing is
    // refreshed.
    if (auto* dialog = qobject_cast<DEntParams*>(m_dialogTracker.GetDlg()))
        dialog->RefreshGrid();
}

void MEntity::CloseParamsDlg() {
    m_dialogTracker.CloseDialog();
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
    // MakeNewCopy is virtual, so the copy has the class its override creates. The unique_ptr frees
    // it if reading the grid throws, and release hands it to the caller.
    std::unique_ptr<MEntity> copy(MakeNewCopy());
    // The values being edited in the open dialog are the ones the operator sees.
    if (m_dialogTracker.IsAlreadyPopped(false))
        if (auto* dialog = qobject_cast<DEntParams*>(m_dialogTracker.GetDlg()))
            copy->GetDataFromGrid(dialog->GetGrid());
    return copy.release();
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
    // The flag belongs to the caller, so there is one warning per flag: with stored 7 and logged
    // false the first call warns and returns 0, and later calls return 0 silently.
    if (!logged) {
        logged = true;
        AppLog::Warning(QStringLiteral("\"%1\": the stored %2 %3 lies outside 0 to 4; %4 is used")
                            .arg(name, QLatin1String(what))
                            .arg(stored)
                            .arg(kDefaultQuickSelectIndex));
    }
    return kDefaultQuickSelectIndex;
}
