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
#include "support/lmf/manualweather.h"
#include "vendor/lmf/simtrackerobject.h"

#include <QDate>

using namespace lmf;

// Checks how the drivers choose a weather source, hand weather to the tracker's station and select
// a stored compensation. The tests set the driver's fields directly, call one operation, then
// compare three records: the simulated station or compensation list, the lines the driver returns,
// and the calls made on the host. Values that no operation would write are planted beforehand, so
// an untouched field can be told from a rewritten one. Failures are queued on the simulator before
// the call that is to meet them, and the suite runs once for each driver row.
class LmfAtsWeatherTest : public LmfAtsScanTest {
public:
    sim::MeteoStation& Station() { return *sim->State()->objects->meteo; }
    static QString ValuesLine(double t, double p, double h) {
        return test::WeatherValuesLine(t, p, h);
    }
    // The OLE date of a day and a time of it.
    static DATE OleDate(QDate day, int hour, int minute, double seconds) {
        // Whole days count from 30 December 1899 and the time of day is the fraction. For 4 March
        // 2021, 5:06:07.890, that is 44259 days plus 18367.89 / 86400, about 44259.2126.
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
        // Runs from -1 to 4 so that both neighbours of the valid range 0 to 3 are tried from each
        // current kind.
        for (int wanted = -1; wanted <= 4; ++wanted) {
            SCOPED_TRACE(QStringLiteral("%1 to %2").arg(current).arg(wanted).toStdString());
            Deliver();
            // 7 is neither of the two modes expected below, so a station that was not written
            // still shows 7.
            Station().mode->value = 7;
            driver->weatherSource = current;
            externalDialogs = 0;
            host.calls.clear();
            int kind = wanted;
            // Starts filled, so that an emptied message can be told from one that was never
            // touched.
            QString message = QStringLiteral("old");
            const bool valid = wanted >= 0 && wanted <= 3;
            // Kind 2 is valid but needs a connected external station. The scripted dialog is
            // cancelled, so the switch fails and the current kind stays.
            const bool switched = valid && wanted != 2;
            EXPECT_EQ(driver->SetWeatherSource(kind, message), switched);
            EXPECT_EQ(driver->weatherSource, switched ? wanted : current);
            // Kinds 0 and 1 are written to the station as its mode. Kind 3 switches the driver
            // alone, so going from 0 to 3 leaves the 7 in place.
            EXPECT_EQ(Station().mode->value, switched && wanted <= 1 ? wanted : 7);
            // The timer belongs to the external station and is stopped when kind 2 is left for
            // another valid kind: 2 to 3 gives one call, while 2 to 2 and 2 to 4 give none.
            EXPECT_EQ(host.Count(QStringLiteral("KillGetWeatherTimer")),
                      valid && wanted != 2 && current == 2 ? 1 : 0);
            EXPECT_EQ(externalDialogs, wanted == 2 ? 1 : 0);
            // A cancelled dialog also clears the message, so the return value and not the text
            // tells the caller that the switch to kind 2 failed.
            EXPECT_EQ(message, valid ? QString() : unsupported);
        }
    }
}

TEST_P(LmfAtsWeatherTest, LeavingTheExternalStationClosesItEvenWithoutAMeteoStation) {
    // Without the station object there is nowhere to write the mode, so the switch to kind 0 must
    // fail after the driver has begun to leave kind 2.
    sim->State()->objects->meteo = nullptr;
    driver->weatherSource = 2;
    int kind = 0;
    QString message;
    EXPECT_FALSE(driver->SetWeatherSource(kind, message));
    EXPECT_EQ(message, QStringLiteral("Could not get pointer to MeteoStation!"));
    // The timer is stopped before the missing station is noticed, so the call is recorded although
    // the switch fails.
    EXPECT_EQ(host.Count(QStringLiteral("KillGetWeatherTimer")), 1);
    EXPECT_EQ(driver->weatherSource, 2);
}

TEST_P(LmfAtsWeatherTest, NothingIsSetWithoutAnIdleTracker) {
    // Tries the three operations under one blocking condition. Each must return false before it
    // changes its output arguments, the simulator or the host's record.
    const auto check = [&](const char* name) {
        SCOPED_TRACE(name);
        int kind = 0;
        QString message = QStringLiteral("untouched");
        QStringList lines;
        EXPECT_FALSE(driver->SetWeatherSource(kind, message));
        EXPECT_FALSE(driver->SetWeather(20.0, 760.0, 50.0, lines));
        EXPECT_FALSE(driver->SelectTkrCompensation(QStringLiteral("Comp A")));
        // A valid kind would normally clear this message, so the old text shows that the check for
        // an idle tracker comes first.
        EXPECT_EQ(message, QStringLiteral("untouched"));
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_TRUE(sim->Log().isEmpty());
        EXPECT_TRUE(host.calls.isEmpty());
    };
    driver->m_bScannerActive = true;
    check("scanner active");
    // Each condition is lifted before the next is set, so that one condition alone does the
    // blocking.
    driver->m_bScannerActive = false;
    LmfAtsDriverBase::s_bSwitchingLmfLas = true;
    check("switching to the scanner");
    LmfAtsDriverBase::s_bSwitchingLmfLas = false;
    // Comes last because the tracker pointer is not restored afterwards.
    driver->m_pLmfTracker = nullptr;
    check("no tracker");
}

// ---- Weather ------------------------------------------------------------------------------

TEST_P(LmfAtsWeatherTest, ManualWeatherWithinTheStationsLimitsInDisplayUnits) {
    // The display units are static settings shared with other code, so they are set explicitly
    // before the cases and not taken as found.
    Units::tempunit = 1;  // Fahrenheit
    Units::pressunit = 2; // inches of mercury
    for (const test::ManualWeatherCase& c : test::ManualWeatherCases()) {
        Fresh();
        driver->weatherSource = 0;
        // The cases and their checks come from a shared helper. This test supplies the driver, the
        // station to inspect and a way to read the host's report lines.
        test::ExpectManualWeatherCase(c, *driver, Station(), [this] { return ReportLines(); });
    }
}

TEST_P(LmfAtsWeatherTest, ARangeErrorNamesTheFirstValueBeyondItsLimits) {
    // In the first case 51.0 exceeds the 50.0 limit and 96.0 is too humid as well, yet one line is
    // expected, for the temperature. In the second, 751.0 is judged in the unit of the limits and
    // not in the displayed one: read as hPa it would lie well inside 499.96 to 1000.
    const QList<test::ManualWeatherCase> cases = {
        {"temperature and humidity: only the temperature", 51.0, 700.0, 96.0,
         "Manual Temperature Min,Max = " +
             QString::asprintf("%f,%f %s", -10.0, 50.0, qUtf8Printable(Units::TempUnitNames[0]))},
        {"a pressure limit in hPa", 20.0, 751.0, 50.0,
         "Manual Pressure Min,Max = 499.958882,1000.000000 hPA(mbar)"},
    };
    for (const test::ManualWeatherCase& c : cases) {
        Fresh();
        Units::tempunit = 0;
        Units::pressunit = 4; // hPA(mbar)
        // The limits are in mmHg: 750.0616827 mmHg is 1000 hPa and 375 mmHg is 499.958882 hPa, the
        // two numbers expected in the message.
        sim->SetLimits(QStringLiteral("ManualPressure"), 375.0, 750.0616827041697);
        driver->weatherSource = 0;
        test::ExpectManualWeatherCase(c, *driver, Station(), [this] { return ReportLines(); });
    }
}

TEST_P(LmfAtsWeatherTest, TheOtherKindsWriteNothing) {
    // These readings differ from the 18, 700 and 30 passed to SetWeather, so the reported line
    // shows which set was used.
    driver->internalWeather.SetTemperature(21.5f);
    driver->internalWeather.SetPressure(755.0f);
    driver->internalWeather.SetHumidity(40.0f);
    struct Case {
        const char* name;
        int kind;
        bool result;
        QStringList lines;
    };
    // Kind 0 is left out because it does write to the station. Kind 1 reports the stored readings
    // and ignores the arguments, kind 3 reports the arguments, and kind 2 fails here with lines
    // that depend on the driver.
    const Case cases[] = {
        {"the tracker's station: its values",
         1,
         true,
         {"Environmental Conditions Set",
          "Temperature and pressure conditions read from Meteo Station connected through emScon "
          "controller:",
          ValuesLine(21.5, 755.0, 40.0)}},
        // Values that were not read never reach the distance correction;
        // the ATS leaves the failure to the station's own report.
        {"an external station that cannot be read", 2, false,
         GetParam().model == SimModel::AtsL
             ? QStringList{"Could read environment parameters from External Weather Source."}
             : QStringList()},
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
        // Holds for the successful kinds too: their result means that the conditions were
        // reported, not that the station was written.
        EXPECT_TRUE(LmfCalls(QStringLiteral("LmfMeteoValue.SetValue")).isEmpty());
    }
}

TEST_P(LmfAtsWeatherTest, AFailedWriteOfManualWeatherIsReportedInItsForm) {
    struct Case {
        const char* name;
        SimFailure failure;
        bool result;
        // The expected report. When empty, the test checks just how many reports reached the host.
        QStringList firstLines;
    };
    // An empty LMF exception counts as no failure: SetWeather still returns true and fills its
    // lines. The three other kinds make it return false.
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
        // The failure is queued for the next SetValue call, so it must be set up before SetWeather
        // runs.
        sim->FailNext(QStringLiteral("LmfMeteoValue.SetValue"), c.failure, E_FAIL, 1841402);
        QStringList lines;
        EXPECT_EQ(driver->SetWeather(20.0, 760.0, 50.0, lines), c.result);
        // The lines are filled on success and left empty on failure, so a caller cannot take
        // failed values for accepted ones.
        EXPECT_EQ(lines.isEmpty(), !c.result);
        if (!c.firstLines.isEmpty()) {
            EXPECT_EQ(ReportLines(), c.firstLines);
        } else {
            // A COM error or a filled LMF exception gives the host exactly one report; the empty
            // exception gives none.
            EXPECT_EQ(host.Count(QStringLiteral("OnReportDataAvailable")), c.result ? 0 : 1);
        }
        // The failure goes to the host's report and not to a message box, which would hold up the
        // measurement until someone answered it.
        EXPECT_TRUE(boxes.Boxes().isEmpty());
    }
}

TEST_P(LmfAtsWeatherTest, TheMeteoStationDisplayOpensForTheTrackersStationOnly) {
    QStringList titles;
    DialogScript display(WeatherDisplayDlg::IDD,
                         [&](Dialog& dialog) { titles.append(dialog.GetWindowText()); });
    // Kind 1 comes last so that it is still the current source when the scanner check below runs.
    for (int kind : {0, 2, 3, 1}) {
        driver->weatherSource = kind;
        driver->PopMeteoStationDlg();
    }
    EXPECT_EQ(titles, QStringList{"Meteo Station"});
    // The source is still 1, which opened the dialog a moment ago, so the active scanner alone
    // must keep it shut now.
    driver->m_bScannerActive = true;
    driver->PopMeteoStationDlg();
    EXPECT_EQ(titles.size(), 1);
}

// ---- Compensations ----------------------------------------------------------------------

TEST_P(LmfAtsWeatherTest, TheFirstCompensationOfThatNameIsSelectedWithItsTimeStamp) {
    // An empty list is reported in the same way as a name that is not found.
    sim->SetCompensations({});
    EXPECT_FALSE(driver->SelectTkrCompensation(QStringLiteral("Comp A")));
    EXPECT_EQ(ReportLines(), QStringList{"Tracker Compensation Selection Failed|Could not find "
                                         "compensation with name: Comp A "});
    struct Case {
        const char* name;
        DATE date;
        QString stamp;
    };
    // The stamp's numbers are not padded with zeros: 5:06:07.890 becomes 5:6:7:890, and a whole
    // second ends in 0.
    const Case cases[] = {
        {"milliseconds", OleDate(QDate(2021, 3, 4), 5, 6, 7.890), "2021.3.4  5:6:7:890"},
        {"a whole second", OleDate(QDate(2024, 11, 30), 23, 59, 59.0), "2024.11.30  23:59:59:0"},
        {"noon", 45000.5, "2023.3.15  12:0:0:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two entries share the name. The first must win although the second carries the later
        // date, 46000, so the order in the list decides and not the age.
        sim->SetCompensations({{"Comp B", 45000.0}, {"Comp A", c.date}, {"Comp A", 46000.0}});
        auto& list = *sim->State()->objects->compensations;
        // Selection starts on Comp B, so the change to the second item can be seen.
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
    // The first Comp A fails with an empty exception. The search passes over it and selects the
    // second entry of the same name.
    sim->FailNext(QStringLiteral("LmfCompensation.Select"), SimFailure::NullException);
    EXPECT_TRUE(driver->SelectTkrCompensation(QStringLiteral("Comp A")));
    EXPECT_EQ(list.selected, list.items[1]);
    EXPECT_EQ(host.Count(QStringLiteral("OnReportDataAvailable")), 1);

    Settle();
    // Moves the selection back, because the first half left it on the second item and a search
    // that wrongly went on would otherwise go unnoticed.
    list.selected = list.items[0];
    sim->FailNext(QStringLiteral("LmfCompensation.Select"), SimFailure::ComError, E_FAIL, 1841402);
    EXPECT_FALSE(driver->SelectTkrCompensation(QStringLiteral("Comp A")));
    // The queued failure is used up by the first Comp A, so selecting the second would have
    // worked; the unchanged selection shows that it was not tried.
    EXPECT_EQ(list.selected, list.items[0]);
    EXPECT_EQ(host.Count(QStringLiteral("OnReportDataAvailable")), 1) << "the error's lines only";
    EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg").size(), 1);
}

// Queues more failures than one search should use and counts those left over, which shows how
// often the member was read. Of five, four left means one read, and three left means one read for
// each of the two entries.
TEST_P(LmfAtsWeatherTest, AListThatKeepsFailingWithoutAnExceptionIsSearchedOnce) {
    struct Case {
        const char* member;
        int failures;
        int left; // the failures the search did not reach
    };
    // The list and its count never read: nothing to search. Every name
    // unreadable: each of the two is tried once.
    const Case cases[] = {
        {"LmfTracker.Compensations", 5, 4},
        {"LmfCompensations.Count", 5, 4},
        {"LmfCompensation.Name", 5, 3},
    };
    sim->SetCompensations({{"Comp B", 45000.0}, {"Comp A", 46000.0}});
    auto& list = *sim->State()->objects->compensations;
    auto& failures = sim->State()->failures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        host.calls.clear();
        list.selected = list.items[0];
        for (int i = 0; i < c.failures; ++i)
            sim->FailNext(QString::fromLatin1(c.member), SimFailure::NullException);
        EXPECT_FALSE(driver->SelectTkrCompensation(QStringLiteral("Comp A")));
        EXPECT_EQ(failures[QString::fromLatin1(c.member)].size(), size_t(c.left));
        EXPECT_EQ(list.selected, list.items[0]);
        // Unreadable entries end in the ordinary "could not find" report, so the host sees no
        // difference from a missing name.
        EXPECT_EQ(ReportLines(), QStringList{"Tracker Compensation Selection Failed|Could not find "
                                             "compensation with name: Comp A "});
        // Drops the unused failures, which would otherwise also spoil the second search. That
        // search must succeed, so the failed one may not leave an unreadable list behind.
        failures.clear();
        // The next search reads the list again.
        host.calls.clear();
        EXPECT_TRUE(driver->SelectTkrCompensation(QStringLiteral("Comp A")));
        EXPECT_EQ(list.selected, list.items[1]);
    }
}

// Runs each test once per driver row. Where the drivers differ, the expectation is chosen by
// GetParam().model.
INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsWeatherTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);
