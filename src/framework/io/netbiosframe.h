#pragma once
// The NetBIOS session service's framing over TCP, apart from any socket:
// every packet is a 4-byte header (type, flags whose lowest bit extends the
// length to 17 bits, a 16-bit big-endian length) and its body. Names travel
// in their encoded form: a length byte 32, each of the 16 name bytes as two
// letters 'A' + nibble, high nibble first, and a closing 0 byte.
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <algorithm>
#include <optional>

namespace NetBiosFrame {

enum Type : quint8 {
    typeSessionMessage = 0x00,
    typeSessionRequest = 0x81,
    typePositiveResponse = 0x82,
    typeNegativeResponse = 0x83,
    typeRetargetResponse = 0x84,
    typeKeepAlive = 0x85,
};

// The error byte of a negative response.
enum Refusal : quint8 {
    refusalNotListeningOnCalledName = 0x80,
    refusalNotListeningForCallingName = 0x81,
    refusalCalledNameNotPresent = 0x82,
    refusalInsufficientResources = 0x83,
    refusalUnspecified = 0x8F,
};

inline constexpr int kHeaderSize = 4;
inline constexpr int kNameSize = 16;
inline constexpr int kEncodedNameSize = 34;
inline constexpr quint32 kMaxLength = 0x1FFFF;
// The flag bit that carries the length's seventeenth bit; the others must be 0.
inline constexpr quint8 kLengthExtension = 0x01;

struct Header {
    quint8 type = 0;
    quint32 length = 0;
};

// The header for a body of `length` bytes (at most kMaxLength).
QByteArray EncodeHeader(quint8 type, quint32 length);
// The header at the front of `bytes`; nothing when fewer than 4 bytes are
// there or a reserved flag bit is set.
std::optional<Header> DecodeHeader(QByteArrayView bytes);

// `name` blank-padded or cut to 16 bytes, encoded (34 bytes).
QByteArray EncodeName(QByteArrayView name);
// The 16 name bytes of an encoded name at the front of `bytes`; nothing when
// it is short, its length byte is not 32, a letter lies outside 'A'..'P' or
// its closing byte is not 0 (no scope is accepted).
std::optional<QByteArray> DecodeName(QByteArrayView bytes);

// Whole packets.
QByteArray SessionRequest(QByteArrayView calledName, QByteArrayView callingName);
QByteArray PositiveResponse();
QByteArray NegativeResponse(quint8 refusal);
QByteArray KeepAlive();
// Nothing when the payload is longer than kMaxLength.
std::optional<QByteArray> SessionMessage(QByteArrayView payload);

// The called and the calling name of a session request's body.
struct SessionRequestNames {
    QByteArray called;
    QByteArray calling;
};
std::optional<SessionRequestNames> DecodeSessionRequest(QByteArrayView body);

// A whole packet cut from a stream.
struct Packet {
    quint8 type = 0;
    QByteArray body;
};

// Cuts a byte stream into packets. A header with a reserved flag bit set
// cannot be resynchronised from: the reader fails and hands out nothing more.
class Reader {
public:
    void Append(QByteArrayView bytes);
    std::optional<Packet> Next();
    bool Failed() const { return m_failed; }
    qsizetype BufferedBytes() const { return m_buffer.size() - m_read; }
    // The header of the next packet, whole or not; nothing while fewer than 4
    // of its bytes are buffered, or once the reader failed.
    std::optional<Header> NextHeader() const;
    // A packet begun and not complete (a part of its header, or its header
    // and a part of its body) is taken out and returned; whole packets before
    // it stay to be handed out. Empty when none is begun.
    QByteArray TakeIncomplete();
    // The bytes buffered and not yet handed out.
    QByteArray Peek() const { return m_buffer.sliced(m_read); }
    // Passes over the first `count` of them (at most all).
    void Skip(qsizetype count) { m_read += std::min(count, BufferedBytes()); }
    // Forgets every buffered byte and a failure: the next byte appended is
    // read as the start of a header.
    void Clear();

private:
    QByteArray m_buffer;
    qsizetype m_read = 0;
    bool m_failed = false;
};

} // namespace NetBiosFrame
