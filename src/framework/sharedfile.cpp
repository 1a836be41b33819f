/*
 * Lets cooperating programs share one file: a lock held for the life of an object, and a
 * replacement that writes a complete temporary file before renaming it over the target. The two
 * are independent, so a caller that merges must keep its SharedFileLock alive from its read until
 * ReplaceFileWhole returns.
 */
#include "framework/sharedfile.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

FileReplace Fail(QString* reason, int error, FileReplace result = FileReplace::failed) {
    if (reason)
        *reason = SystemReason(error);
    return result;
}

} // namespace

SharedFileLock::SharedFileLock(const QString& path, const std::function<void()>& beforeWaiting) {
    const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
    m_fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return;
    // The first try does not block, so that beforeWaiting can run before the call that may.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return;
    m_waited = true;
    if (beforeWaiting)
        beforeWaiting();
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

// Closing the descriptor releases the lock. The lock file stays on disk: removing it could let two
// programs hold locks on different files of one name.
SharedFileLock::~SharedFileLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

FileReplace ReplaceFileWhole(const QString& path, QByteArrayView bytes, QString* reason) {
    const QByteArray target = QFile::encodeName(path);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    // A rename needs write permission on the folder, not on the file, so without this test a
    // read-only file would be replaced.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return Fail(reason, errno, FileReplace::cannotOpen);
    const QByteArray temporary =
        target + ".new" + QByteArray::number(QCoreApplication::applicationPid());
    int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // A leftover under this process id is removed and creation tried once more; O_EXCL keeps an
    // existing file from being written into.
    if (fd < 0 && errno == EEXIST && ::unlink(temporary.constData()) == 0)
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return Fail(reason, errno, FileReplace::cannotOpen);
    // Takes the error as an argument because close and unlink may overwrite errno.
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return Fail(reason, error);
    };
    // The new file keeps the old one's permissions.
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0)
        return abandon(errno);
    qsizetype written = 0;
    while (written < bytes.size()) {
        // A write may be short: if 4096 of 10000 bytes go out, the next pass starts at 4096 with
        // 5904 left.
        const ssize_t step = ::write(fd, bytes.data() + written, size_t(bytes.size() - written));
        if (step < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        written += step;
    }
    // A file system that reserves its blocks late says so here at the latest.
    if (::fsync(fd) != 0)
        return abandon(errno);
    // The descriptor must not be closed again after a failed close, so this path does not use
    // abandon.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return Fail(reason, error);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return Fail(reason, error);
    }
    return FileReplace::replaced;
}
