#include "kestrane/devices/seriallineassembler.h"

QList<QByteArray> SerialLineAssembler::Feed(QByteArrayView bytes) {
    QList<QByteArray> lines;
    for (const char byte : bytes) {
        if (m_terminators.contains(byte)) {
            m_partial.append(byte);
            lines.append(m_partial);
            m_partial.clear();
            m_overflowing = false;
        } else if (m_partial.size() < kLongestLine) {
            m_partial.append(byte);
        } else if (!m_overflowing) {
            m_overflowing = true;
            ++m_overlongLines;
        }
    }
    return lines;
}
