// The TP-Link driver's weather sources, the refractive indices it sends to
// the controller, the Nivel and the gravity frame measured with it.
#include "framework/clock.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/levelmeas.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/levelmeaswrapper.h"
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"
#include "kestrane/drivers/tplink/tprecord.h"
#include "ulvo/ulvolang.h"

namespace {

constexpr double kStandardRefraction = 1.00027;
// At one check per kTickSeconds this allows about 30 checks before ReadNivel gives up.
constexpr quint32 kNivelTimeOutMs = 3000;
constexpr double kSampleSpacingSeconds = 0.5;
constexpr double kNoLevelPauseSeconds = 1.5;
constexpr double kTickSeconds = 0.1;

const char* const kLevelSetUpHelp =
    "   CONNECTING THE NIVEL\nThe nivel must be connected through the tracker barrel and "
    "enabled in Axyz.\nIf the nivel is connected, but attempts to measuer level fail,\nthen "
    "close this interface and run Axyz LTM, go to Settings >> Sensor \nConfiguration, and "
    "enable the nivel.  Be sure to close Axyz, then...\nRestart this interface and try "
    "again.\n\n   MEASURING LEVEL WITH THE NIVEL\nTo measure Level, the Nivel20 must be mounted "
    "on the top of the Tracker.\nPLEASE NOTE: The Tracker and Nivel 20 must be leveled such "
    "that the bubble on the Nivel 20\nappears to be centered in the bubble ring through 360 "
    "degrees of rotation of the Tracker head.\nThe Nivel mount adjustments are usually set for "
    "a level tracker.  A good procedure\nis to begin by leveling the Nivel bubble with the "
    "tracker base bolts and checking at\n90 degree increments.  You can turn the motors off at "
    "the controller to do this.\n\n   Note Re. Deviation Tolerance\nThe Deviation Tolerance is "
    "for reporting purposes only.  It refers to each sample's deviation from the\noverall "
    "average.  Measurements outside the tolerance will be flagged in the properties of the "
    "gravity\nframe in VX.  The smaller these numbers, the better the 'quality' of the "
    "measurement.\n\nWhen the measurement is complete, a frame will be sent to VX.\nThat frame "
    "will reference gravity in the z-axis.\n";

quint32 Since(quint32 start) {
    // Unsigned subtraction keeps the result right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000100 gives 0x200, or 512 ms. Comparing the two tick values directly would fail there.
    return Clock::GetTickCount() - start;
}

void StoreReading(WeatherMan& record, double temperature, double pressure, double humidity) {
    record.SetTemperature(float(temperature));
    record.SetPressure(float(pressure));
    record.SetHumidity(float(humidity));
    record.StampNow();
}

// A reading turned for the head's quadrant.
Vector2D TurnedForQuadrant(int quadrant, double x, double y) {
    // Each quadrant after the first turns the reading a further 90 degrees, which brings all four
    // positions into the axes of quadrant 1. A reading of (3, 1) becomes (-1, 3) in quadrant 2,
    // (-3, -1) in 3 and (1, -3) in 4; any other number leaves it unchanged.
    switch (quadrant) {
    case 2:
        return Vector2D(-y, x);
    case 3:
        return Vector2D(-x, -y);
    case 4:
        return Vector2D(y, -x);
    default:
        return Vector2D(x, y);
    }
}

} // namespace

// ---- Weather -------------------------------------------------------------------------

bool RuvavTPLowLevel::SetRefractiveIndices(double& temperature, double& pressure, double& humidity,
                                           const QString& sourceName, QStringList& report) {
    double phase = kStandardRefraction;
    double group = kStandardRefraction;
    CalcRefractiveIndices(temperature, pressure, humidity, phase, group);
    // The order of the values matters: the phase index for the interferometer goes first, the
    // group index for the ADM second.
    SendRecord(TPRecord("C_REFRACTION").Double(phase).Double(group));
    // The translated text serves as the format string, so a translation must keep the placeholders
    // in the same number, type and order.
    report << QString::asprintf(
        qPrintable(Tr("Refractive Indices Set! Nph = %1.8f (interferometer), Ngr = %1.8f (ADM)")),
        phase, group);
    switch (weatherSource) {
    case weatherManual:
        report << Tr("Manually entered conditions:");
        break;
    case weatherInternal:
        report << Tr("Temperature and pressure conditions read from Thommen ('internal' "
                     "connection):");
        break;
    case weatherExternal:
        report << QString::asprintf(qPrintable(Tr("Conditions Read from %s ('external' "
                                                  "connection):")),
                                    qPrintable(sourceName));
        break;
    default:
        break;
    }
    // The pressure is divided by the mmHg in one display unit, so it has to arrive in mmHg: 760
    // with a unit of 25.4 mmHg is shown as 29.92. Only the report is converted; the caller's
    // values stay as they are.
    report << QString::asprintf(qPrintable(Tr("Temperature %f %s, Pressure %f %s, Humidity %f "
                                              "pct.")),
                                Units::GetTempinDisplayUnits(temperature),
                                qPrintable(Units::TempUnitName(Units::tempunit)),
                                pressure / Units::MmHgPerUnit(Units::pressunit),
                                qPrintable(Units::PressUnitName(Units::pressunit)), humidity);
    return true;
}

// The values passed in are used as they stand for the manual source; for the internal and external
// sources the reading takes their place. A failed reading returns before SetRefractiveIndices, so
// no new indices are sent to the controller and the report gets no lines.
bool RuvavTPLowLevel::SetWeather(const double& temperature, const double& pressure,
                                 const double& humidity, QStringList& report) {
    // Working copies, because the parameters are const and the source readers write their results
    // through references.
    double t = temperature;
    double p = pressure;
    double h = humidity;
    QString sourceName;
    switch (weatherSource) {
    case weatherManual:
        tpSystemInfo.weatherStationEnabled = false;
        StoreReading(manualWeather, t, p, h);
        break;
    case weatherInternal:
        if (!ReadWeatherSourceStatus(t, p, h, sourceName))
            return false;
        tpSystemInfo.weatherStationEnabled = true;
        break;
    case weatherExternal:
        // Cleared before the reading, so the flag is down even when the external source fails. For
        // the internal source it is raised only after a good reading.
        tpSystemInfo.weatherStationEnabled = false;
        if (!ReadExternalWeatherSource(t, p, h, sourceName))
            return false;
        break;
    default:
        break;
    }
    return SetRefractiveIndices(t, p, h, sourceName, report);
}

bool RuvavTPLowLevel::SetWeatherSource(int& kind, QString& message) {
    message.clear();
    // The cast turns a negative kind into a very large number, so one comparison refuses both
    // ends: -1 becomes 4294967295 and fails just as 4 does.
    if (unsigned(kind) >= 4u) {
        message = Tr("Cannot set weather source.  Unsupported type");
        return false;
    }
    // The external source is closed before the new one is tried, so it stays closed even if the
    // switch then fails. Choosing external again skips this and goes straight to its dialog.
    if (weatherSource == weatherExternal && kind != weatherExternal)
        CloseExternalWeatherSource();
    switch (kind) {
    case weatherManual:
        weatherSource = weatherManual;
        break;
    case weatherInternal:
        if (weatherStation.active) {
            weatherSource = weatherInternal;
        } else {
            // The dialog method sets weatherSource itself, so the outcome is read from there. If
            // the station is still inactive, the source is now manual and the light is already
            // set, although false is returned.
            PopMeteoStationDlg();
            if (weatherSource != weatherInternal)
                return false;
        }
        break;
    case weatherExternal:
        // If this dialog fails, the method returns before weatherSource is assigned, and the
        // former source stays selected.
        if (!PopExternalWeatherSourceDlg())
            return false;
        weatherSource = weatherExternal;
        break;
    default:
        break;
    }
    SetWeatherSourceLight();
    return true;
}

void RuvavTPLowLevel::PopMeteoStationDlg() {
    weatherStation.PopSettingsDlg(QStringLiteral("Thommen Connect/Confirm"));
    const bool active = weatherStation.active;
    // The station's state after the dialog decides, not how the dialog was closed: an inactive
    // station always means a fall back to manual.
    weatherSource = active ? weatherInternal : weatherManual;
    tpSystemInfo.weatherStationEnabled = active;
    SetWeatherSourceLight();
}

bool RuvavTPLowLevel::ReadWeatherSourceStatus(double& temperature, double& pressure,
                                              double& humidity, QString& source) {
    // Both conditions are needed: a station that is connected but not the chosen source is refused
    // too. This path zeroes the values and puts an explanation in source, whereas a failed
    // ReadWeather below leaves all four outputs as the caller had them.
    if (!weatherStation.active || weatherSource != weatherInternal) {
        tpSystemInfo.weatherStationEnabled = false;
        temperature = pressure = humidity = 0.0;
        source = QStringLiteral("Thommen is NOT Active");
        return false;
    }
    if (!weatherStation.ReadWeather())
        return false;
    temperature = weatherStation.temperature;
    pressure = weatherStation.pressure;
    humidity = weatherStation.humidity;
    tpSystemInfo.weatherStationEnabled = true;
    StoreReading(externalWeather, temperature, pressure, humidity);
    // The host reads the weather of this source from the internal record:
    // it gets the values the refractive indices are made from.
    StoreReading(internalWeather, temperature, pressure, humidity);
    source = QString::asprintf("Thommen on Comm %d", int(weatherStation.portNumber));
    return true;
}

// Takes the station's second temperature. Each call makes a full new reading of the station, but
// unlike ReadWeatherSourceStatus it leaves the stored weather records alone. Value becomes 0 if
// the station is not in use and is left unchanged if the reading fails.
bool RuvavTPLowLevel::ReadPartTemperature(double& value) {
    if (!weatherStation.active || weatherSource != weatherInternal) {
        tpSystemInfo.weatherStationEnabled = false;
        value = 0.0;
        return false;
    }
    if (!weatherStation.ReadWeather())
        return false;
    value = weatherStation.temperature2;
    tpSystemInfo.weatherStationEnabled = true;
    return true;
}

// ---- The Nivel -----------------------------------------------------------------------

void RuvavTPLowLevel::OnNivelReply(const TPPacket& packet) {
    // A packet that cannot be decoded is refused before any of the last level values change.
    const std::optional<TPReply::Nivel> reply = TPReply::DecodeNivel(packet);
    if (!reply)
        return RefuseReply(packet, TPReply::classNivel);
    lastLevelState = reply->state;
    lastLevelX = reply->x * 3600.0 / Units::DTR;
    lastLevelY = reply->y * 3600.0 / Units::DTR;
    lastLevelTemperature = reply->temperature;
    // Must come last: ReadNivel takes the stored values as soon as it sees the answered state, so
    // ending the wait earlier could hand it the values of the previous reply.
    awaited.End(TPReply::classNivel, TPAwaitedReply::answered);
}

// True means that x and y hold a reading, not that it is a good one: accurate has to be checked as
// well. When the level is disabled at the start, x and y are not touched; on later failures they
// are 0.
bool RuvavTPLowLevel::ReadNivel(double& x, double& y, bool& accurate, bool& noData) {
    accurate = false;
    noData = false;
    if (!tpSystemInfo.levelEnabled)
        return false;
    x = 0.0;
    y = 0.0;
    const TPAwaitedReplies::Record record = SendAwaited(TPRecord("M_NIVEL"), TPReply::classNivel);
    // An empty record means that there is no request to wait for.
    if (!record)
        return false;
    const quint32 start = Clock::GetTickCount();
    // OnNivelReply ends the wait from outside this loop. A stop by the user or the timeout has to
    // give the record up, so that the request does not stay open after this method has returned.
    while (record->state == TPAwaitedReply::awaiting) {
        if (stopFlag)
            return GiveUpWaiting(record, false);
        if (Since(start) >= kNivelTimeOutMs) {
            GiveUpWaiting(record, false);
            SetStatusText(Tr("Level Measure Timeout Error"));
            return false;
        }
        Delay(kTickSeconds, 1);
    }
    // The wait can also end without an answer, and the stored level values would then belong to an
    // earlier reply.
    if (record->state != TPAwaitedReply::answered)
        return false;
    // Checked again because the level may have been switched off while the reply was awaited.
    if (!tpSystemInfo.levelEnabled) {
        SetStatusText(QStringLiteral("Nivel IS NOT ENABLED, NO DATA"));
        return false;
    }
    // State 2 gives no values and sets noData. State 1 still delivers the values but leaves
    // accurate false; any other state counts as accurate.
    switch (lastLevelState) {
    case 2:
        SetStatusText(QStringLiteral("Nivel Out Of Range, NO DATA"));
        noData = true;
        return false;
    case 1:
        SetStatusText(QStringLiteral("Nivel Out Of Range, NOT ACCURATE"));
        break;
    default:
        accurate = true;
        break;
    }
    // Callers get the values with reversed signs, while lastLevelX and lastLevelY keep the signs
    // of the reply. MeasureNivelQuadrants works with the stored ones.
    x = -lastLevelX;
    y = -lastLevelY;
    return true;
}

// Returns true only if every sample was read and was accurate; count gives the number that were
// not. The readings are appended to levelReadings, so the caller has to clear that list before the
// first quadrant.
bool RuvavTPLowLevel::MeasureNivelQuadrants(int quadrant, int samples, int dwell, int& count) {
    count = 0;
    if (!tpSystemInfo.levelEnabled)
        return false;
    double x = 0.0;
    double y = 0.0;
    bool accurate = false;
    bool noData = false;
    // A trial reading, so that a level without data is noticed before the dwell is spent. Its
    // values are not kept, and an inaccurate result does not stop the measurement here.
    if (!ReadNivel(x, y, accurate, noData))
        return false;

    const auto dwellText = [quadrant](int left) {
        return QString::asprintf("Dwell before quad %d, %d sec", quadrant, left);
    };
    SetBufferProgress(0, dwell);
    const quint32 start = Clock::GetTickCount();
    // The first pass shows the whole dwell.
    int shown = -1;
    // The dwell must not be negative, because the cast to unsigned would turn it into a very long
    // wait; zero skips the loop.
    while (Since(start) < quint32(dwell) * 1000u) {
        if (stopFlag)
            return false;
        // Whole seconds elapsed are taken off: with a dwell of 5, 1200 ms after the start shows 4.
        // The display is then redrawn only when this number changes, not at each tick.
        const int left = dwell - int(Since(start) / 1000u);
        if (left != shown) {
            shown = left;
            SetBufferProgress(left, dwell);
            SetBufferText(dwellText(left));
        }
        Delay(kTickSeconds, 1);
    }
    SetBufferProgress(0, dwell);
    SetBufferText(dwellText(0));
    SetStatusText(QString::asprintf("Measuring Level, Quadrant %d", quadrant));

    for (int i = 1; i <= samples; ++i) {
        Delay(kSampleSpacingSeconds, 1);
        const bool read = ReadNivel(x, y, accurate, noData);
        // ReadNivel clears accurate on entry, so a failed reading is counted too, before the
        // return below.
        if (!accurate)
            ++count;
        if (!read)
            return false;
        SetProgress(i, samples);
        auto* reading = new LevelMeas;
        // Uses the stored values in the signs of the reply, not x and y, which ReadNivel has
        // reversed.
        reading->reading = TurnedForQuadrant(quadrant, lastLevelX, lastLevelY);
        reading->temperature = lastLevelTemperature;
        reading->quadrant = quadrant;
        levelReadings->readings.Add(reading);
    }
    SetStatusText(QString::asprintf("Quadrant %d Measured", quadrant));
    SetProgress(0, samples);
    // Inaccurate samples do not end the loop, so the message can give the full number. With 2 of
    // 10 samples in state 1, all 10 are stored, count is 2 and the quadrant fails.
    if (count == 0)
        return true;
    AfxMessageBox(QString::asprintf(qPrintable(Tr("%d of %d samples out of accurate range.\n"
                                                  "Measurement will be haulted so level can be "
                                                  "re-set in all quadrants using the Monitor "
                                                  "mode.")),
                                    count, samples),
                  MB_OK | MB_ICONERROR);
    // The monitor opens after the message is closed. False is returned whatever is done there, so
    // MeasureLevel ends and has to be started again from the first position.
    MonitorLevel(true);
    return false;
}

// The frame and the report are filled only after all four positions have succeeded. A stop or
// failure on the way leaves both as they were, though the title is already set by then.
bool RuvavTPLowLevel::MeasureLevel(Transform& frame, QString& title, QStringList& report) {
    if (!tpSystemInfo.levelEnabled) {
        SetStatusText(QStringLiteral("No Level Available, be sure it is connected AND enabled."));
        Delay(kNoLevelPauseSeconds, 1);
        return false;
    }
    // Needs at least nine entries in infoLines.
    title = QString::asprintf("%s, Ruvav %s Level Meas", qPrintable(tpSystemInfo.infoLines[8]),
                              qPrintable(tpSystemInfo.serial));
    SetPromptText(title);
    // Drops the readings of an earlier or broken-off measurement, which would otherwise go into
    // the new frame.
    levelReadings->Clear();
    // The head turns by -90 degrees from one position to the next. The order must match the cases
    // of TurnedForQuadrant, since the position number is passed on as the quadrant.
    static constexpr double kAzimuths[] = {180.0, 90.0, 0.0, -90.0};
    for (int position = 1; position <= 4; ++position) {
        SetBufferText(QString::asprintf("Moving to Position %d", position));
        int count = 0;
        // The samples are taken only if the move succeeded, as the second call is skipped when the
        // first fails.
        if (!MoveHeadToAzimuth(kAzimuths[position - 1]) ||
            !MeasureNivelQuadrants(position, levelSamples, levelDwell, count))
            return false;
    }
    levelReadings->GetGravityFrame(frame);
    levelReadings->MakeReport(report);
    return true;
}

void RuvavTPLowLevel::LevelSetUp() {
    PopLevelMeasParamsDlg(QString::fromLatin1(kLevelSetUpHelp));
}

void RuvavTPLowLevel::MonitorLevel(bool resetOptions) {
    // Runs modally, so MeasureNivelQuadrants does not return to its caller until the monitor is
    // closed.
    DLevelMonitor::RunModal(this, 2, resetOptions);
}
