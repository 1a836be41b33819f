// The wrapper's one-line operations against a recording driver and a
// recording program messenger: each reaches the operation it should, with
// the caller's own arguments, and answers what that operation answered.
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/base/tkrstartparams.h"
#include "ostwick/scanpolylines.h"
#include "ostwick/scanregions.h"
#include "support/kestrane/testowner.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/vectorarray.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using recording::Arg;

namespace {

// The arguments a row passes, in two sets of values.
struct Args {
    explicit Args(bool second) {
        if (!second)
            return;
        d[0] = -0.5;
        d[1] = 8.0;
        i[0] = -2;
        for (bool& flag : b)
            flag = !flag;
        uc[0] = 0;
        s[0] = QStringLiteral("second");
        s[1] = QStringLiteral("third");
        v[0] = Vector(-1.0, 0.0, 5.0);
        when[0] = when[0].addDays(3);
        frame[0] = Transform(0.0, 0.0, 0.0, -4.0, 0.0, 1.0);
    }

    double d[2] = {1.25, 2.5};
    int i[1] = {3};
    bool b[4] = {true, false, true, false};
    unsigned char uc[1] = {1};
    QString s[2] = {QStringLiteral("text"), QStringLiteral("other")};
    Vector v[1] = {Vector(1.0, 2.0, 3.0)};
    QDateTime when[1] = {QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)};
    Transform frame[1] = {Transform(0.0, 0.0, 0.0, 1.0, 2.0, 3.0)};
    TkrData data[1];
    // Written by the callee.
    double outD[3] = {};
    int outI[1] = {};
    bool outB[1] = {};
    long outL[2] = {};
    QString outS[1];
    Vector outV[2];
    QStringList lines[1];
    // Passed by reference and only looked at by address.
    ScanRegions regions[1];
    ScanPolyLines polyLines[1];
    VectorArray array[1];
    TkrStartParams startParams[1];
    CObArray points[1] = {CObArray(RUNTIME_CLASS(CObject))};
    VXIPCloud cloud[1];
    VXIPScanStripeCloud stripes[1];
    VXIPScanStripeCloudE57 stripesE57[1];
    VXIPImage image[1];
};

bool Marked(double v) {
    return v == 4.5;
}
bool Marked(bool v) {
    return v;
}
bool Marked(int v) {
    return v == 9;
}
bool Marked(long v) {
    return v == 11;
}
bool Marked(const QString& v) {
    return v == QLatin1String("marked");
}
bool Marked(const Vector& v) {
    return v == Vector(7.0, 8.0, 9.0);
}
bool Marked(const QStringList& v) {
    return v.contains(QLatin1String("marked"));
}

QString Result(bool v) {
    return Arg(v);
}
QString Result(int v) {
    return Arg(v);
}
QString Result(const QString& v) {
    return Arg(v);
}
QString Result(const Transform& v) {
    return Arg(v);
}

enum class Kind { Void, Bool, Int, Text };

// One wrapper operation and the driver operation it must reach.
struct Forward {
    const char* name;
    Kind kind;
    std::function<QString(TrackerWrapper&, Args&)> run;
    std::function<QStringList(Args&)> expectedArgs;
    std::function<bool(Args&)> outsMarked = {};
    const char* driverName = nullptr; // when it differs from name
};

QList<Forward> Forwards() {
    return {
        {"ApplyMeasurementMode", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.ApplyMeasurementMode()); },
         [](Args&) { return QStringList(); }},
        {"ApplyScanLineChanges", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.ApplyScanLineChanges(a.polyLines[0], a.b[0]));
         },
         [](Args& a) {
             return QStringList{Arg(a.polyLines[0]), Arg(a.b[0])};
         }},
        {"ApplyScanRegionChanges", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.ApplyScanRegionChanges(a.regions[0], a.b[0]));
         },
         [](Args& a) {
             return QStringList{Arg(a.regions[0]), Arg(a.b[0])};
         }},
        {"BeamIntensity", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.BeamIntensity(a.outD[0])); },
         [](Args& a) { return QStringList{Arg(a.outD[0])}; },
         [](Args& a) { return Marked(a.outD[0]); }},
        {"BubbleLevel", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.BubbleLevel()); },
         [](Args&) { return QStringList(); }},
        {"CanDoRuvavGoAndMeasure", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.CanDoRuvavGoAndMeasure()); },
         [](Args&) { return QStringList(); }},
        {"CanOnlyDoDiscreteMeasurementOnController", Kind::Bool,
         [](TrackerWrapper& w, Args&) {
             return Result(w.CanOnlyDoDiscreteMeasurementOnController());
         },
         [](Args&) { return QStringList(); }},
        {"CanShutDownTracker", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.CanShutDownTracker()); },
         [](Args&) { return QStringList(); }},
        {"CloseCameraView", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.CloseCameraView()); },
         [](Args&) { return QStringList(); }},
        {"ConnectLMFIO", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.ConnectLMFIO(a.s[0])); },
         [](Args& a) { return QStringList{Arg(a.s[0])}; }},
        {"DeselectActiveProbeTipByName", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.DeselectActiveProbeTipByName(a.s[0])); },
         [](Args& a) { return QStringList{Arg(a.s[0])}; }},
        {"DisconnectLMFIO", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.DisconnectLMFIO()); },
         [](Args&) { return QStringList(); }},
        {"DisconnectTracker", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.DisconnectTracker()); },
         [](Args&) { return QStringList(); }},
        {"EditTrackerSettings", Kind::Void,
         [](TrackerWrapper& w, Args&) {
             w.EditTrackerSettings();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"EnsureInFrontFace", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.EnsureInFrontFace()); },
         [](Args&) { return QStringList(); }},
        {"GetCloudDataSendingPeriod", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.GetCloudDataSendingPeriod(a.outD[0])); },
         [](Args& a) { return QStringList{Arg(a.outD[0])}; },
         [](Args& a) { return Marked(a.outD[0]); }},
        {"GetCurrentFace", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.GetCurrentFace(a.outS[0])); },
         [](Args& a) { return QStringList{Arg(a.outS[0])}; },
         [](Args& a) { return Marked(a.outS[0]); }},
        {"GetLevelCompStatusAndUpdateButton", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.GetLevelCompStatusAndUpdateButton()); },
         [](Args&) { return QStringList(); }},
        {"GetMeasurementImpedimentList", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.GetMeasurementImpedimentList(a.outS[0]));
         },
         [](Args& a) { return QStringList{Arg(a.outS[0])}; },
         [](Args& a) { return Marked(a.outS[0]); }},
        {"GetOppositeFace", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.GetOppositeFace(a.outS[0])); },
         [](Args& a) { return QStringList{Arg(a.outS[0])}; },
         [](Args& a) { return Marked(a.outS[0]); }},
        {"GetReflectorCenterForBeamReset", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.GetReflectorCenterForBeamReset(a.outV[0]));
         },
         [](Args& a) { return QStringList{Arg(a.outV[0])}; },
         [](Args& a) { return Marked(a.outV[0]); }},
        {"GetStationaryMeasMode", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.GetStationaryMeasMode(a.outD[0], a.outB[0]));
         },
         [](Args& a) {
             return QStringList{Arg(a.outD[0]), Arg(a.outB[0])};
         },
         [](Args& a) { return Marked(a.outD[0]) && Marked(a.outB[0]); }},
        {"GetStatus", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.GetStatus(a.lines[0], a.b[0])); },
         [](Args& a) {
             return QStringList{Arg(a.lines[0]), Arg(a.b[0])};
         },
         [](Args& a) { return Marked(a.lines[0]); }},
        {"GetSysInfo", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.GetSysInfo(a.lines[0])); },
         [](Args& a) { return QStringList{Arg(a.lines[0])}; },
         [](Args& a) { return Marked(a.lines[0]); }},
        {"GetTMACMultiFaceNumFacesAndLockedFaceIndex", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(
                 w.GetTMACMultiFaceNumFacesAndLockedFaceIndex(a.outL[0], a.outL[1], a.outS[0]));
         },
         [](Args& a) {
             return QStringList{Arg(a.outL[0]), Arg(a.outL[1]), Arg(a.outS[0])};
         },
         [](Args& a) { return Marked(a.outL[0]) && Marked(a.outL[1]) && Marked(a.outS[0]); }},
        {"GetWeatherSource", Kind::Int,
         [](TrackerWrapper& w, Args&) { return Result(w.GetWeatherSource()); },
         [](Args&) { return QStringList(); }},
        {"GetWRTLStatusAndChannel", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.GetWRTLStatusAndChannel(a.outB[0], a.outI[0]));
         },
         [](Args& a) {
             return QStringList{Arg(a.outB[0]), Arg(a.outI[0])};
         },
         [](Args& a) { return Marked(a.outB[0]) && Marked(a.outI[0]); }},
        {"HasDiscreteMeasurementOnController", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.HasDiscreteMeasurementOnController()); },
         [](Args&) { return QStringList(); }},
        {"HasLevelComp", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.HasLevelComp()); },
         [](Args&) { return QStringList(); }},
        {"HasSurfaceScan", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.HasSurfaceScan()); },
         [](Args&) { return QStringList(); }},
        {"InitTracker", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.InitTracker()); },
         [](Args&) { return QStringList(); }},
        {"IsCameraViewOpen", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsCameraViewOpen()); },
         [](Args&) { return QStringList(); }},
        {"IsExternalTriggerSet", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsExternalTriggerSet()); },
         [](Args&) { return QStringList(); }},
        {"IsLaserWarmedUp", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsLaserWarmedUp()); },
         [](Args&) { return QStringList(); }},
        {"IsLMFRDSAutoSwitchingOn", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsLMFRDSAutoSwitchingOn()); },
         [](Args&) { return QStringList(); }},
        {"IsLockedOnIProbe", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsLockedOnIProbe()); },
         [](Args&) { return QStringList(); }},
        {"IsOKToSend6DProbeModel", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsOKToSend6DProbeModel()); },
         [](Args&) { return QStringList(); }},
        {"IsOKtoSet3dTargetActive", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsOKtoSet3dTargetActive()); },
         [](Args&) { return QStringList(); }},
        {"IsOKtoSet6dTargetActive", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsOKtoSet6dTargetActive()); },
         [](Args&) { return QStringList(); }},
        {"IsPowerLockAvailable", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsPowerLockAvailable()); },
         [](Args&) { return QStringList(); }},
        {"IsPowerLockOn", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsPowerLockOn()); },
         [](Args&) { return QStringList(); }},
        {"IsRobotProgActive", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsRobotProgActive()); },
         [](Args&) { return QStringList(); }},
        {"IsRunningProbeManagement", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsRunningProbeManagement()); },
         [](Args&) { return QStringList(); }},
        {"IsScannerActive", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsScannerActive()); },
         [](Args&) { return QStringList(); }},
        {"IsTotalStation", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsTotalStation()); },
         [](Args&) { return QStringList(); }},
        {"IsTrackingOn", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsTrackingOn()); },
         [](Args&) { return QStringList(); }},
        {"IsValid6DStatus", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.IsValid6DStatus()); },
         [](Args&) { return QStringList(); }},
        {"Jog", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.Jog(a.v[0], a.b[0], a.b[1], a.b[2], a.b[3]));
         },
         [](Args& a) {
             return QStringList{Arg(a.v[0]), Arg(a.b[0]), Arg(a.b[1]), Arg(a.b[2]), Arg(a.b[3])};
         }},
        {"LevelCompFlagIsOn", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.LevelCompFlagIsOn()); },
         [](Args&) { return QStringList(); }},
        {"LevelSetUp", Kind::Void,
         [](TrackerWrapper& w, Args&) {
             w.LevelSetUp();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"LoadCurrentScanLines", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.LoadCurrentScanLines(a.polyLines[0])); },
         [](Args& a) { return QStringList{Arg(a.polyLines[0])}; }},
        {"LoadCurrentScanRegions", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.LoadCurrentScanRegions(a.regions[0])); },
         [](Args& a) { return QStringList{Arg(a.regions[0])}; }},
        {"MeasureAllYouCanSee", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.MeasureAllYouCanSee()); },
         [](Args&) { return QStringList(); }},
        {"MeasureCameraScan", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.MeasureCameraScan()); },
         [](Args&) { return QStringList(); }},
        {"NeedADMReset", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.NeedADMReset()); },
         [](Args&) { return QStringList(); }},
        {"PerformIVisionMultiSMRMeasurement", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.PerformIVisionMultiSMRMeasurement()); },
         [](Args&) { return QStringList(); }},
        {"PerformVirtualLevel", Kind::Void,
         [](TrackerWrapper& w, Args&) {
             w.PerformVirtualLevel();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"PointAtAndGetPos", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.PointAtAndGetPos(a.v[0], a.outV[0])); },
         [](Args& a) {
             return QStringList{Arg(a.v[0]), Arg(a.outV[0])};
         },
         [](Args& a) { return Marked(a.outV[0]); }},
        {"PopCameraView", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.PopCameraView()); },
         [](Args&) { return QStringList(); }},
        {"PopDriveADMUI", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.PopDriveADMUI()); },
         [](Args&) { return QStringList(); }},
        {"PopIProbeGlbDlg", Kind::Void,
         [](TrackerWrapper& w, Args&) {
             w.PopIProbeGlbDlg();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"PopIProbeOffsetDlg", Kind::Void,
         [](TrackerWrapper& w, Args&) {
             w.PopIProbeOffsetDlg();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"PopIVisionDlg", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.PopIVisionDlg()); },
         [](Args&) { return QStringList(); }},
        {"PopProbeManagement", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.PopProbeManagement()); },
         [](Args&) { return QStringList(); }},
        {"PopTrackerSpecificSettingsDlg", Kind::Void,
         [](TrackerWrapper& w, Args&) {
             w.PopTrackerSpecificSettingsDlg();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"PowerSearch", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.PowerSearch(a.b[0], a.i[0])); },
         [](Args& a) {
             return QStringList{Arg(a.b[0]), Arg(a.i[0])};
         }},
        {"ReadPartTemperature", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.ReadPartTemperature(a.outD[0])); },
         [](Args& a) { return QStringList{Arg(a.outD[0])}; },
         [](Args& a) { return Marked(a.outD[0]); }},
        {"ReInitTracker", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.ReInitTracker(a.b[0])); },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"RunAutoCompNoUI", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.RunAutoCompNoUI(a.b[0])); },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"RunAutomatedMfcrChecks_Cals", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.RunAutomatedMfcrChecks_Cals(a.i[0])); },
         [](Args& a) { return QStringList{Arg(a.i[0])}; }},
        {"RunCompIT", Kind::Bool, [](TrackerWrapper& w, Args&) { return Result(w.RunCompIT()); },
         [](Args&) { return QStringList(); }},
        {"RunFaroDirectAngularAccuracyCheck", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.RunFaroDirectAngularAccuracyCheck()); },
         [](Args&) { return QStringList(); }},
        {"RunFaroDirectIFMADMCheck", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.RunFaroDirectIFMADMCheck()); },
         [](Args&) { return QStringList(); }},
        {"RunFaroDirectSelfComp", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.RunFaroDirectSelfComp()); },
         [](Args&) { return QStringList(); }},
        {"RunFaroNoUIAAC", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.RunFaroNoUIAAC()); },
         [](Args&) { return QStringList(); }},
        {"RunFaroNoUIQuickCompensation", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.RunFaroNoUIQuickCompensation()); },
         [](Args&) { return QStringList(); }},
        {"RunInnovoTeach", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.RunInnovoTeach()); },
         [](Args&) { return QStringList(); }},
        {"RunInnovoTeachMeasurement", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.RunInnovoTeachMeasurement()); },
         [](Args&) { return QStringList(); }},
        {"RunInSimulation", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.RunInSimulation()); },
         [](Args&) { return QStringList(); }},
        {"RunPostInitStep", Kind::Void,
         [](TrackerWrapper& w, Args&) {
             w.RunPostInitStep();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"SelectTkrCompensation", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SelectTkrCompensation(a.s[0])); },
         [](Args& a) { return QStringList{Arg(a.s[0])}; }},
        {"SendRobotGo", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SendRobotGo(a.d[0])); },
         [](Args& a) { return QStringList{Arg(a.d[0])}; }},
        {"SetAnglesOnly", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetAnglesOnly(a.b[0])); },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"SetDistanceMode_Faro", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetDistanceMode_Faro(a.i[0])); },
         [](Args& a) { return QStringList{Arg(a.i[0])}; }},
        {"SetExternalTrigger", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.SetExternalTrigger()); },
         [](Args&) { return QStringList(); }},
        {"SetExternalTriggerForTMACTouchProbe", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.SetExternalTriggerForTMACTouchProbe(a.b[0]));
         },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"SetHardwareAcquisitionMode", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetHardwareAcquisitionMode(a.i[0])); },
         [](Args& a) { return QStringList{Arg(a.i[0])}; }},
        {"SetInnovoMeasDurationSeconds", Kind::Void,
         [](TrackerWrapper& w, Args& a) {
             w.SetInnovoMeasDurationSeconds(a.d[0]);
             return QString();
         },
         [](Args& a) { return QStringList{Arg(a.d[0])}; }},
        {"SetInnovoMultiMeasTimeoutSeconds", Kind::Void,
         [](TrackerWrapper& w, Args& a) {
             w.SetInnovoMultiMeasTimeoutSeconds(a.d[0]);
             return QString();
         },
         [](Args& a) { return QStringList{Arg(a.d[0])}; }},
        {"SetInnovoTeachMeasIterations", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetInnovoTeachMeasIterations(a.i[0])); },
         [](Args& a) { return QStringList{Arg(a.i[0])}; }},
        {"SetInnovoTeachMeasXMLPath", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetInnovoTeachMeasXMLPath(a.s[0])); },
         [](Args& a) { return QStringList{Arg(a.s[0])}; }},
        {"SetInstForSVIMeas", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.SetInstForSVIMeas()); },
         [](Args&) { return QStringList(); }},
        {"SetInternalTrigger", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.SetInternalTrigger()); },
         [](Args&) { return QStringList(); }},
        {"SetLevelCompAndReInitIfNeeded", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetLevelCompAndReInitIfNeeded(a.b[0])); },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"SetMeasureWithNoTip", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetMeasureWithNoTip(a.b[0])); },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"SetMotorModeTracking", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.SetMotorModeTracking()); },
         [](Args&) { return QStringList(); }},
        {"SetReflectorParametersViaRemoteMeasCommand", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.SetReflectorParametersViaRemoteMeasCommand(a.s[0], a.s[1]));
         },
         [](Args& a) {
             return QStringList{Arg(a.s[0]), Arg(a.s[1])};
         }},
        {"SetRunInSimulation", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.SetRunInSimulation()); },
         [](Args&) { return QStringList(); }},
        {"SetScanLinesWithOVC", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetScanLinesWithOVC(a.polyLines[0])); },
         [](Args& a) { return QStringList{Arg(a.polyLines[0])}; }},
        {"SetScannerProfile", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetScannerProfile(a.s[0])); },
         [](Args& a) { return QStringList{Arg(a.s[0])}; }},
        {"SetScanRegionsWithOVC", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetScanRegionsWithOVC(a.regions[0])); },
         [](Args& a) { return QStringList{Arg(a.regions[0])}; }},
        {"SetSimulationDataArray", Kind::Void,
         [](TrackerWrapper& w, Args& a) {
             w.SetSimulationDataArray(a.array[0]);
             return QString();
         },
         [](Args& a) { return QStringList{Arg(a.array[0])}; }},
        {"SetStartParams", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetStartParams(a.startParams[0])); },
         [](Args& a) { return QStringList{Arg(a.startParams[0])}; }},
        {"SetStationaryMeasMode", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetStationaryMeasMode(a.d[0], a.b[0])); },
         [](Args& a) {
             return QStringList{Arg(a.d[0]), Arg(a.b[0])};
         }},
        {"SetToRunWithoutInitRequirements", Kind::Void,
         [](TrackerWrapper& w, Args&) {
             w.SetToRunWithoutInitRequirements();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"SetTrackerIP", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetTrackerIP(a.s[0])); },
         [](Args& a) { return QStringList{Arg(a.s[0])}; }},
        {"SetTrackerName", Kind::Void,
         [](TrackerWrapper& w, Args& a) {
             w.SetTrackerName(a.s[0]);
             return QString();
         },
         [](Args& a) { return QStringList{Arg(a.s[0])}; }},
        {"SetWRTLChannel", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.SetWRTLChannel(a.i[0])); },
         [](Args& a) { return QStringList{Arg(a.i[0])}; }},
        {"ShowOptionToUseSavedVLFrame", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.ShowOptionToUseSavedVLFrame(a.b[0])); },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"ShutDownTracker", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.ShutDownTracker()); },
         [](Args&) { return QStringList(); }},
        {"StartScannerMeasurement", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.StartScannerMeasurement()); },
         [](Args&) { return QStringList(); }},
        {"StopScannerMeasurement", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.StopScannerMeasurement()); },
         [](Args&) { return QStringList(); }},
        {"SwitchToLMF", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.SwitchToLMF()); },
         [](Args&) { return QStringList(); }},
        {"SwitchToRDS", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.SwitchToRDS()); },
         [](Args&) { return QStringList(); }},
        {"TellTkrToInitAtStartUp", Kind::Void,
         [](TrackerWrapper& w, Args&) {
             w.TellTkrToInitAtStartUp();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"TerminateTracker", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.TerminateTracker()); },
         [](Args&) { return QStringList(); }},
        {"TkrCanStreamData", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.TkrCanStreamData()); },
         [](Args&) { return QStringList(); }},
        {"ToggleHoldPositionNoBeamLock", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.ToggleHoldPositionNoBeamLock(a.uc[0])); },
         [](Args& a) { return QStringList{Arg(a.uc[0])}; }},
        {"ToggleLaser", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.ToggleLaser(a.uc[0])); },
         [](Args& a) { return QStringList{Arg(a.uc[0])}; }},
        {"ToggleLMFRDSAutoSwitching", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.ToggleLMFRDSAutoSwitching(a.b[0])); },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"ToggleMotors", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.ToggleMotors(a.uc[0])); },
         [](Args& a) { return QStringList{Arg(a.uc[0])}; }},
        {"TogglePowerLock", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.TogglePowerLock(a.b[0])); },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"ToggleSendReflectorPositions", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.ToggleSendReflectorPositions(a.b[0])); },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"ToggleSpiralSearch", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.ToggleSpiralSearch(a.b[0])); },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"ToggleTracking", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.ToggleTracking(a.b[0])); },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"TrackerSleep", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.TrackerSleep(a.when[0])); },
         [](Args& a) { return QStringList{Arg(a.when[0])}; }},
        {"TrackerSpecificOpChecks_Cals", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.TrackerSpecificOpChecks_Cals()); },
         [](Args&) { return QStringList(); }},
        {"TriggerIProbeMeas", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.TriggerIProbeMeas()); },
         [](Args&) { return QStringList(); }},
        {"UpdateAreaScanRegionsInOVC", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.UpdateAreaScanRegionsInOVC(a.regions[0]));
         },
         [](Args& a) { return QStringList{Arg(a.regions[0])}; }},
        {"UpdateLinesInOVC", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.UpdateLinesInOVC(a.polyLines[0])); },
         [](Args& a) { return QStringList{Arg(a.polyLines[0])}; }},
        {"UpdatePatchScanRegionsInOVC", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.UpdatePatchScanRegionsInOVC(a.regions[0]));
         },
         [](Args& a) { return QStringList{Arg(a.regions[0])}; }},
        {"WaitForRobotPosReached", Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.WaitForRobotPosReached(a.d[0])); },
         [](Args& a) { return QStringList{Arg(a.d[0])}; }},
        {"EnableIVision", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.EnableIVision()); },
         [](Args&) { return QStringList{Arg(true)}; }},
        {"DisableIVision",
         Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.DisableIVision()); },
         [](Args&) { return QStringList{Arg(false)}; },
         {},
         "EnableIVision"},
        {"MonitorLevel", Kind::Void,
         [](TrackerWrapper& w, Args&) {
             w.MonitorLevel();
             return QString();
         },
         [](Args&) { return QStringList{Arg(false)}; }},
        {"PointAtNoUI",
         Kind::Bool,
         [](TrackerWrapper& w, Args& a) { return Result(w.PointAtNoUI(a.v[0])); },
         [](Args& a) {
             return QStringList{Arg(a.v[0]), Arg(false)};
         },
         {},
         "PointAt"},
        {"ReloadMfcrReflectorsAndProbes", Kind::Bool,
         [](TrackerWrapper& w, Args&) { return Result(w.ReloadMfcrReflectorsAndProbes()); },
         [](Args&) { return QStringList{Arg(true)}; }},
        {"SetTrackerForUseWithAutomationInterface", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.SetTrackerForUseWithAutomationInterface(a.outI[0]));
         },
         [](Args& a) {
             return QStringList{Arg(a.outI[0]), Arg(false)};
         },
         [](Args& a) { return Marked(a.outI[0]); }},
        {"GetSVISettings", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.GetSVISettings(a.outD[0], a.outD[1], a.outD[2], a.outB[0], a.outD[0]));
         },
         [](Args& a) {
             return QStringList{Arg(a.outD[0]), Arg(a.outD[1]), Arg(a.outD[2]), Arg(a.outB[0]),
                                Arg(a.outD[0])};
         },
         [](Args& a) { return Marked(a.outD[1]) && Marked(a.outD[2]) && Marked(a.outB[0]); },
         "GetScanParameters"},
        {"GetEstimatedScanTime", Kind::Bool,
         [](TrackerWrapper& w, Args& a) {
             return Result(w.GetEstimatedScanTime(a.s[0], a.outD[0]));
         },
         [](Args& a) {
             return QStringList{Arg(a.s[0]), Arg(a.outD[0])};
         },
         [](Args& a) { return Marked(a.outD[0]); }, "GetExtraScanData"},
        {"ShowTrackerStatus",
         Kind::Void,
         [](TrackerWrapper& w, Args&) {
             w.ShowTrackerStatus();
             return QString();
         },
         [](Args&) { return QStringList(); },
         {},
         "DisplayTkrStatus"},
        {"ShowTrackerUtilities",
         Kind::Void,
         [](TrackerWrapper& w, Args&) {
             w.ShowTrackerUtilities();
             return QString();
         },
         [](Args&) { return QStringList(); },
         {},
         "TkrUtilities"},
        {"GetTrackerIP", Kind::Text,
         [](TrackerWrapper& w, Args&) { return Result(w.GetTrackerIP()); },
         [](Args&) { return QStringList(); }},
    };
}

// What the driver answered, as the wrapper should pass it on.
QString DriverAnswer(Kind kind, const RecordingDriver& driver, bool answer) {
    switch (kind) {
    case Kind::Void:
        return QString();
    case Kind::Bool:
        return Arg(answer);
    case Kind::Int:
        // The one such forward answers the driver's weather source.
        return Arg(driver.weatherSource);
    case Kind::Text:
        return Arg(QStringLiteral("answer"));
    }
    return QString();
}

class WrapperDriverOperationTest : public ::testing::TestWithParam<int> {};

TEST_P(WrapperDriverOperationTest, ReachesTheDriverWithTheCallersArgumentsAndAnswer) {
    const Forward row = Forwards().at(GetParam());
    const QString driverName = QLatin1String(row.driverName ? row.driverName : row.name);
    for (const bool secondArgs : {false, true}) {
        for (const bool answer : {true, false}) {
            RecordedWrapper w;
            w.driver->defaultAnswer = answer;
            w.driver->weatherSource = answer ? 7 : -3;
            Args args(secondArgs);
            const QString expected = driverName + QLatin1Char('(') +
                                     row.expectedArgs(args).join(QLatin1Char(',')) +
                                     QLatin1Char(')');
            const QString result = row.run(w.wrapper, args);
            EXPECT_EQ(w.driver->calls, QStringList{expected}) << row.name;
            EXPECT_EQ(result, DriverAnswer(row.kind, *w.driver, answer)) << row.name;
            if (row.outsMarked) {
                EXPECT_TRUE(row.outsMarked(args)) << row.name << ": out-values not the caller's";
            }
            EXPECT_TRUE(w.owner.messenger.calls.isEmpty()) << row.name;
        }
    }
}

TEST_P(WrapperDriverOperationTest, WithoutADriverAnswersNeutrally) {
    const Forward row = Forwards().at(GetParam());
    TestOwner owner;
    TrackerWrapper wrapper;
    wrapper.SetOwner(&owner);
    wrapper.ReplaceDriver({}, 2);
    Args args(false);
    const QString result = row.run(wrapper, args);
    const QHash<Kind, QString> neutral = {{Kind::Void, QString()},
                                          {Kind::Bool, Arg(false)},
                                          {Kind::Int, Arg(-1)},
                                          {Kind::Text, Arg(QString())}};
    EXPECT_EQ(result, neutral.value(row.kind)) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Table, WrapperDriverOperationTest,
                         ::testing::Range(0, static_cast<int>(Forwards().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(Forwards().at(info.param).name);
                         });

// One host relay and the messenger operation it must reach.
struct Relay {
    const char* name;
    const char* messengerName;
    const char* withoutOwner;
    std::function<QString(TrackerWrapper&, Args&)> run;
    std::function<QStringList(Args&)> expectedArgs;
};

QList<Relay> Relays() {
    return {
        {"GetAName", "GetAName", "''",
         [](TrackerWrapper& w, Args& a) { return Result(w.GetAName(a.s[0])); },
         [](Args& a) { return QStringList{Arg(a.s[0])}; }},
        {"GetCurrentScanLines", "GetCurrentScanLines", "false",
         [](TrackerWrapper& w, Args& a) { return Result(w.GetCurrentScanLines(a.polyLines[0])); },
         [](Args& a) { return QStringList{Arg(a.polyLines[0])}; }},
        {"GetCurrentScanRegions", "GetCurrentScanRegions", "false",
         [](TrackerWrapper& w, Args& a) { return Result(w.GetCurrentScanRegions(a.regions[0])); },
         [](Args& a) { return QStringList{Arg(a.regions[0])}; }},
        {"GetPtUsingVXIPParamsAndSendToVX", "GetPtUsingVXIPParamsAndSendToVX", "false",
         [](TrackerWrapper& w, Args&) { return Result(w.GetPtUsingVXIPParamsAndSendToVX()); },
         [](Args&) { return QStringList(); }},
        {"GetTkrToWorking", "GetTkrToWorking", "T(0,0,0)",
         [](TrackerWrapper& w, Args&) { return Result(w.GetTkrToWorking()); },
         [](Args&) { return QStringList(); }},
        {"GetTkrToWorld", "GetTkrToWorld", "T(0,0,0)",
         [](TrackerWrapper& w, Args&) { return Result(w.GetTkrToWorld()); },
         [](Args&) { return QStringList(); }},
        {"GetWorkingDirectory", "GetWorkingDirectory", "''",
         [](TrackerWrapper& w, Args&) { return Result(w.GetWorkingDirectory()); },
         [](Args&) { return QStringList(); }},
        {"IsRunWithoutHardwareSet", "IsRunWithoutHardwareSet", "false",
         [](TrackerWrapper& w, Args&) { return Result(w.IsRunWithoutHardwareSet()); },
         [](Args&) { return QStringList(); }},
        {"IsSendMeasWithUpdateSet", "IsSendMeasWithUpdateSet", "false",
         [](TrackerWrapper& w, Args&) { return Result(w.IsSendMeasWithUpdateSet()); },
         [](Args&) { return QStringList(); }},
        {"LockContainer", "LockContainer", "0",
         [](TrackerWrapper& w, Args& a) { return Result(w.LockContainer(a.b[0])); },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"UnLockContainer", "UnLockContainer", "0",
         [](TrackerWrapper& w, Args&) { return Result(w.UnLockContainer()); },
         [](Args&) { return QStringList(); }},
        {"On6DStatusChange", "On6DStatusChange", "",
         [](TrackerWrapper& w, Args& a) {
             w.On6DStatusChange(a.b[0]);
             return QString();
         },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"OnAutomationData", "OnAutomationData", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnAutomationData(a.data[0]);
             return QString();
         },
         [](Args& a) { return QStringList{Arg(a.data[0])}; }},
        {"OnBatteryStatus", "OnBatteryStatus", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnBatteryStatus(a.d[0], a.d[1]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.d[0]), Arg(a.d[1])};
         }},
        {"OnCircleForVX", "OnCircleForVX", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnCircleForVX(a.frame[0], a.d[0], a.d[1], a.outS[0], a.lines[0]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.frame[0]), Arg(a.d[0]), Arg(a.d[1]), Arg(a.outS[0]),
                                Arg(a.lines[0])};
         }},
        {"OnCylinderForVX", "OnCylinderForVX", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnCylinderForVX(a.outV[0], a.outV[1], a.d[0], a.outS[0], a.lines[0]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.outV[0]), Arg(a.outV[1]), Arg(a.d[0]), Arg(a.outS[0]),
                                Arg(a.lines[0])};
         }},
        {"OnImage", "OnImage", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnImage(a.image[0]);
             return QString();
         },
         [](Args& a) { return QStringList{Arg(a.image[0])}; }},
        {"OnLineForVX", "OnLineForVX", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnLineForVX(a.outV[0], a.outV[1], a.uc[0], a.outS[0], a.lines[0]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.outV[0]), Arg(a.outV[1]), Arg(a.uc[0]), Arg(a.outS[0]),
                                Arg(a.lines[0])};
         }},
        {"OnLineScannerMeasurementE57ForVX", "OnLineScannerMeasurementE57ForVX", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnLineScannerMeasurementE57ForVX(a.stripesE57[0], a.b[0]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.stripesE57[0]), Arg(a.b[0])};
         }},
        {"OnLineScannerMeasurementForVX", "OnLineScannerMeasurementForVX", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnLineScannerMeasurementForVX(a.stripes[0], a.b[0]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.stripes[0]), Arg(a.b[0])};
         }},
        {"OnMeasurementLineForVX", "OnMeasurementLineForVX", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnMeasurementLineForVX(a.outV[0], a.outV[1]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.outV[0]), Arg(a.outV[1])};
         }},
        {"OnPlaneForVX", "OnPlaneForVX", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnPlaneForVX(a.frame[0], a.points[0], a.outS[0], a.lines[0]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.frame[0]), Arg(a.points[0]), Arg(a.outS[0]), Arg(a.lines[0])};
         }},
        {"OnPosUpdate", "OnPosUpdate", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnPosUpdate(a.data[0], a.b[0]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.data[0]), Arg(a.b[0])};
         }},
        {"OnPowerLockStatusChanged", "OnPowerLockStatusChanged", "",
         [](TrackerWrapper& w, Args&) {
             w.OnPowerLockStatusChanged();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"OnReportDataAvailable", "OnReportDataAvailable", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnReportDataAvailable(a.lines[0]);
             return QString();
         },
         [](Args& a) { return QStringList{Arg(a.lines[0])}; }},
        {"OnSaveSettings", "OnSaveSettings", "",
         [](TrackerWrapper& w, Args&) {
             w.OnSaveSettings();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"OnScannerMeasurementForVX", "OnScannerMeasurementForVX", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnScannerMeasurementForVX(a.cloud[0], a.b[0]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.cloud[0]), Arg(a.b[0])};
         }},
        {"OnSetVXIRCBeamStateWaiting", "OnSetVXIRCBeamStateWaiting", "",
         [](TrackerWrapper& w, Args&) {
             w.OnSetVXIRCBeamStateWaiting();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"OnSlotForVX", "OnSlotForVX", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnSlotForVX(a.frame[0], a.d[0], a.d[1], a.i[0], a.outS[0], a.lines[0]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.frame[0]), Arg(a.d[0]),    Arg(a.d[1]),
                                Arg(a.i[0]),     Arg(a.outS[0]), Arg(a.lines[0])};
         }},
        {"OnSphereForVX", "OnSphereForVX", "",
         [](TrackerWrapper& w, Args& a) {
             w.OnSphereForVX(a.outV[0], a.d[0], a.outS[0], a.lines[0]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.outV[0]), Arg(a.d[0]), Arg(a.outS[0]), Arg(a.lines[0])};
         }},
        {"Program4ButtonRemote", "Program4ButtonRemote", "",
         [](TrackerWrapper& w, Args& a) {
             w.Program4ButtonRemote(a.s[0]);
             return QString();
         },
         [](Args& a) { return QStringList{Arg(a.s[0])}; }},
        {"ProgramAPIButton", "ProgramAPIButton", "",
         [](TrackerWrapper& w, Args& a) {
             w.ProgramAPIButton(a.s[0]);
             return QString();
         },
         [](Args& a) { return QStringList{Arg(a.s[0])}; }},
        {"ProgramRuvavScannerButtons", "ProgramRuvavScannerButtons", "",
         [](TrackerWrapper& w, Args& a) {
             w.ProgramRuvavScannerButtons(a.s[0]);
             return QString();
         },
         [](Args& a) { return QStringList{Arg(a.s[0])}; }},
        {"Remove6DTargetModel", "Remove6DTargetModel", "",
         [](TrackerWrapper& w, Args&) {
             w.Remove6DTargetModel();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"RemoveMeasureProfileByName", "RemoveMeasureProfileByName", "false",
         [](TrackerWrapper& w, Args& a) {
             return Result(w.RemoveMeasureProfileByName(a.s[0], a.outS[0]));
         },
         [](Args& a) {
             return QStringList{Arg(a.s[0]), Arg(a.outS[0])};
         }},
        {"SelectMeasureProfileByName", "SelectMeasureProfileByName", "false",
         [](TrackerWrapper& w, Args& a) {
             return Result(w.SelectMeasureProfileByName(a.s[0], a.outS[0]));
         },
         [](Args& a) {
             return QStringList{Arg(a.s[0]), Arg(a.outS[0])};
         }},
        {"SendUnsolicitedMeasurementNotificationToVXIRC",
         "SendUnsolicitedMeasurementNotificationToVXIRC", "",
         [](TrackerWrapper& w, Args& a) {
             w.SendUnsolicitedMeasurementNotificationToVXIRC(a.b[0]);
             return QString();
         },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"SetCurrentScanLines", "SetCurrentScanLines", "false",
         [](TrackerWrapper& w, Args& a) { return Result(w.SetCurrentScanLines(a.polyLines[0])); },
         [](Args& a) { return QStringList{Arg(a.polyLines[0])}; }},
        {"SetCurrentScanRegions", "SetCurrentScanRegions", "false",
         [](TrackerWrapper& w, Args& a) { return Result(w.SetCurrentScanRegions(a.regions[0])); },
         [](Args& a) { return QStringList{Arg(a.regions[0])}; }},
        {"SetLevelCompButtonStatus", "SetLevelCompButtonStatus", "",
         [](TrackerWrapper& w, Args& a) {
             w.SetLevelCompButtonStatus(a.b[0], a.b[1]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.b[0]), Arg(a.b[1])};
         }},
        {"SetMeasProfileQuickSelectFromName", "SetMeasProfileQuickSelectFromName", "false",
         [](TrackerWrapper& w, Args& a) {
             return Result(w.SetMeasProfileQuickSelectFromName(a.s[0], a.i[0]));
         },
         [](Args& a) {
             return QStringList{Arg(a.s[0]), Arg(a.i[0])};
         }},
        {"UpdateVXIRCLevelCompStatus", "UpdateVXIRCLevelCompStatus", "",
         [](TrackerWrapper& w, Args& a) {
             w.UpdateVXIRCLevelCompStatus(a.b[0]);
             return QString();
         },
         [](Args& a) { return QStringList{Arg(a.b[0])}; }},
        {"UpdateVXIRCStatus", "UpdateVXIRCStatus", "",
         [](TrackerWrapper& w, Args&) {
             w.UpdateVXIRCStatus();
             return QString();
         },
         [](Args&) { return QStringList(); }},
        {"UpdateVXIRCStatusErrorMsg", "UpdateVXIRCStatusErrorMsg", "",
         [](TrackerWrapper& w, Args& a) {
             w.UpdateVXIRCStatusErrorMsg(a.s[0], a.b[0]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.s[0]), Arg(a.b[0])};
         }},
        {"UpdateVXIRCStatusFlag", "UpdateVXIRCStatusFlag", "",
         [](TrackerWrapper& w, Args& a) {
             w.UpdateVXIRCStatusFlag(a.b[0], a.i[0]);
             return QString();
         },
         [](Args& a) {
             return QStringList{Arg(a.b[0]), Arg(a.i[0])};
         }},
        {"UpdateTrackingStatus", "OnTrackingStatus", "",
         [](TrackerWrapper& w, Args&) {
             w.UpdateTrackingStatus();
             return QString();
         },
         [](Args&) { return QStringList(); }},
    };
}

// What the recording messenger answers for a relay's kind of result.
QString MessengerAnswer(const Relay& row, const RecordingMessenger& messenger, bool answer) {
    const QString neutral = QLatin1String(row.withoutOwner);
    if (neutral.isEmpty())
        return QString();
    if (neutral == Arg(false))
        return Arg(answer);
    if (neutral == Arg(0))
        return Arg(messenger.intAnswer);
    if (neutral == Arg(QString()))
        return Arg(QStringLiteral("answer"));
    return Arg(messenger.transformAnswer);
}

class WrapperHostReportTest : public ::testing::TestWithParam<int> {};

TEST_P(WrapperHostReportTest, ReachesTheProgramMessengerUnchanged) {
    const Relay row = Relays().at(GetParam());
    for (const bool secondArgs : {false, true}) {
        for (const bool answer : {true, false}) {
            RecordedWrapper w;
            RecordingMessenger& messenger = w.owner.messenger;
            messenger.defaultAnswer = answer;
            messenger.intAnswer = answer ? 7 : -3;
            Args args(secondArgs);
            const QString expected = QLatin1String(row.messengerName) + QLatin1Char('(') +
                                     row.expectedArgs(args).join(QLatin1Char(',')) +
                                     QLatin1Char(')');
            const QString result = row.run(w.wrapper, args);
            EXPECT_EQ(messenger.calls, QStringList{expected}) << row.name;
            EXPECT_EQ(result, MessengerAnswer(row, messenger, answer)) << row.name;
            EXPECT_TRUE(w.driver->calls.isEmpty()) << row.name;
        }
    }
}

TEST_P(WrapperHostReportTest, WithoutAnOwnerDoesNothing) {
    const Relay row = Relays().at(GetParam());
    TrackerWrapper wrapper;
    Args args(false);
    EXPECT_EQ(row.run(wrapper, args), QLatin1String(row.withoutOwner)) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Table, WrapperHostReportTest,
                         ::testing::Range(0, static_cast<int>(Relays().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(Relays().at(info.param).name);
                         });

} // namespace
