#include "kestrane/drivers/lmfcommon/lmfeventbodies.h"

#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/core/trackerlowlevel.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfenums.h"

#include <type_traits>

using namespace lmf;

namespace {

constexpr UINT kErrorBox = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
constexpr double kCompletionFailurePause = 1.5;
constexpr int kFinished = 1;
constexpr int kFailed = 2;

void ShowFailureBox(const LmfExceptionTexts& texts) {
    MessageBox(
        QString::asprintf("%s\n%s", qUtf8Printable(texts.second), qUtf8Printable(texts.third)),
        texts.first, kErrorBox);
}

void ReportFailure(TrackerLowLevel& driver, const LmfExceptionTexts& texts) {
    driver.OnReportDataAvailable({texts.first, texts.second, texts.third});
}

} // namespace

LmfExceptionTexts AnnounceLmfException(TrackerLowLevel& driver,
                                       const LmfPtr<ILmfExceptionCOM>& exception) {
    LmfExceptionTexts texts{exception->Title(), exception->Description(), exception->Hint()};
    driver.SetPromptText(texts.second);
    driver.SetStatusText(texts.third);
    driver.UpdateVXIRCStatusErrorMsg(texts.first, true);
    return texts;
}

LmfPtr<LmfUnknown> LmfEventObject(const EventArgs& args, int position) {
    if (position >= args.size())
        return {};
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
            if constexpr (std::is_arithmetic_v<V>)
                return double(value);
            else
                return 0.0;
        },
        args.at(position));
}

void CompleteLmfCommand(TrackerLowLevel& driver, const LmfPtr<ILmfExceptionCOM>& exception,
                        int& state, LmfCommandFailureStep step) {
    if (!exception) {
        state = kFinished;
        return;
    }
    const LmfExceptionTexts texts = AnnounceLmfException(driver, exception);
    if (step == LmfCommandFailureStep::Box ||
        (step == LmfCommandFailureStep::BoxWithOperator && driver.GetUserInteractionMode() != 2))
        ShowFailureBox(texts);
    else if (step == LmfCommandFailureStep::Pause)
        Delay(kCompletionFailurePause, 1);
    ReportFailure(driver, texts);
    state = kFailed;
}

void OnLmfInitializeFinished(TrackerLowLevel& driver, const LmfPtr<ILmfExceptionCOM>& exception,
                             bool& initialized, bool& pending) {
    if (!exception) {
        initialized = true;
        pending = false;
        return;
    }
    const LmfExceptionTexts texts = AnnounceLmfException(driver, exception);
    ShowFailureBox(texts);
    ReportFailure(driver, texts);
    pending = false;
}

void OnLmfDisconnected(TrackerLowLevel& driver, bool& started, bool expected,
                       LmfPtr<LmfTracker>& tracker) {
    started = false;
    if (expected) {
        tracker = nullptr;
        return;
    }
    if (driver.GetUserInteractionMode() != 2)
        MessageBox(Tr("Check cable or WiFi connection, and try re-connecting."),
                   Tr("Tracker Connection Lost"), kErrorBox);
    driver.UpdateVXIRCStatusErrorMsg(Tr("Tracker Sensor Disconnected!"), true);
    driver.OnReportDataAvailable(
        {Tr("Tracker Connection Lost"), Tr("Cable or WiFi connection should be checked.")});
    PostQuitMessage(0);
}

void OnLmfPreconditionsChanged(const LmfPtr<LmfMeasurementConditions>& conditions,
                               QString& statusText, bool& laserWarmedUp,
                               const std::function<void()>& report) {
    statusText.clear();
    if (!conditions)
        return;
    if (conditions->Count() > 0)
        report();
    bool warmingUp = false;
    for (qint32 i = 0; i < conditions->Count(); ++i)
        warmingUp |= conditions->Item(i)->Number() == LmfConditionNumber::LaserWarmingUp;
    laserWarmedUp = !warmingUp;
}
