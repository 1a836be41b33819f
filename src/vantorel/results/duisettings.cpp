/*
 * Builds the user interface settings dialog and keeps its controls in step with the public members
 * that hold the settings. A click on either of the two linked check boxes first reads the controls
 * into the members, then corrects the member, check box and edit field that no longer fit. The RMS
 * monitor and language buttons bypass that exchange and act directly on the tracker service and
 * the language object.
 */
#include "vantorel/results/duisettings.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"

DUISettings::DUISettings(QWidget* parent) : VantorelDialog(IDD, parent) {
    SetWindowText(QStringLiteral("User Interface Settings"));
    KeepWindowRect(QString::fromLatin1(kPersistKey), kFixedSize);
    addCheck(IDC_QUIET_MODE, QStringLiteral("Quiet Mode (Turn off all error reporting, etc.)"),
             Place{0, 0, 1, 3});
    addCheck(IDC_REPORT_THRESHOLD, QStringLiteral("Discrete Point Error Report Threshold"),
             Place{1, 0, 1, 3});
    addStatic(IDC_STATIC, QStringLiteral("Do not report if error is less than"), Place{2, 0});
    addEdit(IDC_THRESHOLD, Place{2, 1});
    addStatic(IDC_UNIT, QStringLiteral("units"), Place{2, 2});
    addButton(IDC_RMS_MONITOR, QStringLiteral("Discrete Pt. RMS Monitor / Measure Indicator"),
              Place{3, 0, 1, 3});
    addCheck(IDC_NO_DELETE_CONFIRMATION, QStringLiteral("No Delete Last Point Confirmation"),
             Place{4, 0, 1, 3});
    addButton(IDC_TRANSLATE, QStringLiteral("Translate (change language)"), Place{5, 0, 1, 3});
    addButton(IDOK, QStringLiteral("OK"));
    EnableItem(IDC_THRESHOLD, false);
    OnCommand(IDC_REPORT_THRESHOLD, [this] { OnReportThreshold(); });
    OnCommand(IDC_QUIET_MODE, [this] { OnQuietMode(); });
    OnCommand(IDC_RMS_MONITOR, [this] { OnRMSMonitor(); });
    OnCommand(IDC_TRANSLATE, [this] { OnTranslate(); });
}

bool DUISettings::OnInitDialog() {
    Dialog::OnInitDialog();
    SetSmallIcon();
    UlvoLang.Translate(this, 1);
    // Set after the translation, so that the name of the current length unit replaces the
    // placeholder "units" from the constructor.
    SetDlgItemText(IDC_UNIT, Units::DistUnitNames[Units::distunit]);
    // The constructor leaves the field disabled; it opens here only if the threshold setting was
    // already on.
    EnableItem(IDC_THRESHOLD, reportThresholdOn);
    return true;
}

void DUISettings::DoDataExchange(DataExchange& dx) {
    DDX_Check(dx, IDC_QUIET_MODE, quietMode);
    DDX_Check(dx, IDC_REPORT_THRESHOLD, reportThresholdOn);
    DDX_Text(dx, IDC_THRESHOLD, threshold);
    DDX_Check(dx, IDC_NO_DELETE_CONFIRMATION, noDeleteConfirmation);
}

void DUISettings::OnReportThreshold() {
    // Reads the new tick into reportThresholdOn first; the test below would otherwise see the
    // state before the click.
    UpdateData(true);
    if (reportThresholdOn) {
        quietMode = false;
        // Changing the member does not change the box. Left ticked, the box would set quietMode
        // again at the next UpdateData(true).
        CheckDlgButton(IDC_QUIET_MODE, 0);
    }
    EnableItem(IDC_THRESHOLD, reportThresholdOn);
}

void DUISettings::OnQuietMode() {
    UpdateData(true);
    // Unticking quiet mode does not bring the threshold back: it stays off until its own box is
    // ticked.
    if (!quietMode)
        return;
    EnableItem(IDC_THRESHOLD, false);
    reportThresholdOn = false;
    CheckDlgButton(IDC_REPORT_THRESHOLD, 0);
}

void DUISettings::OnRMSMonitor() {
    // At once: Cancel does not undo it.
    if (TkrUserBox* box = VantorelApp::TrackerService())
        box->ToggleRMSMonitor();
}

void DUISettings::OnTranslate() {
    if (UlvoLang.ChangeLanguage(this))
        MessageBox(this,
                   Tr("All language or font changes will take\neffect when you restart this "
                      "interface."),
                   QString(), MB_OK | MB_ICONINFORMATION);
}
