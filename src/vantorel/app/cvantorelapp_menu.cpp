// The commands of the main window's menu.
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/msinglept.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/dtrackarmmeasprofile.h"
#include "vantorel/profiles/dvxrequestautoproxselect.h"
#include "vantorel/results/datafile.h"
#include "vantorel/results/dsysinfo.h"
#include "vantorel/results/duisettings.h"
#include "vantorel/results/htmlhelpdlg.h"
#include "vantorel/results/programmablekeys.h"

namespace {

constexpr int kLockOffIcon = 256;
constexpr int kLockOnIcon = 257;

} // namespace

// The result tells the caller only that the id belongs to the menu, not that the command
// succeeded. A cancelled dialog, a failed import or a restart that returns false still gives true.
bool CVantorelApp::OnMenuCommand(int id) {
    TkrUserBox& box = *m_trackerService;
    VXTracker& tracker = *m_instrument;
    const TrackerTypeTraits& traits = TrackerTraits(box.GetTrackerType());
    // The three beam break commands share this path, and IsMenuItemTicked reads the same value
    // back. For example, id 32790 stores 2 here, and from then on only the item that compares with
    // 2 shows its tick. The icon is redrawn only when there is a main dialog to draw it in.
    const auto beamBreak = [&](int behaviour) {
        box.SetBeamBreakBehavior(behaviour);
        if (m_mainDialog)
            m_mainDialog->ShowBeamBreakIcon();
    };
    // The instrument object is told first, then the tracker service, which takes the opposite
    // sense: off = true passes 0 and off = false passes 1. The toggle stands first in the
    // condition so that it runs for every tracker type; behind the trait test it would be skipped
    // on types that show no lock icon.
    const auto holdPosition = [&](bool off) {
        tracker.SetHoldPositionOff(off);
        if (box.ToggleHoldPositionNoBeamLock(off ? 0 : 1) && traits.holdPositionShowsLockIcon &&
            m_mainDialog)
            m_mainDialog->ShowLockIcon(off ? kLockOnIcon : kLockOffIcon);
    };
    // The combo is filled again after the target check, so that the list is built with whatever
    // target is active once that dialog has closed.
    const auto checksTarget = [&] {
        EnsureActiveTarget();
        if (m_mainDialog)
            m_mainDialog->FillProfileCombo();
    };
    switch (id) {
    case 32795:
        box.EditTrackerSettings();
        return true;
    case 32794:
        beamBreak(0);
        return true;
    case 32789:
        beamBreak(1);
        return true;
    case 32790:
        beamBreak(2);
        return true;
    case 32815: {
        // A reference to the instrument object's own acquisition, not a copy: what the operator
        // edits here stays in force for later point requests.
        MSinglePt& point = tracker.GetAutoMeasAcquisition();
        // Named first: the window takes its title from the name.
        point.name = Tr("VX Point Request");
        point.EditParams();
        // Checked after the edit, because the operator can enter another count. An entry of 5,
        // say, is set back to 1 and the box explains why; an entry of 1 passes without a message.
        if (point.points.GetValue() != 1) {
            point.points.SetValue(1);
            MessageBox(Tr("Points must always be set to '1' for VX Point Requests."),
                       Tr("VX Point Request"), MB_OK);
        }
        // Set after the edit as well, so on these tracker types it overrides whatever the operator
        // chose for this option.
        if (traits.pointRequestSamplesOnController)
            point.sampleOnController.SetValue(1);
        // The grid shows the values just set.
        point.RefreshParamsDlg();
        return true;
    }
    case 32822: {
        DVXRequestAutoProxSelect dialog(m_mainDialog);
        dialog.DoModal();
        return true;
    }
    case 32840: {
        DTrackArmMeasProfile dialog(m_mainDialog);
        dialog.DoModal();
        return true;
    }
    case 32817:
        // A listing changes nothing: it stays usable beside a measurement.
        HTMLHelpDlg::OpenModeless(
            m_commandListing, QStringLiteral("MP OpCheck String Commands"),
            traits.totalStation
                ? QStringLiteral("TotalStations\\RuvavTotalStation\\RuvavTotalStation_MP "
                                 "OpCheck_Command Strings.htm")
                : QStringLiteral("Trackers\\Tracker_MP OpCheck_Command Strings.htm"),
            m_mainDialog);
        return true;
    // This item and the next one flip a stored setting. The tick is not kept here:
    // IsMenuItemTicked asks the service for the setting each time.
    case 32832:
        box.SetUpdateVXWhenNotMeasuring(!box.GetUpdateVXWhenNotMeasuring());
        return true;
    case 32835:
        box.SetAutoStartWatchUpdate(!box.GetAutoStartWatchUpdate());
        return true;
    case 32838:
        holdPosition(false);
        return true;
    case 32839:
        holdPosition(true);
        return true;
    case 32772:
        box.EditUnits();
        return true;
    case 32773:
        m_functionKeys->EditWithDialog();
        return true;
    case 32774:
        EditUISettings();
        return true;
    case 32806:
        WeatherSetUp();
        return true;
    case 32807:
        box.ShowCurrentWeatherInfoAndDeltas();
        return true;
    case 32808:
        box.LevelSetUp();
        return true;
    case 32816:
        box.MonitorLevel();
        return true;
    case 32809:
        MeasureLevel();
        return true;
    case 32842:
        box.BubbleLevel();
        return true;
    case 32834:
        box.MonitorPartTemperature();
        return true;
    case 32777:
        TwoFaceOpCheck();
        return true;
    // Both ids run the same target check.
    case 32778:
    case 32779:
        checksTarget();
        return true;
    case 32780:
        DriftOpCheck();
        return true;
    case 32781:
        ClosureOpCheck();
        return true;
    case 32820:
        ReflectorCenterOpCheck();
        return true;
    case 32783:
        box.TrackerSpecificOpChecks_Cals();
        return true;
    case 32784: {
        DSysInfo info(m_mainDialog);
        info.lines.append(Tr("VX Laser Tracker Driver v. ") + version);
        QStringList lines;
        // On failure the dialog still opens: the driver version stays as the first line and one
        // sentence takes the place of the hardware's lines.
        if (box.GetSysInfo(lines))
            info.lines += lines;
        else
            info.lines.append(Tr("Could not retrieve system information from hardware."));
        info.DoModal();
        return true;
    }
    case 32800:
        RestartTracker();
        return true;
    case 32836:
        box.ReInitTracker(true);
        return true;
    case 32810:
        box.TkrUtilities();
        return true;
    case 32786:
        box.DisplayTkrStatus();
        return true;
    case 32787: {
        Transform working = tracker.GetTkrToWorking();
        box.ShowLiveData(working);
        return true;
    }
    case 32799: {
        // The name in the main window wins, since it may have been typed after the instrument
        // object last took its names. Without a main dialog the instrument object's own name is
        // used.
        DataFile file(m_mainDialog ? m_mainDialog->GetTargetName() : tracker.GetTargetName(),
                      tracker.GetImportOption(0), tracker.GetImportOption(1));
        // The options chosen for the import are kept as the next defaults only when the import
        // succeeds; a failed or cancelled one leaves the earlier options alone.
        if (file.Import(tracker))
            tracker.SetImportOptions(file.azimuthClockwise, file.elevation);
        return true;
    }
    case 32831:
        tracker.BlastUDPProperties(m_mainDialog);
        return true;
    // Accepted with nothing to do; falling through to the default would report the id as unknown.
    case 32771:
        return true;
    default:
        return false;
    }
}

void CVantorelApp::EditUISettings() {
    TkrUserBox& box = *m_trackerService;
    // Read once, before the dialog opens, so the threshold is converted out and back with the same
    // factor. With a factor of 0.001, a stored 0.00005 is shown as 0.05, and 0.05 is written back
    // as 0.00005.
    const double metresPerUnit = Units::UnitToMeters[Units::distunit];
    DUISettings settings(m_mainDialog);
    settings.quietMode = box.GetQuietMode();
    settings.reportThresholdOn = box.GetQuietModeMin();
    settings.threshold = box.GetQuietModeMinVal() / metresPerUnit;
    settings.noDeleteConfirmation = box.GetDeletePtConfirmationOff();
    // Nothing has reached the service yet, so leaving by any way but OK keeps all four settings as
    // they were.
    if (settings.DoModal() != IDOK)
        return;
    box.SetQuietMode(settings.quietMode);
    box.SetQuietModeMin(settings.reportThresholdOn);
    box.SetQuietModeMinVal(settings.threshold * metresPerUnit);
    box.SetDeletePtConfirmationOff(settings.noDeleteConfirmation);
}

// Ticks are worked out from the live state at each call, so they also follow changes made outside
// the menu. An id without a tick state, including a plain command, gives false.
bool CVantorelApp::IsMenuItemTicked(int id) {
    const TkrUserBox& box = *m_trackerService;
    switch (id) {
    case 32794:
        return box.GetBeamBreakBehavior() == 0;
    case 32789:
        return box.GetBeamBreakBehavior() == 1;
    case 32790:
        return box.GetBeamBreakBehavior() == 2;
    case 32832:
        return box.GetUpdateVXWhenNotMeasuring();
    case 32835:
        return box.GetAutoStartWatchUpdate();
    // This item and the next read one flag in opposite senses, so exactly one of the two is
    // ticked.
    case 32838:
        return !m_instrument->GetHoldPositionOff();
    case 32839:
        return m_instrument->GetHoldPositionOff();
    default:
        return false;
    }
}
