// The total station's line link over TCP (GeoCOM at port 1212) over a
// sequence of steps the input chooses, as the driver uses it: request cycles
// (the queue cleared, the request written, a reply that comes in time or
// not at all, the queue cleared again), lines the station sends by itself
// or too late, the line receiver taking what is queued, the link closed and
// opened again, and the station hanging up. Every line read must be the one
// the model of the link's lines owes; the station must receive each request
// as its bytes and one zero byte; each reply is split and its fields read as
// the driver reads them, each line the receiver takes is read as a GSI
// line, and no number read is other than finite.
#include "fuzzapp.h"
#include "fuzztarget.h"
#include "kestrane/devices/serialmanager.h"
#include "kestrane/drivers/totalstation/geocomcodec.h"
#include "kestrane/drivers/totalstation/ruvavgsiprocessor.h"
#include "tcplinepeer.h"

#include <QString>
#include <QTcpSocket>
#include <cmath>

using namespace TcpLinePeer;

namespace {

Peer* station = nullptr;

// Real time-outs and new TCP connections are the slow steps: a few per
// input. Every connection starts the link alike (no pending text), so three
// reach what a new one does after lines, unfinished lines and hang-ups;
// an input's later connection steps do nothing.
constexpr int kMostTimeOuts = 2;
constexpr int kMostConnections = 3;

QString Request(std::uint8_t pick) {
    switch (pick % 8) {
    case 0:
        return GeoCom::Angles();
    case 1:
        return GeoCom::Battery();
    case 2:
        return GeoCom::SimpleMeasurement(500, 1);
    case 3:
        return GeoCom::DeviceConfiguration();
    case 4:
        return GeoCom::InstrumentName();
    case 5:
        return GeoCom::PrismDefinition(3);
    case 6:
        return GeoCom::StationCoordinates();
    default:
        return GeoCom::StarR();
    }
}

// The reply as the driver reads it.
void ReadReply(const QString& request, const QString& line) {
    QString fields;
    int returnCode = 0;
    if (!GeoCom::ParseReply(line, fields, returnCode))
        return;
    GeoCom::FitsRequest(GeoCom::RpcOf(request), returnCode, fields);
    GeoCom::TextOfReturnCode(returnCode);
    GeoCom::FieldReader reader(fields);
    double real = 0.0;
    int integer = 0;
    QString text;
    while (reader.NextReal(real) && reader.NextInt(integer) && reader.NextText(text))
        Check(std::isfinite(real));
}

// A line the receiver takes, as the driver reads it.
void ReadGsi(const QString& line) {
    RuvavGSIProcessor::GSINameVector names;
    if (!RuvavGSIProcessor::ProcessGSI(line, names))
        return;
    double horizontal = 0.0;
    double vertical = 0.0;
    double distance = 0.0;
    if (RuvavGSIProcessor::Measurement(names, horizontal, vertical, distance))
        Check(std::isfinite(horizontal) && std::isfinite(vertical) && std::isfinite(distance));
}

class Run {
public:
    Run() : m_socket(*m_link.socket->findChild<QTcpSocket*>()) {
        m_link.terminators = QByteArray("\n");
        m_link.SetNetworkAddress(QStringLiteral("127.0.0.1"), station->Port());
    }

    void Step(Input& input) {
        switch (input.Byte() % 6) {
        case 0: // closed, if open, and opened again
            if (m_connections++ >= kMostConnections)
                break;
            m_link.Disconnect();
            Check(m_link.Connect() == 1);
            station->Accept(m_socket);
            m_model.DropPending();
            break;
        case 1:
            RequestCycle(input);
            break;
        case 2: { // a line the station sends by itself, or a late reply
            const QByteArray bytes = input.Run();
            if (station->Connected() && !bytes.isEmpty()) {
                station->Send(bytes, m_socket);
                m_model.Arrive(bytes);
            }
            break;
        }
        case 3: // the line receiver takes what is queued
            while (m_link.GetLineCount() > 0) {
                QString line;
                Check(!m_model.lines.isEmpty() && m_link.PopLine(line) == 1);
                Check(line == QString::fromLatin1(m_model.lines.takeFirst()));
                ReadGsi(line);
            }
            break;
        case 4:
            m_link.Disconnect();
            station->Drop();
            m_model.DropPending();
            break;
        case 5:
            if (station->Connected())
                station->HangUp(m_socket);
            break;
        }
        Check(m_link.GetLineCount() == (m_link.connected ? m_model.lines.size() : 0));
    }

private:
    int Cleared() {
        const int count = m_link.connected ? int(m_model.lines.size()) : -1;
        if (m_link.connected)
            m_model.lines.clear();
        return count;
    }

    void RequestCycle(Input& input) {
        const QString request = Request(input.Byte());
        const bool replies = input.Byte() % 2 == 0;
        const QByteArray reply = input.Run();
        m_link.hookSuspended = 1;
        Check(m_link.ClearLines() == Cleared());
        const bool open = m_link.connected && m_socket.state() == QAbstractSocket::ConnectedState;
        // A request starts from an empty line: the unended one goes.
        if (m_link.connected)
            m_model.DropPending();
        Check(m_link.Write(request) == open);
        if (open)
            Check(station->Received(request.size() + 1) == request.toLatin1() + '\0');
        float seconds = 5.0f;
        if (replies && station->Connected() && !reply.isEmpty()) {
            LineModel after = m_model;
            after.Arrive(reply);
            if (after.lines.isEmpty())
                station->Send(reply, m_socket);
            else
                station->Write(reply);
            m_model = after;
        }
        if (m_model.lines.isEmpty())
            seconds = m_timeOuts++ < kMostTimeOuts ? 0.001f : 0.0f;
        QString line;
        const bool got = m_link.ReadLine(line, seconds) == 1;
        Check(got == (m_link.connected && !m_model.lines.isEmpty()));
        if (got)
            Check(line == QString::fromLatin1(m_model.lines.takeFirst()));
        m_link.hookSuspended = 0;
        Check(m_link.ClearLines() == Cleared());
        ReadReply(request, line);
    }

    // The total station's line link: LF its one terminator; over TCP its
    // line receiver never runs.
    SerialManager m_link;
    QTcpSocket& m_socket;
    LineModel m_model;
    int m_timeOuts = 0;
    int m_connections = 0;
};

} // namespace

FUZZ_INITIALIZE(GeoComLinkFuzz) {
    FuzzApp::Start(argc, argv);
    if (!station)
        station = new Peer;
    return 0;
}

FUZZ_TEST_ONE_INPUT(GeoComLinkFuzz) {
    Input input(data, size);
    // The station of the last input's link is gone with it.
    station->Drop();
    Run run;
    while (!input.AtEnd())
        run.Step(input);
    return 0;
}
