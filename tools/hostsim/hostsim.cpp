#include "hostsim.h"

#include "ulvo/hostlink/packet.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/packettext.h"
#include "ulvo/hostlink/quicksock.h"

#include <QRegularExpression>

HostSim::HostSim(HostSimOptions options, Output output)
    : m_options(std::move(options)), m_output(std::move(output)) {
    connect(&m_server, &QTcpServer::newConnection, this, &HostSim::OnNewConnection);
    m_heartbeatTimer.setInterval(1000);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &HostSim::SendHeartbeat);
    m_waitTimer.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, &HostSim::OnWaitTimedOut);
}

HostSim::~HostSim() = default;

bool HostSim::Listen(QString* error) {
    if (m_server.listen(QHostAddress::LocalHost, m_options.port))
        return true;
    if (error)
        *error = m_server.errorString();
    return false;
}

bool HostSim::LoadScript(const QStringList& lines, QString* error) {
    static const QRegularExpression expectPattern(
        QStringLiteral("^expect\\s+completion\\s+(\\d+)(?:\\s+#(\\d+))?$"));
    static const QRegularExpression answerPattern(QStringLiteral("^answer\\s+(\\S+)\\s+(.+)$"));
    QList<Command> script;
    for (int i = 0; i < lines.size(); ++i) {
        const QString text = lines[i].trimmed();
        const int lineNumber = i + 1;
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const auto refuse = [&](const QString& reason) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(reason);
            return false;
        };
        if (text == QStringLiteral("wait ready")) {
            script.append({Command::waitReady, lineNumber, {}, {}});
        } else if (text == QStringLiteral("wait interface")) {
            script.append({Command::waitInterface, lineNumber, {}, {}});
        } else if (text == QStringLiteral("close")) {
            script.append({Command::close, lineNumber, {}, {}});
        } else if (const auto m = expectPattern.match(text); m.hasMatch()) {
            script.append({Command::expectCompletion,
                           lineNumber,
                           {},
                           {},
                           m.captured(1).toInt(),
                           m.captured(2).toUInt()});
        } else if (const auto a = answerPattern.match(text); a.hasMatch()) {
            QString reason;
            if (!PacketRegistry::Find(a.captured(1)))
                return refuse(QStringLiteral("%1 is no packet class").arg(a.captured(1)));
            if (!PacketText::Parse(a.captured(2), &reason))
                return refuse(reason);
            script.append({Command::answer, lineNumber, a.captured(2), a.captured(1)});
        } else {
            QString reason;
            if (!PacketText::Parse(text, &reason))
                return refuse(reason);
            script.append({Command::send, lineNumber, text, {}});
        }
    }
    m_script = script;
    m_hasScript = true;
    m_pc = 0;
    // Loaded during a session: it starts at once.
    Step();
    return true;
}

bool HostSim::IsConnected() const {
    return m_sock && m_sock->IsConnected();
}

void HostSim::OnNewConnection() {
    QTcpSocket* socket = m_server.nextPendingConnection();
    if (!socket)
        return;
    if (m_sock) {
        // One instrument per session.
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_sock = std::make_unique<QuickSock>();
    m_sock->SetPacketHandler([this](std::unique_ptr<CObject> p) { OnPacket(std::move(p)); });
    m_sock->SetLinkLostHandler([this](const QString&) { OnLinkLost(); });
    m_sock->Attach(socket);
    m_output(QStringLiteral("connected"));
    if (m_options.heartbeat)
        m_heartbeatTimer.start();
    Step();
}

QString HostSim::Line(const CObject& packet, bool fromInstrument, bool json) {
    if (json)
        return QStringLiteral("{\"dir\":\"%1\",")
                   .arg(fromInstrument ? QStringLiteral("in") : QStringLiteral("out")) +
               PacketText::Json(packet).mid(1);
    return (fromInstrument ? QStringLiteral("<- ") : QStringLiteral("-> ")) +
           PacketText::Readable(packet);
}

void HostSim::Print(const CObject& packet, bool fromInstrument) {
    if (m_options.quiet)
        return;
    m_output(Line(packet, fromInstrument, m_options.json));
}

bool HostSim::SendPacket(CObject& packet) {
    if (!m_sock || !m_sock->SendPacket(packet))
        return false;
    Print(packet, false);
    return true;
}

bool HostSim::Send(const QString& line, QString* error) {
    std::unique_ptr<CObject> packet = PacketText::Parse(line, error);
    if (!packet)
        return false;
    const PacketClassInfo* info = PacketRegistry::Find(packet->GetRuntimeClass());
    const bool isRequest =
        info->kind == PacketKind::request || info->kind == PacketKind::measurementRequest;
    if (isRequest && !RequestNumberOf(*packet))
        SetRequestNumber(*packet, m_nextRequest);
    const quint32 number = RequestNumberOf(*packet);
    if (number) {
        m_nextRequest = std::max(m_nextRequest, number + 1);
        m_lastRequest = number;
        m_open.insert(number, info->ClassName());
    }
    if (DynamicDowncast<VXIPCloseRequest>(packet.get()))
        m_closeRequested = true;
    if (!SendPacket(*packet)) {
        m_open.remove(number);
        if (error)
            *error = QStringLiteral("not connected");
        return false;
    }
    return true;
}

bool HostSim::SetAnswer(const QString& ask, const QString& line, QString* error) {
    if (!PacketRegistry::Find(ask)) {
        if (error)
            *error = QStringLiteral("%1 is no packet class").arg(ask);
        return false;
    }
    if (!PacketText::Parse(line, error))
        return false;
    m_answers.insert(ask, line);
    return true;
}

void HostSim::SendHeartbeat() {
    VXIPHeartbeat heartbeat;
    heartbeat.sequence = ++m_heartbeatSequence;
    SendPacket(heartbeat);
}

void HostSim::SetHeartbeat(bool on) {
    m_options.heartbeat = on;
    if (on && IsConnected())
        m_heartbeatTimer.start();
    else
        m_heartbeatTimer.stop();
}

void HostSim::CloseConnection() {
    m_heartbeatTimer.stop();
    if (m_sock)
        m_sock->Close();
}

void HostSim::OnPacket(std::unique_ptr<CObject> packet) {
    Print(*packet, true);
    const QString className = packet->GetRuntimeClass()->ClassName();
    m_received[className] += 1;
    if (const auto* measurement = DynamicDowncast<VXIPMeasurement>(packet.get()))
        m_pointsReceived += qint64(measurement->data.size());
    const PacketClassInfo* info = PacketRegistry::Find(packet->GetRuntimeClass());
    if (DynamicDowncast<VXIPSignOn>(packet.get())) {
        VXIPSignOnAcknowledged ack;
        ack.code = m_options.code;
        ack.number = m_options.number;
        ack.text1 = m_options.text1;
        ack.text2 = m_options.text2;
        ack.collection = m_options.collection;
        ack.arrayIndex = m_options.arrayIndex;
        ack.fullName = m_options.fullName;
        SendPacket(ack);
    } else if (const auto* flags = DynamicDowncast<VXIPFlags>(packet.get())) {
        m_ready = m_ready || (flags->flag1 == 5 && flags->flag2 == 1);
    } else if (DynamicDowncast<VXIPInterfaceReady>(packet.get())) {
        m_interfaceReady = true;
    } else if (DynamicDowncast<VXIPProcessCompleted>(packet.get()) ||
               DynamicDowncast<VXIPMeasurementDone>(packet.get())) {
        const auto* done = DynamicDowncast<VXIPProcessCompleted>(packet.get());
        const int code =
            done ? done->code : DynamicDowncast<VXIPMeasurementDone>(packet.get())->code;
        const quint32 number = RequestNumberOf(*packet);
        m_completions[code] += 1;
        if (number && m_open.remove(number))
            m_completedCodes.insert(number, code);
        else
            ++m_unsolicited;
    } else if (m_answers.contains(className) || (info && info->kind == PacketKind::ask)) {
        // An ask without a scripted answer is refused: the same class with
        // its defaults.
        std::unique_ptr<CObject> answer =
            m_answers.contains(className)
                ? PacketText::Parse(m_answers.value(className), nullptr)
                : std::unique_ptr<CObject>(packet->GetRuntimeClass()->CreateObject());
        SendPacket(*answer);
    }
    emit packetReceived(className);
    Step();
}

void HostSim::OnLinkLost() {
    m_heartbeatTimer.stop();
    m_output(QStringLiteral("disconnected"));
    if (m_hasScript && m_pc < m_script.size() && m_script[m_pc].kind != Command::close)
        Fail(QStringLiteral("line %1: the instrument closed the connection")
                 .arg(m_script[m_pc].lineNumber));
    Finish();
}

void HostSim::Step() {
    if (m_finished || !m_hasScript || !m_sock)
        return;
    while (m_pc < m_script.size()) {
        const Command& command = m_script[m_pc];
        switch (command.kind) {
        case Command::send: {
            QString error;
            if (!Send(command.text, &error)) {
                Fail(QStringLiteral("line %1: %2").arg(command.lineNumber).arg(error));
                m_scriptBroken = true;
                Finish();
                return;
            }
            break;
        }
        case Command::answer:
            SetAnswer(command.ask, command.text, nullptr);
            break;
        case Command::waitReady:
        case Command::waitInterface:
            if (!(command.kind == Command::waitReady ? m_ready : m_interfaceReady)) {
                if (!m_waiting) {
                    m_waiting = true;
                    m_waitTimer.start(int(m_options.timeoutSeconds * 1000));
                }
                return;
            }
            break;
        case Command::expectCompletion: {
            const quint32 request = command.request ? command.request : m_lastRequest;
            const auto found = m_completedCodes.constFind(request);
            if (found == m_completedCodes.constEnd()) {
                if (!m_waiting) {
                    m_waiting = true;
                    m_waitTimer.start(int(m_options.timeoutSeconds * 1000));
                }
                return;
            }
            if (*found != command.code)
                Fail(QStringLiteral("line %1: request #%2 completed with %3, expected %4")
                         .arg(command.lineNumber)
                         .arg(request)
                         .arg(*found)
                         .arg(command.code));
            break;
        }
        case Command::close:
            ++m_pc;
            Finish();
            return;
        }
        m_waiting = false;
        m_waitTimer.stop();
        ++m_pc;
    }
    Finish();
}

void HostSim::OnWaitTimedOut() {
    if (m_finished || m_pc >= m_script.size())
        return;
    const Command& command = m_script[m_pc];
    if (command.kind == Command::waitReady)
        Fail(QStringLiteral("line %1: the instrument did not sign on").arg(command.lineNumber));
    else if (command.kind == Command::waitInterface)
        Fail(QStringLiteral("line %1: the instrument's interface did not become ready")
                 .arg(command.lineNumber));
    else
        Fail(QStringLiteral("line %1: no completion of request #%2")
                 .arg(command.lineNumber)
                 .arg(command.request ? command.request : m_lastRequest));
    m_waiting = false;
    ++m_pc;
    Step();
}

void HostSim::Fail(const QString& text) {
    ++m_failedExpectations;
    m_output(QStringLiteral("FAILED %1").arg(text));
}

void HostSim::Finish() {
    if (m_finished)
        return;
    m_finished = true;
    m_waitTimer.stop();
    m_heartbeatTimer.stop();
    if (m_sock)
        m_sock->Close();
    if (m_hasScript && m_pc < m_script.size())
        m_scriptBroken = true;
    for (const QString& line : Summary())
        m_output(line);
    emit finished();
}

QStringList HostSim::Summary() const {
    QStringList open;
    for (auto it = m_open.constBegin(); it != m_open.constEnd(); ++it)
        open.append(QStringLiteral("#%1 %2").arg(it.key()).arg(it.value()));
    QStringList lines{
        QStringLiteral("summary: completions done %1, failed %2, negative %3")
            .arg(m_completions.value(2))
            .arg(m_completions.value(3))
            .arg(m_completions.value(4)),
        QStringLiteral("summary: requests left open %1%2")
            .arg(m_open.size())
            .arg(open.isEmpty()
                     ? QString()
                     : QStringLiteral(" (") + open.join(QStringLiteral(", ")) + QLatin1Char(')')),
        QStringLiteral("summary: unsolicited completions %1").arg(m_unsolicited),
        QStringLiteral("summary: failed expectations %1").arg(m_failedExpectations),
    };
    if (m_options.quiet) {
        QStringList classes = m_received.keys();
        classes.sort();
        QStringList counts;
        for (const QString& name : classes)
            counts.append(QStringLiteral("%1 %2").arg(name).arg(m_received.value(name)));
        lines.append(
            QStringLiteral("summary: packets received %1").arg(counts.join(QStringLiteral(", "))));
        lines.append(QStringLiteral("summary: points measured %1").arg(m_pointsReceived));
    }
    return lines;
}

int HostSim::ExitCode() const {
    if (m_scriptBroken)
        return 2;
    return m_failedExpectations ? 1 : 0;
}
