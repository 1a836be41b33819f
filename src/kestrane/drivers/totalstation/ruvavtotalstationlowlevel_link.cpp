// The total-station driver's request cycle and the operations made of
// single requests: replies and their messages, the GSI lines the station
// sends by itself, angles, turning, the laser pointer and the keyboard jog.
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"

#include "framework/clock.h"
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/totalstation/geocomcodec.h"
#include "kestrane/drivers/totalstation/ruvavgsiprocessor.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationwindowsmessenger.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <algorithm>
#include <cmath>

namespace {

// The requests whose simulated reply carries no fields at all.
bool RepliesEmptyInSimulation(int rpc) {
    return rpc == 9029 || rpc == 9037 || rpc == 9051 || rpc == 9052;
}

constexpr double kInchesToMetres = 0.0254;

// Jog steps in degrees: for each speed, Shift with Ctrl, Shift, Ctrl.
double JogStep(int speed, int kind) {
    static const double kSteps[3][3] = {{0.1, 0.01, 0.001}, {1.0, 0.1, 0.01}, {10.0, 1.0, 0.1}};
    return speed >= 1 && speed <= 3 ? kSteps[speed - 1][kind] : 0.0;
}

} // namespace

QString RuvavTotalStationLowLevel::Transact(const QString& request, double seconds) {
    const GeoCom::Rpc& row = GeoCom::RpcOf(request);
    // An operation that holds the hook suspended across its requests keeps it so.
    const int suspended = link.hookSuspended;
    link.hookSuspended = 1;
    DropQueuedLines();
    link.Write(request);
    if (row.waitBefore > 0.0)
        Delay(row.waitBefore, 0);
    const qint64 limitMs = std::llround(seconds * row.reads * 1000.0);
    bool refused = false;
    const QString line =
        RunInSimulation() ? ReadLine(limitMs) : ReadReply(row, request, limitMs, refused);
    if (row.waitAfter > 0.0)
        Delay(row.waitAfter, 0);
    // Owed before the receiver takes the line back, so that it keeps the
    // answer if it comes now.
    if (line.isEmpty() && !refused && !RunInSimulation()) {
        AppLog::Warning(QStringLiteral("GeoCOM: no reply to %1 within %2 s")
                            .arg(request.trimmed())
                            .arg(seconds * row.reads));
        OweReply(row);
    }
    link.hookSuspended = suspended;
    DropQueuedLines();
    return line;
}

QString RuvavTotalStationLowLevel::ReadLine(qint64 limitMs) {
    QString line;
    link.ReadLine(line, float(limitMs) / 1000.0f);
    return line;
}

bool RuvavTotalStationLowLevel::IsResyncAnswer(const QString& line) const {
    if (!resyncAnswerKnown)
        return false;
    QString fields;
    int returnCode = 0;
    if (!GeoCom::ParseReply(line, fields, returnCode) || returnCode != 0 ||
        GeoCom::FieldCount(fields) != 2)
        return false;
    GeoCom::FieldReader reader(fields);
    int deviceClassRead = 0;
    int typeBits = 0;
    return reader.NextInt(deviceClassRead) && reader.NextInt(typeBits) &&
           deviceClassRead == deviceClass && typeBits == deviceTypeBits;
}

void RuvavTotalStationLowLevel::KnowResyncAnswer() {
    resyncAnswerKnown = true;
    // The tries that went unanswered may still be: their answers are known
    // now, and counted as those of the device configurations asked later.
    const GeoCom::Rpc* configuration = &GeoCom::RpcOf(GeoCom::DeviceConfiguration());
    resyncsUnanswered += int(owedReplies.removeAll(configuration));
    UpdateReplyOwed();
}

QString RuvavTotalStationLowLevel::ReadReply(const GeoCom::Rpc& row, const QString& request,
                                             qint64 limitMs, bool& refused) {
    // One bound for the request however many lines come: a late answer
    // dropped on the way costs no wait of its own.
    const quint32 began = Clock::GetTickCount();
    for (qint64 left = limitMs; left >= 0; left = limitMs - qint64(Clock::GetTickCount() - began)) {
        const QString got = ReadLine(left);
        if (got.isEmpty())
            return got;
        if (&row != &GeoCom::RpcOf(GeoCom::DeviceConfiguration()) && SettleResyncAnswer(got))
            continue;
        QString fields;
        int returnCode = 0;
        const qsizetype owed =
            GeoCom::ParseReply(got, fields, returnCode) ? OwedIndexOf(returnCode, fields) : -1;
        // No answer owed fits it: it is this request's, whole or not.
        if (owed < 0)
            return got;
        if (!GeoCom::FitsRequest(row, returnCode, fields)) {
            owedReplies.removeAt(owed);
            UpdateReplyOwed();
            AppLog::Warning(QStringLiteral("GeoCOM: late reply dropped: %1").arg(got.trimmed()));
            continue;
        }
        return ResolveAmbiguousReply(row, request, limitMs, got, owed, refused);
    }
    return {};
}

QString RuvavTotalStationLowLevel::ResolveAmbiguousReply(const GeoCom::Rpc& row,
                                                         const QString& request, qint64 limitMs,
                                                         const QString& first, qsizetype owed,
                                                         bool& refused) {
    QString fields;
    int returnCode = 0;
    GeoCom::ParseReply(first, fields, returnCode);
    const bool hadFields = GeoCom::FieldCount(fields) > 0;
    // The line settles the owed request, or it is this request's own answer
    // and the owed one will not come; either way that account is closed.
    owedReplies.removeAt(owed);
    UpdateReplyOwed();
    const auto refuse = [&] {
        AppLog::Warning(QStringLiteral("GeoCOM: reply refused for %1: %2 may answer an "
                                       "earlier request")
                            .arg(request.trimmed(), first.trimmed()));
        refused = true;
        // A line with values was an answer: when it was the earlier
        // request's, this request's own is still to come.
        if (hadFields)
            OweReply(row);
        return QString();
    };
    // The tries of the device configuration at connect answer alike: an
    // earlier try's answer is this one's; its own may still come.
    if (&row == &GeoCom::RpcOf(GeoCom::DeviceConfiguration()) && !resyncAnswerKnown) {
        OweReply(row);
        return first;
    }
    if (!resyncAnswerKnown)
        return refuse();
    // The station answers in the order it was asked: the device
    // configuration, whose answer is known, is answered after this request.
    // A line that comes between is this request's answer, and the first
    // line was the earlier request's; none, and the first line was this
    // request's own.
    AppLog::Warning(QStringLiteral("GeoCOM: %1: %2 may answer an earlier request; the device "
                                   "configuration asked after it tells")
                        .arg(request.trimmed(), first.trimmed()));
    link.WriteKeepingInput(GeoCom::DeviceConfiguration());
    ++resyncsUnanswered;
    UpdateReplyOwed();
    QStringList between;
    bool answered = false;
    bool earlierAnswered = false;
    // As long as the request itself may take, from now.
    const quint32 began = Clock::GetTickCount();
    for (qint64 left = limitMs; left >= 0 && !answered;
         left = limitMs - qint64(Clock::GetTickCount() - began)) {
        const QString got = ReadLine(left);
        if (got.isEmpty())
            break;
        if (!IsResyncAnswer(got)) {
            between.append(got);
            continue;
        }
        // An earlier device configuration's answer comes before this one's.
        resyncsUnanswered = std::max(0, resyncsUnanswered - 1);
        answered = resyncsUnanswered == 0;
        earlierAnswered = earlierAnswered || !answered;
    }
    // This request's answer is the last line before the device configuration's
    // that can be it.
    qsizetype own = -1;
    for (qsizetype i = between.size() - 1; i >= 0 && own < 0; --i) {
        QString lineFields;
        int lineCode = 0;
        if (GeoCom::ParseReply(between[i], lineFields, lineCode) &&
            GeoCom::FitsRequest(row, lineCode, lineFields))
            own = i;
    }
    if (!answered) {
        // The earlier ones it counted will not come.
        if (earlierAnswered)
            resyncsUnanswered = 0;
        AppLog::Warning(
            QStringLiteral("GeoCOM: no reply to the device configuration asked after %1")
                .arg(request.trimmed()));
        const QString none = refuse();
        for (const QString& line : std::as_const(between))
            SettleOwedReply(line);
        return none;
    }
    UpdateReplyOwed();
    if (own < 0) {
        // Nothing came between: the station does not answer the requests
        // still owed, or it would have before.
        AppLog::Warning(QStringLiteral("GeoCOM: %1 answers %2; %3 more requests owed will not "
                                       "be answered")
                            .arg(first.trimmed(), request.trimmed())
                            .arg(owedReplies.size()));
        owedReplies.clear();
        UpdateReplyOwed();
        for (const QString& line : std::as_const(between))
            AppLog::Warning(QStringLiteral("GeoCOM: late reply dropped: %1").arg(line.trimmed()));
        return first;
    }
    AppLog::Warning(QStringLiteral("GeoCOM: late reply dropped: %1").arg(first.trimmed()));
    for (qsizetype i = 0; i < between.size(); ++i) {
        if (i != own)
            SettleOwedReply(between[i]);
    }
    return between[own];
}

void RuvavTotalStationLowLevel::OweReply(const GeoCom::Rpc& row) {
    // A station that never answers again leaves no more than this many.
    if (owedReplies.size() >= kMostOwedReplies)
        owedReplies.removeFirst();
    owedReplies.append(&row);
    UpdateReplyOwed();
}

void RuvavTotalStationLowLevel::UpdateReplyOwed() {
    replyOwed = !owedReplies.isEmpty() || resyncsUnanswered > 0;
}

qsizetype RuvavTotalStationLowLevel::OwedIndexOf(int returnCode, const QString& fields) const {
    for (qsizetype i = 0; i < owedReplies.size(); ++i) {
        if (GeoCom::FitsRequest(*owedReplies[i], returnCode, fields))
            return i;
    }
    return -1;
}

bool RuvavTotalStationLowLevel::SettleResyncAnswer(const QString& line) {
    // The device configuration is no other request's answer, whether it was
    // counted on or not.
    if (!IsResyncAnswer(line))
        return false;
    resyncsUnanswered = std::max(0, resyncsUnanswered - 1);
    UpdateReplyOwed();
    AppLog::Warning(QStringLiteral("GeoCOM: late reply dropped: %1").arg(line.trimmed()));
    return true;
}

bool RuvavTotalStationLowLevel::SettleOwedReply(const QString& line) {
    if (SettleResyncAnswer(line))
        return true;
    QString fields;
    int returnCode = 0;
    if (owedReplies.isEmpty() || !GeoCom::ParseReply(line, fields, returnCode))
        return false;
    // The oldest owed request the line can answer; the others may still be
    // answered, by a station that holds one answer back and gives the next.
    const qsizetype owed = OwedIndexOf(returnCode, fields);
    if (owed < 0)
        return false;
    owedReplies.removeAt(owed);
    UpdateReplyOwed();
    AppLog::Warning(QStringLiteral("GeoCOM: late reply dropped: %1").arg(line.trimmed()));
    return true;
}

void RuvavTotalStationLowLevel::DropQueuedLines() {
    QStringList seen;
    {
        const CriticalSectionLock lock(dataLock);
        seen.swap(receivedReplies);
    }
    if (replyOwed) {
        while (link.GetLineCount() > 0) {
            QString line;
            link.PopLine(line);
            seen.append(line);
        }
    }
    for (const QString& line : std::as_const(seen))
        SettleOwedReply(line);
    link.ClearLines();
}

void RuvavTotalStationLowLevel::ForgetOwedReplies() {
    owedReplies.clear();
    resyncsUnanswered = 0;
    replyOwed = false;
    const CriticalSectionLock lock(dataLock);
    receivedReplies.clear();
}

RuvavTotalStationLowLevel::Reply RuvavTotalStationLowLevel::Request(const QString& request) {
    return Request(request, GeoCom::RpcOf(request).timeout);
}

RuvavTotalStationLowLevel::Reply RuvavTotalStationLowLevel::Request(const QString& request,
                                                                    double seconds) {
    const QString line = Transact(request, seconds);
    Reply reply;
    reply.replied = !line.isEmpty();
    reply.parsed = ParseReply(line, reply.fields, reply.returnCode);
    if (!reply.replied || RunInSimulation())
        return reply;
    if (!reply.parsed) {
        AppLog::Warning(QStringLiteral("GeoCOM: malformed reply to %1: %2")
                            .arg(request.trimmed(), line.trimmed()));
    } else if (GeoCom::FieldCount(reply.fields) > 0 &&
               !GeoCom::FitsRequest(GeoCom::RpcOf(request), reply.returnCode, reply.fields)) {
        // No answer owed fits it either: it is this request's, cut or swollen.
        // One without values is the operation's to judge, with its return
        // code: a success that lacks the values asked for fails there.
        AppLog::Warning(QStringLiteral("GeoCOM: reply refused for %1: %2")
                            .arg(request.trimmed(), line.trimmed()));
        reply = Reply();
    }
    return reply;
}

void RuvavTotalStationLowLevel::LogMissingValues(const QString& context, const Reply& reply) {
    AppLog::Warning(QStringLiteral("GeoCOM: %1: the reply lacks its values: %2")
                        .arg(context, reply.fields.trimmed()));
}

bool RuvavTotalStationLowLevel::ParseReply(const QString& line, QString& fields, int& returnCode) {
    if (!RunInSimulation())
        return GeoCom::ParseReply(line, fields, returnCode);
    fields = QStringLiteral(" ");
    GeoCom::FieldReader tokens(line);
    QString token;
    if (!line.isEmpty() && tokens.Next(token) &&
        token.compare(QStringLiteral("%R1Q"), Qt::CaseInsensitive) == 0 && tokens.Next(token) &&
        RepliesEmptyInSimulation(GeoCom::ReadInt(token)))
        fields.clear();
    returnCode = 0;
    return true;
}

void RuvavTotalStationLowLevel::ReportReturnCode(const int& returnCode, QString context) {
    const GeoCom::ReturnCodeText text = GeoCom::TextOfReturnCode(returnCode);
    if (!text.show)
        return;
    if (text.catchAll) {
        ReportError(Tr("Total Station Error"),
                    QString::asprintf("%s: %d.", Tr("Error Encountered").toLatin1().constData(),
                                      returnCode));
        return;
    }
    ReportError(context, text.translate ? Tr(text.text.toLatin1().constData()) : text.text);
    if (returnCode == GeoCom::kNotCorrectedByAllSensors && levelCompValid) {
        const Reply reply = Request(GeoCom::CompensationCheck());
        int set = 0;
        if (reply.Ok() && GeoCom::FieldReader(reply.fields).NextInt(set) && set == 1) {
            levelCompValid = false;
            SetLevelCompButtonStatus(levelCompOn, levelCompValid);
            UpdateVXIRCLevelCompStatus(levelCompOn);
        }
    } else if (returnCode == GeoCom::kNoValidDistance) {
        status.validDistance = false;
        UpdateBeamState();
    }
}

void RuvavTotalStationLowLevel::ReportError(QString title, QString text) {
    if (Units::toolBarModeOn) {
        UpdateVXIRCStatusErrorMsg(text, true);
        Delay(3.5, 1);
        return;
    }
    if (GetUserInteractionMode() == 2)
        return;
    MessageBox(text, title, MB_OK | MB_ICONSTOP | MB_SETFOREGROUND | MB_TOPMOST);
}

bool RuvavTotalStationLowLevel::SendStarRAndWaitAck() {
    const QString request = GeoCom::StarR();
    return Transact(request, GeoCom::RpcOf(request).timeout) == QStringLiteral("\x06");
}

void RuvavTotalStationLowLevel::ProcessGsiLines(QString&) {
    while (link.GetLineCount() > 0) {
        QString line;
        link.PopLine(line);
        QString fields;
        int returnCode = 0;
        if (replyOwed && GeoCom::ParseReply(line, fields, returnCode)) {
            // A late answer between requests: the next request settles it.
            const CriticalSectionLock lock(dataLock);
            receivedReplies.append(line);
            continue;
        }
        if (measuringState != stateIdle)
            continue;
        RuvavGSIProcessor::GSINameVector names;
        if (!RuvavGSIProcessor::ProcessGSI(line, names))
            continue;
        double horizontal = 0.0;
        double vertical = 0.0;
        double distance = 0.0;
        RuvavGSIProcessor::Measurement(names, horizontal, vertical, distance);
        if (vertical > 180.0)
            horizontal = std::fmod(horizontal + 180.0, 360.0);
        {
            const CriticalSectionLock lock(dataLock);
            dataReady.Clear();
            dataReady.AddPt(Vector(distance * kInchesToMetres, UnwrapAngle360(-horizontal),
                                   UnwrapAngle360(vertical)),
                            0.0);
        }
        // The callback belongs to the user-interface thread: the window
        // there hands the point over.
        if (messenger)
            messenger->PostMessage(RuvavTotalStationWindowsMessenger::kFlushPoints);
    }
}

void RuvavTotalStationLowLevel::FlushDataSet(bool synchronise) {
    if (synchronise) {
        // A writer still filling the set finishes first.
        const CriticalSectionLock lock(dataLock);
    }
    const std::int64_t count = dataReady.GetSize();
    if (count <= 0)
        return;
    SetBufferText(QString::asprintf("sending %d pts\n", int(count)));
    OnDataReady();
}

bool RuvavTotalStationLowLevel::GetAngle(double& horizontal, double& vertical) {
    if (RunInSimulation()) {
        horizontal = 45.0;
        vertical = 90.0;
        return true;
    }
    const Reply reply = Request(GeoCom::Angles());
    if (reply.returnCode != 0) {
        ReportReturnCode(reply.returnCode, QStringLiteral("GetAngle"));
        return false;
    }
    GeoCom::FieldReader fields(reply.fields);
    double h = 0.0;
    double v = 0.0;
    if (!reply.parsed)
        return false;
    if (!fields.NextReal(h) || !fields.NextReal(v)) {
        LogMissingValues(QStringLiteral("GetAngle"), reply);
        return false;
    }
    horizontal = h / DTR;
    vertical = v / DTR;
    return true;
}

bool RuvavTotalStationLowLevel::PositionToAngles(const double& horizontal, const double& vertical) {
    if (RunInSimulation()) {
        storedHorizontal = horizontal;
        storedVertical = vertical;
        return true;
    }
    return Request(GeoCom::TurnToAngles(horizontal * DTR, vertical * DTR)).Ok();
}

bool RuvavTotalStationLowLevel::ToggleLaser(bool on) {
    if (RunInSimulation())
        return true;
    return Request(GeoCom::LaserPointer(on ? 1 : 0)).Ok();
}

bool RuvavTotalStationLowLevel::ClearDistance() {
    if (!status.started)
        return true;
    locked = false;
    Request(GeoCom::ClearDistance());
    return true;
}

bool RuvavTotalStationLowLevel::SetAnglesOnly(bool on) {
    anglesOnly = on ? 1 : 0;
    UpdateVXIRCStatusFlag(on, 3);
    return true;
}

bool RuvavTotalStationLowLevel::ReadSpiralWindow(double& horizontal, double& vertical) {
    const Reply reply = Request(GeoCom::SpiralWindow());
    GeoCom::FieldReader fields(reply.fields);
    double h = 0.0;
    double v = 0.0;
    if (!reply.Ok() || !fields.NextReal(h) || !fields.NextReal(v))
        return false;
    horizontal = h / DTR;
    vertical = v / DTR;
    return true;
}

bool RuvavTotalStationLowLevel::SetSpiralWindow(double horizontal, double vertical) {
    return Request(GeoCom::SetSpiralWindow(horizontal * DTR, vertical * DTR)).parsed;
}

bool RuvavTotalStationLowLevel::JogPass() {
    const JogKeys& keys = *jogKeys;
    if (!(keys.shift || keys.ctrl) || !keys.AnyArrow()) {
        jogHoldStarted = false;
        return false;
    }
    const int kind = keys.shift && keys.ctrl ? 0 : keys.shift ? 1 : 2;
    const double step = JogStep(jogSpeed, kind);
    const double horizontalChange = step * (int(keys.right) - int(keys.left));
    const double verticalChange = step * (int(keys.down) - int(keys.up));
    if (!jogHoldStarted) {
        jogHoldStarted = true;
        double horizontal = 0.0;
        double vertical = 0.0;
        if (GetAngle(horizontal, vertical))
            PositionToAngles(horizontal + horizontalChange, vertical + verticalChange);
        return true;
    }
    PositionToAngles(storedHorizontal + horizontalChange, storedVertical + verticalChange);
    return true;
}
