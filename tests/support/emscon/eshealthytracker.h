#pragma once
// The fake emScon server scripted as a healthy tracker: the answers of its
// status, settings, system information and parameter queries, and its lists.
#include "support/emscon/eslistpayloads.h"

#include <QMap>
#include <QtEndian>

// The answers of a tracker that is in order.
struct HealthyTracker {
    qint32 controllerType = 6;
    qint32 laserState = 3;
    qint32 admState = 2;
    qint32 versionMajor = 3, versionMinor = 8, versionBuild = 300;
    qint32 weatherMonitor = 1;
    // The AT9xx status bits: reflector found and distance valid, started,
    // motors on.
    qint32 statusBits = 1 | 2 | 8 | 64;
    qint32 trackerNumber = 391234;
    qint32 trackerState = 2;
    qint32 measurementStatusBits = 0x4000 | 0x8000 | 0x10000;
    qint32 weatherSwitch = 1;
    QString versionText = QStringLiteral("3.1.2");
    double partTemperature = 20.0;
    // System parameters by id.
    QMap<qint32, qint32> parameters{{10, 0},    {410, 1},   {411, 0},  {450, 1},
                                    {5000, 80}, {5001, 90}, {5002, 2}, {5020, 0}};
};

inline QByteArray SystemStatusPayload(const HealthyTracker& t) {
    return EsWire()
        .Int(0)
        .Int(0)
        .Int(t.laserState)
        .Int(t.admState)
        .Int(t.versionMajor)
        .Int(t.versionMinor)
        .Int(t.versionBuild)
        .Int(t.weatherMonitor)
        .Int(t.statusBits)
        .Int(t.trackerNumber)
        .Data();
}

inline QByteArray SystemSettingsPayload(qint32 weather) {
    return EsWire().Int(weather).Zeros(32).Data();
}

inline QByteArray SystemInformationPayload(qint32 controllerType) {
    return EsWire()
        .Int(1)
        .Int(2)
        .Int(3)
        .Int(4)
        .Int(5)
        .Int(0)
        .Int(controllerType)
        .Int(2)
        .Int(400)
        .Int(73)
        .Data();
}

// The parameter id of a command-121 packet.
inline qint32 ParameterOf(const QByteArray& packet) {
    return qFromLittleEndian<qint32>(packet.constData() + 12);
}

inline void ScriptTracker(FakeEmsconServer& server, const HealthyTracker& t) {
    using Reply = FakeEmsconServer::Reply;
    const auto answer = [](const QByteArray& payload, QList<QByteArray> after = {}) {
        return Reply{true, 0, payload, std::move(after)};
    };
    server.Script(1, answer(SystemStatusPayload(t)));
    server.Script(2, answer(EsWire().Int(t.trackerState).Data()));
    server.Script(21, answer(EsWire().Double(20.5).Double(760.0).Double(45.0).Data()));
    server.Script(46, answer(EsWire().Double(7.62e-05).Int(5000).Int(5).Data()));
    // The AT9xx driver's settings are confirmed by the answer to 48.
    server.Script(47, answer({}, {EsWire::Answer(48, 0, SystemSettingsPayload(t.weatherSwitch))}));
    server.Script(48, answer(SystemSettingsPayload(t.weatherSwitch)));
    server.Script(90, answer(SystemInformationPayload(t.controllerType)));
    server.Script(98, answer(EsWire().Int(1).Data()));
    server.Script(122, answer(EsWire().Int(0).Int(t.measurementStatusBits).Data()));
    server.Script(127, answer(EsWire().Double(t.partTemperature).Data()));
    server.Script(132, answer(QByteArray(96, '\0')));
    server.Script(138, answer(QByteArray(124, '\0')));
    server.Script(142, answer(EsWire().Text(t.versionText, 32).Data()));
    const QMap<qint32, qint32> parameters = t.parameters;
    server.Respond(121, [parameters](const QByteArray& packet) {
        const qint32 parameter = ParameterOf(packet);
        if (!parameters.contains(parameter))
            return Reply{false, 0, {}, {}};
        return Reply{true, 0, EsWire().Int(parameter).Int(parameters.value(parameter)).Data(), {}};
    });
    ScriptTrackerLists(server);
}
