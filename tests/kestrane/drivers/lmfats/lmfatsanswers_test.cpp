// The three answers to a failed LMF call and the guard every operation runs
// its LMF work in: what each answer writes where, with which pause and box,
// and that nothing a failing call raises leaves an operation.
#include "framework/ui/messagebox.h"
#include "lmfatsfixture.h"
#include "ostwick/scanpolylines.h"
#include "ostwick/scanregions.h"

using namespace lmf;

class LmfAtsAnswersTest : public LmfAtsDriverTest {
public:
    // An exception object of the tracker, as a failing call raises it.
    LmfPtr<ILmfExceptionCOM> ExceptionOf(qint32 number) {
        // The object is obtained by making a real call fail, so it carries the number the way the
        // driver would meet it. The pointer comes from the simulator, so this works while the
        // driver holds no tracker.
        const auto tracker = sim->Tracker();
        sim->FailNext(QStringLiteral("LmfTracker.Name"), SimFailure::LmfException, E_FAIL, number);
        try {
            tracker->Name();
        } catch (const LmfPtr<ILmfExceptionCOM>& exception) {
            // The call was only preparation, so its trace is removed before the test goes on.
            sim->ClearLog();
            return exception;
        }
        // Reached only when the call did not throw. The null pointer returned then would be
        // answered like a null exception, so the failure is recorded here first.
        ADD_FAILURE() << "no exception";
        return {};
    }
    // Title, description and hint the tracker gives the number.
    QStringList TextsOf(qint32 number) {
        // The order title, description, hint is relied on by every caller: index 0 is the title, 1
        // the description and 2 the hint.
        const auto described = sim->Tracker()->GetErrorDescription(number);
        sim->ClearLog();
        return {described->Title(), described->Description(), described->Hint()};
    }
    // One report as the recording callback writes it.
    static QString Lines(const QStringList& lines) { return lines.join(QLatin1Char('|')); }
};

TEST_P(LmfAtsAnswersTest, EachAnswerWritesItsChannelsWithItsPauseAndBox) {
    Attach();
    // Read before the table is built, because its rows hold copies of these texts.
    const QStringList known = TextsOf(200071);
    const QStringList numbered = TextsOf(840707);
    const QStringList none;
    struct Case {
        const char* name;
        bool tracker;
        std::function<bool()> answer;
        // What each channel must have received, in order. An empty list means the channel must not
        // be called at all, which differs from a list with one empty string.
        QStringList prompt, status, host, lines;
        QString box; // "caption|text", empty: none
        quint32 pauseMs;
        // The answer's return value; of these rows only a non-null LMF exception gives true.
        bool reported = false;
    };
    const QString description = QStringLiteral("Invalid pointer");
    // For a described error the prompt takes the description, the status the hint and the host the
    // title. In ReportLmfException the first flag writes the report line, the number is the pause
    // in seconds (3.5 gives 3500 ms) and the last flag opens the box. A null exception does none
    // of this, even with both flags set.
    const QList<Case> cases = {
        {"LMF exception with lines",
         true,
         [&] { return driver->ReportLmfException(ExceptionOf(200071), true, 3.0, false); },
         {known[1]},
         {known[2]},
         {known[0]},
         {Lines(known)},
         {},
         3000,
         true},
        {"LMF exception without lines, with box",
         true,
         [&] { return driver->ReportLmfException(ExceptionOf(200071), false, 3.5, true); },
         {known[1]},
         {known[2]},
         {known[0]},
         none,
         known[0] + '|' + known[1] + '\n' + known[2],
         3500,
         true},
        {"null LMF exception",
         true,
         [&] { return driver->ReportLmfException({}, true, 3.0, true); },
         none,
         none,
         none,
         none,
         {},
         0},
        {"COM error without a tracker",
         false,
         [&] {
             // Without a tracker there is nothing to look the number up in, so the error's own
             // description goes to status, host and report. The prompt stays untouched, and no box
             // opens although the flag asks for one.
             driver->ReportLmfError(LmfComError(E_POINTER, "LmfTracker", description), true);
             return false;
         },
         none,
         {description},
         {description},
         {Lines({description})},
         {},
         0},
        {"COM error without a tracker or description",
         false,
         [&] {
             // A missing description is still written, as one empty string to each of the three
             // channels.
             driver->ReportLmfError(LmfComError(E_FAIL), false);
             return false;
         },
         none,
         {QString()},
         {QString()},
         {Lines({QString()})},
         {},
         0},
        {"COM error -840707 looked up as 840707",
         true,
         [&] {
             // The sign is dropped before the lookup, so this error and its positive twin in the
             // next row get the same texts. The false flag suppresses only the box.
             driver->ReportLmfError(LmfComError(HRESULT(-840707)), false);
             return false;
         },
         {numbered[1]},
         {numbered[2]},
         {numbered[0]},
         {Lines(numbered)},
         {},
         0},
        {"COM error 840707 looked up as 840707, with box",
         true,
         [&] {
             driver->ReportLmfError(LmfComError(HRESULT(840707)), true);
             return false;
         },
         {numbered[1]},
         {numbered[2]},
         {numbered[0]},
         {Lines(numbered)},
         numbered[0] + '|' + numbered[1] + '\n' + numbered[2],
         0},
        {"COM error the tracker cannot describe",
         true,
         [&] {
             // The queued failure hits the lookup that ReportLmfError itself makes. A failure
             // while answering a failure ends silently: nothing is written and no box opens,
             // although the flag is true.
             sim->FailNext(QStringLiteral("LmfTracker.GetErrorDescription"), SimFailure::ComError);
             driver->ReportLmfError(LmfComError(HRESULT(-200071)), true);
             return false;
         },
         none,
         none,
         none,
         none,
         {},
         0},
        {"other exception",
         true,
         [&] {
             // The first text goes to the status and also ends the report line, the second to the
             // prompt, the third to the host, and the fourth opens the report line. The caller
             // passes no pause; it is 3500 ms.
             driver->ReportOperationException("Exception when trying to measure",
                                              "Measurement Failed", "Camera View Failed",
                                              "Report Title");
             return false;
         },
         {QStringLiteral("Measurement Failed")},
         {QStringLiteral("Exception when trying to measure")},
         {QStringLiteral("Camera View Failed")},
         {Lines(
             {QStringLiteral("Report Title"), QStringLiteral("Exception when trying to measure")})},
         {},
         3500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropped for every row, so that a tracker attached for an earlier row does not turn a row
        // without one into a lookup.
        driver->m_pLmfTracker = {};
        if (c.tracker)
            Attach();
        // Cleared after attaching, so that only calls made by the answer are counted.
        callback.calls.clear();
        // Declared inside the loop so that each row counts its boxes from zero.
        MessageBoxScript boxes;
        const quint32 start = Now();
        const bool answered = c.answer();
        const quint32 paused = Now() - start;
        EXPECT_EQ(answered, c.reported);
        EXPECT_EQ(ArgsOf("SetPromptText"), c.prompt);
        EXPECT_EQ(ArgsOf("SetStatusText"), c.status);
        EXPECT_EQ(ArgsOf("UpdateVXIRCStatusErrorMsg"), c.host);
        // Every message to the host must carry true as its last argument.
        for (const auto& call : callback.CallsOf(QStringLiteral("UpdateVXIRCStatusErrorMsg")))
            EXPECT_EQ(call.args.last(), QStringLiteral("true"));
        EXPECT_EQ(ReportLines(), c.lines);
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes.Boxes().isEmpty());
        } else {
            // Stops the test here if no box came, since the next lines index the first one.
            ASSERT_EQ(boxes.Boxes().size(), 1);
            EXPECT_EQ(boxes.Boxes()[0].caption + '|' + boxes.Boxes()[0].text, c.box);
            EXPECT_EQ(boxes.Boxes()[0].icon, UINT(MB_ICONERROR));
        }
        // The pause may exceed its nominal length by less than 100 ms: 3000 accepts 3000 to 3099,
        // and a row with 0 fails on any real pause.
        EXPECT_GE(paused, c.pauseMs);
        EXPECT_LT(paused, c.pauseMs + 100);
    }
}

TEST_P(LmfAtsAnswersTest, NothingAFailingCallRaisesLeavesTheOperation) {
    Attach();
    const QStringList known = TextsOf(200071);
    struct Case {
        const char* name;
        SimFailure failure;
        QStringList lines;
        quint32 pauseMs;
        bool logged;
    };
    // The COM error carries -200071 and the LMF exception 200071, and both end at the same three
    // texts. Only the LMF exception pauses. A null exception passes without a trace, and an
    // exception of any other type reaches only the log.
    const Case cases[] = {
        {"COM error", SimFailure::ComError, {Lines(known)}, 0, false},
        {"LMF exception", SimFailure::LmfException, {Lines(known)}, 3000, false},
        {"null LMF exception", SimFailure::NullException, {}, 0, false},
        {"other exception", SimFailure::Other, {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callback.calls.clear();
        // Empties the recent lines, so that a message found below belongs to this row.
        AppLog::TakeRecentLines();
        sim->FailNext(QStringLiteral("LmfPowerSupply.Level"), c.failure, HRESULT(-200071), 200071);
        // -5 is a marker: if it is still there afterwards, the failed read did not touch the
        // caller's level.
        int level = -5, kind = -5;
        const quint32 start = Now();
        // Starts as true so that the check for false cannot pass on the initial value when the
        // call throws.
        bool answer = true;
        EXPECT_NO_THROW(answer = driver->FetchControllerData(level, kind));
        EXPECT_FALSE(answer);
        EXPECT_EQ(level, -5);
        EXPECT_EQ(ReportLines(), c.lines);
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(ArgsOf("SetPromptText"), QStringList{known[1]});
        }
        EXPECT_GE(Now() - start, c.pauseMs);
        const QString logged = AppLog::TakeRecentLines().join('\n');
        EXPECT_EQ(logged.contains(QStringLiteral("FetchControllerData failed")), c.logged)
            << logged.toStdString();
    }

    // A missing LMF object is the layer's invalid-pointer error, answered
    // with its own description while no tracker is held.
    driver->m_pLmfTracker = {};
    callback.calls.clear();
    EXPECT_FALSE(driver->EnsureInFrontFace());
    // One report line and no prompt is the same pattern as the row for a COM error without a
    // tracker in the table test above.
    EXPECT_EQ(ReportLines().size(), 1);
    EXPECT_EQ(callback.Count(QStringLiteral("SetPromptText")), 0);
}

TEST_P(LmfAtsAnswersTest, TheOperationsAnswerWhatTheirOwnHandlersLeaveAtTheirEnd) {
    struct Case {
        const char* name;
        // The call that is made to fail. It has to be one the operation really makes, or the
        // queued failure is never raised and no report line appears.
        const char* member;
        std::function<bool()> operation;
    };
    // Both stay empty and live outside the table, because the operations capture them by
    // reference.
    ScanRegions regions;
    ScanPolyLines lines;
    const Case cases[] = {
        {"shut down", "LmfTracker.ShutDown", [&] { return driver->ShutDownTracker(); }},
        {"sleep", "LmfTracker.SleepUntil",
         [&] { return driver->TrackerSleep(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5))); }},
        {"region writer", "LmfTracker.Measurement",
         [&] { return driver->SetRuvavScanRegions(regions, true, false); }},
        {"line reader", "LmfTracker.Measurement",
         [&] { return driver->GetScanLinesFromController(&lines, false); }},
        {"feature scan", "LmfTracker.Targets", [&] { return driver->MeasureCameraScan(); }},
        {"level set-up", "LmfTracker.InclinationSensor",
         [&] {
             // The result is fixed at false here, so this row tests only that nothing is thrown
             // and that the report is written.
             driver->LevelSetUp();
             return false;
         }},
        {"start", "LmfTracker.Face", [&] { return driver->StartTracker(); }},
    };
    for (const SimFailure failure : {SimFailure::ComError, SimFailure::LmfException}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (failure == SimFailure::ComError ? ", COM error" : ", LMF exception"));
            // Attached again for each row, so that an operation does not start from what the one
            // before it left, such as a shut-down tracker.
            Attach();
            driver->SetRunInSimulation();
            const QStringList known = TextsOf(200071);
            callback.calls.clear();
            sim->FailNext(QString::fromLatin1(c.member), failure, HRESULT(-200071), 200071);
            bool answer = true;
            EXPECT_NO_THROW(answer = c.operation());
            // Looks for the line among all report lines, because an operation may report other
            // things as well.
            EXPECT_FALSE(answer);
            // The tracker's three texts reach the host.
            EXPECT_TRUE(ReportLines().contains(Lines(known)))
                << ReportLines().join('\n').toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsAnswersTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);
