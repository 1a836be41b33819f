#pragma once
// The commands the fake server received, each with the arguments the
// settings, weather and trigger tests look at: "3:range", "24:mode",
// "96:source", "47:w2 h1 s0 n0 c0" (weather monitor, hold, send positions,
// Nivel, camera), "43:radius/ms", "115:clock,mode,start,delay",
// "120:parameter=value", "121.parameter"; other commands by their id.
#include "support/emscon/fakeemsconserver.h"

#include <QStringList>
#include <QtEndian>

inline qint32 EsIntAt(const QByteArray& packet, int offset) {
    return qFromLittleEndian<qint32>(packet.constData() + offset);
}

inline double EsDoubleAt(const QByteArray& packet, int offset) {
    return qFromLittleEndian<double>(packet.constData() + offset);
}

inline QString EsCommandText(const FakeEmsconServer::Received& r) {
    const QByteArray& b = r.bytes;
    switch (r.commandId) {
    case 3:
    case 24:
    case 96:
        return QStringLiteral("%1:%2").arg(r.commandId).arg(EsIntAt(b, 12));
    case 43:
        return QStringLiteral("43:%1/%2").arg(EsDoubleAt(b, 12)).arg(EsIntAt(b, 20));
    case 47:
        return QStringLiteral("47:w%1 h%2 s%3 n%4 c%5")
            .arg(EsIntAt(b, 12))
            .arg(EsIntAt(b, 24))
            .arg(EsIntAt(b, 32))
            .arg(EsIntAt(b, 40))
            .arg(EsIntAt(b, 44));
    case 115:
        return QStringLiteral("115:%1,%2,%3,%4")
            .arg(EsIntAt(b, 12))
            .arg(EsIntAt(b, 16))
            .arg(EsIntAt(b, 20))
            .arg(EsIntAt(b, 24));
    case 120:
        return QStringLiteral("120:%1=%2").arg(EsIntAt(b, 12)).arg(EsIntAt(b, 16));
    case 121:
        return QStringLiteral("121.%1").arg(EsIntAt(b, 12));
    default:
        return QString::number(r.commandId);
    }
}

inline QStringList EsCommandsFrom(const FakeEmsconServer& server, qsizetype first = 0) {
    QStringList sent;
    for (qsizetype i = first; i < server.received.size(); ++i)
        sent << EsCommandText(server.received[i]);
    return sent;
}

// A command the server refuses with an error status.
inline FakeEmsconServer::Reply EsRefused(qint32 status = 4711) {
    return FakeEmsconServer::Reply{true, status, {}, {}};
}

// An answer followed by a status event.
inline FakeEmsconServer::Reply EsAnsweredThenEvent(qint32 event) {
    return FakeEmsconServer::Reply{true, 0, {}, {EsWire::StatusChange(event)}};
}
