#pragma once
// A history of dated text entries (how a reflector definition came to be,
// the results of checks), kept with its owner and stored with it.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class CArchive;
class QWidget;

class LogWrapper {
public:
    struct Entry {
        QDateTime time; // local time of the entry
        QString text;
        QStringList lines;
        int significance = 0;
        bool operator==(const Entry& other) const = default;
    };

    LogWrapper() = default;

    // Appends an entry stamped with the current local time and writes it to
    // the program's log as well.
    void AddEntry(const QString& text, int significance);
    void AddEntry(const QString& text, const QStringList& lines, int significance);
    void AddEntry(const QStringList& lines, int significance);

    int GetCount() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.isEmpty(); }
    const Entry& GetEntry(int index) const { return m_entries.at(index); }
    const QList<Entry>& Entries() const { return m_entries; }
    void Clear() { m_entries.clear(); }

    bool operator==(const LogWrapper& other) const = default;

    // The viewer's dialog id and its controls.
    static constexpr int kViewerDialogId = 29001;
    static constexpr int kViewerTextId = 1000;
    static constexpr int kViewerSaveId = 1001;
    static constexpr int kViewerCopyId = 1002;
    // Shows the entries, oldest first, each with its time, in a read-only
    // window titled title, from which the operator saves them to a text
    // file or copies them to the clipboard; flags 1 runs it modally, the
    // only way it runs.
    void ViewLog(const QString& title, int flags) const;
    // The viewer's text into a file the operator chooses; false when
    // cancelled or not written (the operator is told).
    bool SaveViewText(QWidget* parent = nullptr) const;
    // The entries as the viewer shows them.
    QString ViewText() const;

    // Record: version byte, entry count, then per entry its time (int64
    // milliseconds since 1970 UTC), significance (int32), text and lines
    // (count and strings).
    void Serialize(CArchive& ar);

private:
    QList<Entry> m_entries;
};
