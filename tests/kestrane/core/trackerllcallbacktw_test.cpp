// The driver callback of the tracker wrapper: where each report of a driver
// ends up. Points go to the running process or, by tracker type, to the
// host; button presses reach the host only once the event loop runs; texts
// and events go to the running process; lights and searches to the owner.
#include "kestrane/core/trackerllcallbacktw.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/twwindowsmessenger.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/notificationobject.h"
#include "support/kestrane/testowner.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using recording::Arg;

namespace {

constexpr double kInches = 39.37007874015748;

// A running process that records what reaches it.
class RecordingProcess : public NotificationObject {
public:
    // The recorder is borrowed, not owned, and every copy of this object writes to the same one.
    // It has to stay alive as long as a copy can still be called.
    RecordingProcess(recording::Recorder* log, bool passesData)
        : m_log(log), m_passesData(passesData) {}

    // The manager goes on holding a process after the prototype handed to it is gone, so a test
    // never has the running object itself. Since the assignment carries the recorder pointer over
    // along with the base state, calls on the copy still show up in the test's log.
    NotificationObject* MakeNewCopy() const override {
        auto* copy = new RecordingProcess(m_log, m_passesData);
        *copy = *this;
        return copy;
    }
    bool PassesDataThrough() override { return m_passesData; }
    // The call is recorded before the scripted answer is looked up, so it appears in the log even
    // when the process answers false.
    bool OnData(TkrDataSet& data) override {
        m_log->Record(QStringLiteral("OnData"), {Arg(data)});
        return m_log->Answer(QStringLiteral("OnData"));
    }
    void OnTrackerEvent(int event) override {
        m_log->Record(QStringLiteral("OnTrackerEvent"), {Arg(event)});
    }
    bool DriverSetPromptText(const QString& text) override {
        m_log->Record(QStringLiteral("DriverSetPromptText"), {Arg(text)});
        return true;
    }
    // Answers by script, unlike the prompt and buffer texts with their fixed true, because the
    // callback's own return value depends on this one.
    bool DriverSetStatusText(const QString& text) override {
        m_log->Record(QStringLiteral("DriverSetStatusText"), {Arg(text)});
        return m_log->Answer(QStringLiteral("DriverSetStatusText"));
    }
    bool SetBufferText(const QString& text) override {
        m_log->Record(QStringLiteral("SetBufferText"), {Arg(text)});
        return true;
    }
    bool Stop(bool done) override {
        m_log->Record(QStringLiteral("Stop"), {Arg(done)});
        return true;
    }
    bool PauseProcessAndWaitForStable() override {
        m_log->Record(QStringLiteral("PauseProcessAndWaitForStable"), {});
        return true;
    }

private:
    recording::Recorder* m_log;
    bool m_passesData;
};

// What reaches the held process; it outlives the wrapper that holds it.
struct ProcessLog {
    // Kept in a base of its own because bases are built in the order listed and destroyed in
    // reverse. As the first base of WrapperWithProcess it goes after RecordedWrapper; as a plain
    // member it would go before it, leaving the held process with a dangling recorder pointer.
    recording::Recorder process;
};

// A wrapper with a recording process held by its manager.
struct WrapperWithProcess : ProcessLog, RecordedWrapper {
    explicit WrapperWithProcess(bool passesData, int trackerType = 5)
        : RecordedWrapper(trackerType) {
        RecordingProcess prototype(&process, passesData);
        // EXPECT rather than ASSERT, because a fatal gtest assertion returns from the function in
        // a way a constructor does not allow. A failed start therefore carries on, which is why
        // the held process is checked for null next.
        EXPECT_TRUE(wrapper.GetProcessManager()->StartProcess(&wrapper, prototype));
        // Running, as its dialog's start leaves it.
        if (NotificationObject* held = wrapper.GetProcessManager()->GetProcess())
            held->MarkBegun();
    }
};

// The reflector has to be in the list before it is made active, as it is picked by its name. Its
// radius keeps the default of Reflector, and the whole-set check reads it back from the driver
// rather than assuming a number.
void MakeActive(RecordingDriver& driver, bool is6D) {
    Reflector reflector;
    reflector.name = is6D ? QStringLiteral("T-Probe") : QStringLiteral("SMR");
    reflector.is6D = is6D;
    reflector.isMfcr = false;
    driver.GetCurrentReflectors()->AddReflector(reflector);
    driver.GetCurrentReflectors()->SetActiveReflectorInUI(reflector.name);
}

// Two points, so that sending only the first can be told from sending the set. All coordinates
// differ, and the first component is the distance, the only one later turned into inches.
TkrDataSet TwoPoints() {
    TkrDataSet set;
    set.AddPt(Vector(2.0, 30.0, 80.0), 0.5, 1.5, 2.5, 10.0);
    set.AddPt(Vector(3.0, 31.0, 81.0), 11.0);
    return set;
}

// One point hand-off: the situation and where the points must go.
struct HandOff {
    int type;
    bool is6D;
    bool cameraViewOpen;
    bool empty;
    bool totalStation;
    // Expected return value of OnDataReady. In this table it is false exactly where nothing
    // reaches the host.
    bool taken;
    // Expected last argument of OnMeasurementForVX. Rows with wholeSet leave it at 0, which does
    // not mean silence there, because the test looks at wholeSet first.
    int kind;              // of the single point sent; 0: none
    bool wholeSet = false; // the set went as one point set of kind 8
};

// The row's situation as a name: the tracker type and what holds.
std::string SituationName(const HandOff& c) {
    // gtest wants unique names made of letters, digits and underscores. Only the five input fields
    // go in, so two rows that differ just in their expected result would clash. Type 12 with a 6D
    // reflector and the camera view open gives Type12_6D_CameraView.
    std::string name = "Type" + std::to_string(c.type);
    if (c.is6D)
        name += "_6D";
    if (c.cameraViewOpen)
        name += "_CameraView";
    if (c.empty)
        name += "_Empty";
    if (c.totalStation)
        name += "_TotalStation";
    return name;
}

class OnDataReadyTest : public ::testing::TestWithParam<HandOff> {};

TEST_P(OnDataReadyTest, GoesWhereTheTrackerTypeSends) {
    const HandOff c = GetParam();
    // No process is started here, so nothing can take the points before the tracker type decides.
    RecordedWrapper w(c.type);
    MakeActive(*w.driver, c.is6D);
    w.driver->cameraViewOpen = c.cameraViewOpen;
    w.driver->answers["IsTotalStation"] = c.totalStation;
    // Three clearly different readings, so a swapped argument would show in the expected
    // f21,f750,f35.
    w.driver->internalWeather.SetTemperature(21.0f);
    w.driver->internalWeather.SetPressure(750.0f);
    w.driver->internalWeather.SetHumidity(35.0f);
    TkrDataSet points = c.empty ? TkrDataSet() : TwoPoints();

    EXPECT_EQ(w.wrapper.GetCallBack()->OnDataReady(points), c.taken);

    const RecordingMessenger& host = w.owner.messenger;
    if (c.wholeSet) {
        // The active reflector's radius is expected twice in the call, as both size arguments. The
        // points themselves are compared as the driver gave them, without conversion to inches.
        const float size = float(w.driver->GetCurrentReflectors()->GetActiveReflector().radius);
        EXPECT_EQ(host.calls, QStringList{"OnMeasurementsForVX(" + Arg(points) + "," + Arg(size) +
                                          "," + Arg(size) + ",f21,f750,f35,8)"});
    } else if (c.kind != 0) {
        const TkrData& first = *points.GetAt(0);
        // Distance 2.0 becomes about 78.74 while the angles 30 and 80 stay as they are. The
        // transform in the same call is made from the unconverted point.
        const Vector inches(first.dhv.x * kInches, first.dhv.y, first.dhv.z);
        // Comparing the complete list also proves that the second point of the set causes no call
        // of its own.
        EXPECT_EQ(host.calls,
                  QStringList{"OnMeasurementForVX(" + Arg(inches) + ",false," +
                              Arg(first.MakeTransform()) + ",f21,f750,f35," + Arg(c.kind) + ")"});
    } else {
        EXPECT_TRUE(host.calls.isEmpty());
    }
}

// Read the rows as rules. Types 12 and 15 need a 6D reflector and send kind 3; for 12, being a
// total station does not replace it. Types 14, 16, 23 and 25 send kind 7 while the camera view is
// open. With it closed, type 14 sends kind 8, one point for 6D and the whole set otherwise. The
// remaining sending rows are total stations with kind 9, and for type 5 an open camera view does
// not change that. Empty sets are refused in every row that has one.
INSTANTIATE_TEST_SUITE_P(
    Situations, OnDataReadyTest,
    ::testing::Values(
        // type, 6D, camera view, empty, total station -> taken, kind, whole set
        HandOff{12, true, false, false, false, true, 3},
        HandOff{12, true, true, false, false, true, 3},
        HandOff{12, false, false, false, true, false, 0},
        HandOff{12, true, false, true, false, false, 0},
        HandOff{15, true, false, false, false, true, 3},
        HandOff{15, false, false, false, false, false, 0},
        HandOff{14, false, true, false, false, true, 7},
        HandOff{14, true, true, false, false, true, 7},
        HandOff{14, false, true, true, false, false, 0},
        HandOff{16, false, true, false, false, true, 7},
        HandOff{23, true, true, false, false, true, 7},
        HandOff{25, false, true, false, false, true, 7},
        HandOff{14, true, false, false, false, true, 8},
        HandOff{14, false, false, false, false, true, 0, true},
        HandOff{14, false, false, true, false, false, 0},
        HandOff{16, false, false, false, false, false, 0},
        HandOff{16, false, false, false, true, true, 9},
        HandOff{23, true, false, false, true, true, 9},
        HandOff{25, false, false, false, false, false, 0},
        HandOff{5, false, false, false, false, false, 0},
        HandOff{5, false, true, false, true, true, 9},
        HandOff{1, true, false, false, false, false, 0},
        HandOff{9, false, false, false, false, false, 0},
        HandOff{24, false, false, false, true, true, 9},
        HandOff{24, false, false, true, true, false, 0},
        HandOff{17, false, false, false, true, true, 9}),
    [](const ::testing::TestParamInfo<HandOff>& info) { return SituationName(info.param); });

// Covers all four pairs of empty or filled set and true or false answer. The process's answer
// becomes the callback's result, and an empty set is handed over too, although the same set is
// refused when the tracker type decides.
TEST(TrackerLLCallBackTWTest, AProcessThatTakesDataGetsEverySetEvenAnEmptyOne) {
    for (const bool empty : {true, false}) {
        for (const bool answer : {true, false}) {
            // Type 12 with a 6D reflector would send a filled set to the host by itself. The host
            // staying silent thus shows that a false from the process does not make the points
            // fall back to the tracker type.
            WrapperWithProcess w(false, 12);
            MakeActive(*w.driver, true);
            w.process.answers["OnData"] = answer;
            TkrDataSet points = empty ? TkrDataSet() : TwoPoints();
            EXPECT_EQ(w.wrapper.GetCallBack()->OnDataReady(points), answer);
            EXPECT_EQ(w.process.calls, QStringList{"OnData(" + Arg(points) + ")"});
            EXPECT_TRUE(w.owner.messenger.calls.isEmpty());
        }
    }
}

TEST(TrackerLLCallBackTWTest, AProcessThatPassesDataThroughLeavesItToTheTrackerType) {
    // Type 15 with a 6D reflector is a sending case, so exactly one host call is due. The
    // process's log stays empty: OnData is not even tried when data passes through.
    WrapperWithProcess w(true, 15);
    MakeActive(*w.driver, true);
    TkrDataSet points = TwoPoints();
    EXPECT_TRUE(w.wrapper.GetCallBack()->OnDataReady(points));
    EXPECT_TRUE(w.process.calls.isEmpty());
    EXPECT_EQ(w.owner.messenger.Count("OnMeasurementForVX"), 1);
}

TEST(TrackerLLCallBackTWTest, TheDriversOwnHandOffReachesTheHost) {
    RecordedWrapper w(24);
    w.driver->answers["IsTotalStation"] = true;
    // The points lie in the driver's own set and its OnDataReady takes no argument, so this covers
    // the way from the driver through the callback to the host, not just the callback.
    w.driver->dataReady.AddPt(Vector(1.0, 0.0, 90.0), 0.0);
    EXPECT_TRUE(w.driver->OnDataReady());
    EXPECT_EQ(w.owner.messenger.Count("OnMeasurementForVX"), 1);
}

// A button report and the program messenger's operation it ends in.
struct Button {
    // Serves as the test's name and as the failure text, so it must be unique and a valid gtest
    // name.
    const char* report;
    // Takes the callback as an argument instead of capturing it, since each test presses the
    // button on a wrapper of its own.
    std::function<void(TrackerLLCallBack&)> press;
    const char* hostCall;
    // Number of the window message the press is posted as, before it turns into the host call.
    UINT message;
};

// The list is built anew on each call and tests pick their row by index, so its order must not
// vary between calls. The message numbers are not contiguous: they jump from WM_APP + 11 to WM_APP
// + 16.
QList<Button> Buttons() {
    return {
        {"OnTriggerButtonPressed", [](TrackerLLCallBack& c) { c.OnTriggerButtonPressed(); },
         "OnTriggerButtonPressed()", WM_APP + 7},
        {"OnTriggerButton1Pressed", [](TrackerLLCallBack& c) { c.OnTriggerButton1Pressed(); },
         "OnTriggerButton1Pressed()", WM_APP + 8},
        {"OnTriggerButton2Pressed", [](TrackerLLCallBack& c) { c.OnTriggerButton2Pressed(); },
         "OnTriggerButton2Pressed()", WM_APP + 9},
        {"OnTriggerButton3Pressed", [](TrackerLLCallBack& c) { c.OnTriggerButton3Pressed(); },
         "OnTriggerButton3Pressed()", WM_APP + 10},
        {"OnTriggerButton4Pressed", [](TrackerLLCallBack& c) { c.OnTriggerButton4Pressed(); },
         "OnTriggerButton4Pressed()", WM_APP + 11},
        {"OnRuvavScannerButton1Pressed",
         [](TrackerLLCallBack& c) { c.OnRuvavScannerButton1Pressed(); },
         "OnRuvavScannerButton1Pressed()", WM_APP + 16},
        {"OnRuvavScannerButton2Pressed",
         [](TrackerLLCallBack& c) { c.OnRuvavScannerButton2Pressed(); },
         "OnRuvavScannerButton2Pressed()", WM_APP + 17},
        {"OnRuvavScannerButton3Pressed",
         [](TrackerLLCallBack& c) { c.OnRuvavScannerButton3Pressed(); },
         "OnRuvavScannerButton3Pressed()", WM_APP + 18},
        {"OnRuvavScannerButton4Pressed",
         [](TrackerLLCallBack& c) { c.OnRuvavScannerButton4Pressed(); },
         "OnRuvavScannerButton4Pressed()", WM_APP + 19},
        {"OnAPIButtonEvent1", [](TrackerLLCallBack& c) { c.OnAPIButtonEvent1(); },
         "OnAPIButtonEvent1()", WM_APP + 20},
        {"OnAPIButtonEvent2", [](TrackerLLCallBack& c) { c.OnAPIButtonEvent2(); },
         "OnAPIButtonEvent2()", WM_APP + 21},
        {"OnAPIButtonEvent3", [](TrackerLLCallBack& c) { c.OnAPIButtonEvent3(); },
         "OnAPIButtonEvent3()", WM_APP + 22},
    };
}

class ButtonTest : public ::testing::TestWithParam<int> {};

TEST_P(ButtonTest, ReachesTheHostOnlyOnceTheEventLoopRuns) {
    const Button button = Buttons().at(GetParam());
    RecordedWrapper w;
    // The window has to exist before the press, as there is nothing to post to otherwise; the next
    // test shows that case.
    ASSERT_TRUE(w.wrapper.EnsureMessengerWindow());
    MessageSpy spy(*w.wrapper.GetWindowsMessenger());
    button.press(*w.wrapper.GetCallBack());
    // Still empty at this point, because the press is only posted. A direct call to the host from
    // the driver's callback would fail here.
    EXPECT_TRUE(w.owner.messenger.calls.isEmpty()) << button.report;
    ProcessWaitingMessages();
    // Message number in hex followed by two zero parameters. WM_APP is 0x8000, so WM_APP + 7 is
    // seen as 0x8007,0,0.
    EXPECT_EQ(spy.seen, QStringList{QStringLiteral("0x%1,0,0").arg(button.message, 0, 16)});
    EXPECT_EQ(w.owner.messenger.calls, QStringList{button.hostCall}) << button.report;
    // A second run of the loop must add nothing: one press is one host call.
    ProcessWaitingMessages();
    EXPECT_EQ(w.owner.messenger.calls.size(), 1) << button.report;
}

// Running the event loop afterwards does not bring the press back, so a driver's early button
// reports have no effect on the host.
TEST_P(ButtonTest, BeforeTheWindowExistsGoesNowhere) {
    const Button button = Buttons().at(GetParam());
    RecordedWrapper w;
    button.press(*w.wrapper.GetCallBack());
    ProcessWaitingMessages();
    EXPECT_TRUE(w.owner.messenger.calls.isEmpty()) << button.report;
}

// Range leaves out its end, so the twelve rows give the indices 0 to 11, and a row added to
// Buttons is tested without a change here.
INSTANTIATE_TEST_SUITE_P(Reports, ButtonTest, ::testing::Range(0, int(Buttons().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(Buttons().at(info.param).report);
                         });

TEST(TrackerLLCallBackTWTest, ButtonsFromTheSimulatedRemoteArriveInOrder) {
    RecordedWrapper w;
    w.wrapper.EnsureMessengerWindow();
    // Pressed on the driver, not on the callback, and in an order that follows neither the table
    // nor the message numbers (+9, +7, +19). Delivery sorted by number would be noticed.
    w.driver->OnTriggerButton2Pressed();
    w.driver->OnTriggerButtonPressed();
    w.driver->OnRuvavScannerButton4Pressed();
    ProcessWaitingMessages();
    EXPECT_EQ(w.owner.messenger.calls,
              (QStringList{"OnTriggerButton2Pressed()", "OnTriggerButtonPressed()",
                           "OnRuvavScannerButton4Pressed()"}));
}

TEST(TrackerLLCallBackTWTest, TextsAndProgressGoToTheRunningProcess) {
    {
        // First without any process: the calls must cope with that, and the two that return a
        // value say false. The inner scope ends this wrapper before the next one is made.
        RecordedWrapper w;
        TrackerLLCallBack& callback = *w.wrapper.GetCallBack();
        callback.SetPromptText("p");
        EXPECT_FALSE(callback.SetStatusText("s")) << "no process shows it";
        callback.SetBufferText("b");
        callback.SetBufferProgress(1, 2);
        EXPECT_FALSE(callback.SetProgress(3, 10));
    }
    // The process lets data pass through, yet still gets its texts: that flag matters for points,
    // not for these calls.
    WrapperWithProcess w(true);
    TrackerLLCallBack& callback = *w.wrapper.GetCallBack();
    callback.SetPromptText("Aim");
    EXPECT_TRUE(callback.SetStatusText("Locked"));
    callback.SetBufferText("12 pts");
    callback.SetBufferProgress(1, 2);
    // Without its dialog the process shows no bar.
    EXPECT_FALSE(callback.SetProgress(3, 10));
    // A process that could not show the text says so.
    w.process.answers[QStringLiteral("DriverSetStatusText")] = false;
    EXPECT_FALSE(callback.SetStatusText("Searching"));
    // The text answered with false is listed as well, since it did reach the process. The progress
    // calls leave no entry, as RecordingProcess overrides no method for them.
    EXPECT_EQ(w.process.calls,
              (QStringList{"DriverSetPromptText('Aim')", "DriverSetStatusText('Locked')",
                           "SetBufferText('12 pts')", "DriverSetStatusText('Searching')"}));
}

TEST(TrackerLLCallBackTWTest, TrackerEventsAndStopsGoToTheRunningProcess) {
    WrapperWithProcess w(true);
    TrackerLLCallBack& callback = *w.wrapper.GetCallBack();
    // The first three calls reach the process through one method, OnTrackerEvent, told apart by
    // number: 4 for the mismatch, 3 for the delayed abort and 2 for the immediate one.
    callback.OnTargetMismatch();
    callback.AbortProcessDelayed();
    EXPECT_TRUE(callback.AbortProcess());
    callback.Stop(true);
    EXPECT_TRUE(callback.PauseProcessAndWaitForStable());
    callback.ResumeActiveProcess();
    // ResumeActiveProcess adds no entry of its own. Stop keeps its argument on the way to the
    // process, unlike on the way to the driver.
    EXPECT_EQ(w.process.calls,
              (QStringList{"OnTrackerEvent(4)", "OnTrackerEvent(3)", "OnTrackerEvent(2)",
                           "Stop(true)", "PauseProcessAndWaitForStable()"}));
    // While a process runs, the stop is its business and the driver must not get a second one
    // directly.
    EXPECT_TRUE(w.driver->CallsOf("Stop").isEmpty());
}

TEST(TrackerLLCallBackTWTest, WithoutAProcessAStopGoesToTheDriverReversed) {
    RecordedWrapper w;
    w.wrapper.GetCallBack()->Stop(true);
    // The flag arrives negated, true as 0. Passing it on unchanged would tell the driver the
    // opposite.
    EXPECT_EQ(w.driver->CallsOf("Stop"), QStringList{"Stop(0)"});
    EXPECT_FALSE(w.wrapper.GetCallBack()->PauseProcessAndWaitForStable());
}

TEST(TrackerLLCallBackTWTest, TheRunningAcquisitionTellsTheScanKind) {
    struct Case {
        // A factory, not an object, because the acquisition is created anew inside the loop after
        // the processor and the wrapper.
        std::function<MAcquisition*()> make;
        bool area;
        bool line;
    };
    for (const Case& c : {Case{[] { return new MAreaScan; }, true, false},
                          Case{[] { return new MLineScan; }, false, true},
                          Case{[] { return new MSinglePt; }, false, false}}) {
        // Lent to the process, so it outlives the wrapper.
        UBProcessor processor(true, false, 0.0);
        RecordedWrapper w;
        recording::Recorder log;
        RecordingProcess prototype(&log, true);
        std::unique_ptr<MAcquisition> acquisition(c.make());
        Reflector reflector;
        // The rest of the loop makes sense only with a running acquisition, so a failed start ends
        // the test here.
        ASSERT_TRUE(w.wrapper.GetProcessManager()->StartProcess(&w.wrapper, prototype, *acquisition,
                                                                reflector, &processor));
        TrackerLLCallBack& callback = *w.wrapper.GetCallBack();
        EXPECT_EQ(callback.IsAreaScanAcquisition(), c.area);
        EXPECT_EQ(callback.IsLineScanAcquisition(), c.line);
        // False for all three kinds, so a single point does not count as some other scan either.
        EXPECT_FALSE(callback.IsOtherScanAcquisition());
    }
}

TEST(TrackerLLCallBackTWTest, PositionUpdatesWhileMeasuringNeedTheirSecondFlag) {
    RecordedWrapper w;
    TrackerLLCallBack& callback = *w.wrapper.GetCallBack();
    TkrData data;
    data.dhv = Vector(1, 2, 3);
    // Outside a measurement the update passes although its last flag is false. The host receives
    // just the first flag, so the recorded call ends in true.
    callback.OnPosUpdate(data, true, false);
    EXPECT_EQ(w.owner.messenger.calls, QStringList{"OnPosUpdate(data(1,2,3),true)"});

    w.owner.messenger.calls.clear();
    bool measuring = false;
    // This hook runs inside PollPosition, the one stretch of this test in which the wrapper counts
    // as measuring. Of the two updates sent there, (true, false) is dropped and (false, true) gets
    // through.
    w.driver->duringPoll = [&] {
        measuring = callback.IsTrackerMeasuring();
        callback.OnPosUpdate(data, true, false);
        callback.OnPosUpdate(data, false, true);
    };
    Vector dhv;
    ASSERT_TRUE(w.wrapper.PollPosition(dhv, true));
    // The variable starts as false, so this also fails if the hook never ran, in which case the
    // check on the updates would say little.
    EXPECT_TRUE(measuring);
    EXPECT_EQ(w.owner.messenger.calls, QStringList{"OnPosUpdate(data(1,2,3),false)"});
    EXPECT_FALSE(callback.IsTrackerMeasuring());
}

TEST(TrackerLLCallBackTWTest, BeamReportsSetTheWindowsBeamState) {
    RecordedWrapper w;
    TWWindowsMessenger& window = *w.wrapper.GetWindowsMessenger();
    TrackerLLCallBack& callback = *w.wrapper.GetCallBack();
    // Each report stores a number in the window: 3 for ADM, 2 for IFM, 1 for on the reflector and
    // 0 for broken. The owner hears nothing yet.
    callback.OnBeamValidADMDistance();
    EXPECT_EQ(window.GetBeamState(), 3);
    callback.OnBeamValidIFMDistance();
    EXPECT_EQ(window.GetBeamState(), 2);
    callback.OnBeamOnRetro();
    EXPECT_EQ(window.GetBeamState(), 1);
    callback.OnBeamBroken();
    EXPECT_EQ(window.GetBeamState(), 0);
    // The driver's status record turns into the same reports.
    w.driver->status.validDistance = true;
    w.driver->UpdateBeamState();
    EXPECT_EQ(window.GetBeamState(), 2);
    // Only this check passes the state on: it remembers 2 as the last state and tells the owner.
    // The owner's list has a single entry, so the four states set earlier were replaced without
    // being announced.
    window.CheckBeamState();
    EXPECT_EQ(window.GetLastBeamState(), 2);
    EXPECT_EQ(w.owner.calls, QStringList{"OnBeamSetIFM()"});
    // Sets the remembered state back to 0, though the beam state itself was 2.
    callback.ResetStatusPollCount();
    EXPECT_EQ(window.GetLastBeamState(), 0);
}

TEST(TrackerLLCallBackTWTest, RMSLimitsFromTheDriverArriveInOrder) {
    RecordedWrapper w;
    // Two different limits, so warning and out of range cannot be swapped unnoticed. The flag read
    // back below starts as false for the same reason.
    w.driver->SetRMSMonitorReading(1.0e-5, 3.0e-5, true);
    double warning = 0.0;
    double out = 0.0;
    bool dontUse = false;
    w.driver->GetRMSMonitorThresholds(warning, out, dontUse);
    EXPECT_DOUBLE_EQ(warning, 1.0e-5);
    EXPECT_DOUBLE_EQ(out, 3.0e-5);
    EXPECT_TRUE(dontUse);
}

TEST(TrackerLLCallBackTWTest, AnADMSearchRunsAsTheOwnersProcessInInches) {
    RecordedWrapper w;
    w.owner.answers["ADMSearchLock"] = false;
    // The driver speaks metres and the owner inches: 0.0254 becomes 1 and 2.54 becomes 100, while
    // the third number, 30, is passed unscaled. The result is the owner's answer.
    EXPECT_FALSE(w.wrapper.GetCallBack()->ADMSearchLock(0.0254, 2.54, 30));
    w.owner.answers["ADMSearchLock"] = true;
    // The same search started from the driver's side, which must convert just once: 0.0508 becomes
    // 2 inches and 0.254 becomes 10.
    EXPECT_TRUE(w.driver->CallBackADMSearchLock(0.0508, 0.254, 15));
    const QStringList searches = w.owner.CallsOf("ADMSearchLock");
    ASSERT_EQ(searches.size(), 2);
    EXPECT_EQ(searches[0],
              "ADMSearchLock(0," + Arg(0.0254 * kInches) + "," + Arg(2.54 * kInches) + ",30)");
    EXPECT_EQ(searches[1],
              "ADMSearchLock(0," + Arg(0.0508 * kInches) + "," + Arg(0.254 * kInches) + ",15)");

    // Without an owner there is nobody to run the search, so it reports failure instead of
    // reaching through a null pointer.
    TrackerWrapper alone;
    EXPECT_FALSE(alone.GetCallBack()->ADMSearchLock(0.0254, 2.54, 30));
}

TEST(TrackerLLCallBackTWTest, ToggleUpdateKeepsTheFlagAndRestartsThePositionTimer) {
    for (const bool on : {true, false}) {
        RecordedWrapper w;
        w.driver->settings.updateHostWhenNotMeasuring = on;
        w.wrapper.GetCallBack()->ToggleUpdateVXWhenNotMeasuring();
        // The wrapper takes the value from the driver's settings; despite the method's name,
        // nothing is flipped.
        EXPECT_EQ(w.wrapper.GetUpdateVXWhenNotMeasuring(), on);
        EXPECT_TRUE(w.wrapper.GetWindowsMessenger()->IsWindowCreated());
        // KillTimer returns true only for a timer that was set, so its result tells whether the
        // position timer was running. With the flag off the window is still created, but no timer
        // runs on it.
        EXPECT_EQ(w.wrapper.GetWindowsMessenger()->KillTimer(TrackerWrapper::kPositionTimer), on);
    }
}

TEST(TrackerLLCallBackTWTest, TimersAreSetAndKilledOnTheWrappersWindow) {
    RecordedWrapper w;
    TrackerLLCallBack& callback = *w.wrapper.GetCallBack();
    TWWindowsMessenger& window = *w.wrapper.GetWindowsMessenger();
    // Requests made before the window exists are not kept for later, which is why both are
    // repeated once it has been created.
    callback.SetCheckStatusTimer(500);
    callback.SetGetWeatherTimer(60000);
    EXPECT_FALSE(window.KillTimer(TrackerWrapper::kBeamStateTimer)) << "no window yet";
    ASSERT_TRUE(w.wrapper.EnsureMessengerWindow());
    callback.SetCheckStatusTimer(500);
    callback.SetGetWeatherTimer(60000);
    callback.KillCheckStatusTimer();
    EXPECT_FALSE(window.KillTimer(TrackerWrapper::kBeamStateTimer));
    // Killing the status timer must leave the weather timer running. This call also removes it, so
    // it has to be set again before its own kill method can be tested.
    EXPECT_TRUE(window.KillTimer(TrackerWrapper::kWeatherTimer));
    callback.SetGetWeatherTimer(60000);
    callback.KillGetWeatherTimer();
    EXPECT_FALSE(window.KillTimer(TrackerWrapper::kWeatherTimer));
}

TEST(TrackerLLCallBackTWTest, LightsGoToTheOwner) {
    RecordedWrapper w;
    TrackerLLCallBack& callback = *w.wrapper.GetCallBack();
    callback.SetTrafficLightRed();
    callback.SetTrafficLightYellow();
    callback.SetTrafficLightIFM();
    callback.SetTrafficLightADM();
    // Source 0 gives yellow, 1 and 2 green, 3 red, and 7 shows that a number beyond these ends up
    // red too.
    for (const int source : {0, 1, 2, 3, 7}) {
        w.driver->weatherSource = source;
        callback.SetWeatherSourceLight();
    }
    EXPECT_EQ(w.owner.calls, (QStringList{"OnBeamBreak()", "OnBeamReturn()", "OnBeamSetIFM()",
                                          "OnBeamSetADM()", "OnSmallAuxLightYellow()",
                                          "OnSmallAuxLightGreen()", "OnSmallAuxLightGreen()",
                                          "OnSmallAuxLightRed()", "OnSmallAuxLightRed()"}));

    TrackerWrapper alone;
    // Empties the recent log lines first, so that the message found below can only come from the
    // call in between.
    AppLog::TakeRecentLines();
    alone.GetCallBack()->SetTrafficLightRed();
    EXPECT_TRUE(AppLog::TakeRecentLines().join("\n").contains("beam broken without an owner"));
}

TEST(TrackerLLCallBackTWTest, QuestionsAndSettingsAnsweredByTheWrapper) {
    RecordedWrapper w(16);
    TrackerLLCallBack& callback = *w.wrapper.GetCallBack();
    int code = 99;
    EXPECT_TRUE(callback.CheckTrackerType(code));
    EXPECT_TRUE(callback.SpareEntry());
    EXPECT_EQ(callback.GetTrackerType(), 16);
    EXPECT_FALSE(callback.IsTrackerMeasuring());
    // The host's scripted reply, returned unchanged as the interaction mode. The tracker type and
    // the measuring state above are answered without asking the host, as the list of calls further
    // down confirms.
    w.owner.messenger.intAnswer = 2;
    EXPECT_EQ(callback.GetUserInteractionMode(), 2);
    EXPECT_TRUE(callback.GetTkrToWorld().IsEqual(w.owner.messenger.transformAnswer, 0.0));
    callback.SetBeamBreakBehavior(1);
    EXPECT_EQ(w.driver->settings.beamBreakBehavior, 1);
    callback.UpdateTrackingStatus();
    QStringList lines{"a", "b"};
    callback.OnReportDataAvailable(lines);
    EXPECT_EQ(w.owner.messenger.calls,
              (QStringList{"GetUserInteractionMode()", "GetTkrToWorld()", "OnTrackingStatus()",
                           "OnReportDataAvailable([a|b])"}));
    // Has to exist before the beep, as it collects only what is sounded during its lifetime.
    BeepRecorder beeps;
    w.driver->BeepUser(48);
    ASSERT_EQ(beeps.Calls().size(), 1);
    EXPECT_EQ(beeps.Calls()[0].kind, 48u);
}

} // namespace
