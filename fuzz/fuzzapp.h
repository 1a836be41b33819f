#pragma once
// What a target that needs Qt's application sets up once: the application,
// unless one runs already (the corpus replay test's), a data root of the
// run's own for the files the code writes, and no log lines on the terminal.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace FuzzApp {

inline void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

template <class Application = QCoreApplication> void Start(int* argc, char*** argv) {
    if (!QCoreApplication::instance())
        static Application app(*argc, *argv);
    // The targets that read files write one per input: in memory where the
    // system has a file system there, the disk's journal costs more than
    // the reader.
    static const QString shared = QStringLiteral("/dev/shm");
    static QTemporaryDir dataRoot((QDir(shared).exists() ? shared : QDir::tempPath()) +
                                  QStringLiteral("/vexlar-fuzz-XXXXXX"));
    qputenv("VEXLAR_DATA", dataRoot.path().toUtf8());
    qInstallMessageHandler(Quiet);
}

// The data root Start made.
inline QString DataRoot() {
    return QString::fromUtf8(qgetenv("VEXLAR_DATA"));
}

// Writes the bytes as the whole file, straight to the system: a buffered
// file would take a buffer of its own for every input.
inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size())
        std::abort();
}

} // namespace FuzzApp
