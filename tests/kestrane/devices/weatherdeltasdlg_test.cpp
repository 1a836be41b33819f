/*
 * Drives the window that sets a stored weather reading beside the current one and shows the
 * difference. The wrapper supplies the driver and keeps the stored reading, which is taken when
 * the window opens and again on a reset. Each timer tick takes a fresh reading and fills five
 * rows: source, time and three values. Most tests change the driver's manual weather while the
 * window is open and call the timer handler themselves, and one waits for the real timer.
 */
#include "kestrane/core/weatherdeltasdlg.h"

#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/devices/tkrweatherparams.h"
#include "support/dialogdriver.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Dlg = WeatherDeltasDlg;

// The stamp is built from local time, because the window shows local clock times. The expected
// texts then hold in any time zone.
qint64 LocalSeconds(int day, int hour, int minute, int second) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute, second)).toSecsSinceEpoch();
}

void SetManual(WeatherMan& weather, float t, float p, float h, qint64 stamp) {
    weather.SetTemperature(t);
    weather.SetPressure(p);
    weather.SetHumidity(h);
    weather.SetTimeStamp(stamp);
}

// Units are process-wide: every test leaves them as it found them.
class WeatherDeltasDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old units must be saved before the next two lines overwrite them.
        units = {Units::tempunit, Units::pressunit};
        Units::tempunit = 1;  // F
        Units::pressunit = 2; // inHg
        // The wrapper keeps ownership of the driver, and the test only borrows the pointer.
        driver = wrapper.GetDriver();
        driver->weatherSource = TrackerLowLevel::weatherManual;
        // Ten seconds before midnight lets a later reading fall on the next day, which the time
        // delta has to bridge.
        SetManual(driver->manualWeather, 20.0f, 760.0f, 40.0f, LocalSeconds(14, 23, 59, 50));
    }
    void TearDown() override {
        Units::tempunit = units.first;
        Units::pressunit = units.second;
    }
    template <class Fn> void Run(Fn script) {
        Dlg dlg(&wrapper);
        // Without this flag a script that never ran would pass, since its checks would never be
        // reached.
        bool ran = false;
        RunModalWithScript(dlg, script, &ran);
        EXPECT_TRUE(ran);
    }
    static QStringList Row(const Dlg& dlg, int row) {
        QStringList cells;
        for (int column = 0; column < dlg.GetList()->GetColumnCount(); ++column)
            cells << dlg.GetList()->GetItemText(row, column);
        return cells;
    }
    static QColor TextColour(const Dlg& dlg, int row, int column) {
        QColor text;
        QColor background;
        QFont font;
        // The list fills the three arguments and returns whether the cell exists. The cells asked
        // for here all have a white background, so only the text colour is handed back.
        EXPECT_TRUE(dlg.GetList()->GetItemCustomDrawSpecs(row, column, text, background, font));
        EXPECT_EQ(background, QColor(Qt::white));
        return text;
    }

    TrackerWrapper wrapper;
    TrackerLowLevel* driver = nullptr;
    std::pair<int, int> units;
};

TEST_F(WeatherDeltasDlgTest, OpensWithTheStoredReadingTakenAndAnEmptyList) {
    Run([&](Dlg& shown) {
        EXPECT_EQ(shown.GetDialogId(), 3030);
        EXPECT_EQ(shown.GetWindowText(), QStringLiteral("Weather Values/Deltas"));
        FancyList* list = shown.GetList();
        ASSERT_EQ(list->GetColumnCount(), 5);
        const QStringList titles = {"", "Initial", "Current", "Delta", "Units"};
        for (int column = 0; column < 5; ++column) {
            EXPECT_EQ(list->horizontalHeaderItem(column)->text(), titles[column]);
            EXPECT_EQ(list->columnWidth(column), 80);
            EXPECT_TRUE(list->horizontalHeaderItem(column)->textAlignment() & Qt::AlignHCenter);
        }
        EXPECT_EQ(list->GetExtendedStyle(),
                  FancyList::kGridLines | FancyList::kHeaderDragDrop | FancyList::kFlatScrollBars);
        EXPECT_EQ(list->GetItemCount(), 0);
        // The period is in milliseconds and is set as soon as the window is open, before the first
        // tick.
        EXPECT_EQ(shown.UpdatePeriod(), 2000);
        shown.ClickButton(IDOK);
    });
    // The dialog is gone by now, so this shows that the opening reading is kept in the wrapper and
    // not just in the window.
    const TkrWeatherParams stored = wrapper.GetWeatherParams();
    EXPECT_EQ(stored.GetSource(), QStringLiteral("Manually Input Values"));
    EXPECT_EQ(stored.weather.GetTimeStamp(), LocalSeconds(14, 23, 59, 50));
}

// "Manually Input Values" and "Temperature" are wider than a column's 80.
TEST_F(WeatherDeltasDlgTest, EveryTitleAndCellIsWhole) {
    Run([&](Dlg& shown) {
        // The tick fills the rows, and only then are there cells to make a column wider than its
        // first width.
        shown.OnTimer(Dlg::kUpdateTimer);
        FancyList* list = shown.GetList();
        ASSERT_EQ(list->GetItemCount(), 5);
        for (int column = 0; column < list->GetColumnCount(); ++column) {
            SCOPED_TRACE(column);
            EXPECT_GE(list->columnWidth(column), 80);
            EXPECT_GE(list->columnWidth(column), list->horizontalHeader()->sectionSizeHint(column));
            // The cast reaches sizeHintForColumn through the base class, where it is public. Table
            // views declare their override protected.
            EXPECT_GE(list->columnWidth(column),
                      static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(column));
        }
        shown.ClickButton(IDOK);
    });
}

TEST_F(WeatherDeltasDlgTest, EachTickComparesAFreshReadingWithTheStoredOne) {
    Run([&](Dlg& shown) {
        // Twenty seconds later, past midnight.
        SetManual(driver->manualWeather, 21.5f, 762.54f, 45.5f, LocalSeconds(15, 0, 0, 10));
        // In Fahrenheit 20.0 becomes 68.0 and 21.5 becomes 70.7. Divided by 25.4, 760 mmHg gives
        // 29.9213 inHg and 762.54 gives 30.0213. The differences are taken between converted
        // values, so the 32 degree offset drops out and 2.7 remains.
        shown.OnTimer(Dlg::kUpdateTimer);
        ASSERT_EQ(shown.GetList()->GetItemCount(), 5);
        const QString manual = QStringLiteral("Manually Input Values");
        EXPECT_EQ(Row(shown, 0), QStringList({"Source", manual, manual, "", ""}));
        EXPECT_EQ(Row(shown, 1),
                  QStringList({"Time", "23:59:50", "00:00:10", "00:00:20", "H:M:S"}));
        EXPECT_EQ(Row(shown, 2), QStringList({"Temperature", "68.0000", "70.7000", "2.7000", "F"}));
        EXPECT_EQ(Row(shown, 3), QStringList({"Pressure", "29.9213", "30.0213", "0.1000", "inHg"}));
        EXPECT_EQ(Row(shown, 4),
                  QStringList({"Humidity", "40.0000", "45.5000", "5.5000", "Pct. Rel."}));
        EXPECT_EQ(shown.UpdatePeriod(), 2000);
        shown.ClickButton(IDOK);
    });
}

TEST_F(WeatherDeltasDlgTest, TimeDeltasAreHoursModuloADayMinutesAndSeconds) {
    const qint64 start = LocalSeconds(14, 23, 59, 50);
    // Whole days are dropped: 25 hours is 90000 seconds and shows as 01:00:00. A negative
    // difference is formatted from its size with the sign in front, so two seconds back gives
    // -00:00:02. A zero stamp on either side means there is no time to compare.
    const struct {
        qint64 from;
        qint64 to;
        const char* text;
    } cases[] = {
        {start, start + 20, "00:00:20"},
        {start, start + 25 * 3600, "01:00:00"},
        {start, start + 3599, "00:59:59"},
        {start, start, "00:00:00"},
        {start, start - 2, "-00:00:02"},
        {0, start, "--:--:--"},
        {start, 0, "--:--:--"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Dlg::TimeDeltaText(c.from, c.to), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(Dlg::TimeText(start), QStringLiteral("23:59:50"));
    EXPECT_EQ(Dlg::TimeText(0), QStringLiteral("--:--:--"));
}

TEST_F(WeatherDeltasDlgTest, ValuesAReadingDoesNotHoldAreGreyed) {
    Run([&](Dlg& shown) {
        // The source is lost only after the window has opened, so the stored reading stays whole
        // and just the current one fails.
        driver->weatherSource = TrackerLowLevel::weatherExternalLost;
        shown.OnTimer(Dlg::kUpdateTimer);
        ASSERT_EQ(shown.GetList()->GetItemCount(), 5);
        EXPECT_EQ(shown.GetList()->GetItemText(0, 2), QStringLiteral("Could Not Read!"));
        EXPECT_EQ(shown.GetList()->GetItemText(1, 2), QStringLiteral("--:--:--"));
        const QColor grey(0x78, 0x78, 0x78);
        for (int row = 0; row < 5; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(TextColour(shown, row, 0), QColor(Qt::black));
            EXPECT_EQ(TextColour(shown, row, 1), QColor(Qt::black));
            // Source and time report the failure in their own text and stay black. Only
            // temperature, pressure and humidity, rows 2 to 4, turn grey, and the delta column
            // does not follow them.
            EXPECT_EQ(TextColour(shown, row, 2), row >= 2 ? grey : QColor(Qt::black));
            EXPECT_EQ(TextColour(shown, row, 3), QColor(Qt::black));
        }
        QColor text;
        QColor background;
        QFont font;
        // Rows run from 0 to 4, so row 5 lies past the end and must be refused.
        EXPECT_FALSE(shown.GetList()->GetItemCustomDrawSpecs(5, 1, text, background, font));
        shown.ClickButton(IDOK);
    });
}

TEST_F(WeatherDeltasDlgTest, ResetInitialTakesANewStoredReading) {
    Run([&](Dlg& shown) {
        // The weather changes after the opening reading was stored. Without the reset the initial
        // temperature would still be 68.0 and not 77.0, which is 25 degrees in Fahrenheit.
        SetManual(driver->manualWeather, 25.0f, 750.0f, 30.0f, LocalSeconds(15, 1, 0, 0));
        ASSERT_TRUE(shown.ClickButton(Dlg::IDC_RESET_INITIAL));
        EXPECT_EQ(shown.UpdatePeriod(), 2000);
        shown.OnTimer(Dlg::kUpdateTimer);
        EXPECT_EQ(Row(shown, 2), QStringList({"Temperature", "77.0000", "77.0000", "0.0000", "F"}));
        EXPECT_EQ(Row(shown, 1)[3], QStringLiteral("00:00:00"));
        shown.ClickButton(IDOK);
    });
    EXPECT_EQ(wrapper.GetWeatherParams().weather.GetTemperature(), 25.0f);
}

TEST_F(WeatherDeltasDlgTest, TheTimerRefreshesUntilTheWindowCloses) {
    Dlg dlg(&wrapper);
    QSize atClose;
    RunModalWithScript(dlg, [&](Dlg& shown) {
        // Here the real timer does the work: 3000 ms leaves room for one period of 2000 ms and
        // some delay.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.GetList()->GetItemCount() == 5; }, 3000));
        // A size other than the default is needed, or the stored placement could match without
        // having been saved from this window.
        shown.resize(shown.width() + 40, 300);
        // The resize has to be handled before the size is noted down for the comparison.
        QApplication::processEvents();
        atClose = shown.size();
        shown.ClickButton(IDOK);
    });
    // A period of zero means that closing has stopped the timer.
    EXPECT_EQ(dlg.UpdatePeriod(), 0);
    const QRect stored = AppSettings::GetValue(QStringLiteral("windows"),
                                               QStringLiteral("kestrane_WeatherDeltasDlg"))
                             .toRect();
    EXPECT_EQ(atClose.height(), 300);
    EXPECT_EQ(stored.size(), atClose);
}

TEST_F(WeatherDeltasDlgTest, TheWrapperShowsItModally) {
    int rows = -1;
    // The script must be in place before the wrapper is called, because that call is modal and
    // returns only when the dialog has closed. The dialog id is what makes the cast below hold.
    const DialogScript script(Dlg::IDD, [&](Dialog& shown) {
        auto& deltas = static_cast<Dlg&>(shown);
        deltas.OnTimer(Dlg::kUpdateTimer);
        rows = deltas.GetList()->GetItemCount();
        shown.ClickButton(IDOK);
    });
    wrapper.ShowCurrentWeatherInfoAndDeltas();
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(rows, 5);
}

} // namespace
