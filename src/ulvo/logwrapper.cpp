#include "ulvo/logwrapper.h"

#include "framework/archive.h"
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/ui/dialog.h"
#include "framework/ui/filedialog.h"
#include "framework/ui/messagebox.h"
#include "ulvo/clipboard.h"
#include "ulvo/recordversion.h"

#include <QFile>
#include <QPlainTextEdit>
#include <optional>

namespace {

constexpr BYTE kLogWrapperVersion = 1;
// Time, significance, an empty text and an empty line count.
constexpr qint64 kMinBytesPerEntry = 8 + 4 + 1 + 1;
// An empty string in its shortest stored form.
constexpr qint64 kMinBytesPerString = 1;

} // namespace

void LogWrapper::AddEntry(const QString& text, int significance) {
    AddEntry(text, QStringList(), significance);
}

void LogWrapper::AddEntry(const QStringList& lines, int significance) {
    AddEntry(QString(), lines, significance);
}

void LogWrapper::AddEntry(const QString& text, const QStringList& lines, int significance) {
    Entry entry;
    entry.time = Clock::CurrentLocalTime();
    entry.text = text;
    entry.lines = lines;
    entry.significance = significance;
    m_entries.append(entry);

    QStringList logged;
    if (!text.isEmpty())
        logged << text;
    logged << lines;
    AppLog::Info(QStringLiteral("History entry (%1): %2")
                     .arg(significance)
                     .arg(logged.join(QStringLiteral(" | "))));
}

QString LogWrapper::ViewText() const {
    QStringList text;
    for (const Entry& entry : m_entries) {
        text << QStringLiteral("%1  %2").arg(
            entry.time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), entry.text);
        for (const QString& line : entry.lines)
            text << QStringLiteral("    ") + line;
    }
    return text.join(QLatin1Char('\n'));
}

void LogWrapper::ViewLog(const QString& title, int) const {
    Dialog viewer(kViewerDialogId);
    viewer.SetWindowText(title);
    auto* text = new QPlainTextEdit(&viewer);
    text->setReadOnly(true);
    text->setPlainText(ViewText());
    text->setMinimumSize(480, 240);
    viewer.addControl(kViewerTextId, text, Dialog::Place{0, 0, 1, 2});
    viewer.addButton(kViewerSaveId, QStringLiteral("Save to File"), Dialog::Place{1, 0});
    viewer.addButton(kViewerCopyId, QStringLiteral("Copy to Clipboard"), Dialog::Place{1, 1});
    viewer.addButton(IDOK, QStringLiteral("OK"));
    viewer.OnCommand(kViewerSaveId, [this, &viewer] { SaveViewText(&viewer); });
    viewer.OnCommand(kViewerCopyId, [this] { CopyToClipboard(ViewText()); });
    viewer.DoModal();
}

bool LogWrapper::SaveViewText(QWidget* parent) const {
    FileDialogRequest request;
    request.open = false;
    request.title = QStringLiteral("Save Log");
    request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    request.defaultExtension = QStringLiteral("txt");
    request.fileName = QStringLiteral("*.txt");
    const std::optional<QString> path = GetFilePath(request, parent);
    if (!path)
        return false;
    QFile file(*path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        file.write((ViewText() + QLatin1Char('\n')).toUtf8()) < 0 || !file.flush()) {
        AfxMessageBox(QStringLiteral("Unable to write the log to %1.").arg(*path),
                      MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

void LogWrapper::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kLogWrapperVersion;
        ar.WriteCount(quint32(m_entries.size()));
        for (const Entry& entry : m_entries) {
            ar << std::int64_t(entry.time.toMSecsSinceEpoch()) << std::int32_t(entry.significance)
               << entry.text;
            ar.WriteCount(quint32(entry.lines.size()));
            for (const QString& line : entry.lines)
                ar << line;
        }
        return;
    }
    UlvoRecord::ReadVersion(ar, kLogWrapperVersion, "LogWrapper");
    QList<Entry> loaded;
    const quint32 count = ar.ReadCount(kMinBytesPerEntry);
    for (quint32 index = 0; index < count; ++index) {
        Entry entry;
        std::int64_t milliseconds = 0;
        std::int32_t significance = 0;
        ar >> milliseconds >> significance >> entry.text;
        entry.time = QDateTime::fromMSecsSinceEpoch(milliseconds);
        entry.significance = significance;
        const quint32 lineCount = ar.ReadCount(kMinBytesPerString);
        for (quint32 line = 0; line < lineCount; ++line) {
            QString text;
            ar >> text;
            entry.lines << text;
        }
        loaded.append(entry);
    }
    m_entries = std::move(loaded);
}
