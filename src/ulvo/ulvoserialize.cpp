#include "ulvo/ulvoserialize.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "framework/object.h"
#include "framework/settings.h"
#include "framework/sharedfile.h"
#include "ulvo/stringhelper.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <exception>

namespace {
constexpr int kMaxUniqueSuffix = 9999;

// True when the failure was data that ended inside a value, or a string or
// count that claims more than the data that remains: a cut file.
bool EndedInsideAValue(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CArchiveException& archive) {
        return archive.m_cause == CArchiveException::endOfFile ||
               archive.m_cause == CArchiveException::badLength;
    } catch (...) {
        return false;
    }
}
} // namespace

namespace UlvoSerialize {

int WriteUsingSerialize(const QString& path, CObject& object, QString* reason) {
    const QString mapped = DataPaths::MapPath(path);
    // The record is put together in memory first: a record that fails
    // leaves no file behind.
    QByteArray bytes;
    try {
        CArchive ar(&bytes);
        object.Serialize(ar);
        ar.Flush();
    } catch (...) {
        const QString trace = StringHelper::GetLastErrorTrace(QStringLiteral("Writing ") + mapped);
        AppLog::Error(trace);
        if (reason)
            *reason = trace;
        return WriteError;
    }
    QString failure;
    // The old file is replaced only once every byte was written.
    switch (ReplaceFileWhole(mapped, bytes, &failure)) {
    case FileReplace::replaced:
        return WriteOk;
    case FileReplace::cannotOpen:
        AppLog::Warning(QStringLiteral("Cannot open %1 for writing: %2").arg(mapped, failure));
        if (reason)
            *reason = failure;
        return WriteCannotOpen;
    case FileReplace::failed:
        break;
    }
    AppLog::Error(QStringLiteral("Writing %1 failed: %2").arg(mapped, failure));
    if (reason)
        *reason = failure;
    return WriteError;
}

int ReadUsingSerialize(const QString& path, CObject* object, bool* cut) {
    if (cut)
        *cut = false;
    const QString mapped = DataPaths::MapPath(path);
    QFile file(mapped);
    if (object == nullptr || !file.open(QIODevice::ReadOnly))
        return ReadCannotOpen;
    // Read whole, so that the archive checks every length and count against
    // memory instead of asking the file system for the file's size.
    QBuffer buffer;
    buffer.setData(file.readAll());
    if (file.error() != QFileDevice::NoError) {
        AppLog::Warning(QStringLiteral("Reading %1 failed: %2").arg(mapped, file.errorString()));
        return ReadIncompatible;
    }
    buffer.open(QIODevice::ReadOnly);
    try {
        CArchive ar(&buffer, CArchive::load);
        object->Serialize(ar);
    } catch (...) {
        AppLog::Warning(StringHelper::GetLastErrorTrace(QStringLiteral("Reading ") + mapped));
        if (cut)
            *cut = EndedInsideAValue(std::current_exception());
        return ReadIncompatible;
    }
    return ReadOk;
}

int MakeUniquePath(const QString& path, QString& newPath) {
    QString directory;
    QString filename;
    if (!StringHelper::ExtractDirectoryAndFilenameFromPath(path, directory, filename))
        return 0;
    const QString prefix = path.left(path.size() - filename.size());
    const int dot = int(filename.lastIndexOf(QLatin1Char('.')));
    const QString stem = dot > 0 ? filename.left(dot) : filename;
    const QString suffix = dot > 0 ? filename.mid(dot) : QString();
    for (int n = 1; n <= kMaxUniqueSuffix; ++n) {
        const QString candidate = prefix + stem + QLatin1Char('_') + QString::number(n) + suffix;
        if (!QFileInfo::exists(DataPaths::MapPath(candidate))) {
            newPath = candidate;
            return 1;
        }
    }
    return 0;
}

} // namespace UlvoSerialize
