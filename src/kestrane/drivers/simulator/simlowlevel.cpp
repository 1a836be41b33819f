#include "kestrane/drivers/simulator/simlowlevel.h"

#include "framework/clock.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "kestrane/core/levelmeaswrapper.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerllcallback.h"
#include "kestrane/drivers/simulator/simulated4buttonremote.h"
#include "kestrane/drivers/simulator/tkrsettingsdlg_simulation.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

SimLowLevel::SimLowLevel(TrackerLLCallBack* callback, bool totalStation)
    : TrackerLowLevel(callback), levelMeas(std::make_unique<LevelMeasWrapper>(this, 1)),
      simStatus(std::make_unique<RuvavESStatus>()), startParams(std::make_unique<IPStartParams>()),
      totalStation(totalStation) {
    simStatus->onRetro = false;
    simStatus->validDistance = false;
    simStatus->tracking = false;
    simStatus->distanceLastSetWithADM = false;
    startParams->address = IPAddressField(192, 168, 0, 13);
    trackerName = totalStation ? Tr("TotalStationSimulation") : Tr("Simulation");
}

SimLowLevel::~SimLowLevel() = default;

bool SimLowLevel::CheckTrackerType(int&) {
    int code = 2;
    return CallBackCheckTrackerType(code);
}

bool SimLowLevel::SetTrackerIP(const QString& address) {
    return startParams->address.SetFromString(address);
}

QString SimLowLevel::GetTrackerIP() {
    return startParams->address.GetAsString();
}

bool SimLowLevel::SetStartParams(TkrStartParams&) {
    startParams->name = trackerName;
    return startParams->EditWithDialog(QString());
}

bool SimLowLevel::StartTracker() {
    ReloadMfcrReflectorsAndProbes(true);
    SetPromptText(Tr("\nStarting Tracker..."));
    // The start-up steps take their time whatever the delay setting says.
    const struct {
        const char* text;
        int step;
        double seconds;
    } steps[] = {{"a 1 a...", 1, 0.2}, {"and a 2 a...", 2, 0.2}, {"and a 3 a...", 3, 0.1}};
    for (const auto& s : steps) {
        SetBufferText(Tr(s.text));
        SetBufferProgress(s.step, 7);
        Delay(s.seconds, true);
        if (abortFlag)
            return false;
    }
    simStatus->started = true;
    simStatus->laserWarmedUp = true;
    SetStatusText(QString());
    return true;
}

bool SimLowLevel::ReloadMfcrReflectorsAndProbes(bool notify) {
    QStringList before;
    reflectors->GetMfcrDefNames(before);
    reflectors->ClearMfcrDefs();

    if (IsTotalStation()) {
        LoadTotalStationReflectors();
    } else {
        const double inch = Units::InchesToLocal;
        const struct {
            const char* name;
            double radiusInches;
            double admOffsetInches;
            std::int32_t targetType;
            double nestH;
        } set[] = {{"1.5\" Tkr Nest", 0.75, 0.0, 1, 180.2},
                   {"0.5\" Tkr Nest Mfcr", 0.25, 0.0, 1, 178.2},
                   {"7/8\" Tkr Nest Mfcr", 0.4375, 0.0, 1, 182.2},
                   {"75mm CatEye", 1.476377952755906, 2.327165354330709, 2, 180.2}};
        // A fresh definition for each, so no history carries another's lines.
        for (const auto& entry : set) {
            Reflector reflector;
            reflector.name = QString::fromUtf8(entry.name);
            reflector.radius = entry.radiusInches * inch;
            reflector.distanceOffset = entry.admOffsetInches * inch;
            reflector.reflectorType = entry.targetType;
            reflector.nestPosition = Vector(0.15, entry.nestH, 134.0);
            reflector.isMfcr = true;
            ReportReflectorAdded(reflector);
        }
        Reflector probe;
        probe.name = QStringLiteral("Auto-Probe");
        probe.radius = 0.1 * inch;
        probe.is6D = true;
        probe.planarOffset = 1.125 * inch;
        probe.reflectorType = 1;
        probe.nestPosition = Vector(0.15, 180.2, 134.0);
        probe.isMfcr = true;
        ReportReflectorAdded(probe);
        reflectors->SetActiveReflectorByName(QStringLiteral("1.5\" Tkr Nest"), false);
    }

    QStringList after;
    reflectors->GetMfcrDefNames(after);
    QStringList added;
    for (const QString& name : after) {
        bool known = false;
        for (const QString& old : before)
            known = known || StringHelper::NameCompare(name, old) != 0;
        if (!known)
            added << name;
    }
    if (notify)
        OnMfcrRetrosReloaded(added);
    return true;
}

void SimLowLevel::LoadTotalStationReflectors() {
    const struct {
        const char* name;
        double admOffset;
    } prisms[] = {{"Ruvav TBR 0.5", 0.0292}, {"Ruvav RRR 1.5", 0.0346}, {"Ruvav BRR 1.5", 0.0346}};
    for (const auto& prism : prisms) {
        Reflector reflector;
        reflector.name = QString::fromLatin1(prism.name);
        reflector.distanceOffset = prism.admOffset;
        reflector.radius = reflector.name.contains(QStringLiteral("1.5")) ? 0.01905 : 0.00635;
        reflector.is6D = false;
        reflector.isMfcr = true;
        reflector.reflectorType = 0;
        reflector.mfcrId = 9;
        ReportReflectorAdded(reflector);
    }
    Reflector reflectorless;
    reflectorless.name = QStringLiteral("Reflectorless");
    reflectorless.distanceOffset = 0.0344;
    reflectorless.radius = 0.0;
    reflectorless.isMfcr = true;
    reflectorless.reflectorType = 10;
    reflectorless.mfcrId = 4;
    ReportReflectorAdded(reflectorless);
}

TkrStatus& SimLowLevel::GetTkrStatus() {
    return *simStatus;
}

void SimLowLevel::SetSimulationDataArray(const VectorArray& data) {
    simulationData = data;
}

void SimLowLevel::EditTrackerSettings() {
    settings.PopDlg(this, 1, Tr("Sim Settings"));
}

void SimLowLevel::PopTrackerSpecificSettingsDlg() {
    TkrSettingsDlg_Simulation dialog(this);
    if (dialog.DoModal() == IDOK)
        removeSimulationDelays = dialog.removeSimulationDelays != 0;
}

void SimLowLevel::ShowSimulated4ButtonRemote() {
    if (remoteTracker.GetDlg())
        return;
    auto* remote = new Simulated4ButtonRemote(this, remoteTracker);
    remote->Create();
}

bool SimLowLevel::SetBeamBreakBehavior(int behavior) {
    settings.beamBreakBehavior = behavior;
    return true;
}

bool SimLowLevel::PopCameraView() {
    if (simStatus->started)
        MessageBox(Tr("No simulation for camera."), trackerName, MB_OK);
    return false;
}

bool SimLowLevel::IsPowerLockAvailable() {
    return true;
}
bool SimLowLevel::HasSurfaceScan() {
    return totalStation;
}
bool SimLowLevel::IsTotalStation() {
    return totalStation;
}
bool SimLowLevel::ToggleMotors(unsigned char) {
    return true;
}
bool SimLowLevel::SetMotorModeTracking() {
    return true;
}
bool SimLowLevel::ToggleLaser(unsigned char) {
    return true;
}
bool SimLowLevel::IsOKToSend6DProbeModel() {
    return true;
}
bool SimLowLevel::IsTrackerBusy() {
    return busyFlag;
}
bool SimLowLevel::IsLaserWarmedUp() {
    return simStatus->started && simStatus->laserWarmedUp;
}

bool SimLowLevel::Stop(int endState) {
    stopFlag = true;
    if (endState != 2)
        abortFlag = true;
    busyFlag = false;
    return true;
}

bool SimLowLevel::BusyFrame(double timeout) {
    busyFlag = true;
    Blocking wait(timeout, &busyFlag, &stopFlag);
    return wait.Wait();
}

bool SimLowLevel::UpdateTkrStatus() {
    busyFlag = true;
    Blocking wait(settings.getStatusTimeOut, &busyFlag, &stopFlag);
    simStatus->ifmLaserOn = true;
    simStatus->admLaserOn = true;
    simStatus->motorsOn = true;
    simStatus->admOK = true;
    busyFlag = false;
    return wait.Wait();
}

bool SimLowLevel::UpdateTkrSystemInfo() {
    busyFlag = true;
    Blocking wait(settings.getSystemInfoTimeOut, &busyFlag, &stopFlag);
    const QDate today = Clock::CurrentLocalTime().date();
    simSystemInfo.model = QStringLiteral("Tkr Sim");
    simSystemInfo.serial = today.isValid() ? QString::asprintf("Sim %d.%d.%d", today.year(),
                                                               today.month(), today.day())
                                           : QStringLiteral("Sim 0.0.0");
    simSystemInfo.firmware = QStringLiteral("SIMULATION");
    simSystemInfo.admCapable = true;
    simSystemInfo.levelEnabled = true;
    simSystemInfo.weatherStationEnabled = true;
    simSystemInfo.overviewCamera = false;
    GetTkrSystemInfo().CopyFrom(simSystemInfo);
    busyFlag = false;
    return wait.Wait();
}

bool SimLowLevel::GetSysInfo(QStringList& lines) {
    if (!UpdateTkrSystemInfo())
        return false;
    return simSystemInfo.MakeReport(lines);
}

bool SimLowLevel::PollPosition(Vector& dhv, bool) {
    AddObservationNoise(currentPosition, dhv);
    return true;
}

bool SimLowLevel::ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) {
    rtp = xyz.XYZtoRTP();
    return true;
}

bool SimLowLevel::IsPositionStable(double&, double&) {
    if (!SimulatedWait(0.25, true))
        return false;
    RandomDataGenerator fresh;
    if (fresh.RandomInt(0, 1) == 0) {
        AddObservationNoise(currentPosition, currentPosition);
        ReportPosition();
        return false;
    }
    return true;
}

bool SimLowLevel::WaitForMove(double&, double&) {
    SimulatedWait(2.5, true);
    RandomDataGenerator fresh;
    return fresh.RandomInt(0, 1) == 1;
}

void SimLowLevel::ReportPosition() {
    TkrData data;
    data.dhv = currentPosition;
    data.Setxyz();
    SendPosUpdate(data, true, false);
}

void SimLowLevel::AddObservationNoise(const Vector& in, Vector& out) {
    const Vector source = in;
    out.x = source.x + random.GaussianRandom() * distanceNoise;
    out.x = out.x + random.GaussianRandom() * 1.0e-5 * (&in == &out ? out.x : source.x);
    out.y = source.y + random.GaussianRandom() * (hAngleNoise / 3600.0);
    out.z = source.z + random.GaussianRandom() * (vAngleNoise / 3600.0);
}

void SimLowLevel::SimulateProbeOrientation(const Vector& dhv, double& rx, double& ry, double& rz) {
    const Vector p = dhv.RTPtoXYZ();
    const Vector c = p.Cross(Vector(0.0, 0.0, 1.0)) + p;
    Transform frame;
    frame.SetOrigPtXAxisPtXYPlanePt(p, c, Vector(0.0, 0.0, 0.0));
    const Vector rotation = frame.GetRotation();
    rx = rotation.x + random.GaussianRandom() * orientationNoise;
    ry = rotation.y + random.GaussianRandom() * orientationNoise;
    rz = rotation.z + random.GaussianRandom() * orientationNoise;
}
