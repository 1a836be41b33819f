#pragma once
// A small file system of its own mounted on a folder for one test: filled
// to the last block (a full disk) or made read-only, as an operator's disk
// may be. Mounting takes the right to mount (root with the system
// administration capability); without it the test says so and skips.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class SmallFileSystem {
public:
    // Mounts an empty file system of `kib` KiB on `folder` (made if needed).
    SmallFileSystem(const QString& folder, int kib) : m_folder(folder) {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                    options.constData()) == 0)
            m_mounted = true;
        else
            m_why = std::string("cannot mount a file system here: ") + std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& WhyNot() const { return m_why; }

    // Writes a filler file until the file system has no block left.
    bool Fill() {
        const QByteArray path = QFile::encodeName(m_folder + QStringLiteral("/filler"));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        int error = 0;
        while (error == 0) {
            if (::write(fd, block.constData(), size_t(block.size())) < 0)
                error = errno;
        }
        // What is left is less than a block: a byte at a time to the end.
        error = 0;
        while (error == 0) {
            if (::write(fd, "x", 1) < 0)
                error = errno;
        }
        ::close(fd);
        return error == ENOSPC;
    }

    // Makes the whole file system read-only.
    bool MakeReadOnly() {
        return ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs",
                       MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QString m_folder;
    bool m_mounted = false;
    std::string m_why;
};
