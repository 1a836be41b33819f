// BlockingWithUI: the dialog shows while an outside flag stays set.
#include "support/kestrane/processtestsupport.h"

#include "kestrane/dialogs/colortext.h"
#include "kestrane/process/blockingwithui.h"

#include <QSlider>

namespace {

using BlockingWithUITest = ProcessFixture;

// The cast is unchecked, so it is valid only in a test that started a BlockingWithUI prototype.
BlockingWithUI* Blocking(NotificationObject* process) {
    return static_cast<BlockingWithUI*>(process);
}

TEST_F(BlockingWithUITest, AFlagAlreadyClearFinishesWithCodeZeroAtTheFirstTick) {
    // The process is given the flag's address, so the flag has to outlive the dialog run.
    bool flag = false;
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<BlockingWithUI>(), &flag));

    EXPECT_EQ(RunDialog(), IDOK);
    EXPECT_EQ(endCode(), TkrProcessEndState::EndStateOk);
    EXPECT_EQ(owner.host.started, 1);
}

TEST_F(BlockingWithUITest, TheDialogShowsTheStoredTextsWithABusySliderAndNoDone) {
    bool flag = true;
    auto prototype = std::make_unique<BlockingWithUI>();
    prototype->SetIteration(2);
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *prototype, &flag));
    // The wrapper sets these before any dialog exists.
    EXPECT_TRUE(held()->SetTitle(QStringLiteral("Waiting")));
    EXPECT_TRUE(held()->SetPromptText(QStringLiteral("Move the target")));
    EXPECT_TRUE(held()->SetStatusText(QStringLiteral("Searching")));
    DProg dialog(&wrapper, manager());
    QString caption;
    QString prompt;
    QString status;
    bool doneHidden = false;
    bool sliderShown = false;
    // This runs inside RunDialog's event loop, the one place where the live texts can be read.
    // Clearing the flag last is what lets the run end; left set, nothing else here would close the
    // dialog.
    QTimer::singleShot(30, &dialog, [&] {
        caption = dialog.GetWindowText();
        prompt = dialog.GetDlgItemText(DProg::IDC_PROMPT);
        status = dialog.GetDlgItemText(DProg::IDC_STATUS);
        doneHidden = dialog.GetDlgItem(IDOK)->isHidden();
        sliderShown = !dialog.GetDlgItem(DProg::IDC_BUSY_SLIDER)->isHidden();
        flag = false;
    });

    EXPECT_EQ(RunDialog(dialog), IDOK);

    // The iteration set on the prototype follows the title after two spaces, so "Waiting" with 2
    // reads "Waiting  2".
    EXPECT_EQ(caption, QStringLiteral("Waiting  2"));
    EXPECT_EQ(prompt, QStringLiteral("Move the target"));
    EXPECT_EQ(status, QStringLiteral("Searching"));
    EXPECT_TRUE(doneHidden);
    EXPECT_TRUE(sliderShown);
    EXPECT_EQ(endCode(), TkrProcessEndState::EndStateOk);
}

TEST_F(BlockingWithUITest, ClosingTheDialogWhileTheFlagIsSetEndsWithFailureAndAbort) {
    bool flag = true;
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<BlockingWithUI>(), &flag));
    DProg dialog(&wrapper, manager());
    // The flag stays set for the whole test, so the close is the only way out of the loop.
    QTimer::singleShot(30, &dialog, [&] { dialog.close(); });

    EXPECT_EQ(RunDialog(dialog), IDCANCEL);

    EXPECT_EQ(endCode(), TkrProcessEndState::EndStateUserAbort);
    EXPECT_EQ(stops, QList<int>{3});
}

TEST_F(BlockingWithUITest, ShowMeasuringTellsTheProcessorAndShowsMeasuring) {
    // A flag that is clear from the start lets the run end by itself, and the colour text is read
    // afterwards.
    bool flag = false;
    ASSERT_TRUE(manager()->StartProcess(&wrapper, *std::make_unique<BlockingWithUI>(), &flag));
    // The setting goes to the held process, because the prototype was a temporary that is already
    // gone.
    Blocking(held())->SetShowMeasuring(true);
    struct CountingProcessor : UBProcessor {
        CountingProcessor() : UBProcessor(false, false, 0.0) {}
        void OnMeasuring() override { ++measuring; }
        int measuring = 0;
    } processor;
    held()->SetProcessor(&processor);
    DProg dialog(&wrapper, manager());

    RunDialog(dialog);

    // The counter, unlike a bool, would also show a repeated call.
    EXPECT_EQ(processor.measuring, 1);
    EXPECT_EQ(dialog.GetColorText()->GetText(), QStringLiteral("     Measuring"));
}

} // namespace
