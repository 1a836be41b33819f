// The host's weather set with values that air cannot be (in degrees
// Fahrenheit, inches of mercury and percent): refused with completion 3,
// nothing reaches the tracker, and the last good weather stays the one a
// later set applies.
#include "hostrequesttestkit.h"
#include "kestrane/core/trackerlowlevel.h"

#include <QJsonObject>

using namespace apptest;

namespace {

// Plays a host that sets the weather by request and compares the completion with the SetWeather
// commands that reach the simulated tracker; for a refusal the title of the last report is checked
// too. One good set comes first, because each impossible row is followed by a set from the source
// that must bring that weather back. The accepted edge values run last, since they replace the
// weather those checks compare with.
class ImpossibleWeatherRequestTest : public HostRequestTest {
protected:
    QString LastReportTitle() const {
        const QList<QJsonObject> reports = host->Sent(QStringLiteral("VXIPInstReportItem"));
        // With no report yet the title is empty, so a prefix check fails instead of last() being
        // called on an empty list.
        return reports.isEmpty() ? QString()
                                 : reports.last().value(QStringLiteral("title")).toString();
    }
};

// The values are text so that a row can put 1e300 or 3.5e38 into the JSON exactly as written. Mind
// the order: humidity, pressure, temperature here, but temperature, pressure, humidity in the
// logged command.
QString SetLine(const QString& humidity, const QString& pressure, const QString& temperature) {
    return QStringLiteral("VXIPSetWeather set=true weather={\"humidity\":%1,\"pressure\":%2,"
                          "\"temperature\":%3,\"timeStamp\":0}")
        .arg(humidity, pressure, temperature);
}

} // namespace

TEST_F(ImpossibleWeatherRequestTest, IsRefusedAndTheLastGoodWeatherStays) {
    RunProgram({}, [&](CVantorelDlg&) {
        StateSim& logging = UseRequestSim<StateSim>();
        // On manual weather a set keeps its values as the tracker's weather,
        // and a set from the source applies them again.
        logging.weatherSource = TrackerLowLevel::weatherManual;
        const QString setFromSource = QStringLiteral("VXIPSetWeather set=true source=true");
        const Outcome good = Request(SetLine("55", "30", "77"), true);
        EXPECT_EQ(good.completion, QStringLiteral("ProcessCompleted 2"));
        // 77 F is (77 - 32) * 5 / 9 = 25 C, and 30 inHg is 30 * 25.4 = 762 mmHg; the humidity
        // stays 55.
        EXPECT_EQ(logging.commands.filter(QStringLiteral("SetWeather")),
                  QStringList{"SetWeather(25,762,55)"});

        // After the first row, each row changes one value of the good set, so the refusal must
        // come from that value. 3.5e38 is just above the largest float, about 3.4e38.
        const struct {
            const char* what;
            QString humidity, pressure, temperature;
        } impossible[] = {
            {"5000 F, -3 inHg, 400 %", "400", "-3", "5000"},
            {"humidity above 100 %", "100.5", "30", "77"},
            {"humidity below 0 %", "-1", "30", "77"},
            {"pressure 0", "55", "0", "77"},
            {"pressure below 0", "55", "-3", "77"},
            {"absolute zero", "55", "30", "-459.67"},
            {"below absolute zero", "55", "30", "-500"},
            {"1e300 F", "55", "30", "1e300"},
            {"a temperature that overflows float", "55", "30", "3.5e38"},
            {"a pressure that overflows float", "55", "3.5e38", "77"},
        };
        for (const auto& row : impossible) {
            SCOPED_TRACE(row.what);
            const Outcome refused =
                Request(SetLine(row.humidity, row.pressure, row.temperature), true);
            EXPECT_EQ(refused.completion, QStringLiteral("ProcessCompleted 3"));
            EXPECT_TRUE(LastReportTitle().startsWith(
                QStringLiteral("Weather Set (via VX command) Error (")))
                << LastReportTitle().toStdString();
            EXPECT_EQ(logging.commands.filter(QStringLiteral("SetWeather")), QStringList());
            // This request carries no values, so the 25, 762 and 55 expected below can only be the
            // weather kept from before the refusal.
            const Outcome kept = Request(setFromSource, true);
            EXPECT_EQ(kept.completion, QStringLiteral("ProcessCompleted 2"));
            EXPECT_EQ(logging.commands.filter(QStringLiteral("SetWeather")),
                      QStringList{"SetWeather(25,762,55)"});
        }

        // The edges of what air can be are set.
        const struct {
            const char* what;
            QString humidity, pressure, temperature;
            const char* command;
        } possible[] = {
            {"humidity 100 %", "100", "30", "77", "SetWeather(25,762,100)"},
            {"humidity 0 %", "0", "30", "77", "SetWeather(25,762,0)"},
        };
        for (const auto& row : possible) {
            SCOPED_TRACE(row.what);
            const Outcome set = Request(SetLine(row.humidity, row.pressure, row.temperature), true);
            EXPECT_EQ(set.completion, QStringLiteral("ProcessCompleted 2"));
            EXPECT_EQ(logging.commands.filter(QStringLiteral("SetWeather")),
                      QStringList{row.command});
        }
    });
}
