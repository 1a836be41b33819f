#pragma once
// The simulated tracker's state, shared by every object it hands out.
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/simtracker.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace lmf {

struct SimScriptedFailure {
    SimFailure kind;
    HRESULT hr;
    qint32 number;
};

struct SimTargetPlacement {
    double h = 0, v = 90, d = 0;   // degrees, metres, when placed
    double vh = 0, vv = 0, vd = 0; // per second
    quint32 placedAt = 0;          // tick of placement
    bool present = false;
};

// The per-tracker objects, made once; a new Connect finds them as they were.
struct SimObjects;

struct SimState : std::enable_shared_from_this<SimState> {
    SimModel model = SimModel::AT500;
    QString address;
    QString name, serialNumber, productName;
    QString firmware, expectedFirmware;
    QString logFilePath;
    bool compatible = true;
    bool quickReleaseClosed = true;
    bool connected = false;
    bool initialized = true;
    bool laserWarmedUp = true;
    bool recording = true;
    bool preciseStamps = false;
    // The I/O Control Box and the robot behind it.
    bool ioConnected = false;
    bool robotGo = false, robotProgramActive = true, robotPositionReached = true;
    // The box's channels it lacks, the "Robot Go" value it refuses to take
    // and the code its next disconnect answers.
    QSet<QString> missingIoChannels;
    std::optional<bool> refusedRobotGo;
    HRESULT ioDisconnectCode = S_OK;
    qint32 stampFields[5] = {0, 0, 0, 0, 0};

    qint32 units[7] = {0, 0, 0, 0, 0, 0, 0};
    qint32 dateTimeFormat = 0, orientationFormat = 0;

    QHash<QString, quint32> durations;
    // Scripted limits of ranged settings, by setting name.
    QHash<QString, std::pair<double, double>> limits;
    QHash<QString, std::deque<SimScriptedFailure>> failures;
    // Members whose next call answers no object.
    QSet<QString> answersNothing;
    // The distance the last positioning command asked for, in the unit chosen.
    double commandedDistance = 0.0;
    QHash<QString, std::deque<qint32>> completionFailures;
    QHash<IID, std::deque<HRESULT>> queryFailures;
    QHash<IID, int> refusedAdvises;

    QStringList log;
    QList<qint32> unitWrites;

    // Head and target.
    double headH = 0, headV = 90;
    // A probe's orientation, degrees: first, second, third angle.
    double orientation[3] = {0, 0, 0};
    // The part-temperature sensor, Celsius.
    double partTemperature = 20.0;
    bool partSensorConnected = false;
    SimTargetPlacement target;
    double searchRange = 5.0;
    // How far, in degrees, from a reflector a beam at rest still falls on it
    // and locks.
    double captureRange = 0.01;
    double angleNoise = 0.0002, distanceNoise = 0.000005;
    bool beamBroken = false;
    bool locked = false;
    // The status reads not ready only because the last connection ended.
    bool notReadySinceDisconnect = false;
    // Every point the profile scans have delivered, for a test to compare
    // with what reached the host.
    quint64 scanPointsDelivered = 0;

    std::shared_ptr<SimObjects> objects;
    // Ends the connections of every event source the tracker made.
    std::vector<std::function<void()>> connectionEnders;

    // Records the call, throws a scripted failure of it, and refuses every
    // call while the instrument is not connected.
    void Enter(const char* iface, const char* member);
    // The same for the I/O Control Box, which has a connection of its own.
    void EnterBox(const char* iface, const char* member);
    void Record(const QString& entry);
    // Throws the scripted failure of `key`, if one is waiting.
    void ThrowScripted(const QString& key, const char* iface);
    qint32 TakeCompletionFailure(const QString& command);
    quint32 Duration(const QString& command) const;
    // The scripted limits of a setting, else its own.
    std::pair<double, double> Limits(const QString& setting, double low, double high) const;

    // Unit conversions from metres, degrees, Celsius and mmHg.
    double Length(double metres) const;
    double Angle(double degrees) const;
    double Temperature(double celsius) const;
    double Pressure(double mmHg) const;
    // The clock's local time as an OLE date.
    static DATE Now();

    // The target where it is now; false when there is none.
    bool TargetNow(double& h, double& v, double& d) const;
    // How far apart two directions are, degrees: the horizontal angles
    // differ the shorter way round, so H and H ± 360° are one direction.
    static double DirectionsApart(double h1, double v1, double h2, double v2);
    // Locks when the target is within the search range of the head and the
    // beam reaches it; returns whether it is locked.
    bool TryLock();
    // The same within the given range, degrees.
    bool TryLock(double range);
    double Noise(double amplitude) const;
    // The noise that a uniform draw in [0, 1) gives.
    static double NoiseOf(double uniform, double amplitude) {
        return (uniform * 2.0 - 1.0) * amplitude;
    }
};

// Texts of the LMF numbers the simulator raises.
struct SimErrorText {
    QString title, description, hint;
};
SimErrorText SimErrorTexts(qint32 number, bool* known = nullptr);
LmfPtr<ILmfExceptionCOM> MakeException(qint32 number);

// A numbered message of the simulator with its texts, behind any of the
// interfaces that carry one: an exception, an error, a warning, a
// measurement condition.
template <class Interface> class SimMessage : public Interface {
public:
    explicit SimMessage(qint32 number) : m_number(number), m_text(SimErrorTexts(number)) {}
    qint32 Number() override { return m_number; }
    QString Title() override { return m_text.title; }
    QString Description() override { return m_text.description; }
    QString Hint() override { return m_text.hint; }

private:
    qint32 m_number;
    SimErrorText m_text;
};

} // namespace lmf
