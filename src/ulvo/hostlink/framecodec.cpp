/*
 * Converts packets to length-prefixed frames and back. Encode writes the body first and fills in
 * its length last; DecodeBody checks the class name in the raw bytes before an archive reads the
 * body. FrameDecoder collects stream bytes through Append, and Next cuts off one frame at a time
 * and hands its body to DecodeBody. The read offset m_read is shared by these steps: bytes before
 * it are consumed, bytes from it on are still waiting.
 */
#include "ulvo/hostlink/framecodec.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "ulvo/hostlink/packet.h"

#include <QtEndian>

namespace {

constexpr quint16 kNewClassTag = 0xFFFF;
constexpr int kLengthSize = 4;
constexpr qsizetype kUsualFrameBytes = 4096;

// Always returns null, so a decoding step can record its reason and return in one statement;
// callers with another return type ignore the result. The error pointer may be null.
std::unique_ptr<CObject> Refuse(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return nullptr;
}

// The class named by a body's new-class tag, without creating anything; null
// with the reason when the top is anything else or no packet class.
const PacketClassInfo* TopPacketClass(QByteArrayView body, QString* error) {
    // The tag at offset 0, two bytes not examined here and the name length at offset 4 take six
    // bytes, which must exist before they are read.
    if (body.size() < 6) {
        Refuse(error, QStringLiteral("a body of %1 bytes holds no class").arg(body.size()));
        return nullptr;
    }
    const auto* data = reinterpret_cast<const uchar*>(body.constData());
    const quint16 tag = qFromLittleEndian<quint16>(data);
    if (tag != kNewClassTag) {
        Refuse(error, QStringLiteral("a frame must start with a new class, not tag 0x%1")
                          .arg(tag, 4, 16, QLatin1Char('0')));
        return nullptr;
    }
    const quint16 nameLength = qFromLittleEndian<quint16>(data + 4);
    // Checked before the name is touched: in a body of 20 bytes at most 14 can belong to the name.
    if (nameLength > body.size() - 6) {
        Refuse(error, QStringLiteral("a class name of %1 characters is longer than the body")
                          .arg(nameLength));
        return nullptr;
    }
    const QString name = QString::fromLatin1(body.constData() + 6, nameLength);
    const PacketClassInfo* info = PacketRegistry::Find(name);
    if (!info)
        Refuse(error, QStringLiteral("%1 is no packet class").arg(AppLog::Quoted(name)));
    return info;
}

} // namespace

bool HostFrame::Encode(const CObject& packet, QByteArray& frame, QString* error, quint32 limit,
                       bool* overLimit) {
    // Cleared first, so that it is true only for a body over the limit; EncodeCut cuts a cloud in
    // two on that answer and gives up on other failures.
    if (overLimit)
        *overLimit = false;
    if (!PacketRegistry::Find(packet.GetRuntimeClass())) {
        Refuse(error,
               QStringLiteral("%1 is no packet class").arg(packet.GetRuntimeClass()->ClassName()));
        return false;
    }
    // The body is written in place behind its length, into room for a
    // usual packet, so that a frame is one allocation.
    frame.truncate(0);
    frame.reserve(kUsualFrameBytes);
    frame.resize(kLengthSize);
    try {
        CArchive ar(&frame);
        ar.WriteObject(&packet);
    } catch (const CArchiveException& e) {
        frame.clear();
        Refuse(error, e.Reason());
        return false;
    }
    const qsizetype bodySize = frame.size() - kLengthSize;
    // Compared in 64 bits before any narrowing; once a body is within the limit, the cast to
    // quint32 below loses nothing.
    if (quint64(bodySize) > limit) {
        frame.clear();
        Refuse(error, QStringLiteral("a %1 of %2 bytes is over the frame limit of %3 bytes")
                          .arg(packet.GetRuntimeClass()->ClassName())
                          .arg(bodySize)
                          .arg(limit));
        if (overLimit)
            *overLimit = true;
        return false;
    }
    // The size is known only now, so it goes into the four bytes kept free at the front. A body of
    // 300 bytes gives 2C 01 00 00 and a frame of 304 bytes.
    qToLittleEndian<quint32>(quint32(bodySize), frame.data());
    return true;
}

std::unique_ptr<CObject> HostFrame::DecodeBody(QByteArrayView body, QString* error) {
    const PacketClassInfo* info = TopPacketClass(body, error);
    if (!info)
        return nullptr;
    std::unique_ptr<CObject> packet;
    qint64 unread = 0;
    try {
        CArchive ar(body);
        // The archive starts again at the body's first byte, as the name check consumed nothing.
        // The unique_ptr owns the object from here, so the refusal for unread bytes also frees it.
        packet.reset(ar.ReadObject(info->runtimeClass));
        unread = ar.BytesRemaining();
    } catch (const CArchiveException& e) {
        return Refuse(error, QStringLiteral("%1: %2").arg(info->ClassName(), e.Reason()));
    }
    if (unread > 0)
        return Refuse(error, QStringLiteral("%1 leaves %2 bytes of its frame unread")
                                 .arg(info->ClassName())
                                 .arg(unread));
    return packet;
}

void FrameDecoder::Append(const QByteArray& bytes) {
    // Consumed bytes go once they make up about half the buffer: with 1000 bytes held, 400 read
    // ones stay, while 500 are removed and the other 500 move forward. A move thus copies roughly
    // no more than was consumed.
    if (m_read > 0 && m_read >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_read);
        m_read = 0;
    }
    m_buffer.append(bytes);
}

bool FrameDecoder::HasFrame() const {
    if (BufferedBytes() < kLengthSize)
        return false;
    const quint32 length =
        qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(m_buffer.constData() + m_read));
    // An oversized length counts as ready without its body, so that a caller waiting on this still
    // calls Next, which reports the failure.
    return length > HostFrame::kMaxBodySize || BufferedBytes() - kLengthSize >= qsizetype(length);
}

std::unique_ptr<CObject> FrameDecoder::Next() {
    // A bad frame does not end the loop, since its length still shows where the next one begins.
    // After a failure the loop is not entered again.
    while (!m_failed && BufferedBytes() >= kLengthSize) {
        const quint32 length = qFromLittleEndian<quint32>(
            reinterpret_cast<const uchar*>(m_buffer.constData() + m_read));
        if (length > HostFrame::kMaxBodySize) {
            m_failed = true;
            m_lastError = QStringLiteral("a frame of %1 bytes is over the limit of %2 bytes")
                              .arg(length)
                              .arg(HostFrame::kMaxBodySize);
            m_buffer.clear();
            m_read = 0;
            if (m_report)
                m_report(m_lastError);
            return nullptr;
        }
        // Nothing is consumed for an incomplete frame; the same length is read again after more
        // bytes arrive.
        if (BufferedBytes() - kLengthSize < qsizetype(length))
            return nullptr;
        QString error;
        // The view points into m_buffer without copying, so decoding has to finish before the
        // buffer is cleared below.
        std::unique_ptr<CObject> packet = HostFrame::DecodeBody(
            QByteArrayView(m_buffer).sliced(m_read + kLengthSize, length), &error);
        // Advances whether or not decoding succeeded, or a bad frame would be met again forever.
        // Bodies of 10 and 20 bytes move the offset from 0 to 14 and then to 38.
        m_read += kLengthSize + qsizetype(length);
        if (m_read == m_buffer.size()) {
            m_buffer.clear();
            m_read = 0;
        }
        if (packet)
            return packet;
        Drop(QStringLiteral("frame of %1 bytes dropped: %2").arg(length).arg(error));
    }
    return nullptr;
}

void FrameDecoder::Drop(const QString& reason) {
    ++m_dropped;
    m_lastError = reason;
    if (m_report)
        m_report(reason);
}
