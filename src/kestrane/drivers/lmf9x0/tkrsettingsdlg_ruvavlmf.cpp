#include "kestrane/drivers/lmf9x0/tkrsettingsdlg_ruvavlmf.h"

#include "kestrane/base/units.h"
#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "ulvo/ulvolang.h"

namespace {

enum { kTProbeGroup = 4501, kLineScannerGroup };

} // namespace

TkrSettingsDlg_RuvavLMF::TkrSettingsDlg_RuvavLMF(RuvavLMFLowLevel* driver, QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver) {
    SetWindowText(QStringLiteral("LMF Tracker Settings"));

    addCheck(IDC_AUTO_INCREMENT_CLOUD_NAME, QStringLiteral("Auto-Increment Cloud Name"),
             Place{0, 0, 1, 1});
    addStatic(IDC_STATIC, QStringLiteral("(When Scanner Button Released)"), Place{0, 1, 1, 2});
    addStatic(IDC_STATIC, QStringLiteral("Thinning Factor"), Place{1, 0, 1, 1});
    addEdit(IDC_THINNING_FACTOR, Place{1, 1, 1, 1});
    addStatic(IDC_STATIC, QStringLiteral("1=send every pt, 2=every 2nd pt, etc."),
              Place{1, 2, 1, 1});
    addCheck(IDC_MIN_ANGLE_FILTER, QStringLiteral("Min Angle Filter"), Place{2, 0, 1, 1});
    addEdit(IDC_MIN_ANGLE, Place{2, 1, 1, 1});
    addStatic(IDC_MIN_ANGLE_UNITS, QStringLiteral("Degrees"), Place{2, 2, 1, 1});
    addStatic(IDC_MAX_DISTANCE_LABEL, QStringLiteral("Max Distance"), Place{3, 0, 1, 1});
    addEdit(IDC_MAX_DISTANCE, Place{3, 1, 1, 1});
    addStatic(IDC_MAX_DISTANCE_UNITS, QString(), Place{3, 2, 1, 1});

    addGroup(kTProbeGroup, QStringLiteral("T-Probe"), Place{4, 0});
    addButton(IDC_TPROBE_BUTTONS, QStringLiteral("Program Buttons"),
              Place{-1, 0, 1, 1, kTProbeGroup});
    addGroup(kLineScannerGroup, QStringLiteral("Line Scanners"), Place{4, 1, 1, 2});
    addButton(IDC_SCANNER_BUTTONS, QStringLiteral("Program Buttons"),
              Place{-1, 0, 1, 1, kLineScannerGroup});
    addButton(IDC_MP_COMMANDS, QStringLiteral("Available MP Commands"),
              Place{-1, 0, 1, 1, kLineScannerGroup});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));

    OnCommand(IDC_MIN_ANGLE_FILTER, [this] {
        UpdateData(true);
        EnableFilterValues();
    });
    OnCommand(IDC_TPROBE_BUTTONS, [this] {
        // On the scanner service the T-Probe's buttons are not the tracker's.
        if (m_driver && !m_driver->scannerActive)
            m_driver->Program4ButtonRemote(
                UlvoLang.Translate(QStringLiteral("AT960 T-Probe Buttons")));
    });
    OnCommand(IDC_SCANNER_BUTTONS, [this] {
        if (m_driver)
            m_driver->ProgramRuvavScannerButtons(
                UlvoLang.Translate(QStringLiteral("Absolute Positioner Buttons")));
    });
    OnCommand(IDC_MP_COMMANDS, [this] {
        if (m_driver)
            m_driver->ShowRDSCommands();
    });
}

bool TkrSettingsDlg_RuvavLMF::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this);
    SetDlgItemText(IDC_MAX_DISTANCE_UNITS,
                   UlvoLang.Translate(Units::DistUnitName(Units::distunit)));
    UpdateData(true);
    EnableFilterValues();
    return true;
}

void TkrSettingsDlg_RuvavLMF::EnableFilterValues() {
    EnableItem(IDC_MIN_ANGLE, minAngleFilter != 0);
    EnableItem(IDC_MAX_DISTANCE, minAngleFilter != 0);
}

void TkrSettingsDlg_RuvavLMF::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_AUTO_INCREMENT_CLOUD_NAME, autoIncrementCloudName);
    DDX_Text(dx, IDC_THINNING_FACTOR, thinningFactor);
    DDX_Check(dx, IDC_MIN_ANGLE_FILTER, minAngleFilter);
    DDX_Text(dx, IDC_MIN_ANGLE, minAngle);
    DDX_Text(dx, IDC_MAX_DISTANCE, maxDistance);
}
