// The weather source, the weather and the stored compensations of the
// drivers on the shared base, on the simulated tracker: the source each
// kind switches to, the values written and their ranges, an external
// station that cannot be read, and the compensation's report.
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"
#include "kestrane/core/dexternalweathersource.h"
#include "kestrane/core/weatherdisplaydlg.h"
#include "lmfatsscanfixture.h"
#include "vendor/lmf/simtrackerobject.h"

#include <QDate>

using namespace lmf;

class LmfAtsWeatherTest : public LmfAtsScanTest {
public:
    sim::MeteoStation& Station() { return *sim->State()->objects->meteo; }
    QList<double> ManualValues() {
        QList<double> values;
        for (const auto& value : Station().manual)
            values.append(value->value);
        return values;
    }
    static QString ValuesLine(double t, double p, double h) {
        return QString::asprintf("Temperature %f %s, Pressure %f %s, Humidity %f pct.",
                                 Units::GetTempinDisplayUnits(t),
                                 qUtf8Printable(Units::TempUnitNames[Units::tempunit]),
                                 p / Units::UnitTommHg[Units::pressunit],
                                 qUtf8Printable(Units::PressUnitNames[Units::pressunit]), h);
    }
    // The OLE date of a day and a time of it.
    static DATE OleDate(QDate day, int hour, int minute, double seconds) {
        return double(QDate(1899, 12, 30).daysTo(day)) +
               (hour * 3600 + minute * 60 + seconds) / 86400.0;
    }
};

// ---- Weather source ---------------------------------------------------------------------

TEST_P(LmfAtsWeatherTest, EachKindFromEachCurrentKind) {
    int externalDialogs = 0;
    // Left open by its script, the dialog is cancelled: no station connected.
    DialogScript external(DExternalWeatherSource::IDD, [&](Dialog&) { ++externalDialogs; });
    const QString unsupported = QStringLiteral("Cannot set weather source.  Unsupported type");
    for (int current = 0; current <= 3; ++current) {
        for (int wanted = -1; wanted <= 4; ++wanted) {
            SCOPED_TRACE(QStringLiteral("%1 to %2").arg(current).arg(wanted).toStdString());
            Deliver();
            Station().mode->value = 7;
            driver->weatherSource = current;
            externalDialogs = 0;
            host.calls.clear();
            int kind = wanted;
            QString message = QStringLiteral("old");
            const bool valid = wanted >= 0 && wanted <= 3;
            const bool switched = valid && wanted != 2;
            EXPECT_EQ(driver->SetWeatherSource(kind, message), switched);
            EXPECT_EQ(driver->weatherSource, switched ? wanted : current);
            EXPECT_EQ(Station().mode->value, switched && wanted <= 1 ? wanted : 7);
            EXPECT_EQ(host.Count(QStringLiteral("KillGetWeatherTimer")),
                      valid && wanted != 2 && current == 2 ? 1 : 0);
            EXPECT_EQ(externalDialogs, wanted == 2 ? 1 : 0);
            EXPECT_EQ(message, valid ? QString() : unsupported);
        }
    }
}

TEST_P(LmfAtsWeatherTest, LeavingTheExternalStationClosesItEvenWithoutAMeteoStation) {
    sim->State()->objects->meteo = nullptr;
    driver->weatherSource = 2;
    int kind = 0;
    QString message;
    EXPECT_FALSE(driver->SetWeatherSource(kind, message));
    EXPECT_EQ(message, QStringLiteral("Could not get pointer to MeteoStation!"));
    EXPECT_EQ(host.Count(QStringLiteral("KillGetWeatherTimer")), 1);
    EXPECT_EQ(driver->weatherSource, 2);
}

TEST_P(LmfAtsWeatherTest, NothingIsSetWithoutAnIdleTracker) {
    const auto check = [&](const char* name) {
        SCOPED_TRACE(name);
        int kind = 0;
        QString message = QStringLiteral("untouched");
        QStringList lines;
        EXPECT_FALSE(driver->SetWeatherSource(kind, message));
        EXPECT_FALSE(driver->SetWeather(20.0, 760.0, 50.0, lines));
        EXPECT_FALSE(driver->SelectTkrCompensation(QStringLiteral("Comp A")));
        EXPECT_EQ(message, QStringLiteral("untouched"));
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_TRUE(sim->Log().isEmpty());
        EXPECT_TRUE(host.calls.isEmpty());
    };
    driver->m_bScannerActive = true;
    check("scanner active");
    driver->m_bScannerActive = false;
    LmfAtsDriverBase::s_bSwitchingLmfLas = true;
    check("switching to the scanner");
    LmfAtsDriverBase::s_bSwitchingLmfLas = false;
    driver->m_pLmfTracker = nullptr;
    check("no tracker");
}

// ---- Weather ------------------------------------------------------------------------------

TEST_P(LmfAtsWeatherTest, ManualWeatherWithinTheStationsLimitsInDisplayUnits) {
    Units::tempunit = 1;  // Fahrenheit
    Units::pressunit = 2; // inches of mercury
    const QString temperatureUnit = Units::TempUnitNames[Units::tempunit];
    const QString pressureUnit = Units::PressUnitNames[Units::pressunit];
    const double toPressureUnit = Units::UnitTommHg[Units::pressunit];
    struct Case {
        const char* name;
        double t, p, h;
        QString rangeError; // empty: none
    };
    const Case cases[] = {
        {"the maximum is accepted", 50.0, 825.0, 95.0, {}},
        {"the minimum is accepted", -10.0, 375.0, 0.0, {}},
        {"temperature first", 51.0, 900.0, 50.0,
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        MessageBoxScript boxes;
        driver->weatherSource = 0;
        for (const auto& value : Station().manual)
            value->value = 1.0;
        QStringList lines;
        const bool applied = c.rangeError.isEmpty();
        EXPECT_EQ(driver->SetWeather(c.t, c.p, c.h, lines), applied);
        if (applied) {
            EXPECT_EQ(ManualValues(), QList<double>({c.t, c.p, c.h}));
            EXPECT_EQ(lines,
                      QStringList({"Environmental Conditions Set",
                                   "Manually entered conditions:", ValuesLine(c.t, c.p, c.h)}));
            EXPECT_TRUE(boxes.Boxes().isEmpty());
            continue;
        }
        EXPECT_EQ(ManualValues(), QList<double>({1.0, 1.0, 1.0})) << "nothing written";
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_EQ(ReportLines(), QStringList{"Range Error|" + c.rangeError});
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Range Error"));
        EXPECT_EQ(boxes.Boxes()[0].text, c.rangeError);
    }
}

TEST_P(LmfAtsWeatherTest, TheOtherKindsWriteNothing) {
    driver->internalWeather.SetTemperature(21.5f);
    driver->internalWeather.SetPressure(755.0f);
    driver->internalWeather.SetHumidity(40.0f);
    struct Case {
        const char* name;
        int kind;
        bool result;
        QStringList lines;
    };
    const Case cases[] = {
        {"the tracker's station: its values",
         1,
         true,
         {"Environmental Conditions Set",
          "Temperature and pressure conditions read from Meteo Station connected through emScon "
          "controller:",
          ValuesLine(21.5, 755.0, 40.0)}},
        // Values that were not read never reach the distance correction.
        {"an external station that cannot be read",
         2,
         false,
         {"Could read environment parameters from External Weather Source."}},
        {"none: the given values",
         3,
         true,
         {"Environmental Conditions Set", ValuesLine(18, 700, 30)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->weatherSource = c.kind;
        Settle();
        QStringList lines;
        EXPECT_EQ(driver->SetWeather(18.0, 700.0, 30.0, lines), c.result);
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(LmfCalls(QStringLiteral("LmfMeteoValue.SetValue")).isEmpty());
    }
}

TEST_P(LmfAtsWeatherTest, AFailedWriteOfManualWeatherIsReportedInItsForm) {
    struct Case {
        const char* name;
        SimFailure failure;
        bool result;
        QStringList firstLines;
    };
    const Case cases[] = {
        {"other",
         SimFailure::Other,
         false,
         {"Manual Weather Set Failed|Exception when trying to Set Manual Weather conditions"}},
        {"COM error", SimFailure::ComError, false, {}},
        {"LMF exception", SimFailure::LmfException, false, {}},
        {"empty LMF exception", SimFailure::NullException, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        MessageBoxScript boxes;
        driver->weatherSource = 0;
        sim->FailNext(QStringLiteral("LmfMeteoValue.SetValue"), c.failure, E_FAIL, 1841402);
        QStringList lines;
        EXPECT_EQ(driver->SetWeather(20.0, 760.0, 50.0, lines), c.result);
        EXPECT_EQ(lines.isEmpty(), !c.result);
        if (!c.firstLines.isEmpty()) {
            EXPECT_EQ(ReportLines(), c.firstLines);
        } else {
            EXPECT_EQ(host.Count(QStringLiteral("OnReportDataAvailable")), c.result ? 0 : 1);
        }
        EXPECT_TRUE(boxes.Boxes().isEmpty());
    }
}

TEST_P(LmfAtsWeatherTest, TheMeteoStationDisplayOpensForTheTrackersStationOnly) {
    QStringList titles;
    DialogScript display(WeatherDisplayDlg::IDD,
                         [&](Dialog& dialog) { titles.append(dialog.GetWindowText()); });
    for (int kind : {0, 2, 3, 1}) {
        driver->weatherSource = kind;
        driver->PopMeteoStationDlg();
    }
    EXPECT_EQ(titles, QStringList{"Meteo Station"});
    driver->m_bScannerActive = true;
    driver->PopMeteoStationDlg();
    EXPECT_EQ(titles.size(), 1);
}

// ---- Compensations ----------------------------------------------------------------------

TEST_P(LmfAtsWeatherTest, TheFirstCompensationOfThatNameIsSelectedWithItsTimeStamp) {
    sim->SetCompensations({});
    EXPECT_FALSE(driver->SelectTkrCompensation(QStringLiteral("Comp A")));
    EXPECT_EQ(ReportLines(), QStringList{"Tracker Compensation Selection Failed|Could not find "
                                         "compensation with name: Comp A "});
    struct Case {
        const char* name;
        DATE date;
        QString stamp;
    };
    const Case cases[] = {
        {"milliseconds", OleDate(QDate(2021, 3, 4), 5, 6, 7.890), "2021.3.4  5:6:7:890"},
        {"a whole second", OleDate(QDate(2024, 11, 30), 23, 59, 59.0), "2024.11.30  23:59:59:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim->SetCompensations({{"Comp B", 45000.0}, {"Comp A", c.date}, {"Comp A", 46000.0}});
        auto& list = *sim->State()->objects->compensations;
        list.selected = list.items[0];
        host.calls.clear();
        EXPECT_TRUE(driver->SelectTkrCompensation(QStringLiteral("Comp A")));
        EXPECT_EQ(list.selected, list.items[1]);
        EXPECT_EQ(ReportLines(), QStringList{"Tracker Compensation Selected|Name: Comp A GUID: " +
                                             list.items[1]->Guid() + " Time Stamp: " + c.stamp});
    }
}

TEST_P(LmfAtsWeatherTest, AnEmptyLmfExceptionGoesOnAndACOMErrorEndsTheSearch) {
    sim->SetCompensations({{"Comp A", 45000.0}, {"Comp A", 46000.0}});
    auto& list = *sim->State()->objects->compensations;
    sim->FailNext(QStringLiteral("LmfCompensation.Select"), SimFailure::NullException);
    EXPECT_TRUE(driver->SelectTkrCompensation(QStringLiteral("Comp A")));
    EXPECT_EQ(list.selected, list.items[1]);
    EXPECT_EQ(host.Count(QStringLiteral("OnReportDataAvailable")), 1);

    Settle();
    list.selected = list.items[0];
    sim->FailNext(QStringLiteral("LmfCompensation.Select"), SimFailure::ComError, E_FAIL, 1841402);
    EXPECT_FALSE(driver->SelectTkrCompensation(QStringLiteral("Comp A")));
    EXPECT_EQ(list.selected, list.items[0]);
    EXPECT_EQ(host.Count(QStringLiteral("OnReportDataAvailable")), 1) << "the error's lines only";
    EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsWeatherTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);
