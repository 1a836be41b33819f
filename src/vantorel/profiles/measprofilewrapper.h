#pragma once
// The program's store of measurement profiles with the targets,
// acquisitions and operations they are made from, and which profile is
// current. The store owns every entity in its lists; what it hands out is a
// copy the caller deletes.
#include "framework/object.h"
#include "framework/types.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/modelessdialog.h"
#include "ulvo/ulvoobarray.h"
#include "vantorel/profiles/homedatabase_backcompatible.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>

class CGridCtrl;
class DMeasEntities;
class GFitProfileWrapper;
class MSinglePt;
class Reflector;
class ReflectorWrapper;
class TkrUserBox;
struct TrackerTypeTraits;

class MeasProfileWrapper : public CObject {
    DECLARE_SERIAL(MeasProfileWrapper)
public:
    static constexpr BYTE kRecordVersion = 6;

    MeasProfileWrapper();
    // A working copy for the editing dialogs, through CopyFrom.
    MeasProfileWrapper(const MeasProfileWrapper& other);
    MeasProfileWrapper& operator=(const MeasProfileWrapper&) = delete;
    ~MeasProfileWrapper() override;

    // Loading reads into a fresh store and takes it over only when the whole
    // record was read; otherwise the archive exception goes on to the caller,
    // its reason logged, and this store stays as it was.
    void Serialize(CArchive& ar) override;
    bool SaveProfiles(const QString& path);
    bool SaveProfiles(const wchar_t* path);
    // Merges the file's acquisitions, operations and profiles into the store.
    bool LoadProfiles(const QString& path);

    // Lookups: the LAST entry with the name, -1 when none.
    int FindAcquisition(const QString& name) const;
    int FindOperation(const QString& name) const;
    int FindProfile(const QString& name) const;
    bool AcquisitionNameExists(const QString& name, int skipIndex) const;
    bool OperationNameExists(const QString& name, int skipIndex) const;
    bool ProfileNameExists(const QString& name, int skipIndex) const;
    bool GetProfilesUsingAcquisition(const QString& name, QStringList& names,
                                     QList<int>& indices) const;
    bool GetProfilesUsingOperation(const QString& name, QStringList& names,
                                   QList<int>& indices) const;
    bool GetProfilesByOperationType(const QString& typeName, QStringList& names,
                                    QList<int>& indices) const;
    bool FindProfilesByTypes(const QString& acquisitionType, const QString& operationType,
                             QStringList& names, QList<int>& indices) const;
    bool GetOperationsUsingFitProfile(const QString& fitProfileName, QStringList& names,
                                      QList<int>& indices) const;
    bool GetDiscreteAcquisitionOfProfile(const QString& profileName, MSinglePt& acquisition) const;
    QString GetCurrentProfileName() const;
    bool ShowProfileByName(const QString& name);

    void AddAcquisition(const MAcquisition& acquisition);
    int AddOperation(MOperation& operation, bool refuseSendOperations);
    int AddProfile(const MProfile& profile);
    void RemoveAllAcquisitions();
    void RemoveAllOperations();
    void RemoveAllMeasureProfiles();
    void RemoveAllProfiles();
    bool RemoveOperation(int index, bool warn);
    bool RemoveMeasureProfile(int index);
    bool RemoveMeasureProfileByName(const QString& name);
    void CopyFrom(const MeasProfileWrapper& other);

    bool SetMeasureProfileByName(const QString& name, QString& message);
    void ApplyCurrentProfile();
    // New copies of what to measure with; null when the current profile
    // lacks the part (logged).
    std::unique_ptr<MAcquisition> GetCurrentAcquisition();
    std::unique_ptr<MOperation> GetCurrentOperation();
    // The current profile's own acquisition, from which GetCurrentAcquisition
    // copies while the editor is closed; null (not logged) with the editor
    // open or without a complete current profile.
    MAcquisition* CurrentProfileAcquisition() const;
    int GetCurrentIterations() const;
    // The line-scan poly-lines or the area scan regions of the acquisition
    // in use; false when its mode has none.
    bool GetCurrentScanPolyLines(ScanPolyLines& polyLines) const;
    bool GetCurrentScanRegions(ScanRegions& regions) const;
    bool SetCurrentScanPolyLines(const ScanPolyLines& polyLines);
    bool SetCurrentScanRegions(const ScanRegions& regions);
    bool SetProfileImageIndexByName(const QString& name, int imageIndex);
    // The profile and target tables of the editing dialogs. A profile grid
    // row holds the profile's own choice cells, read back by
    // ApplyProfileGrid; every profile taken back measures with the active
    // target.
    bool BuildProfileGrid(CGridCtrl& grid, int editable, int dragAndDrop);
    bool BuildTargetGrid(CGridCtrl& grid);
    bool ApplyProfileGrid(CGridCtrl& grid);
    // The modeless profile editor, one at most; an open one is brought forward.
    bool PopProfileEditor();
    bool PopProfilesDlg();
    bool PopReflectorsAndTargetsDlg(TkrUserBox* box);
    // The open profile editor, else null.
    DMeasEntities* Editor() const;

    // The fit-profile store the default builders add to and take from: the
    // program's, unless the store was given one of its own (a working copy
    // whose defaults must not reach the program before OK).
    GFitProfileWrapper* FitProfiles() const;
    void SetFitProfiles(GFitProfileWrapper* fitProfiles) { m_fitProfiles = fitProfiles; }

    // Once at start-up: the names in the operator's language.
    void TranslateNames();

    // Defaults. Each asks the application's tracker service when it
    // reaches a test of the tracker.
    // The acquisition catalogue of the tracker type.
    void BuildDefaultAcquisitions();
    // Appends the default operations.
    void BuildDefaultOperations();
    // Appends the tracker type's default profile set.
    void BuildDefaultProfiles();
    // The sets of the emScon, AT401, AT402, LMF AT9x0, AT403 and LMF AT500,
    // ATS and ATS-L trackers, and of the total stations.
    void BuildDefaultProfilesType1();
    void BuildDefaultProfilesType9();
    void BuildDefaultProfilesType12();
    void BuildDefaultProfilesType14();
    void BuildDefaultProfilesType15();
    void BuildDefaultProfilesType16();
    void BuildDefaultProfilesType25();
    void BuildDefaultProfilesTotalStation();
    // Adds the default profiles the tracker supports and the store lacks.
    void AddMissingDefaultProfiles();
    // The profiles the host's toolbar mode relies on, each made when missing.
    void EnsureToolbarProfiles();
    // The 6D profiles, each made when missing, when the tracker has a 6D
    // reflector.
    void Add6DProfiles();
    // Resets the area-scan profiles of the acquisition mode and deletes the
    // others with their acquisitions; true when some profile had the mode.
    bool PurgeRegionScanProfiles(int mode);
    // The file replaces acquisitions, operations and profiles: the default
    // catalogue with the file merged into it takes their place. Targets
    // stay. False, the store unchanged and the operator told, when the file
    // cannot be read or holds no profile that can be taken.
    bool ReplaceProfilesFromFile(const QString& path);

    // Targets.
    void AddTarget(MTarget& target);
    QString MakeUniqueTargetName(const QString& name, int skipIndex) const;
    bool TargetNameExists(const QString& name, int skipIndex) const;
    int FindTarget(const QString& name) const;
    MTarget* GetTarget(const QString& name);
    // A copy of the active target (GetTarget("Active")), null when none.
    std::unique_ptr<MTarget> GetActiveTargetCopy();
    bool HasActiveTarget() const;
    MTarget* GetActiveTarget() const;
    int GetActiveTargetIndex() const;
    QString GetActiveTargetName() const;
    QString GetActiveTargetReflectorName() const;
    bool GetActiveTargetInfo(QString& name, QString& reflectorName, double& admOffset) const;
    bool GetActiveTargetOffsets(double& planar, double& radial) const;
    bool FindTargetNameContaining(const QString& text, QString& name, QString& reflectorName) const;
    bool GetTargetsUsingReflector(const QString& reflectorName, QStringList& names,
                                  QList<int>& indices) const;
    void GetTargetNamesUsingReflectors(const QStringList& reflectorNames, QStringList& names) const;
    bool GetProfilesUsingTarget(const QString& targetName, QStringList& names,
                                QList<int>& indices) const;
    void RemoveAllTargets();
    void RemoveTargetsOfReflectors(const QStringList& reflectorNames);
    void MarkActiveTarget(const QString& reflectorName, const QString& targetName);
    bool SetActiveTarget(const QString& name, bool fromTracker);
    void SyncActiveTargetToReflector(ReflectorWrapper& reflectors, bool preferTarget,
                                     bool fromTracker);
    void BuildDefaultTargets();
    void UpdateTargetsFromReflectors(const ReflectorWrapper& reflectors);
    void UpdateReflectorsFromTargets(ReflectorWrapper& reflectors) const;
    // The name a target made for the reflector takes.
    static QString TargetNameForReflector(const Reflector& reflector);

    UlvoObArray<MTarget> targets{RUNTIME_CLASS(MTarget)};
    UlvoObArray<MAcquisition> acquisitions{RUNTIME_CLASS(MAcquisition)};
    UlvoObArray<MOperation> operations{RUNTIME_CLASS(MOperation)};
    UlvoObArray<MProfile> profiles{RUNTIME_CLASS(MProfile)};
    QString profileFileName;
    int currentProfileIndex = -1;
    int currentAcquisitionIndex = 0;
    int currentOperationIndex = 0;
    int retroAddTargetOption = 0;
    int reservedSetting = 4;
    QString autoProximityProfileName = QStringLiteral("Auto-Proximity Scan");
    QString trackArmProfileName = QStringLiteral("Spatial Scan To VX");
    bool profilesDialogOpen = false;
    std::unique_ptr<HomeDataBase_BackCompatible> homeRecord;
    ModelessDialogTracker editorTracker;

private:
    // Single, stable, high, hidden and steady points.
    static bool IsStationaryMode(int mode);
    // The traits of the service's tracker type, of "any other type" without one.
    static const TrackerTypeTraits& Traits(TkrUserBox* box);
    // The entities' names in list order.
    template <class Entity> static QStringList NamesOf(const UlvoObArray<Entity>& list) {
        QStringList names;
        for (int i = 0; i < list.GetSize(); ++i)
            names.append(list[i]->name);
        return names;
    }
    // Reads a profile file into read; false when it cannot be read (an
    // incompatible file is moved to a free name), told with the consequence
    // when there is one.
    static bool ReadProfileFile(const QString& path, MeasProfileWrapper& read,
                                const QString& consequence);
    // Merges the read store's catalogue and profiles; the count of profiles
    // added. Those that could not be taken are named in a message.
    int MergeProfiles(const MeasProfileWrapper& read);
    void Store(CArchive& ar);
    void Load(CArchive& ar);
    // Removes, with a log line each, the profiles read without all their
    // parts; the current index follows the profiles that stay.
    void DropIncompleteProfiles();
    void TakeOver(MeasProfileWrapper& read);
    // The current profile when it has all three parts; null (logged) otherwise.
    MProfile* CurrentCompleteProfile(const char* what) const;
    // The current profile's acquisition when its mode is one of the given.
    MAcquisition* AcquisitionInUse(std::initializer_list<int> modes) const;
    // The acquisition measurements take their values from: the editor's
    // selected catalogue entry while the editor is open, else the current
    // profile's own.
    MAcquisition* StoredAcquisitionInUse(const char* what) const;
    void ActivateSurfaceTarget();
    void SendInstReport(const QString& title, const QStringList& lines) const;
    void SendTrackerAttributes() const;

    GFitProfileWrapper* m_fitProfiles = nullptr;
};
