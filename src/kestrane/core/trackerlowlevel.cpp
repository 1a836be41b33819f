/*
 * Builds and tears down the parts every driver shares, stores them as a versioned record, and
 * supplies the timed waits, level check, reflector access and beam reports. The waits sleep in
 * short steps and look at stopFlag after each one, so a stop raised meanwhile ends them with
 * false. Positions come in through the virtual polls and go out through SendPosUpdate to the
 * callback, which may be null. IsPositionStable carries its reference over from call to call,
 * while WaitForMove takes a fresh start each time.
 */
#include "kestrane/core/trackerlowlevel.h"

#include "framework/archive.h"
#include "framework/clock.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/recordrollback.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/dparttempmonitor.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerllcallback.h"
#include "kestrane/devices/auxdataweatherstation.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <QLocale>
#include <cmath>

// Changes of layout are tracked by the version byte that Serialize writes, not by the schema
// number given here.
IMPLEMENT_SERIAL(TrackerLowLevel, CObject, 0)

namespace {

// The significance of the reflector history's "Added" line.
constexpr int kReflectorAddedSignificance = 150;

// The position at the last detected move, shared by every driver for the
// life of the program.
struct StableReference {
    Vector dhv;
    // False until a first position has been polled; nothing sets it back afterwards.
    bool set = false;
};

StableReference& Reference() {
    static StableReference reference;
    return reference;
}

// Milliseconds since start, through the tick counter's wrap.
quint32 Elapsed(quint32 start) {
    // Unsigned subtraction stays right across the wrap: with start 4294967290 and a count of 5
    // now, the result is 11.
    return Clock::GetTickCount() - start;
}

// One step of a base wait: 10 ms asleep, then whatever has arrived.
void WaitStep(bool pump) {
    Delay(0.01, 0);
    // Message handlers run inside this call and can change the driver's state, which is why the
    // waits check stopFlag again after every step.
    if (pump)
        ProcessWaitingMessages();
}

} // namespace

// Alarms and ReflectorWrapper receive a driver that is still being built. Members are initialised
// in the order of their declaration, with callback after both, so their constructors may keep the
// pointer or reference but must not use later members.
TrackerLowLevel::TrackerLowLevel(TrackerLLCallBack* callBack)
    : trackerName(UlvoLang.Translate(QStringLiteral("tkr_name not set"))),
      remoteIFMReset(std::make_unique<RemoteIFMReset>()), alarms(std::make_unique<Alarms>(this)),
      reflectors(std::make_unique<ReflectorWrapper>(*this)), callback(callBack) {
    // Starting values in the units CalcRefractiveIndices takes: Celsius, mmHg and percent. A
    // record of version 0 holds no manual weather and leaves them alone.
    manualWeather.SetTemperature(20.0f);
    manualWeather.SetPressure(760.0f);
    manualWeather.SetHumidity(40.0f);
}

TrackerLowLevel::TrackerLowLevel() : TrackerLowLevel(nullptr) {}

TrackerLowLevel::~TrackerLowLevel() {
    // The derived driver is already gone at this point, so a virtual call made by a part being
    // deleted reaches the base form.
    reflectors.reset();
    remoteIFMReset.reset();
    // Called rather than left to the unique_ptr, so that the station is told to release its port
    // before it is deleted.
    DropExternalStation();
    alarms.reset();
}

void TrackerLowLevel::Serialize(CArchive& ar) {
    if (ar.IsLoading()) {
        Load(ar);
        return;
    }
    settings.Serialize(ar);
    remoteIFMReset->Serialize(ar);
    reflectors->Serialize(ar);
    // The three objects above come before the version byte, so it does not cover their layout. A
    // new base field goes at the end, with kRecordVersion raised and a matching version test added
    // at the end of LoadFields.
    ar << kRecordVersion;
    ar << weatherSource << storedInt;
    manualWeather.Serialize(ar);
    ar << levelDwell << levelSamples << levelDeviationTolerance;
    ar << driveDialogSetting;
    ar << externalStationKind;
    ar << externalStationActive;
    ar << resetRefractionWhenHomed << resetRefractionPeriodically << refractionResetPeriod;
    ar << storedFlag;
    ar << levelMonitorAlarm << levelMonitorThreshold << levelMonitorBaselineX
       << levelMonitorBaselineY << levelMonitorDisplayDeltas;
    ar << partTempAlarm << partTempLow << partTempHigh << partTempBaseline << partTempDisplayDeltas;
    ar << reflectorSizeToken;
    ar << removeSimulationDelays;
    ar << partTempMonitorWasOpen;
    ar << LineScanMinAngleFilter << lineScanMinAngle << lineScanMaxDistance;
}

// The first function names TrackerLowLevel::Serialize explicitly, so a derived driver's override
// is not entered. It needs a storing archive, since a loading one would lead straight back here.
void TrackerLowLevel::Load(CArchive& ar) {
    // A record that ends early or fails its checks leaves the driver as it
    // was.
    SerializeAllOrNothing(
        ar, [this](CArchive& record) { TrackerLowLevel::Serialize(record); },
        [this](CArchive& record) { LoadFields(record); });
}

void TrackerLowLevel::LoadFields(CArchive& ar) {
    settings.Serialize(ar);
    remoteIFMReset->Serialize(ar);
    reflectors->Serialize(ar);
    BYTE version = 0;
    ar >> version;
    ar >> weatherSource >> storedInt;
    // The tests add up: a version 3 record supplies manual weather, the level settings and the
    // drive speed, then reading stops. Fields it lacks keep the values they have, which are not
    // reset to defaults.
    if (version >= 1)
        manualWeather.Serialize(ar);
    if (version >= 2)
        ar >> levelDwell >> levelSamples >> levelDeviationTolerance;
    if (version >= 3)
        ar >> driveDialogSetting;
    if (version >= 4)
        ar >> externalStationKind;
    if (version >= 5)
        ar >> externalStationActive;
    if (version >= 6)
        ar >> resetRefractionWhenHomed >> resetRefractionPeriodically >> refractionResetPeriod;
    if (version >= 7)
        ar >> storedFlag;
    if (version >= 8)
        ar >> levelMonitorAlarm >> levelMonitorThreshold >> levelMonitorBaselineX >>
            levelMonitorBaselineY >> levelMonitorDisplayDeltas;
    if (version >= 9)
        ar >> partTempAlarm >> partTempLow >> partTempHigh >> partTempBaseline >>
            partTempDisplayDeltas;
    if (version >= 10)
        ar >> reflectorSizeToken;
    if (version >= 11)
        ar >> removeSimulationDelays;
    if (version >= 12)
        ar >> partTempMonitorWasOpen;
    if (version >= 13)
        ar >> LineScanMinAngleFilter >> lineScanMinAngle >> lineScanMaxDistance;
}

void TrackerLowLevel::ReportReflectorAdded(Reflector& reflector) {
    // Logged before the hand-over, so the library receives a reflector whose history already has
    // the entry.
    reflector.log.AddEntry(
        QStringLiteral("Added %1")
            .arg(QStringLiteral("(%1)").arg(Clock::CTimeText(Clock::CurrentLocalTime()))),
        kReflectorAddedSignificance);
    reflectors->AddReflector(reflector);
}

bool TrackerLowLevel::AlarmConditionActive() {
    return alarms->AlarmConditionActive();
}

bool TrackerLowLevel::CheckPartTempMonitorShutdownState() {
    // Has to run while the dialog is still open and before the record is saved, because
    // ReopenPartTempMonitor relies on this flag in the next session.
    partTempMonitorWasOpen = partTempMonitorTracker.IsAlreadyPopped(false);
    return partTempMonitorWasOpen;
}

void TrackerLowLevel::ReopenPartTempMonitor() {
    if (partTempMonitorWasOpen && !partTempMonitorTracker.IsAlreadyPopped(false))
        DPartTempMonitor::OpenModeless(this, false);
}

void TrackerLowLevel::MonitorPartTemperature() {
    if (!partTempMonitorTracker.IsAlreadyPopped(true))
        DPartTempMonitor::OpenModeless(this, false);
}

bool TrackerLowLevel::CheckLevelDataRange(double& x, double& y) {
    // The starting values mean a good reading, so a ReadNivel that sets only x and y counts as in
    // range.
    bool inAccurateRange = true;
    bool outOfMeasurableRange = false;
    if (!ReadNivel(x, y, inAccurateRange, outOfMeasurableRange))
        return false;
    if (inAccurateRange && !outOfMeasurableRange)
        return true;
    if (inAccurateRange) {
        AfxMessageBox(
            UlvoLang.Translate(QStringLiteral(
                "Level Data OUT OF MEASURABLE RANGE.\nYou must re-level, and try again.")),
            MB_OK | MB_ICONERROR);
        return false;
    }
    // x and y keep the reading even when the operator answers No, so the caller must go by the
    // result.
    return AfxMessageBox(UlvoLang.Translate(
                             QStringLiteral("Level Data OUT OF ACCURATE RANGE.\nUse data anyway?")),
                         MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool TrackerLowLevel::SimulatedWait(double seconds, bool pump) {
    ResetMeasurementState();
    // On by default, and then the call succeeds at once without looking at stopFlag; the
    // measurement state has been reset all the same.
    if (removeSimulationDelays)
        return true;
    const quint32 start = Clock::GetTickCount();
    while (true) {
        WaitStep(pump);
        // Tested before the time, so a stop that arrives during the last step still gives false.
        if (stopFlag)
            return false;
        if (Elapsed(start) >= seconds * 1000.0)
            return true;
    }
}

Reflector& TrackerLowLevel::GetActiveReflector(Reflector& out) {
    out = reflectors->GetActiveReflector();
    return out;
}

// Assigns into the existing wrapper instead of replacing it, so pointers obtained from
// GetCurrentReflectors stay valid.
bool TrackerLowLevel::SetCurrentReflectors(const ReflectorWrapper& library) {
    *reflectors = library;
    return true;
}

bool TrackerLowLevel::GetReflector(const QString& name, Reflector& out) {
    return reflectors->GetReflector(name, out);
}

bool TrackerLowLevel::SetRetroReflector(const Reflector& reflector) {
    return reflectors->SetReflector(reflector);
}

void TrackerLowLevel::SendPosUpdate(const TkrData& raw, bool sendAlways, bool evenWhileMeasuring) {
    TkrData copy(raw);
    if (!copy.hasRotation) {
        // dhv is replaced first because Setxyz works out the Cartesian values from it. Data with a
        // rotation goes out unchanged.
        copy.dhv = raw.GetVXdhvInches();
        copy.Setxyz();
    }
    if (callback)
        callback->OnPosUpdate(copy, sendAlways, evenWhileMeasuring);
}

void TrackerLowLevel::UpdateBeamState() {
    const TkrStatus& current = GetTkrStatus();
    // Without a valid distance onRetro decides between beam on reflector and beam broken; with
    // one, the meter that last set the distance decides.
    if (!current.validDistance) {
        if (!current.onRetro)
            OnBeamBroken();
        else if (callback)
            callback->OnBeamOnRetro();
    } else if (current.distanceLastSetWithADM) {
        OnBeamValidADMDistance();
    } else {
        OnBeamValidIFMDistance();
    }
}

void TrackerLowLevel::CalcRefractiveIndices(double& t, double& p, double& h, double& nIFM,
                                            double& nADM) {
    // Converts mmHg to hPa: 760 becomes about 1013.25. At 20 Celsius and 40 % humidity the results
    // are about 1.0002714 for nIFM and 1.0002752 for nADM.
    const double hPa = p / 0.750062;
    const double a = (1.0 + hPa * 1.0e-6 * (0.613 - 0.01 * t)) / (1.0 + 0.003661 * t);
    nIFM = 1.0 + (0.287753 * hPa * a - 0.003033 * h * std::exp(0.057627 * t)) / 1.0e6;
    const double vapour = std::pow(10.0, 7.5 * t / (t + 237.3) + 0.6609);
    nADM = 1.0 + (0.2917349 * hPa * a - 0.00055668 * h * vapour) / 1.0e6;
}

double TrackerLowLevel::RoundToPrecision(double value, int digits) {
    if (digits < -4 || digits > 4)
        return value;
    const double f = std::pow(10.0, digits);
    // With digits 2, 3.14159 becomes floor(314.659) / 100 = 3.14; with digits -2, 1260 becomes
    // 1300. Halves go up, so -2.5 with digits 0 gives -2.
    return std::floor(f * value + 0.5) / f;
}

bool TrackerLowLevel::IsPositionStable(double& seconds, double& tolerance) {
    if (!GetTkrStatus().started || !GetTkrStatus().validDistance || stopFlag)
        return false;
    if (IsTotalStation() && !IsTrackingOn())
        ToggleTracking(true);
    StableReference& reference = Reference();
    if (!reference.set)
        reference.set = FastPollPosition(reference.dhv, false);
    // Tolerance is a distance in metres, so positions are compared as Cartesian points. The
    // reference stays fixed during the wait, so slow drift adds up against it.
    Vector referenceXYZ = reference.dhv.RTPtoXYZ();
    quint32 windowStart = Clock::GetTickCount();
    const double windowMs = seconds * 1000.0;
    while (true) {
        WaitStep(true);
        if (stopFlag || !GetTkrStatus().validDistance)
            return false;
        Vector polled;
        if (!FastPollPosition(polled, false)) {
            // A failed poll proves nothing about stability, so the full time starts again. There
            // is no overall time limit: repeated failures keep the loop going until a stop or the
            // loss of a valid distance.
            windowStart = Clock::GetTickCount();
            continue;
        }
        if (stopFlag || !GetTkrStatus().validDistance)
            return false;
        if (polled.RTPtoXYZ().Distance(referenceXYZ) > tolerance) {
            // The new place becomes the reference for the next call. With a tolerance of 0.001, a
            // shift of 0.002 gives false now, and a later call can succeed if the target rests
            // there.
            reference.dhv = polled;
            reference.set = true;
            TkrData observation;
            observation.dhv = polled;
            observation.Setxyz();
            SendPosUpdate(observation, true, true);
            return false;
        }
        if (Elapsed(windowStart) >= windowMs)
            return true;
    }
}

// True means that no move was seen. False covers a move, a stop and a failed poll alike, so the
// caller cannot tell them apart from the result.
bool TrackerLowLevel::WaitForMove(double& seconds, double& tolerance) {
    if (!GetTkrStatus().started || stopFlag)
        return false;
    Vector start;
    if (!PollPosition(start, true))
        return false;
    const quint32 windowStart = Clock::GetTickCount();
    const double windowMs = seconds * 1000.0;
    while (true) {
        WaitStep(true);
        if (stopFlag)
            return false;
        // Without a position nobody can tell the angles stayed put.
        Vector current;
        if (!PollPosition(current, true))
            return false;
        // A move either way counts, and a still head whose horizontal angle
        // jitters across 0/360 does not move.
        const double horizontal = AngleDifference(current.y, start.y);
        // Only the two angles count; a change in distance, current.x, is ignored. Both are
        // compared with the start and not with the previous poll, so small steps in one direction
        // add up.
        const double vertical = current.z - start.z;
        if (std::abs(horizontal) > tolerance || std::abs(vertical) > tolerance)
            return false;
        if (Elapsed(windowStart) >= windowMs)
            return true;
    }
}
