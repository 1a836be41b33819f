/*
 * Plays the host end of a packet link on a local TCP server, for one instrument at a time, and
 * runs a line script against it. LoadScript turns the lines into commands, and Step runs them from
 * m_pc until one has to wait. New connections, arriving packets, a lost link and the timers call
 * Step again, which tests the waiting command anew. OnPacket first books readiness, completions
 * and delivered points, so the waits only read that shared state. Finish ends the run once and
 * prints the summary, from which point ExitCode is settled.
 */
#include "hostsim.h"

#include "framework/clock.h"
#include "ulvo/hostlink/packet.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/packettext.h"
#include "ulvo/hostlink/quicksock.h"

#include <QRegularExpression>
#include <QScopedValueRollback>
#include <algorithm>
#include <climits>

HostSim::HostSim(HostSimOptions options, Output output)
    : m_options(std::move(options)), m_output(std::move(output)) {
    connect(&m_server, &QTcpServer::newConnection, this, &HostSim::OnNewConnection);
    m_heartbeatTimer.setInterval(1000);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &HostSim::SendHeartbeat);
    m_waitTimer.setSingleShot(true);
    connect(&m_waitTimer, &QTimer::timeout, this, &HostSim::OnWaitTimedOut);
    // A pause runs on the program's clock; its timer wakes the script when
    // the pause may be over.
    m_pauseTimer.setSingleShot(true);
    // Qt's default timer type may be off by some percent, which would show in long pauses.
    m_pauseTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pauseTimer, &QTimer::timeout, this, &HostSim::Step);
}

HostSim::~HostSim() = default;

// Binds to the loopback address, so only programs on this machine can connect. With port 0 the
// system picks a free port.
bool HostSim::Listen(QString* error) {
    if (m_server.listen(QHostAddress::LocalHost, m_options.port))
        return true;
    if (error)
        *error = m_server.errorString();
    return false;
}

// Checks the whole script before any of it runs. The commands gather in a local list that replaces
// m_script only when each line was good, so a refused script leaves the loaded one and its
// position untouched. The error names the line counted from 1, with blank and comment lines
// included.
bool HostSim::LoadScript(const QStringList& lines, QString* error) {
    static const QRegularExpression expectPattern(
        QStringLiteral("^expect\\s+completion\\s+(\\d+)(?:\\s+#(\\d+))?$"));
    static const QRegularExpression answerPattern(QStringLiteral("^answer\\s+(\\S+)\\s+(.+)$"));
    static const QRegularExpression repeatPattern(QStringLiteral("^repeat\\s+(\\d+)$"));
    // Seconds without sign or exponent: "2", "2.", "2.5" and ".5" all match.
    static const QRegularExpression pausePattern(
        QStringLiteral("^pause\\s+(\\d+(?:\\.\\d*)?|\\.\\d+)$"));
    static const QRegularExpression deliveredPattern(
        QStringLiteral("^expect\\s+(at\\s+least\\s+)?(points|cloud\\s+points|stripe\\s+points|"
                       "updates)\\s+(\\d+)$"));
    QList<Command> script;
    // A stack of the indexes of repeats still without an end, so that an end closes the innermost
    // one.
    QList<int> openRepeats;
    for (int i = 0; i < lines.size(); ++i) {
        const QString text = lines[i].trimmed();
        const int lineNumber = i + 1;
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        // Returns false itself, so a branch can fill the error and leave the load in one
        // statement.
        const auto refuse = [&](const QString& reason) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(reason);
            return false;
        };
        if (text == QStringLiteral("wait ready")) {
            script.append({Command::waitReady, lineNumber, {}, {}});
        } else if (text == QStringLiteral("wait interface")) {
            script.append({Command::waitInterface, lineNumber, {}, {}});
        } else if (text == QStringLiteral("wait closed")) {
            script.append({Command::waitClosed, lineNumber, {}, {}});
        } else if (text == QStringLiteral("close")) {
            script.append({Command::close, lineNumber, {}, {}});
        } else if (text == QStringLiteral("drop")) {
            script.append({Command::drop, lineNumber, {}, {}});
        } else if (text == QStringLiteral("hold")) {
            script.append({Command::hold, lineNumber, {}, {}});
        } else if (const auto r = repeatPattern.match(text); r.hasMatch()) {
            Command command{Command::repeat, lineNumber, {}, {}};
            command.count = r.captured(1).toULongLong();
            openRepeats.append(int(script.size()));
            script.append(command);
        } else if (text == QStringLiteral("end")) {
            if (openRepeats.isEmpty())
                return refuse(QStringLiteral("end without repeat"));
            Command command{Command::end, lineNumber, {}, {}};
            // For the lines repeat, send, end at indexes 0, 1 and 2, the end gets jump 0. The list
            // still holds two commands here, so the repeat gets jump 3, the index behind the end,
            // where a repeat of 0 goes on.
            command.jump = openRepeats.takeLast();
            script[command.jump].jump = int(script.size()) + 1;
            script.append(command);
        } else if (const auto p = pausePattern.match(text); p.hasMatch()) {
            Command command{Command::pause, lineNumber, {}, {}};
            // Kept in whole milliseconds; the 0.5 rounds to the nearest, so "pause 0.0296" gives
            // 30 and not 29.
            command.count = quint64(p.captured(1).toDouble() * 1000.0 + 0.5);
            script.append(command);
        } else if (const auto d = deliveredPattern.match(text); d.hasMatch()) {
            Command command{Command::expectDelivered, lineNumber, {}, {}};
            // Folds the inner white space the pattern allows, so "cloud   points" still equals the
            // kind compared below.
            const QString kind = d.captured(2).simplified();
            command.atLeast = !d.captured(1).isEmpty();
            command.delivery =
                int(kind == QStringLiteral("points")          ? Delivery::points
                    : kind == QStringLiteral("cloud points")  ? Delivery::cloudPoints
                    : kind == QStringLiteral("stripe points") ? Delivery::stripePoints
                                                              : Delivery::updates);
            command.text = kind;
            command.count = d.captured(3).toULongLong();
            script.append(command);
        } else if (const auto m = expectPattern.match(text); m.hasMatch()) {
            // Without a "#number" the capture is empty and converts to 0, which Step takes as the
            // request sent last.
            script.append({Command::expectCompletion,
                           lineNumber,
                           {},
                           {},
                           m.captured(1).toInt(),
                           m.captured(2).toUInt()});
        } else if (const auto a = answerPattern.match(text); a.hasMatch()) {
            QString reason;
            // Both the asked class and the answer text are checked now, because Step drops the
            // result of SetAnswer.
            if (!PacketRegistry::Find(a.captured(1)))
                return refuse(QStringLiteral("%1 is no packet class").arg(a.captured(1)));
            if (!PacketText::Parse(a.captured(2), &reason))
                return refuse(reason);
            script.append({Command::answer, lineNumber, a.captured(2), a.captured(1)});
        } else {
            // Anything that is no command must be packet text. The parsed packet is thrown away
            // and only the text is kept: each pass of a repeat parses it again and so sends a new
            // packet, with its own request number if the text gives none.
            QString reason;
            if (!PacketText::Parse(text, &reason))
                return refuse(reason);
            script.append({Command::send, lineNumber, text, {}});
        }
    }
    if (!openRepeats.isEmpty()) {
        if (error)
            *error = QStringLiteral("line %1: repeat without end")
                         .arg(script[openRepeats.last()].lineNumber);
        return false;
    }
    m_script = script;
    m_hasScript = true;
    // Loading also lifts a "hold", so a held session can go on with the next script over the same
    // link.
    m_held = false;
    m_pc = 0;
    m_loops.clear();
    m_pausing = false;
    m_pauseTimer.stop();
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
    // m_sock stays set after the instrument has closed, until "wait closed" or "drop" gives it up.
    // An instrument that comes back before that is turned away as well.
    if (m_sock) {
        // One instrument per session.
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The previous link object is destroyed only now. ForgetLink can run beneath that object's own
    // packet handler, where destroying it would pull the object away from under its running call.
    m_goneSock.reset();
    m_linkGone = false;
    m_everConnected = true;
    ++m_connections;
    m_sock = std::make_unique<QuickSock>();
    // Both handlers are in place before Attach, so nothing the socket brings from then on is
    // missed.
    m_sock->SetPacketHandler([this](std::unique_ptr<CObject> p) { OnPacket(std::move(p)); });
    m_sock->SetLinkLostHandler([this](const QString&) { OnLinkLost(); });
    m_sock->Attach(socket);
    m_output(QStringLiteral("connected"));
    if (m_options.heartbeat)
        m_heartbeatTimer.start();
    Step();
}

// In JSON the direction goes in as the first field: mid(1) cuts the packet's own opening brace,
// and the rest follows behind the new one.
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

// Prints only what was really sent. Since sending can pump events, a packet that arrives meanwhile
// may be printed ahead of the one going out.
bool HostSim::SendPacket(CObject& packet) {
    if (!m_sock || !m_sock->SendPacket(packet))
        return false;
    Print(packet, false);
    return true;
}

bool HostSim::Send(const QString& line, QString* error) {
    std::unique_ptr<CObject> packet = PacketText::Parse(line, error);
    return packet && Send(*packet, error);
}

// Numbers the packet if it is a request without a number, and books it as open before it is sent.
// The completion may arrive while the send still pumps events, and without the booking it would
// count as unsolicited.
bool HostSim::Send(CObject& packet, QString* error) {
    const PacketClassInfo* info = PacketRegistry::Find(packet.GetRuntimeClass());
    if (!info) {
        if (error)
            *error =
                QStringLiteral("%1 is no packet class").arg(packet.GetRuntimeClass()->ClassName());
        return false;
    }
    const bool isRequest =
        info->kind == PacketKind::request || info->kind == PacketKind::measurementRequest;
    if (isRequest && !RequestNumberOf(packet))
        SetRequestNumber(packet, m_nextRequest);
    // A number given in the text is kept, and the automatic ones go on above the highest seen:
    // after #10 the next is 11, and a later #4 leaves it at 11. Zero means no number, so such a
    // packet is not tracked.
    const quint32 number = RequestNumberOf(packet);
    if (number) {
        m_nextRequest = std::max(m_nextRequest, number + 1);
        m_lastRequest = number;
        m_open.insert(number, info->ClassName());
    }
    if (DynamicDowncast<VXIPCloseRequest>(&packet))
        m_closeRequested = true;
    if (!SendPacket(packet)) {
        // Takes back the booking, or the summary would list a request that never left. For number
        // 0 there is no entry and nothing happens.
        m_open.remove(number);
        if (error)
            *error = QStringLiteral("not connected");
        return false;
    }
    return true;
}

// Refuses a line that does not parse, which is what lets OnPacket use the parsed answer without a
// check. A second answer for the same class replaces the first.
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

// The sequence number runs on across connections and also moves when there is no link to send on.
void HostSim::SendHeartbeat() {
    VXIPHeartbeat heartbeat;
    heartbeat.sequence = ++m_heartbeatSequence;
    SendPacket(heartbeat);
}

// Without a connection only the option changes, and the timer starts with the next instrument.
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
    CountDelivery(*packet);
    const QString className = packet->GetRuntimeClass()->ClassName();
    m_received[className] += 1;
    if (const auto* measurement = DynamicDowncast<VXIPMeasurement>(packet.get()))
        m_pointsReceived += qint64(measurement->data.size());
    const PacketClassInfo* info = PacketRegistry::Find(packet->GetRuntimeClass());
    // Sign-on is acknowledged from the options straight away, whether or not a script runs, and
    // scripted answers are not looked at for it.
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
        // Stays true once seen: later flags with other values do not take it back, only giving up
        // the link does.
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
        // remove tells whether the request was open. A completion without a number, for an unknown
        // request or for one already completed counts as unsolicited and leaves the stored code
        // alone.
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
        // Goes past Send, so an answer gets no request number and is not booked as open.
        SendPacket(*answer);
    }
    emit packetReceived(className);
    // Called last, so the waiting command sees all that this packet changed.
    Step();
}

// The totals only grow; "expect" commands measure against m_deliveredMark, so no packet has to be
// matched to a command when it arrives.
void HostSim::CountDelivery(const CObject& packet) {
    if (const auto* measurement = DynamicDowncast<VXIPMeasurement>(&packet)) {
        m_delivered[int(Delivery::points)] += measurement->data.size();
    } else if (const auto* cloud = DynamicDowncast<VXIPCloud>(&packet)) {
        m_delivered[int(Delivery::cloudPoints)] += cloud->GetPointCount();
    } else if (const auto* e57 = DynamicDowncast<VXIPScanStripeCloudE57>(&packet)) {
        m_delivered[int(Delivery::stripePoints)] += e57->GetTotalPointCount();
    } else if (const auto* stripes = DynamicDowncast<VXIPScanStripeCloud>(&packet)) {
        for (const VXIPScanStripe& stripe : stripes->stripes)
            m_delivered[int(Delivery::stripePoints)] += stripe.points.size();
    } else if (DynamicDowncast<VXIPUpdate>(&packet)) {
        // The update stream of a measurement; the positions streamed while
        // idle are not counted.
        for (const QString& open : std::as_const(m_open)) {
            const PacketClassInfo* info = PacketRegistry::Find(open);
            if (info && info->kind == PacketKind::measurementRequest) {
                m_delivered[int(Delivery::updates)] += 1;
                // One update counts once, however many measurement requests are open.
                break;
            }
        }
    }
}

// Tells whether a closing link fits the script, by looking from the current command for what comes
// first. "expect completion 2, wait closed" says yes; "expect completion 2, send, wait closed"
// says no, because the send needs the link. The commands are read straight down, without following
// repeats, and a script that runs out says no.
bool HostSim::LinkMayEnd() const {
    // The script waits for the instrument to close before it sends again.
    for (int pc = m_pc; pc < m_script.size(); ++pc) {
        const Command::Kind kind = m_script[pc].kind;
        if (kind == Command::waitClosed || kind == Command::close)
            return true;
        if (kind == Command::send || kind == Command::drop)
            return false;
    }
    return false;
}

// The next instrument has to report ready again. Open requests and completed codes are kept, so
// request numbers run on from one link to the next.
void HostSim::ForgetLink() {
    m_heartbeatTimer.stop();
    m_goneSock = std::move(m_sock);
    m_linkGone = false;
    m_ready = false;
    m_interfaceReady = false;
}

// When the script allows for the end, the run goes on: an expectation may still be met by what has
// arrived, and otherwise times out. In the other cases the run finishes here, with a failure if
// commands were left.
void HostSim::OnLinkLost() {
    m_heartbeatTimer.stop();
    m_output(QStringLiteral("disconnected"));
    if (m_hasScript && !m_finished && LinkMayEnd()) {
        // What the instrument sent before it closed is still delivered;
        // "wait closed" takes the end.
        m_linkGone = true;
        Step();
        return;
    }
    if (m_hasScript && m_pc < m_script.size() && m_script[m_pc].kind != Command::close)
        Fail(QStringLiteral("line %1: the instrument closed the connection")
                 .arg(m_script[m_pc].lineNumber));
    Finish();
}

// Starts the time limit only when a command begins to wait. Step returns to the same command with
// each packet, and restarting the timer there would let a steady stream put off the timeout for
// good.
void HostSim::StartWait() {
    if (!m_waiting) {
        m_waiting = true;
        m_waitTimer.start(int(m_options.timeoutSeconds * 1000));
    }
}

// A command that must wait returns with m_pc still on it and is tested again at the next call. A
// finished one breaks out to the end of the loop, which stops the time limit and moves on; repeat
// and end use continue when they have set m_pc themselves.
void HostSim::Step() {
    // Before the first instrument came nothing runs; later the script also
    // waits while the instrument is away.
    if (m_finished || !m_hasScript || m_held || !m_everConnected)
        return;
    // A send pumps events until the instrument has taken most of its frame,
    // and the packets that come meanwhile ask for a step: the running step
    // goes on from its own command and sees what they brought when it gets
    // to its next wait, so no command runs twice.
    if (m_stepping)
        return;
    // Resets the flag on each of the many returns below; if it stayed set, no later call would run
    // anything.
    const QScopedValueRollback stepping(m_stepping, true);
    while (!m_finished && m_pc < m_script.size()) {
        Command& command = m_script[m_pc];
        switch (command.kind) {
        case Command::send: {
            QString error;
            // A packet that cannot be sent ends the run, unlike a missed expectation, since the
            // commands behind it build on it.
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
                StartWait();
                return;
            }
            break;
        case Command::expectCompletion: {
            // "expect completion 2" after sending #7 looks for #7; "expect completion 2 #5" looks
            // for #5 whatever was sent since.
            const quint32 request = command.request ? command.request : m_lastRequest;
            const auto found = m_completedCodes.constFind(request);
            // Codes are stored as they arrive, so a completion that came before this command, even
            // during the send, is found without waiting. It is not taken out and can be expected
            // again.
            if (found == m_completedCodes.constEnd()) {
                StartWait();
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
        case Command::expectDelivered: {
            const int kind = command.delivery;
            // Counts only what came since the last expectation of this kind. With 250 delivered
            // and the mark at 100, 150 have arrived: "expect points 150" passes, 160 waits, and
            // 120 fails unless it says "at least".
            const quint64 arrived = m_delivered[kind] - m_deliveredMark[kind];
            if (arrived < command.count) {
                StartWait();
                return;
            }
            if (arrived != command.count && !command.atLeast)
                Fail(QStringLiteral("line %1: %2 %3 arrived, expected %4")
                         .arg(command.lineNumber)
                         .arg(arrived)
                         .arg(command.text)
                         .arg(command.count));
            // Uses up all that arrived, surplus included; what comes later counts towards the next
            // expectation of this kind.
            m_deliveredMark[kind] = m_delivered[kind];
            break;
        }
        case Command::repeat:
            if (command.count == 0) {
                m_pc = command.jump;
                continue;
            }
            // Keeps the start of the body and the passes left after the first. "repeat 3" stores
            // 2: the body is entered once from here, end jumps back twice, and at 0 it drops the
            // entry. Nested repeats each have their own entry, the innermost last.
            m_loops.append({m_pc + 1, command.count - 1});
            break;
        case Command::end:
            if (!m_loops.isEmpty() && m_loops.last().left > 0) {
                --m_loops.last().left;
                m_pc = m_loops.last().body;
                continue;
            }
            if (!m_loops.isEmpty())
                m_loops.removeLast();
            break;
        case Command::pause: {
            // Step may come by several times during one pause, for instance with each packet, so
            // the start is taken only once. A pause does not call StartWait and has no time limit.
            if (!m_pausing) {
                m_pausing = true;
                m_pauseStart = Clock::GetTickCount();
            }
            // The 32-bit difference survives a wrap of the tick count: from 4294967000 to 204
            // gives 500.
            const quint64 paused = quint32(Clock::GetTickCount() - m_pauseStart);
            if (paused < command.count) {
                // The real clock lets the loop sleep until the pause's time;
                // a test's clock moves as the loop turns, so it is looked at
                // on every pass.
                const quint64 left = std::min<quint64>(command.count - paused, INT_MAX);
                // QTimer takes an int, hence the cap. Waking early does no harm, as Step then
                // finds time left and starts the timer again.
                m_pauseTimer.start(Clock::TicksInjected() ? 0 : int(left));
                return;
            }
            m_pausing = false;
            // A packet may have brought Step here with the timer still set.
            m_pauseTimer.stop();
            break;
        }
        case Command::drop:
            // The host lets the link fall; the instrument may come again.
            m_output(QStringLiteral("dropping the link"));
            if (m_sock) {
                // The handler goes first, so that the host's own closing cannot reach OnLinkLost
                // and end the run as if the instrument had left.
                m_sock->SetLinkLostHandler({});
                m_sock->Close();
            }
            ForgetLink();
            break;
        case Command::waitClosed:
            // Passes at once if there is no link any more, as after a "drop", or if its end was
            // seen while earlier commands ran.
            if (m_sock && !m_linkGone) {
                StartWait();
                return;
            }
            // Only from here on is a new instrument accepted.
            if (m_sock)
                ForgetLink();
            break;
        case Command::hold:
            // Stops without finishing, so the link stays open. m_pc moves past the hold first:
            // with the hold on the last line, a link lost meanwhile then ends the run without a
            // failed expectation.
            m_waiting = false;
            m_waitTimer.stop();
            ++m_pc;
            m_held = true;
            return;
        case Command::close:
            // Moves on before Finish, which takes commands still left as a broken script; a close
            // on the last line thus ends the script complete.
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

// A wait that runs out costs one failed expectation and the script goes on behind it. The last
// branch can only be "expect completion", the one remaining kind that starts the time limit.
void HostSim::OnWaitTimedOut() {
    if (m_finished || m_pc >= m_script.size())
        return;
    const Command& command = m_script[m_pc];
    if (command.kind == Command::waitReady)
        Fail(QStringLiteral("line %1: the instrument did not sign on").arg(command.lineNumber));
    else if (command.kind == Command::waitInterface)
        Fail(QStringLiteral("line %1: the instrument's interface did not become ready")
                 .arg(command.lineNumber));
    else if (command.kind == Command::waitClosed)
        Fail(QStringLiteral("line %1: the instrument did not close").arg(command.lineNumber));
    else if (command.kind == Command::expectDelivered)
        Fail(QStringLiteral("line %1: %2 of %3 %4 arrived")
                 .arg(command.lineNumber)
                 .arg(m_delivered[command.delivery] - m_deliveredMark[command.delivery])
                 .arg(command.count)
                 .arg(command.text));
    else
        Fail(QStringLiteral("line %1: no completion of request #%2")
                 .arg(command.lineNumber)
                 .arg(command.request ? command.request : m_lastRequest));
    // If 80 of 100 points came, those 80 are used up here; the missing 20, should they come late,
    // count towards the next expectation.
    if (command.kind == Command::expectDelivered)
        m_deliveredMark[command.delivery] = m_delivered[command.delivery];
    // Lets the next command that waits start a full time limit of its own.
    m_waiting = false;
    ++m_pc;
    Step();
}

// Only counts and reports; whether the run goes on is up to the caller.
void HostSim::Fail(const QString& text) {
    ++m_failedExpectations;
    m_output(QStringLiteral("FAILED %1").arg(text));
}

void HostSim::Finish() {
    if (m_finished)
        return;
    // Set before the link is closed, so that if closing it leads back here through OnLinkLost, the
    // second call returns at once.
    m_finished = true;
    m_waitTimer.stop();
    m_heartbeatTimer.stop();
    m_pauseTimer.stop();
    if (m_sock)
        m_sock->Close();
    // Stopping with commands left means the script was not played to its end, which ExitCode
    // reports apart from failed expectations.
    if (m_hasScript && m_pc < m_script.size())
        m_scriptBroken = true;
    for (const QString& line : Summary())
        m_output(line);
    // Comes last, so a slot already finds the final exit code and summary.
    emit finished();
}

// Completions are counted by code: 2 as done, 3 as failed, 4 as negative. Other codes do not show
// in that line.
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
    // Quiet runs print no packets, so totals for each class stand in for them, sorted to keep the
    // line comparable between runs.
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

// A broken script gives 2 even if expectations failed too, because the failures of a script cut
// short do not tell the whole result. Otherwise it is 1 for failed expectations and 0 for none.
int HostSim::ExitCode() const {
    if (m_scriptBroken)
        return 2;
    return m_failedExpectations ? 1 : 0;
}
