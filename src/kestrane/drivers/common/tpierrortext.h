#pragma once
// The tracker error texts of the maker's error library, as the emScon and
// LMF drivers show them.
#include <QString>
#include <optional>

class TrackerLowLevel;

struct TPIErrorTexts {
    QString caption;
    QString body;
    // May be empty.
    QString more;
    bool autoRecover = false;
};

// The texts of the error code; none for a code the library does not know.
std::optional<TPIErrorTexts> LookUpTPIError(int code);

// Reports the heading and the texts of a known code to the host and shows
// them in an error box unless `quiet`, or, with `askMode`, unless the
// driver's user-interaction mode is 2. Nothing for an unknown code.
void ShowTPIErrorDescription(TrackerLowLevel& driver, int code, const QString& heading, bool quiet,
                             bool askMode);
