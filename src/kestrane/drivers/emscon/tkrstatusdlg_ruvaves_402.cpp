#include "kestrane/drivers/emscon/tkrstatusdlg_ruvaves_402.h"

#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "kestrane/trackerdialogs/statusindicators.h"
#include "ulvo/ulvolang.h"

#include <QLineEdit>

namespace {

constexpr int kExternalPower = 110;
constexpr int kPowerOverEthernet = 120;

} // namespace

TkrStatusDlg_RuvavES_402::TkrStatusDlg_RuvavES_402(RuvavESBase* driver,
                                                   ModelessDialogTracker& tracker, QWidget* parent)
    : TkrStatusDlg_RuvavES_402(IDD, QStringLiteral("emScon 402 Status"),
                               QStringLiteral("kestrane_TkrStatusDlg_RuvavES_402"), IDC_INITIALIZE,
                               driver, tracker, parent) {}

TkrStatusDlg_RuvavES_402::TkrStatusDlg_RuvavES_402(int idd, const QString& caption,
                                                   const QString& persistKey, int initializeId,
                                                   RuvavESBase* driver,
                                                   ModelessDialogTracker& tracker, QWidget* parent)
    : ModelessStatusDlg(idd, persistKey, driver, tracker, kUpdatePeriodMs, parent),
      m_esDriver(driver) {
    SetWindowText(caption);
    StatusIndicators::AddPair(*this, 0, QStringLiteral("Tracker Initialized"), IDC_INITIALIZED_YES,
                              IDC_INITIALIZED_NO);
    StatusIndicators::AddPair(*this, 1, QStringLiteral("Level in Working Range"), IDC_LEVEL_YES,
                              IDC_LEVEL_NO);
    StatusIndicators::AddPair(*this, 2, QStringLiteral("Sensor Battery Mounted"),
                              IDC_SENSOR_BATTERY_YES, IDC_SENSOR_BATTERY_NO);
    addStatic(IDC_STATIC, QStringLiteral("Laser"), Place{3, 0});
    addEdit(IDC_LASER_STATE, Place{3, 1})->setReadOnly(true);
    addStatic(IDC_STATIC, QStringLiteral("Sensor"), Place{4, 0});
    addStatic(IDC_STATIC, QStringLiteral("Controller"), Place{4, 1});
    StatusIndicators::AddBatteryBar(*this, IDC_SENSOR_BAR, Place{5, 0});
    StatusIndicators::AddBatteryBar(*this, IDC_CONTROLLER_BAR, Place{5, 1});
    addStatic(IDC_SENSOR_TEXT, QString(), Place{6, 0});
    addStatic(IDC_CONTROLLER_TEXT, QString(), Place{6, 1});
    addButton(initializeId, QStringLiteral("Initialize"));
    addButton(IDCANCEL, QStringLiteral("Close"));
    OnCommand(initializeId, [this] { OnInitialize(); });
}

QString TkrStatusDlg_RuvavES_402::LaserStateText(int state) {
    static const char* const kTexts[] = {"LCP Comm Failed!",     "LCP Not Available!",
                                         "Heating Up",           "Ready",
                                         "Unable to Stabilize!", "OFF!"};
    if (state < 0 || state >= int(std::size(kTexts)))
        return Tr("Unknown status");
    return Tr(kTexts[state]);
}

QString TkrStatusDlg_RuvavES_402::BatteryText(int level) {
    if (level < 101)
        return QString::asprintf("%d", level);
    if (level == kExternalPower)
        return Tr("External");
    if (level == kPowerOverEthernet)
        return Tr("PoE");
    return QString();
}

void TkrStatusDlg_RuvavES_402::Update() {
    if (IsClosing() || !m_esDriver)
        return;
    if (m_esDriver->GetControllerFlag()) {
        const TkrStatus& status = m_esDriver->GetTkrStatus();
        const struct {
            int yesId;
            int noId;
            bool yes;
        } pairs[] = {{IDC_INITIALIZED_YES, IDC_INITIALIZED_NO, status.initialized},
                     {IDC_LEVEL_YES, IDC_LEVEL_NO, status.levelInWorkingRange},
                     {IDC_SENSOR_BATTERY_YES, IDC_SENSOR_BATTERY_NO, status.sensorBatteryMounted}};
        for (const auto& pair : pairs) {
            if (!IsClosing())
                StatusIndicators::ShowPair(*this, pair.yesId, pair.noId, pair.yes);
        }
    }
    if (IsClosing())
        return;
    if (m_esDriver->EsGetSystemStatus() && !IsClosing())
        SetDlgItemText(IDC_LASER_STATE, LaserStateText(m_esDriver->LaserProcessorState()));
    if (IsClosing())
        return;
    int sensor = 0;
    int controller = 0;
    if (!m_esDriver->FetchControllerData(sensor, controller) || IsClosing())
        return;
    ShowBattery(sensor, IDC_SENSOR_TEXT, IDC_SENSOR_BAR);
    ShowBattery(controller, IDC_CONTROLLER_TEXT, IDC_CONTROLLER_BAR);
}

void TkrStatusDlg_RuvavES_402::ShowBattery(int level, int textId, int barId) {
    SetDlgItemText(textId, BatteryText(level));
    const bool noBattery = level == kExternalPower || level == kPowerOverEthernet;
    StatusIndicators::SetBatteryBar(*this, barId, noBattery ? 0 : level);
}

void TkrStatusDlg_RuvavES_402::OnInitialize() {
    StopTimer();
    StatusIndicators::ShowPair(*this, IDC_INITIALIZED_YES, IDC_INITIALIZED_NO, false);
    if (m_esDriver)
        KeepAliveDuring([this] { m_esDriver->ReInitTracker(true); });
    if (!IsClosing())
        StartTimer();
}
