// The one-button camera scan of the started drivers on the simulated
// tracker, whose measurements stay busy for scripted clock time: the chain
// of its phases, the second press that stops it, the answers of its
// results table, its fixed settings and its targets.
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "lmfatsscanfixture.h"
#include "vendor/lmf/simscan.h"
#include "vendor/lmf/simtrackerobject.h"

#include <QTimer>

using namespace lmf;

namespace {

// Presses the camera scan button by calling MeasureCameraScan, which stays in the call while the
// simulated scans use up clock time, and then checks its answer, the prompts shown and the state
// left behind. The chain goes feature, area, line, with the feature phase on the ATS-L only. Each
// phase shows its time estimate before it starts, so the prompts serve as the record of which
// phases were reached. Tests change the controller's profiles, regions, lines or targets first,
// then call Settle so that the arranging does not show up in what they check.
const QString kFeaturePrompt =
    QStringLiteral("Estimated Feature Scan Time: Hrs::Min::Sec =\n   0::0::8.000");
const QString kAreaPrompt =
    QStringLiteral("Estimated Area Scan Time: Hrs::Min::Sec =\n   0::0::10.000");
const QString kLinePrompt =
    QStringLiteral("Estimated Line Scan Time: Hrs::Min::Sec =\n   0::0::5.000");

} // namespace

// Gives the controller one region, one line and one selected target that the camera scan can use,
// so a test only has to take away or break the part it is about.
class LmfAtsCameraScanTest : public LmfAtsScanTest {
public:
    void SetUp() override {
        LmfAtsScanTest::SetUp();
        StartOnSimulator();
        // The controller's target is of the camera scan's kind, its
        // regions and lines usable.
        AddTarget(QStringLiteral("Cam A"));
        sim->SetSelectedTarget(QStringLiteral("Cam A"));
        // Three points make a usable perimeter. The outcome table below uses a region of two
        // points as one that is not.
        AddControllerRegion({{0, 90, 5}, {1, 90, 5}, {1, 91, 5}});
        AddControllerLine();
        Deliver();
        // Comes last so that the setup's own calls are not counted. One test expects the
        // simulator's log to be empty after a refused press.
        Settle();
    }
    bool IsAtsL() const { return dynamic_cast<RuvavLMFATSLLowLevel*>(driver.get()) != nullptr; }
    // A controller target of the row's camera-scan kind, known to the library.
    void AddTarget(const QString& name) {
        // The two drivers look for different kinds of target, so the same name is added as a
        // camera-scan target for one and as a surface target for the other.
        sim->AddScanTarget(name, IsAtsL() ? SimTargetKind::CameraScan : SimTargetKind::Surface);
        Reflector definition;
        definition.name = name;
        // The scan also needs a definition of the same name in the driver's library. Without one
        // the call ends before any phase.
        driver->reflectors->AddReflector(definition);
    }
    void AddControllerLine() {
        const auto points = ControllerLines()->Add()->Polylines()->Add()->Points();
        points->Add(0, 90, 5);
        points->Add(1, 90, 5);
    }
    void SetFeatures(qint32 count) {
        const auto profile = std::dynamic_pointer_cast<sim::FeatureScanProfile>(
            sim->State()->objects->measurement->profiles->Find(QStringLiteral("Feature Scan")));
        // The ATS has no feature phase.
        if (profile)
            profile->features->count = count;
    }
    // The estimate prompts shown, in order.
    QStringList Phases() const {
        QStringList phases;
        // A prompt is shown before its phase starts, so a phase whose start fails is in this list
        // as well.
        for (const QString& prompt : Args("SetPromptText"))
            if (prompt.startsWith(QStringLiteral("Estimated")))
                phases.append(prompt);
        return phases;
    }
    QStringList Expected(bool feature, bool area, bool line) const {
        QStringList phases;
        // Callers can state the full chain for both drivers, since the feature phase is dropped
        // here for the ATS.
        if (feature && IsAtsL())
            phases.append(kFeaturePrompt);
        if (area)
            phases.append(kAreaPrompt);
        if (line)
            phases.append(kLinePrompt);
        return phases;
    }
    // Presses the button again once the clock reaches the time (ms from now).
    void PressAgainAt(quint32 ms, bool* answer) {
        // Stored as an absolute clock time, so call this right before the first press. The answer
        // is written later, from the pump, and must still exist then.
        const quint32 at = Now() + ms;
        host.onPrompt = nullptr;
        pressAt = at;
        secondAnswer = answer;
    }
    void PumpPress() {
        // Called on every turn of the event loop, and does nothing until the clock has reached the
        // time set.
        if (secondAnswer && Now() >= pressAt) {
            // Cleared before the press, because the press may run the event loop again. A nested
            // tick then finds no pending answer and does not press a third time.
            bool* answer = std::exchange(secondAnswer, nullptr);
            *answer = driver->MeasureCameraScan();
        }
    }
    bool Measuring() const { return IsVariantTrue(tracker->Measurement()->IsMeasuring()); }

    quint32 pressAt = 0;
    bool* secondAnswer = nullptr;
    // The start that fails (1 the first phase's), none when 0.
    int nthStartFails = 0;
};

TEST_P(LmfAtsCameraScanTest, ThePhasesRunOneAfterTheOtherWithTheirFixedSettings) {
    // Both values are set to something other than the scan's fixed ones, true and 60.0, so the
    // checks below can tell that the scan writes them.
    driver->m_bScanSeparateClouds = false;
    driver->m_scanMaxDistance = 20.0;
    const quint32 start = Now();
    EXPECT_TRUE(driver->MeasureCameraScan());
    EXPECT_EQ(Phases(), Expected(true, true, true));
    // The phases do not overlap: at least 8 + 10 + 5 = 23 seconds pass on the ATS-L and 10 + 5 =
    // 15 on the ATS.
    EXPECT_GE(Now() - start, (IsAtsL() ? 8000u : 0u) + 10000u + 5000u);
    EXPECT_FALSE(Measuring());
    EXPECT_FALSE(driver->m_bAreaScanActive);
    EXPECT_TRUE(driver->m_bDeliverDirectly);
    EXPECT_TRUE(driver->m_bScanSendsCloud);
    EXPECT_TRUE(driver->m_bScanSeparateClouds);
    EXPECT_DOUBLE_EQ(driver->m_scanMaxDistance, 60.0);
    // The area profile keeps the fixed settings, the incidence written
    // without its range read.
    const auto area =
        ProfileNamed(tracker, QStringLiteral("Area Scan")).Query<LmfAreaScanProfile>();
    EXPECT_EQ(area->Accuracy()->Value(), 2);
    const auto filters = area->Filters();
    // The filters are found by the interface they answer to, so their order in the profile does
    // not matter.
    for (int i = 0; i < filters->Count(); ++i) {
        if (const auto incidence = filters->Item(i).Query<LmfAngleOfIncidenceFilter>()) {
            EXPECT_DOUBLE_EQ(incidence->Limit()->Value(), 75.0);
        }
        if (const auto signal = filters->Item(i).Query<LmfSignalFilter>()) {
            EXPECT_TRUE(IsVariantTrue(signal->Enabled()->Value()));
            EXPECT_DOUBLE_EQ(signal->Level()->Value(), 0.0);
        }
    }
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfRangedDouble.MinValue")).isEmpty());
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfRangedDouble.MaxValue")).isEmpty());
    // The selected target already was of the kind: nothing switched.
    EXPECT_EQ(host.Count(QStringLiteral("SetActiveTargetToMatchActiveReflector")), 0);
}

TEST_P(LmfAtsCameraScanTest, TheIncidenceIsWrittenWhateverTheFiltersRange) {
    // The simulated controller refuses a value beyond the range; the refusal
    // ends the call at the driver's boundary, which tells the host.
    sim->SetLimits(QStringLiteral("IncidenceLimit"), 0.0, 70.0);
    Settle();
    host.calls.clear();
    // The fixed incidence of 75 lies above the limit of 70 set here. The single write is refused
    // and the call ends before the area prompt, with just the feature phase behind it on the
    // ATS-L.
    EXPECT_FALSE(driver->MeasureCameraScan());
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfRangedDouble.MinValue")).isEmpty());
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfRangedDouble.MaxValue")).isEmpty());
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfRangedDouble.SetValue")).size(), 1);
    EXPECT_EQ(ReportLines().size(), 1);
    EXPECT_EQ(Phases(), Expected(true, false, false));
}

// The button is a toggle: pressed while a scan runs, it stops that scan and answers true. The
// first press, still waiting, answers false if stopped in the first phase and true if stopped in
// the line phase.
TEST_P(LmfAtsCameraScanTest, ASecondPressStopsTheRunningPhase) {
    struct Case {
        const char* name;
        quint32 at; // ms into the chain
        bool first;
        bool line;
    };
    // The nominal end of the phases before the line scan plus a second of slack. With the further
    // second added below, the press comes at 20000 ms on the ATS-L and 12000 on the ATS, inside
    // the five seconds of the line scan.
    const quint32 lineStarts = (IsAtsL() ? 8000u : 0u) + 10000u + 1000u;
    const Case cases[] = {
        {"first phase", 2000, false, false},
        {"line phase", lineStarts + 1000, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        bool second = false;
        PressAgainAt(c.at, &second);
        QTimer pump;
        QObject::connect(&pump, &QTimer::timeout, [this] { PumpPress(); });
        // An interval of 0 fires on each pass of the event loop. The first press does not return
        // until its chain ends, so the second can only come from a callback run while it waits.
        pump.start(0);
        EXPECT_EQ(driver->MeasureCameraScan(), c.first);
        pump.stop();
        EXPECT_TRUE(second) << "the stop's answer";
        EXPECT_FALSE(Measuring());
        EXPECT_EQ(Phases().contains(kLinePrompt), c.line);
        EXPECT_EQ(LmfCalls(QStringLiteral("LmfMeasurement.StopMeasurement")).size(), 1);
    }
}

TEST_P(LmfAtsCameraScanTest, EachOutcomeOfTheChainHasItsAnswer) {
    struct Case {
        const char* name;
        std::function<void(LmfAtsCameraScanTest&)> arrange;
        bool result;
        QStringList phases; // "feature", "area", "line"
        // Without a feature phase that ran, the line phase does not wait
        // for the area scan, and the controller refuses its start.
        bool lineMeetsArea = false;
    };
    // These helpers return the arranging step rather than do it, because it must act on the
    // simulator after Fresh has set it up for the case.
    const auto remove = [](const char* profile) {
        return [profile](LmfAtsCameraScanTest& t) {
            t.sim->RemoveProfile(QString::fromLatin1(profile));
        };
    };
    // Leaves a profile of the right name but of another kind, which the chain answers differently
    // from a missing one: for the line scan, false instead of true.
    const auto plain = [](const char* profile) {
        return [profile](LmfAtsCameraScanTest& t) {
            t.sim->RemoveProfile(QString::fromLatin1(profile));
            t.sim->AddPlainProfile(QString::fromLatin1(profile));
        };
    };
    // Counts starts as the ATS-L makes them: 1 is the feature, 2 the area and 3 the line phase.
    const auto failStart = [](int nth) {
        return [nth](LmfAtsCameraScanTest& t) { t.nthStartFails = nth; };
    };
    const Case cases[] = {
        {"the line scan ran to its end", nullptr, true, {"feature", "area", "line"}},
        {"no feature profile", remove("Feature Scan"), true, {"area", "line"}, true},
        {"no features", [](LmfAtsCameraScanTest& t) { t.SetFeatures(0); }, true, {"area", "line"}},
        {"a feature profile of another kind", plain("Feature Scan"), true, {"area", "line"}, true},
        {"no area profile", remove("Area Scan"), false, {"feature"}},
        {"an area profile of another kind", plain("Area Scan"), false, {"feature"}},
        {"no line profile", remove("Line Scan"), true, {"feature", "area"}},
        {"no lines",
         [](LmfAtsCameraScanTest& t) { t.ControllerLines()->Clear(); },
         true,
         {"feature", "area"}},
        {"a line profile of another kind", plain("Line Scan"), false, {"feature", "area"}},
        {"no usable perimeter",
         [](LmfAtsCameraScanTest& t) {
             t.ControllerRegions()->Clear();
             t.AddControllerRegion({{0, 90, 5}, {1, 90, 5}});
         },
         true,
         {"feature", "line"}},
        {"the area start fails", failStart(2), false, {"feature", "area"}},
        {"the line start fails", failStart(3), false, {"feature", "area", "line"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        MessageBoxScript caseBoxes;
        // Reset before the case's arrangement, which may set it. Otherwise a failing start would
        // carry over into the next case.
        nthStartFails = 0;
        if (c.arrange)
            c.arrange(*this);
        int starts = 0;
        if (nthStartFails > 0) {
            // The ATS has no feature phase, so its starts come one earlier: 2 becomes 1 for the
            // area and 3 becomes 2 for the line.
            const int nth = IsAtsL() ? nthStartFails : nthStartFails - 1;
            // The failure is armed from the prompt of the wanted phase, just before its start.
            // Armed up front, FailNext would hit the first start of the chain instead.
            host.onPrompt = [this, nth, &starts](const QString& text) {
                if (text.startsWith(QStringLiteral("Estimated")) && ++starts == nth)
                    sim->FailNext(QStringLiteral("LmfMeasurement.StartMeasurement"),
                                  SimFailure::ComError, E_FAIL, 1841402);
            };
        }
        Settle();
        // Applies to the ATS-L alone. The line prompt still appears, but the call answers false
        // and the area scan is left running, which the check of Measuring below expects.
        const bool meets = c.lineMeetsArea && IsAtsL();
        EXPECT_EQ(driver->MeasureCameraScan(), c.result && !meets);
        QStringList expected;
        for (const QString& phase : c.phases) {
            if (phase == QStringLiteral("feature") && IsAtsL())
                expected.append(kFeaturePrompt);
            if (phase == QStringLiteral("area"))
                expected.append(kAreaPrompt);
            if (phase == QStringLiteral("line"))
                expected.append(kLinePrompt);
        }
        EXPECT_EQ(Phases(), expected);
        EXPECT_EQ(Measuring(), meets);
        // Only the ATS tells of a line profile without lines.
        EXPECT_EQ(Args("SetStatusText")
                      .contains(QStringLiteral(
                          "Line Scan Profile on the controller has no Lines defined.")),
                  QByteArray(c.name) == "no lines" && !IsAtsL());
    }
}

// With no regions the area phase is passed over and the line scan alone makes the call succeed.
// With no lines either, the call fails, but only after the feature phase has run.
TEST_P(LmfAtsCameraScanTest, WithoutRegionsOnlyTheLinesAreScannedAndWithNeitherTheHostIsTold) {
    ControllerRegions()->Clear();
    Settle();
    EXPECT_TRUE(driver->MeasureCameraScan());
    EXPECT_EQ(Phases(), Expected(true, false, true));

    // The end of each scan reaches the driver before the next press.
    ControllerLines()->Clear();
    Deliver();
    Settle();
    MessageBoxScript caseBoxes;
    EXPECT_FALSE(driver->MeasureCameraScan());
    EXPECT_EQ(Phases(), Expected(true, false, false));
    EXPECT_EQ(ReportLines(),
              QStringList({"Camera Scan Error|Controller has no Regions or Lines defined."}));
    // The ATS also shows it; the ATS-L leaves it to the report lines.
    EXPECT_EQ(caseBoxes.Boxes().size(), IsAtsL() ? 0 : 1);
    EXPECT_FALSE(Measuring());

    // In tool-bar mode the ATS sends the host a short status message, while the ATS-L sends none.
    Units::toolBarModeOn = true;
    Deliver();
    Settle();
    EXPECT_FALSE(driver->MeasureCameraScan());
    EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg"),
              IsAtsL() ? QStringList()
                       : QStringList({"No Regions or Lines defined. Press 'Drive Beam' button."}));
}

TEST_P(LmfAtsCameraScanTest, WithoutRegionsOrLinesNoInteractionShowsNoBox) {
    ControllerRegions()->Clear();
    ControllerLines()->Clear();
    // Mode 2 keeps the ATS from showing its box. The report line to the host is written all the
    // same.
    host.userInteractionMode = 2;
    Settle();
    MessageBoxScript caseBoxes;
    EXPECT_FALSE(driver->MeasureCameraScan());
    EXPECT_EQ(ReportLines(),
              QStringList({"Camera Scan Error|Controller has no Regions or Lines defined."}));
    EXPECT_TRUE(caseBoxes.Boxes().isEmpty());
    EXPECT_TRUE(Args("UpdateVXIRCStatusErrorMsg").isEmpty());
}

// Here the line scan would be the only work left, so its missing profile makes the call fail. In
// the outcome table the area scan has already run, and the same gap still ends with true.
TEST_P(LmfAtsCameraScanTest, WithoutRegionsAMissingLineProfileIsAFailedStart) {
    ControllerRegions()->Clear();
    sim->RemoveProfile(QStringLiteral("Line Scan"));
    // Without features no phase is reached, so the time measured below comes from the pauses and
    // not from a scan.
    SetFeatures(0);
    Settle();
    MessageBoxScript caseBoxes;
    const quint32 start = Now();
    EXPECT_FALSE(driver->MeasureCameraScan());
    // The missing profile's pause, then the answer of a failed start with its own.
    EXPECT_GE(Now() - start, 7000u);
    EXPECT_EQ(Phases(), Expected(false, false, false));
    EXPECT_FALSE(Measuring());
    EXPECT_FALSE(driver->m_bAreaScanActive || driver->m_bLineScanActive);
    EXPECT_EQ(Args("SetStatusText"), QStringList({"Exception when trying to measure"}));
    EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg"), QStringList({"Measurement Failed"}));
    EXPECT_EQ(ReportLines(), QStringList({"Measurement Failed|Exception when trying to measure"}));
}

TEST_P(LmfAtsCameraScanTest, AMissingModeIsShownAsTheHostAsked) {
    const QString text = QStringLiteral("Could not locate an Area Scan mode on the controller.");
    struct Case {
        const char* name;
        int interaction;
        bool toolBar;
        int boxes;
        quint32 pause;
    };
    // The tool-bar row keeps interaction mode 2, showing that the status message goes out even
    // where boxes are turned off. A pause of 0 sets no lower bound on the time.
    for (const Case& c : {Case{"a box", 0, false, 1, 0}, Case{"no interaction", 2, false, 0, 0},
                          Case{"tool-bar mode", 2, true, 0, 3500}}) {
        SCOPED_TRACE(c.name);
        Fresh();
        SetFeatures(0);
        sim->RemoveProfile(QStringLiteral("Area Scan"));
        sim->AddPlainProfile(QStringLiteral("Area Scan"));
        host.userInteractionMode = c.interaction;
        Units::toolBarModeOn = c.toolBar;
        MessageBoxScript caseBoxes;
        Settle();
        const quint32 start = Now();
        EXPECT_FALSE(driver->MeasureCameraScan());
        EXPECT_GE(Now() - start, c.pause);
        // Ends the test on a wrong count, before the first box is read below.
        ASSERT_EQ(caseBoxes.Boxes().size(), c.boxes);
        if (c.boxes > 0) {
            EXPECT_EQ(caseBoxes.Boxes()[0].text, text);
        }
        EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg"),
                  c.toolBar ? QStringList({text}) : QStringList());
    }
}

// When the selected target is not of the scan's kind, the driver goes through the targets that are
// and makes each active in turn. Cam A comes from the setup and Cam B is added here, so Cam B is
// the one that stays.
TEST_P(LmfAtsCameraScanTest, EveryCameraScanTargetIsMadeActiveAndTheLastStays) {
    sim->SetSelectedTarget(QStringLiteral("RRR 1.5in"));
    AddTarget(QStringLiteral("Cam B"));
    Deliver();
    Settle();
    const quint32 start = Now();
    EXPECT_TRUE(driver->MeasureCameraScan());
    EXPECT_EQ(driver->reflectors->GetActiveReflectorName(), QStringLiteral("Cam B"));
    EXPECT_GE(Now() - start, 1000u);
    ASSERT_TRUE(driver->m_pActiveTarget);
    // Measurements go to the object the target hands out, not to the target
    // in the tracker's list.
    const LmfPtr<LmfTarget> listed = tracker->Targets()->FindByName(QStringLiteral("Cam B"));
    EXPECT_EQ(driver->m_pActiveTarget, listed->MeasurementTarget());
    EXPECT_NE(driver->m_pActiveTarget, listed);
    EXPECT_EQ(driver->m_pActiveTarget->Name(), QStringLiteral("Cam B"));

    // A target the library does not know ends the call.
    Fresh();
    sim->SetSelectedTarget(QStringLiteral("RRR 1.5in"));
    // Added to the controller only, not through AddTarget, so the library has no definition of it.
    // Cam A loses its definition as well.
    sim->AddScanTarget(QStringLiteral("Cam C"),
                       IsAtsL() ? SimTargetKind::CameraScan : SimTargetKind::Surface);
    driver->reflectors->RemoveReflector(QStringLiteral("Cam A"));
    Deliver();
    Settle();
    EXPECT_FALSE(driver->MeasureCameraScan());
    EXPECT_TRUE(Phases().isEmpty());
}

TEST_P(LmfAtsCameraScanTest, NothingRunsWithoutAnIdleTracker) {
    driver->m_bScannerActive = true;
    EXPECT_FALSE(driver->MeasureCameraScan());
    // The refusal comes before the driver makes any call to the tracker, not merely before a scan
    // is started.
    EXPECT_TRUE(sim->Log().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsCameraScanTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);
