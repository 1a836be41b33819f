#pragma once
// The simulated LMF tracker behind the component's objects, and the script
// that tests use to place targets, break the beam, make calls fail, deliver
// measurements and read back what the callers did.
//
// "at500simulator", "AT960Simulator", "ats800simulator" and "ats600simulator"
// name a default tracker of that model; any other address connects only to a
// tracker a test registered for it.
#include "vendor/lmf/connectionpoints.h"
#include "vendor/lmf/lmfobjects.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace lmf {

namespace sim {
class TriggeredList;
}

enum class SimModel { AT500, AT9x0, AtsL, Ats600 };

// A scan point to deliver: where it lies (degrees, metres), its place in the
// scan, its two signal values and its flag.
struct SimScanPoint {
    double horizontalAngle = 0, verticalAngle = 90, distance = 1;
    qint32 stripe = 0, region = 1;
    double firstSignal = 0, secondSignal = 0;
    qint32 flag = 0;
};

// A feature the tracker reports: centre (degrees, metres), metres for the
// sizes; `first` is a circle's normal or a slot's first axis.
struct SimFeature {
    enum Kind { Circle, Sphere, Slot, Point };
    Kind kind = Circle;
    QString name;
    double horizontalAngle = 0, verticalAngle = 90, distance = 1;
    double diameter = 0, firstLength = 0, secondLength = 0;
    double first[3] = {0, 0, 1}, second[3] = {1, 0, 0};
    // Points delivered with the feature, spread around its centre.
    int points = 0;
};

// A result given exactly: its kind, where it lies (degrees, metres), a 6D
// kind's orientation (degrees), a streamed kind's time stamp, a stationary
// kind's standard deviations (metres, degrees) and RMS error (metres), and
// the flag of its result state. Delivered in the units chosen.
struct SimResult {
    enum Kind { Point3D, Point6D, Stream3D, Stream6D };
    Kind kind = Stream3D;
    double horizontalAngle = 0, verticalAngle = 90, distance = 1;
    double orientation[3] = {0, 0, 0};
    DATE time = 0;
    double distanceDeviation = 1e-6, horizontalDeviation = 1e-6, verticalDeviation = 1e-6;
    double rmsError = 1e-6;
    qint32 stateFlag = 0;
};

// A triggered point given exactly: its angles in degrees (delivered in
// radians, as triggered points always are), distance in metres, time stamp
// and quaternion (scalar first). A null point stands for an empty entry of
// the collection.
struct SimTriggeredPoint {
    double horizontalAngle = 0, verticalAngle = 90, distance = 1;
    DATE time = 0;
    double quaternion[4] = {1, 0, 0, 0};
    bool null = false;
};

// Targets beside reflectors and probes.
enum class SimTargetKind { Surface, Sphere, PlainScan, ValueScan, CameraScan };

// How a scripted failure reaches the caller.
enum class SimFailure {
    ComError,      // LmfComError with the given result code
    LmfException,  // LmfPtr<ILmfExceptionCOM> with the given LMF number
    NullException, // an empty LmfPtr<ILmfExceptionCOM>
    Other,         // std::runtime_error
};

struct SimState;

class SimTracker {
public:
    // The tracker that answers the address: a registered one, else the
    // default tracker of a simulator name (made on first use), else null.
    static std::shared_ptr<SimTracker> Find(const QString& address);
    static std::shared_ptr<SimTracker> Register(const QString& address, SimModel model);
    // Forgets registrations and default trackers; objects already handed out
    // stay usable but reach no tracker the finder lists.
    static void ResetAll();
    // The next CreateConnection or CreateTrackerFinder gives null.
    static void FailNextCreation();

    explicit SimTracker(SimModel model, QString address);
    ~SimTracker();
    SimTracker(const SimTracker&) = delete;
    SimTracker& operator=(const SimTracker&) = delete;

    SimModel Model() const;
    QString Address() const;
    // The tracker object a Connect returns.
    LmfPtr<LmfTracker> Tracker() const;
    bool IsConnected() const;

    // Identity and state.
    void SetIdentity(const QString& name, const QString& serialNumber, const QString& productName);
    void SetFirmware(const QString& installed, const QString& expected, bool compatible);
    void SetQuickReleaseClosed(bool closed);
    void SetInitialized(bool initialized);
    void SetLaserWarmedUp(bool warmedUp);
    // Milliseconds a command takes: "Initialize", "GoHomePosition", "PositionTo",
    // "GetDirection", "TargetSearch", "GetInclinationToGravity", "ChangeFace",
    // "StationaryPrecise", "StationaryStandard", "StationaryFast"; and for the
    // estimated scan times "AreaScanRegion", "LineScanLine", "RingScan"; for
    // the robot behind an AT9x0's I/O Control Box "RobotMoveStart" (from
    // "Robot Go" to leaving its position) and "RobotMove" (to reaching the next).
    void SetDuration(const QString& command, quint32 ms);
    // Limits of a ranged setting, in the base units (metres, milliseconds,
    // Celsius, mmHg, percent): "SeedDistance", "SearchRadius", "SearchTimeout",
    // "ManualTemperature", "ManualPressure", "ManualHumidity", "TemporalPeriod",
    // "SpatialIncrement", "MinimalTimeDelay", "RegionPointSpacing",
    // "RegionLineSpacing", "GrowShrinkWidth", "LinePointSpacing",
    // "LineToLineDistance", "LineWidth".
    void SetLimits(const QString& setting, double min, double max);

    // Targets, probes and compensations.
    void AddReflector(const QString& name, double radius);
    // A target of another kind; `value` is a sphere's diameter (metres) or a
    // valued scan target's parameter.
    void AddScanTarget(const QString& name, SimTargetKind kind, double value = 0);
    // Tips of kind 2 and 3 answer LmfTipType2 and LmfTipType3, of kind 999
    // LmfSelectableTip.
    void AddProbe(const QString& name, const QList<QPair<QString, int>>& tipsAndKinds, int faces);
    // The selected probe's orientation (degrees), in its 6D results and as the
    // quaternion of its triggered points: the rotation Rz(first) Ry(second) Rx(third).
    void SetProbeOrientation(double first, double second, double third);
    void SetCompensations(const QList<QPair<QString, DATE>>& namesAndDates);
    // The value the probe's Status answers (0 unless set); false for a name
    // that is no probe.
    bool SetProbeStatus(const QString& probeName, qint32 value);
    // The probe's product name (its name unless set) and whether it can be
    // selected; false for a name that is no probe.
    bool SetProbeProduct(const QString& probeName, const QString& productName, bool selectable);
    // A tip's diameter and shank diameter (metres; 0: no shank) and whether
    // it can be selected; false when there is no such tip.
    bool SetTipGeometry(const QString& probeName, const QString& tipName, double diameter,
                        double shankDiameter, bool selectable);
    // The probe's selected tip, without an event (an empty name: none);
    // false when there is no such probe or tip.
    bool SetSelectedTip(const QString& probeName, const QString& tipName);

    // The target list as the tracker's operator leaves it: emptied, a
    // selection made without an event (an empty name: none), a target
    // pre-selected (an empty name: none, PreSelected then answers the
    // selected one).
    void ClearTargets();
    void SetSelectedTarget(const QString& name);
    void SetPreSelectedTarget(const QString& name);

    // The target in front of the tracker (degrees, metres) and its motion per
    // second; the head locks on when it is within the search range.
    void PlaceTarget(double horizontalAngle, double verticalAngle, double distance);
    void SetTargetVelocity(double horizontalPerSecond, double verticalPerSecond,
                           double distancePerSecond);
    void SetSearchRange(double degrees);
    void SetNoise(double angleDegrees, double distanceMetres);
    void BreakBeam();
    void RestoreBeam();
    bool IsLocked() const;

    // The next call of `member` ("LmfTracker.Initialize", ...) fails so.
    void FailNext(const QString& member, SimFailure kind, HRESULT hr = E_FAIL, qint32 number = 0);
    // The next command of that name returns but ends by its event with an
    // exception of the LMF number.
    void FailNextCompletion(const QString& command, qint32 number);
    // The next call of `member` that answers an object
    // ("LmfTracker.PositionToTarget", "LmfAreaScanProfile.EstimatedDuration")
    // answers none and does nothing.
    void AnswerNothingNext(const QString& member);
    void FailNextQuery(const IID& iid, HRESULT hr);
    void RefuseNextAdvise(const IID& iid);

    // Streamed results then carry a precise time stamp (LmfTimeStamp) whose
    // fields are the given result flags, or none.
    void SetPreciseTimeStamps(bool on, const QList<qint32>& hoursToMicroseconds = {0, 0, 0, 0, 0});

    // Deliveries and events.
    void DeliverMeasurements(int count, int perEvent);
    void DeliverScanPoints(const QList<SimScanPoint>& points, int perEvent);
    void DeliverFeature(const SimFeature& feature);
    void DeliverTriggeredPoints(int count);
    // TargetPositionChanged with the position where the head looks; `flag` is
    // its scan information's flag.
    void DeliverPosition(qint32 flag = 0);
    // Results given exactly: one MeasurementArrived with all of them, a
    // TargetPositionChanged with one, a TriggeredMeasurementsArrived with all.
    void DeliverResults(const QList<SimResult>& results);
    void DeliverPositionResult(const SimResult& result);
    void DeliverTriggered(const QList<SimTriggeredPoint>& points);
    void PressTrigger(const QString& triggerName, int buttonIndex);
    void SetWeather(double temperature, double pressure, double humidity);
    // Power state 0 is the power source's first, 1 its second.
    void SetBattery(double percent, int powerState = 0);
    void SetSupplyKind(qint32 kind, int powerState = 0);
    // The part-temperature sensor: connected or not, and its reading.
    void SetPartTemperature(double celsius, bool connected);
    void SetInclination(double firstDegrees, double secondDegrees);
    void SetWorkingRangeExceeded(bool exceeded);
    void RaiseError(qint32 number);
    void RaiseWarning(qint32 number);
    void RaiseInformation(const QString& title);
    void CloseCameraDialog();
    // The faces the next face changes answer, in order (any value; 0 is face 1).
    void ScriptFaceChanges(const QList<qint32>& faces);
    // The directions (degrees) the power lock reports instead of the target's.
    void SetTargetDirections(const QList<QPair<double, double>>& directions);
    // The controller's profiles: one taken away by name, or one added at the
    // end that has the name only and is of no kind.
    void RemoveProfile(const QString& name);
    void AddPlainProfile(const QString& name);
    // The I/O Control Box, compatible as the tracker's firmware is (see
    // SetFirmware): the robot program's input, a channel the box
    // lacks, a "Robot Go" value it leaves unwritten (none: every value is
    // taken), the code its next disconnect answers (a failure code throws).
    void SetRobotProgramActive(bool active);
    void RemoveIoChannel(const QString& name);
    void RefuseRobotGo(std::optional<bool> value);
    void SetIoDisconnectCode(HRESULT code);
    bool RobotGo() const;
    bool RobotPositionReached() const;
    // The path GenerateLogFile answers; empty: "<serial>.lmflog" in the
    // temporary folder.
    void SetLogFilePath(const QString& path);
    // Any event of any object this tracker handed out.
    void RaiseEvent(const LmfPtr<LmfUnknown>& source, const IID& iid, int dispid,
                    const EventArgs& args);

    // What callers did, in order: "Interface.Member" per call, "advise {iid}"
    // and "unadvise {iid}"; unit writes also as their values alone.
    QStringList Log() const;
    QList<qint32> UnitWrites() const;
    void ClearLog();
    // Off for timing runs.
    void SetRecording(bool on);

    std::shared_ptr<SimState> State() const { return m_state; }

private:
    // TriggeredMeasurementsArrived with the list from every custom trigger profile.
    void RaiseTriggered(const std::shared_ptr<sim::TriggeredList>& list);

    std::shared_ptr<SimState> m_state;
};

} // namespace lmf
