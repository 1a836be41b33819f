// What the AT960/930 driver does with the tracker's events: the tracking
// state, the unmet measurement conditions, the inclination readings and
// the hand-off of the collected points.
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/lmf9x0/lmfwindowsmessenger.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "ulvo/ulvolang.h"

#include <cmath>

using namespace lmf;

namespace {

// The conditions the driver acts on besides reporting them.
namespace Condition {
constexpr qint32 kNotOnTarget = 200001;
constexpr qint32 kNotInitialized = 200004;
constexpr qint32 kLaserNotStable = 200018;
constexpr qint32 kMeteoStationFailed = 200066;
} // namespace Condition

constexpr UINT kErrorBox = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
// Humidity (per cent) the manual weather takes when the station fails.
constexpr double kFallbackHumidity = 51.0;

// The level states of the alarms.
constexpr int kLevelInRange = 0;
constexpr int kLevelOutOfGoodRange = 1;
constexpr int kLevelOutOfRange = 2;
constexpr int kNoLevel = 3;

} // namespace

void RuvavLMFLowLevel::OnLmfTrackingStateChanged(qint32 state) {
    if (!LmfGuardPasses())
        return;
    switch (state) {
    case 1:
        continuousMeasuring = true;
        return;
    case 2:
    case 3:
        if (continuousMeasuring) {
            messenger->KillTimer(LMFWindowsMessenger::kPointTimer);
            lmfTracker->Measurement()->StopMeasurement();
            continuousMeasuring = false;
        }
        m_Status.validDistance = false;
        UpdateBeamState();
        return;
    case 0:
        m_Status.validDistance = true;
        targetSearchState = 1;
        positionToState = 1;
        UpdateBeamState();
        return;
    default:
        return;
    }
}

void RuvavLMFLowLevel::ReportLmfMeasurementPreconditions() {
    const auto conditions = [this] { return lmfTracker->Measurement()->Status()->Conditions(); };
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
        const QString title = condition->Title();
        const QString message = condition->Description();
        const QString detail = condition->Hint();
        SetPromptText(message);
        OnReportDataAvailable({title, message, detail});
        if (number != Condition::kNotInitialized) {
            SetStatusText(detail);
            m_Status.statusText += title + QLatin1Char('\n');
            UpdateVXIRCStatusErrorMsg(title, true);
        }
        if (number == Condition::kMeteoStationFailed && weatherSource == weatherInternal) {
            SetBufferText(title);
            MessageBox(QString::asprintf("%s\n%s", qUtf8Printable(message), qUtf8Printable(detail)),
                       title, kErrorBox);
            if (!IsWeatherSetUpInProgress()) {
                int manual = weatherManual;
                QString error;
                if (SetWeatherSource(manual, error)) {
                    QStringList lines;
                    SetWeather(double(manualWeather.GetTemperature()),
                               double(manualWeather.GetPressure()), kFallbackHumidity, lines);
                }
                PopWeatherManualInputDlg();
            }
        }
    }
}

LmfPtr<LmfInclinationSensor> RuvavLMFLowLevel::GetLmfInclinationSensor() {
    return lmfTracker->InclinationSensor();
}

void RuvavLMFLowLevel::OnInclinationChanged(double levelX, double levelY,
                                            bool& outOfMeasurableRange, bool& inAccurateRange) {
    QString installed;
    if (!LevelFirmwareSupported(installed)) {
        alarms->levelMonitorStatus = kNoLevel;
        return;
    }
    if (outOfMeasurableRange) {
        alarms->levelMonitorStatus = kLevelOutOfRange;
        return;
    }
    if (!inAccurateRange) {
        alarms->levelMonitorStatus = kLevelOutOfGoodRange;
        return;
    }
    alarms->levelMonitorStatus = kLevelInRange;
    alarms->CheckLevelX(std::sqrt(levelX * levelX + levelY * levelY));
    UpdateVXIRCStatus();
}

// ---- Point hand-off
// ------------------------------------------------------------------------------

void RuvavLMFLowLevel::DeliverPointBuffer(bool waitForWriter) {
    if (waitForWriter) {
        bufferLock.Lock();
        bufferLock.Unlock();
    }
    const auto count = dataReady.GetSize();
    if (count == 0)
        return;
    SetBufferText(QString::asprintf("processing %d pts\n", int(count)));
    OnDataReady();
}

void RuvavLMFLowLevel::StopPointTimer() {
    messenger->KillTimer(LMFWindowsMessenger::kPointTimer);
}

void RuvavLMFLowLevel::DeliverLastObservation() {
    SendPosUpdate(*lastObservation, true, false);
}

// ---- Events that come with later parts of the driver ---------------------------------------

void RuvavLMFLowLevel::OnLmfTargetSelected(const LmfPtr<LmfTargets>&, const LmfPtr<LmfTarget>&) {
    NotInThisBuild("the selected target's event");
}

void RuvavLMFLowLevel::OnLmfActiveTipChanged(const LmfPtr<LmfUnknown>&) {
    NotInThisBuild("the active tip's event");
}

void RuvavLMFLowLevel::OnMeasurementArrived(const LmfPtr<LmfMeasurementResults>&) {
    NotInThisBuild("the measurement's event");
}

void RuvavLMFLowLevel::OnTriggeredMeasurementsArrived(const LmfPtr<LmfTriggeredMeasurements>&) {
    NotInThisBuild("the triggered measurements' event");
}

void RuvavLMFLowLevel::OnTargetPositionChanged(const LmfPtr<LmfMeasurementResult>&) {
    NotInThisBuild("the target position's event");
}
