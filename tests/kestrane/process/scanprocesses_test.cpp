// The scan processes run as the wrapper runs them: the streaming scans on
// the simulator and on the path simulator, the region scans on the path
// simulator's scripted scans, and the line-scanner scan on a driver that
// has none.
#include "scantestsupport.h"

#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/dialogs/colortext.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mgenericlinescannerscan.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mnovascan.h"
#include "kestrane/model/mpatchscan.h"
#include "kestrane/model/mperimeterscan.h"
#include "kestrane/model/mringscan.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/model/mtriggers.h"
#include "kestrane/process/linescannerscanno.h"
#include "kestrane/process/makenotificationobject.h"
#include "kestrane/process/multiptno.h"
#include "kestrane/process/regionscans.h"
#include "kestrane/process/streamingscans.h"
#include "support/virtualclock.h"

#include <functional>
#include <memory>

namespace {

// Joins the commands into one string, so that a comparison covers their order and number and a
// failure prints readable text.
std::string Lines(const QStringList& lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Runs scans through the wrapper and watches them from three sides: the driver's command log, the
// processor's counts and the dialog titles in captions. Tests steer a running scan from the
// clock's ticks, since RunScan() returns only when the process is over.
class ScanProcessTest : public PointModeTest {
protected:
    void SetUp() override {
        PointModeTest::SetUp();
        // The send time belongs to the class, not to one process, so without this a previous test
        // could affect when the first batch is sent.
        MultiPtNO::ForgetLastSendTime();
        // Notes the dialog's title at each driver command, so captions starts with the title shown
        // at the first command given while a dialog was up.
        onCommand = [this](const QString&) {
            if (NotificationObject* process = held(); process && process->GetDialog())
                captions << process->GetDialog()->windowTitle();
        };
    }

    ScanLoggingSim& UseScanLoggingSim(int type) {
        wrapper.ReplaceDriver(
            [](TrackerLLCallBack* callback) { return new ScanLoggingSim(callback); }, type);
        // The cast holds because the factory just above builds exactly this type. The reference
        // returned is good until the driver is replaced again.
        auto* scanSim = static_cast<ScanLoggingSim*>(wrapper.GetDriver());
        scanSim->Lock();
        // The driver sim pointed to has been replaced, so tests that call this must use the
        // returned simulator instead.
        sim = nullptr;
        return *scanSim;
    }

    // Runs a prototype of the mode's class on the acquisition.
    int RunScan(MAcquisition& acquisition) {
        // Measuring starts at once.
        acquisition.startTrigger.SetValue(0);
        acquisition.delayBeforeMeas.SetValue(0.0);
        std::unique_ptr<NotificationObject> prototype(MakeNotificationObject(acquisition));
        // The ASSERT macros need a function returning void, so the failure is recorded here and
        // the return of -1 below keeps the null prototype from being used.
        EXPECT_NE(prototype, nullptr);
        if (!prototype)
            return -1;
        Reflector reflector;
        wrapper.GetDriver()->GetActiveReflector(reflector);
        // The processor is lent as a raw pointer and stays with the fixture, so a test can read
        // its counts after the run.
        return Run(*prototype, acquisition, reflector, processor.get());
    }

    // A button pressed from the event loop, not from inside the clock's own
    // pass: a scan the press starts keeps the clock turning.
    static void Click(DProg& dialog, int id) {
        // With the dialog as the timer's context, the click is dropped if the dialog is destroyed
        // before the event loop gets to it.
        QTimer::singleShot(0, &dialog, [&dialog, id] { dialog.ClickButton(id); });
    }
    // Runs the step with the progress dialog on each pass of the clock.
    void OnEachTick(VirtualClock& clock, std::function<void(DProg&)> step) {
        // The step is copied into the callback, which outlives this call. Ticks may also come when
        // no process is held or its dialog is gone, and those are skipped.
        clock.onTick = [this, step](quint32) {
            NotificationObject* process = held();
            if (process && process->GetDialog())
                step(*process->GetDialog());
        };
    }

    // Tests that run several scans put in a new one for each, as the counts add up over its life.
    std::unique_ptr<CountingProcessor> processor = std::make_unique<CountingProcessor>();
    QStringList captions;
};

TEST_F(ScanProcessTest, EachScanModeMakesItsClass) {
    const struct {
        const char* name;
        std::function<MAcquisition*()> make;
        // The cast's pointer turns into a bool, so a null process or one of another class gives
        // false.
        std::function<bool(NotificationObject*)> is;
    } cases[] = {
        {"spatial", [] { return new MSpatialScan; },
         [](NotificationObject* p) { return dynamic_cast<SpatialScanNO*>(p); }},
        {"temporal", [] { return new MTemporalScan; },
         [](NotificationObject* p) { return dynamic_cast<TemporalScanNO*>(p); }},
        {"custom trigger", [] { return new MExternalTrigger; },
         [](NotificationObject* p) { return dynamic_cast<CustomTriggerNO*>(p); }},
        {"touch trigger", [] { return new MTouchTrigger; },
         [](NotificationObject* p) { return dynamic_cast<TouchTriggerNO*>(p); }},
        {"area", [] { return new MAreaScan; },
         [](NotificationObject* p) { return dynamic_cast<AreaScanNO*>(p); }},
        {"line", [] { return new MLineScan; },
         [](NotificationObject* p) { return dynamic_cast<LineScanNO*>(p); }},
        {"ring", [] { return new MRingScan; },
         [](NotificationObject* p) { return dynamic_cast<RingScanNO*>(p); }},
        {"patch", [] { return new MPatchScan; },
         [](NotificationObject* p) { return dynamic_cast<PatchScanNO*>(p); }},
        {"Nova", [] { return new MNovaScan; },
         [](NotificationObject* p) { return dynamic_cast<NovaScanNO*>(p); }},
        {"line scanner", [] { return new MGenericLineScannerScan; },
         [](NotificationObject* p) { return dynamic_cast<LineScannerScanNO*>(p); }},
        {"perimeter", [] { return new MPerimeterScan; },
         [](NotificationObject* p) { return dynamic_cast<PerimeterScanNO*>(p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<MAcquisition> acquisition(c.make());
        const std::unique_ptr<NotificationObject> process(MakeNotificationObject(*acquisition));
        EXPECT_TRUE(c.is(process.get()));
        // A class that did not override the copying would come back as its base and lose the steps
        // of its own mode, so the copy's type is checked as well.
        const std::unique_ptr<NotificationObject> copy(process->MakeNewCopy());
        EXPECT_TRUE(c.is(copy.get()));
    }
}

TEST_F(ScanProcessTest, SimulatorScansGiveExactlyTheirPoints) {
    VirtualClock clock;
    MSpatialScan spatial;
    spatial.samplesPerPt.SetValue(100); // "Points" of a spatial scan
    spatial.SetIncrement(0.001);
    MTemporalScan temporal;
    temporal.points.SetValue(100);
    // Both pointers are cast to the base because a braced list in a range loop needs a single
    // element type.
    for (MAcquisition* acquisition :
         {static_cast<MAcquisition*>(&spatial), static_cast<MAcquisition*>(&temporal)}) {
        SCOPED_TRACE(acquisition->GetTypeName().toStdString());
        // A new driver for each scan starts with an empty log, which the check for exactly one
        // command relies on.
        ScanLoggingSim& scanSim = UseScanLoggingSim(kTypeSimulator);
        processor = std::make_unique<CountingProcessor>();
        acquisition->stopTrigger.SetValue(MultiPtNO::kStopOnPoints);
        EXPECT_EQ(RunScan(*acquisition), TkrProcessEndState::EndStateOk);
        EXPECT_EQ(processor->GetPointsReceived(), 100);
        EXPECT_EQ(processor->GetStoredDataSet().GetSize(), 100);
        ASSERT_EQ(scanSim.commands.size(), 1);
        // The simulator logs just the point limit, so this shows that the 100 points asked for
        // reached the driver, whether they came from samplesPerPt or from points.
        EXPECT_TRUE(scanSim.commands.first().endsWith(QStringLiteral("(100)")));
        EXPECT_TRUE(scanSim.stops.contains(0));
        EXPECT_GE(processor->measuring, 1);
    }
}

TEST_F(ScanProcessTest, PauseAndResumeRestartTheDriversScan) {
    VirtualClock clock;
    ScanLoggingSim& scanSim = UseScanLoggingSim(kTypeSimulator);
    MTemporalScan acquisition;
    acquisition.stopTrigger.SetValue(MultiPtNO::kStopOnBeamBreak);
    // A point every pass of the event loop.
    acquisition.sampleRate.SetValue(1000.0);
    // Steps through the test: 0 waits for 50 points and pauses, 1 waits for the pause and resumes,
    // 2 waits for the second scan and 300 points and presses done. The phase moves on before the
    // queued click is handled, so later ticks do not press the button again.
    int phase = 0;
    OnEachTick(clock, [&](DProg& dialog) {
        NotificationObject* process = held();
        const int received = processor->GetPointsReceived();
        if (phase == 0 && received >= 50) {
            phase = 1;
            Click(dialog, DProg::IDC_PAUSE);
        } else if (phase == 1 && process->IsPaused()) {
            phase = 2;
            EXPECT_EQ(dialog.GetDlgItemText(DProg::IDC_PAUSE), QStringLiteral("Resume [F4]"));
            Click(dialog, DProg::IDC_PAUSE);
        } else if (phase == 2 && scanSim.commands.size() == 2 && received >= 300) {
            phase = 3;
            EXPECT_EQ(dialog.GetDlgItemText(DProg::IDC_PAUSE), QStringLiteral("Pause [F4]"));
            Click(dialog, IDOK);
        }
    });
    EXPECT_EQ(RunScan(acquisition), TkrProcessEndState::EndStateUserDone);
    EXPECT_EQ(phase, 3);
    // Stopping on a beam break passes a point limit of 0, so neither scan ends by count. The
    // second command is the resume starting the scan anew.
    EXPECT_EQ(scanSim.commands, (QStringList{QStringLiteral("MeasureTemporalScan(0)"),
                                             QStringLiteral("MeasureTemporalScan(0)")}));
    // The first stop carries 3, the code of a user abort, although the process itself goes on and
    // later ends as done.
    EXPECT_EQ(scanSim.stops.first(), 3);
}

TEST_F(ScanProcessTest, ATemporalScanBatchesOnWhilePaused) {
    VirtualClock clock;
    // A tracker that keeps running through a pause.
    const int type =
        TypeWhere([](const TrackerTypeTraits& t) { return t.keepsTrackerRunningOnPause; });
    UseScanLoggingSim(type);
    MTemporalScan acquisition;
    acquisition.stopTrigger.SetValue(MultiPtNO::kStopOnBeamBreak);
    // A point every pass of the event loop.
    acquisition.sampleRate.SetValue(1000.0);
    int phase = 0;
    qsizetype sendsAtPause = 0;
    OnEachTick(clock, [&](DProg& dialog) {
        if (phase == 0 && processor->GetPointsReceived() > 0) {
            phase = 1;
            Click(dialog, DProg::IDC_PAUSE);
            // Taken when the click is queued, not when the pause takes effect. One more send may
            // belong to the time before it, which is why the check below starts one entry later.
            sendsAtPause = processor->sends.size();
        } else if (phase == 1 && processor->sends.size() >= sendsAtPause + 20) {
            phase = 2;
            Click(dialog, IDOK);
        }
    });
    EXPECT_EQ(RunScan(acquisition), TkrProcessEndState::EndStateUserDone);
    // Without reaching phase 2 there might be no sends after the pause, and the loop below would
    // pass without checking anything.
    ASSERT_EQ(phase, 2);
    // While paused every record went on as it came.
    for (qsizetype i = sendsAtPause + 1; i < processor->sends.size(); ++i)
        EXPECT_EQ(processor->sends.at(i), 1) << i;
}

TEST_F(ScanProcessTest, ALineScannerScanWithoutOneStaysOpenMeasuring) {
    VirtualClock clock;
    MGenericLineScannerScan acquisition;
    QString status;
    int passes = 0;
    OnEachTick(clock, [&](DProg& dialog) {
        // The count starts once the reset has been logged, because the left side cuts the test
        // short until then. The body runs on the 500th such pass and on no other, so the abort is
        // clicked once.
        if (!sim->commands.contains(QStringLiteral("ResetMeasurementState()")) || ++passes != 500)
            return;
        status = dialog.GetColorText()->GetText();
        captions << dialog.windowTitle();
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(RunScan(acquisition), TkrProcessEndState::EndStateUserAbort);
    // The leading spaces are part of the status text and are compared too.
    EXPECT_EQ(status.toStdString(), "     Measuring");
    // value(0) gives an empty string when nothing was captured, so a missing title fails the check
    // instead of reading out of range.
    EXPECT_EQ(captions.value(0).toStdString(), "Line Scanner Scan");
}

TEST_F(ScanProcessTest, TriggeredScansStreamAlongThePathToTheirPoints) {
    VirtualClock clock;
    MExternalTrigger custom;
    // Values apart from the zeros around them show up in the expected command: 1 comes first, 2.5
    // fifth and 7 seventh.
    custom.clockSource.SetValue(1);
    custom.minimalTimeDelay.SetValue(2.5);
    custom.packetRate.SetValue(7);
    MTouchTrigger touch;
    const struct {
        const char* name;
        MAcquisition* acquisition;
        QString caption;
        QString command;
    } cases[] = {
        {"custom trigger", &custom, "Custom Trigger Measurement",
         "MeasureCustomTrigger(1,0,0,0,2.5,250,7,0)"},
        {"touch trigger", &touch, "Touch Trigger Measurement", "MeasureTouchTrigger(100)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UsePathSim(kTypeSimulator);
        // Batches of 40 do not divide 100 evenly: a third full batch would make 120, yet the
        // processor must receive exactly 100.
        sim->scanBatchSize = 40;
        captions.clear();
        processor = std::make_unique<CountingProcessor>();
        c.acquisition->points.SetValue(100);
        c.acquisition->stopTrigger.SetValue(MultiPtNO::kStopOnPoints);
        EXPECT_EQ(RunScan(*c.acquisition), TkrProcessEndState::EndStateOk);
        EXPECT_EQ(processor->GetPointsReceived(), 100);
        EXPECT_EQ(Lines(sim->commands),
                  Lines({QStringLiteral("ResetMeasurementState()"), c.command}));
        EXPECT_EQ(captions.value(0).toStdString(), c.caption.toStdString());
    }
}

// A region scan's acquisition with cells set apart from their defaults.
struct RegionCase {
    const char* name;
    std::function<MAcquisition*()> make;
    // Puts the processor in cloud mode, which for most of these scans adds a command that sends
    // the stored data after the measurement.
    bool cloud;
    QString caption;
    // The complete log in order, so a command too many fails the case as well as a missing one.
    QStringList commands;
};

TEST_F(ScanProcessTest, RegionScanTable) {
    const QString reset = QStringLiteral("ResetMeasurementState()");
    const QString regions = QStringLiteral("LoadCurrentScanRegions(0)");
    // Shared by two cases that differ in cloud alone: the sixth argument goes from 0 to 1 and
    // SendStoredScanData() follows. The five cells set here are the first five arguments.
    const auto area = [] {
        auto* scan = new MAreaScan;
        scan->accuracy.SetValue(2);
        scan->signalFilter.SetValue(1);
        scan->aoiFilter.SetValue(30.0);
        scan->minDistance.SetValue(0.5);
        scan->maxDistance.SetValue(20.0);
        return scan;
    };
    const auto nova = [] {
        auto* scan = new MNovaScan;
        scan->scanRate.SetValue(4);
        // The stored 1 reaches the driver as 2, the ninth argument of MeasureScanArea().
        scan->memoryType.SetValue(1);
        scan->scanType.SetValue(1);
        scan->scanMode.SetValue(1);
        return scan;
    };
    const QList<RegionCase> cases = {
        {"area",
         area,
         false,
         "Area Scan Measurement",
         {reset, regions, "MeasureAreaScan(2,1,30,0.5,20,0,1)"}},
        {"area sending cloud points",
         area,
         true,
         "Area Scan Measurement",
         {reset, regions, "MeasureAreaScan(2,1,30,0.5,20,1,1)", "SendStoredScanData()"}},
        {"line",
         [] { return new MLineScan; },
         true,
         "Line Scan Measurement",
         {reset, "LoadCurrentScanLines(0)", "MeasureLineScan(0,0,60,1,1)",
          "SendStoredScanDataAll()"}},
        {"ring",
         [] { return new MRingScan; },
         true,
         "Ring Scan Measurement",
         {reset, "MeasureRingScan(0,0,60,1,0.05,0.05,5,110,100)", "SendStoredScanData()"}},
        {"patch",
         [] { return new MPatchScan; },
         false,
         "Patch Scan Measurement",
         {reset, regions, "MeasurePatchScan(0,1,75,0,60,0,1)"}},
        {"Nova, SD card passed as 2",
         nova,
         true,
         "Nova Scan Measurement",
         {reset, regions, "MeasureScanArea(4,0,60,1,1,0.01,0.01,1,2,1)", "SendStoredScanData()"}},
        {"perimeter sends no stored data",
         [] { return new MPerimeterScan; },
         true,
         "Perimeter Scan Measurement",
         {reset, regions, "MeasureScanRegions(0,0.5,0.01,0.01,0.002,0,0,0)"}},
    };
    for (const RegionCase& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        UsePathSim(kTypeSimulator);
        captions.clear();
        processor = std::make_unique<CountingProcessor>();
        processor->mode = c.cloud ? CountingProcessor::Mode::Cloud : CountingProcessor::Mode::Plain;
        sim->scanRunningPolls = 3;
        // Two batches of two points and one point, which make the three points expected from the
        // processor.
        sim->scriptedBatches = {{Vector(1.0, 0.0, 0.0), Vector(1.0, 0.1, 0.0)},
                                {Vector(1.0, 0.2, 0.0)}};
        const std::unique_ptr<MAcquisition> acquisition(c.make());
        EXPECT_EQ(RunScan(*acquisition), TkrProcessEndState::EndStateOk);
        EXPECT_EQ(Lines(sim->commands), Lines(c.commands));
        EXPECT_EQ(captions.value(0).toStdString(), c.caption.toStdString());
        // Three polls answer that the scan is still running and the fourth that it has ended, so
        // the process must ask four times and then stop asking.
        EXPECT_EQ(sim->runningQueries, 4);
        EXPECT_EQ(processor->GetPointsReceived(), 3);
    }
}

TEST_F(ScanProcessTest, AnAbortedRegionScanDoesNotFinishAgain) {
    VirtualClock clock;
    // Far more polls than the test will make, so the scan cannot end by itself before the abort.
    sim->scanRunningPolls = 1000000;
    processor->mode = CountingProcessor::Mode::Cloud;
    MAreaScan acquisition;
    OnEachTick(clock, [&](DProg& dialog) {
        if (sim->runningQueries == 5) {
            // The driver's scan ends as the operator aborts.
            sim->scanRunningPolls = 0;
            // The click is queued, so the driver's own end and the operator's abort fall close
            // together. In cloud mode a normal finish would ask for the stored data; after the
            // abort that command must not appear.
            Click(dialog, IDCANCEL);
        }
    });
    EXPECT_EQ(RunScan(acquisition), TkrProcessEndState::EndStateUserAbort);
    EXPECT_FALSE(sim->CommandNames().contains(QStringLiteral("SendStoredScanData")));
}

TEST_F(ScanProcessTest, ARefusedRegionLoadEndsTheProcessAsFailed) {
    VirtualClock clock;
    // Refusals go by the bare command name, without arguments. The refused call is still logged,
    // so the list below ends with it and shows that no measurement was started.
    sim->refused.insert(QStringLiteral("LoadCurrentScanRegions"));
    MAreaScan acquisition;
    EXPECT_EQ(RunScan(acquisition), TkrProcessEndState::EndStateFailed);
    EXPECT_EQ(Lines(sim->CommandNames()), Lines({QStringLiteral("ResetMeasurementState"),
                                                 QStringLiteral("LoadCurrentScanRegions")}));
}

} // namespace
