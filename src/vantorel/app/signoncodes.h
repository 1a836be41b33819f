#pragma once
// The host's instrument-type codes this program knows: the tracker type
// each selects, or why it is refused. The host names an instrument by its
// own code at sign-on; only the codes listed here are served.
#include <QString>

enum class SignOnRefusal {
    None,
    // The model runs only under the API Device Interface.
    ApiDeviceInterface,
    // A code this program does not serve.
    Incompatible,
};

struct SignOnDecision {
    int trackerType = -1; // -1 for an unknown code
    SignOnRefusal refusal = SignOnRefusal::Incompatible;
};

SignOnDecision DecodeSignOnCode(int hostCode);

// The text shown before the program closes on a refused code.
QString SignOnRefusalText(SignOnRefusal refusal);

// The tracker's name the host's code gives a Mitutoyo instrument; empty
// when the code keeps the tracker's own name.
QString MitutoyoTrackerName(int hostCode);
