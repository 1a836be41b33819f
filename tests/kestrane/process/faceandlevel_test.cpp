// The face change and the level measurement: one driver operation each.
#include "support/kestrane/trackerprocesssupport.h"

#include "framework/ui/messagebox.h"
#include "kestrane/process/changefaceno.h"
#include "kestrane/process/levelmeasno.h"
#include "kestrane/process/nowindowsmessenger.h"

namespace {

// Takes the level frames it is given, or refuses them.
class FrameTaker : public UBProcessor {
public:
    // The answer is fixed for the life of the object, so one instance either takes every frame or
    // refuses every frame.
    explicit FrameTaker(bool accept) : UBProcessor(true, false, 0.0), m_accept(accept) {}
    // The frame is recorded before the answer is given, so a refused frame is counted as well.
    // Frames and names pile up, while the notes are replaced and hold those of the latest call
    // only.
    bool ProcessFrame(Transform& frame, QString& name, QStringList& notes, int, bool) override {
        frames << frame;
        names << name;
        lines = notes;
        return m_accept;
    }
    void OnMeasuring() override { ++measuring; }

    QList<Transform> frames;
    QStringList names;
    QStringList lines;
    int measuring = 0;

private:
    bool m_accept;
};

using FaceAndLevelTest = TrackerProcessTest;

TEST_F(FaceAndLevelTest, AFaceChangeClosesWithOk) {
    ChangeFaceNO prototype;

    const Outcome outcome = Run(prototype);

    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    // The whole list is compared, so any command after the face change would fail the test.
    EXPECT_EQ(sim->commands, (QStringList{QStringLiteral("ResetMeasurementState()"),
                                          QStringLiteral("ChangeFace()")}));
    const DialogTexts& atChange = seen.value(QStringLiteral("ChangeFace"));
    EXPECT_EQ(atChange.caption, QStringLiteral("Tracker Change Face"));
    EXPECT_EQ(atChange.prompt, QStringLiteral("\nChanging Face"));
    EXPECT_FALSE(atChange.doneShown);
    // A run that ends by itself reports no stop.
    EXPECT_TRUE(stops.isEmpty());
}

TEST_F(FaceAndLevelTest, AFailedFaceChangeEndsWithCodeOne) {
    UseSim(1, false); // the simulator turns only once started
    ChangeFaceNO prototype;

    const Outcome outcome = Run(prototype);

    // The dialog closes with IDCANCEL although nobody clicked; the end code is what tells a driver
    // failure from an operator's abort.
    EXPECT_EQ(outcome.result, IDCANCEL);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
}

TEST_F(FaceAndLevelTest, TheSimulatorsLevelFrameGoesToTheProcessorAndBeeps) {
    FrameTaker processor(true);
    BeepRecorder beeps;
    // A continue message during the measurement shows it measuring again.
    onCommand = [&](const QString&) {
        // The message is posted, not handled on the spot, so it reaches the process when messages
        // are next dispatched.
        held()->GetMessenger()->PostMessage(NOWindowsMessenger::kContinueMessage);
    };
    LevelMeasNO prototype;

    const Outcome outcome = Run(prototype, &processor);

    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(sim->commands, (QStringList{QStringLiteral("ResetMeasurementState()"),
                                          QStringLiteral("MeasureLevel()")}));
    ASSERT_EQ(processor.frames.size(), 1);
    EXPECT_EQ(processor.names, QStringList{QStringLiteral("Simulation")});
    EXPECT_FALSE(processor.lines.isEmpty());
    // The continue message makes the process call OnMeasuring once more, which brings the count to
    // two.
    EXPECT_EQ(processor.measuring, 2);
    // The assertion stops the test before the first beep is read from an empty list.
    ASSERT_EQ(beeps.Calls().size(), 1);
    EXPECT_EQ(beeps.Calls()[0].kind, 64u);
    const DialogTexts& atLevel = seen.value(QStringLiteral("MeasureLevel"));
    EXPECT_EQ(atLevel.caption, QStringLiteral("Gravity Reference Measurement"));
    EXPECT_EQ(atLevel.colourStatus, QStringLiteral("     Measuring"));
    // The operator can press Done during a level measurement, unlike during a face change.
    EXPECT_TRUE(atLevel.doneShown);
}

// Here the driver succeeds and the processor turns the frame down. Its false return alone makes
// the run fail, and neither the success beep nor the error beep sounds.
TEST_F(FaceAndLevelTest, AFrameTheProcessorRefusesFailsWithoutABeep) {
    FrameTaker processor(false);
    BeepRecorder beeps;
    LevelMeasNO prototype;

    const Outcome outcome = Run(prototype, &processor);

    EXPECT_EQ(outcome.result, IDCANCEL);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
    EXPECT_EQ(processor.frames.size(), 1);
    EXPECT_TRUE(beeps.Calls().isEmpty());
}

TEST_F(FaceAndLevelTest, AFailedLevelMeasurementBeepsTheError) {
    // The refusal happens in the driver, so no frame reaches the processor, although this one
    // would accept it. The beep is kind 48 here, against 64 after a good measurement.
    sim->refused << QStringLiteral("MeasureLevel");
    FrameTaker processor(true);
    BeepRecorder beeps;
    LevelMeasNO prototype;

    const Outcome outcome = Run(prototype, &processor);

    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
    EXPECT_TRUE(processor.frames.isEmpty());
    ASSERT_EQ(beeps.Calls().size(), 1);
    EXPECT_EQ(beeps.Calls()[0].kind, 48u);
}

} // namespace
