/*
 * Takes the place of a tracker driver underneath the wrapper, so a test can steer what the wrapper
 * is told and then look at what it asked for. A typical override passes its own name and arguments
 * to Record, overwrites its result parameters with recording::Mark if it has some, and returns
 * Answer for that same name. The two polls and the weather read work the other way round: they
 * consult Answer first and fill their outputs from test fields when it is true. A test sets fields
 * and answers before calling the wrapper, or changes them from duringPoll while a poll is running.
 * The overrides do not simulate a device: a setter or toggle stores nothing in this class for a
 * later query to read.
 */
#pragma once
// A driver for the wrapper's tests: every operation the wrapper forwards is
// recorded with its arguments and answers what the test set; polls, status,
// busy and weather answer from fields the test sets.
#include "kestrane/core/trackerlowlevel.h"
#include "support/kestrane/recorder.h"

#include <functional>

// TrackerLowLevel gives the interface that the wrapper calls, and Recorder is the side a test
// works with, so one object serves both. The override keyword on the methods makes a changed
// signature in the base fail to build instead of leaving a method here that the wrapper no longer
// reaches.
class RecordingDriver : public TrackerLowLevel, public recording::Recorder {
public:
    // The callback goes straight to the base and nothing here keeps a second copy of it. The other
    // fields start from their member defaults, so a new driver is not busy and has no poll hook.
    // Being explicit, the constructor does not let a bare callback pointer turn into a driver by
    // implicit conversion.
    explicit RecordingDriver(TrackerLLCallBack* callback) : TrackerLowLevel(callback) {}

    // Notes the call, runs the hook, asks for the answer and then hands out the position, in that
    // order. With the default field and a true answer, dhv becomes 2.0, 30.0, 80.0; with a false
    // answer dhv keeps what the caller had in it.
    bool PollPosition(Vector& dhv, bool flag) override {
        // Just the flag is recorded, since dhv is purely an output here. Recording before the hook
        // runs means that calls the hook causes on this driver are recorded after the poll that
        // set them off.
        Record(QStringLiteral("PollPosition"), {recording::Arg(flag)});
        // An empty std::function throws std::bad_function_call when called, so a test that sets no
        // hook depends on this check. A hook that polls this same driver enters the method again
        // and needs its own way to stop.
        if (duringPoll)
            duringPoll();
        // The answer is read after the hook, so a hook may still change the result of the poll it
        // runs in.
        if (!Answer(QStringLiteral("PollPosition")))
            return false;
        // Read as late as possible: if the hook sets polledPosition to 3.0, 40.0, 90.0, this same
        // poll returns those numbers and not the ones set before it.
        dhv = polledPosition;
        return true;
    }
    // Follows the same steps as PollPosition and shares its hook and its position field, but has
    // its own name in the record and its own answer. A test can therefore make the fast poll fail
    // while the ordinary one succeeds, and tell which of them the wrapper chose.
    bool FastPollPosition(Vector& dhv, bool flag) override {
        Record(QStringLiteral("FastPollPosition"), {recording::Arg(flag)});
        if (duringPoll)
            duringPoll();
        if (!Answer(QStringLiteral("FastPollPosition")))
            return false;
        dhv = polledPosition;
        return true;
    }
    // Returns the set answer without calling back or changing a field, so a test that needs status
    // reports to arrive must bring them about itself.
    bool UpdateTkrStatus() override {
        Record(QStringLiteral("UpdateTkrStatus"), {});
        return Answer(QStringLiteral("UpdateTkrStatus"));
    }
    bool UpdateTkrSystemInfo() override {
        Record(QStringLiteral("UpdateTkrSystemInfo"), {});
        return Answer(QStringLiteral("UpdateTkrSystemInfo"));
    }
    // Answers from the busy field and leaves no entry in the record, unlike the other queries in
    // this class. Code that asks repeatedly while it waits therefore does not fill the record, but
    // a test cannot count these questions either. The value stays as it is until someone assigns
    // busy.
    bool IsTrackerBusy() override { return busy; }
    // The reflector is recorded but not stored, so selecting one has no effect on the position
    // that later polls return.
    bool SetActiveReflector(const Reflector& reflector) override {
        Record(QStringLiteral("SetActiveReflector"), {recording::Arg(reflector)});
        return Answer(QStringLiteral("SetActiveReflector"));
    }
    // Succeeds or fails as a whole: on a false answer the four outputs and internalWeather are all
    // left as they were. The incoming values are not recorded, because the entry has an empty
    // argument list.
    bool ReadWeatherSourceStatus(double& temperature, double& pressure, double& humidity,
                                 QString& source) override {
        Record(QStringLiteral("ReadWeatherSourceStatus"), {});
        if (!Answer(QStringLiteral("ReadWeatherSourceStatus")))
            return false;
        // The three numbers come from stationReading, so a test decides them by setting that field
        // before the call. The source text is fixed and does not depend on the reading.
        temperature = stationReading.GetTemperature();
        pressure = stationReading.GetPressure();
        humidity = stationReading.GetHumidity();
        source = QStringLiteral("Internal Station");
        // The driver's internalWeather, which is not declared in this class, is updated along with
        // the outputs, so code that looks at the driver's own weather finds the same reading that
        // the caller received.
        internalWeather = stationReading;
        // Must follow the assignment, which would otherwise overwrite the stamp with whatever
        // stationReading carries. The stamp goes on the copy, so the test's own stationReading is
        // not altered.
        internalWeather.StampNow();
        return true;
    }
    // Records the three readings but does not put them into stationReading or internalWeather, so
    // a later ReadWeatherSourceStatus still reports what the test set and not what was sent here.
    bool SetWeather(const double& temperature, const double& pressure, const double& humidity,
                    QStringList& messages) override {
        Record(QStringLiteral("SetWeather"),
               {recording::Arg(temperature), recording::Arg(pressure), recording::Arg(humidity)});
        // Appended before the answer is looked up, so the caller gets this line on failure as well
        // as on success. Earlier entries in messages are kept: a list holding one line comes back
        // holding two.
        messages.append(QStringLiteral("weather set"));
        return Answer(QStringLiteral("SetWeather"));
    }

    // Shared by both polls and copied into the caller's vector on success. The three starting
    // values differ from each other, so a mix-up of components shows in a test that compares them.
    Vector polledPosition{2.0, 30.0, 80.0};
    // Runs inside each poll, as a driver's reports arrive while it waits.
    std::function<void()> duringPoll;
    // Read directly by IsTrackerBusy. A hook in duringPoll can change it in the middle of a poll,
    // which lets a test move from busy to idle without a second thread.
    bool busy = false;
    // Source for ReadWeatherSourceStatus, which reads it at the time of the call. A change made
    // between two reads shows up in the second one.
    WeatherMan stationReading;

    // ---- Recorded as they are called ----

    bool InitTracker() override {
        Record(QStringLiteral("InitTracker"), {});
        return Answer(QStringLiteral("InitTracker"));
    }
    bool ReInitTracker(bool flag) override {
        Record(QStringLiteral("ReInitTracker"), {recording::Arg(flag)});
        return Answer(QStringLiteral("ReInitTracker"));
    }
    // A query like this goes into the record too, so a test that compares the whole record has to
    // expect the wrapper's questions as well as its commands.
    bool IsScannerActive() override {
        Record(QStringLiteral("IsScannerActive"), {});
        return Answer(QStringLiteral("IsScannerActive"));
    }
    // With no return value there is nothing to look up, so the void overrides stop after
    // recording. A test can check that they were called but cannot make them report failure.
    void TellTkrToInitAtStartUp() override { Record(QStringLiteral("TellTkrToInitAtStartUp"), {}); }
    bool SetTrackerIP(const QString& address) override {
        Record(QStringLiteral("SetTrackerIP"), {recording::Arg(address)});
        return Answer(QStringLiteral("SetTrackerIP"));
    }
    // Returns a fixed text whatever was passed to SetTrackerIP, and does not consult Answer. A
    // test can thus recognise that the string came through from the driver and was not an address
    // remembered higher up.
    QString GetTrackerIP() override {
        Record(QStringLiteral("GetTrackerIP"), {});
        return QStringLiteral("answer");
    }
    // The parameters arrive by non-const reference, as the base signature demands, but are
    // recorded without a Mark. Nothing is handed back through them, so the caller should expect no
    // result there.
    bool SetStartParams(TkrStartParams& params) override {
        Record(QStringLiteral("SetStartParams"), {recording::Arg(params)});
        return Answer(QStringLiteral("SetStartParams"));
    }
    void SetToRunWithoutInitRequirements() override {
        Record(QStringLiteral("SetToRunWithoutInitRequirements"), {});
    }
    // Asks a question, while SetRunInSimulation below gives an order. The two names differ by one
    // word but have separate answers, and calling the setter does not turn this answer true.
    bool RunInSimulation() override {
        Record(QStringLiteral("RunInSimulation"), {});
        return Answer(QStringLiteral("RunInSimulation"));
    }
    bool SetRunInSimulation() override {
        Record(QStringLiteral("SetRunInSimulation"), {});
        return Answer(QStringLiteral("SetRunInSimulation"));
    }
    bool DisconnectTracker() override {
        Record(QStringLiteral("DisconnectTracker"), {});
        return Answer(QStringLiteral("DisconnectTracker"));
    }
    bool TerminateTracker() override {
        Record(QStringLiteral("TerminateTracker"), {});
        return Answer(QStringLiteral("TerminateTracker"));
    }
    bool TrackerSpecificOpChecks_Cals() override {
        Record(QStringLiteral("TrackerSpecificOpChecks_Cals"), {});
        return Answer(QStringLiteral("TrackerSpecificOpChecks_Cals"));
    }
    bool RunAutomatedMfcrChecks_Cals(const int& which) override {
        Record(QStringLiteral("RunAutomatedMfcrChecks_Cals"), {recording::Arg(which)});
        return Answer(QStringLiteral("RunAutomatedMfcrChecks_Cals"));
    }
    void SetTrackerName(const QString& name) override {
        Record(QStringLiteral("SetTrackerName"), {recording::Arg(name)});
    }
    bool ApplyMeasurementMode() override {
        Record(QStringLiteral("ApplyMeasurementMode"), {});
        return Answer(QStringLiteral("ApplyMeasurementMode"));
    }
    // The two strings are recorded in the order of the parameters, so a wrapper that swaps them
    // produces a different entry whenever the two texts differ.
    bool SetReflectorParametersViaRemoteMeasCommand(const QString& first,
                                                    const QString& second) override {
        Record(QStringLiteral("SetReflectorParametersViaRemoteMeasCommand"),
               {recording::Arg(first), recording::Arg(second)});
        return Answer(QStringLiteral("SetReflectorParametersViaRemoteMeasCommand"));
    }
    bool DeselectActiveProbeTipByName(const QString& name) override {
        Record(QStringLiteral("DeselectActiveProbeTipByName"), {recording::Arg(name)});
        return Answer(QStringLiteral("DeselectActiveProbeTipByName"));
    }
    bool ReloadMfcrReflectorsAndProbes(bool notify) override {
        Record(QStringLiteral("ReloadMfcrReflectorsAndProbes"), {recording::Arg(notify)});
        return Answer(QStringLiteral("ReloadMfcrReflectorsAndProbes"));
    }
    bool SetStationaryMeasMode(const double& seconds, const bool& flag) override {
        Record(QStringLiteral("SetStationaryMeasMode"),
               {recording::Arg(seconds), recording::Arg(flag)});
        return Answer(QStringLiteral("SetStationaryMeasMode"));
    }
    // Both parameters are results, yet their incoming values are recorded as well. Record has to
    // come before the Marks: afterwards the caller's own values are gone and the entry would show
    // the marked ones.
    bool GetStationaryMeasMode(double& seconds, bool& flag) override {
        Record(QStringLiteral("GetStationaryMeasMode"),
               {recording::Arg(seconds), recording::Arg(flag)});
        // Marking does not depend on the answer, so the outputs change even when the method
        // returns false. This differs from the polls, and it lets a test see whether the wrapper
        // passes results on after a failure.
        recording::Mark(seconds);
        recording::Mark(flag);
        return Answer(QStringLiteral("GetStationaryMeasMode"));
    }
    bool SetHardwareAcquisitionMode(int mode) override {
        Record(QStringLiteral("SetHardwareAcquisitionMode"), {recording::Arg(mode)});
        return Answer(QStringLiteral("SetHardwareAcquisitionMode"));
    }
    // The array is recorded and then plays no further part. Polls go on returning polledPosition,
    // so a test that wants moving positions changes that field, for instance from duringPoll.
    void SetSimulationDataArray(const VectorArray& data) override {
        Record(QStringLiteral("SetSimulationDataArray"), {recording::Arg(data)});
    }
    void EditTrackerSettings() override { Record(QStringLiteral("EditTrackerSettings"), {}); }
    void PopTrackerSpecificSettingsDlg() override {
        Record(QStringLiteral("PopTrackerSpecificSettingsDlg"), {});
    }
    void DisplayTkrStatus() override { Record(QStringLiteral("DisplayTkrStatus"), {}); }
    void TkrUtilities() override { Record(QStringLiteral("TkrUtilities"), {}); }
    bool SetBeamBreakBehavior(int behavior) override {
        Record(QStringLiteral("SetBeamBreakBehavior"), {recording::Arg(behavior)});
        return Answer(QStringLiteral("SetBeamBreakBehavior"));
    }
    bool PointAt(const Vector& xyz, bool cameraView) override {
        Record(QStringLiteral("PointAt"), {recording::Arg(xyz), recording::Arg(cameraView)});
        return Answer(QStringLiteral("PointAt"));
    }
    // The target is an input and stays untouched, while reached is an output that gets marked. The
    // marked value is not derived from xyz, so a test should not expect the two to match.
    bool PointAtAndGetPos(const Vector& xyz, Vector& reached) override {
        Record(QStringLiteral("PointAtAndGetPos"), {recording::Arg(xyz), recording::Arg(reached)});
        recording::Mark(reached);
        return Answer(QStringLiteral("PointAtAndGetPos"));
    }
    // The names second and fourth count the flags and not the parameters: second is the third
    // parameter and fourth is the fifth. Four of the five arguments are bools that the compiler
    // would let a caller swap unnoticed, so their order in the record matters. A call with
    // relative true, second false, report true and fourth false is recorded after delta as true,
    // false, true, false.
    bool Jog(const Vector& delta, bool relative, bool second, bool report, bool fourth) override {
        Record(QStringLiteral("Jog"),
               {recording::Arg(delta), recording::Arg(relative), recording::Arg(second),
                recording::Arg(report), recording::Arg(fourth)});
        return Answer(QStringLiteral("Jog"));
    }
    bool ToggleSendReflectorPositions(bool on) override {
        Record(QStringLiteral("ToggleSendReflectorPositions"), {recording::Arg(on)});
        return Answer(QStringLiteral("ToggleSendReflectorPositions"));
    }
    bool PopCameraView() override {
        Record(QStringLiteral("PopCameraView"), {});
        return Answer(QStringLiteral("PopCameraView"));
    }
    bool CloseCameraView() override {
        Record(QStringLiteral("CloseCameraView"), {});
        return Answer(QStringLiteral("CloseCameraView"));
    }
    // Not tied to PopCameraView or CloseCameraView. A test that wants the view to appear open
    // after it was opened has to set this answer itself.
    bool IsCameraViewOpen() override {
        Record(QStringLiteral("IsCameraViewOpen"), {});
        return Answer(QStringLiteral("IsCameraViewOpen"));
    }
    bool PopDriveADMUI() override {
        Record(QStringLiteral("PopDriveADMUI"), {});
        return Answer(QStringLiteral("PopDriveADMUI"));
    }
    bool EnsureInFrontFace() override {
        Record(QStringLiteral("EnsureInFrontFace"), {});
        return Answer(QStringLiteral("EnsureInFrontFace"));
    }
    bool SetDistanceMode_Faro(int mode) override {
        Record(QStringLiteral("SetDistanceMode_Faro"), {recording::Arg(mode)});
        return Answer(QStringLiteral("SetDistanceMode_Faro"));
    }
    void RunPostInitStep() override { Record(QStringLiteral("RunPostInitStep"), {}); }
    bool RunCompIT() override {
        Record(QStringLiteral("RunCompIT"), {});
        return Answer(QStringLiteral("RunCompIT"));
    }
    bool RunAutoCompNoUI(bool flag) override {
        Record(QStringLiteral("RunAutoCompNoUI"), {recording::Arg(flag)});
        return Answer(QStringLiteral("RunAutoCompNoUI"));
    }
    bool RunFaroDirectSelfComp() override {
        Record(QStringLiteral("RunFaroDirectSelfComp"), {});
        return Answer(QStringLiteral("RunFaroDirectSelfComp"));
    }
    bool RunFaroDirectAngularAccuracyCheck() override {
        Record(QStringLiteral("RunFaroDirectAngularAccuracyCheck"), {});
        return Answer(QStringLiteral("RunFaroDirectAngularAccuracyCheck"));
    }
    bool RunFaroDirectIFMADMCheck() override {
        Record(QStringLiteral("RunFaroDirectIFMADMCheck"), {});
        return Answer(QStringLiteral("RunFaroDirectIFMADMCheck"));
    }
    bool RunFaroNoUIQuickCompensation() override {
        Record(QStringLiteral("RunFaroNoUIQuickCompensation"), {});
        return Answer(QStringLiteral("RunFaroNoUIQuickCompensation"));
    }
    bool RunFaroNoUIAAC() override {
        Record(QStringLiteral("RunFaroNoUIAAC"), {});
        return Answer(QStringLiteral("RunFaroNoUIAAC"));
    }
    // Here error is both recorded as it came in and marked as a result, while forTouchProbe is
    // passed by value and is input alone. The error number and the returned bool are independent,
    // so one does not imply the other.
    bool SetTrackerForUseWithAutomationInterface(int& error, bool forTouchProbe) override {
        Record(QStringLiteral("SetTrackerForUseWithAutomationInterface"),
               {recording::Arg(error), recording::Arg(forTouchProbe)});
        recording::Mark(error);
        return Answer(QStringLiteral("SetTrackerForUseWithAutomationInterface"));
    }
    bool SetMeasureWithNoTip(bool on) override {
        Record(QStringLiteral("SetMeasureWithNoTip"), {recording::Arg(on)});
        return Answer(QStringLiteral("SetMeasureWithNoTip"));
    }
    bool SetExternalTriggerForTMACTouchProbe(bool on) override {
        Record(QStringLiteral("SetExternalTriggerForTMACTouchProbe"), {recording::Arg(on)});
        return Answer(QStringLiteral("SetExternalTriggerForTMACTouchProbe"));
    }
    bool SetInternalTrigger() override {
        Record(QStringLiteral("SetInternalTrigger"), {});
        return Answer(QStringLiteral("SetInternalTrigger"));
    }
    bool SetExternalTrigger() override {
        Record(QStringLiteral("SetExternalTrigger"), {});
        return Answer(QStringLiteral("SetExternalTrigger"));
    }
    // Keeps its own answer and does not follow SetInternalTrigger or SetExternalTrigger, so
    // setting a trigger does not change what this returns.
    bool IsExternalTriggerSet() override {
        Record(QStringLiteral("IsExternalTriggerSet"), {});
        return Answer(QStringLiteral("IsExternalTriggerSet"));
    }
    // Three outputs are marked, one for each reference parameter. A new reference result added to
    // the signature needs both an Arg above and a Mark below, or a test could not tell whether the
    // wrapper carried it through.
    bool GetTMACMultiFaceNumFacesAndLockedFaceIndex(long& faces, long& lockedFace,
                                                    QString& text) override {
        Record(QStringLiteral("GetTMACMultiFaceNumFacesAndLockedFaceIndex"),
               {recording::Arg(faces), recording::Arg(lockedFace), recording::Arg(text)});
        recording::Mark(faces);
        recording::Mark(lockedFace);
        recording::Mark(text);
        return Answer(QStringLiteral("GetTMACMultiFaceNumFacesAndLockedFaceIndex"));
    }
    bool IsPowerLockAvailable() override {
        Record(QStringLiteral("IsPowerLockAvailable"), {});
        return Answer(QStringLiteral("IsPowerLockAvailable"));
    }
    bool IsPowerLockOn() override {
        Record(QStringLiteral("IsPowerLockOn"), {});
        return Answer(QStringLiteral("IsPowerLockOn"));
    }
    bool TogglePowerLock(bool on) override {
        Record(QStringLiteral("TogglePowerLock"), {recording::Arg(on)});
        return Answer(QStringLiteral("TogglePowerLock"));
    }
    bool ToggleSpiralSearch(bool on) override {
        Record(QStringLiteral("ToggleSpiralSearch"), {recording::Arg(on)});
        return Answer(QStringLiteral("ToggleSpiralSearch"));
    }
    bool SelectTkrCompensation(const QString& name) override {
        Record(QStringLiteral("SelectTkrCompensation"), {recording::Arg(name)});
        return Answer(QStringLiteral("SelectTkrCompensation"));
    }
    bool SetWRTLChannel(int channel) override {
        Record(QStringLiteral("SetWRTLChannel"), {recording::Arg(channel)});
        return Answer(QStringLiteral("SetWRTLChannel"));
    }
    // The channel handed back is a marked value and not the number last given to SetWRTLChannel.
    // After SetWRTLChannel(5), for example, a test should not look for 5 here.
    bool GetWRTLStatusAndChannel(bool& status, int& channel) override {
        Record(QStringLiteral("GetWRTLStatusAndChannel"),
               {recording::Arg(status), recording::Arg(channel)});
        recording::Mark(status);
        recording::Mark(channel);
        return Answer(QStringLiteral("GetWRTLStatusAndChannel"));
    }
    // The regions come by non-const reference but are recorded without being marked, and the same
    // goes for the other scan region and scan line methods below. What a test can check is which
    // object's contents were passed, not a change made to them.
    bool SetScanRegionsWithOVC(ScanRegions& regions) override {
        Record(QStringLiteral("SetScanRegionsWithOVC"), {recording::Arg(regions)});
        return Answer(QStringLiteral("SetScanRegionsWithOVC"));
    }
    bool SetScanLinesWithOVC(ScanPolyLines& lines) override {
        Record(QStringLiteral("SetScanLinesWithOVC"), {recording::Arg(lines)});
        return Answer(QStringLiteral("SetScanLinesWithOVC"));
    }
    bool ApplyScanRegionChanges(ScanRegions& regions, bool flag) override {
        Record(QStringLiteral("ApplyScanRegionChanges"),
               {recording::Arg(regions), recording::Arg(flag)});
        return Answer(QStringLiteral("ApplyScanRegionChanges"));
    }
    bool ApplyScanLineChanges(ScanPolyLines& lines, bool flag) override {
        Record(QStringLiteral("ApplyScanLineChanges"),
               {recording::Arg(lines), recording::Arg(flag)});
        return Answer(QStringLiteral("ApplyScanLineChanges"));
    }
    bool UpdateAreaScanRegionsInOVC(ScanRegions& regions) override {
        Record(QStringLiteral("UpdateAreaScanRegionsInOVC"), {recording::Arg(regions)});
        return Answer(QStringLiteral("UpdateAreaScanRegionsInOVC"));
    }
    bool UpdatePatchScanRegionsInOVC(ScanRegions& regions) override {
        Record(QStringLiteral("UpdatePatchScanRegionsInOVC"), {recording::Arg(regions)});
        return Answer(QStringLiteral("UpdatePatchScanRegionsInOVC"));
    }
    bool UpdateLinesInOVC(ScanPolyLines& lines) override {
        Record(QStringLiteral("UpdateLinesInOVC"), {recording::Arg(lines)});
        return Answer(QStringLiteral("UpdateLinesInOVC"));
    }
    // Despite its name it loads nothing into regions: the method records what it was given and
    // returns the answer. A test that needs regions in the wrapper has to supply them before the
    // call.
    bool LoadCurrentScanRegions(ScanRegions& regions) override {
        Record(QStringLiteral("LoadCurrentScanRegions"), {recording::Arg(regions)});
        return Answer(QStringLiteral("LoadCurrentScanRegions"));
    }
    bool LoadCurrentScanLines(ScanPolyLines& lines) override {
        Record(QStringLiteral("LoadCurrentScanLines"), {recording::Arg(lines)});
        return Answer(QStringLiteral("LoadCurrentScanLines"));
    }
    bool SetInstForSVIMeas() override {
        Record(QStringLiteral("SetInstForSVIMeas"), {});
        return Answer(QStringLiteral("SetInstForSVIMeas"));
    }
    // Here fifth counts all the parameters, flag included, so there is no parameter named fourth.
    // The three Doubles at the front could be swapped without a build error, which makes their
    // order in the record and in the Marks worth keeping.
    bool GetScanParameters(double& first, double& second, double& third, bool& flag,
                           double& fifth) override {
        Record(QStringLiteral("GetScanParameters"),
               {recording::Arg(first), recording::Arg(second), recording::Arg(third),
                recording::Arg(flag), recording::Arg(fifth)});
        recording::Mark(first);
        recording::Mark(second);
        recording::Mark(third);
        recording::Mark(flag);
        recording::Mark(fifth);
        return Answer(QStringLiteral("GetScanParameters"));
    }
    bool HasSurfaceScan() override {
        Record(QStringLiteral("HasSurfaceScan"), {});
        return Answer(QStringLiteral("HasSurfaceScan"));
    }
    bool IsTrackingOn() override {
        Record(QStringLiteral("IsTrackingOn"), {});
        return Answer(QStringLiteral("IsTrackingOn"));
    }
    // Does not alter what IsTrackingOn answers. To act out a successful switch, a test sets the
    // answers of both methods.
    bool ToggleTracking(bool on) override {
        Record(QStringLiteral("ToggleTracking"), {recording::Arg(on)});
        return Answer(QStringLiteral("ToggleTracking"));
    }
    bool SetAnglesOnly(bool on) override {
        Record(QStringLiteral("SetAnglesOnly"), {recording::Arg(on)});
        return Answer(QStringLiteral("SetAnglesOnly"));
    }
    bool PowerSearch(bool flag, int value) override {
        Record(QStringLiteral("PowerSearch"), {recording::Arg(flag), recording::Arg(value)});
        return Answer(QStringLiteral("PowerSearch"));
    }
    bool IsTotalStation() override {
        Record(QStringLiteral("IsTotalStation"), {});
        return Answer(QStringLiteral("IsTotalStation"));
    }
    bool ConnectLMFIO(const QString& address) override {
        Record(QStringLiteral("ConnectLMFIO"), {recording::Arg(address)});
        return Answer(QStringLiteral("ConnectLMFIO"));
    }
    bool DisconnectLMFIO() override {
        Record(QStringLiteral("DisconnectLMFIO"), {});
        return Answer(QStringLiteral("DisconnectLMFIO"));
    }
    bool SendRobotGo(double value) override {
        Record(QStringLiteral("SendRobotGo"), {recording::Arg(value)});
        return Answer(QStringLiteral("SendRobotGo"));
    }
    // The number of seconds is recorded and not waited for, so the call returns at once and a test
    // of a long timeout costs no time. A false answer is the way to act out a position that was
    // not reached.
    bool WaitForRobotPosReached(double seconds) override {
        Record(QStringLiteral("WaitForRobotPosReached"), {recording::Arg(seconds)});
        return Answer(QStringLiteral("WaitForRobotPosReached"));
    }
    bool IsRobotProgActive() override {
        Record(QStringLiteral("IsRobotProgActive"), {});
        return Answer(QStringLiteral("IsRobotProgActive"));
    }
    bool ToggleLMFRDSAutoSwitching(bool on) override {
        Record(QStringLiteral("ToggleLMFRDSAutoSwitching"), {recording::Arg(on)});
        return Answer(QStringLiteral("ToggleLMFRDSAutoSwitching"));
    }
    bool IsLMFRDSAutoSwitchingOn() override {
        Record(QStringLiteral("IsLMFRDSAutoSwitchingOn"), {});
        return Answer(QStringLiteral("IsLMFRDSAutoSwitchingOn"));
    }
    bool SwitchToLMF() override {
        Record(QStringLiteral("SwitchToLMF"), {});
        return Answer(QStringLiteral("SwitchToLMF"));
    }
    bool SwitchToRDS() override {
        Record(QStringLiteral("SwitchToRDS"), {});
        return Answer(QStringLiteral("SwitchToRDS"));
    }
    bool CanDoRuvavGoAndMeasure() override {
        Record(QStringLiteral("CanDoRuvavGoAndMeasure"), {});
        return Answer(QStringLiteral("CanDoRuvavGoAndMeasure"));
    }
    bool MeasureAllYouCanSee() override {
        Record(QStringLiteral("MeasureAllYouCanSee"), {});
        return Answer(QStringLiteral("MeasureAllYouCanSee"));
    }
    // The text is passed by value, so marking it would change a local copy that the caller cannot
    // see. That is why value alone is marked.
    bool GetExtraScanData(QString text, double& value) override {
        Record(QStringLiteral("GetExtraScanData"), {recording::Arg(text), recording::Arg(value)});
        recording::Mark(value);
        return Answer(QStringLiteral("GetExtraScanData"));
    }
    bool MeasureCameraScan() override {
        Record(QStringLiteral("MeasureCameraScan"), {});
        return Answer(QStringLiteral("MeasureCameraScan"));
    }
    bool GetReflectorCenterForBeamReset(Vector& centre) override {
        Record(QStringLiteral("GetReflectorCenterForBeamReset"), {recording::Arg(centre)});
        recording::Mark(centre);
        return Answer(QStringLiteral("GetReflectorCenterForBeamReset"));
    }
    bool SetScannerProfile(const QString& profile) override {
        Record(QStringLiteral("SetScannerProfile"), {recording::Arg(profile)});
        return Answer(QStringLiteral("SetScannerProfile"));
    }
    bool StartScannerMeasurement() override {
        Record(QStringLiteral("StartScannerMeasurement"), {});
        return Answer(QStringLiteral("StartScannerMeasurement"));
    }
    bool StopScannerMeasurement() override {
        Record(QStringLiteral("StopScannerMeasurement"), {});
        return Answer(QStringLiteral("StopScannerMeasurement"));
    }
    bool Stop(int endState) override {
        Record(QStringLiteral("Stop"), {recording::Arg(endState)});
        return Answer(QStringLiteral("Stop"));
    }
    // The switch is an unsigned char and not a bool, as the override must match the base exactly.
    // ToggleHoldPositionNoBeamLock and ToggleLaser have the same type, and it reaches Arg
    // unconverted.
    bool ToggleMotors(unsigned char on) override {
        Record(QStringLiteral("ToggleMotors"), {recording::Arg(on)});
        return Answer(QStringLiteral("ToggleMotors"));
    }
    bool SetMotorModeTracking() override {
        Record(QStringLiteral("SetMotorModeTracking"), {});
        return Answer(QStringLiteral("SetMotorModeTracking"));
    }
    bool IsLockedOnIProbe() override {
        Record(QStringLiteral("IsLockedOnIProbe"), {});
        return Answer(QStringLiteral("IsLockedOnIProbe"));
    }
    bool TriggerIProbeMeas() override {
        Record(QStringLiteral("TriggerIProbeMeas"), {});
        return Answer(QStringLiteral("TriggerIProbeMeas"));
    }
    bool ShowOptionToUseSavedVLFrame(bool flag) override {
        Record(QStringLiteral("ShowOptionToUseSavedVLFrame"), {recording::Arg(flag)});
        return Answer(QStringLiteral("ShowOptionToUseSavedVLFrame"));
    }
    bool ToggleHoldPositionNoBeamLock(unsigned char on) override {
        Record(QStringLiteral("ToggleHoldPositionNoBeamLock"), {recording::Arg(on)});
        return Answer(QStringLiteral("ToggleHoldPositionNoBeamLock"));
    }
    bool ToggleLaser(unsigned char on) override {
        Record(QStringLiteral("ToggleLaser"), {recording::Arg(on)});
        return Answer(QStringLiteral("ToggleLaser"));
    }
    bool CanShutDownTracker() override {
        Record(QStringLiteral("CanShutDownTracker"), {});
        return Answer(QStringLiteral("CanShutDownTracker"));
    }
    bool ShutDownTracker() override {
        Record(QStringLiteral("ShutDownTracker"), {});
        return Answer(QStringLiteral("ShutDownTracker"));
    }
    // Records the wake-up time and returns immediately, so a test may pass a moment far ahead or
    // already past without any delay.
    bool TrackerSleep(const QDateTime& until) override {
        Record(QStringLiteral("TrackerSleep"), {recording::Arg(until)});
        return Answer(QStringLiteral("TrackerSleep"));
    }
    bool GetCurrentFace(QString& face) override {
        Record(QStringLiteral("GetCurrentFace"), {recording::Arg(face)});
        recording::Mark(face);
        return Answer(QStringLiteral("GetCurrentFace"));
    }
    // Not worked out from GetCurrentFace: each of the two marks its own string without knowing of
    // the other. It is the name in the record that shows which face the wrapper asked for.
    bool GetOppositeFace(QString& face) override {
        Record(QStringLiteral("GetOppositeFace"), {recording::Arg(face)});
        recording::Mark(face);
        return Answer(QStringLiteral("GetOppositeFace"));
    }
    bool HasDiscreteMeasurementOnController() override {
        Record(QStringLiteral("HasDiscreteMeasurementOnController"), {});
        return Answer(QStringLiteral("HasDiscreteMeasurementOnController"));
    }
    bool CanOnlyDoDiscreteMeasurementOnController() override {
        Record(QStringLiteral("CanOnlyDoDiscreteMeasurementOnController"), {});
        return Answer(QStringLiteral("CanOnlyDoDiscreteMeasurementOnController"));
    }
    bool IsOKToSend6DProbeModel() override {
        Record(QStringLiteral("IsOKToSend6DProbeModel"), {});
        return Answer(QStringLiteral("IsOKToSend6DProbeModel"));
    }
    bool TkrCanStreamData() override {
        Record(QStringLiteral("TkrCanStreamData"), {});
        return Answer(QStringLiteral("TkrCanStreamData"));
    }
    bool GetCloudDataSendingPeriod(double& period) override {
        Record(QStringLiteral("GetCloudDataSendingPeriod"), {recording::Arg(period)});
        recording::Mark(period);
        return Answer(QStringLiteral("GetCloudDataSendingPeriod"));
    }
    // The flag is recorded but filters nothing, and the list is marked the same way for true and
    // false. A test of problemsOnly therefore checks the recorded argument and not the lines that
    // come back.
    bool GetStatus(QStringList& lines, bool problemsOnly) override {
        Record(QStringLiteral("GetStatus"), {recording::Arg(lines), recording::Arg(problemsOnly)});
        recording::Mark(lines);
        return Answer(QStringLiteral("GetStatus"));
    }
    bool GetSysInfo(QStringList& lines) override {
        Record(QStringLiteral("GetSysInfo"), {recording::Arg(lines)});
        recording::Mark(lines);
        return Answer(QStringLiteral("GetSysInfo"));
    }
    bool IsLaserWarmedUp() override {
        Record(QStringLiteral("IsLaserWarmedUp"), {});
        return Answer(QStringLiteral("IsLaserWarmedUp"));
    }
    bool BeamIntensity(double& intensity) override {
        Record(QStringLiteral("BeamIntensity"), {recording::Arg(intensity)});
        recording::Mark(intensity);
        return Answer(QStringLiteral("BeamIntensity"));
    }
    bool NeedADMReset() override {
        Record(QStringLiteral("NeedADMReset"), {});
        return Answer(QStringLiteral("NeedADMReset"));
    }
    bool IsValid6DStatus() override {
        Record(QStringLiteral("IsValid6DStatus"), {});
        return Answer(QStringLiteral("IsValid6DStatus"));
    }
    // The names in the literals keep the spelling of the method, here with a small t in OKto and a
    // small d in 6d, whereas IsOKToSend6DProbeModel has capitals in both places. A test has to
    // copy the spelling of the method it means.
    bool IsOKtoSet6dTargetActive() override {
        Record(QStringLiteral("IsOKtoSet6dTargetActive"), {});
        return Answer(QStringLiteral("IsOKtoSet6dTargetActive"));
    }
    bool IsOKtoSet3dTargetActive() override {
        Record(QStringLiteral("IsOKtoSet3dTargetActive"), {});
        return Answer(QStringLiteral("IsOKtoSet3dTargetActive"));
    }
    // Returns the driver's weatherSource member, which is not declared in this class, and does not
    // go through Answer. Setting an answer under this name has no effect on the result; a test
    // changes the member instead.
    int GetWeatherSource() override {
        Record(QStringLiteral("GetWeatherSource"), {});
        return weatherSource;
    }
    // Marks its value whatever the answer is, unlike ReadWeatherSourceStatus, which leaves its
    // outputs alone on failure. It takes nothing from stationReading either.
    bool ReadPartTemperature(double& value) override {
        Record(QStringLiteral("ReadPartTemperature"), {recording::Arg(value)});
        recording::Mark(value);
        return Answer(QStringLiteral("ReadPartTemperature"));
    }
    void PopAlarmsDlg() override { Record(QStringLiteral("PopAlarmsDlg"), {}); }
    bool GetMeasurementImpedimentList(QString& list) override {
        Record(QStringLiteral("GetMeasurementImpedimentList"), {recording::Arg(list)});
        recording::Mark(list);
        return Answer(QStringLiteral("GetMeasurementImpedimentList"));
    }
    void LevelSetUp() override { Record(QStringLiteral("LevelSetUp"), {}); }
    void MonitorLevel(bool resetOptions) override {
        Record(QStringLiteral("MonitorLevel"), {recording::Arg(resetOptions)});
    }
    bool BubbleLevel() override {
        Record(QStringLiteral("BubbleLevel"), {});
        return Answer(QStringLiteral("BubbleLevel"));
    }
    // All three parameters are bools, so the recorded order is what reveals a mix-up. A call with
    // on true, flag false and report false is recorded as true, false, false.
    bool SetLevelCompOn(bool on, bool flag, bool report) override {
        Record(QStringLiteral("SetLevelCompOn"),
               {recording::Arg(on), recording::Arg(flag), recording::Arg(report)});
        return Answer(QStringLiteral("SetLevelCompOn"));
    }
    bool SetLevelCompAndReInitIfNeeded(bool on) override {
        Record(QStringLiteral("SetLevelCompAndReInitIfNeeded"), {recording::Arg(on)});
        return Answer(QStringLiteral("SetLevelCompAndReInitIfNeeded"));
    }
    // Stays as the test set it, even after SetLevelCompOn or SetLevelCompAndReInitIfNeeded was
    // called with the opposite value.
    bool LevelCompFlagIsOn() override {
        Record(QStringLiteral("LevelCompFlagIsOn"), {});
        return Answer(QStringLiteral("LevelCompFlagIsOn"));
    }
    bool HasLevelComp() override {
        Record(QStringLiteral("HasLevelComp"), {});
        return Answer(QStringLiteral("HasLevelComp"));
    }
    bool GetLevelCompStatusAndUpdateButton() override {
        Record(QStringLiteral("GetLevelCompStatusAndUpdateButton"), {});
        return Answer(QStringLiteral("GetLevelCompStatusAndUpdateButton"));
    }
    void PerformVirtualLevel() override { Record(QStringLiteral("PerformVirtualLevel"), {}); }
    void PopIProbeOffsetDlg() override { Record(QStringLiteral("PopIProbeOffsetDlg"), {}); }
    void PopIProbeGlbDlg() override { Record(QStringLiteral("PopIProbeGlbDlg"), {}); }
    bool PopIVisionDlg() override {
        Record(QStringLiteral("PopIVisionDlg"), {});
        return Answer(QStringLiteral("PopIVisionDlg"));
    }
    bool EnableIVision(bool on) override {
        Record(QStringLiteral("EnableIVision"), {recording::Arg(on)});
        return Answer(QStringLiteral("EnableIVision"));
    }
    // The duration is recorded and not kept, so PerformIVisionMultiSMRMeasurement below returns
    // straight away whatever was set here or in SetInnovoMultiMeasTimeoutSeconds.
    void SetInnovoMeasDurationSeconds(double seconds) override {
        Record(QStringLiteral("SetInnovoMeasDurationSeconds"), {recording::Arg(seconds)});
    }
    void SetInnovoMultiMeasTimeoutSeconds(double seconds) override {
        Record(QStringLiteral("SetInnovoMultiMeasTimeoutSeconds"), {recording::Arg(seconds)});
    }
    bool PerformIVisionMultiSMRMeasurement() override {
        Record(QStringLiteral("PerformIVisionMultiSMRMeasurement"), {});
        return Answer(QStringLiteral("PerformIVisionMultiSMRMeasurement"));
    }
    bool SetInnovoTeachMeasIterations(int iterations) override {
        Record(QStringLiteral("SetInnovoTeachMeasIterations"), {recording::Arg(iterations)});
        return Answer(QStringLiteral("SetInnovoTeachMeasIterations"));
    }
    // The path is recorded as text and no file is opened, so a test can pass a path that does not
    // exist.
    bool SetInnovoTeachMeasXMLPath(QString path) override {
        Record(QStringLiteral("SetInnovoTeachMeasXMLPath"), {recording::Arg(path)});
        return Answer(QStringLiteral("SetInnovoTeachMeasXMLPath"));
    }
    bool RunInnovoTeach() override {
        Record(QStringLiteral("RunInnovoTeach"), {});
        return Answer(QStringLiteral("RunInnovoTeach"));
    }
    bool RunInnovoTeachMeasurement() override {
        Record(QStringLiteral("RunInnovoTeachMeasurement"), {});
        return Answer(QStringLiteral("RunInnovoTeachMeasurement"));
    }
    bool PopProbeManagement() override {
        Record(QStringLiteral("PopProbeManagement"), {});
        return Answer(QStringLiteral("PopProbeManagement"));
    }
    // Has an answer separate from PopProbeManagement. Code that waits for probe management to end
    // would keep getting the same answer until the test changes it, so the test has to arrange the
    // end itself.
    bool IsRunningProbeManagement() override {
        Record(QStringLiteral("IsRunningProbeManagement"), {});
        return Answer(QStringLiteral("IsRunningProbeManagement"));
    }
};
