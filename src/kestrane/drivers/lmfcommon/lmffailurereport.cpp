/*
 * Turns a failed LMF call into prompt, status, host error and report lines, or into a log line
 * when no handler takes it. RunGuarded runs the body once and sorts what it throws into the LMF
 * exception object, the COM error and anything else; the guard decides for each kind between a
 * handler and a rethrow. Rethrown failures travel up to AtDriverBoundary or AtHandlerBoundary,
 * where LogEscaped writes a warning and they end. Nothing here undoes work the body did before it
 * failed.
 */
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/core/trackerlowlevel.h"
#include "ulvo/ulvolang.h"

#include <cstdlib>
#include <exception>

using namespace lmf;

namespace {

constexpr UINT kErrorBox = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
constexpr double kGeneralFailurePause = 3.5;

qint32 ErrorNumber(const LmfComError& error) {
    // The lookup takes the number without its sign, so -20 is asked for as 20. Widening to 64 bits
    // first keeps std::abs defined for the lowest 32-bit value.
    return qint32(std::abs(qint64(error.Error())));
}

} // namespace

namespace LmfFailure {

bool ReportException(TrackerLowLevel& driver, const LmfPtr<ILmfExceptionCOM>& exception,
                     ExceptionForm form, double pauseSeconds) {
    if (!exception)
        return false;
    const QString first = exception->Title();
    const QString second = exception->Description();
    const QString third = exception->Hint();
    // Full shows the texts, waits, then sends the lines; Short stops after the wait; Lines skips
    // both the display and the wait.
    if (form != ExceptionForm::Lines) {
        driver.SetPromptText(second);
        driver.SetStatusText(third);
        driver.UpdateVXIRCStatusErrorMsg(first, true);
        Delay(pauseSeconds, 1);
    }
    if (form != ExceptionForm::Short)
        driver.OnReportDataAvailable({first, second, third});
    return true;
}

void ReportComError(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                    const LmfComError& error, bool box) {
    // Without a tracker there is a single text, so the prompt stays as it was, and `box` has no
    // effect.
    if (!tracker) {
        const QString description = error.Description();
        driver.SetStatusText(description);
        driver.UpdateVXIRCStatusErrorMsg(description, true);
        driver.OnReportDataAvailable({description});
        return;
    }
    LmfPtr<LmfError> described;
    QString first, second, third;
    // All texts are fetched before anything is shown, so a lookup that fails halfway leaves the
    // driver's texts untouched.
    try {
        described = tracker->GetErrorDescription(ErrorNumber(error));
        if (!described)
            return;
        first = described->Title();
        second = described->Description();
        third = described->Hint();
    } catch (...) {
        // The tracker cannot describe the number: the failure goes unreported.
        AppLog::Warning(QStringLiteral("LMF error %1 has no description").arg(ErrorNumber(error)));
        return;
    }
    driver.SetPromptText(second);
    driver.SetStatusText(third);
    driver.UpdateVXIRCStatusErrorMsg(first, true);
    driver.OnReportDataAvailable({first, second, third});
    if (box)
        MessageBox(QString::asprintf("%s\n%s", qUtf8Printable(second), qUtf8Printable(third)),
                   first, kErrorBox);
}

void ReportGeneralFailure(TrackerLowLevel& driver, const GeneralTexts& texts,
                          const QString& argument) {
    QString detail = Tr(texts.detail);
    // Tests for null, not for empty: an empty argument still fills the "%s". Without an argument
    // the detail is not treated as a format and is shown unchanged.
    if (!argument.isNull())
        detail = QString::asprintf(qUtf8Printable(detail), qUtf8Printable(argument));
    const QString title = Tr(texts.title);
    driver.SetPromptText(title);
    driver.SetStatusText(detail);
    driver.UpdateVXIRCStatusErrorMsg(texts.hostMessage ? Tr(texts.hostMessage) : title, true);
    Delay(kGeneralFailurePause, 1);
    driver.OnReportDataAvailable({texts.reportTitle ? Tr(texts.reportTitle) : title, detail});
}

} // namespace LmfFailure

LmfGuardOutcome RunGuarded(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                           const LmfGuard& guard, const std::function<void()>& body) {
    using namespace LmfFailure;
    try {
        body();
        return LmfGuardOutcome::Done;
    } catch (const LmfPtr<ILmfExceptionCOM>& exception) {
        // A rethrow leaves the whole function; the handlers below are not tried. An LMF exception
        // without its own handler therefore never becomes a general failure through `guard.other`.
        if (guard.exception == LmfGuard::OnException::None)
            throw;
        if (guard.levelMonitor)
            MessageBeep(MB_ICONHAND);
        if (!exception) {
            // Comes before nullExceptionGoesOn, so with both flags set a null exception object is
            // reported and the outcome is Failed.
            if (guard.levelMonitor) {
                ReportGeneralFailure(driver, guard.texts);
                return LmfGuardOutcome::Failed;
            }
            return guard.nullExceptionGoesOn ? LmfGuardOutcome::GoOn : LmfGuardOutcome::Failed;
        }
        const ExceptionForm form =
            guard.exception == LmfGuard::OnException::Full    ? ExceptionForm::Full
            : guard.exception == LmfGuard::OnException::Short ? ExceptionForm::Short
                                                              : ExceptionForm::Lines;
        ReportException(driver, exception, form, guard.exceptionPause);
        return LmfGuardOutcome::Failed;
    } catch (const LmfComError& error) {
        if (guard.comError == LmfGuard::OnComError::None)
            throw;
        if (guard.levelMonitor)
            MessageBeep(MB_ICONHAND);
        // Silent shows nothing, yet the outcome is still Failed.
        if (guard.comError == LmfGuard::OnComError::Report)
            ReportComError(driver, tracker, error, guard.comErrorBox);
        return LmfGuardOutcome::Failed;
    } catch (...) {
        if (guard.other == LmfGuard::OnOther::None)
            throw;
        if (guard.levelMonitor)
            MessageBeep(MB_ICONHAND);
        if (guard.other == LmfGuard::OnOther::General)
            ReportGeneralFailure(driver, guard.texts);
        return LmfGuardOutcome::Failed;
    }
}

namespace {

void LogEscaped(const QString& where) {
    try {
        // Throws the exception now being handled again to sort it by type, so this may be called
        // only from inside a catch block; elsewhere the program would terminate.
        throw;
    } catch (const LmfPtr<ILmfExceptionCOM>& exception) {
        QString text = QStringLiteral("LMF exception");
        if (exception) {
            // Reading the object can itself throw, and that must not escape from the boundary's
            // own handler.
            try {
                text = QStringLiteral("LMF exception %1: %2")
                           .arg(exception->Number())
                           .arg(exception->Title());
            } catch (...) {
                // The object cannot be read any more; its kind is logged.
            }
        }
        // Both texts are put in by one arg call, so a "%2" inside the operation's name is not
        // mistaken for a placeholder.
        AppLog::Warning(QStringLiteral("%1 failed: %2").arg(where, text));
    } catch (const std::exception& e) {
        AppLog::Warning(
            QStringLiteral("%1 failed: %2").arg(where, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        AppLog::Warning(QStringLiteral("%1 failed").arg(where));
    }
}

} // namespace

LmfGuard LmfReportingGuard(LmfGuard::OnException exception, const LmfFailure::GeneralTexts& texts) {
    // Fields not set here keep their defaults: a 3 s pause, no COM error box and Failed for a null
    // exception object.
    LmfGuard guard;
    guard.exception = exception;
    guard.comError = LmfGuard::OnComError::Report;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = texts;
    return guard;
}

bool AtDriverBoundary(const QString& operation, const std::function<bool()>& body) {
    try {
        return body();
    } catch (...) {
        LogEscaped(operation);
        return false;
    }
}

void AtHandlerBoundary(const QString& handler, const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        LogEscaped(handler);
    }
}
