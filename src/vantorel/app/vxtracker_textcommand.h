#pragma once
// What a host text command runs on and what it answers. The command table
// (vxtracker_textcommands.cpp) names each command's operation; the
// operations that do more than call one setter stand beside the features
// they drive.
#include "vantorel/app/hostnumbers.h"

#include <QString>
#include <optional>

class CVantorelApp;
class CVantorelDlg;
class MeasProfileWrapper;
class TkrUserBox;
class VXTracker;

namespace TextCommands {

// What an operation answers.
enum class Outcome {
    // A refused argument or state: 3, never retried.
    Refused,
    // The operation failed: retried where the row says so, then 3.
    Failed,
    Done,
    // A yes/no query answered no where no means 4.
    No,
    // The operation ended the request itself.
    Completed,
};

// What a command runs on.
struct MPCommand {
    VXTracker& tracker;
    TkrUserBox& box;
    MeasProfileWrapper* store;
    CVantorelApp* app;
    CVantorelDlg* dialog;
    const QString& command;
    QString argument;

    // The argument's leading number when the field can hold it.
    std::optional<double> Value(const HostNumbers::Field& field) const {
        return HostNumbers::Read(argument, field);
    }
    bool ArgumentIsOn() const { return argument == QStringLiteral("On"); }
};

inline Outcome Of(bool done) {
    return done ? Outcome::Done : Outcome::Failed;
}

// A query whose no ends with 4.
inline Outcome YesOr4(bool yes) {
    return yes ? Outcome::Done : Outcome::No;
}

// The setter takes the argument when the field can hold it.
template <typename Set> Outcome IfHeld(MPCommand& c, const HostNumbers::Field& field, Set set) {
    const std::optional<double> value = c.Value(field);
    if (!value)
        return Outcome::Refused;
    set(*value);
    return Outcome::Done;
}

// Pointing, locking and the beam (vxtracker_pointing.cpp).
Outcome Jog(MPCommand& c, double horizontal, double vertical);
Outcome PowerLock(MPCommand& c, bool on);
// The total station's ATR: refused on a tracker.
Outcome TotalStationPowerLock(MPCommand& c, bool on);
Outcome Tracking(MPCommand& c, bool on);
Outcome HoldPosition(MPCommand& c, bool on);
Outcome OutdoorMode(MPCommand& c, bool on);
Outcome BeamBreak(MPCommand& c, int behaviour);
Outcome CloseCameraView(MPCommand& c);
// "ADM Reset" with or without a seed distance.
Outcome AdmReset(MPCommand& c);
Outcome SetTarget(MPCommand& c);
// The auto-measurement acquisition becomes the named profile's discrete one.
Outcome SetAutoMeas(MPCommand& c);

// The operational checks (cvantorelapp.cpp).
// The application's IFM or ADM check with the active reflector; a
// reflector of the tracker's own takes the check's result into the set.
Outcome ReflectorCheck(MPCommand& c, bool ifm);
Outcome AppCheck(MPCommand& c, bool (CVantorelApp::*check)());

// Remote homes (vxtracker_remote.cpp).
Outcome AddRemoteHome(MPCommand& c);
Outcome DeleteRemoteHome(MPCommand& c);
Outcome GoToRemoteHome(MPCommand& c);

// "Set Profile 'name' 'parameter' to value" (vxtracker_hostrequests.cpp).
Outcome SetProfileParameter(MPCommand& c);

// The tracker's sleep and shut-down (vxtracker.cpp).
Outcome GoToSleep(MPCommand& c);
Outcome ShutDown(MPCommand& c);

// The iVision multi-SMR measurement (vxtracker_measure.cpp).
Outcome MultiSmr(MPCommand& c);

// Windows and the scanner's filter (vxtracker_toolbar.cpp).
Outcome RmsMonitor(MPCommand& c, bool show);
Outcome BigWindow(MPCommand& c, bool open);
Outcome MinAngleFilter(MPCommand& c);

} // namespace TextCommands
