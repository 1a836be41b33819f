#pragma once
// The datagram encoding of the UDP text protocol and data stream
// (docs/udp-protocol.md): one message, a list of text fields, per datagram.
// Pure functions without sockets, so the server, the stream and the fuzz
// target share them.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// One Ethernet frame without IP fragmentation.
constexpr qsizetype kUDPMaxDatagramSize = 1400;
constexpr qsizetype kUDPMaxFieldCount = 32;

struct UDPDecodeResult {
    bool ok = false;
    QStringList fields;
    // Why the datagram was refused; empty when ok.
    QString error;
};

UDPDecodeResult DecodeUDPMessage(QByteArrayView datagram);

// Writes the shortest datagram for the fields. False, with the reason in
// error, when the message cannot be written within the bounds.
bool EncodeUDPMessage(const QStringList& fields, QByteArray& datagram, QString* error = nullptr);

// A number of the data stream: "%.6f", with "nan", "inf" and "-inf".
QString FormatUDPNumber(double value);
