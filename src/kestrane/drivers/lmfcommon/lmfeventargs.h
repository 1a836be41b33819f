#pragma once
// What the LMF event sinks of every family read from an event's arguments,
// and how they end a command's completion event: the arguments by position,
// an object of the kind asked for, a number of any width, and a failed
// completion reported with the LMF's own texts.
#include "vendor/lmf/connectionpoints.h"
#include "vendor/lmf/lmfobjects.h"

#include <functional>
#include <type_traits>
#include <variant>

class RuvavLMFStatus;
class TrackerLowLevel;

// The object at the position; null when there is none.
inline lmf::LmfPtr<lmf::LmfUnknown> LmfObjectArg(const lmf::EventArgs& args, int position) {
    if (position >= args.size())
        return {};
    if (const auto* object = std::get_if<lmf::LmfPtr<lmf::LmfUnknown>>(&args.at(position)))
        return *object;
    return {};
}

// The object at the position in its role T; null when it has none.
template <class T> lmf::LmfPtr<T> LmfArgAs(const lmf::EventArgs& args, int position) {
    const lmf::LmfPtr<lmf::LmfUnknown> object = LmfObjectArg(args, position);
    return object ? object.Query<T>() : lmf::LmfPtr<T>();
}

// The number at the position; 0 when there is none.
inline double LmfNumberArg(const lmf::EventArgs& args, int position) {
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

// How a failed completion shows itself between its texts and its report
// lines: a box, a box only with an operator, or a pause.
enum class LmfCompletionDisplay { Box, BoxWithOperator, Pause };

// Prompt, status and host error from the LMF's texts, the display, then the
// report lines.
void ReportLmfCompletionFailure(TrackerLowLevel& driver,
                                const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception,
                                LmfCompletionDisplay display);

// A command's completion: the state finished, or failed after the report.
// Without `finishedSets` a completion without failure leaves the state to
// another event.
void CompleteLmfCommand(TrackerLowLevel& driver, const lmf::EventArgs& args, int exceptionPosition,
                        int& state, LmfCompletionDisplay display, bool finishedSets = true);

// The tracker went away unasked: the operator and the host hear of it and
// the program ends.
void ReportLmfConnectionLost(TrackerLowLevel& driver);

// A measurement the tracker ended with its exception: its texts go to the
// host, which hears that no measurement comes.
void ReportLmfMeasurementFailure(TrackerLowLevel& driver,
                                 const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception);

// The unmet conditions changed: the driver's status text starts again, the
// driver reports the conditions when there are any, and the laser counts as warm
// unless one of them says it is warming up.
void OnLmfConditionsChanged(RuvavLMFStatus& status,
                            const lmf::LmfPtr<lmf::LmfMeasurementConditions>& conditions,
                            const std::function<void()>& reportConditions);
