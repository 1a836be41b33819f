// The progress dialog: its indicators, the coloured status line, tool-bar
// mode, its rectangle and its buttons.
#include "support/kestrane/processtestsupport.h"

#include "framework/clock.h"
#include "framework/fiber.h"
#include "framework/grid/gridtypes.h"
#include "framework/settings.h"
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/dialogs/colortext.h"
#include "support/paintedtexts.h"
#include "support/pumpuntil.h"
#include "ulvo/ulvolang.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRect>
#include <QSlider>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using DProgRunTest = ProcessFixture;

// The cast gives null for a control of another class, and callers use the result without a check,
// so these tests rely on the busy indicator being a QSlider.
QSlider* Slider(const DProg& dialog) {
    return qobject_cast<QSlider*>(dialog.GetDlgItem(DProg::IDC_BUSY_SLIDER));
}

QProgressBar* Bar(const DProg& dialog, int id) {
    return qobject_cast<QProgressBar*>(dialog.GetDlgItem(id));
}

// isHidden reports the control's own hide state, so it works while the dialog itself has never
// been shown. isVisible would be false for every child of an unshown dialog and could not tell the
// cases apart.
bool Hidden(const DProg& dialog, int id) {
    return dialog.GetDlgItem(id)->isHidden();
}

TEST(DProgTest, TheBusySliderClimbsFromTwelveToTwentyFourThenFallsToZeroAndTurns) {
    DProg dialog(nullptr, nullptr);
    ASSERT_TRUE(Hidden(dialog, DProg::IDC_BUSY_SLIDER));

    dialog.StartBusyIndicator();

    EXPECT_FALSE(Hidden(dialog, DProg::IDC_BUSY_SLIDER));
    EXPECT_TRUE(Hidden(dialog, DProg::IDC_PROGRESS));
    EXPECT_TRUE(Hidden(dialog, DProg::IDC_RANGE_LOW));
    EXPECT_TRUE(Hidden(dialog, DProg::IDC_COUNT));
    // The value right after StartBusyIndicator is recorded before any tick, so the list ends up
    // with 39 entries: this one and 38 from the loop.
    QList<int> positions{Slider(dialog)->value()};
    for (int tick = 0; tick < 38; ++tick) {
        // The timer handler is called directly, so each pass is exactly one step and no event loop
        // or real time is involved.
        dialog.OnTimer(DProg::kBusyTimer);
        positions.append(Slider(dialog)->value());
    }
    QList<int> expected;
    for (int p = 12; p <= 24; ++p)
        expected.append(p);
    // The turning points appear once each: 12 to 24 gives 13 values, 23 down to 0 gives 24, and
    // the closing 1 and 2 show the climb beginning again, 39 in all.
    for (int p = 23; p >= 0; --p)
        expected.append(p);
    expected.append({1, 2});
    EXPECT_EQ(positions, expected);
}

TEST(DProgTest, ARangeHidesDoneAndShowsItsLowEndAndTheCount) {
    DProg dialog(nullptr, nullptr);
    dialog.StartBusyIndicator();
    // Progress given before any range must leave the count empty. The same call after
    // SetProgressRange fills it, which shows that the range is what turns the count on.
    dialog.SetProgress(5);
    EXPECT_EQ(dialog.GetDlgItemText(DProg::IDC_COUNT), QString());

    // The upper end comes first and the lower end second: 50 becomes the bar's maximum and 0 the
    // text of the low label.
    dialog.SetProgressRange(50, 0);
    dialog.SetProgress(17);

    EXPECT_TRUE(Hidden(dialog, IDOK));
    EXPECT_TRUE(Hidden(dialog, DProg::IDC_BUSY_SLIDER));
    EXPECT_FALSE(Hidden(dialog, DProg::IDC_PROGRESS));
    EXPECT_EQ(dialog.GetDlgItemText(DProg::IDC_RANGE_LOW), QStringLiteral("0"));
    EXPECT_EQ(dialog.GetDlgItemText(DProg::IDC_COUNT), QStringLiteral("17"));
    EXPECT_EQ(Bar(dialog, DProg::IDC_PROGRESS)->maximum(), 50);
    EXPECT_EQ(Bar(dialog, DProg::IDC_PROGRESS)->value(), 17);
}

// A processor that sends a projection plane wants "Done [F5]" while a range runs.
class PlaneProcessor : public UBProcessor {
public:
    PlaneProcessor() : UBProcessor(false, false, 0.0) {}
    // The flag is read at each call, so a test can set it after construction, as long as it does
    // so before the process asks.
    bool OpSetToSendProjectionPlane() override { return sendsPlane; }
    void OnMeasuring() override { ++measuring; }
    void OnWaitingForMove() override { ++waitingForMove; }
    void OnRequestMeasureDuringUpdate() override { ++measureRequests; }
    bool sendsPlane = false;
    int measuring = 0;
    int waitingForMove = 0;
    int measureRequests = 0;
};

TEST(DProgTest, TheProcessShowsDoneAgainWhenItsProcessorSendsAProjectionPlane) {
    for (const bool plane : {false, true}) {
        SCOPED_TRACE(plane);
        DProg dialog(nullptr, nullptr);
        Probe probe;
        TestProcess process(&probe);
        PlaneProcessor processor;
        processor.sendsPlane = plane;
        // Processor and dialog are both attached before the range is set, because SetProgressRange
        // is the call under test and its effect on Done depends on the two together.
        process.SetProcessor(&processor);
        process.SetDialog(&dialog);

        EXPECT_TRUE(process.SetProgressRange(50, 0));

        // Done is hidden exactly when no plane is sent. The progress bar appears either way, so
        // the processor's answer changes only the button here.
        EXPECT_EQ(Hidden(dialog, IDOK), !plane);
        EXPECT_FALSE(Hidden(dialog, DProg::IDC_PROGRESS));
    }
}

TEST(DProgTest, SuppressedBufferDisplayKeepsTheBufferBarAndLabelHidden) {
    for (const bool suppress : {true, false}) {
        SCOPED_TRACE(suppress);
        DProg dialog(nullptr, nullptr);
        // Suppression is set before any buffer value arrives; both calls below would otherwise
        // bring their controls into view, as the second round shows.
        dialog.SetSuppressBufferDisplay(suppress);

        // The arguments are position, upper end and lower end: 7 is read back as the value and 2
        // as the minimum.
        dialog.SetBufferProgress(7, 20, 2);
        dialog.SetBufferText(QStringLiteral("7 buffered"));

        EXPECT_EQ(Hidden(dialog, DProg::IDC_BUFFER_PROGRESS), suppress);
        EXPECT_EQ(Hidden(dialog, DProg::IDC_BUFFER_TEXT), suppress);
        if (!suppress) {
            EXPECT_EQ(Bar(dialog, DProg::IDC_BUFFER_PROGRESS)->value(), 7);
            EXPECT_EQ(Bar(dialog, DProg::IDC_BUFFER_PROGRESS)->minimum(), 2);
            EXPECT_EQ(dialog.GetDlgItemText(DProg::IDC_BUFFER_TEXT), QStringLiteral("7 buffered"));
        }
    }
}

// A scan reports its buffer after every point: the bar takes the first value
// at once, holds later ones back until its interval has passed on the clock,
// and then shows the last one given, by its timer or with the next value.
TEST(DProgTest, BufferBarShowsItsLastValueAtMostOncePerInterval) {
    quint32 now = 5000;
    // The clock now reads this local, so time stands still at 5000 until the test moves it. The
    // lambda holds a reference, so the source must be removed before the local goes.
    Clock::SetTickSource([&now] { return now; });
    DProg dialog(nullptr, nullptr);
    QProgressBar* bar = Bar(dialog, DProg::IDC_BUFFER_PROGRESS);

    dialog.SetBufferProgress(1, 100, 0);
    EXPECT_EQ(bar->value(), 1);
    EXPECT_FALSE(Hidden(dialog, DProg::IDC_BUFFER_PROGRESS));
    // All 49 calls happen at tick 5000, inside the interval opened by the first value, so the bar
    // must still read 1 afterwards.
    for (int pos = 2; pos <= 50; ++pos)
        dialog.SetBufferProgress(pos, 100, 0);
    EXPECT_EQ(bar->value(), 1);
    // Pumping lets the dialog's timer run. The fake clock has not moved, so it is the timer alone
    // that brings out 50, the last value held back, with the ones between never required to show.
    EXPECT_TRUE(PumpUntil([&] { return bar->value() == 50; }));

    // With a full interval passed on the clock, the next value is shown inside the call itself,
    // with no pumping, and its new maximum of 200 comes with it.
    now += DProg::kBufferBarIntervalMs;
    dialog.SetBufferProgress(0, 200, 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->maximum(), 200);
    // The checks above are all EXPECT, which do not leave the function on failure, so this reset
    // is reached. An ASSERT added before it could leave the clock reading a dead local.
    Clock::SetTickSource({});
}

// One row per status: the setter to call and the exact text and colour it must give. Leading
// spaces in the text are compared too, so changing the padding breaks the row.
struct StatusCase {
    const char* name;
    std::function<void(DProg&)> set;
    QString text;
    COLORREF colour;
};

TEST(DProgTest, TheColouredStatusLineShowsEachStatusInItsColour) {
    const StatusCase cases[] = {
        {"measuring", [](DProg& d) { d.SetStatusMeasuring(); }, "     Measuring", 0x50FF00},
        {"paused", [](DProg& d) { d.SetStatusPaused(); }, "      Paused", 0x5000FF},
        {"lock", [](DProg& d) { d.SetStatusWaitForLock(); }, "Wait for Lock", 0x6969FF},
        {"move", [](DProg& d) { d.SetStatusWaitForMove(); }, "Wait for Move", 0x00FFFF},
        {"stable", [](DProg& d) { d.SetStatusWaitForStable(); }, "Wait for Stable", 0xFFFF64},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each row keeps one status from being mistaken for the remains of the
        // one before.
        DProg dialog(nullptr, nullptr);
        c.set(dialog);
        EXPECT_EQ(dialog.GetColorText()->GetText(), c.text);
        EXPECT_EQ(dialog.GetColorText()->GetColour(), c.colour);
        dialog.ClearStatus();
        EXPECT_EQ(dialog.GetColorText()->GetText(), QString());
    }
}

TEST(DProgTest, EachLineOfTheStatusStaysOneLineAndTheWindowKeepsItsWidth) {
    DProg dialog(nullptr, nullptr);
    dialog.StartBusyIndicator();
    dialog.show();
    auto* status = qobject_cast<QLabel*>(dialog.GetDlgItem(DProg::IDC_STATUS));
    // This line is the yardstick in both rounds. The second text is shorter, so measuring against
    // the longest one shows that the label does not shrink back.
    const QString longest = QStringLiteral("max buffer age = 200ms");
    for (const QString& text : {QStringLiteral("18 PTS SENT TO VX\n") + longest,
                                QStringLiteral("3 PTS SENT TO VX\nmax buffer size = 5")}) {
        SCOPED_TRACE(text.toStdString());
        dialog.SetStatusText(text);
        // The new text reaches the layout and the screen through posted events, so they must be
        // delivered before widths and cut texts are examined.
        QApplication::processEvents();
        EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(longest));
        const QStringList cut = CutTexts(dialog);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(DProgTest, ThePauseButtonIsEnabledOrDisabledOnlyWhileShown) {
    DProg dialog(nullptr, nullptr);
    dialog.EnablePause(false);
    // The button is still hidden, so the request to disable it is dropped. The identical call
    // after ShowItem takes effect.
    EXPECT_TRUE(dialog.GetDlgItem(DProg::IDC_PAUSE)->isEnabled());

    dialog.ShowItem(DProg::IDC_PAUSE, true);
    dialog.EnablePause(false);
    EXPECT_FALSE(dialog.GetDlgItem(DProg::IDC_PAUSE)->isEnabled());
}

TEST_F(DProgRunTest, TheProcessShowsMeasuringAndWaitForMoveAfterTellingItsProcessor) {
    PlaneProcessor processor;
    // The checks sit inside the start callback because the dialog is reached through the running
    // process, and each status must be read before the next call replaces it.
    probe.start = [&](NotificationObject& p) {
        p.ShowWaitForMove();
        EXPECT_EQ(p.GetDialog()->GetColorText()->GetText(), QStringLiteral("Wait for Move"));
        p.ShowMeasuring();
        EXPECT_EQ(p.GetDialog()->GetColorText()->GetText(), QStringLiteral("     Measuring"));
        p.SetStatusText(QStringLiteral("status"));
        p.ShowPaused();
        EXPECT_EQ(p.GetDialog()->GetColorText()->GetText(), QStringLiteral("      Paused"));
        // ShowPaused also empties the plain status line, which held "status" just before.
        EXPECT_EQ(p.GetDialog()->GetDlgItemText(DProg::IDC_STATUS), QString());
        p.ShowWaitForLock();
        EXPECT_EQ(p.GetDialog()->GetColorText()->GetText(), QStringLiteral("Wait for Lock"));
        return p.Finish(true);
    };
    ASSERT_TRUE(
        manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe), &processor));

    EXPECT_EQ(RunDialog(), IDOK);
    // One call each to ShowMeasuring and ShowWaitForMove gives one notice each; the paused and
    // lock calls in between must add nothing to either count.
    EXPECT_EQ(processor.measuring, 1);
    EXPECT_EQ(processor.waitingForMove, 1);
}

// Counts the paints of the widget it watches.
class PaintCounter : public QObject {
public:
    // Returning false passes every event on to the widget. Returning true would swallow the paint
    // that is being counted. Only the watched object's own events arrive here, not those of its
    // children.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

TEST_F(DProgRunTest, TheWindowIsPaintedBeforeTheProcessStarts) {
    // A process's first steps may pause without delivering events; the
    // operator sees the window through them.
    PaintCounter counter;
    // The starting value of -1 makes the final check fail if the start never ran, as well as if it
    // ran before any paint.
    int paintsAtStart = -1;
    bool exposedAtStart = false;
    probe.start = [&](NotificationObject& p) {
        paintsAtStart = counter.paints;
        exposedAtStart = p.GetDialog()->windowHandle()->isExposed();
        Delay(0.05, 0);
        return p.Finish(true);
    };
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));
    DProg dialog(&wrapper, manager());
    // The filter goes on before the dialog runs, so the first paint cannot be missed. The counter
    // is declared ahead of the dialog and so outlives it.
    dialog.installEventFilter(&counter);
    EXPECT_EQ(RunDialog(dialog), IDOK);
    EXPECT_GT(paintsAtStart, 0);
    EXPECT_TRUE(exposedAtStart);
}

TEST_F(DProgRunTest, MeasureAsksTheProcessorOnlyWithAValidDistance) {
    PlaneProcessor processor;
    probe.start = [&](NotificationObject& p) {
        p.GetDialog()->ShowItem(DProg::IDC_MEASURE, true);
        p.GetDialog()->ClickButton(DProg::IDC_MEASURE);
        // The first click came without a valid distance and must not reach the processor; the
        // second, after this line, must. Two clicks therefore give a count of one.
        driver()->validDistance = true;
        p.GetDialog()->ClickButton(DProg::IDC_MEASURE);
        return p.Finish(true);
    };
    ASSERT_TRUE(
        manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe), &processor));

    RunDialog();
    EXPECT_EQ(processor.measureRequests, 1);
}

// A language in which the dialog's own texts read differently.
class Translated {
public:
    // Each line of the file holds the original text, a tab and its translation. The file is closed
    // before loading so that the buffered text is on disk when it is read.
    Translated() {
        const QString path = m_dir.filePath(QStringLiteral("Test.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Abort [F6]\tAbbruch [F6]\nProgress\tFortschritt\n");
        file.close();
        EXPECT_TRUE(UlvoLang.LoadLanguageFile(path));
    }
    // UlvoLang is shared by all tests in the program, so the table is emptied here to keep these
    // translations out of later ones.
    ~Translated() { UlvoLang.Clear(); }

private:
    QTemporaryDir m_dir;
};

TEST_F(DProgRunTest, InToolBarModeTheDialogOpensMinimisedUntranslatedAndStillStarts) {
    for (const bool toolBar : {true, false}) {
        SCOPED_TRACE(toolBar);
        // The translations are loaded in both rounds, so the English texts in tool-bar mode come
        // from the mode and not from a missing table.
        Translated language;
        Units::toolBarModeOn = toolBar;
        Probe local;
        ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&local)));
        DProg dialog(&wrapper, manager());

        EXPECT_EQ(RunDialog(dialog), IDOK);
        // The mode is a global flag, so it is switched off as soon as the dialog has ended, before
        // the checks.
        Units::toolBarModeOn = false;

        EXPECT_EQ(local.starts, 1);
        EXPECT_EQ(local.minimizedAtStart, toolBar);
        EXPECT_EQ(dialog.GetDlgItemText(IDCANCEL),
                  toolBar ? QStringLiteral("Abort [F6]") : QStringLiteral("Abbruch [F6]"));
        EXPECT_EQ(dialog.GetWindowText(),
                  toolBar ? QStringLiteral("Progress") : QStringLiteral("Fortschritt"));
        if (toolBar) {
            EXPECT_EQ(local.trackerIdAtStart, QString());
        }
        // The manager lets go of the process before this round's probe, which the process was
        // given by pointer, goes out of scope and before the next round starts another.
        manager()->ClearProcess();
    }
}

TEST_F(DProgRunTest, TheRectangleIsRestoredWhenShownAndSavedWhenTheDialogCloses) {
    const QRect stored(40, 60, 300, 280);
    AppSettings::SetValue(QStringLiteral("windows"), QStringLiteral("kestrane_progdlg"), stored);
    QPoint atStart;
    probe.start = [&](NotificationObject& p) {
        // The position is read from inside the start, which shows that the stored rectangle was
        // applied before the process began.
        atStart = p.GetDialog()->geometry().topLeft();
        // Only the corner moves, to (70, 90), and the size is kept. The checks likewise compare
        // corners only, so a size adjusted by the layout does not matter.
        p.GetDialog()->setGeometry(QRect(QPoint(70, 90), p.GetDialog()->size()));
        return p.Finish(true);
    };
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));

    RunDialog();

    EXPECT_EQ(atStart, stored.topLeft());
    const QVariant saved =
        AppSettings::GetValue(QStringLiteral("windows"), QStringLiteral("kestrane_progdlg"));
    EXPECT_EQ(saved.toRect().topLeft(), QPoint(70, 90));
}

// A host request's handler waiting apart on the progress dialog goes on only
// once the process's start has returned, though the process ended and was
// cleared while the start still waited: on the dialog's end and on the
// handler's owner's end alike.
class DProgStartReturnsFirstTest : public ProcessFixture,
                                   public ::testing::WithParamInterface<bool> {};

TEST_P(DProgStartReturnsFirstTest, TheWaitingHandlerGoesOnOnlyOnceTheStartHasReturned) {
    const bool byTheOwnersEnd = GetParam();
    // Only the address of this variable is used: it names the owner under which the fiber is
    // started and later ended.
    const int handlers = 0;
    bool replied = false;
    bool startReturnedFirst = false;
    // Empty means that RunDialog has not returned yet; the order of events is judged by when this
    // gets its value.
    std::optional<int> result;
    probe.start = [&](NotificationObject& p) {
        const bool finished = p.Finish(true);
        WaitUntil(
            30.0, [&] { return replied; }, nullptr);
        // This is the last step before the start returns. A value already present would mean the
        // handler had gone on too early.
        startReturnedFirst = !result.has_value();
        return finished;
    };
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<TestProcess>(&probe)));
    // The handler has the dialog's answer before the dialog goes, as the
    // code after its DoModal does.
    Fiber::Start(
        [&] {
            DProg dialog(&wrapper, manager());
            result = RunDialog(dialog);
        },
        &handlers, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return probe.starts == 1; }));
    // The start is now waiting inside WaitUntil with its process already finished, and the handler
    // must still be held at the dialog.
    ASSERT_FALSE(result.has_value());
    manager()->ClearProcess();
    // The reply needs the event loop to arrive, so it is still outstanding when the next step runs
    // and the owner's end meets a start that is still waiting.
    QTimer::singleShot(20, [&] { replied = true; });
    if (byTheOwnersEnd) {
        EXPECT_EQ(Fiber::EndAll(&handlers), 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, IDOK);
    EXPECT_TRUE(startReturnedFirst);
    // The fiber's code refers to locals of this test, so no fiber may remain suspended when the
    // function returns.
    ASSERT_TRUE(PumpUntil([] { return Fiber::SuspendedCount() == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Roads, DProgStartReturnsFirstTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The parameter becomes a readable suffix: false runs as DialogsEnd
                             // and true as OwnersEnd.
                             return std::string(info.param ? "OwnersEnd" : "DialogsEnd");
                         });

} // namespace
