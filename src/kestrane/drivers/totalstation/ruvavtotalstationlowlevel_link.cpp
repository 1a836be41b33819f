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
    DropQueuedLines(true);
    QString line;
    const bool inOrder = replyNaming == ReplyNaming::AnswersInOrder && !RunInSimulation();
    if (inOrder && outOfStep && !Resynchronise()) {
        AppLog::Warning(
            QStringLiteral("GeoCOM: %1 not sent: the link is out of step").arg(request.trimmed()));
    } else {
        // A station that echoes no id is asked as it always was.
        const int id = inOrder ? 0 : NextTransactionId();
        link.Write(id == 0 ? request : GeoCom::WithTransactionId(request, id));
        if (row.waitBefore > 0.0)
            Delay(row.waitBefore, 0);
        const qint64 limitMs = std::llround(seconds * row.reads * 1000.0);
        bool namedNoRequest = false;
        line = RunInSimulation() ? ReadLine(limitMs) : ReadReply(row, id, limitMs, namedNoRequest);
        if (row.waitAfter > 0.0)
            Delay(row.waitAfter, 0);
        if (line.isEmpty() && !RunInSimulation() && !namedNoRequest) {
            AppLog::Warning(QStringLiteral("GeoCOM: no reply to %1 within %2 s")
                                .arg(request.trimmed())
                                .arg(seconds * row.reads));
            // Its answer may still come, ahead of the next one's.
            outOfStep = true;
        }
    }
    link.hookSuspended = suspended;
    DropQueuedLines(false);
    return line;
}

QString RuvavTotalStationLowLevel::ReadLine(qint64 limitMs) {
    QString line;
    link.ReadLine(line, float(limitMs) / 1000.0f);
    return line;
}

int RuvavTotalStationLowLevel::NextTransactionId() {
    transactionId = transactionId % GeoCom::kMostTransactionId + 1;
    return transactionId;
}

QString RuvavTotalStationLowLevel::ReadReply(const GeoCom::Rpc& row, int id, qint64 limitMs,
                                             bool& namedNoRequest) {
    // One bound for the request however many lines come: a late answer
    // dropped on the way costs no wait of its own.
    const quint32 began = Clock::GetTickCount();
    for (qint64 left = limitMs; left >= 0; left = limitMs - qint64(Clock::GetTickCount() - began)) {
        const QString got = ReadLine(left);
        if (got.isEmpty() || row.number < 0)
            return got;
        // Until the device configuration is read, nothing tells whether the
        // station echoes ids: only its answer, read as what it is, decides,
        // and every line before it is an earlier request's.
        if (replyNaming == ReplyNaming::Unknown) {
            if (IsDeviceConfigurationAnswer(got, id))
                return got;
            AppLog::Warning(
                QStringLiteral(
                    "GeoCOM: a line before the device configuration's answer dropped: %1")
                    .arg(AppLog::Quoted(got.trimmed())));
            continue;
        }
        int named = 0;
        if (!GeoCom::ReplyTransactionId(got, named)) {
            // A line that names no request fails this one; its answer, if
            // this was not it, may still come.
            outOfStep = true;
            return got;
        }
        // On a station that answers in order, a line that reads as the
        // device configuration's answer is no other request's: it is the
        // late answer of one asked to bring the link back in step.
        const bool resyncAnswer = replyNaming == ReplyNaming::AnswersInOrder &&
                                  &row != &GeoCom::RpcOf(GeoCom::DeviceConfiguration()) &&
                                  got.trimmed() == configurationAnswer;
        if (named == id && !resyncAnswer)
            return got;
        if (named == 0 && replyNaming == ReplyNaming::EchoesIds) {
            // A station that echoes answered without an id: the line is no
            // request's, and the request it came for has had its answer.
            AppLog::Warning(QStringLiteral("GeoCOM: a reply naming no request dropped: %1")
                                .arg(AppLog::Quoted(got.trimmed())));
            namedNoRequest = true;
            return {};
        }
        LogDroppedLine(got);
    }
    return {};
}

bool RuvavTotalStationLowLevel::IsDeviceConfigurationAnswer(const QString& line, int id) {
    int named = -1;
    QString fields;
    int returnCode = -1;
    int deviceClassRead = 0;
    int typeBits = 0;
    return GeoCom::ReplyTransactionId(line, named) && (named == id || named == 0) &&
           GeoCom::ParseReply(line, fields, returnCode) && returnCode == 0 &&
           GeoCom::ReadDeviceConfiguration(fields, deviceClassRead, typeBits);
}

bool RuvavTotalStationLowLevel::Resynchronise() {
    const QString request = GeoCom::DeviceConfiguration();
    // What comes before its answer is read and logged here, not dropped
    // unseen by the write.
    link.WriteKeepingInput(request);
    AppLog::Warning(QStringLiteral("GeoCOM: the link is out of step: %1 asked to bring it back")
                        .arg(request.trimmed()));
    const qint64 limitMs = std::llround(GeoCom::RpcOf(request).timeout * 1000.0);
    const quint32 began = Clock::GetTickCount();
    for (qint64 left = limitMs; left >= 0; left = limitMs - qint64(Clock::GetTickCount() - began)) {
        const QString got = ReadLine(left);
        if (got.isEmpty())
            break;
        // Every line before the answer read at connect answers an earlier
        // request.
        if (got.trimmed() == configurationAnswer) {
            outOfStep = false;
            DropQueuedLines(true);
            return true;
        }
        LogDroppedLine(got);
    }
    AppLog::Warning(QStringLiteral("GeoCOM: no answer to %1 as at connect: the link stays out "
                                   "of step")
                        .arg(request.trimmed()));
    return false;
}

void RuvavTotalStationLowLevel::LogDroppedLine(const QString& line) {
    QString fields;
    int returnCode = 0;
    if (GeoCom::ParseReply(line, fields, returnCode))
        AppLog::Warning(
            QStringLiteral("GeoCOM: late reply dropped: %1").arg(AppLog::Quoted(line.trimmed())));
}

void RuvavTotalStationLowLevel::DropQueuedLines(bool beforeWrite) {
    // Over TCP the lines come in only while the link reads, and a write
    // drops unread what has arrived: before one, a glance of a millisecond
    // takes it in, so that it is logged here.
    const bool glance = beforeWrite && link.networkMode;
    for (int line = 0; line < kMostDroppedLines; ++line) {
        QString got;
        if (glance ? link.ReadLine(got, 0.001f) == 0
                   : link.GetLineCount() == 0 || link.PopLine(got) == 0)
            break;
        LogDroppedLine(got);
    }
    link.ClearLines();
}

void RuvavTotalStationLowLevel::NewConnection() {
    replyNaming = ReplyNaming::Unknown;
    outOfStep = false;
    configurationAnswer.clear();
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
                            .arg(request.trimmed(), AppLog::Quoted(line.trimmed())));
    } else if (GeoCom::FieldCount(reply.fields) > 0 &&
               !GeoCom::FitsRequest(GeoCom::RpcOf(request), reply.returnCode, reply.fields)) {
        // The request's own reply, cut or swollen. One without values is
        // the operation's to judge, with its return code: a success that
        // lacks the values asked for fails there.
        AppLog::Warning(QStringLiteral("GeoCOM: reply refused for %1: %2")
                            .arg(request.trimmed(), AppLog::Quoted(line.trimmed())));
        reply = Reply();
        // On a station that answers in order, a reply of another shape may
        // be another request's, and this one's may still come.
        if (replyNaming == ReplyNaming::AnswersInOrder)
            outOfStep = true;
    }
    return reply;
}

void RuvavTotalStationLowLevel::LogMissingValues(const QString& context, const Reply& reply) {
    AppLog::Warning(QStringLiteral("GeoCOM: %1: the reply lacks its values: %2")
                        .arg(context, AppLog::Quoted(reply.fields.trimmed())));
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
    const bool acknowledged =
        Transact(request, GeoCom::RpcOf(request).timeout) == QStringLiteral("\x06");
    // Another line may have been an earlier request's answer.
    if (!acknowledged)
        outOfStep = true;
    return acknowledged;
}

void RuvavTotalStationLowLevel::ProcessGsiLines(QString&) {
    while (link.GetLineCount() > 0) {
        QString line;
        link.PopLine(line);
        QString fields;
        int returnCode = 0;
        // Between requests a reply answers none that waits.
        if (GeoCom::ParseReply(line, fields, returnCode)) {
            LogDroppedLine(line);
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
