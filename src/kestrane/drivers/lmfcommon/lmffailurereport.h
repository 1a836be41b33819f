#pragma once
// How the LMF drivers report a failed LMF call: the LMF's own exception
// object, a COM error looked up on the tracker, any other failure with the
// operation's two texts, silently, or as the level monitor does. Each
// operation names its handlers in an LmfGuard and runs its LMF calls
// through RunGuarded; a kind of failure the guard has no handler for goes on
// to the driver's boundary (AtDriverBoundary), which logs it and fails.
#include "vendor/lmf/lmfobjects.h"

#include <QString>
#include <functional>

class TrackerLowLevel;

namespace LmfFailure {

// Forms of the LMF exception report: the whole report with its pause, the
// prompt, status, host error and pause without report lines, or the report
// lines alone.
enum class ExceptionForm { Full, Short, Lines };

// Reports the exception object; false, with nothing reported, for a null one.
bool ReportException(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception,
                     ExceptionForm form, double pauseSeconds = 3.0);

// Reports a COM error through the tracker's description of its number, with
// the error box when asked. Without a tracker the error's own description is
// reported instead; when the tracker knows no description (its lookup fails)
// nothing is reported.
void ReportComError(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                    const lmf::LmfComError& error, bool box);

// The two fixed texts of an operation's general failure: the detail and the
// title. The host's error message and the report's first line default to
// the title.
struct GeneralTexts {
    const char* detail = nullptr;
    const char* title = nullptr;
    const char* hostMessage = nullptr;
    const char* reportTitle = nullptr;
};

// Prompt := title, status := detail, host error := title, a pause of 3.5 s,
// report lines title and detail. The detail is a format whose one "%s" takes
// `argument` when one is given.
void ReportGeneralFailure(TrackerLowLevel& driver, const GeneralTexts& texts,
                          const QString& argument = QString());

} // namespace LmfFailure

// The handlers one operation has for each kind of failure.
struct LmfGuard {
    enum class OnException { None, Full, Short, Lines };
    enum class OnComError { None, Report, Silent };
    enum class OnOther { None, General, Silent };

    OnException exception = OnException::None;
    double exceptionPause = 3.0;
    OnComError comError = OnComError::None;
    bool comErrorBox = false;
    OnOther other = OnOther::None;
    LmfFailure::GeneralTexts texts;
    // A null exception object lets the operation go on as after success.
    bool nullExceptionGoesOn = false;
    // The level monitor's handlers: a beep first, and a null exception object
    // reported as a general failure with the operation's texts.
    bool levelMonitor = false;
};

// A guard with a handler for every kind: the LMF exception in the given
// form, the COM error through the tracker, anything else by the texts.
LmfGuard LmfReportingGuard(LmfGuard::OnException exception, const LmfFailure::GeneralTexts& texts);

enum class LmfGuardOutcome {
    Done,   // the body ran to its end
    Failed, // a handler caught and reported a failure: the operation fails
    GoOn,   // a null exception object the operation goes on after
};

// Runs the body under the guard. A failure of a kind the guard has no handler
// for leaves the call unchanged.
LmfGuardOutcome RunGuarded(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                           const LmfGuard& guard, const std::function<void()>& body);

// Where a driver operation or an event handler ends: a failure that no
// handler caught is logged with the operation's name and the operation
// answers false. Nothing leaves it.
bool AtDriverBoundary(const QString& operation, const std::function<bool()>& body);
void AtHandlerBoundary(const QString& handler, const std::function<void()>& body);
