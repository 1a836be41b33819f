#pragma once
// Cuts the bytes of a serial line into lines. A line ends at any of the
// terminator bytes and keeps the terminator that ended it; bytes after the
// last terminator wait for more. A line holds at most kLongestLine bytes
// before its terminator: one that outgrows them is dropped whole, up to and
// with its terminator, and reported, never delivered cut as if it had ended.
// Only its first bytes are kept for the report, so a silent terminator never
// grows the buffer without bound. No port, no state beyond the partial line.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class SerialLineAssembler {
public:
    static constexpr qsizetype kLongestLine = 4096;
    // How much of a dropped line its report quotes.
    static constexpr qsizetype kQuotedBytes = 200;

    // A line that outgrew kLongestLine: its first bytes and its length
    // before its terminator, or so far when it was cleared unended.
    struct DroppedLine {
        QByteArray head;
        qsizetype length = 0;
        bool ended = false;
        // "a line of N bytes (longer than 4096) dropped: <head>..."
        QString Text() const;
    };

    explicit SerialLineAssembler(QByteArray terminators = QByteArray("\r\n\x03", 3))
        : m_terminators(std::move(terminators)) {}

    // The lines that these bytes complete, oldest first.
    QList<QByteArray> Feed(QByteArrayView bytes);

    void SetTerminators(const QByteArray& terminators) { m_terminators = terminators; }
    const QByteArray& Terminators() const { return m_terminators; }
    const QByteArray& Partial() const { return m_partial; }
    // Drops the partial line; an overlong one counts as dropped.
    void ClearPartial();
    // The overlong lines dropped since the last call, oldest first.
    QList<DroppedLine> TakeDropped() { return std::exchange(m_dropped, {}); }

private:
    QByteArray m_terminators;
    QByteArray m_partial;
    // The overlong line being dropped: its head and length so far.
    bool m_overflowing = false;
    DroppedLine m_overlong;
    QList<DroppedLine> m_dropped;
};
