#pragma once
// A file that several programs read and write: each takes the advisory lock
// beside it for the whole of a step that reads, merges and writes it, and a
// new version replaces the old one in one rename, so no reader ever sees a
// file half written and a failed write leaves the old file whole.
#include <QByteArrayView>
#include <QString>
#include <functional>

class SharedFileLock {
public:
    // Waits until no other program holds the lock of `path` ("<path>.lock");
    // `beforeWaiting` runs first when another holds it. Without a lock file
    // (a folder that cannot take one) the step goes on unlocked: the write
    // that follows fails there as well, and says why.
    explicit SharedFileLock(const QString& path,
                            const std::function<void()>& beforeWaiting = nullptr);
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock&) = delete;
    SharedFileLock& operator=(const SharedFileLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    // Another program held the lock when this one asked for it: this one
    // waited until it was let go.
    bool Waited() const { return m_waited; }

private:
    int m_fd = -1;
    bool m_waited = false;
};

enum class FileReplace {
    replaced,
    // The old file may not be written (a read-only file) or no new file can
    // be made beside it.
    cannotOpen,
    // Writing, keeping or renaming the new file failed.
    failed,
};

// Writes the bytes to a new file beside `path` and renames it over the old
// one. Where a step fails, the system's reason ("No space left on device")
// goes to *reason and the old file is as it was.
FileReplace ReplaceFileWhole(const QString& path, QByteArrayView bytes, QString* reason = nullptr);
