/*
 * Decides how the simulated tracker answers a call and where its target is. Enter and EnterBox
 * record the call, throw the next scripted failure if there is one, and then check the connection.
 * Scripted failures are queues used up from the front, while durations and limits fall back to
 * defaults when none are set. Length, Angle, Temperature and Pressure convert from fixed base
 * units to the chosen ones, and TryLock uses TargetNow to turn the head to a moving target.
 */
#include "vendor/lmf/simstate.h"

#include "framework/clock.h"
#include "ulvo/ulvomath.h"
#include "vendor/lmf/connectionpoints.h"

#include <QTimeZone>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace lmf {

// Gives a text for every number: one not in the table gets a general text with the number in it
// and an empty last field. The caller learns the difference through `known`, which may be null.
SimErrorText SimErrorTexts(qint32 number, bool* known) {
    static const QHash<qint32, SimErrorText> texts = {
        {LmfConditionNumber::NotInitialized,
         {"Not initialized", "The tracker has not been initialized.", "Initialize the tracker."}},
        {LmfConditionNumber::LaserWarmingUp,
         {"Laser warming up", "The laser is not yet ready to measure.", "Wait until it is warm."}},
        {LmfConditionNumber::NoTarget,
         {"No target", "The beam does not reach a target.", "Check the line of sight."}},
        {200060,
         {"Target not found", "No target was found in the search area.",
          "Point the tracker at the target and search again."}},
        {11062, {"Level out of range", "The tracker is not level.", "Level the tracker."}},
        {11063, {"Level not measured", "Level has not been measured.", "Measure level."}},
        {11066, {"Level threshold", "The level threshold was exceeded.", "Check the stand."}},
        {200023, {"Level changed", "The tracker's level has changed.", "Measure level again."}},
        {200037, {"Quick release open", "The quick release was opened.", "Close the release."}},
        // sim::kShapeEdgeEitherWayRound
        {200201,
         {"Scan shape edge ambiguous",
          "An edge of a scan region or line spans more than half a turn as written and more than "
          "a quarter turn the other way round: it could be meant either way.",
          "Split the edge in two."}},
    };
    const auto it = texts.constFind(number);
    if (known)
        *known = it != texts.constEnd();
    if (it != texts.constEnd())
        return *it;
    return {QStringLiteral("Error %1").arg(number),
            QStringLiteral("No description is known for error %1.").arg(number), QString()};
}

// The result is thrown as a smart pointer by value, so handlers have to catch
// LmfPtr<ILmfExceptionCOM>, not a reference to the interface.
LmfPtr<ILmfExceptionCOM> MakeException(qint32 number) {
    return LmfPtr<ILmfExceptionCOM>(std::make_shared<SimMessage<ILmfExceptionCOM>>(number));
}

void SimState::Record(const QString& entry) {
    if (recording)
        log.append(entry);
}

// The key is "interface.member". Each matching call uses up one failure, so with two queued the
// first two calls throw and the third goes through.
void SimState::ThrowScripted(const QString& key, const char* iface) {
    auto it = failures.find(key);
    if (it == failures.end() || it->empty())
        return;
    // Copied because pop_front destroys the entry, and removed before the throw so that it strikes
    // only once.
    const SimScriptedFailure failure = it->front();
    it->pop_front();
    switch (failure.kind) {
    case SimFailure::ComError:
        throw LmfComError(failure.hr, QString::fromLatin1(iface),
                          QStringLiteral("Scripted failure of %1").arg(key));
    case SimFailure::LmfException:
        throw MakeException(failure.number);
    case SimFailure::NullException:
        // Reaches the same handler as a real exception but with a null pointer inside, so the
        // handler has to test it before reading the number.
        throw LmfPtr<ILmfExceptionCOM>();
    case SimFailure::Other:
        throw std::runtime_error(QStringLiteral("Scripted failure of %1").arg(key).toStdString());
    }
}

// The order counts: a call that fails is still recorded, and a scripted failure comes before the
// connection check, so it strikes even when disconnected. Sinks may run inside this call, so state
// read before it can be out of date afterwards.
void SimState::Enter(const char* iface, const char* member) {
    const QString key = QStringLiteral("%1.%2").arg(QLatin1String(iface), QLatin1String(member));
    Record(key);
    ThrowScripted(key, iface);
    if (!connected)
        throw LmfComError(RPC_E_DISCONNECTED, QString::fromLatin1(iface),
                          QStringLiteral("The tracker is not connected."));
    // A call to the tracker waits for its reply, and the events already
    // queued reach their sinks meanwhile.
    DeliverQueuedEvents();
}

// Follows Enter but checks the box's own connection flag, and delivers no queued events.
void SimState::EnterBox(const char* iface, const char* member) {
    const QString key = QStringLiteral("%1.%2").arg(QLatin1String(iface), QLatin1String(member));
    Record(key);
    ThrowScripted(key, iface);
    if (!ioConnected)
        throw LmfComError(RPC_E_DISCONNECTED, QString::fromLatin1(iface),
                          QStringLiteral("The I/O Control Box is not connected."));
}

// Returns the number instead of throwing it, for a command that starts well and fails on
// completion. 0 means no failure.
qint32 SimState::TakeCompletionFailure(const QString& command) {
    auto it = completionFailures.find(command);
    if (it == completionFailures.end() || it->empty())
        return 0;
    const qint32 number = it->front();
    it->pop_front();
    return number;
}

std::pair<double, double> SimState::Limits(const QString& setting, double low, double high) const {
    return limits.value(setting, {low, high});
}

// A duration set for the command wins, even if it is 0; a command in neither table takes 0.
quint32 SimState::Duration(const QString& command) const {
    static const QHash<QString, quint32> defaults = {
        {"Initialize", 3000},    {"GoHomePosition", 2000},    {"PositionTo", 1000},
        {"GetDirection", 50},    {"TargetSearch", 1500},      {"GetInclinationToGravity", 2000},
        {"ChangeFace", 4000},    {"StationaryPrecise", 5000}, {"StationaryStandard", 2000},
        {"StationaryFast", 500}, {"AreaScanRegion", 10000},   {"LineScanLine", 5000},
        {"RingScan", 30000},     {"RobotMoveStart", 500},     {"RobotMove", 2000},
        {"FeatureScan", 8000},
    };
    return durations.value(command, defaults.value(command, 0));
}

double SimState::Length(double metres) const {
    switch (units[0]) {
    case LmfLengthUnit::Millimeter:
        return metres * 1000.0;
    case LmfLengthUnit::Inch:
        return metres * 39.37007874015748;
    case LmfLengthUnit::Foot:
        return metres * 3.280839895013123;
    default:
        return metres;
    }
}

// Has no offset, so it converts spans as well as directions. The scan planning relies on this to
// get a full turn from Angle(360.0), which is 400 in gon.
double SimState::Angle(double degrees) const {
    switch (units[1]) {
    case LmfAngleUnit::Radian:
        return degrees * std::numbers::pi / 180.0;
    case LmfAngleUnit::Gon:
        return degrees * 400.0 / 360.0;
    case LmfAngleUnit::ArcSecond:
        return degrees * 3600.0;
    default:
        return degrees;
    }
}

// For readings only, not for differences, because of the offsets: 20 Celsius gives 68 Fahrenheit
// or 293.15 Kelvin.
double SimState::Temperature(double celsius) const {
    switch (units[2]) {
    case LmfTemperatureUnit::Fahrenheit:
        return celsius * 9.0 / 5.0 + 32.0;
    case LmfTemperatureUnit::Kelvin:
        return celsius + 273.15;
    default:
        return celsius;
    }
}

// 760 mmHg gives 1013.25 hPa or about 29.92 inHg.
double SimState::Pressure(double mmHg) const {
    switch (units[3]) {
    case LmfPressureUnit::HectoPascal:
        return mmHg * 1.3332236842;
    case LmfPressureUnit::InchHg:
        return mmHg / 25.4;
    default:
        return mmHg;
    }
}

// The whole part counts days and the fraction is the time of day, so 43,200,000 ms gives 25569.5.
DATE SimState::Now() {
    // Local milliseconds since 1970 plus the days from the OLE epoch to 1970.
    return double(Clock::CurrentLocalMSecs()) / 86400000.0 + 25569.0;
}

// When there is no target it returns false and leaves h, v and d untouched.
bool SimState::TargetNow(double& h, double& v, double& d) const {
    if (!target.present)
        return false;
    // The unsigned 32-bit difference stays right when the tick count wraps after placedAt. With vh
    // at 0.5, 2000 ticks move h by 1.
    const double seconds = double(quint32(Clock::GetTickCount() - target.placedAt)) / 1000.0;
    h = target.h + target.vh * seconds;
    v = target.v + target.vv * seconds;
    d = target.d + target.vd * seconds;
    return true;
}

// Treats the two angle differences as sides of a flat right triangle: 3 and 4 apart gives 5.
double SimState::DirectionsApart(double h1, double v1, double h2, double v2) {
    return std::hypot(AngleDifference(h1, h2), v1 - v2);
}

bool SimState::TryLock() {
    return TryLock(searchRange);
}

bool SimState::TryLock(double range) {
    double h = 0, v = 0, d = 0;
    // TargetNow has to stand before DirectionsApart, which reads the h and v it fills in. A failed
    // try clears the lock but leaves the head where it was. A successful one moves the head onto
    // the target, so the next try measures the range from there and repeated calls can follow a
    // moving target.
    locked = !beamBroken && TargetNow(h, v, d) && DirectionsApart(h, v, headH, headV) <= range;
    if (locked) {
        headH = h;
        headV = v;
    }
    return locked;
}

// Leaves the state unchanged, but each call takes a new draw from RandomSource.
double SimState::Noise(double amplitude) const {
    return NoiseOf(RandomSource::Uniform(), amplitude);
}

} // namespace lmf
