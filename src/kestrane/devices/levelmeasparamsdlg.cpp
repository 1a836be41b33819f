#include "kestrane/devices/levelmeasparamsdlg.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "ulvo/picturebutton.h"
#include "ulvo/ulvolang.h"

LevelMeasParamsDlg::LevelMeasParamsDlg(QWidget* parent) : Dialog(IDD, parent) {
    SetPersistKey(QStringLiteral("kestrane_LevelMeasParamsDlg"));
    SetWindowText(QStringLiteral("Gravity Vector Measurement"));
    addGroup(IDC_PARAMETERS_GROUP, QStringLiteral("Measurement Parameters"), Place{0, 0});
    const int group = IDC_PARAMETERS_GROUP;
    addStatic(IDC_STATIC, QStringLiteral("Dwell time between measurements"),
              Place{0, 0, 1, 1, group});
    addEdit(IDC_DWELL_TIME, Place{0, 1, 1, 1, group});
    addStatic(IDC_STATIC, QStringLiteral("seconds"), Place{0, 2, 1, 1, group});
    addStatic(IDC_STATIC, QStringLiteral("Samples per measurement"), Place{1, 0, 1, 1, group});
    addEdit(IDC_SAMPLES, Place{1, 1, 1, 1, group});
    addStatic(IDC_STATIC, QStringLiteral("Deviation Tolerance"), Place{2, 0, 1, 1, group});
    addEdit(IDC_DEVIATION_TOLERANCE, Place{2, 1, 1, 1, group});
    addStatic(IDC_STATIC, QStringLiteral("arcseconds (mag)"), Place{2, 2, 1, 1, group});

    auto* help = new PictureButton(this);
    help->setText(QStringLiteral("Help Notes"));
    help->SetIcon(kHelpNotesIcon);
    addControl(IDC_HELP_NOTES, help, Place{1, 0});
    connect(help, &QPushButton::clicked, this,
            [this] { AfxMessageBox(helpText, MB_OK | MB_ICONINFORMATION); });
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

bool LevelMeasParamsDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowFlag(Qt::WindowStaysOnTopHint, Units::toolBarModeOn);
    UlvoLang.Translate(this, 1);
    return true;
}

void LevelMeasParamsDlg::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_DWELL_TIME, dwellTime);
    DDX_Text(dx, IDC_SAMPLES, samples);
    DDX_Text(dx, IDC_DEVIATION_TOLERANCE, deviationTolerance);
}
