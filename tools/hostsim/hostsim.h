#pragma once
// The host emulator's core: listens for the instrument program, answers its
// sign-on, runs a script of packets and waits, answers the instrument's asks,
// prints every packet and keeps the tally for the summary. Event-driven: it
// never waits itself, so tests and benchmarks run it in their own process.
// A script may repeat its lines, pause on the program's clock, count what the
// instrument delivered, and let the instrument go and come back (a long
// session of many sign-ons).
#include "framework/object.h"
#include "framework/types.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <memory>

class QuickSock;

struct HostSimOptions {
    quint16 port = 0; // 0: a free port
    WORD code = 0;    // the host instrument-type code of the acknowledgement
    WORD number = 0;
    QString text1;
    QString text2;
    QString collection;
    int arrayIndex = 0;
    QString fullName;
    bool json = false;
    // Prints no packet lines, only the session's events, the summary and the
    // counts of what the instrument sent.
    bool quiet = false;
    // How long a wait of the script may take.
    double timeoutSeconds = 10.0;
    bool heartbeat = true;
};

class HostSim : public QObject {
    Q_OBJECT
public:
    using Output = std::function<void(const QString& line)>;

    HostSim(HostSimOptions options, Output output);
    ~HostSim() override;

    bool Listen(QString* error);
    quint16 Port() const { return m_server.serverPort(); }

    // Takes the script; false with "line n: reason" when a line is not a
    // packet or command. Without a script the session runs until the
    // instrument closes. A script that ends with "hold" keeps the session:
    // the next script loaded goes on with it.
    bool LoadScript(const QStringList& lines, QString* error);

    // Sends one packet at once (a script line's packet); requests are
    // numbered when they carry no number.
    bool Send(const QString& line, QString* error);
    // The same for a packet built in code: a text line of many megabytes
    // costs more to read than its frame costs to send.
    bool Send(CObject& packet, QString* error);
    // From now on the instrument's packets of class ask are answered with
    // the packet of this line.
    bool SetAnswer(const QString& ask, const QString& line, QString* error);
    void SendHeartbeat();
    void SetHeartbeat(bool on);
    void CloseConnection();

    bool IsConnected() const;
    bool IsReady() const { return m_ready; }
    // The instrument told the host its interface is ready (VXIPInterfaceReady).
    bool IsInterfaceReady() const { return m_interfaceReady; }
    // The host asked the instrument to close (VXIPCloseRequest sent).
    bool CloseRequested() const { return m_closeRequested; }
    bool IsFinished() const { return m_finished; }
    // The script has reached its "hold".
    bool IsHeld() const { return m_held; }
    // How many times an instrument connected.
    int Connections() const { return m_connections; }

    // What the instrument delivered, by kind: the data items of its
    // measurement packets, the points of its clouds and of its stripe
    // clouds, and its updates while a measurement request was open.
    enum class Delivery { points, cloudPoints, stripePoints, updates };
    quint64 Delivered(Delivery kind) const { return m_delivered[int(kind)]; }

    // The tally.
    int Completions(int code) const { return m_completions.value(code); }
    QMap<quint32, QString> OpenRequests() const { return m_open; }
    int UnsolicitedCompletions() const { return m_unsolicited; }
    int FailedExpectations() const { return m_failedExpectations; }
    QStringList Summary() const;
    // Packets the instrument sent, by class, and the points they measured.
    int PacketsReceived(const QString& className) const { return m_received.value(className); }
    qint64 PointsReceived() const { return m_pointsReceived; }
    // 0 when every expectation held, 1 when one failed, 2 when the script
    // could not run to its end.
    int ExitCode() const;

    // The readable or JSON line of a packet, with its direction.
    static QString Line(const CObject& packet, bool fromInstrument, bool json);

signals:
    void finished();
    void packetReceived(const QString& className);

private:
    struct Command {
        enum Kind {
            send,
            waitReady,
            waitInterface,
            expectCompletion,
            answer,
            close,
            repeat,
            end,
            pause,
            expectDelivered,
            drop,
            waitClosed,
            hold
        } kind;
        int lineNumber;
        QString text;        // the packet line
        QString ask;         // answer: the ask's class
        int code = 0;        // expectCompletion: the code expected
        quint32 request = 0; // and of which request; 0 for the last one sent
        // repeat: the count; expectDelivered: the count and its kind
        // (Delivery); pause: milliseconds.
        quint64 count = 0;
        int delivery = 0;
        // expectDelivered: more than the count may arrive.
        bool atLeast = false;
        int jump = 0; // repeat: the index after its end; end: its repeat's
    };
    struct Loop {
        int body;         // the first command of the body
        quint64 left = 0; // passes still to run after this one
    };

    void OnNewConnection();
    void OnPacket(std::unique_ptr<CObject> packet);
    void OnLinkLost();
    void Step();
    void OnWaitTimedOut();
    // Starts the wait's time-out once; the command stays current.
    void StartWait();
    // The instrument's link has gone where the script lets it go.
    bool LinkMayEnd() const;
    void ForgetLink();
    void CountDelivery(const CObject& packet);
    void Fail(const QString& text);
    void Finish();
    void Print(const CObject& packet, bool fromInstrument);
    bool SendPacket(CObject& packet);

    HostSimOptions m_options;
    Output m_output;
    QTcpServer m_server;
    std::unique_ptr<QuickSock> m_sock;
    QTimer m_heartbeatTimer;
    QTimer m_waitTimer;
    QTimer m_pauseTimer;
    bool m_pausing = false;
    quint32 m_pauseStart = 0;
    // Sockets of links that ended, freed when the next one comes (a socket
    // is never freed from inside its own callback).
    std::unique_ptr<QuickSock> m_goneSock;
    bool m_linkGone = false;
    bool m_everConnected = false;
    bool m_held = false;
    int m_connections = 0;
    QList<Loop> m_loops;
    quint64 m_delivered[4] = {0, 0, 0, 0};
    // The counts at the last expectation of each kind.
    quint64 m_deliveredMark[4] = {0, 0, 0, 0};
    std::uint32_t m_heartbeatSequence = 0;

    QList<Command> m_script;
    bool m_hasScript = false;
    int m_pc = 0;
    bool m_waiting = false;
    bool m_scriptBroken = false;
    // A step is running: a send waits for the instrument to take a large
    // frame, and what arrives meanwhile must not step the script again.
    bool m_stepping = false;
    QHash<QString, QString> m_answers;

    bool m_ready = false;
    bool m_interfaceReady = false;
    bool m_closeRequested = false;
    bool m_finished = false;
    quint32 m_nextRequest = 1;
    quint32 m_lastRequest = 0;
    QMap<quint32, QString> m_open;
    QHash<quint32, int> m_completedCodes;
    QHash<int, int> m_completions;
    int m_unsolicited = 0;
    int m_failedExpectations = 0;
    QHash<QString, int> m_received;
    qint64 m_pointsReceived = 0;
};
