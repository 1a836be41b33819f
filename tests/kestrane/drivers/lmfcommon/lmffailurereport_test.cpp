// The LMF failure reports run by a guard, table-driven: the LMF exception
// object in its three forms, a COM error with a known and an unknown
// number and without a tracker, a general failure, the silent handler, the
// level monitor's handlers, and a failure no handler takes.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "support/kestrane/recordingcallback.h"
#include "support/lmf/simfixture.h"
#include "vendor/lmf/simstate.h"

#include <stdexcept>

using namespace lmf;

namespace {

// Drives the guard that runs a piece of driver work and turns what it throws into reports. A table
// pairs a guard setting with one kind of throw and lists the outcome, the host calls in order, the
// report lines, the message box, the beeps and the pause. Further tests cover a throw that the
// guard does not take, which must end at the driver's outer boundary, and the wording of the
// general report. The pauses are really waited for, so the table takes noticeable time to run.
enum class Throw { Exception, NullException, ComError, Other };

// Throws one of the kinds that a guard tells apart by type. The null kind throws a smart pointer
// that holds nothing, so a handler must test it before asking it for a number or text.
void Raise(Throw kind) {
    switch (kind) {
    case Throw::Exception:
        throw MakeException(200060);
    case Throw::NullException:
        throw LmfPtr<ILmfExceptionCOM>();
    case Throw::ComError:
        // The number is the one whose texts the table expects from the tracker. The error's own
        // text, "The search failed.", is reported when there is no tracker to ask.
        throw LmfComError::FromLmfNumber(200060, QStringLiteral("LmfTargetSearch"),
                                         QStringLiteral("The search failed."));
    case Throw::Other:
        throw std::runtime_error("out of memory");
    }
}

// Builds a guard from one choice per kind of throw and leaves its other fields at their defaults,
// which the special cases then change one by one.
LmfGuard Guard(LmfGuard::OnException exception, LmfGuard::OnComError comError,
               LmfGuard::OnOther other) {
    LmfGuard guard;
    guard.exception = exception;
    guard.comError = comError;
    guard.other = other;
    // The detail comes first and the title second, while the report puts them the other way round:
    // "Measurement Failed|Exception when trying to measure".
    guard.texts = {"Exception when trying to measure", "Measurement Failed"};
    return guard;
}

} // namespace

class LmfFailureReportTest : public test::LmfSimFixture {};

TEST_F(LmfFailureReportTest, EachProcedureReportsItsWay) {
    using E = LmfGuard::OnException;
    using B = LmfGuard::OnComError;
    using C = LmfGuard::OnOther;
    // The expected texts are taken from the simulator by number, so the table does not repeat
    // their wording.
    const SimErrorText lmfTexts = SimErrorTexts(200060);
    const QString lmfLines = lmfTexts.title + "|" + lmfTexts.description + "|" + lmfTexts.hint;
    // The box shows the description and hint; the title is left out here because it becomes the
    // caption.
    const QString boxText = lmfTexts.description + "\n" + lmfTexts.hint;
    const QStringList announced{"SetPromptText", "SetStatusText", "UpdateVXIRCStatusErrorMsg"};
    const QStringList general{"SetPromptText", "SetStatusText", "UpdateVXIRCStatusErrorMsg",
                              "OnReportDataAvailable"};

    struct Case {
        const char* name;
        LmfGuard guard;
        Throw kind;
        bool withTracker;
        bool failLookup;
        // What RunGuarded returns. GoOn tells the caller to carry on as if nothing had been
        // thrown; in this table only an empty exception object with nullExceptionGoesOn set leads
        // to it.
        LmfGuardOutcome outcome;
        // Compared as a whole list, so the order of the host calls counts as well as their
        // presence.
        QStringList calls;
        QStringList lines;
        QString boxText; // empty: no box
        int beeps;
        // The shortest time the call may take. Zero also sets an upper limit, checked further
        // down.
        quint32 pauseMs;
    };
    LmfGuard fullLonger = Guard(E::Full, B::None, C::None);
    // Given in seconds: 3.5 here is the 3500 ms expected in the table, against 3000 ms when the
    // field is left alone.
    fullLonger.exceptionPause = 3.5;
    LmfGuard goesOn = Guard(E::Full, B::None, C::None);
    goesOn.nullExceptionGoesOn = true;
    LmfGuard withBox = Guard(E::None, B::Report, C::None);
    withBox.comErrorBox = true;
    LmfGuard level = Guard(E::Full, B::Report, C::General);
    // With the level monitor set, each failure adds one beep, and an empty exception object takes
    // the general report where an ordinary guard stays silent.
    level.levelMonitor = true;
    level.comErrorBox = true;

    // The pause depends on the handler: the full and short exception reports wait 3 seconds and
    // the general report 3.5, while exception lines alone, COM errors and silent handlers do not
    // wait.
    const Case cases[] = {
        {"A-full",
         Guard(E::Full, B::None, C::None),
         Throw::Exception,
         true,
         false,
         LmfGuardOutcome::Failed,
         announced + QStringList{"OnReportDataAvailable"},
         {lmfLines},
         {},
         0,
         3000},
        {"A-full with the longer pause",
         fullLonger,
         Throw::Exception,
         true,
         false,
         LmfGuardOutcome::Failed,
         announced + QStringList{"OnReportDataAvailable"},
         {lmfLines},
         {},
         0,
         3500},
        {"A-short",
         Guard(E::Short, B::None, C::None),
         Throw::Exception,
         true,
         false,
         LmfGuardOutcome::Failed,
         announced,
         {},
         {},
         0,
         3000},
        {"A-lines",
         Guard(E::Lines, B::None, C::None),
         Throw::Exception,
         true,
         false,
         LmfGuardOutcome::Failed,
         {"OnReportDataAvailable"},
         {lmfLines},
         {},
         0,
         0},
        {"A, null object fails",
         Guard(E::Full, B::None, C::None),
         Throw::NullException,
         true,
         false,
         LmfGuardOutcome::Failed,
         {},
         {},
         {},
         0,
         0},
        {"A, null object goes on",
         goesOn,
         Throw::NullException,
         true,
         false,
         LmfGuardOutcome::GoOn,
         {},
         {},
         {},
         0,
         0},
        {"B, known number",
         Guard(E::None, B::Report, C::None),
         Throw::ComError,
         true,
         false,
         LmfGuardOutcome::Failed,
         announced + QStringList{"OnReportDataAvailable"},
         {lmfLines},
         {},
         0,
         0},
        {"B with box",
         withBox,
         Throw::ComError,
         true,
         false,
         LmfGuardOutcome::Failed,
         announced + QStringList{"OnReportDataAvailable"},
         {lmfLines},
         boxText,
         0,
         0},
        {"B, a number the tracker cannot describe",
         withBox,
         Throw::ComError,
         true,
         true,
         LmfGuardOutcome::Failed,
         {},
         {},
         {},
         0,
         0},
        {"B, no tracker",
         withBox,
         Throw::ComError,
         false,
         false,
         LmfGuardOutcome::Failed,
         {"SetStatusText", "UpdateVXIRCStatusErrorMsg", "OnReportDataAvailable"},
         {"The search failed."},
         {},
         0,
         0},
        {"C",
         Guard(E::None, B::None, C::General),
         Throw::Other,
         true,
         false,
         LmfGuardOutcome::Failed,
         general,
         {"Measurement Failed|Exception when trying to measure"},
         {},
         0,
         3500},
        {"D, COM error",
         Guard(E::None, B::Silent, C::None),
         Throw::ComError,
         true,
         false,
         LmfGuardOutcome::Failed,
         {},
         {},
         {},
         0,
         0},
        {"D, anything else",
         Guard(E::None, B::None, C::Silent),
         Throw::Other,
         true,
         false,
         LmfGuardOutcome::Failed,
         {},
         {},
         {},
         0,
         0},
        {"E, exception",
         level,
         Throw::Exception,
         true,
         false,
         LmfGuardOutcome::Failed,
         announced + QStringList{"OnReportDataAvailable"},
         {lmfLines},
         {},
         1,
         3000},
        {"E, null object",
         level,
         Throw::NullException,
         true,
         false,
         LmfGuardOutcome::Failed,
         general,
         {"Measurement Failed|Exception when trying to measure"},
         {},
         1,
         3500},
        {"E, COM error",
         level,
         Throw::ComError,
         true,
         false,
         LmfGuardOutcome::Failed,
         announced + QStringList{"OnReportDataAvailable"},
         {lmfLines},
         boxText,
         1,
         0},
        {"E, anything else",
         level,
         Throw::Other,
         true,
         false,
         LmfGuardOutcome::Failed,
         general,
         {"Measurement Failed|Exception when trying to measure"},
         {},
         1,
         3500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder and driver for each case keep one case's calls out of the next one's
        // list.
        RecordingCallBack callback;
        TrackerLowLevel driver(&callback);
        const auto sim = SimTracker::Find(QStringLiteral("at500simulator"));
        // The null tracker stands for a failure before any connection, when there is nobody to ask
        // for the error's texts.
        const LmfPtr<LmfTracker> tracker =
            c.withTracker ? ConnectInDriverUnits(QStringLiteral("at500simulator")) : nullptr;
        // Makes the tracker unable to describe the number. The guard then reports nothing at all
        // and shows no box, even though its settings ask for both.
        if (c.failLookup)
            sim->FailNext(QStringLiteral("LmfTracker.GetErrorDescription"), SimFailure::ComError);
        MessageBoxScript boxes;
        BeepRecorder beeps;
        // Taken just before the guarded call, so that connecting the tracker does not count
        // towards the pause.
        const quint32 start = Now();
        bool ranToEnd = false;
        const LmfGuardOutcome outcome = RunGuarded(driver, tracker, c.guard, [&] {
            Raise(c.kind);
            // Reached only if Raise returned, which would mean that the case had tested no
            // failure.
            ranToEnd = true;
        });
        EXPECT_FALSE(ranToEnd);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(callback.Names(), c.calls);
        QStringList lines;
        for (const auto& call : callback.CallsOf(QStringLiteral("OnReportDataAvailable")))
            lines.append(call.args.join(QString()));
        EXPECT_EQ(lines, c.lines);
        if (c.boxText.isEmpty()) {
            EXPECT_TRUE(boxes.Boxes().isEmpty());
        } else {
            // An ASSERT, because the checks below read the first box and must not run when there
            // is none.
            ASSERT_EQ(boxes.Boxes().size(), 1);
            EXPECT_EQ(boxes.Boxes()[0].text, c.boxText);
            EXPECT_EQ(boxes.Boxes()[0].caption, lmfTexts.title);
            EXPECT_EQ(boxes.Boxes()[0].type, 0x50010u);
        }
        EXPECT_EQ(beeps.Calls().size(), c.beeps);
        EXPECT_GE(Now() - start, c.pauseMs);
        if (c.pauseMs == 0) {
            // Leaves a second for slow machines, still well below the shortest pause of 3 seconds.
            EXPECT_LT(Now() - start, 1000u);
        }
        const auto prompt = callback.CallsOf(QStringLiteral("SetPromptText"));
        // For the two kinds left out, a prompt comes from the guard's own texts and not from the
        // tracker's description. The case without a tracker makes no prompt call, hence the check
        // for an empty list.
        if (!prompt.isEmpty() && c.kind != Throw::Other && c.kind != Throw::NullException) {
            EXPECT_EQ(prompt[0].args, QStringList{lmfTexts.description}) << "prompt := text 2";
        }
    }
}

TEST_F(LmfFailureReportTest, AFailureNoHandlerTakesEndsAtTheDriversBoundary) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    const Throw kinds[] = {Throw::Exception, Throw::NullException, Throw::ComError, Throw::Other};
    for (const Throw kind : kinds) {
        SCOPED_TRACE(int(kind));
        // Empties the log first, so that the line found below was written for this kind of throw
        // and not for an earlier one.
        AppLog::TakeRecentLines();
        const bool result = AtDriverBoundary(QStringLiteral("MeasureDiscretePt"), [&] {
            // A default guard takes none of the four kinds, so each throw passes through
            // RunGuarded and the return below is not reached.
            RunGuarded(driver, nullptr, LmfGuard(), [&] { Raise(kind); });
            return true;
        });
        // The boundary turns the throw into a plain false, so nothing escapes to the caller. The
        // failure is logged under the operation's name and the host hears nothing of it.
        EXPECT_FALSE(result);
        EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains("MeasureDiscretePt failed"));
        EXPECT_TRUE(callback.calls.isEmpty());
    }
    // Without a throw the boundary hands back the body's own result.
    EXPECT_TRUE(AtDriverBoundary(QStringLiteral("Home"), [] { return true; }));
}

TEST_F(LmfFailureReportTest, AGeneralFailureMayNameTheHostAndTheReportApart) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    // Four texts in order: the detail, the prompt, the status error and the report's title. Guards
    // that give just two have the second serve as the report's title as well.
    LmfFailure::ReportGeneralFailure(driver, {"Exception when trying to ProcessActiveTipChanged",
                                              "ProcessActiveTipChanged Failed",
                                              "ProcessActiveTipChanged Exception",
                                              "ProcessActiveTipChanged Failed, General Exeption"});
    EXPECT_EQ(callback.CallsOf(QStringLiteral("SetPromptText"))[0].args,
              QStringList{"ProcessActiveTipChanged Failed"});
    EXPECT_EQ(callback.CallsOf(QStringLiteral("UpdateVXIRCStatusErrorMsg"))[0].args,
              QStringList({"ProcessActiveTipChanged Exception", "true"}));
    // The report joins the fourth text and the first, with the title in front.
    EXPECT_EQ(callback.CallsOf(QStringLiteral("OnReportDataAvailable"))[0].args,
              QStringList{"ProcessActiveTipChanged Failed, General "
                          "Exeption|Exception when trying to ProcessActiveTipChanged"});
}

TEST_F(LmfFailureReportTest, AGeneralFailureDetailTakesItsArgument) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    // The %s in the detail is filled from the extra argument; the title has no placeholder.
    LmfFailure::ReportGeneralFailure(
        driver, {"Exception when trying to connect to LMF tracker at ip %s", "Connection Failed"},
        QStringLiteral("10.1.2.3"));
    // The detail is what the status text shows, so the filled-in argument is looked for there.
    EXPECT_EQ(callback.CallsOf(QStringLiteral("SetStatusText"))[0].args,
              QStringList{"Exception when trying to connect to LMF tracker at ip 10.1.2.3"});
}
