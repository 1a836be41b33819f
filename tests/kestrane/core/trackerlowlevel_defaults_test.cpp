// Every virtual operation of a driver that overrides nothing: its answer,
// what it reports and what it shows.
#include "kestrane/core/trackerlowlevel.h"

#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrstartparams.h"
#include "ostwick/scanpolylines.h"
#include "ostwick/scanregions.h"
#include "support/kestrane/recordingcallback.h"
#include "ulvo/vectorarray.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

namespace {

using Driver = TrackerLowLevel;

struct Operation {
    const char* name;
    std::function<QString(Driver&)> run; // the answer as text; "" for none
    QString answer;
    QStringList reports = {}; // callback operations, in order
    QStringList boxes = {};   // message box texts
    int dialog = 0;           // the dialog shown
    QList<int> boxAnswers = {};
    std::function<void(Driver&, RecordingCallBack&)> before = {};
    std::function<void(Driver&)> after = {};
};

// An argument the base never reads, of a scan record that is only declared
// so far: no object of it can be made yet.
template <class T> const T& Unused() {
    alignas(std::max_align_t) static unsigned char storage[256];
    return *reinterpret_cast<T*>(storage);
}

QString Text(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Operations answering a constant, with their arguments.
Operation False(const char* name, std::function<bool(Driver&)> call) {
    return {name, [call](Driver& d) { return Text(call(d)); }, "false"};
}
Operation True(const char* name, std::function<bool(Driver&)> call) {
    return {name, [call](Driver& d) { return Text(call(d)); }, "true"};
}
Operation Nothing(const char* name, std::function<void(Driver&)> call) {
    return {name,
            [call](Driver& d) {
                call(d);
                return QString();
            },
            ""};
}

const QString kInitQuestion =
    "This tracker does not have a separate Initialize command.\n\nIn "
    "case you are running a script, would you like to return TRUE anyway?";

QList<Operation> Operations() {
    Vector v(1, 2, 3);
    return {
        False("CheckTrackerType",
              [](Driver& d) {
                  int code = 5;
                  return d.CheckTrackerType(code);
              }),
        {"ToggleUpdateVXWhenNotMeasuring",
         [](Driver& d) {
             d.ToggleUpdateVXWhenNotMeasuring();
             return QString();
         },
         "",
         {"ToggleUpdateVXWhenNotMeasuring"}},
        {"ResetMeasurementState",
         [](Driver& d) {
             d.ResetMeasurementState();
             return QString();
         },
         "",
         {},
         {},
         0,
         {},
         [](Driver& d, RecordingCallBack&) { d.stopFlag = d.abortFlag = true; },
         [](Driver& d) {
             EXPECT_FALSE(d.stopFlag);
             EXPECT_FALSE(d.abortFlag);
         }},
        {"InitTracker answered Yes",
         [](Driver& d) { return Text(d.InitTracker()); },
         "true",
         {},
         {kInitQuestion},
         0,
         {IDYES}},
        {"InitTracker answered No",
         [](Driver& d) { return Text(d.InitTracker()); },
         "false",
         {},
         {kInitQuestion},
         0,
         {IDNO}},
        {"ReInitTracker answered Yes",
         [](Driver& d) { return Text(d.ReInitTracker(true)); },
         "true",
         {},
         {kInitQuestion},
         0,
         {IDYES}},
        {"ReInitTracker answered No",
         [](Driver& d) { return Text(d.ReInitTracker(false)); },
         "false",
         {},
         {kInitQuestion},
         0,
         {IDNO}},
        False("IsScannerActive", [](Driver& d) { return d.IsScannerActive(); }),
        Nothing("TellTkrToInitAtStartUp", [](Driver& d) { d.TellTkrToInitAtStartUp(); }),
        False("SetTrackerIP", [](Driver& d) { return d.SetTrackerIP("10.0.0.1"); }),
        {"GetTrackerIP", [](Driver& d) { return QStringLiteral("[%1]").arg(d.GetTrackerIP()); },
         "[]"},
        False("SetStartParams",
              [](Driver& d) {
                  TkrStartParams params;
                  return d.SetStartParams(params);
              }),
        Nothing("SetToRunWithoutInitRequirements",
                [](Driver& d) { d.SetToRunWithoutInitRequirements(); }),
        False("RunInSimulation", [](Driver& d) { return d.RunInSimulation(); }),
        False("SetRunInSimulation", [](Driver& d) { return d.SetRunInSimulation(); }),
        False("StartTracker", [](Driver& d) { return d.StartTracker(); }),
        True("DisconnectTracker", [](Driver& d) { return d.DisconnectTracker(); }),
        False("TerminateTracker", [](Driver& d) { return d.TerminateTracker(); }),
        False("TrackerSpecificOpChecks_Cals",
              [](Driver& d) { return d.TrackerSpecificOpChecks_Cals(); }),
        False("RunAutomatedMfcrChecks_Cals",
              [](Driver& d) { return d.RunAutomatedMfcrChecks_Cals(3); }),
        Nothing("Spare01", [](Driver& d) { d.Spare01(); }),
        {"SetTrackerName",
         [](Driver& d) {
             d.SetTrackerName("Rig 7");
             return d.trackerName;
         },
         "Rig 7"},
        False("ApplyMeasurementMode", [](Driver& d) { return d.ApplyMeasurementMode(); }),
        False("SetReflectorParametersViaRemoteMeasCommand",
              [](Driver& d) { return d.SetReflectorParametersViaRemoteMeasCommand("a", "b"); }),
        True("SetActiveReflector", [](Driver& d) { return d.SetActiveReflector(Reflector()); }),
        False("DeselectActiveProbeTipByName",
              [](Driver& d) { return d.DeselectActiveProbeTipByName("tip"); }),
        True("ReloadMfcrReflectorsAndProbes",
             [](Driver& d) { return d.ReloadMfcrReflectorsAndProbes(true); }),
        True("GetTkrStatus", [](Driver& d) { return &d.GetTkrStatus() == &d.status; }),
        True("GetTkrSystemInfo", [](Driver& d) { return &d.GetTkrSystemInfo() == &d.systemInfo; }),
        False("GetDriverStateFlag", [](Driver& d) { return d.GetDriverStateFlag(); }),
        False("SetStationaryMeasMode",
              [](Driver& d) { return d.SetStationaryMeasMode(2.0, true); }),
        False("GetStationaryMeasMode",
              [](Driver& d) {
                  double seconds = 0;
                  bool flag = false;
                  return d.GetStationaryMeasMode(seconds, flag);
              }),
        False("SetHardwareAcquisitionMode",
              [](Driver& d) { return d.SetHardwareAcquisitionMode(1); }),
        Nothing("SetSimulationDataArray",
                [](Driver& d) { d.SetSimulationDataArray(VectorArray()); }),
        {"EditTrackerSettings",
         [](Driver& d) {
             d.EditTrackerSettings();
             return QString();
         },
         "",
         {},
         {},
         3007},
        Nothing("PopTrackerSpecificSettingsDlg",
                [](Driver& d) { d.PopTrackerSpecificSettingsDlg(); }),
        Nothing("DisplayTkrStatus", [](Driver& d) { d.DisplayTkrStatus(); }),
        Nothing("TkrUtilities", [](Driver& d) { d.TkrUtilities(); }),
        {"Program4ButtonRemote",
         [](Driver& d) {
             d.Program4ButtonRemote("T");
             return QString();
         },
         "",
         {"Program4ButtonRemote"}},
        {"ProgramRuvavScannerButtons",
         [](Driver& d) {
             d.ProgramRuvavScannerButtons("S");
             return QString();
         },
         "",
         {"ProgramRuvavScannerButtons"}},
        {"ProgramAPIButton",
         [](Driver& d) {
             d.ProgramAPIButton("A");
             return QString();
         },
         "",
         {"ProgramAPIButton"}},
        False("SetBeamBreakBehavior", [](Driver& d) { return d.SetBeamBreakBehavior(1); }),
        {"RequestBeamBreakBehavior",
         [](Driver& d) {
             d.RequestBeamBreakBehavior(1);
             return QString();
         },
         "",
         {"SetBeamBreakBehavior"}},
        False("Home", [](Driver& d) { return d.Home(Reflector(), 0.0); }),
        False("HasHome", [](Driver& d) { return d.HasHome(0.0); }),
        False("ServiceActiveProcess", [](Driver& d) { return d.ServiceActiveProcess(); }),
        False("PointAt", [v](Driver& d) { return d.PointAt(v, false); }),
        False("PointAtAndGetPos",
              [v](Driver& d) {
                  Vector reached;
                  return d.PointAtAndGetPos(v, reached);
              }),
        False("Jog", [v](Driver& d) { return d.Jog(v, true, false, true, false); }),
        False("Spare02", [](Driver& d) { return d.Spare02(); }),
        False("Spare03", [](Driver& d) { return d.Spare03(); }),
        {"GetNumFaces", [](Driver& d) { return QString::number(d.GetNumFaces()); }, "2"},
        True("ToggleSendReflectorPositions",
             [](Driver& d) { return d.ToggleSendReflectorPositions(true); }),
        False("VelocityDrive",
              [](Driver& d) {
                  int h = 10;
                  int vertical = 10;
                  return d.VelocityDrive(h, vertical, false);
              }),
        False("ADMGoToSearchLock",
              [v](Driver& d) { return d.ADMGoToSearchLock(v, 0.04, 40, false); }),
        False("ADMSearchLock", [](Driver& d) { return d.ADMSearchLock(0.04, 7.0, 40); }),
        False("IFMGoToLock", [v](Driver& d) { return d.IFMGoToLock(v); }),
        False("IFMGoToWaitLock", [v](Driver& d) { return d.IFMGoToWaitLock(v); }),
        False("IFMSetDistance", [](Driver& d) { return d.IFMSetDistance(2.0); }),
        False("PopCameraView", [](Driver& d) { return d.PopCameraView(); }),
        False("CloseCameraView", [](Driver& d) { return d.CloseCameraView(); }),
        {"IsCameraViewOpen",
         [](Driver& d) { return Text(d.IsCameraViewOpen()); },
         "true",
         {},
         {},
         0,
         {},
         [](Driver& d, RecordingCallBack&) { d.cameraViewOpen = true; }},
        False("PopDriveADMUI", [](Driver& d) { return d.PopDriveADMUI(); }),
        True("ConfirmBackFaceShot", [](Driver& d) { return d.ConfirmBackFaceShot(); }),
        False("EnsureInFrontFace", [](Driver& d) { return d.EnsureInFrontFace(); }),
        False("ChangeFace", [](Driver& d) { return d.ChangeFace(); }),
        True("SetDistanceMode_Faro", [](Driver& d) { return d.SetDistanceMode_Faro(1); }),
        Nothing("RunPostInitStep", [](Driver& d) { d.RunPostInitStep(); }),
        False("RunCompIT", [](Driver& d) { return d.RunCompIT(); }),
        False("RunAutoCompNoUI", [](Driver& d) { return d.RunAutoCompNoUI(true); }),
        False("Spare04", [](Driver& d) { return d.Spare04(); }),
        False("RunFaroDirectSelfComp", [](Driver& d) { return d.RunFaroDirectSelfComp(); }),
        False("RunFaroDirectAngularAccuracyCheck",
              [](Driver& d) { return d.RunFaroDirectAngularAccuracyCheck(); }),
        False("RunFaroDirectIFMADMCheck", [](Driver& d) { return d.RunFaroDirectIFMADMCheck(); }),
        False("RunFaroNoUIQuickCompensation",
              [](Driver& d) { return d.RunFaroNoUIQuickCompensation(); }),
        False("RunFaroNoUIAAC", [](Driver& d) { return d.RunFaroNoUIAAC(); }),
        False("Spare05", [](Driver& d) { return d.Spare05(); }),
        False("Spare06", [](Driver& d) { return d.Spare06(); }),
        False("Spare07", [](Driver& d) { return d.Spare07(); }),
        False("SetTrackerForUseWithAutomationInterface",
              [](Driver& d) {
                  int error = -1;
                  return d.SetTrackerForUseWithAutomationInterface(error, false);
              }),
        False("SetMeasureWithNoTip", [](Driver& d) { return d.SetMeasureWithNoTip(true); }),
        False("SetExternalTriggerForTMACTouchProbe",
              [](Driver& d) { return d.SetExternalTriggerForTMACTouchProbe(true); }),
        False("SetInternalTrigger", [](Driver& d) { return d.SetInternalTrigger(); }),
        False("SetExternalTrigger", [](Driver& d) { return d.SetExternalTrigger(); }),
        False("IsExternalTriggerSet", [](Driver& d) { return d.IsExternalTriggerSet(); }),
        False("GetTMACMultiFaceNumFacesAndLockedFaceIndex",
              [](Driver& d) {
                  long faces = 0;
                  long locked = 0;
                  QString text;
                  return d.GetTMACMultiFaceNumFacesAndLockedFaceIndex(faces, locked, text);
              }),
        False("IsPowerLockAvailable", [](Driver& d) { return d.IsPowerLockAvailable(); }),
        False("IsPowerLockOn", [](Driver& d) { return d.IsPowerLockOn(); }),
        False("TogglePowerLock", [](Driver& d) { return d.TogglePowerLock(true); }),
        False("ToggleSpiralSearch", [](Driver& d) { return d.ToggleSpiralSearch(true); }),
        False("QueryControllerState",
              [](Driver& d) {
                  int a = 0, b = 0, c = 0;
                  return d.QueryControllerState(a, b, c);
              }),
        False("SendControllerSetting",
              [](Driver& d) {
                  int a = 1, b = 2, c = 3;
                  return d.SendControllerSetting(a, b, c);
              }),
        False("QueryControllerFlag", [](Driver& d) { return d.QueryControllerFlag(); }),
        False("GetControllerFlag", [](Driver& d) { return d.GetControllerFlag(); }),
        False("FetchControllerData",
              [](Driver& d) {
                  int a = 0, b = 0;
                  return d.FetchControllerData(a, b);
              }),
        False("SelectTkrCompensation", [](Driver& d) { return d.SelectTkrCompensation("c"); }),
        False("SetWRTLChannel", [](Driver& d) { return d.SetWRTLChannel(3); }),
        False("GetWRTLStatusAndChannel",
              [](Driver& d) {
                  bool on = false;
                  int channel = 0;
                  return d.GetWRTLStatusAndChannel(on, channel);
              }),
        Nothing("ShowRDSCommands", [](Driver& d) { d.ShowRDSCommands(); }),
        False("IsFeatureScanRunning", [](Driver& d) { return d.IsFeatureScanRunning(); }),
        False("IsAreaScanRunning", [](Driver& d) { return d.IsAreaScanRunning(); }),
        False("SendStoredScanData", [](Driver& d) { return d.SendStoredScanData(); }),
        False("IsLineScanRunning", [](Driver& d) { return d.IsLineScanRunning(); }),
        False("SendStoredScanDataAll", [](Driver& d) { return d.SendStoredScanDataAll(); }),
        False("IsRingScanRunning", [](Driver& d) { return d.IsRingScanRunning(); }),
        False("HasStoredScanData", [](Driver& d) { return d.HasStoredScanData(); }),
        False("SetScanRegionsWithOVC",
              [](Driver& d) {
                  ScanRegions regions;
                  return d.SetScanRegionsWithOVC(regions);
              }),
        False("SetScanLinesWithOVC",
              [](Driver& d) {
                  ScanPolyLines lines;
                  return d.SetScanLinesWithOVC(lines);
              }),
        False("ApplyScanRegionChanges",
              [](Driver& d) {
                  ScanRegions regions;
                  return d.ApplyScanRegionChanges(regions, true);
              }),
        False("ApplyScanLineChanges",
              [](Driver& d) {
                  ScanPolyLines lines;
                  return d.ApplyScanLineChanges(lines, true);
              }),
        False("UpdateAreaScanRegionsInOVC",
              [](Driver& d) {
                  ScanRegions regions;
                  return d.UpdateAreaScanRegionsInOVC(regions);
              }),
        False("UpdatePatchScanRegionsInOVC",
              [](Driver& d) {
                  ScanRegions regions;
                  return d.UpdatePatchScanRegionsInOVC(regions);
              }),
        False("UpdateLinesInOVC",
              [](Driver& d) {
                  ScanPolyLines lines;
                  return d.UpdateLinesInOVC(lines);
              }),
        False("LoadCurrentScanRegions",
              [](Driver& d) {
                  ScanRegions regions;
                  return d.LoadCurrentScanRegions(regions);
              }),
        False("LoadCurrentScanLines",
              [](Driver& d) {
                  ScanPolyLines lines;
                  return d.LoadCurrentScanLines(lines);
              }),
        False("SetInstForSVIMeas", [](Driver& d) { return d.SetInstForSVIMeas(); }),
        False("GetScanParameters",
              [](Driver& d) {
                  double a = 0, b = 0, c = 0, e = 0;
                  bool flag = false;
                  return d.GetScanParameters(a, b, c, flag, e);
              }),
        False("HasSurfaceScan", [](Driver& d) { return d.HasSurfaceScan(); }),
        False("IsTrackingOn", [](Driver& d) { return d.IsTrackingOn(); }),
        False("ToggleTracking", [](Driver& d) { return d.ToggleTracking(true); }),
        False("SetAnglesOnly", [](Driver& d) { return d.SetAnglesOnly(true); }),
        False("PowerSearch", [](Driver& d) { return d.PowerSearch(true, 2); }),
        False("IsTotalStation", [](Driver& d) { return d.IsTotalStation(); }),
        False("ConnectLMFIO", [](Driver& d) { return d.ConnectLMFIO("io"); }),
        False("DisconnectLMFIO", [](Driver& d) { return d.DisconnectLMFIO(); }),
        False("SendRobotGo", [](Driver& d) { return d.SendRobotGo(1.0); }),
        False("WaitForRobotPosReached", [](Driver& d) { return d.WaitForRobotPosReached(1.0); }),
        False("IsRobotProgActive", [](Driver& d) { return d.IsRobotProgActive(); }),
        False("ToggleLMFRDSAutoSwitching",
              [](Driver& d) { return d.ToggleLMFRDSAutoSwitching(true); }),
        False("IsLMFRDSAutoSwitchingOn", [](Driver& d) { return d.IsLMFRDSAutoSwitchingOn(); }),
        False("SwitchToLMF", [](Driver& d) { return d.SwitchToLMF(); }),
        False("SwitchToRDS", [](Driver& d) { return d.SwitchToRDS(); }),
        // Not done is not done: no driver, no point.
        False("MeasureDiscretePt", [](Driver& d) { return d.MeasureDiscretePt(10.0, 100, false); }),
        False("CanDoRuvavGoAndMeasure", [](Driver& d) { return d.CanDoRuvavGoAndMeasure(); }),
        False("RuvavGoAndMeasure", [v](Driver& d) { return d.RuvavGoAndMeasure(v, 1.0, 20.0); }),
        False("MeasureSpatialScan",
              [](Driver& d) { return d.MeasureSpatialScan(0.001, 100.0, 1, 0, true); }),
        False("MeasureTemporalScan",
              [](Driver& d) { return d.MeasureTemporalScan(10.0, 1, 0, true); }),
        False("MeasureCustomTrigger",
              [](Driver& d) { return d.MeasureCustomTrigger(0, 0, 0, 0, 1.0, 100.0, 1, false); }),
        False("MeasureTouchTrigger", [](Driver& d) { return d.MeasureTouchTrigger(0); }),
        False("MeasureAllYouCanSee", [](Driver& d) { return d.MeasureAllYouCanSee(); }),
        False("MeasureScanArea",
              [](Driver& d) { return d.MeasureScanArea(Unused<DeviceScanParams>()); }),
        False("MeasureScanRegions",
              [](Driver& d) { return d.MeasureScanRegions(Unused<PerimeterScanParams>()); }),
        False("MeasureAreaScan",
              [](Driver& d) { return d.MeasureAreaScan(1, 1, 30.0, 0.5, 20.0, true, false); }),
        False("MeasureLineScan",
              [](Driver& d) { return d.MeasureLineScan(1, 0.5, 20.0, true, false); }),
        False("MeasureRingScan",
              [](Driver& d) {
                  return d.MeasureRingScan(1, 0.5, 20.0, true, 0.01, 0.01, 5.0, 90.0, 10.0);
              }),
        False("MeasurePatchScan",
              [](Driver& d) { return d.MeasurePatchScan(1, 1, 30.0, 0.5, 20.0, true, false); }),
        False("GetExtraScanData",
              [](Driver& d) {
                  double value = 0;
                  return d.GetExtraScanData("estimate", value);
              }),
        False("MeasureCameraScan", [](Driver& d) { return d.MeasureCameraScan(); }),
        False("MustProcessWait", [](Driver& d) { return d.MustProcessWait(); }),
        // The waits refuse at once while the tracker is not started.
        False("IsPositionStable",
              [](Driver& d) {
                  double seconds = 1.0;
                  double tolerance = 0.001;
                  return d.IsPositionStable(seconds, tolerance);
              }),
        False("WaitForMove",
              [](Driver& d) {
                  double seconds = 1.0;
                  double tolerance = 0.01;
                  return d.WaitForMove(seconds, tolerance);
              }),
        False("PollPosition",
              [](Driver& d) {
                  Vector dhv;
                  return d.PollPosition(dhv, true);
              }),
        False("FastPollPosition",
              [](Driver& d) {
                  Vector dhv;
                  return d.FastPollPosition(dhv, true);
              }),
        False("GetReflectorCenterForBeamReset",
              [](Driver& d) {
                  Vector centre;
                  return d.GetReflectorCenterForBeamReset(centre);
              }),
        False("SetScannerProfile", [](Driver& d) { return d.SetScannerProfile("p"); }),
        False("StartScannerMeasurement", [](Driver& d) { return d.StartScannerMeasurement(); }),
        False("StopScannerMeasurement", [](Driver& d) { return d.StopScannerMeasurement(); }),
        {"ConvertXYZToTrackerAngles",
         [](Driver& d) {
             Vector rtp;
             const bool done = d.ConvertXYZToTrackerAngles(Vector(0, 2, 0), rtp);
             return QStringLiteral("%1 %2 %3 %4").arg(Text(done)).arg(rtp.x).arg(rtp.y).arg(rtp.z);
         },
         "true 2 90 90"},
        False("MeasureContinuous",
              [](Driver& d) {
                  Vector orientation, position;
                  bool polar = true;
                  return d.MeasureContinuous(orientation, position, polar);
              }),
        True("Stop", [](Driver& d) { return d.Stop(2); }),
        False("ToggleMotors", [](Driver& d) { return d.ToggleMotors(1); }),
        False("SetMotorModeTracking", [](Driver& d) { return d.SetMotorModeTracking(); }),
        False("IsLockedOnIProbe", [](Driver& d) { return d.IsLockedOnIProbe(); }),
        False("TriggerIProbeMeas", [](Driver& d) { return d.TriggerIProbeMeas(); }),
        False("ShowOptionToUseSavedVLFrame",
              [](Driver& d) { return d.ShowOptionToUseSavedVLFrame(true); }),
        True("ToggleHoldPositionNoBeamLock",
             [](Driver& d) { return d.ToggleHoldPositionNoBeamLock(1); }),
        False("ToggleLaser", [](Driver& d) { return d.ToggleLaser(1); }),
        True("Spare08", [](Driver& d) { return d.Spare08(); }),
        True("AfterMeasurement", [](Driver& d) { return d.AfterMeasurement(); }),
        False("CanShutDownTracker", [](Driver& d) { return d.CanShutDownTracker(); }),
        False("ShutDownTracker", [](Driver& d) { return d.ShutDownTracker(); }),
        False("TrackerSleep", [](Driver& d) { return d.TrackerSleep(QDateTime()); }),
        {"GetCurrentFace",
         [](Driver& d) {
             QString face = "F1";
             const bool done = d.GetCurrentFace(face);
             return Text(done) + "[" + face + "]";
         },
         "false[]"},
        {"GetOppositeFace",
         [](Driver& d) {
             QString face = "F2";
             const bool done = d.GetOppositeFace(face);
             return Text(done) + "[" + face + "]";
         },
         "false[]"},
        False("UpdateTkrStatus", [](Driver& d) { return d.UpdateTkrStatus(); }),
        False("Spare09", [](Driver& d) { return d.Spare09(); }),
        False("UpdateTkrSystemInfo", [](Driver& d) { return d.UpdateTkrSystemInfo(); }),
        False("HasDiscreteMeasurementOnController",
              [](Driver& d) { return d.HasDiscreteMeasurementOnController(); }),
        False("CanOnlyDoDiscreteMeasurementOnController",
              [](Driver& d) { return d.CanOnlyDoDiscreteMeasurementOnController(); }),
        False("IsOKToSend6DProbeModel", [](Driver& d) { return d.IsOKToSend6DProbeModel(); }),
        True("TkrCanStreamData", [](Driver& d) { return d.TkrCanStreamData(); }),
        False("GetCloudDataSendingPeriod",
              [](Driver& d) {
                  double period = 0;
                  return d.GetCloudDataSendingPeriod(period);
              }),
        {"GetStatus",
         [](Driver& d) {
             QStringList lines{"kept"};
             const bool done = d.GetStatus(lines, false);
             return Text(done) + " " + lines.join('|');
         },
         "false kept"},
        {"GetSysInfo",
         [](Driver& d) {
             QStringList lines{"kept"};
             const bool done = d.GetSysInfo(lines);
             return Text(done) + " " + lines.join('|');
         },
         "false kept"},
        {"GetDefaultTrackerIP", [](Driver& d) { return d.GetDefaultTrackerIP(); }, "192.168.0.1"},
        False("IsTrackerBusy", [](Driver& d) { return d.IsTrackerBusy(); }),
        False("IsLaserWarmedUp", [](Driver& d) { return d.IsLaserWarmedUp(); }),
        {"BeamIntensity",
         [](Driver& d) {
             double intensity = 5.0;
             const bool done = d.BeamIntensity(intensity);
             return Text(done) + " " + QString::number(intensity);
         },
         "false -1"},
        False("Spare10", [](Driver& d) { return d.Spare10(); }),
        False("NeedADMReset", [](Driver& d) { return d.NeedADMReset(); }),
        False("IsValid6DStatus", [](Driver& d) { return d.IsValid6DStatus(); }),
        True("IsOKtoSet6dTargetActive", [](Driver& d) { return d.IsOKtoSet6dTargetActive(); }),
        True("IsOKtoSet3dTargetActive", [](Driver& d) { return d.IsOKtoSet3dTargetActive(); }),
        {"SetWeatherSource 3",
         [](Driver& d) {
             int kind = 3;
             QString error = "old";
             const bool done = d.SetWeatherSource(kind, error);
             return Text(done) + "[" + error + "] " + QString::number(d.weatherSource);
         },
         "true[] 3",
         {"SetWeatherSourceLight"}},
        {"SetWeatherSource 4",
         [](Driver& d) {
             int kind = 4;
             QString error;
             const bool done = d.SetWeatherSource(kind, error);
             return Text(done) + "[" + error + "] " + QString::number(d.weatherSource);
         },
         "false[Cannot set weather source.  Unsupported type] 1"},
        {"SetWeatherSource -1",
         [](Driver& d) {
             int kind = -1;
             QString error;
             return Text(d.SetWeatherSource(kind, error)) + " " + QString::number(d.weatherSource);
         },
         "false 1"},
        {"GetWeatherSource", [](Driver& d) { return QString::number(d.GetWeatherSource()); }, "1"},
        Nothing("PopMeteoStationDlg", [](Driver& d) { d.PopMeteoStationDlg(); }),
        {"PopWeatherManualInputDlg",
         [](Driver& d) {
             d.PopWeatherManualInputDlg();
             return QString();
         },
         "",
         {},
         {},
         3024},
        False("ReadWeatherSourceStatus",
              [](Driver& d) {
                  double t = 0, p = 0, h = 0;
                  QString text;
                  return d.ReadWeatherSourceStatus(t, p, h, text);
              }),
        False("ReadPartTemperature",
              [](Driver& d) {
                  double value = 0;
                  return d.ReadPartTemperature(value);
              }),
        False("SetWeather",
              [](Driver& d) {
                  QStringList messages;
                  return d.SetWeather(20.0, 760.0, 40.0, messages);
              }),
        False("Spare11", [](Driver& d) { return d.Spare11(); }),
        False("Spare12", [](Driver& d) { return d.Spare12(); }),
        False("Spare13", [](Driver& d) { return d.Spare13(); }),
        False("Spare14", [](Driver& d) { return d.Spare14(); }),
        False("Spare15", [](Driver& d) { return d.Spare15(); }),
        // The alarms dialog of the driver's type; the level alarm is off, so
        // opening it switches the level monitoring off.
        {"PopAlarmsDlg",
         [](Driver& d) {
             d.PopAlarmsDlg();
             return QString();
         },
         "",
         {"GetTrackerType", "GetRMSMonitorThresholds"},
         {},
         3291},
        False("GetMeasurementImpedimentList",
              [](Driver& d) {
                  QString list;
                  return d.GetMeasurementImpedimentList(list);
              }),
        Nothing("LevelSetUp", [](Driver& d) { d.LevelSetUp(); }),
        {"MonitorLevel",
         [](Driver& d) {
             d.MonitorLevel(true);
             return QString();
         },
         "",
         {},
         {"Cannot directly monitor level values with this tracker."}},
        {"MonitorLevel in mode 2",
         [](Driver& d) {
             d.MonitorLevel(false);
             return QString();
         },
         "",
         {},
         {"Cannot directly monitor level values with this tracker."},
         0,
         {},
         [](Driver&, RecordingCallBack& c) { c.userInteractionMode = 2; }},
        {"BubbleLevel",
         [](Driver& d) { return Text(d.BubbleLevel()); },
         "false",
         {"GetUserInteractionMode"},
         {"Cannot directly monitor the bubble level with this tracker."}},
        {"BubbleLevel in mode 2",
         [](Driver& d) { return Text(d.BubbleLevel()); },
         "false",
         {"GetUserInteractionMode"},
         {},
         0,
         {},
         [](Driver&, RecordingCallBack& c) { c.userInteractionMode = 2; }},
        Nothing("StopLevelMonitor", [](Driver& d) { d.StopLevelMonitor(); }),
        True("ToggleLevelMonitor",
             [](Driver& d) {
                 bool measured = false;
                 return d.ToggleLevelMonitor(true, measured);
             }),
        True("SetLevelMonitorThreshold",
             [](Driver& d) { return d.SetLevelMonitorThreshold(4500.0, 0.001); }),
        True("ResetLevelMonitor", [](Driver& d) { return d.ResetLevelMonitor(); }),
        False("MeasureLevel",
              [](Driver& d) {
                  Transform frame;
                  QString prompt;
                  QStringList report;
                  return d.MeasureLevel(frame, prompt, report);
              }),
        False("MeasureNivelQuadrants",
              [](Driver& d) {
                  int out = 0;
                  return d.MeasureNivelQuadrants(1, 15, 10, out);
              }),
        False("ReadNivel",
              [](Driver& d) {
                  double x = 0, y = 0;
                  bool accurate = true, outOfRange = false;
                  return d.ReadNivel(x, y, accurate, outOfRange);
              }),
        False("IsReferenceDistanceZero", [](Driver& d) { return d.IsReferenceDistanceZero(); }),
        False("SetLevelCompOn", [](Driver& d) { return d.SetLevelCompOn(true, false, true); }),
        True("SetLevelCompAndReInitIfNeeded",
             [](Driver& d) { return d.SetLevelCompAndReInitIfNeeded(true); }),
        {"LevelCompFlagIsOn",
         [](Driver& d) { return Text(d.LevelCompFlagIsOn()); },
         "true",
         {},
         {},
         0,
         {},
         [](Driver& d, RecordingCallBack&) { d.levelCompOn = true; }},
        True("HasLevelComp", [](Driver& d) { return d.HasLevelComp(); }),
        False("GetLevelCompStatusAndUpdateButton",
              [](Driver& d) { return d.GetLevelCompStatusAndUpdateButton(); }),
        {"PopLevelMeasParamsDlg",
         [](Driver& d) {
             d.PopLevelMeasParamsDlg("notes");
             return QString();
         },
         "",
         {},
         {},
         3026},
        Nothing("PerformVirtualLevel", [](Driver& d) { d.PerformVirtualLevel(); }),
        Nothing("PopIProbeOffsetDlg", [](Driver& d) { d.PopIProbeOffsetDlg(); }),
        Nothing("PopIProbeGlbDlg", [](Driver& d) { d.PopIProbeGlbDlg(); }),
        Nothing("Spare16", [](Driver& d) { d.Spare16(); }),
        False("PopIVisionDlg", [](Driver& d) { return d.PopIVisionDlg(); }),
        False("Spare17", [](Driver& d) { return d.Spare17(); }),
        False("EnableIVision", [](Driver& d) { return d.EnableIVision(true); }),
        False("Spare18", [](Driver& d) { return d.Spare18(); }),
        Nothing("SetInnovoMeasDurationSeconds",
                [](Driver& d) { d.SetInnovoMeasDurationSeconds(1.0); }),
        Nothing("SetInnovoMultiMeasTimeoutSeconds",
                [](Driver& d) { d.SetInnovoMultiMeasTimeoutSeconds(1.0); }),
        False("PerformIVisionMultiSMRMeasurement",
              [](Driver& d) { return d.PerformIVisionMultiSMRMeasurement(); }),
        False("SetInnovoTeachMeasIterations",
              [](Driver& d) { return d.SetInnovoTeachMeasIterations(3); }),
        False("SetInnovoTeachMeasXMLPath",
              [](Driver& d) { return d.SetInnovoTeachMeasXMLPath("x.xml"); }),
        False("RunInnovoTeach", [](Driver& d) { return d.RunInnovoTeach(); }),
        False("RunInnovoTeachMeasurement", [](Driver& d) { return d.RunInnovoTeachMeasurement(); }),
        False("Spare19", [](Driver& d) { return d.Spare19(); }),
        Nothing("TPWizardTwoFaceCheck", [](Driver& d) { d.TPWizardTwoFaceCheck(); }),
        Nothing("TPWizardScaleBarCheck", [](Driver& d) { d.TPWizardScaleBarCheck(); }),
        Nothing("TPWizardAngleCheck", [](Driver& d) { d.TPWizardAngleCheck(); }),
        Nothing("TPWizardADMCheck", [](Driver& d) { d.TPWizardADMCheck(); }),
        Nothing("TPWizardTipCheck", [](Driver& d) { d.TPWizardTipCheck(); }),
        Nothing("TPWizardAdmCompensation", [](Driver& d) { d.TPWizardAdmCompensation(); }),
        Nothing("TPWizardAngleCompensation", [](Driver& d) { d.TPWizardAngleCompensation(); }),
        Nothing("TPWizardTipCompensation", [](Driver& d) { d.TPWizardTipCompensation(); }),
        Nothing("Spare20", [](Driver& d) { d.Spare20(); }),
        True("PopProbeManagement", [](Driver& d) { return d.PopProbeManagement(); }),
        False("IsRunningProbeManagement", [](Driver& d) { return d.IsRunningProbeManagement(); }),
        True("Spare21", [](Driver& d) { return d.Spare21(); }),
        False("MeasureLineScannerScan", [](Driver& d) { return d.MeasureLineScannerScan(); }),
    };
}

TEST(TrackerLowLevelDefaultsTest, ABareDriverAnswersEveryOperationAsTheBase) {
    // The dialogs the operations open: each is seen, then cancelled.
    QList<int> shown;
    std::vector<std::unique_ptr<DialogScript>> hooks;
    for (const int idd : {3007, 3024, 3026, 3291}) {
        hooks.push_back(std::make_unique<DialogScript>(idd, [&shown](Dialog& dlg) {
            shown.append(dlg.GetDialogId());
            dlg.ClickButton(IDCANCEL);
        }));
    }
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        RecordingCallBack callback;
        TrackerLowLevel driver(&callback);
        MessageBoxScript boxes(op.boxAnswers);
        shown.clear();
        if (op.before)
            op.before(driver, callback);
        const QString answer = op.run(driver);
        EXPECT_EQ(answer, op.answer);
        EXPECT_EQ(callback.Names(), op.reports);
        QStringList texts;
        for (const MessageBoxRecord& box : boxes.Boxes())
            texts.append(box.text);
        EXPECT_EQ(texts, op.boxes);
        EXPECT_EQ(boxes.Planned(), 0);
        // Two empty lists are not compared: Qt's comparison then hands null
        // pointers to memcmp.
        if (op.dialog)
            EXPECT_EQ(shown, QList<int>{op.dialog});
        else
            EXPECT_TRUE(shown.isEmpty());
        if (op.after)
            op.after(driver);
    }
}

TEST(TrackerLowLevelDefaultsTest, TheInitialiseQuestionIsAYesNoQuestion) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    MessageBoxScript boxes({IDYES});
    driver.InitTracker();
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].buttons, MB_YESNO);
}

TEST(TrackerLowLevelDefaultsTest, UnattendedTheInitialiseQuestionTakesItsDefault) {
    RecordingCallBack callback;
    TrackerLowLevel driver(&callback);
    // No script: the box takes its default answer, Yes.
    EXPECT_TRUE(driver.InitTracker());
}

TEST(TrackerLowLevelDefaultsTest, GetStatusReportsTheDriversRecordOnceRefreshed) {
    class Refreshing : public TrackerLowLevel {
    public:
        using TrackerLowLevel::TrackerLowLevel;
        bool UpdateTkrStatus() override { return true; }
        bool UpdateTkrSystemInfo() override { return true; }
    };
    RecordingCallBack callback;
    Refreshing driver(&callback);
    QStringList expected;
    driver.status.MakeReport(expected, false);
    QStringList lines;
    EXPECT_TRUE(driver.GetStatus(lines, false));
    EXPECT_EQ(lines, expected);
    QStringList info;
    QStringList expectedInfo;
    driver.systemInfo.MakeReport(expectedInfo);
    driver.GetSysInfo(info);
    EXPECT_EQ(info, expectedInfo);
}

} // namespace
