/*
 * Runs the main window, which shows the collection, group and target names and the profile list,
 * and passes changes to them on to the instrument object, the big name window and the clients.
 * Opening takes two steps: OnInitDialog fills the window and starts the timers, then a single-shot
 * timer does the rest once the event loop runs. After that the status timer keeps sending the
 * process status. While the window is open the edit controls hold the names; the setters write
 * there and end in NameChanged, and OnDestroy hands the names back to the instrument object.
 * Quick-select slots are looked up in the profile store at each use.
 */
#include "vantorel/app/cvantoreldlg.h"

#include "framework/ui/messagebox.h"
#include "framework/ui/sharedicons.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/stringhelper.h"
#include "ulvo/trafficlight.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/targetquickselects.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/dbiggroupandtarget.h"

#include <QIcon>
#include <QMenuBar>

namespace {

// The acquisition modes whose region-scan profiles a new job purges.
constexpr int kRegionScanModes[] = {14, 15, 16, 17, 18, 20};
constexpr int kProgramIcon = 128;

} // namespace

// Only wires the window up. Everything that needs the tracker service's or the instrument object's
// data waits for OnInitDialog; the click handlers fetch the service when they run.
CVantorelDlg::CVantorelDlg(CVantorelApp& app, QWidget* parent) : Dialog(IDD, parent), m_app(app) {
    SetWindowText(Tr("VX Tracker"));
    CreateWindowControls();
    OnSelChange(IDC_PROFILE_LIST, [this] { OnProfileListChanged(); });
    // The clients follow the names as the operator types them.
    for (const int id : {IDC_COLLECTION, IDC_GROUP, IDC_TARGET})
        OnEditChange(id, [this] { SendCurrentSelections(); });
    connect(m_trafficLight, &TrafficLightStaticCtrl::clicked, this,
            [this] { m_app.GetTrackerService()->DisplayTkrStatus(); });
    connect(m_smallTrafficLight, &TrafficLightStaticCtrl::clicked, this,
            [this] { m_app.WeatherSetUp(); });

    // With an interval of 0 the timer fires as soon as the event loop is free, so OnStartUpTimer
    // runs after OnInitDialog has returned instead of holding up the opening.
    m_startUpTimer.setSingleShot(true);
    m_startUpTimer.setInterval(0);
    connect(&m_startUpTimer, &QTimer::timeout, this, [this] { OnTimer(kStartUpTimer); });
    m_statusTimer.setInterval(kStatusPeriodMs);
    connect(&m_statusTimer, &QTimer::timeout, this, [this] { OnTimer(kStatusTimer); });
    SetPersistKey(QString::fromLatin1(kWindowKey));
    // The program's loop: it runs with or without an operator.
    SetEndsItself(true);
}

CVantorelDlg::~CVantorelDlg() = default;

bool CVantorelDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    TkrUserBox& box = *m_app.GetTrackerService();
    VXTracker& tracker = *m_app.GetInstrumentObject();
    CreateMenu();
    CreateToolBar();
    SetCommandHandlers();
    SetToolTips();
    ShowBeamBreakIcon();
    SetMenuImages();
    setWindowIcon(SharedIcons::FromFile(QStringLiteral(":/icons/%1.png").arg(kProgramIcon)));
    // The service may have no messenger; the two lights then stay unconnected to one.
    if (UBMessenger* messenger = box.GetMessenger()) {
        messenger->InitTrafficLight(m_trafficLight);
        messenger->InitSmallAuxTrafficLight(m_smallTrafficLight);
    }
    const QString serial = box.GetTrackerSN();
    tracker.SetTrackerSNText(serial);
    const QString title = QStringLiteral("%1 %2").arg(box.GetTrackerName(), serial);
    SetWindowText(title);
    // The version line is always there, so the report sent to the instrument object is never
    // empty, even when the hardware gives no information.
    QStringList lines{QStringLiteral("VX Laser Tracker Driver v. ") + m_app.version};
    QStringList info;
    if (box.GetSysInfo(info))
        lines += info;
    tracker.SendInstReport(title, QString(), lines);
    tracker.OnHardwareConnected(serial, lines);

    // Collection and index are joined by two colons: collection "A" with index 0 shows as "A::0".
    ShowSignOn(tracker.GetInstrumentFullName(), QStringLiteral("%1::%2")
                                                    .arg(tracker.GetInstrumentCollection())
                                                    .arg(tracker.GetInstrumentArrayIndex()));
    // Written straight to the controls, not through the setters, so NameChanged does not report
    // back to the instrument object the names it has just supplied.
    SetDlgItemText(IDC_COLLECTION, tracker.GetCollectionName());
    SetDlgItemText(IDC_GROUP, tracker.GetGroupName());
    SetDlgItemText(IDC_TARGET, tracker.GetTargetName());
    CheckDlgButton(IDC_INC_GROUP, tracker.IsAutoIncrementGroup() ? 1 : 0);
    CheckDlgButton(IDC_INC_TARGET, tracker.IsAutoIncrementTarget() ? 1 : 0);
    EnsureGroupAndTargetNames();
    ArrangeForTracker();

    // Placed after the stored names are loaded, so that a new station or job replaces them: the
    // collection becomes empty, the group "Main" and the target "1". Each setter notifies on its
    // own, so listeners briefly see a mix of old and new names.
    if (m_app.newStation || m_app.newJob) {
        SetCollectionName(QString());
        SetGroupName(Tr("Main"));
        SetTargetName(Tr("1"));
    }
    UlvoLang.TranslateMenu(m_menuBar);
    FillProfileCombo();
    StartUDPServer();
    // The timers start last, so that neither can fire, even from a nested event loop, before the
    // names, the profile list and the UDP server have been set up.
    m_statusTimer.start();
    m_startUpTimer.start();
    return true;
}

void CVantorelDlg::OnTimer(int id) {
    if (id == kStartUpTimer)
        OnStartUpTimer();
    else if (id == kStatusTimer)
        SendProcessStatus();
}

// The part of the opening that runs inside the event loop. Its order matters: resets for a new job
// come first, then the quick-select defaults, then the icons that show them, and only then is the
// interface reported as ready.
void CVantorelDlg::OnStartUpTimer() {
    m_startUpTimer.stop();
    TkrUserBox& box = *m_app.GetTrackerService();
    if (!m_app.runWithoutHardware)
        box.PerformPostInitOperations();
    // A new station clears the drift references and the remote resets; a new job does that and
    // also purges the region-scan profiles. When all defaults are being restored, this whole block
    // is skipped.
    if ((m_app.newJob || m_app.newStation) && !m_app.restoreAllDefaults) {
        box.ClearDriftRefPts();
        m_app.ClearRemoteResets();
        if (m_app.newJob) {
            for (const int mode : kRegionScanModes)
                m_app.GetProfileStore()->PurgeRegionScanProfiles(mode);
            // The list was filled in OnInitDialog, before the purge, and could still offer
            // profiles that are now gone.
            FillProfileCombo();
        }
    }
    MeasProfileWrapper& store = *m_app.GetProfileStore();
    AssignDefaultTargetQuickSelects();
    TargetQuickSelects::AssignToolbarDefaults(
        store.targets, TrackerTraits(box.GetTrackerType()).toolbarQuickSelectsIncludeProbes);
    UpdateTargetQuickSelectIcons();
    UpdateProfileQuickSelectIcons();
    ShowTargetQuickSelectState(store.GetActiveTargetIndex());
    VXTracker& tracker = *m_app.GetInstrumentObject();
    if (!m_app.runWithoutHardware)
        tracker.ReadWeather();
    // What the operator changes from now on is what this instance writes
    // over the settings another instance saves meanwhile.
    tracker.KeepSettingsAsStarted();
    tracker.SignalInterfaceReady();
    BroadcastAnnounce();
    m_started = true;
    tracker.OnInstrumentInterfaceInitDialogEnding();
    // Told at the very end, so a message that waits for the operator cannot delay the ready signal
    // or the announcement.
    if (m_udpPortTaken)
        TellUDPPortTaken();
}

void CVantorelDlg::OnCancel() {
    // The program closes (the host's request, the quit message, the close
    // box): what an operator left open above the main window ends first.
    EndModalLoopsAboveThis();
    // The monitors are checked before the base class closes the dialog, while this window is still
    // open.
    if (TkrUserBox* box = m_app.GetTrackerService()) {
        box->CheckRMSMonitorShutdownState();
        box->CheckPartTempMonitorShutdownState();
    }
    Dialog::OnCancel();
}

void CVantorelDlg::CloseAsOperator() {
    reject();
}

// The timers stop first, so no status is sent during the teardown. The names are taken while the
// controls can still be read, and the farewell goes out before the server stops, since afterwards
// it would have no way to the clients.
void CVantorelDlg::OnDestroy() {
    m_startUpTimer.stop();
    m_statusTimer.stop();
    if (VXTracker* tracker = m_app.GetInstrumentObject())
        tracker->TakeNames(GetCollectionName(), GetGroupName(), GetTargetName(),
                           IsAutoIncrementGroup(), IsAutoIncrementTarget());
    SendMessageToClients({QStringLiteral("ON-DESTROY")});
    StopUDPMessageServer();
}

// ---- Names ------------------------------------------------------------------------------

QString CVantorelDlg::GetCollectionName() {
    return GetDlgItemText(IDC_COLLECTION);
}

QString CVantorelDlg::GetGroupName() {
    return GetDlgItemText(IDC_GROUP);
}

QString CVantorelDlg::GetTargetName() {
    return GetDlgItemText(IDC_TARGET);
}

// The one place that spreads a name change: every setter ends here. The big window is updated only
// while it exists; the cast keeps a null pointer null.
void CVantorelDlg::NameChanged() {
    if (VXTracker* tracker = m_app.GetInstrumentObject())
        tracker->OnCGTargetNameChanged();
    if (auto* bigWindow = static_cast<DBigGroupAndTarget*>(m_bigWindow.GetDlg())) {
        bigWindow->SetGroupText(GetGroupName());
        bigWindow->SetTargetText(GetTargetName());
    }
    SendCurrentSelections();
}

void CVantorelDlg::SetCollectionName(const QString& name) {
    SetDlgItemText(IDC_COLLECTION, name);
    NameChanged();
}

void CVantorelDlg::SetGroupName(const QString& name) {
    SetDlgItemText(IDC_GROUP, name);
    NameChanged();
}

void CVantorelDlg::SetTargetName(const QString& name) {
    SetDlgItemText(IDC_TARGET, name);
    NameChanged();
}

void CVantorelDlg::IncrementGroupName(int step) {
    QString group = GetGroupName();
    StringHelper::IncrementName(group, step);
    SetGroupName(group);
}

// A negative step counts back, as DeleteLastPoint does with -1.
void CVantorelDlg::IncrementTargetName(int step) {
    QString target = GetTargetName();
    StringHelper::IncrementName(target, step);
    SetTargetName(target);
}

// Restarts the numbering and keeps the stem: a name that divides into "P" and "12" becomes "P1".
// The old digits are dropped whole, so leading zeros are not carried over. A name that cannot be
// divided stays as it is and gives false.
bool CVantorelDlg::ResetTargetNumber() {
    QString stem;
    QString number;
    if (!StringHelper::DivideNumberedName(GetTargetName(), stem, number))
        return false;
    SetTargetName(stem + QLatin1Char('1'));
    return true;
}

void CVantorelDlg::DeleteLastPoint() {
    // The question is asked only while the confirmation is on; any answer but Yes leaves both the
    // point and the name untouched.
    if (!m_app.GetTrackerService()->GetDeletePtConfirmationOff() &&
        MessageBox(this, Tr("Delete Last Point from VX.\n\nAre you sure?"), windowTitle(),
                   MB_YESNO) != IDYES)
        return;
    // The name steps back only when the point was really removed, so the next measurement takes
    // the freed number. Stepping back after a failed removal would reuse the name of a point that
    // still exists.
    if (m_app.GetInstrumentObject()->RemoveLastMeasurementInVX(false))
        IncrementTargetName(-1);
}

void CVantorelDlg::EnsureGroupAndTargetNames() {
    if (GetGroupName().isEmpty())
        SetGroupName(Tr("Main"));
    if (GetTargetName().isEmpty())
        SetTargetName(Tr("1"));
}

bool CVantorelDlg::IsAutoIncrementGroup() {
    return IsDlgButtonChecked(IDC_INC_GROUP) == 1;
}

bool CVantorelDlg::IsAutoIncrementTarget() {
    return IsDlgButtonChecked(IDC_INC_TARGET) == 1;
}

void CVantorelDlg::TakeDialogData() {
    UpdateData(true);
}

void CVantorelDlg::ShowSignOn(const QString& status, const QString& instrument) {
    SetDlgItemText(IDC_STATUS, status);
    SetDlgItemText(IDC_INSTRUMENT, instrument);
}

// ---- Profiles -----------------------------------------------------------------------------

void CVantorelDlg::SelectProfileInCombo(int* profileIndex) {
    // A null pointer means there is nothing to select, and the current selection stays.
    if (!profileIndex)
        return;
    for (int item = 0; item < ComboGetCount(IDC_PROFILE_LIST); ++item) {
        // Each row's item data holds the profile's index in the store, so rows are matched by that
        // and not by their position. Without a match the selection does not change.
        if (int(ComboGetItemData(IDC_PROFILE_LIST, item)) == *profileIndex) {
            ComboSetCurSel(IDC_PROFILE_LIST, item);
            return;
        }
    }
}

void CVantorelDlg::OnProfileSelected() {
    MeasProfileWrapper& store = *m_app.GetProfileStore();
    const int item = ComboGetCurSel(IDC_PROFILE_LIST);
    if (item < 0)
        return;
    const int index = int(ComboGetItemData(IDC_PROFILE_LIST, item));
    // The index is checked against the store before it is used, as the list may be older than the
    // store. The probe check comes last because it needs a valid index.
    if (index < 0 || index >= store.profiles.GetSize() || RefuseProbeProfile(index))
        return;
    QString message;
    // Choosing the profile that is already current skips the switch but still applies it below.
    // When the switch fails, the method leaves before anything is applied or remembered.
    if (store.currentProfileIndex != index &&
        !store.SetMeasureProfileByName(store.profiles.GetAt(index)->name, message))
        return;
    store.ApplyCurrentProfile();
    m_previousProfileIndex = index;
    m_app.UpdateMeasureButton();
    SendCurrentSelections();
}

// Keeps each quick-select image with one profile at most: giving it to one takes it from any
// other. With images 1, 2, 3 on three profiles, giving 3 to the first leaves 3, 2, 0. The result
// is what the chosen profile answered.
bool CVantorelDlg::SetProfileImageIndex(int& imageIndex, int& profileIndex) {
    MeasProfileWrapper& store = *m_app.GetProfileStore();
    if (profileIndex < 0 || profileIndex >= store.profiles.GetSize())
        return false;
    bool taken = false;
    for (int i = 0; i < store.profiles.GetSize(); ++i) {
        MProfile* profile = store.profiles.GetAt(i);
        if (i == profileIndex)
            taken = profile->SetImageIndex(imageIndex);
        else if (profile->GetImageIndex() == imageIndex)
            profile->SetImageIndex(0);
    }
    return taken;
}

int CVantorelDlg::ProfileInQuickSelect(int slot) const {
    const MeasProfileWrapper& store = *m_app.GetProfileStore();
    for (int i = 0; i < store.profiles.GetSize(); ++i) {
        const MProfile* profile = store.profiles.GetAt(i);
        // A profile that is not shown counts only in toolbar mode; otherwise the search goes on to
        // the next one with this slot. The first match in store order wins, and -1 means the slot
        // is empty.
        if (profile->GetImageIndex() == slot && (Units::toolBarModeOn || profile->show))
            return i;
    }
    return -1;
}

int CVantorelDlg::TargetInQuickSelect(int slot) const {
    const MeasProfileWrapper& store = *m_app.GetProfileStore();
    for (int i = 0; i < store.targets.GetSize(); ++i) {
        if (store.targets.GetAt(i)->GetQSIndex() == slot)
            return i;
    }
    return -1;
}

bool CVantorelDlg::ActivateProfileQuickSelect(int slot) {
    int index = ProfileInQuickSelect(slot);
    if (index < 0)
        return false;
    // The combo must be set first, because OnProfileSelected takes its profile from the combo's
    // current row and not from an argument.
    SelectProfileInCombo(&index);
    OnProfileSelected();
    m_app.GetInstrumentObject()->SetProfileQuickSelect(slot);
    return true;
}

bool CVantorelDlg::ActivateTargetQuickSelect(int slot) {
    const int index = TargetInQuickSelect(slot);
    if (index < 0)
        return false;
    // The messenger is addressed by name, so the index found above is turned into one. It is a
    // copy, which stays valid whatever the change does to the target list.
    const QString name = m_app.GetProfileStore()->targets.GetAt(index)->name;
    // No second measurement starts while the target changes.
    DisableMeasureButtons();
    if (UBMessenger* messenger = m_app.GetTrackerService()->GetMessenger())
        messenger->SetActiveTargetByName(name);
    EnableMeasureButtons();
    m_app.GetInstrumentObject()->SetTargetQuickSelect(slot);
    return true;
}

void CVantorelDlg::ShowMeasureButtonText(const QString& text, double probeDiameter) {
    // Stays 0 unless the tracker is a total station, and that 0 is what SendMeasureText then
    // passes on.
    double shownDiameter = 0.0;
    if (m_app.GetTrackerService()->IsTotalStation()) {
        // Prisms are sized in the unit of their maker.
        constexpr int kPrismUnit = 4;
        // Dividing by the unit's factor turns the diameter into that unit: with a factor of 0.001,
        // 0.0625 becomes 62.5.
        shownDiameter = probeDiameter / Units::UnitToMeters[kPrismUnit];
        // The format is translated text, so each translation must keep the three placeholders in
        // the same order and of the same types. The label rounds to one decimal, while the value
        // sent below is not rounded.
        SetDlgItemText(IDC_MEASURE,
                       QString::asprintf(qUtf8Printable(Tr("Measure: %s (%0.1lf %s)")),
                                         qUtf8Printable(text), shownDiameter,
                                         qUtf8Printable(Units::DistUnitNames[kPrismUnit])));
    } else {
        SetDlgItemText(IDC_MEASURE, Tr("Measure: %1").arg(text));
    }
    m_app.GetInstrumentObject()->SendMeasureText(text, shownDiameter);
}
