#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"

#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerlowlevel.h"
#include "ulvo/ulvolang.h"
#include "ulvo/weatherman.h"

using namespace lmf;

namespace {

constexpr UINT kWarningBox = MB_ICONWARNING | MB_SETFOREGROUND | MB_TOPMOST;
constexpr int kErrorBeep = 16;
constexpr double kLevelErrorPause = 3.5;
constexpr int kLevelOutOfGoodRange = 1;
constexpr int kLevelOutOfRange = 2;
// Humidity (per cent) the manual weather takes when the station fails.
constexpr double kFallbackHumidity = 51.0;

// The conditions the drivers act on besides reporting them.
namespace Condition {
constexpr qint32 kNotOnTarget = 200001;
constexpr qint32 kNotInitialized = 200004;
constexpr qint32 kLaserNotStable = 200018;
constexpr qint32 kMeteoStationFailed = 200066;
constexpr qint32 kNoDistance = 200071;
} // namespace Condition

struct MessageTexts {
    QString first, second, third;
};

// Every message starts alike, whatever its kind.
void AnnounceMessage(TrackerLowLevel& driver, const MessageTexts& texts) {
    driver.SetPromptText(texts.first);
    driver.SetStatusText(texts.third);
    driver.BeepUser(kErrorBeep);
    driver.UpdateVXIRCStatusErrorMsg(texts.first, true);
}

void ReportMessage(TrackerLowLevel& driver, const MessageTexts& texts) {
    driver.OnReportDataAvailable({texts.first, texts.second, texts.third});
}

void SetLevelAlarm(TrackerLowLevel& driver, int state) {
    driver.alarms->levelMonitorStatus = state;
    driver.UpdateVXIRCStatus();
}

QString Lines(const QString& a, const QString& b) {
    return QString::asprintf("%s\n%s", qUtf8Printable(a), qUtf8Printable(b));
}

} // namespace

void OnLmfInformationArrived(TrackerLowLevel& driver, const LmfPtr<LmfInformation>& information) {
    const MessageTexts texts{information->Title(), information->Description(), information->Hint()};
    AnnounceMessage(driver, texts);
    ReportMessage(driver, texts);
}

void OnLmfWarningArrived(TrackerLowLevel& driver, const LmfPtr<LmfWarning>& warning) {
    const MessageTexts texts{warning->Title(), warning->Description(), warning->Hint()};
    const qint32 number = warning->Number();
    AnnounceMessage(driver, texts);
    const bool operatorPresent = driver.GetUserInteractionMode() != 2;
    if (number == LmfMessageNumber::kLevelChanged) {
        SetLevelAlarm(driver, kLevelOutOfGoodRange);
    } else if (number == LmfMessageNumber::kReleaseOpened) {
        const QString extra = driver.levelCompOn
                                  ? Tr("OTG was on when the release was opened.\nIf you "
                                       "have measured from this plant, you should make "
                                       "a new one!")
                                  : QString();
        if (operatorPresent)
            MessageBox(QString::asprintf("%s\n%s\n%s", qUtf8Printable(texts.second),
                                         qUtf8Printable(texts.first), qUtf8Printable(extra)),
                       texts.third, kWarningBox);
        if (driver.levelCompOn)
            driver.SetLevelCompOn(false, false, true);
    } else if (number == LmfMessageNumber::kTrackerNotice && operatorPresent) {
        MessageBox(Lines(texts.second, texts.first), texts.third, kWarningBox);
    }
    ReportMessage(driver, texts);
}

void OnLmfErrorArrived(TrackerLowLevel& driver, const LmfPtr<LmfError>& error, bool showsNotices) {
    const MessageTexts texts{error->Title(), error->Description(), error->Hint()};
    const qint32 number = error->Number();
    AnnounceMessage(driver, texts);
    if (number == LmfMessageNumber::kLevelOutOfRange ||
        number == LmfMessageNumber::kLevelOutOfWorkingRange) {
        SetLevelAlarm(driver, kLevelOutOfRange);
        Delay(kLevelErrorPause, 1);
    } else if (number == LmfMessageNumber::kLevelThreshold) {
        SetLevelAlarm(driver, kLevelOutOfGoodRange);
        Delay(kLevelErrorPause, 1);
    } else if (number == LmfMessageNumber::kLevelNotMeasured) {
        MessageBox(Lines(texts.second, texts.third) + Tr("\n\nMeasure Level First"), texts.first,
                   kWarningBox);
    } else if (number == LmfMessageNumber::kOperatorNotice && showsNotices) {
        const QString notice = Lines(texts.second, texts.third);
        if (Units::toolBarModeOn) {
            driver.UpdateVXIRCStatusErrorMsg(notice, true);
            Delay(kLevelErrorPause, 1);
        } else if (driver.GetUserInteractionMode() != 2) {
            MessageBox(notice, texts.first, kWarningBox);
        }
    }
    ReportMessage(driver, texts);
}

void OnLmfLevelSettingChanged(TrackerLowLevel& driver, const LmfPtr<LmfUnknown>& sender,
                              bool reportLevelComp) {
    if (const auto setting = sender.Query<LmfBoolSetting>()) {
        if (setting->Name() == QStringLiteral("Inclined to gravity")) {
            const bool on = IsVariantTrue(setting->Value());
            driver.levelCompOn = on;
            if (reportLevelComp) {
                driver.SetLevelCompButtonStatus(on, true);
                driver.UpdateVXIRCLevelCompStatus(on);
            }
        }
    }
    const auto flag = sender.Query<LmfStateFlag>();
    if (!flag)
        return;
    const QString name = flag->Name();
    if (!IsVariantTrue(flag->Value()))
        return;
    if (name == QStringLiteral("Threshold Exceeded")) {
        SetLevelAlarm(driver, kLevelOutOfGoodRange);
        driver.ResetLevelMonitor();
    } else if (name == QStringLiteral("Working range exceeded")) {
        SetLevelAlarm(driver, kLevelOutOfRange);
        bool measured = false;
        driver.ToggleLevelMonitor(false, measured);
    }
}

void ReportLmfUnmetConditions(TrackerLowLevel& driver, RuvavLMFStatus& state,
                              const std::function<LmfPtr<LmfMeasurementConditions>()>& conditions,
                              bool lostDistanceBreaksBeam) {
    for (qint32 i = 0; i < conditions()->Count(); ++i) {
        const LmfPtr<LmfMeasurementCondition> condition = conditions()->Item(i);
        const qint32 number = condition->Number();
        if (number == Condition::kLaserNotStable)
            state.laserWarmedUp = false;
        if (number == Condition::kNotInitialized)
            state.initialized = false;
        if (number == Condition::kNotOnTarget) {
            const bool wasSet = state.onRetro || state.validDistance;
            state.onRetro = false;
            state.validDistance = false;
            if (wasSet)
                driver.UpdateBeamState();
            continue;
        }
        const QString title = condition->Title();
        const QString message = condition->Description();
        const QString detail = condition->Hint();
        driver.SetPromptText(message);
        driver.OnReportDataAvailable({title, message, detail});
        if (number != Condition::kNotInitialized) {
            driver.SetStatusText(detail);
            state.statusText += title + QLatin1Char('\n');
            driver.UpdateVXIRCStatusErrorMsg(title, true);
        }
        if (lostDistanceBreaksBeam && number == Condition::kNoDistance) {
            driver.SetBufferText(title);
            driver.SetStatusText(detail);
            state.validDistance = false;
            driver.UpdateBeamState();
        }
        if (number == Condition::kMeteoStationFailed &&
            driver.weatherSource == TrackerLowLevel::weatherInternal) {
            driver.SetBufferText(title);
            MessageBox(QString::asprintf("%s\n%s", qUtf8Printable(message), qUtf8Printable(detail)),
                       title, MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
            if (driver.IsWeatherSetUpInProgress())
                continue;
            int manual = TrackerLowLevel::weatherManual;
            QString error;
            if (driver.SetWeatherSource(manual, error)) {
                QStringList lines;
                driver.SetWeather(double(driver.manualWeather.GetTemperature()),
                                  double(driver.manualWeather.GetPressure()), kFallbackHumidity,
                                  lines);
            }
            driver.PopWeatherManualInputDlg();
        }
    }
}

void OnLmfEnvironmentalValuesChanged(TrackerLowLevel& driver, double temperature, double pressure,
                                     double humidity, int kind) {
    if (driver.abortFlag)
        return;
    driver.weatherSource = kind;
    const auto store = [&](WeatherMan& record) {
        record.SetTemperature(float(temperature));
        record.SetPressure(float(pressure));
        record.SetHumidity(float(humidity));
        record.StampNow();
    };
    switch (kind) {
    case TrackerLowLevel::weatherInternal: {
        driver.internalWeather = WeatherMan();
        store(driver.internalWeather);
        driver.alarms->CheckAirTemperature(driver.internalWeather.GetTemperature());
        driver.alarms->CheckAirPressure(driver.internalWeather.GetPressure());
        driver.alarms->CheckHumidity(driver.internalWeather.GetHumidity());
        double partTemperature = 0.0;
        driver.ReadPartTemperature(partTemperature);
        break;
    }
    case TrackerLowLevel::weatherManual:
        store(driver.manualWeather);
        break;
    case TrackerLowLevel::weatherExternal:
        store(driver.externalWeather);
        break;
    default:
        break;
    }
}

double AngleInto0To360(double degrees) {
    if (degrees < 0.0)
        return degrees + 360.0;
    if (degrees > 360.0)
        return degrees - 360.0;
    return degrees;
}

bool ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) {
    if (xyz.Length() <= 0.0)
        return false;
    const Vector spherical = xyz.XYZtoRTP();
    rtp = Vector(spherical.x, AngleInto0To360(-spherical.y), AngleInto0To360(spherical.z));
    return true;
}

Transform QuaternionToTransform(double w, double x, double y, double z) {
    Transform result;
    result.SetElement(0, 0, 1.0 - 2.0 * (y * y + z * z));
    result.SetElement(0, 1, 2.0 * (x * y - w * z));
    result.SetElement(0, 2, 2.0 * (x * z + w * y));
    result.SetElement(1, 0, 2.0 * (x * y + w * z));
    result.SetElement(1, 1, 1.0 - 2.0 * (x * x + z * z));
    result.SetElement(1, 2, 2.0 * (y * z - w * x));
    result.SetElement(2, 0, 2.0 * (x * z - w * y));
    result.SetElement(2, 1, 2.0 * (y * z + w * x));
    result.SetElement(2, 2, 1.0 - 2.0 * (x * x + y * y));
    result.Debug();
    return result;
}
