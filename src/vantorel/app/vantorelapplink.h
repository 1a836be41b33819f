#pragma once
// What the profile store asks of the application object, the main dialog and
// the instrument object. Each of them implements its link; the store reaches
// the application through the one process-wide link and the other two
// through it. Any of them may be missing: the store then skips what it would
// ask of it.
#include "kestrane/base/vxdhvinches.h"

#include <QString>
#include <QStringList>

class DMSLog;
class DoubleArray;
class GFitProfileWrapper;
class MeasProfileWrapper;
class Programmable4ButtonRemote;
class ProgrammableKeys;
class Reflector;
class TkrData;
class TkrUserBox;
class Transform;
class TransformArray;
class VXInstBase;
class VXIPCloud;
class VXIPImage;
class VXIPScanStripeCloud;
class VXIPScanStripeCloudE57;
class VXIRCStatusTracker;
class Vector;
class VectorArray;
class WeaselWrapper;
class WeatherMan;

class VantorelDlgLink {
public:
    virtual void FillProfileCombo() = 0;
    virtual void SelectProfileInCombo(int* profileIndex) = 0;
    // Gives the profile the image index and takes it from every other one.
    virtual bool SetProfileImageIndex(int& imageIndex, int& profileIndex) = 0;
    virtual void ShowProfileQuickSelectState(int profileIndex) = 0;
    virtual void ShowTargetQuickSelectState(int targetIndex) = 0;
    // The quick-select buttons show the profiles' pictures again.
    virtual void UpdateProfileQuickSelectIcons() {}
    virtual void UpdateTargetQuickSelectIcons() {}
    // The text of the target-name box; a dialog without one answers empty.
    virtual QString GetTargetName() { return {}; }
    // The names the dialog's boxes hold for the next points.
    virtual QString GetCollectionName() { return {}; }
    virtual QString GetGroupName() { return {}; }
    // Steps the group (target) name on by step, or back for a negative step.
    virtual void IncrementGroupName(int /*step*/ = 1) {}
    virtual void IncrementTargetName(int /*step*/ = 1) {}
    virtual void ShowRemoteName(const QString& /*name*/) {}
    virtual void ShowPowerLockState(bool /*on*/) {}
    virtual void ShowLevelCompState(bool /*on*/, bool /*enabled*/) {}
    // The status shown (the traffic light) changed: the dialog shows it anew.
    virtual void RefreshStatus() {}
    virtual void OnProcessStarted() {}
    virtual void OnProcessStopped() {}
    // Shows a name; each change is told to the host and the UDP clients.
    virtual void SetCollectionName(const QString& /*name*/) {}
    virtual void SetGroupName(const QString& /*name*/) {}
    virtual void SetTargetName(const QString& /*name*/) {}
    // The two "Inc" ticks.
    virtual bool IsAutoIncrementGroup() { return false; }
    virtual bool IsAutoIncrementTarget() { return false; }
    // Takes what the operator typed into the dialog's data.
    virtual void TakeDialogData() {}
    // The dialog has finished its start-up.
    virtual bool IsStarted() { return false; }
    // The host's sign-on: the status field and the instrument field.
    virtual void ShowSignOn(const QString& /*status*/, const QString& /*instrument*/) {}
    // Closes the dialog as the operator would.
    virtual void CloseAsOperator() {}
    // What a quick-select button's click does: the profile, the target,
    // holding the slot (1 to 4) becomes current; false, and nothing done,
    // when none holds it.
    virtual bool ActivateProfileQuickSelect(int /*slot*/) { return false; }
    virtual bool ActivateTargetQuickSelect(int /*slot*/) { return false; }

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

    // What the result processor asks of the instrument. Lengths are inches,
    // angles degrees; a polar vector is (distance, horizontal, vertical) with
    // the angle as measured, a VXdhvInches is already in the host's form.
    // Offsets and weather go by address as single-precision floats
    // (temperature Celsius, pressure mmHg, humidity percent).

    // The names points go out under.
    virtual QString GetCollectionName() = 0;
    virtual QString GetGroupName() = 0;
    virtual void SetGroupName(const QString& name) = 0;
    virtual QString GetAltGroupName() = 0;
    virtual QString GetTargetName() = 0;
    // The target name, the start-point name and the main dialog's target.
    virtual void SetTargetName(const QString& name) = 0;
    virtual QString GetStartPointName() = 0;
    virtual void SetStartPointName(const QString& name) = 0;
    // Removes every "_offset" and "offset_" from the target name.
    virtual void StripOffsetFromTargetName() = 0;
    virtual int GetTrackerType() = 0;
    virtual int GetSignificantDigits() = 0;
    virtual Transform GetTkrToWorking() = 0;

    // The next update-stream sample goes to the host as a point.
    virtual bool GetSendMeasWithUpdate() = 0;
    virtual void SetSendMeasWithUpdate(bool on) = 0;
    // Position-check mode: false when off; else the reference position and
    // the tolerance (inches).
    virtual bool GetPositionCheck(Vector& reference, double& tolerance) = 0;
    // A point sent in position-check mode.
    virtual void CountPositionCheckPoint() = 0;

    virtual bool SendMeasurement(VXInstBase* instrument, Vector& polar, Transform& probingFrame,
                                 float* radial, float* planar, float* temperature, float* pressure,
                                 float* humidity, double* rms, int* rejected,
                                 const QString& groupSuffix, const QString& note,
                                 const QString& extraNote, bool site, bool probing,
                                 bool description, int kind) = 0;
    // frames may be null (no rotation).
    virtual bool SendMeasurementArray(VXInstBase* instrument, const VXdhvInchesArray& polars,
                                      DoubleArray& times, TransformArray* frames, float* radial,
                                      float* planar, float* temperature, float* pressure,
                                      float* humidity, bool hasRotation, int kind) = 0;
    virtual bool SendUpdate(VXInstBase* instrument, const VXdhvInches& polar,
                            Transform& probingFrame, bool always, float* radial, float* planar,
                            float* temperature, float* pressure, float* humidity, bool blast,
                            bool description, bool probing) = 0;
    virtual bool SendUpdatePoint(const VXdhvInches& polar, bool always, float* radial,
                                 float* planar, bool blast, bool description) = 0;
    virtual bool SendFrameUpdate(VXInstBase* instrument, Transform& frame, float* radial,
                                 float* planar, bool blast, bool description) = 0;
    virtual bool SendMeasuredFrame(VXInstBase* instrument, Transform& frame, float* radial,
                                   float* planar, const QString& suffix, QStringList& notes,
                                   int probeModel, int blast, int description) = 0;
    virtual bool SendFrameScan(VXInstBase* instrument, TransformArray& frames, DoubleArray& times,
                               float* radial, float* planar, bool offsets) = 0;
    virtual bool SendCloudPoints(VXInstBase* instrument, VectorArray& xyz, float* radial,
                                 float* planar) = 0;
    virtual void BlastPointsUDP(VectorArray& xyz, DoubleArray& times) = 0;
    virtual void BlastFramesUDP(TransformArray& frames, DoubleArray& times) = 0;
    virtual void StoreTkrData(TkrData& sample) = 0;
    virtual void AutoProximityCheckFrame(TransformArray& frames, float* radial, float* temperature,
                                         float* pressure, float* humidity) = 0;
    virtual void AutoProximityCheckPoints(VectorArray& xyz, const VXdhvInchesArray& polars,
                                          float* radial, float* planar, float* temperature,
                                          float* pressure, float* humidity) = 0;
    virtual bool CheckAutoProximityPoint(VXInstBase* instrument, Vector& xyz, float* radius,
                                         QString& name) = 0;
    virtual bool SendAutoMeasuredPoint(VXInstBase* instrument, const VXdhvInches& polar,
                                       QString& name, float* radial, float* planar,
                                       float* temperature, float* pressure, float* humidity,
                                       bool description) = 0;
    // Celsius to Fahrenheit, pressure through the unit table.
    virtual void FillWeatherMan(float temperature, float pressure, float humidity,
                                WeatherMan& out) = 0;

    // The host's tracker-status record, owned by the instrument.
    virtual VXIRCStatusTracker& GetTrackerStatus() = 0;
    // In toolbar mode sends the status record and clears its measure-stopped
    // flag, error flag and text and RMS state; otherwise sends nothing.
    virtual void SendTrackerStatus() = 0;
    // An instrument report whose first line is its title.
    virtual void SendInstReportLines(const QStringList& lines) = 0;
    // The check logs the instrument holds (null when none) and the host's
    // switch for them.
    virtual DMSLog* GetDMSLog() = 0;
    virtual bool GetCheckLogOn() = 0;

    // What the messenger asks of the instrument outside a measurement.
    virtual Transform GetTkrToWorld() = 0;
    // The batch measurements stop at the next point.
    virtual void RequestStop() = 0;
    virtual bool StartMeasurement() = 0;
    // The host's toolbar hears that a measurement it did not request starts
    // (true) or ended (false).
    virtual void SendUnsolicitedMeasurementNotification(bool measuring) = 0;
    virtual void SendAutoHomingNotification(bool homing) = 0;
    virtual void OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) = 0;
    virtual void OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes, bool advanceGroup) = 0;
    virtual void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                                  bool advanceGroup) = 0;
    virtual void OnImage(VXIPImage& image) = 0;
    // A line named "Ruvav Line".
    virtual void SendGeomLine(const Vector& start, const Vector& end) = 0;
    virtual QString GetWorkingDirectory() = 0;
    virtual bool MeasureAndSendDiscretePt() = 0;
    // Copies the main dialog's collection, group and target names.
    virtual void ReadNamesFromDialog() = 0;

    // ---- What the remotes and the function keys run ----
    // An instrument without them does nothing and answers false.
    // Measures with the named profile made current; notSet tells that the
    // profile could not be made current.
    virtual bool MeasureWithProfile(const QString& /*name*/, bool& notSet, bool /*showMessages*/) {
        notSet = true;
        return false;
    }
    // A batch of points the host asked for is being measured.
    virtual bool IsMeasuringBatchOfPoints() { return false; }
    // The quick selects move on to the next slot holding a profile (target).
    virtual bool ActivateNextProfileQuickSelect() { return false; }
    virtual bool ActivateNextTargetQuickSelect() { return false; }
    // In toolbar mode, asks the host to move its toolbar quick select on.
    virtual void RequestNextToolbarQuickSelect() {}
    // The host's inspection navigation (VXIPInspectionNavigation's codes).
    virtual void InspectionNavigation(int /*code*/) {}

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
    // The program runs without a tracker.
    virtual bool IsRunWithoutHardware() { return false; }
    // The closure check with a result processor of its own; an application
    // without one answers false.
    virtual bool ClosureOpCheck() { return false; }
    // The IFM and ADM checks of a reference definition, each with a result
    // processor of its own; an application without them answers false.
    virtual bool IFMOpCheck(const Reflector& /*reference*/, Reflector& /*result*/,
                            QStringList& /*report*/) {
        return false;
    }
    virtual bool ADMOpCheck(const Reflector& /*reference*/, Reflector& /*result*/,
                            QStringList& /*report*/) {
        return false;
    }
    // The four options the operator ticked in the connection dialog; an
    // application without them ignores them.
    virtual void SetConnectionOptions(bool /*newStation*/, bool /*newJob*/,
                                      bool /*restoreAllDefaults*/, bool /*runWithoutHardware*/) {}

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
MeasProfileWrapper* ProfileStore();
VXTrackerLink* Instrument();
GFitProfileWrapper* FitProfiles();
ProgrammableKeys* FunctionKeys();
Programmable4ButtonRemote* Remote(int kind);
WeaselWrapper* AudibleFeedback();
// Whether the audible feedback runs; without one it does not.
bool AudibleFeedbackRunning();
} // namespace VantorelApp
