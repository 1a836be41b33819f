// The TCP side of a serial link over a sequence of steps the input chooses:
// the peer's arrivals, looks for a line, waits that find one or time out,
// texts sent, the queue cleared, the link closed, the peer hanging up, and
// new connections. Every line the link gives must be the one the model of
// its lines owes, and the peer must receive every text as its bytes and one
// zero byte.
#include "fuzzapp.h"
#include "fuzztarget.h"
#include "kestrane/devices/serialsocket.h"
#include "tcplinepeer.h"

#include <QString>
#include <QTcpSocket>

using namespace TcpLinePeer;

namespace {

Peer* peer = nullptr;

// Real time-outs and new TCP connections are the slow steps: a few per
// input. Every connection starts the link alike (no pending text), so three
// reach what a new one does after lines, unfinished lines and hang-ups;
// an input's later connection steps do nothing.
constexpr int kMostTimeOuts = 2;
constexpr int kMostConnections = 3;

// The oldest line, as the link must give it.
void CheckLine(bool got, const QString& line, LineModel& model) {
    Check(got == !model.lines.isEmpty());
    if (got)
        Check(line == QString::fromLatin1(model.lines.takeFirst()));
}

} // namespace

FUZZ_INITIALIZE(SerialSocketFuzz) {
    FuzzApp::Start(argc, argv);
    if (!peer)
        peer = new Peer;
    return 0;
}

FUZZ_TEST_ONE_INPUT(SerialSocketFuzz) {
    Input input(data, size);
    // The peer of the last input's link is gone with it.
    peer->Drop();
    SerialSocket link;
    QTcpSocket& socket = *link.findChild<QTcpSocket*>();
    LineModel model;
    int timeOuts = 0;
    int connections = 0;
    while (!input.AtEnd()) {
        switch (input.Byte() % 9) {
        case 0: // a new connection
            if (connections++ >= kMostConnections)
                break;
            link.StartConnect(QStringLiteral("127.0.0.1"), peer->Port());
            peer->Accept(socket);
            model.DropPending();
            break;
        case 1: { // an arrival
            const QByteArray bytes = input.Run();
            if (peer->Connected() && !bytes.isEmpty()) {
                peer->Send(bytes, socket);
                model.Arrive(bytes);
            }
            break;
        }
        case 2: { // a look
            QString line;
            CheckLine(link.WaitLine(line, 0.0), line, model);
            break;
        }
        case 3: { // a wait, for a line there or in vain
            QString line;
            if (model.lines.isEmpty() && timeOuts++ >= kMostTimeOuts)
                break;
            CheckLine(link.WaitLine(line, model.lines.isEmpty() ? 1.0 : 5000.0), line, model);
            break;
        }
        case 4: { // an arrival that a wait for the first line takes in
            const QByteArray bytes = input.Run();
            LineModel after = model;
            after.Arrive(bytes);
            if (!peer->Connected() || !model.lines.isEmpty() || after.lines.isEmpty())
                break;
            peer->Write(bytes);
            model = after;
            QString line;
            CheckLine(link.WaitLine(line, 5000.0), line, model);
            break;
        }
        case 5: { // a text sent
            const QByteArray text = input.Run();
            const bool connected = socket.state() == QAbstractSocket::ConnectedState;
            Check(link.SendText(QString::fromLatin1(text)) == connected);
            if (connected)
                Check(peer->Received(text.size() + 1) == text + '\0');
            break;
        }
        case 6:
            Check(link.ClearLines() == model.lines.size());
            model.lines.clear();
            Check(link.LineCount() == 0);
            break;
        case 7: // the link closes; the peer's end goes with it
            link.Close();
            peer->Drop();
            model.DropPending();
            break;
        case 8:
            if (peer->Connected())
                peer->HangUp(socket);
            break;
        }
        Check(link.LineCount() == model.lines.size());
    }
    return 0;
}
