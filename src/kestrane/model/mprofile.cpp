/*
 * Keeps a profile's target, acquisition and operation in one owning array, where the position
 * alone tells which part is which. A new profile has no parts; AddPart or loading a record fills
 * it in order, and until all three are there the getters of the absent parts throw and the profile
 * cannot be copied. Assignment, the setters and loading all prepare the new parts before the old
 * ones are deleted. The quick-select indexes are checked when set, but a loaded one is stored as
 * read and corrected only by its getter.
 */
#include "kestrane/model/mprofile.h"

#include "kestrane/model/entityrecord.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mtarget.h"
#include "kestrane/model/profilegrids.h"
#include "ulvo/ulvolang.h"

#include <array>
#include <stdexcept>

IMPLEMENT_SERIAL(MProfile, MEntity, 0)

namespace {

constexpr BYTE kProfileVersion = 5;
constexpr int kPartCount = 3;
// Used in error texts only; the order must match PartClass, as both are looked up with the same
// part index.
constexpr std::array<const char*, kPartCount> kPartNames = {"target", "acquisition", "operation"};

bool IsQuickSelectIndex(int index) {
    return index >= 0 && index <= 4;
}

} // namespace

MProfile::MProfile()
    : targetChoice(Tr("Target"), 0, 0), acquisitionChoice(Tr("Acquisition"), 0, 0),
      operationChoice(Tr("Operation"), 0, 0), m_parts(RUNTIME_CLASS(MEntity)) {
    SetTypeName(QStringLiteral("Profile"));
    name = QStringLiteral("Measurement Profile");
}

// The delegated constructor leaves the part array empty. If the source lacks a part, the exception
// from the assignment leaves this constructor too, so MakeNewCopy also throws.
MProfile::MProfile(const MProfile& other) : MProfile() {
    *this = other;
}

MProfile::~MProfile() {
    Clear();
}

MProfile& MProfile::operator=(const MProfile& other) {
    if (this == &other)
        return *this;
    // Every copy is made before anything here changes: a source that cannot
    // be copied leaves this profile as it was.
    UlvoObArray<MEntity> parts(RUNTIME_CLASS(MEntity));
    // Runs to the fixed count rather than the source's size, so that GetPart throws for an absent
    // part: a source with two parts fails at index 2.
    for (int index = 0; index < kPartCount; ++index)
        parts.Add(other.GetPart(index)->MakeNewCopy());

    name = other.name;
    // Not taken from the source: assigning from a profile whose flag is false still gives true
    // here.
    activeTarget = true;
    m_imageIndex = other.m_imageIndex;
    m_toolbarQSIndex = other.m_toolbarQSIndex;
    targetChoice = other.targetChoice;
    show = other.show;
    acquisitionChoice = other.acquisitionChoice;
    operationChoice = other.operationChoice;
    Clear();
    // Taking from the front keeps the order, which matters because the index is the part's role:
    // the target leaves first, then the acquisition moves to 0 and follows.
    while (!parts.IsEmpty())
        m_parts.Add(parts.TakeAt(0));
    m_iterations = other.m_iterations;
    return *this;
}

MProfile& MProfile::operator=(const MEntity& other) {
    return *this = SourceOf<MProfile>(other);
}

MProfile* MProfile::MakeNew() const {
    return new MProfile;
}

MProfile* MProfile::MakeNewCopy() const {
    return new MProfile(*this);
}

bool MProfile::GetDataFromGrid(CGridCtrl& grid) {
    return ProfileGrids::GetProfileRow(grid, name, targetChoice, acquisitionChoice, operationChoice,
                                       show) != 0;
}

// Adds no lines and still reports success.
bool MProfile::GetDescription(QStringList&) {
    return true;
}

const CRuntimeClass* MProfile::PartClass(int index) {
    switch (index) {
    case 0:
        return RUNTIME_CLASS(MTarget);
    case 1:
        return RUNTIME_CLASS(MAcquisition);
    case 2:
        return RUNTIME_CLASS(MOperation);
    default:
        return nullptr;
    }
}

// The one checked way to a part. The callers pass 0 to 2, which also keeps the name lookup in the
// error text within its array.
MEntity* MProfile::GetPart(int index) const {
    if (index >= m_parts.GetSize())
        throw std::invalid_argument(QStringLiteral("the profile \"%1\" has %2 parts and no %3")
                                        .arg(name)
                                        .arg(m_parts.GetSize())
                                        .arg(QLatin1String(kPartNames[std::size_t(index)]))
                                        .toStdString());
    return m_parts.GetAt(index);
}

// The static casts in these getters rely on each index holding its own kind. AddPart checks that
// with IsKindOf, the setters take typed references, and loading asks for PartClass(index).
MTarget* MProfile::GetTarg() const {
    return static_cast<MTarget*>(GetPart(0));
}

MAcquisition* MProfile::GetAc() const {
    return static_cast<MAcquisition*>(GetPart(1));
}

MOperation* MProfile::GetOp() const {
    return static_cast<MOperation*>(GetPart(2));
}

void MProfile::ReplacePart(int index, std::unique_ptr<MEntity> copy) {
    // Called only for its exception when the part is absent. The copy is still held by the
    // unique_ptr then and is deleted on the way out.
    GetPart(index);
    // The copy exists before SetAt deletes the part it replaces, so a part
    // may be set from itself.
    m_parts.SetAt(index, copy.release());
}

void MProfile::SetTarg(MTarget& target) {
    ReplacePart(0, std::unique_ptr<MEntity>(target.MakeNewCopy()));
}

void MProfile::SetAc(MAcquisition& acquisition) {
    ReplacePart(1, std::unique_ptr<MEntity>(acquisition.MakeNewCopy()));
}

void MProfile::SetOp(MOperation& operation) {
    ReplacePart(2, std::unique_ptr<MEntity>(operation.MakeNewCopy()));
}

void MProfile::Clear() {
    m_parts.DeleteAll();
}

void MProfile::AddPart(std::unique_ptr<MEntity> part) {
    // The present size is the index the new part will get. With one part the size is 1 and an
    // acquisition is expected; with three it is 3, PartClass gives null and the part is refused.
    const CRuntimeClass* expected = PartClass(m_parts.GetSize());
    if (!expected || !part || !part->IsKindOf(expected))
        throw std::invalid_argument(
            QStringLiteral("the profile \"%1\" takes no %2 as part %3")
                .arg(name, part ? part->GetRuntimeClass()->ClassName() : QStringLiteral("null"))
                .arg(m_parts.GetSize())
                .toStdString());
    m_parts.Add(part.release());
}

// Corrects only what is returned: m_imageIndex stays as loaded, and SerializeRecord stores that
// raw value again.
int MProfile::GetImageIndex() const {
    return UsableQuickSelectIndex(m_imageIndex, m_imageIndexLogged, "image index");
}

int MProfile::GetToolbarQSIndex() const {
    return UsableQuickSelectIndex(m_toolbarQSIndex, m_toolbarQSIndexLogged, "toolbar index");
}

bool MProfile::SetImageIndex(const int& index) {
    if (!IsQuickSelectIndex(index))
        return false;
    m_imageIndex = index;
    return true;
}

bool MProfile::SetToolbarQSIndex(const int& index) {
    if (!IsQuickSelectIndex(index))
        return false;
    m_toolbarQSIndex = index;
    return true;
}

// Fields are tied to the version that brought them, and the parts stand in every version. A
// version 3 record gives the active-target flag, the parts, the image index and the iterations;
// the toolbar index and the show flag keep the values they had. A new field belongs at the end
// under a higher version.
void MProfile::SerializeRecord(EntityRecord& record) {
    MEntity::SerializeRecord(record);
    const BYTE version = record.Version(kProfileVersion);
    if (version >= 1)
        record.Bool(activeTarget);

    CArchive& ar = record.Archive();
    if (record.IsStoring()) {
        ar.WriteCount(quint32(m_parts.GetSize()));
        for (const CObject* part : m_parts)
            ar.WriteObject(part);
    } else {
        // Read apart and taken over whole with the rest of the record.
        auto parts = std::make_shared<UlvoObArray<MEntity>>(RUNTIME_CLASS(MEntity));
        // Each part takes at least its 16-bit tag.
        const quint32 count = ar.ReadCount(2);
        // What the writer writes is read back: the parts it has, in their
        // order, never more than the three a profile can hold. Whoever keeps
        // profiles decides what to do with one that lacks a part.
        if (count > quint32(kPartCount))
            ar.Fail(CArchiveException::badLength,
                    QStringLiteral("a profile with %1 parts").arg(count));
        // The check above keeps the count at three or less, so PartClass never gives null here and
        // the name lookup stays in range.
        for (int index = 0; index < int(count); ++index) {
            bool created = false;
            CObject* part = ar.ReadObject(PartClass(index), created);
            // A part belongs to this profile alone: no null, no object read
            // before.
            if (!part || !created)
                ar.Fail(CArchiveException::badIndex,
                        QStringLiteral("the profile's %1 is missing or read before")
                            .arg(QLatin1String(kPartNames[std::size_t(index)])));
            parts->Add(static_cast<MEntity*>(part));
        }
        // The shared pointer keeps the parts alive for as long as the record holds this step.
        // Until it runs, the profile still has its old parts.
        record.Apply([this, parts] {
            Clear();
            while (!parts->IsEmpty())
                m_parts.Add(parts->TakeAt(0));
        });
    }

    if (version >= 2)
        record.Int(m_imageIndex);
    if (version >= 3)
        record.Int(m_iterations);
    if (version >= 4)
        record.Int(m_toolbarQSIndex);
    if (version >= 5)
        record.Bool(show);
}
