/*
 * Turns the tracker's events into changes of the driver's state and into messages for the operator
 * and the host. Event arguments are read by position and checked for type, so a short or odd
 * argument list gives null or 0 rather than a failure. Failed ends share one path:
 * AnnounceLmfException reads the exception's texts and shows them, an optional box, pause or
 * notification follows, and ReportFailure sends the report lines last. Results go back through the
 * references the caller passes in.
 */
#include "kestrane/drivers/lmfcommon/lmfeventbodies.h"

#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfenums.h"

#include <type_traits>

using namespace lmf;

namespace {

// The foreground and topmost flags bring the box up over other windows, so it is not hidden behind
// the program's own.
constexpr UINT kErrorBox = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
constexpr double kCompletionFailurePause = 1.5;
// The interaction mode in which BoxWithOperator and the lost connection open no box;
// LmfCommandFailureStep::Box ignores it.
constexpr int kNoOperator = 2;
constexpr int kFinished = 1;
constexpr int kFailed = 2;

// The exception's first, second and third texts.
struct LmfExceptionTexts {
    QString first, second, third;
};

// The first steps of a failed end: prompt := second, status := third, the
// host's error message := first.
LmfExceptionTexts AnnounceLmfException(TrackerLowLevel& driver,
                                       const LmfPtr<ILmfExceptionCOM>& exception) {
    // Needs a non-null exception. All three texts are read before the driver is touched, so a read
    // that throws leaves no half-made announcement.
    LmfExceptionTexts texts{exception->Title(), exception->Description(), exception->Hint()};
    driver.SetPromptText(texts.second);
    driver.SetStatusText(texts.third);
    driver.UpdateVXIRCStatusErrorMsg(texts.first, true);
    return texts;
}

void ShowFailureBox(const LmfExceptionTexts& texts) {
    // The LMF texts go in as "%s" arguments, so a percent sign inside them is shown as it is.
    MessageBox(
        QString::asprintf("%s\n%s", qUtf8Printable(texts.second), qUtf8Printable(texts.third)),
        texts.first, kErrorBox);
}

void ReportFailure(TrackerLowLevel& driver, const LmfExceptionTexts& texts) {
    driver.OnReportDataAvailable({texts.first, texts.second, texts.third});
}

} // namespace

LmfPtr<LmfUnknown> LmfEventObject(const EventArgs& args, int position) {
    if (position >= args.size())
        return {};
    // get_if gives null for an argument of another type instead of throwing, which leads to the
    // empty result below.
    if (const auto* object = std::get_if<LmfPtr<LmfUnknown>>(&args.at(position)))
        return *object;
    return {};
}

double LmfEventNumber(const EventArgs& args, int position) {
    if (position >= args.size())
        return 0.0;
    return std::visit(
        [](const auto& value) -> double {
            using V = std::decay_t<decltype(value)>;
            // Any arithmetic type is converted, so an integer 3 gives 3.0, while text is not
            // parsed. A caller cannot tell a real 0 from a missing argument.
            if constexpr (std::is_arithmetic_v<V>)
                return double(value);
            else
                return 0.0;
        },
        args.at(position));
}

void ReportLmfCompletionFailure(TrackerLowLevel& driver, const LmfPtr<ILmfExceptionCOM>& exception,
                                LmfCommandFailureStep step) {
    const LmfExceptionTexts texts = AnnounceLmfException(driver, exception);
    // With BoxWithOperator and interaction mode 2 neither branch runs: there is no box and no
    // pause instead of it, and the report lines follow at once.
    if (step == LmfCommandFailureStep::Box || (step == LmfCommandFailureStep::BoxWithOperator &&
                                               driver.GetUserInteractionMode() != kNoOperator))
        ShowFailureBox(texts);
    else if (step == LmfCommandFailureStep::Pause)
        Delay(kCompletionFailurePause, 1);
    ReportFailure(driver, texts);
}

void CompleteLmfCommand(TrackerLowLevel& driver, const LmfPtr<ILmfExceptionCOM>& exception,
                        int& state, LmfCommandFailureStep step, bool doneSets) {
    if (!exception) {
        // A stopped move's end is its end, whatever else its success waits for.
        if (doneSets || state == kLmfMoveCompletionOwed)
            state = kFinished;
        return;
    }
    ReportLmfCompletionFailure(driver, exception, step);
    // Set only after the report with its box or pause is through, so code watching the state sees
    // 2 once everything has been told.
    state = kFailed;
}

void OnLmfInitializeFinished(TrackerLowLevel& driver, const LmfPtr<ILmfExceptionCOM>& exception,
                             bool& initialized, bool& pending, bool reportsDone) {
    if (exception) {
        ReportLmfCompletionFailure(driver, exception, LmfCommandFailureStep::Box);
    } else {
        if (reportsDone)
            driver.OnReportDataAvailable({Tr("Tracker Initialization Completed")});
        initialized = true;
    }
    // Dropped last, so whoever waits on this flag finds `initialized` already settled. A failure
    // does not clear `initialized`; it keeps the value it had.
    pending = false;
}

void ReportLmfConnectionLost(TrackerLowLevel& driver) {
    if (driver.GetUserInteractionMode() != kNoOperator)
        MessageBox(Tr("Check cable or WiFi connection, and try re-connecting."),
                   Tr("Tracker Connection Lost"), kErrorBox);
    driver.UpdateVXIRCStatusErrorMsg(Tr("Tracker Sensor Disconnected!"), true);
    driver.OnReportDataAvailable(
        {Tr("Tracker Connection Lost"), Tr("Cable or WiFi connection should be checked.")});
    // Only posts the quit message and returns; the message loop ends later, so callers still run
    // on after this.
    PostQuitMessage(0);
}

void OnLmfDisconnected(TrackerLowLevel& driver, bool& started, bool expected,
                       LmfPtr<LmfTracker>& tracker) {
    // Cleared before any report, so the driver already counts as not started while the loss is
    // being announced.
    started = false;
    if (expected) {
        tracker = nullptr;
        return;
    }
    ReportLmfConnectionLost(driver);
}

void ReportLmfMeasurementFailure(TrackerLowLevel& driver,
                                 const LmfPtr<ILmfExceptionCOM>& exception) {
    const LmfExceptionTexts texts = AnnounceLmfException(driver, exception);
    // The host gets its error message first and then the refusal, which stands where other failed
    // ends have their box or pause.
    driver.SendUnsolicitedMeasurementNotificationToVXIRC(false);
    ReportFailure(driver, texts);
}

void OnLmfPreconditionsChanged(const LmfPtr<LmfMeasurementConditions>& conditions,
                               QString& statusText, bool& laserWarmedUp,
                               const std::function<void()>& report) {
    // Emptied before `report` runs, so a text that `report` writes here stays. A null list also
    // empties it but leaves the warm-up flag as it was.
    statusText.clear();
    if (!conditions)
        return;
    if (conditions->Count() > 0)
        report();
    bool warmingUp = false;
    for (qint32 i = 0; i < conditions->Count(); ++i)
        warmingUp |= conditions->Item(i)->Number() == LmfConditionNumber::LaserWarmingUp;
    // An empty list gives true. One LaserWarmingUp entry among several is enough for false,
    // whatever its position.
    laserWarmedUp = !warmingUp;
}
