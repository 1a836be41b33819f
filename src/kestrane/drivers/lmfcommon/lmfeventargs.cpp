#include "kestrane/drivers/lmfcommon/lmfeventargs.h"

#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerlowlevel.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfenums.h"

using namespace lmf;

namespace {

constexpr UINT kErrorBox = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
constexpr double kCompletionFailurePause = 1.5; // seconds
constexpr int kNoOperator = 2;
constexpr int kFinished = 1;
constexpr int kFailed = 2;

struct ExceptionTexts {
    QString title, message, detail;
};

// Prompt, status and host error from the LMF exception's texts.
ExceptionTexts Announce(TrackerLowLevel& driver, const LmfPtr<ILmfExceptionCOM>& exception) {
    ExceptionTexts texts{exception->Title(), exception->Description(), exception->Hint()};
    driver.SetPromptText(texts.message);
    driver.SetStatusText(texts.detail);
    driver.UpdateVXIRCStatusErrorMsg(texts.title, true);
    return texts;
}

} // namespace

void ReportLmfCompletionFailure(TrackerLowLevel& driver, const LmfPtr<ILmfExceptionCOM>& exception,
                                LmfCompletionDisplay display) {
    const auto [title, message, detail] = Announce(driver, exception);
    if (display == LmfCompletionDisplay::Box || (display == LmfCompletionDisplay::BoxWithOperator &&
                                                 driver.GetUserInteractionMode() != kNoOperator))
        MessageBox(QString::asprintf("%s\n%s", qUtf8Printable(message), qUtf8Printable(detail)),
                   title, kErrorBox);
    else if (display == LmfCompletionDisplay::Pause)
        Delay(kCompletionFailurePause, 1);
    driver.OnReportDataAvailable({title, message, detail});
}

void CompleteLmfCommand(TrackerLowLevel& driver, const EventArgs& args, int exceptionPosition,
                        int& state, LmfCompletionDisplay display, bool finishedSets) {
    const auto exception = LmfArgAs<ILmfExceptionCOM>(args, exceptionPosition);
    if (!exception) {
        if (finishedSets)
            state = kFinished;
        return;
    }
    ReportLmfCompletionFailure(driver, exception, display);
    state = kFailed;
}

void ReportLmfConnectionLost(TrackerLowLevel& driver) {
    if (driver.GetUserInteractionMode() != kNoOperator)
        MessageBox(Tr("Check cable or WiFi connection, and try re-connecting."),
                   Tr("Tracker Connection Lost"), kErrorBox);
    driver.UpdateVXIRCStatusErrorMsg(Tr("Tracker Sensor Disconnected!"), true);
    driver.OnReportDataAvailable(
        {Tr("Tracker Connection Lost"), Tr("Cable or WiFi connection should be checked.")});
    PostQuitMessage(0);
}

void ReportLmfMeasurementFailure(TrackerLowLevel& driver,
                                 const LmfPtr<ILmfExceptionCOM>& exception) {
    const auto [title, message, detail] = Announce(driver, exception);
    driver.SendUnsolicitedMeasurementNotificationToVXIRC(false);
    driver.OnReportDataAvailable({title, message, detail});
}

void OnLmfConditionsChanged(RuvavLMFStatus& status,
                            const LmfPtr<LmfMeasurementConditions>& conditions,
                            const std::function<void()>& reportConditions) {
    status.statusText.clear();
    if (!conditions)
        return;
    const qint32 count = conditions->Count();
    if (count > 0)
        reportConditions();
    bool warmingUp = false;
    for (qint32 i = 0; i < count; ++i)
        warmingUp |= conditions->Item(i)->Number() == LmfConditionNumber::LaserWarmingUp;
    status.laserWarmedUp = !warmingUp;
}
