#pragma once
// The manual weather every LMF family writes into its tracker's meteo
// station, checked the same way for each: the values line of the report,
// the cases at and beyond the station's limits (-10 to 50 C, 375 to 825
// mmHg, 0 to 95 percent) in the display units, and one case run through a
// driver with the station's written values and the host's report lines.
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "vendor/lmf/simobjects.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace lmf::test {

inline QString WeatherValuesLine(double t, double p, double h) {
    return QString::asprintf("Temperature %f %s, Pressure %f %s, Humidity %f pct.",
                             Units::GetTempinDisplayUnits(t),
                             qUtf8Printable(Units::TempUnitNames[Units::tempunit]),
                             p / Units::UnitTommHg[Units::pressunit],
                             qUtf8Printable(Units::PressUnitNames[Units::pressunit]), h);
}

struct ManualWeatherCase {
    const char* name;
    double t, p, h;
    QString rangeError; // empty: none
};

// The cases in the display units set now.
inline QList<ManualWeatherCase> ManualWeatherCases() {
    const QString temperatureUnit = Units::TempUnitNames[Units::tempunit];
    const QString pressureUnit = Units::PressUnitNames[Units::pressunit];
    const double toPressureUnit = Units::UnitTommHg[Units::pressunit];
    return {
        {"the upper limits are accepted", 50.0, 825.0, 95.0, {}},
        {"the lower limits are accepted", -10.0, 375.0, 0.0, {}},
        {"temperature first, before the pressure", 51.0, 900.0, 50.0,
         "Manual Temperature Min,Max = " + QString::asprintf("%f,%f %s",
                                                             Units::GetTempinDisplayUnits(-10.0),
                                                             Units::GetTempinDisplayUnits(50.0),
                                                             qUtf8Printable(temperatureUnit))},
        {"pressure", 20.0, 374.0, 50.0,
         "Manual Pressure Min,Max = " + QString::asprintf("%f,%f %s", 375.0 / toPressureUnit,
                                                          825.0 / toPressureUnit,
                                                          qUtf8Printable(pressureUnit))},
        {"humidity", 20.0, 760.0, 95.5, "Manual Humidity Min,Max = 0.000000,95.000000 Pct."},
    };
}

// Sets the case's weather on a driver whose source is manual, the station's
// values at 1 before: within the limits they are written and described,
// beyond them nothing is written and the range error is reported and shown.
inline void ExpectManualWeatherCase(const ManualWeatherCase& c, TrackerLowLevel& driver,
                                    sim::MeteoStation& station,
                                    const std::function<QStringList()>& reports) {
    SCOPED_TRACE(c.name);
    for (const auto& value : station.manual)
        value->value = 1.0;
    const auto values = [&station] {
        QList<double> written;
        for (const auto& value : station.manual)
            written.append(value->value);
        return written;
    };
    MessageBoxScript boxes;
    QStringList lines;
    const bool applied = c.rangeError.isEmpty();
    EXPECT_EQ(driver.SetWeather(c.t, c.p, c.h, lines), applied);
    if (applied) {
        EXPECT_EQ(values(), QList<double>({c.t, c.p, c.h}));
        EXPECT_EQ(lines,
                  QStringList({"Environmental Conditions Set",
                               "Manually entered conditions:", WeatherValuesLine(c.t, c.p, c.h)}));
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        return;
    }
    EXPECT_EQ(values(), QList<double>({1.0, 1.0, 1.0})) << "nothing written";
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(reports(), QStringList{"Range Error|" + c.rangeError});
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Range Error"));
    EXPECT_EQ(boxes.Boxes()[0].text, c.rangeError);
}

} // namespace lmf::test
