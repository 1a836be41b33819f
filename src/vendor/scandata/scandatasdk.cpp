/*
 * Checks that a scan file is PTS text and copies it byte for byte into the output folder under the
 * scan's name. The scan and its folder have to be set before Export, which works from these two.
 */
#include "vendor/scandata/scandatasdk.h"

#include "framework/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <iterator>

namespace ScanDataSDK {

namespace {

// A PTS text: a first line holding a count, then lines of at least three
// numbers each.
bool IsPtsText(const QByteArray& text) {
    // split gives at least one entry, so first() is valid even for an empty file, which then fails
    // as a number. The count is not compared with the lines that follow.
    const QList<QByteArray> lines = text.split('\n');
    bool ok = false;
    lines.first().trimmed().toLongLong(&ok);
    if (!ok)
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].simplified();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> tokens = line.split(' ');
        if (tokens.size() < 3)
            return false;
        for (int t = 0; t < 3; ++t) {
            tokens[t].toDouble(&ok);
            if (!ok)
                return false;
        }
    }
    return true;
}

} // namespace

// Keeps the scan given for index 0 and ignores other indexes; a later call for index 0 replaces
// it.
void Converter::AddScan(int index, std::shared_ptr<ScanC> scan) {
    if (index == 0)
        m_scan = std::move(scan);
}

void Converter::SetExportOptions(int a, int b, int c, int d, int e) {
    const int options[5] = {a, b, c, d, e};
    std::copy(std::begin(options), std::end(options), std::begin(m_options));
}

int Converter::Export(const QString& outputFolder) {
    if (!m_scan)
        return kNoScan;
    const QString source = QDir(m_folder).filePath(m_scan->fileName);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        AppLog::Warning(QStringLiteral("Scan data: cannot read the scan file %1").arg(source));
        return kUnreadable;
    }
    const QByteArray text = in.readAll();
    if (!IsPtsText(text)) {
        AppLog::Warning(
            QStringLiteral("Scan data: the scan file %1 is not in a form this build converts")
                .arg(source));
        return kNotConvertible;
    }
    const QString target = QDir(outputFolder).filePath(m_scan->name + QStringLiteral(".pts"));
    // Opening the target truncates it. If it is the scan file itself, a failed write would destroy
    // the source, and there is nothing to copy anyway.
    if (QFileInfo(target) == QFileInfo(source))
        return kOk;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
        return kNotWritten;
    return kOk;
}

} // namespace ScanDataSDK
