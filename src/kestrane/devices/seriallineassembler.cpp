#include "kestrane/devices/seriallineassembler.h"

QList<QByteArray> SerialLineAssembler::Feed(QByteArrayView bytes) {
    QList<QByteArray> lines;
    for (const char byte : bytes) {
        m_partial.append(byte);
        if (m_terminators.contains(byte) || m_partial.size() >= kLongestLine) {
            lines.append(m_partial);
            m_partial.clear();
        }
    }
    return lines;
}
