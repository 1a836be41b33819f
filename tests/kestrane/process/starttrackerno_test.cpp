// The start-up process: the driver's start framed by the dialog's texts,
// and the notice about manually entered weather.
#include "support/kestrane/trackerprocesssupport.h"

#include "framework/ui/messagebox.h"
#include "kestrane/process/starttrackerno.h"

namespace {

using StartTrackerTest = TrackerProcessTest;

TEST_F(StartTrackerTest, StartsTheTrackerAndClosesWithOkWithoutANoticeForItsOwnWeather) {
    // UseSim hands back the simulator that sim then points to, so the weather source is in place
    // before the process runs.
    UseSim(5, false).weatherSource = TrackerLowLevel::weatherInternal;
    MessageBoxScript boxes;
    StartTrackerNO prototype;

    const Outcome outcome = Run(prototype);

    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    // Comparing the whole list also fails on any extra command, not just on a missing start.
    EXPECT_EQ(sim->commands, QStringList{QStringLiteral("StartTracker()")});
    EXPECT_TRUE(sim->GetTkrStatus().started);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    // The texts are looked up by the command during which they were recorded. If the command never
    // came, value() gives a default entry and the comparisons below fail.
    const DialogTexts& atStart = seen.value(QStringLiteral("StartTracker"));
    EXPECT_EQ(atStart.caption, QStringLiteral("Tracker Start Up"));
    EXPECT_EQ(atStart.prompt, QStringLiteral("\nStarting Tracker..."));
    EXPECT_EQ(atStart.status, QString());
    EXPECT_FALSE(atStart.doneShown);
    EXPECT_TRUE(stops.isEmpty());
}

TEST_F(StartTrackerTest, ATotalStationIsNamedSo) {
    // Only the noun differs from a tracker's start, and it has to change in both the caption and
    // the prompt.
    UseSim(24, false, true);
    StartTrackerNO prototype;

    EXPECT_EQ(Run(prototype).code, TkrProcessEndState::EndStateOk);

    const DialogTexts& atStart = seen.value(QStringLiteral("StartTracker"));
    EXPECT_EQ(atStart.caption, QStringLiteral("Total Station Start Up"));
    EXPECT_EQ(atStart.prompt, QStringLiteral("\nStarting Total Station..."));
}

TEST_F(StartTrackerTest, AFailedDriverStartEndsWithFailureAndNoNotice) {
    UseSim(5, false).refused << QStringLiteral("StartTracker");
    // Manual weather would call for a notice after a successful start, so the empty box list below
    // shows that the failure suppressed it.
    sim->weatherSource = TrackerLowLevel::weatherManual;
    MessageBoxScript boxes;
    StartTrackerNO prototype;

    const Outcome outcome = Run(prototype);

    // An operator's abort also closes the dialog with IDCANCEL; only the end code tells the two
    // apart.
    EXPECT_EQ(outcome.result, IDCANCEL);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_TRUE(stops.isEmpty());
}

// The notice in the current display units, with the time the values were set.
TEST_F(StartTrackerTest, ManualWeatherIsAnnouncedWithItsValuesBeforeTheDialogCloses) {
    UnitsGuard units;
    Units::tempunit = 1;  // F
    Units::pressunit = 2; // inHg
    UseSim(5, false).weatherSource = TrackerLowLevel::weatherManual;
    // The record holds Celsius and mmHg whatever the display units are: 21.5 * 1.8 + 32 = 70.7 F,
    // and 762 / 25.4 = 30.0 inHg.
    sim->manualWeather.SetTemperature(21.5f);
    sim->manualWeather.SetPressure(762.0f);
    sim->manualWeather.SetHumidity(45.0f);
    // The time is built as local time and the notice prints local time, so the expected text holds
    // in any time zone. It shows the month before the day.
    sim->manualWeather.SetTimeStamp(
        QDateTime(QDate(2026, 3, 7), QTime(8, 5, 9)).toSecsSinceEpoch());
    bool openAtNotice = false;
    // This runs while the notice is being answered, the one moment that can show the dialog is
    // still open; after Run it would be too late to look.
    MessageBoxScript boxes([&](const MessageBoxRecord&) {
        openAtNotice = held() && held()->GetDialog();
        return IDOK;
    });
    StartTrackerNO prototype;

    const Outcome outcome = Run(prototype);

    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_TRUE(openAtNotice);
    // An assertion that stops the test, because indexing an empty list below would be out of
    // range.
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONINFORMATION);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Weather set for Manual Input.\n"
                                                    "Values:\n"
                                                    "Temperature = 70.7 F\n"
                                                    "Pressure = 30.0 inHg\n"
                                                    "Humidity = 45.0 %\n"
                                                    "Set at 08:05:09 03/07/2026"));
}

TEST_F(StartTrackerTest, AManualRecordWithoutATimeOfSettingSaysSo) {
    UnitsGuard units;
    Units::tempunit = 0;
    Units::pressunit = 0;
    UseSim(5, false).weatherSource = TrackerLowLevel::weatherManual;
    // Zero means that no time was set: the notice prints dashes instead of the start of the epoch.
    // The other values stay as the simulator's record came, already in the units chosen above.
    sim->manualWeather.SetTimeStamp(0);
    MessageBoxScript boxes;
    StartTrackerNO prototype;

    Run(prototype);

    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Weather set for Manual Input.\n"
                                                    "Values:\n"
                                                    "Temperature = 20.0 C\n"
                                                    "Pressure = 760.0 mmHg\n"
                                                    "Humidity = 40.0 %\n"
                                                    "Set at --:--:-- --/--/----"));
}

TEST_F(StartTrackerTest, TrackersFourAndElevenGetTheShortNotice) {
    for (const int type : {4, 11}) {
        SCOPED_TRACE(type);
        UseSim(type, false).weatherSource = TrackerLowLevel::weatherManual;
        // Created anew in each pass, so the count of one below covers this tracker type alone.
        MessageBoxScript boxes;
        StartTrackerNO prototype;

        EXPECT_EQ(Run(prototype).code, TkrProcessEndState::EndStateOk);

        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  QStringLiteral("Weather set for Manual Input.\n\nDouble click weather traffic "
                                 "light, or go to Devices>>Weather to change."));
        EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONINFORMATION);
    }
}

TEST_F(StartTrackerTest, TheOperatorsAbortDuringTheDriverStartEndsItWithCodeThree) {
    UseSim(5, false).weatherSource = TrackerLowLevel::weatherManual;
    // The click is requested from inside the driver's start command, so the abort arrives while
    // the start is still under way.
    onCommand = [this](const QString&) { ClickSoon(IDCANCEL); };
    MessageBoxScript boxes;
    StartTrackerNO prototype;

    const Outcome outcome = Run(prototype);

    EXPECT_EQ(outcome.result, IDCANCEL);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateUserAbort);
    // Exactly one stop, carrying the abort's code; the runs that succeed or fail by themselves
    // leave this list empty.
    EXPECT_EQ(stops, QList<int>{TkrProcessEndState::EndStateUserAbort});
    EXPECT_FALSE(sim->GetTkrStatus().started);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

} // namespace
