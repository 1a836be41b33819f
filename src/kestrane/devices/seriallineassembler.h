#pragma once
// Cuts the bytes of a serial line into lines. A line ends at any of the
// terminator bytes and keeps the terminator that ended it; bytes after the
// last terminator wait for more. A line keeps at most kLongestLine bytes
// before its terminator: what comes beyond them is dropped up to the
// terminator, so a silent terminator never grows the buffer without bound.
// No port, no state beyond the partial line.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class SerialLineAssembler {
public:
    static constexpr qsizetype kLongestLine = 4096;

    explicit SerialLineAssembler(QByteArray terminators = QByteArray("\r\n\x03", 3))
        : m_terminators(std::move(terminators)) {}

    // The lines that these bytes complete, oldest first.
    QList<QByteArray> Feed(QByteArrayView bytes);

    void SetTerminators(const QByteArray& terminators) { m_terminators = terminators; }
    const QByteArray& Terminators() const { return m_terminators; }
    const QByteArray& Partial() const { return m_partial; }
    void ClearPartial() {
        m_partial.clear();
        m_overflowing = false;
    }
    // How many lines have outgrown kLongestLine so far (the one being cut
    // counts from its first dropped byte).
    qsizetype OverlongLines() const { return m_overlongLines; }

private:
    QByteArray m_terminators;
    QByteArray m_partial;
    bool m_overflowing = false;
    qsizetype m_overlongLines = 0;
};
