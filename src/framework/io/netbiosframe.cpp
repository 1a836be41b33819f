/*
 * Turns NetBIOS session packets into bytes and back, with no socket involved. The free functions
 * keep no state: the packet builders all start from EncodeHeader, and DecodeHeader is the one
 * place where a header is judged. Reader holds the stream state: Append adds bytes as they arrive,
 * and Next cuts whole packets from the front by moving a read position. Once Next meets a broken
 * header, the reader stays failed until Clear.
 */
#include "framework/io/netbiosframe.h"

namespace NetBiosFrame {

// Length bits above the seventeenth are masked off without notice, so the caller must keep to
// kMaxLength. A length of 0x12345 gives the bytes 01 23 45 after the type.
QByteArray EncodeHeader(quint8 type, quint32 length) {
    QByteArray header(kHeaderSize, '\0');
    header[0] = char(type);
    header[1] = char((length >> 16) & kLengthExtension);
    header[2] = char((length >> 8) & 0xFF);
    header[3] = char(length & 0xFF);
    return header;
}

std::optional<Header> DecodeHeader(QByteArrayView bytes) {
    if (bytes.size() < kHeaderSize)
        return std::nullopt;
    const auto flags = quint8(bytes[1]);
    if (flags & ~kLengthExtension)
        return std::nullopt;
    Header header;
    header.type = quint8(bytes[0]);
    // Each byte goes through quint8 first, because a signed char of 0x80 or more would spread its
    // sign over the higher length bits.
    header.length = (quint32(flags & kLengthExtension) << 16) | (quint32(quint8(bytes[2])) << 8) |
                    quint32(quint8(bytes[3]));
    return header;
}

QByteArray EncodeName(QByteArrayView name) {
    QByteArray encoded;
    encoded.reserve(kEncodedNameSize);
    encoded.append(char(2 * kNameSize));
    for (int i = 0; i < kNameSize; ++i) {
        // A short name is padded with blanks (0x20), which travel as "CA"; the letter 'A' (0x41)
        // travels as "EB".
        const auto byte = i < name.size() ? quint8(name[i]) : quint8(' ');
        encoded.append(char('A' + (byte >> 4)));
        encoded.append(char('A' + (byte & 0x0F)));
    }
    encoded.append('\0');
    return encoded;
}

std::optional<QByteArray> DecodeName(QByteArrayView bytes) {
    if (bytes.size() < kEncodedNameSize || quint8(bytes[0]) != 2 * kNameSize ||
        bytes[kEncodedNameSize - 1] != '\0')
        return std::nullopt;
    QByteArray name(kNameSize, '\0');
    for (int i = 0; i < kNameSize; ++i) {
        const int high = bytes[1 + 2 * i] - 'A';
        const int low = bytes[2 + 2 * i] - 'A';
        if (high < 0 || high > 15 || low < 0 || low > 15)
            return std::nullopt;
        name[i] = char((high << 4) | low);
    }
    return name;
}

QByteArray SessionRequest(QByteArrayView calledName, QByteArrayView callingName) {
    QByteArray packet = EncodeHeader(typeSessionRequest, 2 * kEncodedNameSize);
    packet += EncodeName(calledName);
    packet += EncodeName(callingName);
    return packet;
}

QByteArray PositiveResponse() {
    return EncodeHeader(typePositiveResponse, 0);
}

QByteArray NegativeResponse(quint8 refusal) {
    return EncodeHeader(typeNegativeResponse, 1) + QByteArray(1, char(refusal));
}

QByteArray KeepAlive() {
    return EncodeHeader(typeKeepAlive, 0);
}

std::optional<QByteArray> SessionMessage(QByteArrayView payload) {
    // Past this limit EncodeHeader would cut the length, and the receiver would take the rest of
    // the payload for new headers.
    if (quint64(payload.size()) > kMaxLength)
        return std::nullopt;
    QByteArray packet = EncodeHeader(typeSessionMessage, quint32(payload.size()));
    packet.append(payload.data(), payload.size());
    return packet;
}

std::optional<SessionRequestNames> DecodeSessionRequest(QByteArrayView body) {
    // The exact size also keeps the two slices below within the body.
    if (body.size() != 2 * kEncodedNameSize)
        return std::nullopt;
    auto called = DecodeName(body.first(kEncodedNameSize));
    auto calling = DecodeName(body.sliced(kEncodedNameSize));
    if (!called || !calling)
        return std::nullopt;
    return SessionRequestNames{std::move(*called), std::move(*calling)};
}

void Reader::Append(QByteArrayView bytes) {
    if (m_failed)
        return;
    // Drop what was handed out once it is the larger part, so a long stream of
    // small packets is not copied once per packet.
    if (m_read > 0 && m_read >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_read);
        m_read = 0;
    }
    m_buffer.append(bytes.data(), bytes.size());
}

// An empty result means either that more bytes are needed or that the reader failed; Failed tells
// them apart.
std::optional<Packet> Reader::Next() {
    if (m_failed)
        return std::nullopt;
    const QByteArrayView rest = QByteArrayView(m_buffer).sliced(m_read);
    if (rest.size() < kHeaderSize)
        return std::nullopt;
    const auto header = DecodeHeader(rest);
    // Four bytes are present here, so only a reserved flag bit can have caused the refusal.
    if (!header) {
        m_failed = true;
        return std::nullopt;
    }
    if (quint64(rest.size()) < kHeaderSize + quint64(header->length))
        return std::nullopt;
    Packet packet;
    packet.type = header->type;
    // The body is copied because a later Append may move or drop the buffered bytes.
    packet.body = rest.sliced(kHeaderSize, header->length).toByteArray();
    m_read += kHeaderSize + qsizetype(header->length);
    return packet;
}

std::optional<Header> Reader::NextHeader() const {
    if (m_failed)
        return std::nullopt;
    return DecodeHeader(QByteArrayView(m_buffer).sliced(m_read));
}

// Walks over whole packets with its own position, leaving m_read alone. With a 4-byte keep-alive
// and 3 more bytes unread, it returns those 3 and keeps the keep-alive. The reader does not
// remember the cut: later bytes of the same packet would be read as a new header.
QByteArray Reader::TakeIncomplete() {
    if (m_failed)
        return {};
    qsizetype at = m_read;
    for (;;) {
        const QByteArrayView rest = QByteArrayView(m_buffer).sliced(at);
        if (rest.isEmpty())
            return {};
        const auto header = DecodeHeader(rest);
        // The size is tested first, since DecodeHeader also returns nothing for a header that is
        // merely short.
        if (rest.size() < kHeaderSize ||
            (header && quint64(rest.size()) < kHeaderSize + quint64(header->length)))
            break;
        // A broken header fails the reader when it is reached, as before.
        if (!header)
            return {};
        at += kHeaderSize + qsizetype(header->length);
    }
    const QByteArray incomplete = m_buffer.sliced(at);
    m_buffer.truncate(at);
    return incomplete;
}

void Reader::Clear() {
    m_buffer.clear();
    m_read = 0;
    m_failed = false;
}

} // namespace NetBiosFrame
