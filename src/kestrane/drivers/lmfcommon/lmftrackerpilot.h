#pragma once
// The maker's Tracker Pilot as every LMF family runs it: its check and
// compensation wizards by number, their results reported, and the check run
// that finds the program through the settings.
#include "vendor/lmf/lmfobjects.h"

#include <QString>
#include <functional>

class TrackerLowLevel;

struct LmfWizard {
    bool check; // else a compensation wizard
    int number;
    const char* name;
};

inline constexpr LmfWizard kLmfTwoFaceCheck{true, 200, "AT_TwoFaceCheck"};
inline constexpr LmfWizard kLmfScaleBarCheck{true, 201, "AT_ScaleBarCheck"};
inline constexpr LmfWizard kLmfAngleCheck{true, 202, "AT_AngleCheck"};
inline constexpr LmfWizard kLmfADMCheck{true, 203, "AT_ADMCheck"};
inline constexpr LmfWizard kLmfTipCheck{true, 204, "AT_TipCheck"};
inline constexpr LmfWizard kLmfProbeCheck{true, 205, "AT_ProbeCheck"};
inline constexpr LmfWizard kLmfMeasurementCheck3D{true, 100, "AT9xx_MeasurementCheck3D"};
inline constexpr LmfWizard kLmfAdmCompensation{false, 200, "AT_AdmCompensation"};
inline constexpr LmfWizard kLmfAngleCompensation{false, 201, "AT_AngleCompensation"};
inline constexpr LmfWizard kLmfTipCompensation{false, 202, "AT_TipCompensation"};
inline constexpr LmfWizard kLmfScanAxesCompensation{false, 270, "AT_ScanAxesCompensation"};
inline constexpr LmfWizard kLmfStylusCompensation{false, 100, "AT9xx_StylusCompensation"};
inline constexpr LmfWizard kLmfShankCompensation{false, 101, "AT9xx_ShankCompensation"};
inline constexpr LmfWizard kLmfCreateVirtualStylus{false, 102, "AT9xx_CreateVirtualStylus"};
inline constexpr LmfWizard kLmfEditVirtualStylus{false, 103, "AT9xx_EditVirtualStylus"};

// The wizard's name and its result's text to the host; unless quiet or the
// host runs without an operator, the text in a box captioned with the name.
void ReportWizardResult(TrackerLowLevel& driver, int result, const QString& name, bool quiet);

// Runs the wizard with the program's path and the driver's tracker address.
// An impediment goes to showImpediment with its code, every other result to
// ReportWizardResult.
void RunLmfWizard(
    TrackerLowLevel& driver, const LmfWizard& wizard, const QString& path, bool quiet,
    const std::function<void(int code, const QString& name, bool quiet)>& showImpediment);

// RunLmfWizard under the launchers' guard: an automation error is reported
// through the tracker's description, anything else as
// "WizardRemoteControl Failed".
void RunGuardedLmfWizard(
    TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker, const LmfWizard& wizard,
    const QString& path, bool quiet,
    const std::function<void(int code, const QString& name, bool quiet)>& showImpediment);

// The program's path from the settings under the key into `path`; when the
// key or the value is missing the tracker's own web page is offered and the
// answer is false.
bool ReadLmfTrackerPilotPath(TrackerLowLevel& driver, const char* key, QString& path);

// The path as ReadLmfTrackerPilotPath reads it; then the tracker is let go
// for the check menu's wizards and started again once the menu closes.
// False when the path is missing or the tracker cannot be let go; a failed
// restart ends the program.
bool RunLmfTrackerPilotChecks(TrackerLowLevel& driver, const char* key, QString& path,
                              const std::function<void()>& runMenu);
