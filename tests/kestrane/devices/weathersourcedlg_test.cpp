/*
 * Tests the weather source dialog and the wrapper's WeatherSetUp against a fake driver that
 * records its calls. The dialog is given only the wrapper, so what it shows and changes passes
 * through there to the current SourceDriver. Tests of the dialog alone open it with Run, while
 * those of WeatherSetUp register a DialogScript first, because the wrapper opens the dialog
 * itself. Driver state is set before the dialog opens, and results are read from the call list,
 * the message boxes and the owner's counters.
 */
#include "kestrane/core/weathersourcedlg.h"

#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "support/dialogdriver.h"
#include "support/kestrane/testowner.h"
#include "ulvo/newcolorstatic.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

using Dlg = WeatherSourceDlg;

// A driver that takes or refuses a weather source as the test says and
// records the settings dialogs it is asked to open.
class SourceDriver : public TrackerLowLevel {
public:
    using TrackerLowLevel::TrackerLowLevel;
    // The call is recorded before the decision, so a refused one is in the list as well.
    // Acceptance alone changes weatherSource, and refusal alone writes error, which may be empty.
    bool SetWeatherSource(int& kind, QString& error) override {
        calls << QStringLiteral("SetWeatherSource %1").arg(kind);
        if (!accepts) {
            error = refusal;
            return false;
        }
        weatherSource = kind;
        return true;
    }
    void PopWeatherManualInputDlg() override { calls << QStringLiteral("manual"); }
    void PopMeteoStationDlg() override { calls << QStringLiteral("meteo"); }
    // Numbers are recorded in Qt's default form, so 750.0 reads as 750. The message is added only
    // on success, so the owner's reports show whether the weather was applied.
    bool SetWeather(const double& temperature, const double& pressure, const double& humidity,
                    QStringList& messages) override {
        calls << QStringLiteral("SetWeather %1 %2 %3").arg(temperature).arg(pressure).arg(humidity);
        if (!weatherApplies)
            return false;
        messages << QStringLiteral("Refractive Index Set!");
        return true;
    }

    // These settings belong to one driver: each replacement accepts everything again and starts
    // with an empty call list.
    bool accepts = true;
    bool weatherApplies = true;
    QString refusal;
    QStringList calls;
};

class WeatherSourceDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        wrapper.SetOwner(&owner);
        UseDriverOfType(5);
    }
    // The factory keeps a second pointer to the driver it returns, so that tests can reach it
    // behind the wrapper. A pointer copied before this call no longer names the driver in use.
    void UseDriverOfType(int trackerType) {
        wrapper.ReplaceDriver(
            [this](TrackerLLCallBack* callback) {
                driver = new SourceDriver(callback);
                return driver;
            },
            trackerType);
    }
    // The markers shown, by row.
    static QList<bool> Markers(const Dlg& dlg) {
        // isHidden tells whether the control itself is hidden, while isVisible would also depend
        // on its parent window being shown.
        return {!dlg.GetDlgItem(Dlg::IDC_MANUAL_ACTIVE)->isHidden(),
                !dlg.GetDlgItem(Dlg::IDC_INTERNAL_ACTIVE)->isHidden(),
                !dlg.GetDlgItem(Dlg::IDC_EXTERNAL_ACTIVE)->isHidden()};
    }
    // Each call builds a new dialog, which picks up the driver's state afresh. The ran flag fails
    // a test whose script never started, since the checks inside it would otherwise be skipped
    // unnoticed.
    template <class Fn> int Run(Fn script) {
        Dlg dlg(&wrapper);
        bool ran = false;
        const int result = RunModalWithScript(dlg, script, &ran);
        EXPECT_TRUE(ran);
        return result;
    }

    // Declared before the wrapper, which is given its address, so that it is destroyed after it.
    TestOwner owner;
    TrackerWrapper wrapper;
    SourceDriver* driver = nullptr;
};

// Sources 0, 1 and 2 each select one radio button and show one marker. Source 3, the lost station,
// selects nothing and puts up the status text; an unknown number such as 7 leaves everything
// blank.
TEST_F(WeatherSourceDlgTest, OpensOnTheDriversSourceWithItsMarker) {
    const struct {
        int source;
        int radio; // 0 for none
        QList<bool> markers;
        const char* status;
    } cases[] = {
        {0, Dlg::IDC_MANUAL, {true, false, false}, ""},
        {1, Dlg::IDC_INTERNAL, {false, true, false}, ""},
        {2, Dlg::IDC_EXTERNAL, {false, false, true}, ""},
        {3, 0, {false, false, false}, "Weather Station Malfunction"},
        {7, 0, {false, false, false}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        driver->weatherSource = c.source;
        const int result = Run([&](Dlg& shown) {
            EXPECT_EQ(shown.GetDialogId(), 3010);
            EXPECT_EQ(shown.GetWindowText(), QStringLiteral("Weather Source/Settings"));
            EXPECT_EQ(shown.GetCheckedRadioButton(Dlg::IDC_MANUAL, Dlg::IDC_EXTERNAL), c.radio);
            EXPECT_EQ(Markers(shown), c.markers);
            EXPECT_EQ(shown.GetDlgItemText(Dlg::IDC_STATUS), QString::fromLatin1(c.status));
            // The cast relies on the status control being a NewColorStatic. Red is expected even
            // when the text is empty.
            EXPECT_EQ(
                static_cast<NewColorStatic*>(shown.GetDlgItem(Dlg::IDC_STATUS))->GetTextColor(),
                QColor(255, 0, 0));
            shown.ClickButton(IDOK);
        });
        EXPECT_EQ(result, IDOK);
    }
}

TEST_F(WeatherSourceDlgTest, SetAsActiveSourceMarksTheNewSourceAndOpensItsSettings) {
    // Source 3 opens the dialog with the malfunction text up, so the test also sees that text
    // cleared. The driver is asked first, and the settings open after that.
    driver->weatherSource = 3;
    Run([&](Dlg& shown) {
        shown.CheckRadioButton(Dlg::IDC_MANUAL, Dlg::IDC_EXTERNAL, Dlg::IDC_MANUAL);
        ASSERT_TRUE(shown.ClickButton(Dlg::IDC_SET_ACTIVE));
        EXPECT_EQ(driver->calls, QStringList({"SetWeatherSource 0", "manual"}));
        EXPECT_EQ(driver->weatherSource, 0);
        EXPECT_EQ(Markers(shown), QList<bool>({true, false, false}));
        EXPECT_EQ(shown.GetDlgItemText(Dlg::IDC_STATUS), QString());
        shown.ClickButton(IDCANCEL);
    });
}

// Selection and marker part ways here: the radio button moves to manual while the marker stays on
// internal, the source the driver still has. A refusal with text gives one box, an empty one gives
// none.
TEST_F(WeatherSourceDlgTest, ARefusedSourceKeepsTheOldMarkersAndReportsTheDriversText) {
    for (const QString& refusal : {QStringLiteral("Station not answering"), QString()}) {
        SCOPED_TRACE(refusal.toStdString());
        driver->weatherSource = 1;
        driver->accepts = false;
        driver->refusal = refusal;
        driver->calls.clear();
        // Made anew in each round, so the box count covers that round alone.
        const MessageBoxScript boxes;
        Run([&](Dlg& shown) {
            shown.CheckRadioButton(Dlg::IDC_MANUAL, Dlg::IDC_EXTERNAL, Dlg::IDC_MANUAL);
            ASSERT_TRUE(shown.ClickButton(Dlg::IDC_SET_ACTIVE));
            EXPECT_EQ(Markers(shown), QList<bool>({false, true, false}));
            shown.ClickButton(IDCANCEL);
        });
        // The settings of the selection still open.
        EXPECT_EQ(driver->calls, QStringList({"SetWeatherSource 0", "manual"}));
        EXPECT_EQ(driver->weatherSource, 1);
        if (refusal.isEmpty()) {
            EXPECT_TRUE(boxes.Boxes().isEmpty());
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1);
            EXPECT_EQ(boxes.Boxes()[0].text, refusal);
            EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONEXCLAMATION);
        }
    }
}

TEST_F(WeatherSourceDlgTest, NothingSelectedSetsNothing) {
    // With source 3 no radio button is selected on opening, so both buttons are pressed with
    // nothing to act on.
    driver->weatherSource = 3;
    Run([&](Dlg& shown) {
        ASSERT_TRUE(shown.ClickButton(Dlg::IDC_SET_ACTIVE));
        ASSERT_TRUE(shown.ClickButton(Dlg::IDC_EDIT_SETTINGS));
        shown.ClickButton(IDCANCEL);
    });
    EXPECT_TRUE(driver->calls.isEmpty());
    EXPECT_EQ(driver->weatherSource, 3);
}

TEST_F(WeatherSourceDlgTest, EditSettingsOpensTheSelectedSourcesDialog) {
    const struct {
        int radio;
        QStringList calls;
        int boxes;
    } cases[] = {
        {Dlg::IDC_MANUAL, {"manual"}, 0},
        {Dlg::IDC_INTERNAL, {"meteo"}, 0},
        // The wrapper's weather display: the driver has no station to show.
        {Dlg::IDC_EXTERNAL, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        // The active source is external in every round, so the dialog that opens must follow the
        // radio button. The exact call list also shows that editing doesn't switch the source.
        driver->weatherSource = TrackerLowLevel::weatherExternal;
        driver->calls.clear();
        const MessageBoxScript boxes;
        Run([&](Dlg& shown) {
            shown.CheckRadioButton(Dlg::IDC_MANUAL, Dlg::IDC_EXTERNAL, c.radio);
            ASSERT_TRUE(shown.ClickButton(Dlg::IDC_EDIT_SETTINGS));
            shown.ClickButton(IDCANCEL);
        });
        EXPECT_EQ(driver->calls, c.calls);
        ASSERT_EQ(boxes.Boxes().size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("No External Source connected!"));
        }
    }
}

TEST_F(WeatherSourceDlgTest, KeepsItsWindowRectangle) {
    Run([&](Dlg& shown) {
        shown.resize(480, 360);
        // Lets pending window events through before OK closes the dialog, as the stored size is
        // compared afterwards.
        QApplication::processEvents();
        shown.ClickButton(IDOK);
    });
    const QRect stored = AppSettings::GetValue(QStringLiteral("windows"),
                                               QStringLiteral("kestrane_weathersourcedlg"))
                             .toRect();
    EXPECT_EQ(stored.size(), QSize(480, 360));
}

// WeatherSetUp on the wrapper: the dialog, then the manual values applied.
TEST_F(WeatherSourceDlgTest, WeatherSetUpAppliesTheManualValuesAfterOK) {
    driver->weatherSource = TrackerLowLevel::weatherManual;
    driver->manualWeather.SetTemperature(21.5f);
    driver->manualWeather.SetPressure(750.0f);
    driver->manualWeather.SetHumidity(45.0f);
    const DialogScript ok(Dlg::IDD, [](Dialog& shown) { shown.ClickButton(IDOK); });
    wrapper.WeatherSetUp();
    EXPECT_EQ(ok.Runs(), 1);
    // A single entry: OK applies the weather without setting the source again.
    EXPECT_EQ(driver->calls, QStringList({"SetWeather 21.5 750 45"}));
    EXPECT_EQ(owner.messenger.CallsOf("OnReportDataAvailable"),
              QStringList({"OnReportDataAvailable([Refractive Index Set!])"}));
    EXPECT_EQ(owner.Count("OnSmallAuxLightYellow"), 1);
}

TEST_F(WeatherSourceDlgTest, WeatherSetUpThatCannotApplyMarksTheSourceFailed) {
    driver->weatherApplies = false;
    const MessageBoxScript boxes;
    const DialogScript ok(Dlg::IDD, [](Dialog& shown) { shown.ClickButton(IDOK); });
    wrapper.WeatherSetUp();
    // The test sets no manual values, so the driver's initial 20, 760 and 40 go out. After the
    // failure the wrapper sets source 3, which the driver stores because accepts is still true.
    EXPECT_EQ(driver->calls, QStringList({"SetWeather 20 760 40", "SetWeatherSource 3"}));
    EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherExternalLost);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Could not Set Weather Source.\nEnsure connections, etc."));
    EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONEXCLAMATION);
    EXPECT_EQ(owner.messenger.Count("OnReportDataAvailable"), 0);
    EXPECT_EQ(owner.Count("OnSmallAuxLightRed"), 1);
}

// On tracker type 4 even OK applies nothing, so the outcome equals that of a cancel on type 5.
TEST_F(WeatherSourceDlgTest, WeatherSetUpAppliesNothingAfterCancelOrOnTrackerType4) {
    const struct {
        const char* name;
        int trackerType;
        int button;
    } cases[] = {{"cancel", 5, IDCANCEL}, {"type 4", 4, IDOK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseDriverOfType(c.trackerType);
        const DialogScript close(Dlg::IDD, [&](Dialog& shown) { shown.ClickButton(c.button); });
        wrapper.WeatherSetUp();
        EXPECT_EQ(close.Runs(), 1);
        EXPECT_TRUE(driver->calls.isEmpty());
    }
    // One owner serves both rounds, so a sum of 0 rules out either light in each of them.
    EXPECT_EQ(owner.Count("OnSmallAuxLightRed") + owner.Count("OnSmallAuxLightGreen"), 0);
}

TEST_F(WeatherSourceDlgTest, WeatherSetUpFlagsTheDriverWhileItRunsOnEveryWayOut) {
    // The refused case puts up a message box, so this has to be in place before the loop.
    const MessageBoxScript boxes;
    const struct {
        const char* name;
        int trackerType;
        int button;
        bool weatherApplies;
    } cases[] = {
        {"cancel", 5, IDCANCEL, true},
        {"OK on tracker type 4", 4, IDOK, true},
        {"OK, applied", 5, IDOK, true},
        {"OK, refused by the tracker", 5, IDOK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseDriverOfType(c.trackerType);
        // Set after the replacement, because a new driver starts with true.
        driver->weatherApplies = c.weatherApplies;
        EXPECT_FALSE(driver->IsWeatherSetUpInProgress());
        // Starts as false, so the check below also fails if the script never runs. The flag must
        // be up while the dialog is open and down again after each outcome.
        bool flaggedWhileOpen = false;
        const DialogScript close(Dlg::IDD, [&](Dialog& shown) {
            flaggedWhileOpen = driver->IsWeatherSetUpInProgress();
            shown.ClickButton(c.button);
        });
        wrapper.WeatherSetUp();
        EXPECT_EQ(close.Runs(), 1);
        EXPECT_TRUE(flaggedWhileOpen);
        EXPECT_FALSE(driver->IsWeatherSetUpInProgress());
    }
}

} // namespace
