// The TP-Link driver's Thommen station and its settings dialog against a
// fake station on a pseudo-terminal.
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/devices/serialweatherstationsettings.h"
#include "kestrane/devices/thommenhm30_tp.h"
#include "support/dialogdriver.h"
#include "support/fakeweatherstation.h"
#include "support/kestrane/unitsguard.h"
#include "support/serialportmap.h"
#include "support/steppingclock.h"

#include <gtest/gtest.h>

namespace {

// Altitude apart, these values differ from the ones the station starts with (715.0, 50.0, 20.0 and
// 20.0), so a reading that parsed the reply but stored nothing would show up.
const QByteArray kReply = "BARO 715.3 HUMI 48.0 TEMP1 21.5 TEMP2 21.4 ALTI 550 DEW 9.8 ";

// The station's answers: CR after each.
FakeWeatherStation::Answer TpAnswers(const QByteArray& readall) {
    // The lambda holds its own copy of the text, because the fake keeps asking long after the
    // argument is gone. One test passes a temporary built from a table row.
    return [readall](const QByteArray& command) -> QByteArray {
        if (command == "readall")
            return readall + "\r";
        // All commands but readall get the same OK, so a table of bad readings can be swapped in
        // without upsetting the remote, setunit and local commands.
        return "OK\r";
    };
}

// The station is declared last and so destroyed first, while the fake device, the port map and the
// box script it may still lean on are alive.
class ThommenTp : public ::testing::Test {
protected:
    // Port 1 is the number a new station holds, so a test can activate it without setting
    // portNumber first.
    void SetUp() override { ports.Map(1, fake.DevicePath()); }

    FakeWeatherStation fake{TpAnswers(kReply)};
    SerialPortMap ports;
    MessageBoxScript boxes;
    ThommenHM30_TP station;
};

} // namespace

TEST_F(ThommenTp, ActivationPutsTheStationRemoteAndSetsItsUnits) {
    ASSERT_EQ(station.Activate(), 1);
    EXPECT_TRUE(station.active);
    // The whole list is compared in order: remote has to come before the units, and each of the
    // four units is sent exactly once.
    EXPECT_EQ(fake.Commands(), (QList<QByteArray>{"remote", "setunit mmhg", "setunit c",
                                                  "setunit rh", "setunit ft"}));
    EXPECT_TRUE(boxes.Boxes().isEmpty());

    // Once active, activating sends nothing.
    EXPECT_EQ(station.Activate(), 1);
    EXPECT_EQ(fake.Commands().size(), 5);

    // The local command is looked for after Deactivate has returned, so it must have been sent
    // while the line was still open.
    EXPECT_TRUE(station.Deactivate());
    EXPECT_FALSE(station.active);
    EXPECT_EQ(fake.Commands().last(), QByteArray("local"));
}

TEST_F(ThommenTp, AnUnansweredRemoteClosesTheLineAndNamesThePort) {
    // An empty answer stands for silence: the port opens and takes the command, but no reply ever
    // comes back.
    fake.SetAnswer([](const QByteArray&) { return QByteArray(); });
    // The clock has to be in place before Activate, because the wait for the missing reply happens
    // inside that call.
    const SteppingClock clock(100);
    EXPECT_EQ(station.Activate(), 0);
    EXPECT_FALSE(station.active);
    // The port did open here, so a failed activation must close it again instead of leaving the
    // line held by an inactive station.
    EXPECT_EQ(station.serial.connected, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(
        boxes.Boxes()[0].text,
        QStringLiteral("Could not activate Thommen!!\nIs the station on and connected to Com1?"));
}

TEST_F(ThommenTp, APortThatDoesNotOpen) {
    // The box differs from the one for a silent station. Here the port itself could not be opened,
    // so the text points to the serial port and not to the station being switched off.
    ports.MapMissing(7, 7);
    station.portNumber = 7;
    EXPECT_EQ(station.Activate(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Thommen connection error!!\nCould not open connection on Com7 - "
                             "Check serial port!"));
}

TEST_F(ThommenTp, AReadingStoresTheValues) {
    ASSERT_EQ(station.Activate(), 1);
    ASSERT_EQ(station.ReadWeather(), 1);
    // Exact comparison is intended. The reply's 715.3 parsed as a double equals the literal, while
    // a detour through float would change it, as it would the 21.4 below.
    EXPECT_EQ(station.pressure, 715.3);
    EXPECT_EQ(station.humidity, 48.0);
    EXPECT_EQ(station.temperature, 21.5);
    EXPECT_EQ(station.temperature2, 21.4);
    EXPECT_EQ(station.altitude, 550.0);
    // Unlike the other values the dew point is kept as text, here without the space that ends the
    // reply.
    EXPECT_EQ(station.dewPointText, QStringLiteral("9.8"));
    EXPECT_EQ(fake.Commands().last(), QByteArray("readall"));
}

TEST_F(ThommenTp, NoReadingOrAMissingKeyFailsAndKeepsTheValues) {
    ASSERT_EQ(station.Activate(), 1);
    // There are two sorts of failure. A key whose value is dashes beeps, while a key that is
    // absent fails silently. The good fields in each row differ from the starting values where
    // they can, so storing part of a reading would be noticed.
    const struct {
        const char* reply;
        bool beeps;
    } cases[] = {
        {"BARO --- HUMI 48.0 TEMP1 21.5 TEMP2 21.4 ALTI 550 ", true},
        {"BARO 700 HUMI --- TEMP1 21.5 TEMP2 21.4 ALTI 550 ", true},
        {"BARO 700 HUMI 40.0 TEMP1 --- TEMP2 21.4 ALTI 550 ", true},
        {"HUMI 40.0 TEMP1 25.0 TEMP2 21.4 ALTI 550 ", false},
        {"BARO 700 TEMP1 25.0 TEMP2 21.4 ALTI 550 ", false},
        {"BARO 700 HUMI 40.0 ALTI 550 ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        fake.SetAnswer(TpAnswers(c.reply));
        // A new recorder for each row starts the count at zero, so one row's beep is not counted
        // for the next.
        BeepRecorder beeps;
        EXPECT_EQ(station.ReadWeather(), 0);
        // Nothing may be stored until the whole reply has proved good. In the second row BARO 700
        // can be read, yet the pressure stays 715.0 because HUMI has no value.
        EXPECT_EQ(station.pressure, 715.0);
        EXPECT_EQ(station.humidity, 50.0);
        EXPECT_EQ(station.temperature, 20.0);
        EXPECT_EQ(station.altitude, 550.0);
        EXPECT_EQ(station.temperature2, 20.0);
        EXPECT_EQ(beeps.Calls().size(), c.beeps ? 1 : 0);
    }
}

TEST_F(ThommenTp, NoReplyFails) {
    ASSERT_EQ(station.Activate(), 1);
    // Silence starts only after a normal activation, so the failure comes from readall alone.
    fake.SetAnswer([](const QByteArray&) { return QByteArray(); });
    const SteppingClock clock(100);
    EXPECT_EQ(station.ReadWeather(), 0);
    EXPECT_EQ(station.pressure, 715.0);
}

TEST_F(ThommenTp, TheSettingsDialogActivatesAndShowsTheReadings) {
    // The guard comes before the assignments, since it has to see the units as they were in order
    // to put them back.
    const UnitsGuard units;
    Units::tempunit = 0;
    Units::pressunit = 0;
    // Port 4 leads to the same fake as port 1. The typed port is therefore answered, and
    // portNumber shows afterwards whether the dialog passed it on.
    ports.Map(4, fake.DevicePath());
    QString temperature, pressure, humidity, pressureUnit;
    bool refreshing = false;
    SerialWeatherStationSettings dialog(&station, QStringLiteral("Weather Station LT"));
    bool ran = false;
    RunModalWithScript(
        dialog,
        [&](SerialWeatherStationSettings& d) {
            EXPECT_EQ(d.GetDlgItemText(SerialWeatherStationSettings::IDC_PORT),
                      QStringLiteral("1"));
            EXPECT_EQ(d.GetWindowText(), QStringLiteral("Weather Station LT"));
            d.SetDlgItemText(SerialWeatherStationSettings::IDC_PORT, QStringLiteral("4"));
            EXPECT_TRUE(d.ClickButton(SerialWeatherStationSettings::IDC_ACTIVATE));
            refreshing = d.IsTimerRunning(SerialWeatherStationSettings::kRefreshTimer);
            // The timer handler is called directly, so the reading does not depend on real time
            // passing.
            d.OnTimer(SerialWeatherStationSettings::kRefreshTimer);
            temperature = d.GetDlgItemText(SerialWeatherStationSettings::IDC_TEMPERATURE);
            pressure = d.GetDlgItemText(SerialWeatherStationSettings::IDC_PRESSURE);
            humidity = d.GetDlgItemText(SerialWeatherStationSettings::IDC_HUMIDITY);
            pressureUnit = d.GetDlgItemText(SerialWeatherStationSettings::IDC_PRESSURE_UNITS);
            d.EndDialog(IDOK);
        },
        &ran);
    ASSERT_TRUE(ran);
    // Ending the dialog does not deactivate the station: it stays active for whoever uses it next.
    EXPECT_TRUE(station.active);
    EXPECT_EQ(station.portNumber, 4);
    EXPECT_TRUE(refreshing);
    // With both units at 0 the station's 21.5 and 715.3 appear unconverted, padded to three
    // decimals.
    EXPECT_EQ(temperature, QStringLiteral("21.500"));
    EXPECT_EQ(pressure, QStringLiteral("715.300"));
    EXPECT_EQ(humidity, QStringLiteral("48.000"));
    EXPECT_EQ(pressureUnit, Units::PressUnitName(0));
}

TEST_F(ThommenTp, AnActiveStationStartsTheFirstReadingWhenTheDialogOpens) {
    ASSERT_EQ(station.Activate(), 1);
    bool first = false;
    bool refreshAfter = false;
    SerialWeatherStationSettings dialog(&station, QString());
    RunModalWithScript(dialog, [&](SerialWeatherStationSettings& d) {
        // A station that is already active gets a separate first timer when the dialog opens. Its
        // handler takes that timer down and starts the regular refresh, so the two never run
        // together after it.
        first = d.IsTimerRunning(SerialWeatherStationSettings::kFirstReadingTimer);
        d.OnTimer(SerialWeatherStationSettings::kFirstReadingTimer);
        refreshAfter = d.IsTimerRunning(SerialWeatherStationSettings::kRefreshTimer) &&
                       !d.IsTimerRunning(SerialWeatherStationSettings::kFirstReadingTimer);
        // The empty title passed to the constructor makes the dialog fall back to its own.
        EXPECT_EQ(d.GetWindowText(), QStringLiteral("Weather Station Connection"));
        d.EndDialog(IDOK);
    });
    EXPECT_TRUE(first);
    EXPECT_TRUE(refreshAfter);
}

// The station keeps its port in a byte: a number it cannot hold is refused,
// never cut to another port, and nothing is activated.
TEST_F(ThommenTp, ThePortMustBeANumberTheStationCanHold) {
    // Cut to a byte, 256 would become 0, 300 would become 44, -1 would become 255 and 65537 would
    // become 1, which is the port already set. Text that is no integer gets the other message.
    const struct {
        const char* text;
        const char* box;
    } cases[] = {
        {"256", "Please enter an integer between 0 and 255."},
        {"300", "Please enter an integer between 0 and 255."},
        {"65537", "Please enter an integer between 0 and 255."},
        {"-1", "Please enter an integer between 0 and 255."},
        {"COM4", "Please enter an integer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SerialWeatherStationSettings dialog(&station, QString());
        // Starting from true makes the check below fail if the script never ran.
        bool refreshing = true;
        // The box script belongs to the fixture and gathers boxes over all five rows, so each row
        // looks for a growth of one.
        const int before = int(boxes.Boxes().size());
        RunModalWithScript(dialog, [&](SerialWeatherStationSettings& d) {
            d.SetDlgItemText(SerialWeatherStationSettings::IDC_PORT, QLatin1String(c.text));
            d.ClickButton(SerialWeatherStationSettings::IDC_ACTIVATE);
            refreshing = d.IsTimerRunning(SerialWeatherStationSettings::kRefreshTimer);
            d.EndDialog(IDOK);
        });
        ASSERT_EQ(int(boxes.Boxes().size()), before + 1);
        EXPECT_EQ(boxes.Boxes().last().text, QLatin1String(c.box));
        EXPECT_EQ(station.portNumber, 1);
        EXPECT_EQ(dialog.portNumber, 1);
        EXPECT_FALSE(station.active);
        EXPECT_FALSE(refreshing);
        EXPECT_TRUE(fake.Commands().isEmpty());
    }
}
