#pragma once
// The host link's frames, apart from any socket: a 32-bit little-endian body
// length, then one packet written with CArchive::WriteObject into an archive
// of its own. The decoder accepts only registered packet classes at a frame's
// top, checks the class name before anything is created, drops a bad frame
// and goes on, and gives up only on a length over the limit.
#include "framework/object.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

namespace HostFrame {

// The largest body a frame may have.
inline constexpr quint32 kMaxBodySize = 16u * 1024u * 1024u;

// The whole frame of one packet. False with the reason for a class that is
// no packet or a body over the limit; `overLimit` tells the second apart.
bool Encode(const CObject& packet, QByteArray& frame, QString* error, quint32 limit = kMaxBodySize,
            bool* overLimit = nullptr);

// The packet of one body, or null with the reason. Nothing is created unless
// the body names a packet class; a body that fails to load or leaves bytes
// over hands nothing out.
std::unique_ptr<CObject> DecodeBody(QByteArrayView body, QString* error);

} // namespace HostFrame

// Cuts a byte stream into frames and decodes them.
class FrameDecoder {
public:
    // Told the reason of every frame dropped and of a failure; the owner of
    // the connection logs them.
    using Report = std::function<void(const QString& reason)>;
    explicit FrameDecoder(Report report = {}) : m_report(std::move(report)) {}

    void Append(const QByteArray& bytes);

    // The next packet of the stream (the caller's), or null when no complete
    // frame is waiting or the stream has failed. Bad frames on the way are
    // logged and dropped.
    std::unique_ptr<CObject> Next();

    // A frame announced a body over the limit: the stream cannot be resynchronised
    // and the connection must close.
    bool Failed() const { return m_failed; }
    // The reason of the last frame dropped or of the failure.
    QString LastError() const { return m_lastError; }
    int DroppedFrames() const { return m_dropped; }
    qsizetype BufferedBytes() const { return m_buffer.size() - m_read; }
    // A whole frame (or a length over the limit) waits to be taken by Next.
    bool HasFrame() const;

private:
    void Drop(const QString& reason);

    Report m_report;
    QByteArray m_buffer;
    // Frames taken so far from the front of the buffer; dropped from it only
    // now and then, so a burst of small frames is not copied once per frame.
    qsizetype m_read = 0;
    bool m_failed = false;
    int m_dropped = 0;
    QString m_lastError;
};
