#pragma once
// The event bodies the LMF sink families share: reading an event's
// arguments by position, the end of a command the tracker reports, the end
// of its initialisation, the loss of its connection, a failed measurement
// and the change of the measurement's unmet preconditions. Each works on the
// driver and the members of it that it is given.
#include "vendor/lmf/connectionpoints.h"
#include "vendor/lmf/lmfobjects.h"

#include <QString>
#include <functional>

class TrackerLowLevel;

// The object argument at the position; null when it is missing or no object.
lmf::LmfPtr<lmf::LmfUnknown> LmfEventObject(const lmf::EventArgs& args, int position);

template <class T> lmf::LmfPtr<T> LmfEventArg(const lmf::EventArgs& args, int position) {
    const lmf::LmfPtr<lmf::LmfUnknown> object = LmfEventObject(args, position);
    return object ? object.Query<T>() : lmf::LmfPtr<T>();
}

// A number argument; 0 when it is missing or no number.
double LmfEventNumber(const lmf::EventArgs& args, int position);

// What a failed command shows between its report and its report lines.
enum class LmfCommandFailureStep {
    Box,             // the box, always
    BoxWithOperator, // the box unless the host runs without an operator
    Pause,           // a pause of 1.5 s
};

// A failed end: prompt, status and the host's error message from the
// exception's texts, the step, then the report lines.
void ReportLmfCompletionFailure(TrackerLowLevel& driver,
                                const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception,
                                LmfCommandFailureStep step);

// A command's end: the state becomes 1 (done), or, after the exception's
// report and the step, 2 (failed). Without `doneSets` an end without
// failure leaves the state to another event.
void CompleteLmfCommand(TrackerLowLevel& driver,
                        const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception, int& state,
                        LmfCommandFailureStep step, bool doneSets = true);

// The initialisation's end: initialised on success (with a report line when
// `reportsDone`), the exception reported with its box otherwise; the pending
// flag drops either way.
void OnLmfInitializeFinished(TrackerLowLevel& driver,
                             const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception, bool& initialized,
                             bool& pending, bool reportsDone = false);

// The tracker went away unasked: the operator and the host hear of it and
// the program ends.
void ReportLmfConnectionLost(TrackerLowLevel& driver);

// The connection ended. Expected (the driver ended it): the tracker object
// is let go quietly. Otherwise the connection counts as lost; the tracker
// object stays.
void OnLmfDisconnected(TrackerLowLevel& driver, bool& started, bool expected,
                       lmf::LmfPtr<lmf::LmfTracker>& tracker);

// A measurement the tracker ended with its exception: its texts go to the
// host, which hears that no measurement comes.
void ReportLmfMeasurementFailure(TrackerLowLevel& driver,
                                 const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);

// The unmet preconditions changed: the status text is emptied, a list that
// holds any is reported, and the laser counts as warmed up unless the list
// says it warms up.
void OnLmfPreconditionsChanged(const lmf::LmfPtr<lmf::LmfMeasurementConditions>& conditions,
                               QString& statusText, bool& laserWarmedUp,
                               const std::function<void()>& report);
