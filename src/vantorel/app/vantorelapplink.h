#pragma once
// What the profile store asks of the application object, the main dialog and
// the instrument object. Each of them implements its link; the store reaches
// the application through the one process-wide link and the other two
// through it. Any of them may be missing: the store then skips what it would
// ask of it.
#include <QString>
#include <QStringList>

class GFitProfileWrapper;
class MeasProfileWrapper;
class Programmable4ButtonRemote;
class ProgrammableKeys;
class TkrUserBox;
class WeaselWrapper;

class VantorelDlgLink {
public:
    virtual void FillProfileCombo() = 0;
    virtual void SelectProfileInCombo(int* profileIndex) = 0;
    // Gives the profile the image index and takes it from every other one.
    virtual bool SetProfileImageIndex(int& imageIndex, int& profileIndex) = 0;
    virtual void ShowProfileQuickSelectState(int profileIndex) = 0;
    virtual void ShowTargetQuickSelectState(int targetIndex) = 0;

protected:
    ~VantorelDlgLink() = default;
};

class VXTrackerLink {
public:
    // One instrument report item for the host: title, subtitle, lines.
    virtual void SendInstReport(const QString& title, const QString& subtitle,
                                const QStringList& lines) = 0;
    virtual void SendTrackerAttributes() = 0;
    // The third integer of the host's user-interaction mode.
    virtual int GetVXInteractionMode() = 0;

protected:
    ~VXTrackerLink() = default;
};

class VantorelAppLink {
public:
    virtual TkrUserBox* GetTrackerService() = 0;
    virtual MeasProfileWrapper* GetProfileStore() = 0;
    virtual VantorelDlgLink* GetMainDialog() = 0;
    virtual VXTrackerLink* GetInstrument() = 0;
    virtual void UpdateHomeButton(const QString& reflectorName) = 0;
    virtual void UpdateMeasureButton() = 0;
    // Runs the Reflectors and Targets dialog until a target is active.
    virtual void EnsureActiveTarget() = 0;
    // The program's fit-profile store; an application without one answers
    // null.
    virtual GFitProfileWrapper* GetFitProfileStore() { return nullptr; }
    // The function keys, the remote of a kind (0 the trigger-button remote,
    // 1 the scanner's buttons, 2 the probe's buttons) and the audible
    // feedback; an application without them answers null.
    virtual ProgrammableKeys* GetFunctionKeys() { return nullptr; }
    virtual Programmable4ButtonRemote* GetRemote(int /*kind*/) { return nullptr; }
    virtual WeaselWrapper* GetAudibleFeedback() { return nullptr; }

protected:
    ~VantorelAppLink() = default;
};

namespace VantorelApp {
// The application's link, null until the application sets it.
VantorelAppLink* Link();
void SetLink(VantorelAppLink* link);
// The parts reached through it; null when it or they are missing.
TkrUserBox* TrackerService();
VantorelDlgLink* MainDialog();
VXTrackerLink* Instrument();
GFitProfileWrapper* FitProfiles();
ProgrammableKeys* FunctionKeys();
Programmable4ButtonRemote* Remote(int kind);
WeaselWrapper* AudibleFeedback();
// Whether the audible feedback runs; without one it does not.
bool AudibleFeedbackRunning();
} // namespace VantorelApp
