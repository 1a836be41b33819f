// The driver base's external weather station, with a test station behind
// the factory, and the two dialogs that choose and configure it.
#include "kestrane/core/trackerlowlevel.h"

#include "framework/clock.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/dexternalweathersource.h"
#include "kestrane/core/weatherdisplaydlg.h"
#include "kestrane/devices/dexternalweatherconfigure.h"
#include "support/dialogdriver.h"
#include "support/kestrane/recordingcallback.h"
#include "support/kestrane/teststation.h"
#include "support/recordbytes.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

const QDateTime kNow(QDate(2024, 3, 14), QTime(9, 26, 53));

class ExternalWeatherStation : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::SetLocalTimeSource([] { return kNow; });
        driver.weatherSource = TrackerLowLevel::weatherExternal;
    }
    void TearDown() override { Clock::SetLocalTimeSource({}); }

    QStringList BoxTexts() const {
        QStringList texts;
        for (const MessageBoxRecord& box : boxes.Boxes())
            texts.append(box.text);
        return texts;
    }

    TestStationKind thommen{TrackerLowLevel::stationThommenHM30};
    StationKindWithoutClass noMeteo{TrackerLowLevel::stationATMeteoStation};
    RecordingCallBack callback;
    TrackerLowLevel driver{&callback};
    MessageBoxScript boxes;
};

TEST_F(ExternalWeatherStation, AKindWithoutAStationClassIsNotAvailable) {
    EXPECT_FALSE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationATMeteoStation));
    EXPECT_EQ(BoxTexts(), QStringList{"No driver is registered for this kind of weather station"});
    EXPECT_EQ(driver.GetExternalWeatherStation(), nullptr);
    EXPECT_FALSE(driver.externalStationActive);
}

TEST_F(ExternalWeatherStation, KindsOutsideTheThreeAreRefusedQuietly) {
    EXPECT_FALSE(driver.CreateExternalWeatherSource(3));
    EXPECT_FALSE(driver.CreateExternalWeatherSource(-1));
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_EQ(driver.GetExternalWeatherStation(), nullptr);
}

TEST_F(ExternalWeatherStation, ACreatedStationIsCheckedAndReadOnce) {
    EXPECT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    TestStation* station = TestStation::latest;
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(driver.GetExternalWeatherStation(), station);
    EXPECT_EQ(station->searches, 1);
    EXPECT_EQ(station->reads, 1);
    EXPECT_EQ(driver.externalStationKind, 1);
    EXPECT_TRUE(driver.externalStationActive);
    EXPECT_EQ(driver.externalWeather.GetTemperature(), 21.5f);
    EXPECT_EQ(driver.externalWeather.GetPressure(), 755.0f);
    EXPECT_EQ(driver.externalWeather.GetHumidity(), 45.0f);
    EXPECT_EQ(driver.externalWeather.GetTimeStamp(), kNow.toSecsSinceEpoch());
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

// The source dialog creates the station before the source is switched to
// it: creation answers true although the check then fails.
TEST_F(ExternalWeatherStation, CreationBeforeTheSourceIsSwitchedStillSucceeds) {
    driver.weatherSource = TrackerLowLevel::weatherManual;
    EXPECT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    EXPECT_EQ(driver.externalStationKind, 1);
    EXPECT_FALSE(driver.externalStationActive);
    EXPECT_EQ(TestStation::latest->reads, 0);
}

TEST_F(ExternalWeatherStation, AFailedFirstReadingStillSucceeds) {
    TestStation::readsOK = false;
    EXPECT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    EXPECT_TRUE(driver.externalStationActive);
    EXPECT_EQ(driver.externalWeather.GetTimeStamp(), 0);
}

TEST_F(ExternalWeatherStation, AStationThatFindsNothingStaysUnconnected) {
    TestStation::finds = false;
    EXPECT_FALSE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    ASSERT_NE(driver.GetExternalWeatherStation(), nullptr);
    EXPECT_FALSE(driver.GetExternalWeatherStation()->connected);
    EXPECT_EQ(driver.externalStationKind, 0);
    EXPECT_FALSE(driver.externalStationActive);
}

TEST_F(ExternalWeatherStation, ANewStationReplacesTheOld) {
    driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30);
    TestStation* first = TestStation::latest;
    driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30);
    EXPECT_NE(TestStation::latest, first);
    EXPECT_EQ(driver.GetExternalWeatherStation(), TestStation::latest);
}

// A journal as one readable line.
std::string Text(const QStringList& journal) {
    return journal.join(QStringLiteral(" | ")).toStdString();
}

// A station holds its port until it disconnects; each way it goes lets go
// of the port before the station is deleted, and a replaced station before
// the new one searches the ports.
TEST_F(ExternalWeatherStation, AStationIsDisconnectedBeforeItIsDeleted) {
    using Kind = TrackerLowLevel::ExternalStationKind;
    const struct {
        const char* name;
        std::function<void(TrackerLowLevel& driver)> then;
        QStringList journal;
        // What the driver's own end then adds.
        QStringList atDriversEnd;
    } cases[] = {
        {"replaced",
         [](TrackerLowLevel& d) { d.CreateExternalWeatherSource(Kind::stationThommenHM30); },
         {"1 search", "1 read", "1 disconnect", "1 destroyed", "2 search", "2 read"},
         {"2 disconnect", "2 destroyed"}},
        {"replaced by one that finds nothing",
         [](TrackerLowLevel& d) {
             TestStation::finds = false;
             d.CreateExternalWeatherSource(Kind::stationThommenHM30);
         },
         {"1 search", "1 read", "1 disconnect", "1 destroyed", "2 search"},
         {"2 disconnect", "2 destroyed"}},
        {"closed",
         [](TrackerLowLevel& d) { d.CloseExternalWeatherSource(); },
         {"1 search", "1 read", "1 disconnect", "1 destroyed"},
         {}},
        {"a kind without a registered station class keeps the old",
         [](TrackerLowLevel& d) { d.CreateExternalWeatherSource(Kind::stationATMeteoStation); },
         {"1 search", "1 read"},
         {"1 disconnect", "1 destroyed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestStation::made = 0;
        TestStation::journal.clear();
        TestStation::finds = true;
        {
            RecordingCallBack other;
            TrackerLowLevel owner(&other);
            owner.weatherSource = TrackerLowLevel::weatherExternal;
            ASSERT_TRUE(owner.CreateExternalWeatherSource(Kind::stationThommenHM30));
            c.then(owner);
            EXPECT_EQ(Text(TestStation::journal), Text(c.journal));
            TestStation::journal.clear();
        }
        EXPECT_EQ(Text(TestStation::journal), Text(c.atDriversEnd));
    }
}

TEST_F(ExternalWeatherStation, TheConnectionCheck) {
    // Another source: no station is in use.
    driver.weatherSource = TrackerLowLevel::weatherInternal;
    driver.externalStationActive = true;
    EXPECT_FALSE(driver.CheckExternalWeatherSourceConnection());
    EXPECT_FALSE(driver.externalStationActive);
    EXPECT_TRUE(boxes.Boxes().isEmpty());

    // The external source without a station.
    driver.weatherSource = TrackerLowLevel::weatherExternal;
    EXPECT_FALSE(driver.CheckExternalWeatherSourceConnection());
    EXPECT_EQ(BoxTexts(), QStringList{"No External Source connected!"});
    EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONWARNING);

    // Connected.
    ASSERT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    EXPECT_TRUE(driver.CheckExternalWeatherSourceConnection());
    EXPECT_TRUE(driver.externalStationActive);

    // Lost: the source falls back to "external lost" and the light shows it.
    callback.calls.clear();
    TestStation::latest->connected = false;
    EXPECT_FALSE(driver.CheckExternalWeatherSourceConnection());
    EXPECT_EQ(BoxTexts().last(), "Test Station has lost its connection!");
    EXPECT_EQ(driver.weatherSource, TrackerLowLevel::weatherExternalLost);
    EXPECT_FALSE(driver.externalStationActive);
    EXPECT_EQ(callback.Names(), QStringList{"SetWeatherSourceLight"});
}

TEST_F(ExternalWeatherStation, Reading) {
    ASSERT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    TestStation* station = TestStation::latest;
    station->temperature = 19.0;
    double t = 0, p = 0, h = 0;
    QString text;
    EXPECT_TRUE(driver.ReadExternalWeatherSource(t, p, h, text));
    EXPECT_EQ(t, 19.0);
    EXPECT_EQ(p, 755.0);
    EXPECT_EQ(h, 45.0);
    EXPECT_EQ(text, "Test Station");
    EXPECT_EQ(driver.externalWeather.GetTemperature(), 19.0f);

    // A failed reading keeps the last values.
    TestStation::readsOK = false;
    station->temperature = 30.0;
    EXPECT_FALSE(driver.ReadExternalWeatherSource(t, p, h, text));
    EXPECT_EQ(driver.externalWeather.GetTemperature(), 19.0f);

    // A lost station is not read.
    TestStation::readsOK = true;
    const int reads = station->reads;
    station->connected = false;
    EXPECT_FALSE(driver.ReadExternalWeatherSource(t, p, h, text));
    EXPECT_EQ(station->reads, reads);
}

TEST_F(ExternalWeatherStation, ClosingStopsTheTimerAndDisconnects) {
    ASSERT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    callback.calls.clear();
    driver.CloseExternalWeatherSource();
    EXPECT_EQ(callback.Names(), QStringList{"KillGetWeatherTimer"});
    EXPECT_EQ(TestStation::totalDisconnects, 1);
    EXPECT_EQ(driver.GetExternalWeatherStation(), nullptr);
    EXPECT_FALSE(driver.externalStationActive);
}

TEST_F(ExternalWeatherStation, TheDriverDisconnectsItsStationWhenItGoes) {
    {
        RecordingCallBack other;
        TrackerLowLevel shortLived(&other);
        shortLived.weatherSource = TrackerLowLevel::weatherExternal;
        ASSERT_TRUE(shortLived.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    }
    EXPECT_EQ(TestStation::totalDisconnects, 1);
    EXPECT_EQ(TestStation::latest, nullptr);
}

// Runs the configure dialog under a script.
int Configure(TrackerLowLevel& driver, const std::function<void(Dialog&)>& script) {
    DialogScript hook(DExternalWeatherConfigure::IDD, script);
    driver.ConfigureExternalWeatherSource();
    return hook.Runs();
}

TEST_F(ExternalWeatherStation, ConfiguringResetsNoMoreOftenThanEveryFiveMinutes) {
    ASSERT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    callback.calls.clear();
    EXPECT_EQ(Configure(driver,
                        [](Dialog& dlg) {
                            EXPECT_EQ(dlg.IsDlgButtonChecked(3200), 1);
                            EXPECT_EQ(dlg.IsDlgButtonChecked(3201), 0);
                            EXPECT_EQ(dlg.GetDlgItemText(3202), "20");
                            EXPECT_FALSE(dlg.GetDlgItem(3202)->isEnabled());
                            dlg.ClickButton(3201);
                            EXPECT_TRUE(dlg.GetDlgItem(3202)->isEnabled());
                            dlg.ClickButton(3200);
                            dlg.SetDlgItemText(3202, "3");
                            dlg.ClickButton(IDOK);
                        }),
              1);
    EXPECT_FALSE(driver.resetRefractionWhenHomed);
    EXPECT_TRUE(driver.resetRefractionPeriodically);
    EXPECT_EQ(driver.refractionResetPeriod, 5);
    ASSERT_EQ(callback.Count("SetGetWeatherTimer"), 1);
    EXPECT_EQ(callback.CallsOf("SetGetWeatherTimer")[0].args, QStringList{"300000"});
}

TEST_F(ExternalWeatherStation, ConfiguringAPeriodStartsTheTimerAtThatPeriod) {
    ASSERT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    driver.resetRefractionPeriodically = true;
    Configure(driver, [](Dialog& dlg) {
        EXPECT_TRUE(dlg.GetDlgItem(3202)->isEnabled());
        dlg.SetDlgItemText(3202, "12");
        dlg.ClickButton(IDOK);
    });
    EXPECT_EQ(callback.CallsOf("SetGetWeatherTimer").value(0).args, QStringList{"720000"});
}

TEST_F(ExternalWeatherStation, ConfiguringWithoutPeriodicResetsSetsNoTimer) {
    ASSERT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    Configure(driver, [](Dialog& dlg) { dlg.ClickButton(IDOK); });
    EXPECT_EQ(callback.Count("SetGetWeatherTimer"), 0);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

TEST_F(ExternalWeatherStation, ConfiguringALostStationIsNotApplied) {
    ASSERT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    TestStation::latest->connected = false;
    Configure(driver, [](Dialog& dlg) {
        dlg.ClickButton(3201);
        dlg.SetDlgItemText(3202, "10");
        dlg.ClickButton(IDOK);
    });
    EXPECT_EQ(callback.Count("SetGetWeatherTimer"), 0);
    EXPECT_EQ(BoxTexts().last(),
              "Cannot confirm external source connection.  Configuration not applied.");
    // The values were taken over all the same.
    EXPECT_EQ(driver.refractionResetPeriod, 10);
}

TEST_F(ExternalWeatherStation, CancelledConfigurationChangesNothing) {
    ASSERT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    Configure(driver, [](Dialog& dlg) {
        dlg.ClickButton(3201);
        dlg.SetDlgItemText(3202, "1");
        dlg.ClickButton(IDCANCEL);
    });
    EXPECT_FALSE(driver.resetRefractionPeriodically);
    EXPECT_EQ(driver.refractionResetPeriod, 20);
    EXPECT_EQ(callback.Count("SetGetWeatherTimer"), 0);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

TEST_F(ExternalWeatherStation, TheConfigureDialogIsOnTopOnlyInToolBarMode) {
    const bool toolBar = Units::toolBarModeOn;
    for (const bool mode : {false, true}) {
        Units::toolBarModeOn = mode;
        DExternalWeatherConfigure dlg;
        bool onTop = !mode;
        RunModalWithScript(dlg, [&](DExternalWeatherConfigure& shown) {
            onTop = shown.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            shown.ClickButton(IDCANCEL);
        });
        EXPECT_EQ(onTop, mode);
    }
    Units::toolBarModeOn = toolBar;
}

QStringList Statuses(Dialog& dlg) {
    return {dlg.GetDlgItemText(DExternalWeatherSource::IDC_PERCEPTION_II_STATUS),
            dlg.GetDlgItemText(DExternalWeatherSource::IDC_THOMMEN_HM30_STATUS),
            dlg.GetDlgItemText(DExternalWeatherSource::IDC_AT_METEO_STATION_STATUS)};
}

TEST_F(ExternalWeatherStation, TheSourceDialogConnectsTheSelectedStation) {
    bool ran = false;
    DialogScript hook(DExternalWeatherSource::IDD, [&](Dialog& dlg) {
        ran = true;
        EXPECT_EQ(dlg.GetWindowText(), "External Weather Source");
        EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(dlg.GetCheckedRadioButton(3190, 3192), 0);
        EXPECT_EQ(Statuses(dlg), (QStringList{"Not Connected", "Not Connected", "Not Connected"}));
        dlg.ClickButton(DExternalWeatherSource::IDC_THOMMEN_HM30);
        dlg.ClickButton(DExternalWeatherSource::IDC_CONNECT);
        EXPECT_EQ(Statuses(dlg), (QStringList{"Not Connected", "Connected", "Not Connected"}));
        dlg.ClickButton(IDOK);
    });
    EXPECT_TRUE(driver.PopExternalWeatherSourceDlg());
    EXPECT_TRUE(ran);
    EXPECT_EQ(driver.externalStationKind, 1);
}

TEST_F(ExternalWeatherStation, TheSourceDialogOpensOnTheConnectedStation) {
    ASSERT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    DialogScript hook(DExternalWeatherSource::IDD, [](Dialog& dlg) {
        EXPECT_EQ(dlg.GetCheckedRadioButton(3190, 3192), DExternalWeatherSource::IDC_THOMMEN_HM30);
        EXPECT_EQ(Statuses(dlg), (QStringList{"Not Connected", "Connected", "Not Connected"}));
        // A kind without a registered station class: the connected one stays.
        dlg.ClickButton(DExternalWeatherSource::IDC_AT_METEO_STATION);
        dlg.ClickButton(DExternalWeatherSource::IDC_CONNECT);
        EXPECT_EQ(Statuses(dlg), (QStringList{"Not Connected", "Connected", "Not Connected"}));
        dlg.ClickButton(IDOK);
    });
    EXPECT_TRUE(driver.PopExternalWeatherSourceDlg());
    EXPECT_EQ(hook.Runs(), 1);
}

TEST_F(ExternalWeatherStation, TheSourceDialogAnswersWhetherAStationIsConnected) {
    DialogScript hook(DExternalWeatherSource::IDD, [](Dialog& dlg) { dlg.ClickButton(IDOK); });
    EXPECT_FALSE(driver.PopExternalWeatherSourceDlg());
    TestStation::finds = false;
    driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30);
    EXPECT_FALSE(driver.PopExternalWeatherSourceDlg());
}

TEST_F(ExternalWeatherStation, TheWeatherDisplayOpensOnlyForAConnectedStation) {
    int shown = 0;
    DialogScript hook(WeatherDisplayDlg::IDD, [&](Dialog& dlg) {
        ++shown;
        EXPECT_EQ(dlg.GetWindowText(), "Test Station");
        EXPECT_FALSE(dlg.GetDlgItem(WeatherDisplayDlg::IDC_SETTINGS)->isHidden());
        dlg.reject();
    });
    driver.ShowWeatherDisplay();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(BoxTexts(), QStringList{"No External Source connected!"});
    ASSERT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    driver.ShowWeatherDisplay();
    EXPECT_EQ(shown, 1);
}

TEST(AuxDataWeatherStationRecord, IsOneVersionByte) {
    using namespace RecordBytes;
    AuxDataWeatherStation station;
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { station.Serialize(ar); }), Byte(0));
    EXPECT_EQ(LoadBytes(Byte(3), [&](CArchive& ar) { station.Serialize(ar); }), 0);
    EXPECT_EQ(station.stationType, -1);
    EXPECT_FALSE(station.connected);
    EXPECT_FALSE(station.SearchAndConnect());
}

} // namespace
