// The AT500's picture of its readiness to measure and of its power supply:
// the measurement status, the unmet conditions and the battery.
#include "framework/ui/messagebox.h"
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"

using namespace lmf;

namespace {

// The conditions the driver acts on besides reporting them.
namespace Condition {
constexpr qint32 kNotOnTarget = 200001;
constexpr qint32 kNotInitialized = 200004;
constexpr qint32 kLaserNotStable = 200018;
constexpr qint32 kMeteoStationFailed = 200066;
constexpr qint32 kNoDistance = 200071;
} // namespace Condition

// Humidity (per cent) the manual weather takes when the station fails.
constexpr double kFallbackHumidity = 51.0;

} // namespace

void RuvavLMFAT500LowLevel::OnMeasurementStatusChanged(short status) {
    switch (status) {
    case 1:
        m_bLmfMeasurementInProgress = true;
        return;
    case 2:
    case 3:
        if (m_bLmfMeasurementInProgress) {
            m_pMessenger->KillTimer(LMFWindowsMessengerBase::kPointTimer);
            m_pTracker->Measurement()->StopMeasurement();
        }
        m_bLmfMeasurementInProgress = false;
        m_Status.validDistance = false;
        UpdateBeamState();
        return;
    case 0:
        m_bLmfMeasurementInProgress = false;
        m_Status.validDistance = true;
        m_nTargetSearchState = 1;
        m_nPositionToState = 1;
        UpdateBeamState();
        return;
    default:
        return;
    }
}

void RuvavLMFAT500LowLevel::ReportLmfMeasurementPreconditions() {
    const auto conditions = [this] { return m_pTracker->Measurement()->Status()->Conditions(); };
    for (qint32 i = 0; i < conditions()->Count(); ++i) {
        const LmfPtr<LmfMeasurementCondition> condition = conditions()->Item(i);
        const qint32 number = condition->Number();
        if (number == Condition::kLaserNotStable)
            m_Status.laserWarmedUp = false;
        if (number == Condition::kNotInitialized)
            m_Status.initialized = false;
        if (number == Condition::kNotOnTarget) {
            const bool wasSet = m_Status.onRetro || m_Status.validDistance;
            m_Status.onRetro = false;
            m_Status.validDistance = false;
            if (wasSet)
                UpdateBeamState();
            continue;
        }
        const QString first = condition->Title();
        const QString second = condition->Description();
        const QString third = condition->Hint();
        SetPromptText(second);
        OnReportDataAvailable({first, second, third});
        if (number != Condition::kNotInitialized) {
            SetStatusText(third);
            m_Status.statusText += first + QLatin1Char('\n');
            UpdateVXIRCStatusErrorMsg(first, true);
        }
        if (number == Condition::kNoDistance) {
            SetBufferText(first);
            SetStatusText(third);
            m_Status.validDistance = false;
            UpdateBeamState();
        }
        if (number == Condition::kMeteoStationFailed && weatherSource == weatherInternal) {
            SetBufferText(first);
            MessageBox(QString::asprintf("%s\n%s", qUtf8Printable(second), qUtf8Printable(third)),
                       first, MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
            if (!IsWeatherSetUpInProgress()) {
                int manual = weatherManual;
                QString message;
                if (SetWeatherSource(manual, message)) {
                    QStringList lines;
                    SetWeather(double(manualWeather.GetTemperature()),
                               double(manualWeather.GetPressure()), kFallbackHumidity, lines);
                }
                PopWeatherManualInputDlg();
            }
        }
    }
}

LmfPtr<LmfPowerSupply> RuvavLMFAT500LowLevel::ReadPowerSupply() {
    return m_pTracker->PowerSource()->SecondPowerSupply();
}

void RuvavLMFAT500LowLevel::UpdateLmfPowerSupplyStatus() {
    ::UpdateLmfPowerSupplyStatus(*this, [this] { return ReadPowerSupply(); });
}
