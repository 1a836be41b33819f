/*
 * Holds the store of targets, acquisitions, operations and the profiles that combine them, and
 * keeps it in a versioned archive record. Reading fills a separate store first, and its entries
 * are then moved or merged into this one. Profiles carry their own acquisition and operation,
 * which are tied to the catalogue lists by name only. A current index selects the profile in use;
 * while the editor dialog is open, its selected entries and grids take precedence over that
 * profile. Selecting or applying a profile also passes its mode to the tracker and updates the
 * main dialog.
 */
#include "vantorel/profiles/measprofilewrapper.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoserialize.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/dmeasentities.h"
#include "vantorel/profiles/profilenames.h"

#include <QFile>
#include <algorithm>
#include <stdexcept>

IMPLEMENT_SERIAL(MeasProfileWrapper, CObject, 0)

bool MeasProfileWrapper::IsStationaryMode(int mode) {
    // SetMeasureProfileByName refuses modes outside this set when the active target is 6D and the
    // tracker's traits demand a stationary profile. The set differs from the discrete modes in
    // GetCurrentAcquisition, which are 0, 1 and 7.
    return mode == 0 || mode == 1 || mode == 8 || mode == 9 || mode == 11;
}

const TrackerTypeTraits& MeasProfileWrapper::Traits(TkrUserBox* box) {
    // Without a tracker the lookup is made with type -1, so callers get traits to test even when
    // box is null.
    return TrackerTraits(box ? box->GetTrackerType() : -1);
}

namespace {

bool IsRegionScanMode(int mode) {
    // Mode 19 is left out on purpose of the test: 14 to 18 pass, 19 fails and 20 passes.
    return (mode >= 14 && mode <= 18) || mode == 20;
}

// A profile's parts, null where a short profile lacks one.
MAcquisition* AcquisitionOf(const MProfile& profile) {
    // The parts count in the order target, acquisition, operation. A profile with two parts
    // therefore has an acquisition here but gives null from OperationOf.
    return profile.GetPartCount() > 1 ? profile.GetAc() : nullptr;
}
MOperation* OperationOf(const MProfile& profile) {
    return profile.GetPartCount() > 2 ? profile.GetOp() : nullptr;
}

// The list as written: its count, then each entry as an object record.
template <class T> void WriteList(CArchive& ar, const UlvoObArray<T>& list) {
    ar.WriteCount(quint32(list.GetSize()));
    for (int i = 0; i < list.GetSize(); ++i)
        ar.WriteObject(list.GetAt(i));
}

// Each list owns what it holds: an empty entry or one read before (owned by
// another list or entry) is refused, and only the list's own classes are read.
template <class T> void ReadList(CArchive& ar, UlvoObArray<T>& list, const QString& what) {
    const quint32 count = ar.ReadCount(2);
    for (quint32 i = 0; i < count; ++i) {
        bool created = false;
        CObject* object = ar.ReadObject(T::ThisClass(), created);
        if (!object)
            ar.Fail(CArchiveException::badClass, QStringLiteral("%1 %2 is empty").arg(what).arg(i));
        if (!created)
            ar.Fail(CArchiveException::badIndex,
                    QStringLiteral("%1 %2 refers to an object read before").arg(what).arg(i));
        // Entries join the list one by one, so when a later one fails, those already read belong
        // to the store being filled and go with it. The cast relies on ReadObject having been
        // asked for T's class.
        list.Add(static_cast<T*>(object));
    }
}

// Hands the entries over without copying them, so pointers to them stay valid. Taking from the
// front keeps their order. The old contents of to are deleted first, so from and to must be
// different lists.
template <class T> void MoveList(UlvoObArray<T>& from, UlvoObArray<T>& to) {
    to.DeleteAll();
    while (!from.IsEmpty())
        to.Add(from.TakeAt(0));
}

} // namespace

// Store and Load use homeRecord without a null check, so every constructor has to create it.
MeasProfileWrapper::MeasProfileWrapper()
    : homeRecord(std::make_unique<HomeDataBase_BackCompatible>()) {}

// Delegates to the default constructor so that homeRecord exists before anything is copied. The
// three fields reset after CopyFrom belong to one store's own use and start afresh in a copy.
MeasProfileWrapper::MeasProfileWrapper(const MeasProfileWrapper& other) : MeasProfileWrapper() {
    CopyFrom(other);
    profilesDialogOpen = false;
    retroAddTargetOption = 0;
    trackArmProfileName.clear();
}

MeasProfileWrapper::~MeasProfileWrapper() {
    // The editor shows the lists below; it goes first.
    editorTracker.CloseDialog();
    // The lists hold owning pointers. A temporary store whose lists were emptied by MoveList finds
    // nothing to delete here, which is why the moved entries outlive it.
    targets.DeleteAll();
    acquisitions.DeleteAll();
    operations.DeleteAll();
    profiles.DeleteAll();
}

// ---- The record ----

void MeasProfileWrapper::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        Store(ar);
        return;
    }
    // The record is loaded into a separate store, so a damaged one leaves this store untouched;
    // read's destructor frees whatever had been loaded.
    MeasProfileWrapper read;
    try {
        read.Load(ar);
    } catch (const CArchiveException& e) {
        AppLog::Warning(
            QStringLiteral("Profile store record not read: %1").arg(QString::fromUtf8(e.what())));
        // Passed on after logging so that the code driving the archive learns that the read
        // failed.
        throw;
    }
    TakeOver(read);
}

// The order written here is the file format, and Load must read in the same order. A new field
// goes at the end, with a higher record version and a matching version test in Load, or older
// records would be read out of step.
void MeasProfileWrapper::Store(CArchive& ar) {
    ar << kRecordVersion << profileFileName << qint32(currentAcquisitionIndex)
       << qint32(currentOperationIndex) << qint32(currentProfileIndex);
    WriteList(ar, profiles);
    WriteList(ar, acquisitions);
    WriteList(ar, operations);
    homeRecord->Serialize(ar);
    WriteList(ar, targets);
    ar << qint32(retroAddTargetOption) << qint32(reservedSetting) << autoProximityProfileName
       << trackArmProfileName;
}

// Reads the part common to all versions, then each later addition only if the version has it. A
// version 2 record ends after the targets, so the retro option, the reserved setting and both
// profile names keep the values of the store being filled. Serialize calls this on a fresh store,
// which makes those the defaults.
void MeasProfileWrapper::Load(CArchive& ar) {
    BYTE version = 0;
    qint32 acquisitionIndex = 0;
    qint32 operationIndex = 0;
    qint32 profileIndex = 0;
    ar >> version >> profileFileName >> acquisitionIndex >> operationIndex >> profileIndex;
    currentAcquisitionIndex = acquisitionIndex;
    currentOperationIndex = operationIndex;
    currentProfileIndex = profileIndex;
    ReadList(ar, profiles, QStringLiteral("profile"));
    // Has to follow the reading of currentProfileIndex, which it adjusts as profiles drop out.
    DropIncompleteProfiles();
    ReadList(ar, acquisitions, QStringLiteral("acquisition"));
    ReadList(ar, operations, QStringLiteral("operation"));
    // The record has to be read even though its values are not needed, because the targets follow
    // it in the stream.
    if (version >= 1)
        homeRecord->Serialize(ar);
    if (version >= 2)
        ReadList(ar, targets, QStringLiteral("target"));
    qint32 value = 0;
    if (version >= 3) {
        ar >> value;
        retroAddTargetOption = value;
    }
    if (version >= 4) {
        ar >> value;
        reservedSetting = value;
    }
    if (version >= 5)
        ar >> autoProximityProfileName;
    if (version >= 6)
        ar >> trackArmProfileName;
}

// Goes from the last profile to the first, so that taking one out does not shift those still to be
// checked.
void MeasProfileWrapper::DropIncompleteProfiles() {
    // A profile measures with all three parts: one read without them is
    // left out, the rest of the store is kept.
    for (int i = profiles.GetSize() - 1; i >= 0; --i) {
        if (profiles[i]->GetPartCount() == 3)
            continue;
        AppLog::Warning(QStringLiteral("Profile \"%1\" left out: it has %2 of its 3 parts")
                            .arg(profiles[i]->name)
                            .arg(profiles[i]->GetPartCount()));
        delete profiles.TakeAt(i);
        // Keeps the index on the same profile. With current 3, dropping profile 4 changes nothing,
        // dropping 1 gives 2, and dropping 3 itself gives -1, which later drops leave alone.
        if (currentProfileIndex == i)
            currentProfileIndex = -1;
        else if (currentProfileIndex > i)
            --currentProfileIndex;
    }
}

// Moves the loaded contents in and deletes the old entries, leaving read with empty lists. Callers
// must not hold pointers to old entries across this. The dialog state and the fit profile pointer
// are not part of the record and stay as they are.
void MeasProfileWrapper::TakeOver(MeasProfileWrapper& read) {
    MoveList(read.targets, targets);
    MoveList(read.acquisitions, acquisitions);
    MoveList(read.operations, operations);
    MoveList(read.profiles, profiles);
    profileFileName = read.profileFileName;
    currentProfileIndex = read.currentProfileIndex;
    currentAcquisitionIndex = read.currentAcquisitionIndex;
    currentOperationIndex = read.currentOperationIndex;
    retroAddTargetOption = read.retroAddTargetOption;
    reservedSetting = read.reservedSetting;
    autoProximityProfileName = read.autoProximityProfileName;
    trackArmProfileName = read.trackArmProfileName;
    // Swapped rather than moved, so that both stores still have a record.
    std::swap(homeRecord, read.homeRecord);
}

bool MeasProfileWrapper::SaveProfiles(const QString& path) {
    // Set before writing because Store puts the name into the record. It keeps the new path
    // whatever the write answers.
    profileFileName = path;
    const int answer = UlvoSerialize::WriteUsingSerialize(path, *this);
    if (answer == UlvoSerialize::WriteCannotOpen) {
        AfxMessageBox(UlvoLang.Translate(QStringLiteral("Could not open profiles for writing.")),
                      MB_OK);
        return false;
    }
    if (answer == UlvoSerialize::WriteError) {
        AfxMessageBox(UlvoLang.Translate(QStringLiteral("Error writing profiles.")), MB_OK);
        return false;
    }
    return true;
}

bool MeasProfileWrapper::SaveProfiles(const wchar_t* path) {
    return SaveProfiles(QString::fromWCharArray(path));
}

// Fills read from the file and tells the operator about failures. The text in consequence is added
// to the messages; when it is empty, a file that cannot be opened is only logged, while an
// incompatible or damaged one still brings up a message box.
bool MeasProfileWrapper::ReadProfileFile(const QString& path, MeasProfileWrapper& read,
                                         const QString& consequence) {
    bool cut = false;
    const int answer = UlvoSerialize::ReadUsingSerialize(path, &read, &cut);
    if (answer == UlvoSerialize::ReadCannotOpen) {
        AppLog::Warning(
            QStringLiteral("Profiles not loaded: \"%1\" cannot be opened for reading.").arg(path));
        if (!consequence.isEmpty())
            AfxMessageBox(Tr("The profile file could not be opened.") + QLatin1Char('\n') +
                              consequence,
                          MB_OK | MB_ICONERROR);
        return false;
    }
    if (answer == UlvoSerialize::ReadIncompatible) {
        QString message;
        QString newPath;
        // The unreadable file is moved aside under a free name, which frees the original path for
        // a later save without overwriting the old contents.
        if (UlvoSerialize::MakeUniquePath(path, newPath)) {
            QFile::rename(DataPaths::MapPath(path), DataPaths::MapPath(newPath));
            // cut tells a damaged file from one in another format, and only changes the wording.
            message = QString::asprintf(
                cut ? "Profile file damaged or incomplete.  File renamed to:\n%s"
                    : "Profiles not compatible with this version.  File renamed to:\n%s",
                qUtf8Printable(newPath));
        } else {
            // Without a free name the file stays where it is: it may still
            // be the only copy of the operator's profiles.
            message = UlvoLang.Translate(
                cut ? QStringLiteral("Profile file damaged or incomplete.  File left unchanged.")
                    : QStringLiteral(
                          "Profiles not compatible with this version.  File left unchanged."));
        }
        if (!consequence.isEmpty())
            message += QLatin1Char('\n') + consequence;
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

// Adds what read holds to this store and returns how many profiles were added. Catalogue entries
// come first, because AddProfile builds each profile's choices from the lists as they stand at
// that moment. An entry whose name is already present is skipped, so this store's version wins.
// Targets in read are not merged.
int MeasProfileWrapper::MergeProfiles(const MeasProfileWrapper& read) {
    for (int i = 0; i < read.acquisitions.GetSize(); ++i)
        if (FindAcquisition(read.acquisitions[i]->name) < 0)
            AddAcquisition(*read.acquisitions[i]);
    for (int i = 0; i < read.operations.GetSize(); ++i)
        if (FindOperation(read.operations[i]->name) < 0)
            AddOperation(*read.operations[i], false);
    // A profile is chosen from the catalogue in the profile grid: one
    // without an acquisition or an operation to choose is not taken.
    QStringList refused;
    int added = 0;
    for (int i = 0; i < read.profiles.GetSize(); ++i) {
        if (acquisitions.IsEmpty() || operations.IsEmpty()) {
            refused.append(read.profiles[i]->name);
            continue;
        }
        QString name = read.profiles[i]->name;
        // Profiles, unlike catalogue entries, are kept when names clash. If "Edge" and "Edge*"
        // exist, an incoming "Edge" becomes "Edge**". Each new name is set before the next profile
        // is checked, so clashes within the file are resolved too.
        while (FindProfile(name) >= 0)
            name += QLatin1Char('*');
        const int index = AddProfile(*read.profiles[i]);
        // AddProfile gives -1 when the profile cannot be copied, so the index must be tested
        // before it is used.
        if (index < 0) {
            refused.append(read.profiles[i]->name);
            continue;
        }
        profiles[index]->name = name;
        ++added;
    }
    if (!refused.isEmpty()) {
        QString text = Tr("These profiles were not imported: they have no acquisition or "
                          "operation to choose from:\n");
        for (const QString& name : std::as_const(refused))
            text += QString::asprintf("  %s\n", qUtf8Printable(name));
        AfxMessageBox(text, MB_OK | MB_ICONWARNING);
    }
    return added;
}

// Adds the file's contents to the store rather than replacing them. The answer says that the file
// was read, and is true even if no profile was added.
bool MeasProfileWrapper::LoadProfiles(const QString& path) {
    MeasProfileWrapper read;
    if (!ReadProfileFile(path, read, QString()))
        return false;
    MergeProfiles(read);
    return true;
}

bool MeasProfileWrapper::ReplaceProfilesFromFile(const QString& path) {
    // Read, and put on a fresh default catalogue, apart from this store: a
    // file that cannot be read, or whose profiles cannot be taken, leaves
    // the store as it was.
    const QString nothingImported = Tr("Nothing was imported; the profiles are as they were.");
    MeasProfileWrapper read;
    if (!ReadProfileFile(path, read, nothingImported))
        return false;
    MeasProfileWrapper replacement;
    // The fit profiles and targets are put in place before the profiles are merged, since
    // AddProfile lists the target names as choices. The targets are copies, because this store
    // keeps its own.
    replacement.SetFitProfiles(FitProfiles());
    for (int i = 0; i < targets.GetSize(); ++i) {
        MTarget copy(*targets[i]);
        replacement.AddTarget(copy);
    }
    replacement.BuildDefaultAcquisitions();
    replacement.BuildDefaultOperations();
    // Up to here only replacement has changed, so returning discards it and leaves this store
    // intact.
    if (replacement.MergeProfiles(read) == 0) {
        AfxMessageBox(Tr("The file holds no profile to import.") + QLatin1Char('\n') +
                          nothingImported,
                      MB_OK | MB_ICONERROR);
        return false;
    }
    MoveList(replacement.acquisitions, acquisitions);
    MoveList(replacement.operations, operations);
    MoveList(replacement.profiles, profiles);
    // The old index referred to the replaced list. With -1 no profile is current until one is
    // selected or ApplyCurrentProfile falls back to the first.
    currentProfileIndex = -1;
    return true;
}

// ---- Lookups ----

int MeasProfileWrapper::FindAcquisition(const QString& name) const {
    return ProfileNames::FindLast(acquisitions, name);
}

int MeasProfileWrapper::FindOperation(const QString& name) const {
    return ProfileNames::FindLast(operations, name);
}

int MeasProfileWrapper::FindProfile(const QString& name) const {
    // Takes the last match, whereas ShowProfileByName and SetMeasureProfileByName ask for the
    // first. With duplicate names they can arrive at different profiles.
    return ProfileNames::FindLast(profiles, name);
}

bool MeasProfileWrapper::AcquisitionNameExists(const QString& name, int skipIndex) const {
    return ProfileNames::NameExistsElsewhere(acquisitions, name, skipIndex);
}

bool MeasProfileWrapper::OperationNameExists(const QString& name, int skipIndex) const {
    return ProfileNames::NameExistsElsewhere(operations, name, skipIndex);
}

bool MeasProfileWrapper::ProfileNameExists(const QString& name, int skipIndex) const {
    return ProfileNames::NameExistsElsewhere(profiles, name, skipIndex);
}

// Compares with the name of the acquisition held inside each profile, not with the catalogue
// entry. Matches are appended, with names and indices in step. The lists are not cleared and the
// result only tests whether names is empty, so callers should pass empty lists. The four searches
// below work the same way.
bool MeasProfileWrapper::GetProfilesUsingAcquisition(const QString& name, QStringList& names,
                                                     QList<int>& indices) const {
    for (int i = 0; i < profiles.GetSize(); ++i) {
        const MAcquisition* acquisition = AcquisitionOf(*profiles[i]);
        if (acquisition && SameName(acquisition->name, name)) {
            names.append(profiles[i]->name);
            indices.append(i);
        }
    }
    return !names.isEmpty();
}

bool MeasProfileWrapper::GetProfilesUsingOperation(const QString& name, QStringList& names,
                                                   QList<int>& indices) const {
    for (int i = 0; i < profiles.GetSize(); ++i) {
        const MOperation* operation = OperationOf(*profiles[i]);
        if (operation && SameName(operation->name, name)) {
            names.append(profiles[i]->name);
            indices.append(i);
        }
    }
    return !names.isEmpty();
}

// Matches the operation's type name, so it finds profiles whatever their operations are called.
bool MeasProfileWrapper::GetProfilesByOperationType(const QString& typeName, QStringList& names,
                                                    QList<int>& indices) const {
    for (int i = 0; i < profiles.GetSize(); ++i) {
        const MOperation* operation = OperationOf(*profiles[i]);
        if (operation && SameName(operation->GetTypeName(), typeName)) {
            names.append(profiles[i]->name);
            indices.append(i);
        }
    }
    return !names.isEmpty();
}

bool MeasProfileWrapper::FindProfilesByTypes(const QString& acquisitionType,
                                             const QString& operationType, QStringList& names,
                                             QList<int>& indices) const {
    for (int i = 0; i < profiles.GetSize(); ++i) {
        const MAcquisition* acquisition = AcquisitionOf(*profiles[i]);
        const MOperation* operation = OperationOf(*profiles[i]);
        // Both types have to match in the same profile; one that lacks either part is passed over.
        if (acquisition && operation && SameName(acquisition->GetTypeName(), acquisitionType) &&
            SameName(operation->GetTypeName(), operationType)) {
            names.append(profiles[i]->name);
            indices.append(i);
        }
    }
    return !names.isEmpty();
}

bool MeasProfileWrapper::GetOperationsUsingFitProfile(const QString& fitProfileName,
                                                      QStringList& names,
                                                      QList<int>& indices) const {
    // Searches the operation catalogue, so the indices refer to operations and not to profiles.
    // Operations held inside profiles are not looked at.
    for (int i = 0; i < operations.GetSize(); ++i) {
        if (SameName(operations[i]->Getfp().GetName(), fitProfileName)) {
            names.append(operations[i]->name);
            indices.append(i);
        }
    }
    return !names.isEmpty();
}

// Copies the profile's own acquisition out only if it is a single point in mode 0. On false the
// caller's object is left unchanged.
bool MeasProfileWrapper::GetDiscreteAcquisitionOfProfile(const QString& profileName,
                                                         MSinglePt& acquisition) const {
    const int index = FindProfile(profileName);
    if (index < 0)
        return false;
    const MAcquisition* own = AcquisitionOf(*profiles[index]);
    // The class check is what makes the cast below valid; the mode alone does not prove the type.
    if (!own || own->GetAcmode() != 0 || !own->IsKindOf(RUNTIME_CLASS(MSinglePt)))
        return false;
    acquisition = static_cast<const MSinglePt&>(*own);
    return true;
}

QString MeasProfileWrapper::GetCurrentProfileName() const {
    if (currentProfileIndex < 0 || currentProfileIndex >= profiles.GetSize())
        return QString();
    return profiles[currentProfileIndex]->name;
}

bool MeasProfileWrapper::ShowProfileByName(const QString& name) {
    const int index = ProfileNames::FindFirst(profiles, name);
    if (index < 0)
        return false;
    profiles[index]->show = true;
    return true;
}

// ---- Adding and removing ----

void MeasProfileWrapper::AddAcquisition(const MAcquisition& acquisition) {
    // The store keeps its own copy, and the caller keeps the original. Duplicate names are not
    // checked here; MergeProfiles does that before calling.
    acquisitions.Add(acquisition.MakeNewCopy());
}

// Returns the index of the new copy, or -1 when a send operation is refused. Internal copies pass
// false, so that send operations already in a store are carried along.
int MeasProfileWrapper::AddOperation(MOperation& operation, bool refuseSendOperations) {
    if (refuseSendOperations && (SameName(operation.GetTypeName(), QStringLiteral("Send Points")) ||
                                 SameName(operation.GetTypeName(), QStringLiteral("Send Updates"))))
        return -1;
    MOperation* copy = operation.MakeNewCopy();
    // Assigned explicitly so that the copy has the source's fit profile whatever MakeNewCopy does
    // with it.
    copy->Getfp() = operation.Getfp();
    return operations.Add(copy);
}

// Adds a copy and returns its index, or -1 if copying throws invalid_argument. The choices come
// from this store's lists rather than the source's, so targets, acquisitions and operations must
// be filled before profiles are added.
int MeasProfileWrapper::AddProfile(const MProfile& profile) {
    std::unique_ptr<MProfile> copy;
    try {
        copy = std::make_unique<MProfile>(profile);
    } catch (const std::invalid_argument& e) {
        AppLog::Warning(QStringLiteral("Profile \"%1\" not added: %2")
                            .arg(profile.name, QString::fromUtf8(e.what())));
        return -1;
    }
    copy->targetChoice.SetOptions(QStringList{QStringLiteral("Active")} + NamesOf(targets));
    copy->acquisitionChoice.SetOptions(NamesOf(acquisitions));
    copy->operationChoice.SetOptions(NamesOf(operations));
    return profiles.Add(copy.release());
}

void MeasProfileWrapper::RemoveAllAcquisitions() {
    acquisitions.DeleteAll();
}

void MeasProfileWrapper::RemoveAllOperations() {
    operations.DeleteAll();
}

void MeasProfileWrapper::RemoveAllMeasureProfiles() {
    profiles.DeleteAll();
    currentProfileIndex = -1;
}

void MeasProfileWrapper::RemoveAllProfiles() {
    RemoveAllAcquisitions();
    RemoveAllOperations();
    RemoveAllMeasureProfiles();
}

// Keeps at least one operation of each type. With two operations of one type, either can be
// removed, but then the other is refused, with a message if warn is set.
bool MeasProfileWrapper::RemoveOperation(int index, bool warn) {
    if (index < 0 || index >= operations.GetSize())
        return false;
    const MOperation* operation = operations[index];
    bool another = false;
    for (int i = 0; i < operations.GetSize() && !another; ++i)
        another = i != index && SameName(operations[i]->GetTypeName(), operation->GetTypeName());
    if (!another) {
        if (warn)
            AfxMessageBox(
                QString::asprintf("Cannot remove %s.\nIt is currently the only %s Operation.",
                                  qUtf8Printable(operation->name),
                                  qUtf8Printable(operation->GetTypeName())),
                MB_OK);
        return false;
    }
    // operation points at the entry deleted here and must not be used afterwards.
    delete operations.TakeAt(index);
    return true;
}

bool MeasProfileWrapper::RemoveMeasureProfile(int index) {
    if (index < 0 || index >= profiles.GetSize())
        return false;
    delete profiles.TakeAt(index);
    // The current profile stays current; removing it leaves the index on the
    // profile that took its place, kept inside the list.
    if (currentProfileIndex > index)
        --currentProfileIndex;
    // With four profiles and current 3, removing 1 gives 2, while removing 3 gives 2 through this
    // limit. With current 1, removing 1 leaves 1, now the next profile. Removing the last
    // remaining profile gives -1.
    currentProfileIndex = std::min(currentProfileIndex, profiles.GetSize() - 1);
    // The combo is refilled only after the list and the index agree again.
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->FillProfileCombo();
    return true;
}

bool MeasProfileWrapper::RemoveMeasureProfileByName(const QString& name) {
    // An unknown name arrives as -1, which RemoveMeasureProfile refuses.
    return RemoveMeasureProfile(FindProfile(name));
}

// Replaces the lists with copies of the other store's entries. The own lists are deleted first, so
// other must be a different store. Members not assigned here, such as profileFileName and
// reservedSetting, keep the values they had.
void MeasProfileWrapper::CopyFrom(const MeasProfileWrapper& other) {
    currentAcquisitionIndex = other.currentAcquisitionIndex;
    currentOperationIndex = other.currentOperationIndex;
    currentProfileIndex = other.currentProfileIndex;
    retroAddTargetOption = other.retroAddTargetOption;
    targets.DeleteAll();
    acquisitions.DeleteAll();
    operations.DeleteAll();
    profiles.DeleteAll();
    for (int i = 0; i < other.targets.GetSize(); ++i) {
        MTarget copy(*other.targets[i]);
        AddTarget(copy);
    }
    for (int i = 0; i < other.acquisitions.GetSize(); ++i)
        AddAcquisition(*other.acquisitions[i]);
    for (int i = 0; i < other.operations.GetSize(); ++i)
        AddOperation(*other.operations[i], false);
    // Profiles come last because AddProfile takes their choices from the three lists filled above.
    for (int i = 0; i < other.profiles.GetSize(); ++i)
        AddProfile(*other.profiles[i]);
    autoProximityProfileName = other.autoProximityProfileName;
}

// ---- The current profile ----

MProfile* MeasProfileWrapper::CurrentCompleteProfile(const char* what) const {
    if (currentProfileIndex < 0 || currentProfileIndex >= profiles.GetSize()) {
        AppLog::Warning(QStringLiteral("%1: no current profile.").arg(QLatin1String(what)));
        return nullptr;
    }
    MProfile* profile = profiles[currentProfileIndex];
    if (profile->GetPartCount() < 3) {
        AppLog::Warning(
            QStringLiteral("%1: profile \"%2\" lacks its target, acquisition or operation.")
                .arg(QLatin1String(what), profile->name));
        return nullptr;
    }
    return profile;
}

void MeasProfileWrapper::SendInstReport(const QString& title, const QStringList& lines) const {
    // Without an instrument the report goes to the log, so it isn't lost.
    if (VXTrackerLink* instrument = VantorelApp::Instrument()) {
        instrument->SendInstReport(title, QString(), lines);
        return;
    }
    AppLog::Warning(QStringLiteral("No instrument to report to the host: %1: %2")
                        .arg(title, lines.join(QLatin1Char(' '))));
}

void MeasProfileWrapper::SendTrackerAttributes() const {
    if (VXTrackerLink* instrument = VantorelApp::Instrument())
        instrument->SendTrackerAttributes();
    else
        AppLog::Info(QStringLiteral("No instrument to send the tracker attributes to the host."));
}

// Makes the named profile current, or returns false with the reason in message and the current
// index unchanged. All checks come before the index is set, so a refused profile never reaches the
// tracker.
bool MeasProfileWrapper::SetMeasureProfileByName(const QString& name, QString& message) {
    const int index = ProfileNames::FindFirst(profiles, name);
    if (index < 0) {
        message =
            QString::asprintf("Could not find '%s' in measurement profiles.", qUtf8Printable(name));
        return false;
    }
    const MAcquisition* acquisition = AcquisitionOf(*profiles[index]);
    if (profiles[index]->GetPartCount() < 3 || !acquisition) {
        message = QStringLiteral("'%1' lacks its target, acquisition or operation.").arg(name);
        AppLog::Warning(message);
        return false;
    }
    TkrUserBox* box = VantorelApp::TrackerService();
    const TrackerTypeTraits& traits = Traits(box);
    const MTarget* active = GetActiveTarget();
    // A 6D target can rule out a moving measurement. A profile in mode 2, for example, is refused
    // here, while one in mode 11 passes.
    if (traits.sixDProbeNeedsStationaryProfile && active && active->reflector->is6D &&
        !IsStationaryMode(acquisition->GetAcmode())) {
        const QString title = UlvoLang.Translate(QStringLiteral("Error Setting Measure Profile"));
        const QString line2 =
            UlvoLang.Translate(QStringLiteral(
                "The BProbe cannot perform continuous measurements. Cannot set mode to ")) +
            QString::asprintf("'%s'.", qUtf8Printable(name));
        SendInstReport(title, {UlvoLang.Translate(QStringLiteral(
                                   "Attempt to set Continuous Measure Mode when BProbe active.")),
                               line2});
        message = line2;
        VXTrackerLink* instrument = VantorelApp::Instrument();
        // The box is left out when the instrument is in interaction mode 2; the report sent above
        // and message still carry the reason.
        if (!instrument || instrument->GetVXInteractionMode() != 2)
            MessageBox(line2, title, MB_OK | MB_ICONINFORMATION | MB_TOPMOST | MB_SETFOREGROUND);
        // The combo may already show the refused choice, so it is given the index that is still
        // current.
        if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
            dialog->SelectProfileInCombo(&currentProfileIndex);
        return false;
    }
    currentProfileIndex = index;
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->ShowProfileQuickSelectState(currentProfileIndex);
    // Either the traits ask for the mode at selection, or the tracker is a total station with
    // surface scanning. ApplyCurrentProfile makes the same test with a different trait, so a
    // tracker may get its mode at one step and not the other.
    if (box && (traits.setsHardwareModeOnProfileSelect ||
                (box->IsTotalStation() && box->HasSurfaceScan()))) {
        const int mode = acquisition->GetAcmode();
        box->SetHardwareAcquisitionMode(mode);
        if (IsRegionScanMode(mode))
            ActivateSurfaceTarget();
    }
    return true;
}

// Makes the first target with reflector type 10 active, both in this store and in the tracker's
// reflector list. If there is none, the active target stays as it is.
void MeasProfileWrapper::ActivateSurfaceTarget() {
    for (int i = 0; i < targets.GetSize(); ++i) {
        if (targets[i]->reflector->reflectorType != 10)
            continue;
        const QString reflectorName = targets[i]->reflector->name;
        MarkActiveTarget(reflectorName, targets[i]->name);
        if (TkrUserBox* box = VantorelApp::TrackerService())
            if (ReflectorWrapper* reflectors = box->GetCurrentReflectors())
                reflectors->SetActiveReflectorByName(reflectorName, false);
        return;
    }
}

// Brings the catalogue indices, the tracker, the main dialog and an open editor into line with the
// current profile. An incomplete profile ends this before any of them is touched.
void MeasProfileWrapper::ApplyCurrentProfile() {
    // An index left outside the list (none made current yet, or removed
    // profiles) comes back to the first profile.
    if (currentProfileIndex < 0 || currentProfileIndex >= profiles.GetSize())
        currentProfileIndex = profiles.IsEmpty() ? -1 : 0;
    MProfile* profile = CurrentCompleteProfile("ApplyCurrentProfile");
    if (!profile)
        return;
    // The profile holds its own acquisition, so the catalogue entry is found by name. If it has
    // been renamed or removed, the previous index stays.
    const int acquisitionIndex = FindAcquisition(profile->GetAc()->name);
    if (acquisitionIndex >= 0)
        currentAcquisitionIndex = acquisitionIndex;
    const int operationIndex = FindOperation(profile->GetOp()->name);
    if (operationIndex >= 0)
        currentOperationIndex = operationIndex;
    TkrUserBox* box = VantorelApp::TrackerService();
    if (box && (Traits(box).setsHardwareModeOnProfileApply ||
                (box->IsTotalStation() && box->HasSurfaceScan()))) {
        const int mode = profile->GetAc()->GetAcmode();
        box->SetHardwareAcquisitionMode(mode);
        if (IsRegionScanMode(mode))
            ActivateSurfaceTarget();
    }
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->ShowProfileQuickSelectState(currentProfileIndex);
    // The editor comes last because it is given the catalogue indices set above.
    if (DMeasEntities* editor = Editor())
        editor->TakeProfile(profile->GetIterations(), currentAcquisitionIndex,
                            currentOperationIndex, profile->name);
}

GFitProfileWrapper* MeasProfileWrapper::FitProfiles() const {
    // A pointer set on this store goes before the application's, which is how
    // ReplaceProfilesFromFile gives its temporary store the same fit profiles.
    return m_fitProfiles ? m_fitProfiles : VantorelApp::FitProfiles();
}

// Null means that no editor of this type is open. The methods below take that as the sign to use
// the stored profile instead of the dialog's grids.
DMeasEntities* MeasProfileWrapper::Editor() const {
    if (!editorTracker.IsAlreadyPopped(false))
        return nullptr;
    return dynamic_cast<DMeasEntities*>(editorTracker.GetDlg());
}

// Returns a copy owned by the caller, adjusted to the active target and the tracker. With the
// editor open it starts from the selected catalogue entry and overlays the grid's values;
// otherwise it starts from the profile's own acquisition. The stored entries don't change. Null
// means there is no complete current profile, even if the editor is open.
std::unique_ptr<MAcquisition> MeasProfileWrapper::GetCurrentAcquisition() {
    const MProfile* profile = CurrentCompleteProfile("GetCurrentAcquisition");
    if (!profile)
        return nullptr;
    DMeasEntities* editor = Editor();
    std::unique_ptr<MAcquisition> copy;
    if (editor) {
        copy.reset(acquisitions.GetAt(editor->selectedAcquisition)->MakeNewCopy());
        copy->GetDataFromGrid(editor->AcquisitionGrid());
    } else {
        copy.reset(profile->GetAc()->MakeNewCopy());
    }
    // The editor shows the corrected values.
    bool corrected = false;
    const MTarget* active = GetActiveTarget();
    const bool sixD = active && active->reflector->is6D;
    const int mode = copy->GetAcmode();
    if (mode == 2 && sixD && active->reflector->isTProbe) {
        copy->startTrigger.SetValue(0);
        copy->delayBeforeMeas.SetValue(0.0);
    }
    const bool discrete = mode == 0 || mode == 1 || mode == 7;
    auto* single = dynamic_cast<MSinglePt*>(copy.get());
    auto* stable = dynamic_cast<MStablePt*>(copy.get());
    // Front and back measurement is switched off for a 6D target, in whichever of the two point
    // types the copy is.
    if (discrete && sixD) {
        if (single)
            single->frontBack.SetValue(false);
        if (stable)
            stable->frontBack.SetValue(false);
        corrected = single || stable;
    }
    // Steady points too: a timed copy samples on the controller whatever the
    // tracker can do.
    if (TkrUserBox* box = VantorelApp::TrackerService(); box && (discrete || mode == 11)) {
        // Remembered so that the editor's grid is rebuilt for this setting only if it really
        // changes.
        const bool before = copy->sampleOnController.GetValue();
        if (!box->HasDiscreteMeasurementOnController())
            copy->sampleOnController.SetValue(false);
        // Comes after the test above, so a tracker that can only measure on the controller ends
        // with true whatever that test did.
        if (box->CanOnlyDoDiscreteMeasurementOnController())
            copy->sampleOnController.SetValue(true);
        corrected = corrected || before != copy->sampleOnController.GetValue();
    }
    // Measuring as soon as the beam is found also excludes front and back, and this applies with
    // any target or tracker.
    if (mode == 1 && stable && stable->measureWhenBeamFound.GetValue()) {
        stable->frontBack.SetValue(false);
        corrected = true;
    }
    if (editor && corrected) {
        // The grid is rebuilt from the corrected copy and then read back, so that the returned
        // acquisition and what the editor shows agree.
        copy->BuildGrid(editor->AcquisitionGrid(), 1, 1);
        editor->AcquisitionGrid().ExpandRowsToFit(false);
        copy->GetDataFromGrid(editor->AcquisitionGrid());
    }
    return copy;
}

// Gives the profile's own acquisition rather than a copy, so changes made through it reach the
// store. It is null while the editor is open, since the profile's values are then not the ones in
// use. Unlike CurrentCompleteProfile it logs nothing.
MAcquisition* MeasProfileWrapper::CurrentProfileAcquisition() const {
    if (Editor() || currentProfileIndex < 0 || currentProfileIndex >= profiles.GetSize())
        return nullptr;
    const MProfile* profile = profiles[currentProfileIndex];
    return profile->GetPartCount() < 3 ? nullptr : profile->GetAc();
}

// Follows the same choice between editor and profile as GetCurrentAcquisition, but makes no
// corrections. The caller owns the copy.
std::unique_ptr<MOperation> MeasProfileWrapper::GetCurrentOperation() {
    const MProfile* profile = CurrentCompleteProfile("GetCurrentOperation");
    if (!profile)
        return nullptr;
    if (DMeasEntities* editor = Editor()) {
        std::unique_ptr<MOperation> copy(
            operations.GetAt(editor->selectedOperation)->MakeNewCopy());
        copy->GetDataFromGrid(editor->OperationGrid());
        return copy;
    }
    return std::unique_ptr<MOperation>(profile->GetOp()->MakeNewCopy());
}

// The editor's count goes first. Without an editor or a complete profile the answer is 1, so
// callers still measure once.
int MeasProfileWrapper::GetCurrentIterations() const {
    const MProfile* profile = CurrentCompleteProfile("GetCurrentIterations");
    if (DMeasEntities* editor = Editor())
        return editor->GetIterations();
    return profile ? profile->GetIterations() : 1;
}

// Returns the stored object itself, which lets the scan setters write through it. With the editor
// open that is the selected catalogue entry, and the copy inside the profile is not touched.
MAcquisition* MeasProfileWrapper::StoredAcquisitionInUse(const char* what) const {
    const MProfile* profile = CurrentCompleteProfile(what);
    if (!profile)
        return nullptr;
    if (DMeasEntities* editor = Editor())
        return acquisitions.GetAt(editor->selectedAcquisition);
    return profile->GetAc();
}

// Gives the acquisition only if its mode is in the list, so geometry is not read from or written
// to an acquisition of another kind. Callers can't tell a wrong mode from a missing profile.
MAcquisition* MeasProfileWrapper::AcquisitionInUse(std::initializer_list<int> modes) const {
    MAcquisition* acquisition = StoredAcquisitionInUse("scan geometry");
    if (!acquisition)
        return nullptr;
    return std::find(modes.begin(), modes.end(), acquisition->GetAcmode()) != modes.end()
               ? acquisition
               : nullptr;
}

bool MeasProfileWrapper::GetCurrentScanPolyLines(ScanPolyLines& polyLines) const {
    // Lines go with mode 15 alone and regions with 14, 17, 18 and 20, so for one acquisition at
    // most one of the two getters succeeds. On false the caller's object is unchanged.
    const MAcquisition* acquisition = AcquisitionInUse({15});
    if (!acquisition)
        return false;
    polyLines = acquisition->scanPolyLines;
    return true;
}

bool MeasProfileWrapper::GetCurrentScanRegions(ScanRegions& regions) const {
    const MAcquisition* acquisition = AcquisitionInUse({14, 17, 18, 20});
    if (!acquisition)
        return false;
    regions = acquisition->scanRegions;
    return true;
}

bool MeasProfileWrapper::SetCurrentScanPolyLines(const ScanPolyLines& polyLines) {
    MAcquisition* acquisition = AcquisitionInUse({15});
    if (!acquisition)
        return false;
    // Without the editor the lines are stored as given; Refresh is called only on the editor's
    // path.
    if (!Editor()) {
        acquisition->scanPolyLines = polyLines;
        return true;
    }
    // The editor's entry takes lines read back from a controller.
    ScanPolyLines refreshed = polyLines;
    refreshed.Refresh();
    acquisition->scanPolyLines = refreshed;
    acquisition->scanPolyLines.Refresh();
    return true;
}

// The counterpart of SetCurrentScanPolyLines for the region modes, with the same split between
// profile and editor. False means that nothing was stored.
bool MeasProfileWrapper::SetCurrentScanRegions(const ScanRegions& regions) {
    MAcquisition* acquisition = AcquisitionInUse({14, 17, 18, 20});
    if (!acquisition)
        return false;
    if (!Editor()) {
        acquisition->scanRegions = regions;
        return true;
    }
    ScanRegions refreshed = regions;
    refreshed.Refresh();
    acquisition->scanRegions = refreshed;
    acquisition->scanRegions.Refresh();
    return true;
}

// Translates the parts inside the profiles as well as the catalogue entries. Both have to end up
// with the same names, because ApplyCurrentProfile and the searches by name match one against the
// other.
void MeasProfileWrapper::TranslateNames() {
    autoProximityProfileName = UlvoLang.Translate(QStringLiteral("Auto-Proximity Scan"));
    trackArmProfileName = UlvoLang.Translate(QStringLiteral("Spatial Scan To VX"));
    // The key is a copy because the same name also receives the translation.
    const auto translate = [](MEntity& entity) { UlvoLang.Get(QString(entity.name), entity.name); };
    for (int i = 0; i < profiles.GetSize(); ++i) {
        // The casts give both pointers one type for the list, and a part the profile lacks stays
        // null and is skipped.
        for (MEntity* part : {static_cast<MEntity*>(AcquisitionOf(*profiles[i])),
                              static_cast<MEntity*>(OperationOf(*profiles[i]))}) {
            if (!part)
                continue;
            part->SetNamesForTranslation();
            translate(*part);
        }
    }
    for (int i = 0; i < targets.GetSize(); ++i)
        translate(*targets[i]);
    for (int i = 0; i < acquisitions.GetSize(); ++i) {
        acquisitions[i]->SetNamesForTranslation();
        translate(*acquisitions[i]);
    }
    for (int i = 0; i < operations.GetSize(); ++i) {
        operations[i]->SetNamesForTranslation();
        translate(*operations[i]);
    }
    for (int i = 0; i < profiles.GetSize(); ++i)
        translate(*profiles[i]);
}

// The image is set through the main dialog, so without one the call fails even for a known
// profile. Note that the dialog takes the image index first and the profile index second.
bool MeasProfileWrapper::SetProfileImageIndexByName(const QString& name, int imageIndex) {
    int index = FindProfile(name);
    if (index < 0)
        return false;
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    if (!dialog) {
        AppLog::Info(QStringLiteral("No main dialog to give profile \"%1\" its image.").arg(name));
        return false;
    }
    return dialog->SetProfileImageIndex(imageIndex, index);
}
