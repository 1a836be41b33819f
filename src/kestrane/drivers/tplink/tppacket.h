#pragma once
// What a TP-Link controller sends: reply, measurement and error packets,
// each received as one message and held as a zero-filled 17,000-byte block
// with the count of bytes that arrived. A packet's name is its text (up to
// the first 0 byte) before the first '/', or when it has none before the
// first ':'. The decoders are pure: they read values at the layout's fixed
// positions and never past the received bytes. A reply shorter than its
// last field, or one carrying a number that is not finite, is refused: it
// decodes to nothing, and the driver ends its wait as failed.
#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

inline constexpr int kTPPacketSize = 17000;

struct TPPacket {
    std::array<char, kTPPacketSize> bytes{};
    int received = 0;
};

namespace TPReply {

// The class a reply name selects; 0 is a plain acknowledgement.
enum Class {
    classAcknowledgement = 0,
    classMeasurement = 1,
    classGoodNews = 26,
    classPositioning = 101,
    classVelocityDrive = 102,
    classStatus = 105,
    classChangeFace = 106,
    classLanCheck = 202,
    classGetTime = 210,
    classPosition = 301,
    classHardwareConfig = 401,
    classNivel = 501,
    classBoot = 601,
    classCalibration = 602,
};

// The packet's text up to its first 0 byte, within the received bytes.
QByteArray Text(const TPPacket& packet);
// Empty when the text has neither '/' nor ':'.
QByteArray Name(const TPPacket& packet);
// The class of a name, compared exactly; any name not listed is 0.
int Classify(const QByteArray& name);
// The shortest name of a reply the driver reads ("MEAS"): a message shorter
// than it is no reply.
inline constexpr int kShortestName = 4;
// Whether the text holds "ERROR".
bool IsError(const TPPacket& packet);
// The controller error code: a 32-bit integer 6 bytes after the 'E' of
// "ERROR"; 0 when it is not a whole within the received bytes.
qint32 ErrorCode(const TPPacket& packet);

// "T_STATUS".
struct Status {
    qint32 trackingState = 0; // 4 = tracking
    bool onRetro = false;
    bool validDistance = false;
    bool started = false;
    bool calibrationSet = false;
    bool motorsOn = false;
    bool encoderError = false;
    qint32 laserState = 0; // 2 = warmed up
};
// Each reply's bytes up to the end of its last field.
inline constexpr int kStatusSize = 39;
std::optional<Status> DecodeStatus(const TPPacket& packet);

// "D_HWCFG": the raw numbers; revisions are times 100.
struct HardwareConfig {
    qint32 serialNumber = 0;
    qint32 controllerType = 0; // low byte of the second field
    qint32 processorType = 0;  // its second byte
    qint32 clockMHz = 0;       // its high 16 bits
    qint32 sensorType = 0;
    qint32 bootDriverRevision = 0;
    qint32 trackerFirmwareRevision = 0;
    qint32 laserFirmwareRevision = 0;
    qint32 admFirmwareRevision = 0;
    qint32 admSerialNumber = 0;
    qint32 camera = 0;
    qint32 nivelFirmwareRevision = 0;
    qint32 nivelSerialNumber = 0;
};
inline constexpr int kHardwareConfigSize = 62;
std::optional<HardwareConfig> DecodeHardwareConfig(const TPPacket& packet);

// The farthest range, in metres, a position may have: the LT and LTD
// trackers' beams reach some tens of metres, so a range beyond a kilometre
// was never measured.
inline constexpr double kMostRange = 1000.0;
// Whether a range is a distance the beam travelled: above zero and within
// kMostRange. The one rule for every position the controller sends.
bool PossibleRange(double range);

// "M_GET": angles in radians, range in metres. A range of 0 or below is the
// head's direction without a distance (the beam is off the reflector), read
// as range 0. Refused when a value is not finite or a range above 0 is not
// possible, as a sample's.
struct Position {
    double horizontal = 0;
    double vertical = 0;
    double range = 0;
};
inline constexpr int kPositionSize = 32;
std::optional<Position> DecodePosition(const TPPacket& packet);

// "M_NIVEL": tilts in radians.
struct Nivel {
    qint32 state = 0; // 0 accurate, 1 out of range but usable, 2 no data
    double x = 0;
    double y = 0;
    double temperature = 0;
};
inline constexpr int kNivelSize = 39;
std::optional<Nivel> DecodeNivel(const TPPacket& packet);

// One point record of a "MEAS" packet.
struct MeasRecord {
    char kind = 0; // '0' a point, '4' the end of the data
    double horizontal = 0;
    double vertical = 0;
    double range = 0;
};
inline constexpr int kMeasCountOffset = 10;
inline constexpr int kMeasFirstRecord = 15;
inline constexpr int kMeasRecordSize = 33;
// The records the count announces, as far as the received bytes hold them
// (a record is there when its kind, angles and range arrived); a record
// whose angles or range are not finite, or a point whose range is not
// possible, is left out.
void DecodeMeas(const TPPacket& packet, std::vector<MeasRecord>& records);

} // namespace TPReply
