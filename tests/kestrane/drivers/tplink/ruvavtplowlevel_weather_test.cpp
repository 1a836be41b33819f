// The TP-Link driver's weather sources, refractive indices, Nivel and
// gravity frame against the fake controller, and its Thommen station
// against a fake station on a pseudo-terminal.
#include "framework/ui/dialogscript.h"
#include "kestrane/base/levelmeas.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/levelmeaswrapper.h"
#include "kestrane/devices/levelmeasparamsdlg.h"
#include "kestrane/devices/serialweatherstationsettings.h"
#include "support/fakeweatherstation.h"
#include "support/kestrane/unitsguard.h"
#include "support/serialportmap.h"
#include "tpdriverfixture.h"
#include "ulvo/transform.h"

#include <gtest/gtest.h>

using namespace RecordBytes;

namespace {

// ScriptNivel multiplies by this to put radians on the wire, so 3 arc seconds are sent as about
// 1.454e-5, and the tests then expect the driver to turn them back into 3.
constexpr double kArcSecond = M_PI / 180.0 / 3600.0; // radians

// The order is state, x, y, temperature, with a slash between neighbouring fields and none after
// the last. The angles are radians here; the driver does the conversion to arc seconds.
QByteArray NivelBytes(qint32 state, double x, double y, double temperature) {
    return QByteArray("M_NIVEL/") + Int32(state) + '/' + Double(x) + '/' + Double(y) + '/' +
           Double(temperature);
}

// The two temperatures differ on purpose: 21.5 has to come back as the air temperature and 21.4 as
// the part temperature, so reading the wrong field shows up. The carriage return that ends an
// answer is added where the reply is sent.
const QByteArray kStationReply = "BARO 715.3 HUMI 48.0 TEMP1 21.5 TEMP2 21.4 ALTI 550 DEW 9.8 ";

class TPWeatherAndLevel : public TPDriverTest {
protected:
    void SetUp() override {
        // The base creates the driver and installs its own awaitingReply. It has to run first, or
        // it would overwrite the one set below.
        TPDriverTest::SetUp();
        // The level reply holds the clock too, except in the time-out tests.
        clock.awaitingReply = [this] {
            // With watched null the mask is 0 and nothing holds the clock, which is how the
            // time-out test lets its wait expire.
            return watched ? AwaitedControllerReplies(*watched, controller,
                                                      {{TPReply::classStatus, "T_STATUS"},
                                                       {TPReply::classHardwareConfig, "D_HWCFG"},
                                                       {TPReply::classPositioning, "T_POSHZV"},
                                                       kLevelWait})
                           : 0u;
        };
        // Units are process-wide state, and the report texts are expected in C and mmHg, so both
        // are set here instead of being taken over from whichever test ran before.
        Units::tempunit = 0;
        Units::pressunit = 0;
        Connect();
        // Set after Connect, so the tests start with the level enabled whatever the start made of
        // the scripted hardware reply.
        driver->tpSystemInfo.levelEnabled = true;
        // Drops what the start reported. StatusTexts and BufferTexts then hold only the texts of
        // the operation under test.
        callback.calls.clear();
    }

    // Takes arc seconds so a test can compare its own numbers with the driver's results. The
    // temperature is fixed at 21.25, which a double holds exactly, so it can be compared without a
    // tolerance.
    void ScriptNivel(qint32 state, double xArcSeconds, double yArcSeconds) {
        controller.Script("M_NIVEL",
                          FakeTPController::Reply::Answer(NivelBytes(
                              state, xArcSeconds * kArcSecond, yArcSeconds * kArcSecond, 21.25)));
    }

    // The first argument of each SetBufferText call in call order; value(0) yields an empty string
    // for a call without arguments instead of failing.
    QStringList BufferTexts() const {
        QStringList texts;
        for (const auto& call : callback.CallsOf("SetBufferText"))
            texts.append(call.args.value(0));
        return texts;
    }

    // As a member it is built before SetUp changes the units and destroyed after the test body, so
    // it spans the whole change.
    UnitsGuard units;
};

// The Thommen station of the driver on port 3, active.
class TPThommen : public TPWeatherAndLevel {
protected:
    void SetUp() override {
        TPWeatherAndLevel::SetUp();
        // The port must lead to the pseudo-terminal before Activate is called on it below.
        ports.Map(3, station.DevicePath());
        driver->weatherStation.portNumber = 3;
        // The clock moves while the station's answers are read.
        clock.serialReadRunning = [] { return true; };
        // An assertion rather than an expectation: without an active station the source set next
        // would only give "NOT Active" answers.
        ASSERT_EQ(driver->weatherStation.Activate(), 1);
        driver->weatherSource = TrackerLowLevel::weatherInternal;
    }

    // Answers "readall" with the full reading and any other command with a plain OK. Being a
    // member, it exists before SetUp asks for its device path.
    FakeWeatherStation station{[](const QByteArray& command) -> QByteArray {
        return command == "readall" ? kStationReply + "\r" : QByteArray("OK\r");
    }};
    // Declared after the station, so it is destroyed first and the mapping does not outlive the
    // device it points to.
    SerialPortMap ports;
};

} // namespace

TEST_F(TPWeatherAndLevel, ManualWeatherSendsTheRefractiveIndices) {
    driver->weatherSource = TrackerLowLevel::weatherManual;
    QStringList report;
    // Connect has already sent commands, so the new one is recognised by the count rising above
    // this value.
    const int before = controller.CommandCount();
    ASSERT_TRUE(driver->SetWeather(20.0, 760.0, 50.0, report));
    double t = 20.0, p = 760.0, h = 50.0, phase = 0, group = 0;
    TrackerLowLevel::CalcRefractiveIndices(t, p, h, phase, group);
    // SetWeather returns without waiting for a reply, so the record may not have reached the
    // controller yet.
    ASSERT_TRUE(WaitForCommands(controller, before + 1));
    const QByteArray sent = controller.Commands().last();
    // Built by hand instead of with TPRecord, so the layout is checked independently: tag, two raw
    // doubles with a slash between them, and a closing zero byte that belongs to the record.
    EXPECT_EQ(sent, QByteArray("C_REFRACTION/") + Double(phase) + '/' + Double(group) + '\0');
    // 13 bytes of tag and slash, 8 for the first double, 1 slash, 8 for the second and 1 zero byte
    // make 31.
    EXPECT_EQ(sent.size(), 31);
    EXPECT_EQ(report, (QStringList{QString::asprintf("Refractive Indices Set! Nph = %1.8f "
                                                     "(interferometer), Ngr = %1.8f (ADM)",
                                                     phase, group),
                                   "Manually entered conditions:",
                                   "Temperature 20.000000 C, Pressure 760.000000 mmHg, Humidity "
                                   "50.000000 pct."}));
    EXPECT_FLOAT_EQ(driver->manualWeather.GetTemperature(), 20.0f);
    EXPECT_FLOAT_EQ(driver->manualWeather.GetPressure(), 760.0f);
    EXPECT_FALSE(driver->tpSystemInfo.weatherStationEnabled);
}

// Every report opens with the indices and ends with the conditions; the source only decides what
// stands between them. The name "Station 9" is passed for each source but is expected in the
// external one's text alone.
TEST_F(TPWeatherAndLevel, TheReportNamesTheWeatherSource) {
    const struct {
        int source;
        QStringList lines;
    } cases[] = {
        {TrackerLowLevel::weatherManual, {"Manually entered conditions:"}},
        {TrackerLowLevel::weatherInternal,
         {"Temperature and pressure conditions read from Thommen ('internal' connection):"}},
        {TrackerLowLevel::weatherExternal,
         {"Conditions Read from Station 9 ('external' connection):"}},
        {TrackerLowLevel::weatherExternalLost, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        driver->weatherSource = c.source;
        double t = 25.0, p = 700.0, h = 40.0;
        QStringList report;
        EXPECT_TRUE(driver->SetRefractiveIndices(t, p, h, QStringLiteral("Station 9"), report));
        // Named sources give three lines. A lost external source adds none and gives two, so
        // mid(1, 0) is compared with an empty list. The size is asserted first because the checks
        // below index by it.
        ASSERT_EQ(report.size(), 2 + c.lines.size());
        EXPECT_EQ(report.mid(1, c.lines.size()), c.lines);
        EXPECT_EQ(report.last(), QStringLiteral("Temperature 25.000000 C, Pressure 700.000000 "
                                                "mmHg, Humidity 40.000000 pct."));
    }
}

TEST_F(TPWeatherAndLevel, WeatherSourceChoices) {
    driver->weatherSource = TrackerLowLevel::weatherManual;
    QString message;
    int kind = 7;
    // 7 and -1 lie on either side of the accepted kinds; both are refused.
    EXPECT_FALSE(driver->SetWeatherSource(kind, message));
    EXPECT_EQ(message, QStringLiteral("Cannot set weather source.  Unsupported type"));
    kind = -1;
    EXPECT_FALSE(driver->SetWeatherSource(kind, message));

    kind = 3;
    EXPECT_TRUE(driver->SetWeatherSource(kind, message));
    // The message still held the refusal from the calls above, so an empty one shows that a
    // successful call clears it.
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherManual);

    // The station is not active: its dialog asks, and closing it leaves the
    // source manual.
    QString caption;
    // Must exist before SetWeatherSource is called, because the dialog opens inside that call.
    // EndDialog lets the call return, and IDOK alone does not count as a connection.
    const DialogScript confirm(SerialWeatherStationSettings::IDD, [&](Dialog& d) {
        caption = d.GetWindowText();
        d.EndDialog(IDOK);
    });
    kind = 1;
    EXPECT_FALSE(driver->SetWeatherSource(kind, message));
    EXPECT_EQ(caption, QStringLiteral("Thommen Connect/Confirm"));
    EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherManual);
    EXPECT_FALSE(driver->tpSystemInfo.weatherStationEnabled);
}

// With the station already active no dialog is scripted, as choosing kind 1 takes effect directly.
// The test then follows one reading from TEMP1, BARO and HUMI to the outputs, the stored weather
// and the record sent.
TEST_F(TPThommen, TheStationsReadingIsSentAndItsSecondTemperatureIsThePartTemperature) {
    QString message;
    int kind = 1;
    EXPECT_TRUE(driver->SetWeatherSource(kind, message));
    EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherInternal);

    double part = 0.0;
    ASSERT_TRUE(driver->ReadPartTemperature(part));
    EXPECT_DOUBLE_EQ(part, 21.4);

    double t = 0, p = 0, h = 0;
    QString source;
    ASSERT_TRUE(driver->ReadWeatherSourceStatus(t, p, h, source));
    EXPECT_EQ(source, QStringLiteral("Thommen on Comm 3"));
    EXPECT_DOUBLE_EQ(t, 21.5);
    EXPECT_DOUBLE_EQ(p, 715.3);
    EXPECT_DOUBLE_EQ(h, 48.0);
    // The reading is stored in externalWeather as well as in internalWeather. Both give floats,
    // hence the float comparisons.
    EXPECT_FLOAT_EQ(driver->externalWeather.GetPressure(), 715.3f);
    // What the host reads of this source (TrackerWrapper::ReadWeather).
    EXPECT_FLOAT_EQ(driver->internalWeather.GetTemperature(), 21.5f);
    EXPECT_FLOAT_EQ(driver->internalWeather.GetPressure(), 715.3f);
    EXPECT_FLOAT_EQ(driver->internalWeather.GetHumidity(), 48.0f);

    QStringList report;
    const int before = controller.CommandCount();
    // The zeros show that the arguments are ignored for this source: the expected indices are
    // computed from the station's 21.5, 715.3 and 48.0.
    ASSERT_TRUE(driver->SetWeather(0.0, 0.0, 0.0, report));
    ASSERT_TRUE(WaitForCommands(controller, before + 1));
    double phase = 0, group = 0;
    TrackerLowLevel::CalcRefractiveIndices(t, p, h, phase, group);
    EXPECT_EQ(controller.Commands().last(),
              TPRecord("C_REFRACTION").Double(phase).Double(group).Bytes());
    EXPECT_TRUE(driver->tpSystemInfo.weatherStationEnabled);
}

TEST_F(TPThommen, AFailedStationReadSendsNothing) {
    // An empty answer leaves the line silent, so no "readall" is ever completed.
    station.SetAnswer([](const QByteArray&) { return QByteArray(); });
    // A clock that stands still during the read ends it at once.
    clock.serialReadRunning = nullptr;
    double t = 1.0, p = 2.0, h = 3.0;
    QString source = QStringLiteral("kept");
    EXPECT_FALSE(driver->ReadWeatherSourceStatus(t, p, h, source));
    // A failed read leaves the caller's name and temperature as they were, unlike an inactive
    // station, which clears the values and names the reason.
    EXPECT_EQ(source, QStringLiteral("kept"));
    EXPECT_EQ(t, 1.0);
    const int before = controller.CommandCount();
    QStringList report;
    // The plausible 20, 760 and 50 given here are not used as a substitute when the station fails;
    // the call fails and the report stays empty.
    EXPECT_FALSE(driver->SetWeather(20.0, 760.0, 50.0, report));
    EXPECT_TRUE(report.isEmpty());
    double part = 5.0;
    EXPECT_FALSE(driver->ReadPartTemperature(part));
    // A command sent would arrive before this one.
    driver->SendRecord(TPRecord("C_LANCHECK"));
    ASSERT_TRUE(WaitForCommands(controller, before + 1));
    // Commands arrive in the order they were sent, so a list holding just the marker proves that
    // neither SetWeather nor the reads sent anything before it.
    EXPECT_EQ(controller.Commands().mid(before), QList<QByteArray>{TPRecord("C_LANCHECK").Bytes()});
}

TEST_F(TPThommen, ASilentStationEndsTheReadAtItsTimeOutAndTheNextReadIsTaken) {
    station.SetAnswer([](const QByteArray&) { return QByteArray(); });
    // Each reading of the clock waits a slice of real time for the line:
    // larger steps while nothing is coming.
    clock.readStepMs = 100;
    double t = 1.0, p = 2.0, h = 3.0;
    QString source = QStringLiteral("kept");
    // Now() returns the counter without advancing it, so taking the time does not add to the time
    // measured.
    const quint32 before = clock.Now();
    EXPECT_FALSE(driver->ReadWeatherSourceStatus(t, p, h, source));
    // The read waits its two seconds of clock time for the answer, then ends.
    const quint32 elapsed = clock.Now() - before;
    // With steps of 100 ms the wait can overshoot two seconds a little; the upper bound leaves
    // room for that but would catch a second full wait.
    EXPECT_GE(elapsed, 2000u);
    EXPECT_LT(elapsed, 3000u);
    EXPECT_EQ(source, QStringLiteral("kept"));
    EXPECT_EQ(t, 1.0);

    // Back to small steps: at 100 ms the two seconds would be used up after about twenty readings
    // of the clock, which may be too soon for a real answer on the line.
    clock.readStepMs = 1;
    station.SetAnswer([](const QByteArray& command) -> QByteArray {
        return command == "readall" ? kStationReply + "\r" : QByteArray("OK\r");
    });
    // The silent read must leave nothing behind that spoils this one: the name and all three
    // values are now replaced.
    ASSERT_TRUE(driver->ReadWeatherSourceStatus(t, p, h, source));
    EXPECT_EQ(source, QStringLiteral("Thommen on Comm 3"));
    EXPECT_DOUBLE_EQ(t, 21.5);
    EXPECT_DOUBLE_EQ(p, 715.3);
    EXPECT_DOUBLE_EQ(h, 48.0);
}

TEST_F(TPWeatherAndLevel, AnInactiveStationGivesNothing) {
    driver->weatherSource = TrackerLowLevel::weatherInternal;
    double t = 1.0, p = 2.0, h = 3.0, part = 4.0;
    QString source;
    EXPECT_FALSE(driver->ReadWeatherSourceStatus(t, p, h, source));
    EXPECT_EQ(source, QStringLiteral("Thommen is NOT Active"));
    // The three started at 1, 2 and 3, so a sum of zero shows they were cleared and not merely
    // left alone.
    EXPECT_EQ(t + p + h, 0.0);
    EXPECT_FALSE(driver->ReadPartTemperature(part));
    EXPECT_EQ(part, 0.0);
}

// 0.0001 rad times 206264.8 is 20.6265 arc seconds. lastLevelX keeps the sign of the reply while
// ReadNivel hands out the negated value, so code using one in place of the other gets the tilt
// reversed.
TEST_F(TPWeatherAndLevel, TheNivelReplyIsStoredInArcSecondsAndReadNegated) {
    controller.Script("M_NIVEL", FakeTPController::Reply::Answer(NivelBytes(0, 0.0001, 0, 20.5)));
    double x = 0, y = 1;
    bool accurate = false, noData = true;
    ASSERT_TRUE(driver->ReadNivel(x, y, accurate, noData));
    EXPECT_NEAR(driver->lastLevelX, 20.6265, 1e-4);
    EXPECT_NEAR(x, -20.6265, 1e-4);
    // y starts at 1 to show that it is written; a negated zero still compares equal to 0.0.
    EXPECT_EQ(y, 0.0);
    EXPECT_TRUE(accurate);
    EXPECT_FALSE(noData);
    EXPECT_EQ(driver->lastLevelTemperature, 20.5);
    EXPECT_EQ(Named(controller.Commands(), "M_NIVEL").last(), TPRecord("M_NIVEL").Bytes());
}

// State 1 still returns true, because there is a reading, only not an accurate one. State 2
// returns false and sets noData. A caller therefore has to look at accurate even after a
// successful read.
TEST_F(TPWeatherAndLevel, TheLevelStates) {
    const struct {
        qint32 state;
        bool result;
        bool accurate;
        bool noData;
        const char* status;
    } cases[] = {
        {0, true, true, false, nullptr},
        {1, true, false, false, "Nivel Out Of Range, NOT ACCURATE"},
        {2, false, false, true, "Nivel Out Of Range, NO DATA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        callback.calls.clear();
        ScriptNivel(c.state, 3, 4);
        double x = 0, y = 0;
        // Both flags start as the opposite of what is expected, so a flag the driver does not
        // write fails the case.
        bool accurate = !c.accurate, noData = !c.noData;
        EXPECT_EQ(driver->ReadNivel(x, y, accurate, noData), c.result);
        EXPECT_EQ(accurate, c.accurate);
        EXPECT_EQ(noData, c.noData);
        EXPECT_EQ(StatusTexts(), c.status ? QStringList{c.status} : QStringList{});
    }
}

TEST_F(TPWeatherAndLevel, AnUnansweredLevelReadTimesOutAfterThreeSeconds) {
    // Takes the hold off the clock, which then moves with every pass of the event loop.
    watched = nullptr;
    controller.Script("M_NIVEL", FakeTPController::Reply::None());
    double x = 0, y = 0;
    bool accurate = false, noData = false;
    const quint32 start = clock.Now();
    EXPECT_FALSE(driver->ReadNivel(x, y, accurate, noData));
    EXPECT_GE(clock.Now() - start, 3000u);
    EXPECT_LT(clock.Now() - start, 3300u);
    // The wait also has to withdraw its request, or the driver would go on counting this reply as
    // outstanding.
    EXPECT_FALSE(driver->awaited.Awaiting(TPReply::classNivel));
    EXPECT_EQ(StatusTexts(), QStringList{"Level Measure Timeout Error"});
}

TEST_F(TPWeatherAndLevel, ANivelThatIsNotEnabledIsNotAsked) {
    driver->tpSystemInfo.levelEnabled = false;
    const int before = controller.CommandCount();
    double x = 0, y = 0;
    bool accurate = true, noData = true;
    EXPECT_FALSE(driver->ReadNivel(x, y, accurate, noData));
    EXPECT_FALSE(accurate);
    // noData means that the level answered without data. Here it was not asked at all, so the flag
    // is cleared like accurate.
    EXPECT_FALSE(noData);
    int count = 5;
    EXPECT_FALSE(driver->MeasureNivelQuadrants(1, 1, 0, count));
    // The count is reset even when the measurement is refused, so the 5 from before cannot be
    // taken for a result.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(controller.CommandCount(), before);
}

TEST_F(TPWeatherAndLevel, TheDwellCountsDownOnTheClock) {
    ScriptNivel(0, 3, 4);
    int count = 0;
    const quint32 start = clock.Now();
    // The arguments are quadrant, samples and dwell in seconds; the last one returns the number of
    // inaccurate samples.
    ASSERT_TRUE(driver->MeasureNivelQuadrants(1, 1, 10, count));
    EXPECT_GE(clock.Now() - start, 10500u);
    QStringList expected;
    // Both ends are shown, so a dwell of 10 gives eleven texts, from 10 down to 0.
    for (int left = 10; left >= 0; --left)
        expected << QString::asprintf("Dwell before quad 1, %d sec", left);
    EXPECT_EQ(BufferTexts(), expected);
    EXPECT_EQ(StatusTexts(), (QStringList{"Measuring Level, Quadrant 1", "Quadrant 1 Measured"}));
}

TEST_F(TPWeatherAndLevel, SamplesAreTurnedForTheirQuadrant) {
    ScriptNivel(0, 3, 4);
    const struct {
        int quadrant;
        // Each quadrant adds a quarter turn, (x, y) to (-y, x): (3, 4) becomes (-4, 3), then (-3,
        // -4), then (4, -3). Quadrant 1 keeps the sign of the reply, not the negated one that
        // ReadNivel returns.
        double x, y;
    } cases[] = {{1, 3, 4}, {2, -4, 3}, {3, -3, -4}, {4, 4, -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quadrant);
        // Readings accumulate over calls, as the measurement in four positions needs, so each case
        // starts from an empty list.
        driver->levelReadings->Clear();
        int count = 0;
        ASSERT_TRUE(driver->MeasureNivelQuadrants(c.quadrant, 2, 0, count));
        EXPECT_EQ(count, 0);
        ASSERT_EQ(driver->levelReadings->readings.GetSize(), 2);
        // The second sample is checked, which would reveal a turn that builds up from sample to
        // sample.
        const LevelMeas* reading = driver->levelReadings->readings.GetAt(1);
        EXPECT_NEAR(reading->reading.x, c.x, 1e-9);
        EXPECT_NEAR(reading->reading.y, c.y, 1e-9);
        EXPECT_EQ(reading->quadrant, c.quadrant);
        EXPECT_EQ(reading->temperature, 21.25);
    }
}

TEST_F(TPWeatherAndLevel, AnInaccurateSampleStopsTheMeasurementAndOpensTheMonitor) {
    ScriptNivel(1, 3, 4);
    MessageBoxScript boxes;
    int monitors = 0;
    const DialogScript monitor(DLevelMonitor::IDD, [&](Dialog& d) {
        ++monitors;
        d.EndDialog(IDCANCEL);
    });
    int count = 0;
    EXPECT_FALSE(driver->MeasureNivelQuadrants(2, 3, 0, count));
    // All three samples are taken and counted before the measurement gives up; the first
    // inaccurate one does not cut it short. The box quotes the same count.
    EXPECT_EQ(count, 3);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("3 of 3 samples out of accurate range.\nMeasurement will be haulted "
                             "so level can be re-set in all quadrants using the Monitor mode."));
    EXPECT_EQ(monitors, 1);
}

TEST_F(TPWeatherAndLevel, TheLevelIsMeasuredInFourPositions) {
    ScriptNivel(0, 3, 4);
    driver->levelSamples = 2;
    driver->levelDwell = 0;
    // This information line opens the title; the 1234 after it is the first field of the hardware
    // reply scripted in the fixture.
    driver->tpSystemInfo.infoLines[8] = QStringLiteral("Nivel Serial Number = 42");
    const int before = controller.CommandCount();
    Transform frame;
    QString title;
    QStringList report;
    ASSERT_TRUE(driver->MeasureLevel(frame, title, report));
    EXPECT_EQ(title, QStringLiteral("Nivel Serial Number = 42, Ruvav 1234 Level Meas"));
    const QList<QByteArray> moves = Named(controller.Commands().mid(before), "T_POSHZV");
    ASSERT_EQ(moves.size(), 4);
    const double azimuths[] = {180.0, 90.0, 0.0, -90.0};
    for (int i = 0; i < 4; ++i) {
        // The tag and its slash take 9 bytes, so the horizontal angle starts at offset 9. The
        // positions go down in quarter turns from 180 to -90 degrees, and the record carries
        // radians.
        EXPECT_DOUBLE_EQ(DoubleAt(moves[i], 9), azimuths[i] * kDTR);
        // Three doubles, each followed by a slash, take 27 bytes after the tag's 9, which puts the
        // mode word at offset 36.
        EXPECT_EQ(moves[i].mid(36, 2), Word(0x000C));
    }
    // Two samples in each of four positions, all kept in one list.
    EXPECT_EQ(driver->levelReadings->readings.GetSize(), 8);
    // Filtered because the dwell texts go to the same buffer.
    EXPECT_EQ(BufferTexts().filter("Moving to Position"),
              (QStringList{"Moving to Position 1", "Moving to Position 2", "Moving to Position 3",
                           "Moving to Position 4"}));
    EXPECT_TRUE(report.contains(QStringLiteral("GRAVITY FRAME MEASUREMENT")));
}

TEST_F(TPWeatherAndLevel, WithoutALevelNothingMoves) {
    driver->tpSystemInfo.levelEnabled = false;
    const int before = controller.CommandCount();
    Transform frame;
    QString title;
    QStringList report;
    EXPECT_FALSE(driver->MeasureLevel(frame, title, report));
    EXPECT_EQ(StatusTexts(),
              QStringList{"No Level Available, be sure it is connected AND enabled."});
    // The level is checked before the first move, so the tracker stays where it is when no gravity
    // frame can result.
    EXPECT_EQ(controller.CommandCount(), before);
}

TEST_F(TPWeatherAndLevel, TheLevelSetUpExplainsTheNivel) {
    // The help text comes up in a message box while the dialog is still open, so both scripts must
    // be in place before LevelSetUp runs.
    MessageBoxScript boxes;
    const DialogScript look(LevelMeasParamsDlg::IDD, [&](Dialog& d) {
        d.ClickButton(LevelMeasParamsDlg::IDC_HELP_NOTES);
        d.EndDialog(IDCANCEL);
    });
    driver->LevelSetUp();
    ASSERT_EQ(boxes.Boxes().size(), 1);
    const QString help = boxes.Boxes()[0].text;
    // Only the beginning and end are compared; the wording between them can change without failing
    // this test.
    EXPECT_TRUE(help.startsWith(QStringLiteral("   CONNECTING THE NIVEL\nThe nivel must be "
                                               "connected through the tracker barrel and enabled "
                                               "in Axyz.")));
    EXPECT_TRUE(
        help.endsWith(QStringLiteral("That frame will reference gravity in the z-axis.\n")));
}
