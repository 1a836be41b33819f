#pragma once
// The server's answers that list the tracker's reflectors, probes and tip
// adapters (one packet per element, each with the list's total), the
// active tip adapter and probe, and the Nivel result packet.
#include "support/emscon/fakeemsconserver.h"

struct EsReflectorEntry {
    QString name;
    qint32 id = 0;
    qint32 type = 1;
    double surfaceOffset = 0.01905;
};

struct EsProbeEntry {
    QString name;
    qint32 type = 4;
    qint32 serial = 0;
    qint32 probeId = 0;
    QString comment;
};

struct EsTipEntry {
    QString name;
    qint32 id = 0;
    qint32 assemblyId = 0;
    qint32 tipType = 1;
    double radius = 0.0025; // m
    double length = 0.1;    // m
    QString comment;
};

// The answers to one list command: the first as the reply's own, the rest
// right after it. A list of none is one answer with the total 0.
template <typename Entry, typename Payload>
FakeEmsconServer::Reply ListReply(qint32 commandId, const QList<Entry>& entries, Payload payload) {
    const qint32 total = qint32(entries.size());
    if (entries.isEmpty())
        return {true, 0, payload(Entry{}, 0), {}};
    FakeEmsconServer::Reply reply{true, 0, payload(entries.first(), total), {}};
    for (qsizetype i = 1; i < entries.size(); ++i)
        reply.after.append(EsWire::Answer(commandId, 0, payload(entries[i], total)));
    return reply;
}

inline FakeEmsconServer::Reply ReflectorList(const QList<EsReflectorEntry>& entries) {
    return ListReply(42, entries, [](const EsReflectorEntry& e, qint32 total) {
        return EsWire()
            .Int(total)
            .Int(e.id)
            .Int(e.type)
            .Double(e.surfaceOffset)
            .Text(e.name, 32)
            .Data();
    });
}

inline FakeEmsconServer::Reply ProbeList(const QList<EsProbeEntry>& entries) {
    return ListReply(103, entries, [](const EsProbeEntry& e, qint32 total) {
        return EsWire()
            .Int(total)
            .Int(e.probeId)
            .Int(e.serial)
            .Int(e.type)
            .Int(0)
            .Text(e.name, 32)
            .Text(e.comment, 128)
            .Data();
    });
}

inline FakeEmsconServer::Reply TipList(const QList<EsTipEntry>& entries) {
    return ListReply(105, entries, [](const EsTipEntry& e, qint32 total) {
        return EsWire()
            .Int(total)
            .Int(e.id)
            .Int(e.assemblyId)
            .Int(0)
            .Int(0)
            .Int(e.tipType)
            .Double(e.radius)
            .Double(e.length)
            .Text(e.name, 32)
            .Text(e.comment, 128)
            .Data();
    });
}

inline QByteArray ActiveTipPayload(qint32 tipAdapterId, qint32 second = 0) {
    return EsWire().Int(tipAdapterId).Int(second).Data();
}

// The fourteen int32 of the active probe: firmware 2.1, the serial, the
// probe type, the button type and the wide-angle receiver.
inline QByteArray ActiveProbePayload(qint32 probeType, qint32 serial, qint32 buttonType = 1,
                                     qint32 wideAngle = 0) {
    return EsWire()
        .Int(2)
        .Int(1)
        .Int(serial)
        .Int(probeType)
        .Zeros(16)
        .Int(buttonType)
        .Int(0)
        .Int(wideAngle)
        .Zeros(12)
        .Data();
}

// Packet type 6.
inline QByteArray NivelPacket(qint32 nivelStatus, double x, double y, double temperature = 21.0) {
    return EsWire::Packet(
        6, EsWire().Int(0).Int(nivelStatus).Double(x).Double(y).Double(temperature).Data());
}

// The lists of a tracker in order: two reflectors, one plain reflector
// probe (no 6D, so no tip adapters are asked for by the drivers that read
// probes), one T-Probe tip, and no active tip adapter.
inline void ScriptTrackerLists(FakeEmsconServer& server) {
    server.Script(42, ReflectorList({{QStringLiteral("CCR 1.5in"), 1, 1, 0.01905},
                                     {QStringLiteral("RRR 0.5in"), 2, 1, 0.00635}}));
    server.Script(103, ProbeList({{QStringLiteral("Reflector probe"), 1, 7001, 1, {}}}));
    server.Script(105, TipList({{QStringLiteral("T"), 11, 12, 1, 0.0015, 0.05, {}}}));
    server.Script(106, FakeEmsconServer::Reply{true, 0, ActiveTipPayload(0), {}});
    // The AT9xx driver's measurement mode is confirmed by the event 17.
    server.Script(24, FakeEmsconServer::Reply{true, 0, {}, {EsWire::StatusChange(17)}});
}
