/*
 * Answers the clients' requests from the public settings and passes reports on to them. Each
 * answer is copied into a closure and given to Client::Post, so it runs later on that client's
 * event loop with the values that held when the request came. Apart from Connect without a tracker
 * set up, a request handler returns RDSRC_OK even when the later callback carries an error or is
 * withheld; the configured refusals come from Receive. Reports go through ToAll to the clients
 * attached at that moment.
 */
#include "vendor/rds/rdsservice.h"

#include <QtEndian>
#include <cstring>

namespace Ruvav::Rds::Sim {

namespace {

// Holds the one reference that keeps the running service alive. A caller still holding a pointer
// from Current keeps its old service after Stop or a new Start.
std::shared_ptr<Service>& Running() {
    static std::shared_ptr<Service> service;
    return service;
}

// Copies the bit pattern into an integer so that its byte order can be set. Eight bytes must be
// writable at the target, which needs no alignment; 1.0 becomes 00 00 00 00 00 00 F0 3F.
void PutDouble(char* at, double value) {
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, at);
}

} // namespace

std::shared_ptr<Service> Service::Start() {
    Running() = std::make_shared<Service>();
    return Running();
}

void Service::Stop() {
    Running().reset();
}

std::shared_ptr<Service> Service::Current() {
    return Running();
}

// A second Attach adds no second entry but posts the greeting again. State and boxes are copied
// now, while the observer is looked up when the call runs, so one registered in between still gets
// the boxes.
void Service::Attach(Client* client) {
    if (!m_clients.contains(client))
        m_clients.append(client);
    const int state = serviceState;
    const QList<Wrtl::Box> boxes = wrtlBoxes;
    client->Post([state, boxes](Client& c) {
        c.OnServiceStatus(state, kScannerDisconnected);
        if (c.WrtlObserver())
            c.WrtlObserver()->OnWrtlBoxes(boxes);
    });
}

// The list holds plain pointers, so a client has to be detached before it is destroyed; otherwise
// the next report would post to a dead object.
void Service::Detach(Client* client) {
    m_clients.removeAll(client);
}

// Logging comes before the refusal is looked up, so refused requests are in the log too. onRequest
// also runs before the look-up and can still set the refusal for this very request.
int Service::Receive(const QString& name, const QString& arguments) {
    m_log.append(arguments.isEmpty() ? name : name + QLatin1Char(' ') + arguments);
    if (onRequest)
        onRequest(m_log.last());
    return refusals.value(name, RDSRC_OK);
}

void Service::ToAll(const std::function<void(Client&)>& call) {
    for (Client* client : std::as_const(m_clients))
        client->Post(call);
}

// Without a tracker set up, the failure is the return code itself and no status callback follows.
int Service::Connect(Client& client, const QString&) {
    if (!configuredForTracker)
        return RDSRC_INSTRUMENT_NOT_CONNECTED;
    const int state = serviceState;
    const int scanner = scannerStateOnConnect;
    client.Post([state, scanner](Client& c) { c.OnServiceStatus(state, scanner); });
    return RDSRC_OK;
}

int Service::Disconnect(Client& client) {
    m_measuring = false;
    if (confirmsDisconnect) {
        const int state = serviceState;
        client.Post([state](Client& c) { c.OnServiceStatus(state, kScannerDisconnected); });
    }
    return RDSRC_OK;
}

// An id other than the version's is accepted without an answer, as is the version request while
// versionText is empty.
int Service::RequestResult(Client& client, int resultId) {
    if (resultId != kVersionResultId || versionText.isEmpty())
        return RDSRC_OK;
    QByteArray value;
    switch (versionType) {
    case ValueType::WideText:
        value = WideText(versionText);
        break;
    case ValueType::Integer:
        value.resize(4);
        // Takes the part before the first dot: "6.2" is sent as the four-byte integer 6.
        qToLittleEndian(qint32(versionText.section(QLatin1Char('.'), 0, 0).toInt()), value.data());
        break;
    case ValueType::Double:
        value.resize(8);
        PutDouble(value.data(), versionText.toDouble());
        break;
    case ValueType::FourDoubles: {
        value.resize(32);
        const QStringList parts = versionText.split(QLatin1Char('.'));
        // "6.2" is sent as 6, 2, 0, 0: value(i) gives an empty string past the last part, and that
        // converts to 0.
        for (int i = 0; i < 4; ++i)
            PutDouble(value.data() + 8 * i, parts.value(i).toDouble());
        break;
    }
    case ValueType::LogOnly:
        break;
    }
    const QByteArray chunk = ResultChunk(versionType, value);
    client.Post([resultId, chunk](Client& c) { c.OnResultChunk(resultId, RDSRC_OK, chunk); });
    return RDSRC_OK;
}

int Service::RequestMeasurementStatus(Client& client) {
    if (answersMeasurementStatus) {
        const int code = measurementStatusCode;
        const int state = measurementStatusState;
        client.Post([code, state](Client& c) { c.OnMeasurementStatusAnswer(code, state); });
    }
    return RDSRC_OK;
}

int Service::PositionToTarget(Client& client) {
    if (answersPositionToTarget) {
        const int code = positionToTargetCode;
        client.Post([code](Client& c) { c.OnPositionToTargetAnswer(code); });
    }
    return RDSRC_OK;
}

int Service::RequestScanningProfiles(Client& client) {
    const QStringList list = profiles;
    client.Post([list](Client& c) { c.OnScanningProfiles(RDSRC_OK, list); });
    return RDSRC_OK;
}

// An unknown name is reported in the answer as RDSRC_INVALID_PARAMETER, not in the return code.
// The active profile changes here, before the client hears of it, and stays as it was when the
// answer is withheld.
int Service::SetScanningProfile(Client& client, const QString& name) {
    if (!answersSetProfile)
        return RDSRC_OK;
    const int code = profiles.contains(name) ? setProfileCode : int(RDSRC_INVALID_PARAMETER);
    if (code == RDSRC_OK)
        m_activeProfile = name;
    client.Post([code](Client& c) { c.OnSetProfileAnswer(code); });
    return RDSRC_OK;
}

int Service::RequestPrismPosition(Client& client) {
    const PoseRecord pose = prismPose;
    client.Post([pose](Client& c) { c.OnPose(pose); });
    return RDSRC_OK;
}

int Service::SetMeasuring(bool on) {
    m_measuring = on;
    return RDSRC_OK;
}

int Service::SetPowerLock(bool on) {
    powerLock = on;
    return RDSRC_OK;
}

// Changes the first box at once, before the answer is delivered. With no box in the list the
// configured code is answered all the same.
int Service::SetWrtlChannel(Client& client, int channel) {
    const int code = wrtlSetChannelCode;
    if (code == RDSRC_OK && !wrtlBoxes.isEmpty())
        wrtlBoxes.first().channel = channel;
    client.Post([code](Client& c) {
        if (c.WrtlObserver())
            c.WrtlObserver()->OnWrtlSetChannelAnswer(code);
    });
    return RDSRC_OK;
}

int Service::RequestWrtlBox(Client& client) {
    // A configured error code wins; an empty list turns just a would-be success into
    // RDSRC_DEVICE_NOT_AVAILABLE. The box sent along is then a default one with channel -1.
    const int code = wrtlBoxes.isEmpty() && wrtlGetBoxCode == RDSRC_OK
                         ? int(RDSRC_DEVICE_NOT_AVAILABLE)
                         : wrtlGetBoxCode;
    const Wrtl::Box box = wrtlBoxes.value(0);
    client.Post([code, box](Client& c) {
        if (c.WrtlObserver())
            c.WrtlObserver()->OnWrtlGetBoxAnswer(code, box);
    });
    return RDSRC_OK;
}

// The service state is kept for later Attach, Connect and Disconnect reports; the scanner state is
// passed on but not stored.
void Service::ReportServiceStatus(int state, int scannerState) {
    serviceState = state;
    ToAll([state, scannerState](Client& c) { c.OnServiceStatus(state, scannerState); });
}

void Service::ReportMeasurementState(int state, const MeasurementStateRecord& record) {
    ToAll([state, record](Client& c) { c.OnMeasurementState(state, record); });
}

void Service::ReportPose(const PoseRecord& pose) {
    ToAll([pose](Client& c) { c.OnPose(pose); });
}

void Service::ReportStatusPose(const PoseRecord& pose) {
    ToAll([pose](Client& c) { c.OnStatusPose(pose); });
}

// Summary and chunk travel in one posted call, which keeps the summary directly ahead of its
// chunk. The count is passed on as given, so it has to match the records.
void Service::ReportPointChunk(int count, const QByteArray& records) {
    ToAll([count, records](Client& c) {
        c.OnPointSummary({count});
        c.OnPointChunk(count, records);
    });
}

void Service::ReportScannerButton(const ScannerButtonRecord& record) {
    ToAll([record](Client& c) { c.OnScannerButton(record); });
}

void Service::ReportResult(int resultId, int code, const QByteArray& chunk) {
    ToAll([resultId, code, chunk](Client& c) { c.OnResultChunk(resultId, code, chunk); });
}

void Service::ReportWrtlBoxes() {
    const QList<Wrtl::Box> boxes = wrtlBoxes;
    ToAll([boxes](Client& c) {
        if (c.WrtlObserver())
            c.WrtlObserver()->OnWrtlBoxes(boxes);
    });
}

// The array starts zero-filled, so the bytes outside the coordinates stay 0. Two points give 72
// bytes, with the second point's x at 36 + 12 = 48.
QByteArray Service::PointRecords(const std::vector<std::array<double, 3>>& points) {
    QByteArray bytes(qsizetype(points.size()) * kPointRecordSize, '\0');
    char* record = bytes.data();
    for (const auto& point : points) {
        for (int axis = 0; axis < 3; ++axis)
            PutDouble(record + kPointXOffset + 8 * axis, point[std::size_t(axis)]);
        record += kPointRecordSize;
    }
    return bytes;
}

// The type word fills bytes 0 to 3 and zeros run up to byte 47, so a four-byte integer value makes
// a chunk of 52 bytes.
QByteArray Service::ResultChunk(ValueType type, const QByteArray& value) {
    QByteArray chunk(kResultValueOffset, '\0');
    qToLittleEndian(quint32(type), chunk.data());
    return chunk + value;
}

// Writes UTF-16 units low byte first and ends with a zero unit: "6.2" becomes 36 00 2E 00 32 00 00
// 00.
QByteArray Service::WideText(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        char unit[2];
        qToLittleEndian(quint16(c.unicode()), unit);
        bytes.append(unit, 2);
    }
    return bytes.append(2, '\0');
}

} // namespace Ruvav::Rds::Sim
