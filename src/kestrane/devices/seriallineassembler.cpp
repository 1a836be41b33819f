#include "kestrane/devices/seriallineassembler.h"

#include <utility>

QString SerialLineAssembler::DroppedLine::Text() const {
    return QStringLiteral("a line of %1%2 bytes (longer than %3) dropped%4: %5%6")
        .arg(ended ? QString() : QStringLiteral("at least "))
        .arg(length)
        .arg(kLongestLine)
        .arg(ended ? QString() : QStringLiteral(" unended"))
        .arg(QString::fromLatin1(head.left(kQuotedBytes)))
        .arg(length > head.size() ? QStringLiteral("...") : QString());
}

QList<QByteArray> SerialLineAssembler::Feed(QByteArrayView bytes) {
    QList<QByteArray> lines;
    for (const char byte : bytes) {
        if (m_terminators.contains(byte)) {
            if (m_overflowing) {
                m_overlong.ended = true;
                m_dropped.append(std::exchange(m_overlong, {}));
                m_overflowing = false;
                continue;
            }
            m_partial.append(byte);
            lines.append(m_partial);
            m_partial.clear();
        } else if (m_overflowing) {
            ++m_overlong.length;
        } else if (m_partial.size() < kLongestLine) {
            m_partial.append(byte);
        } else {
            // The line outgrew its room: only its head is kept, to say what
            // was dropped.
            m_overflowing = true;
            m_overlong.head = m_partial.left(kQuotedBytes);
            m_overlong.length = m_partial.size() + 1;
            m_partial.clear();
        }
    }
    return lines;
}

void SerialLineAssembler::ClearPartial() {
    m_partial.clear();
    if (m_overflowing)
        m_dropped.append(std::exchange(m_overlong, {}));
    m_overflowing = false;
}
