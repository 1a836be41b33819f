// The operator's window: its controls, the buttons' commands, the quick
// selects with their states and pictures, the layout by the tracker's
// family and what the buttons show.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/sharedicons.h"
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/newcolorstatic.h"
#include "ulvo/picturebutton.h"
#include "ulvo/trafficlight.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/picturebuttons.h"
#include "vantorel/app/strippictures.h"
#include "vantorel/app/targetquickselects.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/dbiggroupandtarget.h"

#include <QComboBox>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The picture strips of the quick-select labels and the profile list.
constexpr int kAcquisitionImages = StripPictures::kAcquisitions;
constexpr int kOperationImages = StripPictures::kOperations;
constexpr int kProfileImages = StripPictures::kProfiles;
// The operation pictures are drawn at the large size; the acquisition and profile pictures use the
// small one, which is also the minimum size of each label.
constexpr int kSmallImageSize = 27;
constexpr int kLargeImageSize = 46;
constexpr int kProgramIcon = 128;
constexpr int kDeleteLastIcon = 179;
constexpr int kInspectPreviousIcon = 212;
constexpr int kInspectNextIcon = 213;
constexpr int kInspectStopIcon = 214;
constexpr int kInstrumentToolbarIcon = 221;
// The lock button: trackers off and on, total stations off and on.
constexpr int kLockOffIcon = 256;
constexpr int kLockOnIcon = 257;
constexpr int kTrackingOnIcon = 260;
constexpr int kTrackingOffIcon = 261;
// The level-compensation button.
constexpr int kLevelOffIcon = 254;
constexpr int kLevelOnIcon = 255;
constexpr int kStationLevelOnIcon = 258;
constexpr int kStationLevelOffIcon = 259;
constexpr int kStationLevelUnavailableIcon = 262;
// The colour of the label under the quick select in use.
const QColor kSelectedLabel(196, 255, 190);
// Profiles whose acquisition a probe can measure with: standing still.
constexpr int kProbeModes[] = {0, 1, 9, 11};
// The floor for the stationary time that RefuseProbeProfile works out from a profile's sample
// count and rate.
constexpr double kMinimumStationarySeconds = 0.5;
constexpr double kProfileSettleSeconds = 0.1;
constexpr int kPropertyImage = 0x100; // Qt::UserRole: the item data

// Dynamic property on a quick-select label that records which strip picture it shows, -1 for none.
// The label itself holds only a pixmap, so GetControlIcon reads the number back from here.
const char* const kImageProperty = "imageIndex";

// Takes the acquisition's mode number, not a profile index; RefuseProbeProfile lets a profile
// through when this returns true.
bool IsProbeMode(int mode) {
    for (const int probeMode : kProbeModes)
        if (probeMode == mode)
            return true;
    return false;
}

} // namespace

// Slots count from 1, so slot 3 reads kIds[2]. A slot outside 1 to 4 gives 0 instead of reading
// past the table.
int CVantorelDlg::TargetQuickSelectId(int slot) {
    static constexpr int kIds[] = {IDC_TARGET_QS1, IDC_TARGET_QS2, IDC_TARGET_QS3, IDC_TARGET_QS4};
    return slot >= 1 && slot <= 4 ? kIds[slot - 1] : 0;
}

// Asked of the tracker service on each call and not kept here, so the answer follows the service.
bool CVantorelDlg::IsTotalStation() const {
    return m_app.GetTrackerService()->IsTotalStation();
}

// ---- Controls -------------------------------------------------------------------------

PictureButton* CVantorelDlg::NewPictureButton(int id) {
    // Chooses the button class by control id. The ids with a class of their own come first, then
    // the numbered quick selects, and what is left gets a plain PictureButton.
    switch (id) {
    case IDC_GROUP_STEP:
        return new GroupInc(this);
    case IDC_TARGET_STEP:
        return new TargInc(this);
    case IDC_DELETE_LAST:
        return new DeleteLastPtButton(this);
    case IDC_INSPECT_PREVIOUS:
        return new InspectLastButton(this);
    case IDC_INSPECT_STOP:
        return new InspectStopButton(this);
    case IDC_INSPECT_NEXT:
        return new InspectNextButton(this);
    case IDC_POWER_SEARCH:
        return new PowerSearchButton(this);
    default:
        break;
    }
    // The quick-select ids come from the slot functions, so they are compared in a loop rather
    // than listed as cases. The slot number goes to the button, which is how it knows which slot
    // it stands for.
    for (int slot = 1; slot <= TargetQuickSelects::kSlots; ++slot) {
        if (id == ProfileQuickSelectId(slot))
            return new MPQuickSelectPictureButton(this, slot);
        if (id == TargetQuickSelectId(slot))
            return new TargetQuickSelectPictureButton(this, slot);
    }
    return new PictureButton(this);
}

// Builds the controls and the two maps, m_pictureButtons and m_quickSelectLabels, that the rest of
// the class looks them up in. It has to run before SetCommandHandlers, SetToolTips and the Show
// and Update methods, several of which use a looked-up control without testing it for null.
void CVantorelDlg::CreateWindowControls() {
    // Picture buttons are connected to RunCommand here and entered in m_pictureButtons;
    // SetCommandHandlers skips the ids in that map, so one click does not run its command twice.
    // An icon of 0 leaves the button's icon unset.
    const auto picture = [this](int id, const QString& caption, Place place, int icon = 0) {
        PictureButton* button = NewPictureButton(id);
        button->setText(caption);
        if (icon)
            button->SetIcon(icon);
        addControl(id, button, place);
        m_pictureButtons.insert(id, button);
        // A picture button's left click is its command.
        connect(button, &QAbstractButton::clicked, this, [this, id] { RunCommand(id); });
        return button;
    };
    // The image property starts at -1, so GetControlIcon reports an empty label until
    // SetLabelImage gives it a picture.
    const auto label = [this](int id, Place place) {
        auto* shown = new NewColorStatic(this);
        shown->setAlignment(Qt::AlignCenter);
        shown->setMinimumSize(kSmallImageSize, kSmallImageSize);
        shown->setProperty(kImageProperty, -1);
        addControl(id, shown, place);
        m_quickSelectLabels.insert(id, shown);
    };

    addStatic(IDC_STATIC, Tr("Collection:"), {0, 0});
    addEdit(IDC_COLLECTION, {0, 1, 1, 4});
    // A place reads row, column, row span, column span: {1, 0, 2, 1} starts at row 1, column 0 and
    // covers two rows, so this one button stands beside both the group and the target box.
    auto* names = addButton(IDC_NAMES_LABEL, Tr("Group: (or FS)  Target:"), {1, 0, 2, 1});
    names->setFlat(true);
    addEdit(IDC_GROUP, {1, 1, 1, 2});
    picture(IDC_GROUP_STEP, Tr("+/-"), {1, 3});
    addCheck(IDC_INC_GROUP, Tr("Inc"), {1, 4});
    addEdit(IDC_TARGET, {2, 1, 1, 2});
    picture(IDC_TARGET_STEP, Tr("+/-"), {2, 3});
    addCheck(IDC_INC_TARGET, Tr("Inc"), {2, 4});

    m_trafficLight = new TrafficLightStaticCtrl(this);
    addControl(IDC_TRAFFIC_LIGHT, m_trafficLight, {3, 0});
    m_smallTrafficLight = new SmallTrafficLightStaticCtrl(this);
    addControl(IDC_SMALL_TRAFFIC_LIGHT, m_smallTrafficLight, {3, 1});
    picture(IDC_LOCK, QString(), {3, 2});
    // Its state shows by icon and tool tip only: a caption would read "on"
    // whatever the tracker's state.
    picture(IDC_LEVEL_COMP, QString(), {3, 3});
    picture(IDC_DELETE_LAST, Tr("Delete"), {3, 4}, kDeleteLastIcon);

    auto* profiles = addCombo(IDC_PROFILE_LIST, false, {4, 0, 1, 5});
    profiles->setIconSize(QSize(kSmallImageSize, kSmallImageSize));
    // Each slot fills one column over rows 5 to 9: slot 3 goes to column 2. The label ids are
    // computed as the first id plus slot - 1, so the ids of each label group must stay
    // consecutive; the button ids come from the slot functions instead.
    for (int slot = 1; slot <= 4; ++slot) {
        picture(ProfileQuickSelectId(slot), QString::number(slot), {5, slot - 1});
        label(IDC_PROFILE_QS_ACQUISITION1 + slot - 1, {6, slot - 1});
        label(IDC_PROFILE_QS_OPERATION1 + slot - 1, {7, slot - 1});
        picture(TargetQuickSelectId(slot), QStringLiteral("T%1").arg(slot), {8, slot - 1});
        label(IDC_TARGET_QS_LABEL1 + slot - 1, {9, slot - 1});
    }

    addButton(IDC_HOME, Tr("HOME"), {10, 0, 1, 2});
    addButton(IDC_FIND_TARGET, Tr("Find Target"), {10, 2, 1, 2});
    addButton(IDC_DRIVE, Tr("Drive Head/OVC"), {10, 4});
    addButton(IDC_MEASURE, Tr("Measure"), {11, 0, 1, 5});
    addButton(IDC_REMOTE, Tr("Remote: None Set"), {12, 0, 1, 3});
    addButton(IDC_SET_REMOTE, Tr("Set"), {12, 3});
    picture(IDC_INST_TB, Tr("Inst TB"), {12, 4}, kInstrumentToolbarIcon);
    picture(IDC_POWER_SEARCH, Tr("Power Search"), {13, 0, 1, 3});
    addButton(IDC_SEARCH_BACK, Tr("<"), {13, 3});
    addButton(IDC_SEARCH_NEXT, Tr(">"), {13, 4});
    picture(IDC_INSPECT_PREVIOUS, Tr("Previous"), {14, 0}, kInspectPreviousIcon);
    picture(IDC_INSPECT_STOP, Tr("Stop"), {14, 1}, kInspectStopIcon);
    picture(IDC_INSPECT_NEXT, Tr("Next"), {14, 2}, kInspectNextIcon);
    // No host window to dock to.
    addButton(IDC_DOCKING, Tr("Dock"), {14, 3, 1, 2})->setEnabled(false);
    addStatic(IDC_STATUS, QString(), {15, 0, 1, 5});
    addStatic(IDC_INSTRUMENT, QString(), {16, 0, 1, 5});
    // These two are created although hidden, because both have entries in the command table and
    // SetCommandHandlers wires only controls that exist.
    addButton(IDC_UB_SAMPLES, Tr("UB Samples"), {17, 0})->setVisible(false);
    addButton(IDC_DEFAULT, Tr("def"), {17, 1})->setVisible(false);
    // Hidden until the family asks for them.
    ShowItem(IDC_LOCK, false);
    ShowItem(IDC_LEVEL_COMP, false);

    // PostMessage forwards to this window, so nothing may be posted before this point. A posted
    // kSelectionsMessage comes back through the handler below and sends the current selections.
    m_messages = new MessengerWindow(QStringLiteral("vantorel_vantoreldlg"), this);
    m_messages->OnMessage(kSelectionsMessage, [this](WPARAM, LPARAM) {
        SendCurrentSelections();
        return LRESULT(0);
    });
    // The names box loses the focus: the start point takes its text.
    connect(qobject_cast<QLineEdit*>(GetDlgItem(IDC_TARGET)), &QLineEdit::editingFinished, this,
            [this] { OnTargetEditFocusLost(); });
}

// Relies on m_messages, which CreateWindowControls sets.
void CVantorelDlg::PostMessage(UINT message) {
    m_messages->PostMessage(message);
}

// Fills the table that RunCommand looks ids up in, then wires the ordinary buttons to it. The
// controls must exist by then, since an id without a control is passed over in the wiring.
void CVantorelDlg::SetCommandHandlers() {
    // This pointer is copied into the handlers, so the instrument object must exist now and
    // outlive the table. The tracker service is treated differently: box() fetches it afresh each
    // time a command runs.
    VXTracker* tracker = m_app.GetInstrumentObject();
    const auto box = [this] { return m_app.GetTrackerService(); };
    m_commands = {
        {IDC_MEASURE, [tracker] { tracker->StartMeasurement(); }},
        {IDC_HOME, [box] { box()->Home(0.0); }},
        {IDC_FIND_TARGET, [box] { box()->ADMResetHere(); }},
        {IDC_DRIVE, [this] { OnDriveHead(); }},
        {IDC_REMOTE, [box] { box()->GoRemote(); }},
        {IDC_SET_REMOTE, [this] { m_app.EditRemoteResets(); }},
        {IDC_GROUP_STEP, [this] { IncrementGroupName(); }},
        {IDC_TARGET_STEP, [this] { IncrementTargetName(1); }},
        {IDC_DELETE_LAST, [this] { DeleteLastPoint(); }},
        {IDC_NAMES_LABEL, [this] { OnNamesLabel(); }},
        {IDC_POWER_SEARCH, [box] { box()->PowerSearch(true, 0); }},
        {IDC_SEARCH_BACK, [box] { box()->PowerSearch(false, -1); }},
        {IDC_SEARCH_NEXT, [box] { box()->PowerSearch(false, 1); }},
        {IDC_LOCK, [this] { OnLockButton(); }},
        {IDC_LEVEL_COMP, [box] { box()->SetLevelCompOn(!box()->LevelCompFlagIsOn()); }},
        {IDC_INST_TB, [this] { OnInstrumentToolbar(); }},
        {IDC_UB_SAMPLES, [tracker] { tracker->OnJumpToInstrument(QStringLiteral("A"), 1); }},
        {IDC_DEFAULT, [this] { UpdateData(true); }},
        {IDC_INSPECT_PREVIOUS,
         [tracker] { tracker->InspectionNavigation(VXIPInspectionNavigation::previous); }},
        {IDC_INSPECT_STOP,
         [tracker] { tracker->InspectionNavigation(VXIPInspectionNavigation::stop); }},
        {IDC_INSPECT_NEXT,
         [tracker] { tracker->InspectionNavigation(VXIPInspectionNavigation::next); }},
        {ID_TB_GENERAL_SETTINGS, [box] { box()->EditTrackerSettings(); }},
        {ID_TB_UNITS, [box] { box()->EditUnits(); }},
        {ID_TB_TARGETS, [this] { m_app.EnsureActiveTarget(); }},
        {ID_TB_VIEW_PROFILE, [this] { OnViewProfile(); }},
        {ID_TB_REFRESH_PROFILE, [this] { OnProfileSelected(); }},
        {ID_TB_MANAGE_PROFILES,
         [this] {
             // The dialog can change the set of profiles, so the list is rebuilt from the store
             // once it returns.
             m_app.GetProfileStore()->PopProfilesDlg();
             FillProfileCombo();
         }},
        {ID_TB_BEAM_BREAK, [this] { OnBeamBreakButton(); }},
        {ID_TB_LASER_OFF, [box] { box()->ToggleLaser(0); }},
        {ID_APP_ABOUT, [this] { OnAbout(); }},
    };
    // The slot is captured by value, so each handler keeps its own number after the loop has moved
    // on.
    for (int slot = 1; slot <= 4; ++slot) {
        m_commands.insert(ProfileQuickSelectId(slot),
                          [this, slot] { ActivateProfileQuickSelect(slot); });
        m_commands.insert(TargetQuickSelectId(slot),
                          [this, slot] { ActivateTargetQuickSelect(slot); });
    }
    // Table entries with no control in this window, such as toolbar commands, are still reachable
    // through RunCommand. Picture buttons are left out because their click was connected when they
    // were created.
    for (auto it = m_commands.cbegin(); it != m_commands.cend(); ++it) {
        const int id = it.key();
        if (GetDlgItem(id) && !m_pictureButtons.contains(id))
            OnCommand(id, [this, id] { RunCommand(id); });
    }
}

// The single way in for commands, whichever control they come from. Ids in the table are run and
// answered with true; any other id goes to the application, whose own result is returned.
bool CVantorelDlg::RunCommand(int id) {
    const auto command = m_commands.constFind(id);
    if (command != m_commands.cend()) {
        // A copy: the command may replace the table's entry.
        const std::function<void()> run = command.value();
        run();
        return true;
    }
    return m_app.OnMenuCommand(id);
}

// Swaps in the single-point profile while the drive window is used and puts the former one back
// afterwards. The list is refilled after each change, which also reselects and applies the store's
// current profile through OnProfileSelected.
void CVantorelDlg::OnDriveHead() {
    VXTracker& tracker = *m_app.GetInstrumentObject();
    MeasProfileWrapper& store = *m_app.GetProfileStore();
    tracker.ReadNamesFromDialog();
    // Has to be read before the profile is changed below, or the single-point profile itself would
    // be remembered and restored.
    const QString remembered = store.GetCurrentProfileName();
    QString message;
    store.SetMeasureProfileByName(Tr("Single Pt. To VX"), message);
    FillProfileCombo();
    m_app.GetTrackerService()->PopDriveADMUI();
    store.SetMeasureProfileByName(remembered, message);
    FillProfileCombo();
}

// The new state is the opposite of what the tracker service reports, not of what the icon shows,
// so an outdated icon cannot turn the command round.
void CVantorelDlg::OnLockButton() {
    TkrUserBox& box = *m_app.GetTrackerService();
    if (IsTotalStation())
        SetTracking(!box.IsTrackingOn());
    else
        SetPowerLock(!box.IsPowerLockOn());
}

void CVantorelDlg::SetPowerLock(bool on) {
    // Only a toggle that took shows.
    if (m_app.GetTrackerService()->TogglePowerLock(on))
        ShowPowerLockState(on);
}

// As with the lock, a toggle that fails leaves the button as it was. After one that succeeds, the
// state is read back from the service, so the button shows what the service holds rather than what
// was asked for.
void CVantorelDlg::SetTracking(bool on) {
    TkrUserBox& box = *m_app.GetTrackerService();
    if (box.ToggleTracking(on))
        ShowPowerLockState(box.IsTrackingOn());
}

// Without hardware the method stops at the message, before the store's toolbar profiles or the
// instrument are touched.
void CVantorelDlg::OnInstrumentToolbar() {
    if (m_app.runWithoutHardware) {
        MessageBox(this, Tr("Toolbar is disabled with 'Run Without Hardware' option on."),
                   Tr("Running Without Hardware"), MB_OK);
        return;
    }
    // No host window to dock into here, so there is nothing to undock first.
    m_app.GetProfileStore()->EnsureToolbarProfiles();
    // Comes after EnsureToolbarProfiles, so the toolbar's profiles have been seen to before the
    // instrument is told to switch.
    m_app.GetInstrumentObject()->OnToolbarActivationButtonPressed();
}

// Works as a toggle: an open big window is closed and nothing else happens. Otherwise the selected
// profile is applied first and the window opened after it.
void CVantorelDlg::OnNamesLabel() {
    if (IsBigWindowOpen()) {
        CloseBigWindow();
        return;
    }
    OnProfileSelected();
    OpenBigWindow();
}

// An open window is left alone, so calling this again neither opens a second one nor overwrites
// the names it shows.
void CVantorelDlg::OpenBigWindow() {
    if (IsBigWindowOpen())
        return;
    DBigGroupAndTarget* window = DBigGroupAndTarget::OpenModeless(m_bigWindow, this);
    // The big window starts with the names this dialog has at the moment of opening.
    window->SetGroupText(GetGroupName());
    window->SetTargetText(GetTargetName());
}

void CVantorelDlg::CloseBigWindow() {
    m_bigWindow.CloseDialog();
}

// Makes the profile selected in the list the store's current one, then opens the editor. With
// nothing selected, or an index out of range, the editor opens on whatever the store already has.
void CVantorelDlg::OnViewProfile() {
    MeasProfileWrapper& store = *m_app.GetProfileStore();
    const int item = ComboGetCurSel(IDC_PROFILE_LIST);
    if (item >= 0) {
        // The row is not the profile's index, because FillProfileCombo leaves hidden profiles out.
        // With profiles 0, 1 and 2 and 1 hidden, row 1 carries the index 2.
        const int index = int(ComboGetItemData(IDC_PROFILE_LIST, item));
        QString message;
        if (index >= 0 && index < store.profiles.GetSize())
            store.SetMeasureProfileByName(store.profiles.GetAt(index)->name, message);
    }
    store.PopProfileEditor();
}

// The same button has two meanings: a total station toggles its laser, while a tracker steps to
// its next beam-break behaviour. The icon is refreshed in both cases.
void CVantorelDlg::OnBeamBreakButton() {
    TkrUserBox& box = *m_app.GetTrackerService();
    if (IsTotalStation()) {
        box.ToggleLaser(1);
    } else {
        // Auto reset, then auto home, then no action, then round again.
        static constexpr int kNext[] = {2, 0, 1};
        // kNext is indexed by the present behaviour, so repeated presses go 0, 2, 1 and back to 0.
        // A value outside 0 to 2 would read past the table, so it restarts the round at 2.
        const int behaviour = box.GetBeamBreakBehavior();
        box.SetBeamBreakBehavior(behaviour >= 0 && behaviour <= 2 ? kNext[behaviour] : 2);
    }
    ShowBeamBreakIcon();
}

void CVantorelDlg::OnAbout() {
    Dialog about(kAboutDialog, this);
    about.SetWindowText(Tr("About Vantorel"));
    about.addStatic(IDC_STATIC, QStringLiteral("Vantorel"), {0, 0});
    about.addStatic(IDC_STATIC,
                    QString::asprintf("Version %s %s", qUtf8Printable(m_app.version),
                                      qUtf8Printable(m_app.GetTrackerService()->GetTrackerName())),
                    {1, 0});
    about.addButton(IDOK, Tr("OK"));
    about.DoModal();
}

// Called when editing ends, which in Qt means Enter as well as loss of focus. Without an
// instrument object the text is simply not passed on.
void CVantorelDlg::OnTargetEditFocusLost() {
    if (VXTracker* tracker = m_app.GetInstrumentObject())
        tracker->SetStartPointName(GetTargetName());
}

// ---- The layout by the tracker's family --------------------------------------------------

void CVantorelDlg::ArrangeForTracker() {
    // Fits the window to the connected family, using the type's traits for what can be looked up
    // and the service for what depends on the device. Controls hidden and menu items removed for
    // one family are not all brought back by a later call for another, so it expects freshly built
    // controls.
    TkrUserBox& box = *m_app.GetTrackerService();
    const int type = box.GetTrackerType();
    const TrackerTypeTraits& traits = TrackerTraits(type);
    const bool station = IsTotalStation();
    const bool hardware = !m_app.runWithoutHardware;

    EnableItem(IDC_HOME, traits.hasHome);
    // Without hardware the button keeps the caption "HOME" it was created with, since the
    // reflector's name is shown only for a real tracker.
    if (traits.hasHome && hardware)
        ShowHomeButtonText(m_app.GetProfileStore()->GetActiveTargetReflectorName());
    if (!traits.bubbleLevel)
        RemoveMenuItem(ID_LEVEL_BUBBLE);

    if (station) {
        ShowItem(IDC_LEVEL_COMP, true);
        box.GetLevelCompStatusAndUpdateButton();
        ShowItem(IDC_HOME, false);
        if (hardware)
            ShowPowerLockState(box.IsTrackingOn());
        ShowItem(IDC_REMOTE, false);
        ShowItem(IDC_SET_REMOTE, false);
        for (const int id : {32834, 32778, 32779, 32780, 32781, 32820, 32783, 32800, 32836})
            RemoveMenuItem(id);
    } else {
        for (const int id : {IDC_POWER_SEARCH, IDC_SEARCH_BACK, IDC_SEARCH_NEXT})
            ShowItem(id, false);
        // A tracker shows the level button only if it has the feature, whereas a total station
        // shows it in every case.
        const bool level = box.HasLevelComp();
        ShowItem(IDC_LEVEL_COMP, level);
        if (level) {
            // The stored flag is shown first, so the button has a state before the service is
            // asked to refresh it. The start-up report uses this same earlier value, not the
            // refreshed one.
            const bool on = box.LevelCompFlagIsOn();
            ShowLevelCompState(on, true);
            box.GetLevelCompStatusAndUpdateButton();
            if (traits.reportsLevelCompAtStartUp)
                m_app.GetInstrumentObject()->SendInstReportLines(
                    {on ? Tr("OTG ON at instrument startup.")
                        : Tr("OTG OFF at instrument startup.")});
        }
    }

    // The lock button was hidden at creation and appears only here: for a total station always,
    // for a tracker only when the lock is available. Without hardware it stays hidden and the
    // remote button keeps "None Set".
    if (hardware) {
        if (station) {
            ShowItem(IDC_LOCK, true);
            ShowPowerLockState(box.IsTrackingOn());
        } else if (box.IsPowerLockAvailable()) {
            ShowItem(IDC_LOCK, true);
            ShowPowerLockState(box.IsPowerLockOn());
        }
        ShowRemoteName(box.GetActiveRemoteName());
    }
}

// The name is matched by a part of it, with case counting. A name such as "SMR 1.5" gives "Home:
// SMR 1.5", while one containing "6Probe" gives the tip command, for the same button.
void CVantorelDlg::ShowHomeButtonText(const QString& reflectorName) {
    SetDlgItemText(IDC_HOME, reflectorName.contains(QStringLiteral("6Probe"))
                                 ? Tr("Manage Tips")
                                 : Tr("Home: %1").arg(reflectorName));
}

void CVantorelDlg::ShowRemoteName(const QString& name) {
    SetDlgItemText(IDC_REMOTE, Tr("Remote: %1").arg(name));
}

// Only displays the state handed in; it does not switch anything. SetPowerLock and SetTracking
// call it once the service has accepted the change.
void CVantorelDlg::ShowPowerLockState(bool on) {
    const bool station = IsTotalStation();
    const int icon =
        station ? (on ? kTrackingOnIcon : kTrackingOffIcon) : (on ? kLockOnIcon : kLockOffIcon);
    m_pictureButtons.value(IDC_LOCK)->SetIcon(icon);
    QString tip;
    // This trait is tested before the station, so a type with active seek gets that wording
    // whichever pair of icons was chosen above.
    if (TrackerTraits(m_app.GetTrackerService()->GetTrackerType()).lockIsActiveSeek)
        tip = on ? Tr("Active Seek Is On") : Tr("Active Seek Is Off");
    else if (station)
        tip = on ? Tr("Tracking Is On") : Tr("Tracking Is Off");
    else
        tip = on ? Tr("PowerLock Is On") : Tr("PowerLock Is Off");
    GetDlgItem(IDC_LOCK)->setToolTip(tip);
}

// Changes the picture alone; the tool tip keeps the text of the last ShowPowerLockState.
void CVantorelDlg::ShowLockIcon(int icon) {
    m_pictureButtons.value(IDC_LOCK)->SetIcon(icon);
}

// The available flag counts only for a total station whose compensation is on. Off gives the off
// icon even when it is unavailable, and a tracker ignores the flag altogether.
void CVantorelDlg::ShowLevelCompState(bool on, bool available) {
    int icon = on ? kLevelOnIcon : kLevelOffIcon;
    if (IsTotalStation())
        icon = !on ? kStationLevelOffIcon
                   : (available ? kStationLevelOnIcon : kStationLevelUnavailableIcon);
    m_pictureButtons.value(IDC_LEVEL_COMP)->SetIcon(icon);
    // The tip follows the on flag alone, so a station that is on but unavailable differs by its
    // icon and still reads "is ON".
    GetDlgItem(IDC_LEVEL_COMP)
        ->setToolTip(m_app.GetTrackerService()->GetLevelCompName() +
                     (on ? Tr(" is ON") : Tr(" is OFF")));
}

// The target quick selects are switched together with Measure; the profile quick selects are left
// as they are.
void CVantorelDlg::EnableMeasureButtons() {
    EnableItem(IDC_MEASURE, true);
    for (int slot = 1; slot <= 4; ++slot)
        EnableItem(TargetQuickSelectId(slot), true);
}

void CVantorelDlg::DisableMeasureButtons() {
    EnableItem(IDC_MEASURE, false);
    for (int slot = 1; slot <= 4; ++slot)
        EnableItem(TargetQuickSelectId(slot), false);
}

void CVantorelDlg::ShowDialog() {
    show();
}

void CVantorelDlg::HideDialog() {
    hide();
}

// The meaning of the number depends on the control: an icon id for a picture button, a strip index
// for a label, where -1 means empty. An id that is neither gives 0, which is also the index of a
// strip's first picture.
int CVantorelDlg::GetControlIcon(int id) const {
    if (const PictureButton* button = m_pictureButtons.value(id))
        return button->GetIconId();
    if (const NewColorStatic* shown = m_quickSelectLabels.value(id))
        return shown->property(kImageProperty).toInt();
    return 0;
}

// The traffic light's stored tip is renewed only when Qt is about to show it, so its text is
// worked out afresh here. An unknown id gives an empty string.
QString CVantorelDlg::GetToolTip(int id) const {
    if (id == IDC_TRAFFIC_LIGHT)
        return TrafficLightTip();
    const QWidget* control = GetDlgItem(id);
    return control ? control->toolTip() : QString();
}

// ---- Tool tips ---------------------------------------------------------------------------

void CVantorelDlg::SetToolTips() {
    // The texts are kept as plain literals and pass through Tr in the loop below, when the tips
    // are set.
    const struct {
        int id;
        const char* tip;
    } tips[] = {
        {IDC_GROUP_STEP, "Increment/Decrement Group"},
        {IDC_TARGET_STEP, "Increment/Decrement Target"},
        {IDC_DELETE_LAST, "Delete Last"},
        {IDC_INC_GROUP, "Auto Increment Group"},
        {IDC_INC_TARGET, "Auto Increment Target Name - Discrete Meas Initiated in Interface"},
        {IDC_INSPECT_PREVIOUS, "Previous"},
        {IDC_INSPECT_STOP, "Stop"},
        {IDC_INSPECT_NEXT, "Next"},
        {IDC_INST_TB, "Switch to VX Instrument Toolbar"},
        {IDC_SMALL_TRAFFIC_LIGHT, "Weather Station Status (Dbl Click)"},
    };
    // The control is used without a test, so each id in the table must belong to a control already
    // created.
    for (const auto& tip : tips)
        GetDlgItem(tip.id)->setToolTip(Tr(tip.tip));
    // The picture buttons' own tips, shown over the control's.
    GetDlgItem(IDC_DELETE_LAST)->setToolTip(Tr("Delete Last Pt. from VX"));
    // Setting a tip replaces the one before, so for these two ids, as for the delete button above,
    // the text in the table is not the one shown.
    for (const int id : {IDC_GROUP_STEP, IDC_TARGET_STEP})
        GetDlgItem(id)->setToolTip(Tr("Right Click to Decrement"));
    // The traffic light's tip follows the beam: asked each time it shows.
    m_trafficLight->installEventFilter(this);
}

// The text is set before the event goes on, so the tip that then appears is already the new one.
// The event is not swallowed here; the base class decides what to return.
bool CVantorelDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_trafficLight && event->type() == QEvent::ToolTip)
        m_trafficLight->setToolTip(TrafficLightTip());
    return Dialog::eventFilter(watched, event);
}

// Only a red light asks the tracker for its status, and just the first line is used. Any other
// state, a failed query or an empty list gives the general text.
QString CVantorelDlg::TrafficLightTip() const {
    if (m_trafficLight->GetState() == TrafficLightStaticCtrl::Red) {
        QStringList lines;
        if (m_app.GetTrackerService()->GetStatus(lines, true) && !lines.isEmpty())
            return lines.first();
    }
    return Tr("Tracker Beam State");
}

// ---- Quick selects -----------------------------------------------------------------------

void CVantorelDlg::SetLabelImage(int id, int bitmap, int imageIndex) {
    // The id must be one of the labels entered by CreateWindowControls. A negative index empties
    // the label and records -1, so picture and recorded number stay in step.
    NewColorStatic* shown = m_quickSelectLabels.value(id);
    shown->setText(QString());
    if (imageIndex < 0) {
        shown->setPixmap(QPixmap());
        shown->setProperty(kImageProperty, -1);
        return;
    }
    const int size = bitmap == kOperationImages ? kLargeImageSize : kSmallImageSize;
    shown->setPixmap(StripPictures::Picture(bitmap, size, imageIndex));
    shown->setProperty(kImageProperty, imageIndex);
}

// Clears the marks of all four slots first and sets the matching ones in a second pass, so a mark
// from the former profile cannot remain. A negative index just clears.
void CVantorelDlg::ShowProfileQuickSelectState(int profileIndex) {
    for (int slot = 1; slot <= 4; ++slot) {
        m_quickSelectLabels.value(IDC_PROFILE_QS_OPERATION1 + slot - 1)->ResetColors();
        // The target labels lose their colour here too, so ShowTargetQuickSelectState has to run
        // after this method for its highlight to stay.
        m_quickSelectLabels.value(IDC_TARGET_QS_LABEL1 + slot - 1)->ResetColors();
        auto* button = m_pictureButtons.value(ProfileQuickSelectId(slot));
        // Qt ignores setChecked on a button that is not checkable, so this comes first. A
        // checkable button also flips itself when clicked, and setting the state outright
        // overrides that.
        button->setCheckable(true);
        button->setChecked(false);
    }
    for (int slot = 1; slot <= 4; ++slot) {
        // An empty slot has a negative index as well, so without the first test "no profile" could
        // match and mark the empty slots.
        if (profileIndex < 0 || ProfileInQuickSelect(slot) != profileIndex)
            continue;
        m_pictureButtons.value(ProfileQuickSelectId(slot))->setChecked(true);
        m_quickSelectLabels.value(IDC_PROFILE_QS_OPERATION1 + slot - 1)->SetBkColor(kSelectedLabel);
    }
}

// Works like the profile version but touches the target row only, so it can be called without
// disturbing the profile marks.
void CVantorelDlg::ShowTargetQuickSelectState(int targetIndex) {
    for (int slot = 1; slot <= 4; ++slot) {
        m_quickSelectLabels.value(IDC_TARGET_QS_LABEL1 + slot - 1)->ResetColors();
        auto* button = m_pictureButtons.value(TargetQuickSelectId(slot));
        button->setCheckable(true);
        button->setChecked(false);
    }
    for (int slot = 1; slot <= 4; ++slot) {
        if (targetIndex < 0 || TargetInQuickSelect(slot) != targetIndex)
            continue;
        m_pictureButtons.value(TargetQuickSelectId(slot))->setChecked(true);
        m_quickSelectLabels.value(IDC_TARGET_QS_LABEL1 + slot - 1)->SetBkColor(kSelectedLabel);
    }
}

void CVantorelDlg::UpdateProfileQuickSelectIcons() {
    const MeasProfileWrapper& store = *m_app.GetProfileStore();
    for (int slot = 1; slot <= 4; ++slot) {
        const int index = ProfileInQuickSelect(slot);
        const MProfile* profile = index >= 0 ? store.profiles.GetAt(index) : nullptr;
        // The acquisition and operation are read only when all three parts are present. An
        // incomplete profile gets -1 for both pictures, which empties its labels, yet its name
        // still appears in the tool tip.
        const bool whole = profile && profile->GetPartCount() == 3;
        const int acquisition = whole ? profile->GetAc()->GetImageIndex() : -1;
        const int operation = whole ? profile->GetOp()->GetImageIndex() : -1;
        SetLabelImage(IDC_PROFILE_QS_ACQUISITION1 + slot - 1, kAcquisitionImages, acquisition);
        SetLabelImage(IDC_PROFILE_QS_OPERATION1 + slot - 1, kOperationImages, operation);
        GetDlgItem(ProfileQuickSelectId(slot))
            ->setToolTip(profile ? profile->name : Tr("Right Click to Set a Quick Select"));
    }
}

void CVantorelDlg::UpdateTargetQuickSelectIcons() {
    const MeasProfileWrapper& store = *m_app.GetProfileStore();
    const bool station = IsTotalStation();
    for (int slot = 1; slot <= 4; ++slot) {
        const int index = TargetInQuickSelect(slot);
        const MTarget* target = index >= 0 ? store.targets.GetAt(index) : nullptr;
        NewColorStatic* shown = m_quickSelectLabels.value(IDC_TARGET_QS_LABEL1 + slot - 1);
        // The label under a target shows text, the probe diameter, where the profile labels show
        // pictures.
        shown->setText(target ? target->GetProbeDiameterText() : QString());
        PictureButton* button = m_pictureButtons.value(TargetQuickSelectId(slot));
        // An empty slot gets icon 0. The station flag is passed along because the icon depends on
        // the instrument as well as on the target.
        button->SetIcon(target ? TargetQuickSelects::IconFor(*target, station) : 0);
        button->setToolTip(target ? target->name : Tr("Right Click to Set a Quick Select"));
    }
}

void CVantorelDlg::AssignDefaultTargetQuickSelects() {
    TargetQuickSelects::AssignDefaults(
        m_app.GetProfileStore()->targets,
        TrackerTraits(m_app.GetTrackerService()->GetTrackerType()).defaultTargetQuickSelects);
}

// ---- The profile list --------------------------------------------------------------------

void CVantorelDlg::FillProfileCombo() {
    // Rebuilds the list from the store and ends by applying the current profile through
    // OnProfileSelected, so calling it does more than redraw.
    MeasProfileWrapper& store = *m_app.GetProfileStore();
    auto* list = static_cast<QComboBox*>(GetDlgItem(IDC_PROFILE_LIST));
    ComboResetContent(IDC_PROFILE_LIST);
    int selected = -1;
    for (int i = 0; i < store.profiles.GetSize(); ++i) {
        MProfile* profile = store.profiles.GetAt(i);
        // A hidden profile is still listed while it is the current one, since otherwise the list
        // would have no row to select for it. Toolbar mode lists them all.
        if (!Units::toolBarModeOn && !profile->show && i != store.currentProfileIndex)
            continue;
        // A quick-select slot belongs to one profile: the first one listed.
        const int image = profile->GetImageIndex();
        // Image 0 means no slot and may be shared. If listed profiles 1 and 4 both have image 2,
        // profile 1 keeps it and 4 is set to 0 before its own turn. A skipped hidden profile
        // claims nothing, but loses its image to a listed one, even if it comes earlier.
        if (image > 0)
            for (int other = 0; other < store.profiles.GetSize(); ++other)
                if (other != i && store.profiles.GetAt(other)->GetImageIndex() == image)
                    store.profiles.GetAt(other)->SetImageIndex(0);
        const int item = ComboAddString(IDC_PROFILE_LIST, profile->name);
        // The index in the store travels with the row, as the two differ once a profile has been
        // skipped.
        ComboSetItemData(IDC_PROFILE_LIST, item, UINT_PTR(i));
        list->setItemIcon(item,
                          SharedIcons::Drawn(QStringLiteral("profile slot %1").arg(image), [&] {
                              return StripPictures::Picture(kProfileImages, kSmallImageSize, image);
                          }));
        // Kept one role above the item data, so the image number and the profile index do not
        // overwrite each other. GetProfileImageOfItem reads it from the same role.
        list->setItemData(item, image, kPropertyImage + 1);
        if (i == store.currentProfileIndex)
            selected = item;
    }
    // If the current index matches no profile, nothing is selected or applied.
    if (selected < 0)
        return;
    ComboSetCurSel(IDC_PROFILE_LIST, selected);
    OnProfileSelected();
}

// Takes a row of the list, not a profile index. A row out of range gives -1, which stays distinct
// from 0, a profile without a slot.
int CVantorelDlg::GetProfileImageOfItem(int item) const {
    const auto* list = static_cast<const QComboBox*>(GetDlgItem(IDC_PROFILE_LIST));
    if (item < 0 || item >= list->count())
        return -1;
    return list->itemData(item, kPropertyImage + 1).toInt();
}

// Direct calls to OnProfileSelected, as in FillProfileCombo, do not go through this wait.
void CVantorelDlg::OnProfileListChanged() {
    // The list settles before the profile is applied.
    Delay(kProfileSettleSeconds, 1);
    OnProfileSelected();
}

// Returns true when the profile was refused and the earlier one put back, false when the caller
// may go on. The index must be valid, as the profile is fetched without a range test.
bool CVantorelDlg::RefuseProbeProfile(int index) {
    MeasProfileWrapper& store = *m_app.GetProfileStore();
    TkrUserBox& box = *m_app.GetTrackerService();
    const TrackerTypeTraits& traits = TrackerTraits(box.GetTrackerType());
    // The first trait guards at all times, the second only once m_started is set.
    const bool guarded = traits.probeGuardsProfileBeforeStart ||
                         (m_started && traits.sixDProbeNeedsStationaryProfile);
    const MTarget* active = store.GetActiveTarget();
    MProfile* profile = store.profiles.GetAt(index);
    // The order matters: the active target is tested before its reflector is read, and the part
    // count before GetAc. A profile with fewer than three parts is therefore let through without
    // looking at its mode.
    if (!guarded || !active || !active->reflector->is6D || profile->GetPartCount() < 3 ||
        IsProbeMode(profile->GetAc()->GetAcmode()))
        return false;

    const QString title = Tr("Error Setting Measure Profile");
    const QString line2 =
        Tr("The BProbe cannot perform continuous measurements. Cannot set mode to ") +
        QString::asprintf("'%s'.", qUtf8Printable(profile->name));
    m_app.GetInstrumentObject()->SendInstReport(
        title, QString(),
        {Tr("Attempt to set Continuous Measure Mode when BProbe active."), line2});
    MessageBox(this, line2, title, MB_OK | MB_ICONINFORMATION);

    // The current index is the fallback when no valid previous profile is recorded; in that case
    // only the list's selection is put right and nothing is applied again.
    int restored = store.currentProfileIndex;
    if (m_previousProfileIndex >= 0 && m_previousProfileIndex < store.profiles.GetSize()) {
        restored = m_previousProfileIndex;
        QString message;
        store.SetMeasureProfileByName(store.profiles.GetAt(restored)->name, message);
        // Set before ApplyCurrentProfile, which takes no argument and so depends on what the store
        // holds as current.
        store.currentProfileIndex = restored;
        store.ApplyCurrentProfile();
    }
    SelectProfileInCombo(&restored);
    // Checked again because the fallback index was never tested and may be out of range.
    if (restored >= 0 && restored < store.profiles.GetSize() &&
        store.profiles.GetAt(restored)->GetPartCount() == 3) {
        const MAcquisition& acquisition = *store.profiles.GetAt(restored)->GetAc();
        const double rate = acquisition.sampleRate.GetValue();
        // Samples divided by rate give the time for one point: 100 samples at 50 per second take 2
        // s. A rate of zero gives 0 instead of a division by zero.
        double seconds = rate > 0.0 ? acquisition.samplesPerPt.GetValue() / rate : 0.0;
        // Short times are raised to the minimum: 10 samples at 100 per second would take 0.1 s and
        // become 0.5 s, as does the 0 from a missing rate.
        seconds = std::max(seconds, kMinimumStationarySeconds);
        box.SetStationaryMeasMode(seconds, true);
    }
    return true;
}
