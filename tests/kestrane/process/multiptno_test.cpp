// The multi-point base: buffer size and age by processor mode, tracker type,
// increment and rate; the send rule with its texts; the point count, the
// loop, beam loss, the operator's Done and Abort, and the plane steps. The
// batches are handed in as the driver would, on a clock the test sets.
#include "scantestsupport.h"

#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/model/mtriggers.h"
#include "kestrane/process/multiptno.h"
#include "support/virtualclock.h"

#include <memory>

namespace {

// What a scan showed and how it ended.
struct Seen {
    // The fixture owns the one record, and the prototype and its copies all write to it. Tests
    // that loop over cases assign a new Seen for each run, or the entries of earlier cases would
    // be counted again.
    QStringList statuses;
    QStringList prompts;
    QList<bool> finishes;
    QList<int> progress;
    QList<int> bufferBar; // positions
};

// Each override notes its argument and then calls MultiPtNO, so the scan behaves as usual and its
// texts still reach the dialog. A call is noted even when the base class answers false.
class RecordingScan : public MultiPtNO {
public:
    explicit RecordingScan(Seen* seen) : m_seen(seen) {}
    // The new object gets the same Seen through its constructor, so what the copy does is visible
    // to the test. The rest is copied by NotificationObject's assignment, since that is the static
    // type on the left. Begin casts the held process to RecordingScan, so this has to return that
    // class.
    NotificationObject* MakeNewCopy() const override {
        NotificationObject* copy = new RecordingScan(m_seen);
        *copy = *this;
        return copy;
    }
    bool SetStatusText(const QString& text) override {
        m_seen->statuses << text;
        return MultiPtNO::SetStatusText(text);
    }
    bool SetPromptText(const QString& text) override {
        m_seen->prompts << text;
        return MultiPtNO::SetPromptText(text);
    }
    bool Finish(bool ok) override {
        m_seen->finishes << ok;
        return MultiPtNO::Finish(ok);
    }
    bool SetProgress(int pos) override {
        m_seen->progress << pos;
        return MultiPtNO::SetProgress(pos);
    }
    bool SetBufferProgress(int pos, int high, int low) override {
        m_seen->bufferBar << pos;
        return MultiPtNO::SetBufferProgress(pos, high, low);
    }
    // Sets the flag directly, which puts the scan in the paused state without a prompt or a stop
    // command to the driver.
    void SetPaused(bool paused) { m_paused = paused; }
    const Vector& LoopStart() const { return m_loopStart; }

private:
    // Not owned; it must outlive the scan and its copies.
    Seen* m_seen;
};

// Records a metre apart along x from 2 m, numbered from `first`.
TkrDataSet Batch(int count, int first = 0) {
    // The first coordinate grows by 0.001 a record, and `first` lets batches continue one
    // numbering: Batch(40, 40) runs from 2.040 to 2.079. A count of 0 gives an empty set.
    TkrDataSet batch;
    for (int i = 0; i < count; ++i)
        batch.AddPt(Vector(2.0 + (first + i) * 0.001, 10.0, 90.0), 0.0);
    return batch;
}

// One record at a Cartesian place, inches.
void AddAtInches(TkrDataSet& batch, const Vector& inches) {
    // Scaling has to come before the conversion, because afterwards it would change the angles
    // too. 40 inches along x becomes a distance of 1.016 m.
    batch.AddPt((inches * 0.0254).XYZtoRTP(), 0.0);
}

class MultiPtTest : public PointModeTest {
protected:
    void SetUp() override {
        PointModeTest::SetUp();
        UseScanSim(kTypeSimulator);
        // The time of the last send is static and survives a scan, so without this the first batch
        // could count as too old because of an earlier test.
        MultiPtNO::ForgetLastSendTime();
        // Reads the member at every call, so a test lets time pass just by adding to it.
        Clock::SetTickSource([this] { return now; });
    }
    void TearDown() override {
        PointModeTest::TearDown();
        dialog.reset();
        // The tick source holds a pointer to this fixture, so it has to be removed before the
        // fixture is destroyed. It goes last, so the base teardown and the dialog still end on the
        // test's clock.
        Clock::SetTickSource({});
    }

    // Replaces the driver and brings both pointers to it up to date; pointers to the former driver
    // must not be used afterwards. Call it only with no process held, as SetUp and the buffer
    // table do.
    StopRecordingPathSim& UseScanSim(int type) {
        wrapper.ReplaceDriver(
            [](TrackerLLCallBack* callback) { return new StopRecordingPathSim(callback); }, type);
        // The cast is valid because the creator just passed in makes exactly this class.
        scanSim = static_cast<StopRecordingPathSim*>(wrapper.GetDriver());
        sim = scanSim;
        scanSim->Lock();
        scanSim->SetPath(Vector(1.0, 0.0, 0.0), {});
        // The stability reference starts where the reflector rests.
        double seconds = 0.0;
        double metres = 1e-6;
        scanSim->IsPositionStable(seconds, metres);
        // Drops the commands that this preparation caused, so a test sees only those of its own
        // scan.
        scanSim->commands.clear();
        return *scanSim;
    }

    // The scan held as the wrapper holds it, with a dialog that is not shown,
    // prepared to measure.
    RecordingScan* Begin(MAcquisition& acquisition) {
        // Measuring starts at once.
        acquisition.startTrigger.SetValue(0);
        acquisition.delayBeforeMeas.SetValue(0.0);
        // The prototype ends with this function, so a test must work with the returned scan. That
        // is the one the manager holds.
        RecordingScan prototype(&seen);
        Reflector reflector;
        scanSim->GetActiveReflector(reflector);
        EXPECT_TRUE(
            manager()->StartProcess(&wrapper, prototype, acquisition, reflector, processor.get()));
        auto* scan = static_cast<RecordingScan*>(held());
        // A second call destroys the dialog of the run before. The tests that loop call
        // ClearProcess first, so that no held scan is left pointing to it.
        dialog = std::make_unique<DProg>(&wrapper, manager());
        scan->SetDialog(dialog.get());
        EXPECT_TRUE(scan->PrepareToMeasure());
        return scan;
    }

    // Milliseconds. It stands still until a test moves it, so the age rule cannot fire by itself.
    quint32 now = 1000;
    Seen seen;
    // A fresh one for each run: it counts what it was handed.
    void NewProcessor() { processor = std::make_unique<CountingProcessor>(); }
    // The scan works with a raw pointer to it, so it may be replaced only between runs, after
    // ClearProcess.
    std::unique_ptr<CountingProcessor> processor = std::make_unique<CountingProcessor>();
    StopRecordingPathSim* scanSim = nullptr;
    std::unique_ptr<DProg> dialog;
};

TEST_F(MultiPtTest, BufferSizeAndAgeTable) {
    using Mode = CountingProcessor::Mode;
    // Each of the two lookups asks for one trait without the other, so a row shows the effect of a
    // single rule.
    const int followsDevice = TypeWhere([](const TrackerTypeTraits& t) {
        return t.scanBuffersFollowDevice && !t.spatialScanBufferInInches;
    });
    const int inches = TypeWhere([](const TrackerTypeTraits& t) {
        return t.spatialScanBufferInInches && !t.scanBuffersFollowDevice;
    });
    const int plain = kTypeSimulator;
    enum Kind { Spatial, Temporal, Touch };
    // The rows can be worked out by hand. At 300 Hz the doubled rate gives 600, while a device's
    // batches at 150 Hz keep 150 and at 90 Hz get 200. The inch rows fit the records in one inch:
    // 0.0254 / 0.001 is 25.4, giving 25, and 0.0254 / 0.1 is 0.254, raised to 1.
    const struct {
        const char* name;
        Kind kind;
        Mode mode;
        int type;
        double value; // increment (m) or rate (Hz)
        // A size of 0 means that no batch waits in the buffer, and the rows that have it expect an
        // age of -1.
        int size;
        qint64 age;
    } cases[] = {
        {"touch trigger sends every batch", Touch, Mode::Plain, plain, 10.0, 0, -1},
        {"updates", Temporal, Mode::Updates, plain, 10.0, 200, 200},
        {"polling", Temporal, Mode::Polling, plain, 10.0, 100, 20},
        {"cloud", Temporal, Mode::Cloud, plain, 10.0, 1000, 60000},
        {"cloud on a device's batches", Temporal, Mode::Cloud, followsDevice, 10.0, 1000, 3000},
        {"temporal at 100 Hz", Temporal, Mode::Plain, plain, 100.0, 200, 200},
        {"temporal at 300 Hz doubles the rate", Temporal, Mode::Plain, plain, 300.0, 600, 600},
        {"temporal at 150 Hz on a device's batches", Temporal, Mode::Plain, followsDevice, 150.0,
         150, 150},
        {"temporal at 90 Hz on a device's batches", Temporal, Mode::Plain, followsDevice, 90.0, 200,
         200},
        {"spatial every 10 mm", Spatial, Mode::Plain, plain, 0.01, 200, 200},
        {"spatial every mm", Spatial, Mode::Plain, plain, 0.001, 1000, 1000},
        {"spatial on a device's batches", Spatial, Mode::Plain, followsDevice, 0.001, 0, -1},
        {"spatial in inches", Spatial, Mode::Plain, inches, 0.001, 25, 250},
        {"spatial in inches, coarse", Spatial, Mode::Plain, inches, 0.1, 1, 250},
        {"updates win over the increment", Spatial, Mode::Updates, plain, 0.001, 200, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseScanSim(c.type);
        NewProcessor();
        processor->mode = c.mode;
        // Set in every row, so the rows in other modes also show that it does not touch their
        // size: polling stays at 100.
        processor->cloudBufferSize = 999;
        MSpatialScan spatial;
        MTemporalScan temporal;
        MTouchTrigger touch;
        // The same number goes to both as increment and as rate, and the row's kind decides which
        // acquisition is used. The touch trigger takes neither.
        spatial.SetIncrement(c.value);
        temporal.sampleRate.SetValue(c.value);
        MAcquisition* acquisition = c.kind == Spatial    ? static_cast<MAcquisition*>(&spatial)
                                    : c.kind == Temporal ? static_cast<MAcquisition*>(&temporal)
                                                         : static_cast<MAcquisition*>(&touch);
        // What an earlier run left: this run's times start afresh.
        scanSim->timeBaseResetPending = false;
        scanSim->timeBase = 5.45;
        RecordingScan* scan = Begin(*acquisition);
        EXPECT_EQ(scan->GetBufferSize(), c.size);
        EXPECT_EQ(scan->GetBufferAge(), c.age);
        // Both were preset to the opposite, false and 5.45, so these checks hold only if starting
        // the scan changed them.
        EXPECT_TRUE(scanSim->timeBaseResetPending);
        EXPECT_EQ(scanSim->timeBase, 0.0);
        // The acquisition ends with this pass and the next one replaces the driver, so the process
        // has to be gone first.
        manager()->ClearProcess();
    }
}

// The first 60 records wait, 40 more reach the size of 100 at 1005 ms, and the last 10 go by age
// at 1026 ms.
TEST_F(MultiPtTest, PollingSendsAtTheHundredthRecordOrAfterTwentyMilliseconds) {
    processor->mode = CountingProcessor::Mode::Polling;
    MTemporalScan acquisition;
    RecordingScan* scan = Begin(acquisition);
    TkrDataSet first = Batch(60);
    EXPECT_TRUE(scan->ProcessData(first, MultiPtNO::kStopOnBeamBreak, 0));
    // ProcessData takes the records out of the caller's set, even when they only go into the
    // buffer.
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_TRUE(processor->sends.isEmpty());
    // Well under the 20 ms limit, so the next send can only be due to the size.
    now += 5;
    TkrDataSet second = Batch(40);
    EXPECT_TRUE(scan->ProcessData(second, MultiPtNO::kStopOnBeamBreak, 0));
    // One more than the limit, counted from the send just made; 10 records are far from 100.
    now += 21;
    TkrDataSet third = Batch(10);
    EXPECT_TRUE(scan->ProcessData(third, MultiPtNO::kStopOnBeamBreak, 0));
    EXPECT_EQ(processor->sends, (QList<qint64>{100, 10}));
    EXPECT_EQ(seen.statuses,
              (QStringList{QStringLiteral("100 PTS SENT TO VX\nmax buffer size = 100"),
                           QStringLiteral("10 PTS SENT TO VX\nmax buffer age = 20ms")}));
    // The bar shows what is waiting: 60 after the first batch, and 0 after each send.
    EXPECT_EQ(seen.bufferBar, (QList<int>{60, 0, 0}));
    EXPECT_EQ(dialog->GetDlgItemText(DProg::IDC_STATUS),
              QStringLiteral("10 PTS SENT TO VX\nmax buffer age = 20ms"));
}

// With a size of 0 any batch is large enough, so the size rule answers before age matters and its
// text is the one shown.
TEST_F(MultiPtTest, TouchTriggerSendsEveryBatchWithTheSizeText) {
    MTouchTrigger acquisition;
    RecordingScan* scan = Begin(acquisition);
    for (int n : {5, 3}) {
        TkrDataSet batch = Batch(n);
        EXPECT_TRUE(scan->ProcessData(batch, MultiPtNO::kStopOnBeamBreak, 0));
    }
    EXPECT_EQ(processor->sends, (QList<qint64>{5, 3}));
    EXPECT_EQ(seen.statuses,
              (QStringList{QStringLiteral("5 PTS SENT TO VX\nmax buffer size = 0"),
                           QStringLiteral("3 PTS SENT TO VX\nmax buffer size = 0")}));
}

TEST_F(MultiPtTest, WhilePausedABatchBelowTheSizeIsSentAtOnce) {
    MTemporalScan acquisition;
    RecordingScan* scan = Begin(acquisition);
    scan->SetPaused(true);
    TkrDataSet batch = Batch(7);
    EXPECT_TRUE(scan->ProcessData(batch, MultiPtNO::kStopOnBeamBreak, 0));
    EXPECT_EQ(processor->sends, (QList<qint64>{7}));
    // A send made because of the pause writes no text, unlike one by size or age.
    EXPECT_TRUE(seen.statuses.isEmpty());
}

TEST_F(MultiPtTest, BeamBreakTriggerHandsTheBufferOverOnceTheDriverStops) {
    MTemporalScan acquisition;
    RecordingScan* scan = Begin(acquisition);
    TkrDataSet first = Batch(7);
    EXPECT_TRUE(scan->ProcessData(first, MultiPtNO::kStopOnBeamBreak, 0));
    // The driver reports its stop only with the second batch. The 7 records already waiting go out
    // together with the 3 new ones, and the answer false tells the caller that no more data is
    // wanted.
    scanSim->stopFlag = true;
    TkrDataSet second = Batch(3);
    EXPECT_FALSE(scan->ProcessData(second, MultiPtNO::kStopOnBeamBreak, 0));
    EXPECT_EQ(processor->sends, (QList<qint64>{10}));
}

// Twelve batches of 40 make 480 and the thirteenth would make 520, so only 20 of its records
// count. Buffered, the sends come at 200 and 400 records and the last takes the remaining 100.
// Sent batch by batch, the last send is 20.
TEST_F(MultiPtTest, PointCountFinishesOnTheCrossingBatchAndShavesTheSurplus) {
    const struct {
        const char* name;
        bool touch; // every batch sent at once
        int batches;
        QList<qint64> sends;
        // It is the first record of the last send: 400 when 100 records go out together, 480 when
        // only the final 20 do.
        int lastGoodFirst; // the record whose position is the last good one
    } cases[] = {
        {"buffered by size", false, 13, {200, 200, 100}, 400},
        {"every batch sent", true, 13, {}, 480},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewProcessor();
        seen = Seen();
        // The driver is the same for both cases, so the stop of the first would otherwise be
        // counted in the second.
        scanSim->stops.clear();
        MTemporalScan temporal;
        MTouchTrigger touch;
        RecordingScan* scan = Begin(c.touch ? static_cast<MAcquisition&>(touch) : temporal);
        for (int i = 0; i < c.batches; ++i) {
            TkrDataSet batch = Batch(40, 40 * i);
            // The finishing batch answers true as well; the end shows only in the call to Finish.
            EXPECT_TRUE(scan->ProcessData(batch, MultiPtNO::kStopOnPoints, 500));
            EXPECT_EQ(seen.finishes.size(), i == c.batches - 1 ? 1 : 0);
        }
        EXPECT_EQ(seen.finishes, QList<bool>{true});
        EXPECT_EQ(processor->GetPointsReceived(), 500);
        if (!c.touch)
            EXPECT_EQ(processor->sends, c.sends);
        else
            EXPECT_EQ(processor->sends.last(), 20);
        EXPECT_EQ(scanSim->stops, QList<int>{0});
        // Batch computes this position with the same arithmetic as the original record, so an
        // exact comparison holds.
        const Vector expected = Batch(1, c.lastGoodFirst).GetAt(0)->dhv;
        EXPECT_EQ(wrapper.GetLastGoodTkrPosDHV(), expected);
        // The last progress shown is the count handed over.
        EXPECT_EQ(seen.progress.last(), processor->GetPointsReceived());
        manager()->ClearProcess();
    }
}

// All four records go out although the limit is 3, and the scan does not end: in this mode the
// processor's count of sent updates decides, not the records handed over. The later call has a
// limit of 0, which a count of zero already meets, so it finishes even without records.
TEST_F(MultiPtTest, AProcessorThatSendsUpdatesEndsOnItsSentCount) {
    processor->mode = CountingProcessor::Mode::Updates;
    MTemporalScan acquisition;
    RecordingScan* scan = Begin(acquisition);
    TkrDataSet batch = Batch(4);
    EXPECT_TRUE(scan->ProcessData(batch, MultiPtNO::kStopOnPoints, 3));
    EXPECT_EQ(processor->sends, QList<qint64>{4});
    EXPECT_TRUE(seen.finishes.isEmpty());
    TkrDataSet none = Batch(0);
    EXPECT_TRUE(scan->ProcessData(none, MultiPtNO::kStopOnPoints, 0));
    EXPECT_EQ(seen.finishes, QList<bool>{true});
    EXPECT_EQ(scanSim->stops, QList<int>{0});
}

TEST_F(MultiPtTest, TheBatchThatSendsTheLastUpdateEndsTheProcess) {
    // A driver that stops at its point limit sends nothing after it.
    const struct {
        int batch;
        unsigned limit;
        bool ends;
    } cases[] = {{1, 1, true}, {3, 3, true}, {4, 3, true}, {2, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.batch << " of " << c.limit);
        NewProcessor();
        seen = Seen();
        processor->mode = CountingProcessor::Mode::Updates;
        // Makes the sent count grow with the send itself, so the call that sends the last update
        // can also see that the limit is reached.
        processor->countsSentUpdates = true;
        scanSim->stops.clear();
        MTemporalScan acquisition;
        RecordingScan* scan = Begin(acquisition);
        TkrDataSet batch = Batch(c.batch);
        EXPECT_TRUE(scan->ProcessData(batch, MultiPtNO::kStopOnPoints, c.limit));
        // The surplus is not cut off here: with 4 records and a limit of 3, all 4 are sent.
        EXPECT_EQ(processor->sends, QList<qint64>{c.batch});
        // Sizes first: Qt compares two empty lists through a null pointer.
        ASSERT_EQ(seen.finishes.size(), c.ends ? 1 : 0);
        ASSERT_EQ(scanSim->stops.size(), c.ends ? 1 : 0);
        if (c.ends) {
            EXPECT_TRUE(seen.finishes.front());
            EXPECT_EQ(scanSim->stops.front(), 0);
        }
        manager()->ClearProcess();
    }
}

TEST_F(MultiPtTest, AnUpdateStreamEndsOnceWhenTheDriverStopsAtItsPointLimit) {
    // The update stream counts only the points the host took from it, so
    // the driver's stop at its limit is the last that happens.
    const struct {
        const char* what;
        CountingProcessor::Mode mode;
        int stopTrigger;
        bool ends;
    } cases[] = {
        {"updates to a point count", CountingProcessor::Mode::Updates, MultiPtNO::kStopOnPoints,
         true},
        {"updates to a beam break", CountingProcessor::Mode::Updates, MultiPtNO::kStopOnBeamBreak,
         false},
        // Points end on their own count.
        {"points short of their count", CountingProcessor::Mode::Plain, MultiPtNO::kStopOnPoints,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewProcessor();
        seen = Seen();
        processor->mode = c.mode;
        scanSim->stops.clear();
        MTemporalScan acquisition;
        acquisition.points.SetValue(2);
        // OnScanEnded carries no stop trigger, so the scan has to find it in the acquisition. The
        // value is therefore set there as well as passed to ProcessData.
        acquisition.stopTrigger.SetValue(c.stopTrigger);
        RecordingScan* scan = Begin(acquisition);
        TkrDataSet batch = Batch(1);
        // One record against a limit of 2 leaves the scan short of its end, so a finish seen later
        // comes from the driver's stop.
        scan->ProcessData(batch, c.stopTrigger, 2);
        EXPECT_TRUE(seen.finishes.isEmpty());
        wrapper.OnScanEnded();
        // The repeated event must not finish the scan or stop the driver a second time.
        wrapper.OnScanEnded();
        // Sizes first: Qt compares two empty lists of numbers through a null pointer.
        ASSERT_EQ(seen.finishes.size(), c.ends ? 1 : 0);
        ASSERT_EQ(scanSim->stops.size(), c.ends ? 1 : 0);
        if (c.ends) {
            EXPECT_TRUE(seen.finishes.first());
            EXPECT_EQ(scanSim->stops.first(), 0);
        }
        manager()->ClearProcess();
    }
}

TEST_F(MultiPtTest, ALoopClosesAfterFivePointsWithinItsClosingDistance) {
    const struct {
        const char* name;
        bool spatial;
        double nearInches; // distance of the returning record from the start
        bool closes;
    } cases[] = {
        {"temporal within a quarter inch", false, 0.2, true},
        {"temporal beyond a quarter inch", false, 0.3, false},
        // 1.3 x 10 mm is 0.51 in.
        {"spatial within 1.3 increments", true, 0.5, true},
        {"spatial beyond 1.3 increments", true, 0.6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewProcessor();
        seen = Seen();
        // The row before has sent at the current time, and its send must not count towards the age
        // of this row's records.
        MultiPtNO::ForgetLastSendTime();
        MSpatialScan spatial;
        spatial.SetIncrement(0.01);
        MTemporalScan temporal;
        RecordingScan* scan = Begin(c.spatial ? static_cast<MAcquisition&>(spatial) : temporal);
        // The first record handed in becomes the start of the loop. The next five move off in
        // steps of 10 inches, far beyond either closing distance.
        const Vector start(40.0, 0.0, 0.0);
        TkrDataSet away;
        AddAtInches(away, start);
        for (int i = 1; i < 6; ++i)
            AddAtInches(away, start + Vector(0.0, 10.0 * i, 0.0));
        EXPECT_TRUE(scan->ProcessData(away, MultiPtNO::kStopOnLoop, 0));
        // The start is held in Cartesian inches. It has been through metres and angles and back,
        // hence the tolerance instead of equality.
        EXPECT_LT(scan->LoopStart().Distance(start), 1e-9);
        // Near the start again, but fewer than five points handed over yet:
        // the age rule sends them.
        now += 300;
        TkrDataSet early;
        AddAtInches(early, start + Vector(0.0, 0.05, 0.0));
        EXPECT_TRUE(scan->ProcessData(early, MultiPtNO::kStopOnLoop, 0));
        EXPECT_TRUE(seen.finishes.isEmpty());
        // The six waiting records and this one. From here on more than five have been handed over,
        // so the next near record may close the loop.
        EXPECT_EQ(processor->sends, QList<qint64>{7});

        TkrDataSet back;
        AddAtInches(back, start + Vector(0.0, 30.0, 0.0));
        // The closing distance is tested on each record of a batch, not only on its last: the near
        // one lies between two that are far away.
        AddAtInches(back, start + Vector(0.0, c.nearInches, 0.0));
        AddAtInches(back, start + Vector(0.0, 20.0, 0.0));
        EXPECT_TRUE(scan->ProcessData(back, MultiPtNO::kStopOnLoop, 0));
        if (c.closes) {
            EXPECT_EQ(seen.finishes, QList<bool>{true});
            // The record after the closing one is dropped.
            EXPECT_EQ(processor->sends, (QList<qint64>{7, 2}));
        } else {
            EXPECT_TRUE(seen.finishes.isEmpty());
            // All three still wait: they are fewer than the buffer size and no time has passed
            // since the last send.
            EXPECT_EQ(scan->GetBuffer().GetSize(), 3);
        }
        manager()->ClearProcess();
    }
}

TEST_F(MultiPtTest, ALoopWithoutRecordsHasNoStart) {
    MTemporalScan acquisition;
    RecordingScan* scan = Begin(acquisition);
    TkrDataSet none;
    EXPECT_FALSE(scan->ProcessData(none, MultiPtNO::kStopOnLoop, 0));
}

// Both runs start with 12 records waiting. Done passes them on and answers true; Abort sends
// nothing and answers false.
TEST_F(MultiPtTest, DoneHandsTheBufferOverAndAbortDropsIt) {
    for (const bool done : {true, false}) {
        SCOPED_TRACE(done ? "Done" : "Abort");
        NewProcessor();
        // As the scan would start the driver's.
        scanSim->ResetMeasurementState();
        MTemporalScan acquisition;
        RecordingScan* scan = Begin(acquisition);
        TkrDataSet batch = Batch(12);
        EXPECT_TRUE(scan->ProcessData(batch, MultiPtNO::kStopOnBeamBreak, 0));
        EXPECT_EQ(scan->OnUserEnd(done), done);
        EXPECT_EQ(processor->sends, done ? QList<qint64>{12} : QList<qint64>{});
        manager()->ClearProcess();
    }
}

// Beam loss and plane steps can wait inside a call, where a test has no chance to move the time by
// hand. This fixture therefore swaps the standing clock for a virtual one.
class MultiPtBeamLossTest : public MultiPtTest {
protected:
    void SetUp() override {
        MultiPtTest::SetUp();
        // The source set by the base fixture returns a fixed time, on which a wait would never run
        // out. It is removed before the virtual clock is made.
        Clock::SetTickSource({});
        clock = std::make_unique<VirtualClock>(20);
        // A wait that never ends closes the dialog.
        clock->onTick = [this](quint32 ticks) {
            // There may be no process or no dialog between runs, so both are checked before use.
            // ADD_FAILURE only notes the failure; ending the scan as Abort is what gets the test
            // out of the wait.
            if (ticks > 120000 && held() && held()->GetDialog()) {
                ADD_FAILURE() << "a wait did not end";
                manager()->OnUserEnd(false);
            }
        };
    }
    void TearDown() override {
        // The clock's callback uses the manager and the held process, so it has to go before the
        // base fixture takes those down.
        clock.reset();
        MultiPtTest::TearDown();
    }
    std::unique_ptr<VirtualClock> clock;
};

// The outcome depends on the acquisition's kind, its stop trigger and the pause settings. Where
// the 9 waiting records are sent, they go out whether the scan then succeeds or, being paused,
// fails.
TEST_F(MultiPtBeamLossTest, BeamLossTable) {
    enum Kind { Area, Temporal };
    const struct {
        const char* name;
        Kind kind;
        int stopTrigger;
        bool pauseAtBeamBreak;
        bool paused;
        QList<bool> finishes;
        QList<qint64> sends;
    } cases[] = {
        {"an area scan takes no notice", Area, 1, false, false, {}, {}},
        {"beam break flushes and finishes", Temporal, 1, false, false, {true}, {9}},
        {"beam break while paused fails", Temporal, 1, false, true, {false}, {9}},
        {"a point count fails", Temporal, 0, false, false, {false}, {}},
        {"pause at beam break pauses", Temporal, 1, true, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewProcessor();
        seen = Seen();
        MAreaScan area;
        MTemporalScan temporal;
        MAcquisition& acquisition = c.kind == Area ? static_cast<MAcquisition&>(area) : temporal;
        acquisition.stopTrigger.SetValue(c.stopTrigger);
        acquisition.pauseAtBeamBreak.SetValue(c.pauseAtBeamBreak);
        RecordingScan* scan = Begin(acquisition);
        scanSim->ResetMeasurementState();
        MultiPtNO::ForgetLastSendTime();
        TkrDataSet batch = Batch(9);
        // Only fills the buffer, so it gets the beam break trigger in every row. The row's own
        // trigger is read from the acquisition when the event arrives.
        scan->ProcessData(batch, MultiPtNO::kStopOnBeamBreak, 0);
        // Comes after the batch on purpose: a paused scan sends at once, and the 9 records would
        // be gone before the event.
        scan->SetPaused(c.paused);
        scan->OnTrackerEvent(0);
        EXPECT_EQ(seen.finishes, c.finishes);
        EXPECT_EQ(processor->sends, c.sends);
        // The scan is paused either because the event paused it or because the test had done so
        // and the event left it.
        EXPECT_EQ(scan->IsPaused(), c.pauseAtBeamBreak || c.paused);
        manager()->ClearProcess();
    }
}

TEST_F(MultiPtBeamLossTest, PlaneStepsOnASixDTargetPromptTheOperator) {
    using Plane = CountingProcessor::Plane;
    const struct {
        const char* name;
        Plane plane;
        // A 0 means that the plane is not measured: {3, 0, 3} goes from plane 1 straight to plane
        // 3, and {3, 0, 0} has nothing after plane 1.
        int needed[3]; // planes 1 to 3
        bool fits;
        QString prompt;
        QList<bool> finishes;
    } cases[] = {
        {"plane 1, plane 2 next", Plane::First, {3, 3, 3}, true, "Resume for Plane2", {}},
        {"plane 1, plane 3 next", Plane::First, {3, 0, 3}, true, "Resume for Plane3", {}},
        {"plane 1 alone", Plane::First, {3, 0, 0}, true, "Resume to Finish", {}},
        {"plane 2, plane 3 next", Plane::Second, {3, 3, 3}, true, "Resume for Plane3", {}},
        {"plane 2 last", Plane::Second, {3, 3, 0}, true, "Resume to Finish", {}},
        {"plane 3 fitted", Plane::Third, {3, 3, 3}, true, QString(), {true}},
        {"plane 3 failed", Plane::Third, {3, 3, 3}, false, "Plane3 Failed. Restart.", {}},
        {"projection plane",
         Plane::Projection,
         {3, 3, 3},
         true,
         "Projection Plane Done. Restart.",
         {}},
        {"shift plane", Plane::Shift, {3, 3, 3}, true, "Shift Plane Done. Restart.", {}},
    };
    // Has to come before Begin, which reads the active reflector and starts the scan with it. The
    // choice of target decides between these prompts and the stable restart of the next test.
    scanSim->GetCurrentReflectors()->SetActiveReflectorByName(QStringLiteral("Auto-Probe"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen = Seen();
        scanSim->stops.clear();
        NewProcessor();
        processor->plane = c.plane;
        for (int i = 0; i < 3; ++i)
            processor->needed[i] = c.needed[i];
        // The slots after the three planes are the same in every row, so the rows for the
        // projection and shift planes also complete at 3 records.
        processor->needed[3] = processor->needed[4] = 3;
        processor->fits = c.fits;
        MTemporalScan acquisition;
        RecordingScan* scan = Begin(acquisition);
        // Short of the plane's points: the bar moves, nothing else.
        TkrDataSet first = Batch(2);
        // The limit of 100 is never reached, so whatever happens here comes from the plane's own
        // count.
        EXPECT_TRUE(scan->ProcessData(first, MultiPtNO::kStopOnPoints, 100));
        EXPECT_TRUE(scanSim->stops.isEmpty());
        TkrDataSet second = Batch(2);
        EXPECT_TRUE(scan->ProcessData(second, MultiPtNO::kStopOnPoints, 100));
        // Two batches of 2 make 4 where 3 are needed; the surplus record is dropped from the
        // stored set.
        EXPECT_EQ(processor->GetStoredDataSet().GetSize(), 3);
        // A fitted third plane finishes before the bar moves back.
        const QList<int> progress = c.finishes.isEmpty() ? QList<int>{2, 4, 3} : QList<int>{2, 4};
        EXPECT_EQ(seen.progress, progress);
        EXPECT_EQ(seen.finishes, c.finishes);
        // Only the fitted third plane has no prompt: it finishes the scan with a single stop. The
        // other rows stop the driver twice and leave the scan paused until the operator resumes.
        if (c.prompt.isEmpty()) {
            EXPECT_TRUE(seen.prompts.isEmpty());
            EXPECT_EQ(scanSim->stops, QList<int>{3});
        } else {
            EXPECT_EQ(seen.prompts, QStringList{c.prompt});
            EXPECT_EQ(scanSim->stops, (QList<int>{3, 3}));
            EXPECT_TRUE(scan->IsPaused());
        }
        manager()->ClearProcess();
    }
}

// A plain target gets no Resume prompt; the scan waits inside ProcessData until the reflector is
// stable again and then goes on. A fitted third plane has no row because it finishes without a
// prompt.
TEST_F(MultiPtBeamLossTest, PlaneStepsOnAPlainTargetRestartWhenStable) {
    using Plane = CountingProcessor::Plane;
    const struct {
        const char* name;
        Plane plane;
        bool fits;
        QString prompt;
    } cases[] = {
        {"plane 1", Plane::First, true, "Stable Restart for Plane2."},
        {"plane 2", Plane::Second, true, "Stable Restart for Plane3."},
        {"plane 3 failed", Plane::Third, false, "Plane3 Failed. Stable Restart."},
        {"projection plane", Plane::Projection, true, "Projection Plane Done. Stable Restart."},
        {"shift plane", Plane::Shift, true, "Shift Plane Done. Stable Restart."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen = Seen();
        NewProcessor();
        processor->plane = c.plane;
        // Every plane needs 2 records, so the single batch below completes whichever one the row
        // names.
        processor->needed[0] = processor->needed[1] = processor->needed[2] = 2;
        processor->needed[3] = processor->needed[4] = 2;
        processor->fits = c.fits;
        // The reflector moves off and comes to rest again.
        scanSim->SetPath(Vector(1.0, 0.0, 0.0),
                         {PathSim::Rest(200), PathSim::MoveTo(Vector(1.2, 0.0, 0.0), 400)});
        MTemporalScan acquisition;
        RecordingScan* scan = Begin(acquisition);
        TkrDataSet batch = Batch(2);
        // The answer true comes after the restart, so the wait for the moving reflector is part of
        // this call.
        EXPECT_TRUE(scan->ProcessData(batch, MultiPtNO::kStopOnPoints, 100));
        EXPECT_EQ(seen.prompts, QStringList{c.prompt});
        EXPECT_EQ(dialog->GetDlgItemText(DProg::IDC_PROMPT), c.prompt);
        manager()->ClearProcess();
    }
}

TEST_F(MultiPtBeamLossTest, APlaneStepWhoseStableRestartFailsAnswersFalse) {
    processor->plane = CountingProcessor::Plane::First;
    processor->needed[0] = 2;
    MTemporalScan acquisition;
    RecordingScan* scan = Begin(acquisition);
    // Comes after Begin, so the scan is prepared with the beam still on the target. The batch then
    // completes plane 1, and the stable restart that follows has no reflector to wait for.
    scanSim->LoseBeam();
    TkrDataSet batch = Batch(2);
    EXPECT_FALSE(scan->ProcessData(batch, MultiPtNO::kStopOnPoints, 100));
}

} // namespace
