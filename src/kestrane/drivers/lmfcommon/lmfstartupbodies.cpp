#include "kestrane/drivers/lmfcommon/lmfstartupbodies.h"

#include "framework/clock.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "ulvo/ulvolang.h"
#include "ulvo/weatherman.h"

#include <cstdlib>

using namespace lmf;

namespace {

constexpr UINT kOnTop = MB_SETFOREGROUND | MB_TOPMOST;
constexpr double kStatusPause = 1.5;      // seconds
constexpr double kConnectFailPause = 3.5; // seconds
constexpr double kLaserPollPeriod = 0.5;  // seconds
constexpr double kDisconnectPoll = 0.05;  // seconds
constexpr quint32 kDisconnectWaitMs = 10000;

bool ConnectSimulator(TrackerLowLevel& driver, const LmfPtr<LmfConnection>& connection,
                      LmfPtr<LmfTracker>& tracker, const QString& simulatorName) {
    LmfGuard guard;
    guard.comError = LmfGuard::OnComError::Report;
    guard.comErrorBox = true;
    const LmfGuardOutcome outcome =
        RunGuarded(driver, tracker, guard, [&] { tracker = connection->Connect(simulatorName); });
    if (outcome == LmfGuardOutcome::Failed)
        return false;
    // A simulator that does not answer fails at the first use.
    if (!tracker)
        throw LmfComError(E_POINTER, QStringLiteral("LmfTracker"));
    return true;
}

void ReportConnectComError(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                           const LmfComError& error) {
    const qint32 number = qint32(std::abs(qint64(error.Error())));
    QString text = error.Description();
    if (text.size() <= 6)
        text = QString::asprintf(qUtf8Printable(Tr("_com_error exception '%ld' from Connect. Check "
                                                   "installed .net versions, network security, "
                                                   "anti-virus.")),
                                 long(number));
    if (tracker) {
        LmfFailure::ReportComError(driver, tracker, error, true);
        return;
    }
    driver.SetStatusText(text);
    driver.UpdateVXIRCStatusErrorMsg(text, true);
    driver.OnReportDataAvailable({text});
    if (driver.GetUserInteractionMode() != 2)
        MessageBox(text, Tr("Connection Failed"), MB_ICONERROR | kOnTop);
}

} // namespace

bool ConnectLmfTracker(TrackerLowLevel& driver, const LmfPtr<LmfConnection>& connection,
                       LmfPtr<LmfTracker>& tracker, const RuvavLMF1StartParams& params,
                       const QString& simulatorName, bool bySerialNumber,
                       const std::function<bool(const QString&)>& lookup) {
    if (!params.connectToTracker)
        return ConnectSimulator(driver, connection, tracker, simulatorName);
    if (bySerialNumber && !lookup(params.serialNumber)) {
        driver.SetStatusText(QString::asprintf(qUtf8Printable(Tr("Serial number %s not found ")),
                                               qUtf8Printable(params.serialNumber)));
        Delay(kStatusPause, 0);
        return false;
    }
    const QString address = driver.GetTrackerIP();
    try {
        tracker = connection->Connect(address);
    } catch (const LmfPtr<ILmfExceptionCOM>& exception) {
        // Without the exception object the connect goes on.
        if (exception) {
            LmfFailure::ReportException(driver, exception, LmfFailure::ExceptionForm::Full,
                                        kConnectFailPause);
            MessageBox(QString::asprintf("%s\n%s", qUtf8Printable(exception->Description()),
                                         qUtf8Printable(exception->Hint())),
                       exception->Title(), MB_ICONERROR | kOnTop);
            return false;
        }
    } catch (const LmfComError& error) {
        ReportConnectComError(driver, tracker, error);
        return false;
    } catch (...) {
        LmfFailure::ReportGeneralFailure(
            driver,
            {"Exception when trying to connect to LMF tracker at ip %s", "Connection Failed"},
            address);
        return false;
    }
    if (!tracker) {
        driver.SetStatusText(Tr("Could not establish connection to address ") + address);
        Delay(kStatusPause, 0);
        return false;
    }
    return true;
}

void EndLmfStartForWrongTracker(TrackerLowLevel& driver, const QString& message) {
    driver.SetPromptText(Tr("Connection Failed"));
    driver.SetStatusText(message);
    driver.SetBufferText(Tr("App will close."));
    driver.UpdateVXIRCStatusErrorMsg(Tr("Connection Failed"), true);
    driver.OnReportDataAvailable({Tr("Connection Failed"), message});
    Delay(kConnectFailPause, 1);
    PostQuitMessage(0);
}

bool CheckLmfFirmwareOnStart(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                             const std::function<bool()>& openUpdate) {
    if (IsVariantTrue(tracker->IsCompatibleWithInstalledFirmware()))
        return true;
    QString installed, expected;
    const bool newer = CheckLmfFirmwareVersion(driver, tracker, installed, expected);
    return AskLmfFirmwareUpdate(installed, expected, newer, openUpdate);
}

bool AskLmfFirmwareUpdate(const QString& installed, const QString& expected, bool newer,
                          const std::function<bool()>& openUpdate) {
    const QString versions = Tr("Installed firmware v. ") + installed + "\n" +
                             Tr("Expected firmware v. ") + expected + ".x.xxxx" + "\n\n";
    if (newer) {
        MessageBox(Tr("Tracker Interface update recommended.") + "\n" + versions +
                       Tr("You will need to update VX to the latest version."),
                   Tr("Version Mismatch"), MB_ICONINFORMATION | kOnTop);
        return true;
    }
    const int answer = MessageBox(Tr("Tracker Firmware update recommended") + "\n" + versions +
                                      Tr("Would you like to update tracker firmware now?"),
                                  Tr("Version Mismatch"), MB_YESNO | MB_ICONQUESTION | kOnTop);
    return answer != IDYES || !openUpdate();
}

void SetLmfUnits(const LmfPtr<LmfTracker>& tracker) {
    const LmfPtr<LmfSettings> settings = tracker->Settings();
    const LmfPtr<LmfUnits> units = settings->Units();
    units->SetLengthUnit(0);
    units->SetAngleUnit(3);
    units->SetTemperatureUnit(2);
    units->SetPressureUnit(0);
    units->SetHumidityUnit(0);
    units->SetTimeUnit(0);
    units->SetPercentUnit(0);
    settings->SetDateTimeFormat(0);
    settings->SetOrientationFormat(0);
}

void ReadLmfInitialWeather(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker) {
    const LmfPtr<LmfMeteoStation> station = tracker->MeteoStation();
    const qint32 mode = station->Mode()->Value();
    const auto store = [](WeatherMan& record, double temperature, double pressure,
                          double humidity) {
        record = WeatherMan();
        record.SetTemperature(float(temperature));
        record.SetPressure(float(pressure));
        record.SetHumidity(float(humidity));
        record.StampNow();
    };
    if (mode == 1) {
        driver.weatherSource = TrackerLowLevel::weatherInternal;
        store(driver.internalWeather, station->Temperature()->Value(), station->Pressure()->Value(),
              station->Humidity()->Value());
        double partTemperature = 0.0;
        driver.ReadPartTemperature(partTemperature);
    } else if (mode == 0) {
        driver.weatherSource = TrackerLowLevel::weatherManual;
        store(driver.manualWeather, station->ManualTemperature()->Value(),
              station->ManualPressure()->Value(), station->ManualHumidity()->Value());
    }
}

bool WaitForLmfLaser(TrackerLowLevel& driver, const bool& warmedUp) {
    if (driver.GetUserInteractionMode() != 2 &&
        MessageBox(Tr("Would you like to wait?"), Tr("Laser Stabilizing"),
                   MB_YESNO | MB_ICONQUESTION | kOnTop) != IDYES)
        return false;
    driver.SetPromptText(Tr("Laser Stabilizing"));
    driver.SetStatusText(Tr("Waiting for Laser to Stabilize"));
    // No time limit: the measurement events end it, or the operator does.
    do {
        Delay(kLaserPollPeriod, 1);
        if (driver.stopFlag)
            return false;
    } while (!warmedUp);
    return true;
}

bool PrepareLmfTracker(TrackerLowLevel& driver, bool windowReady, RuvavLMFStatus& status,
                       bool initializeTracker) {
    if (!windowReady) {
        if (driver.GetUserInteractionMode() != 2)
            AfxMessageBox(Tr("Critical Error.\nCould not start RuvavES Message "
                             "Window.\n\nPlease try again."),
                          MB_ICONERROR);
        return false;
    }
    if (!status.laserWarmedUp && !WaitForLmfLaser(driver, status.laserWarmedUp))
        return false;
    if (initializeTracker || !status.initialized)
        driver.InitTracker();
    driver.ReloadMfcrReflectorsAndProbes(true);
    return true;
}

bool WaitForLmfDisconnect(const std::function<bool()>& done) {
    const quint32 start = Clock::GetTickCount();
    while (Clock::GetTickCount() - start < kDisconnectWaitMs) {
        Delay(kDisconnectPoll, 1);
        if (done())
            return true;
    }
    return false;
}

bool InitializeLmfTracker(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                          bool& pending) {
    pending = true;
    driver.abortFlag = false;
    LmfGuard guard;
    guard.comError = LmfGuard::OnComError::Report;
    guard.comErrorBox = true;
    guard.exception = LmfGuard::OnException::Full;
    guard.nullExceptionGoesOn = true;
    // After a reported failure no end of the initialisation will come.
    if (RunGuarded(driver, tracker, guard, [&] { tracker->Initialize(); }) ==
        LmfGuardOutcome::Failed) {
        pending = false;
        return false;
    }
    return driver.WaitForProcessDoneOrUserStop(&pending, Tr("Initialize Tracker"),
                                               Tr("Initializing Tracker......"), QString(), false);
}

bool ReInitializeLmfTracker(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, bool full,
                            bool& validDistance, const std::function<bool()>& initialize) {
    if (!full) {
        LmfGuard guard;
        guard.comError = LmfGuard::OnComError::Report;
        guard.comErrorBox = true;
        guard.exception = LmfGuard::OnException::Full;
        guard.nullExceptionGoesOn = true;
        return RunGuarded(driver, tracker, guard, [&] { tracker->Initialize(); }) !=
               LmfGuardOutcome::Failed;
    }
    if (Units::toolBarModeOn) {
        driver.OnSetVXIRCBeamStateWaiting();
        driver.UpdateVXIRCStatusErrorMsg(Tr("Re-Initializing"), true);
    }
    const bool initialized = initialize();
    if (Units::toolBarModeOn) {
        const bool ready = tracker->Measurement()->Status()->Value() == 0;
        validDistance = ready;
        Delay(0.5, 1);
        if (ready)
            driver.OnBeamValidIFMDistance();
        else
            driver.OnBeamBroken();
        driver.ResetStatusPollCount();
        driver.UpdateBeamState();
    }
    return initialized;
}

DATE LmfDateOf(const QDateTime& time) {
    const QDate day = time.date();
    const QTime clock = time.time();
    SYSTEMTIME wake;
    wake.wYear = quint16(day.year());
    wake.wMonth = quint16(day.month());
    wake.wDayOfWeek = quint16(day.dayOfWeek() % 7);
    wake.wDay = quint16(day.day());
    wake.wHour = quint16(clock.hour());
    wake.wMinute = quint16(clock.minute());
    wake.wSecond = quint16(clock.second());
    wake.wMilliseconds = quint16(clock.msec());
    DATE date = 0.0;
    SystemTimeToVariantTime(wake, &date);
    return date;
}

bool SleepLmfTracker(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                     const QDateTime& until, bool& shuttingDown) {
    const DATE date = LmfDateOf(until);
    LmfGuard guard;
    guard.exception = LmfGuard::OnException::Lines;
    guard.comError = LmfGuard::OnComError::Report;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {"Exception when calling GoToSleep", "GoToSleep Failed"};
    return WhileShuttingDown(shuttingDown, [&] {
        return RunGuarded(driver, tracker, guard, [&] { tracker->SleepUntil(date); }) ==
               LmfGuardOutcome::Done;
    });
}
