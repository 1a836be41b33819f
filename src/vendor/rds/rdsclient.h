#pragma once
// Our stand-in for the scanner service's client kit: a client whose requests
// each answer a return code at once and whose answers and reports come back
// later as virtual callbacks, always from the event loop of the thread that
// made the client, never from inside a request. Behind it stands the
// simulated service of rdsservice.h; docs/rds-kit.md is the contract.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

namespace Ruvav::Rds::Api {

// Return codes of every request and answer; 0 is success.
enum ReturnCode : int {
    RDSRC_OK = 0,
    RDSRC_UNKNOWN_ERROR = 1,
    RDSRC_NOT_CONNECTED = 2,
    RDSRC_EXECUTION_FAILED = 3,
    RDSRC_INVALID_HANDLE = 4,
    RDSRC_INVALID_PARAMETER = 5,
    RDSRC_ALREADY_REGISTERED = 6,
    RDSRC_INTERNAL_ERROR = 7,
    RDSRC_INSTRUMENT_NOT_CONNECTED = 8,
    RDSRC_NOT_IMPLEMENTED = 9,
    RDSRC_NOT_INITIALIZED = 10,
    RDSRC_DEVICE_NOT_AVAILABLE = 15,
    RDSRC_SERVER_NOT_AVAILABLE = 24,
    RDSRC_IN_PROGRESS = 1000,
};

// The service state that means the service is still busy starting up.
constexpr int kServiceBusy = 21;
// Scanner connection states.
constexpr int kScannerDisconnected = 0;
constexpr int kScannerConnected = 1;
// The result id under which the service answers the version request.
constexpr int kVersionResultId = 2015;

// How the value of a result chunk is written (the chunk's first word); the
// value itself starts at byte kResultValueOffset.
enum class ValueType : quint32 {
    WideText = 1,
    Integer = 2,
    Double = 3,
    FourDoubles = 4,
    LogOnly = 5
};
constexpr int kResultValueOffset = 48;
// A point record: x, y, z as little-endian doubles (millimetres) at bytes
// 12, 20 and 28 of 36.
constexpr int kPointRecordSize = 36;
constexpr int kPointXOffset = 12;

// Pose flag bits.
constexpr quint32 kPoseSinglePoint = 1u << 1;
constexpr quint32 kPoseScanStartA = 1u << 26;
constexpr quint32 kPoseScanStartB = 1u << 27;
constexpr quint32 kPoseScanFlush = 1u << 28;
constexpr quint32 kPoseScanStop = 1u << 29;

struct PointSummary {
    int pointCount = 0;
};

// A probe pose: millimetres in the service's frame, the rotation's nine
// values column by column.
struct PoseRecord {
    quint32 flags = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    std::array<double, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::array<quint8, 3> status{};
};

struct MeasurementStateRecord {
    QString name;       // the probe's name
    QString secondName; // "<model>#<serial...>"
    int probeType = 0;
    int faceIndex = 0;
};

struct ScannerButtonRecord {
    int button = 0; // 1 to 4
    bool pressed = false;
};

class Client;

namespace Wrtl {

struct Box {
    int channel = -1;
    QString serial;
};

// The wireless box's reports, in this order.
class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void OnWrtlBoxes(const QList<Box>& boxes) = 0;
    virtual void OnWrtlSetChannelAnswer(int code) = 0;
    virtual void OnWrtlGetBoxAnswer(int code, const Box& box) = 0;
};

} // namespace Wrtl

// Failures inside the kit itself; the default logs nothing and goes on.
class IInternalErrorHandler {
public:
    virtual ~IInternalErrorHandler() = default;
    virtual void OnInternalError(int code, const QString& text);
};

class Client : public IInternalErrorHandler {
public:
    Client();
    ~Client() override;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // ---- Requests: each answers a return code at once --------------------

    int RegisterWrtlObserver(Wrtl::IObserver* observer);
    int Initialize(int mode, void* context, int flags, bool callbacksOnEventLoop);
    int Connect(int kind, int port, int protocol, const QString& address);
    int Disconnect();
    // Asks for a result by id; it arrives as a result chunk.
    int RequestResult(int resultId);
    int RequestMeasurementStatus();
    // Millimetres in the service's frame.
    int PositionToTarget(double x, double y, double z, const QString& targetName);
    int RequestScanningProfiles();
    int SetScanningProfile(const QString& name);
    int RequestPrismPosition();
    int StartMeasurement();
    int StopMeasurement();
    int SetPowerLock(bool on);
    int SetWrtlChannel(int channel, int mode);
    int RequestWrtlBox();

    // ---- Callbacks, in the kit's order -----------------------------------

    virtual void OnPointSummary(const PointSummary& summary);
    virtual void OnReserved1();
    virtual void OnServiceStatus(int serviceState, int scannerState);
    virtual void OnMeasurementState(int state, const MeasurementStateRecord& record);
    virtual void OnToolStatus(int status);
    virtual void OnPose(const PoseRecord& pose);
    virtual void OnMeasurementStatusAnswer(int code, int state);
    virtual void OnScanningProfiles(int code, const QStringList& profiles);
    virtual void OnSetProfileAnswer(int code);
    virtual void OnPositionToTargetAnswer(int code);
    virtual void OnPointChunk(int count, const QByteArray& records);
    virtual void OnReserved2();
    virtual void OnScannerButton(const ScannerButtonRecord& record);
    virtual void OnStatusPose(const PoseRecord& pose);
    virtual void OnResultChunk(int resultId, int code, const QByteArray& chunk);

    // The observer the WRTL reports go to; null until registered.
    Wrtl::IObserver* WrtlObserver() const { return m_observer; }
    // Runs the call later on this client's event loop; dropped when the
    // client is gone by then. The service delivers every callback this way.
    void Post(std::function<void(Client&)> call);

private:
    Wrtl::IObserver* m_observer = nullptr;
    bool m_initialized = false;
    std::unique_ptr<QObject> m_context;
};

} // namespace Ruvav::Rds::Api
