#pragma once
// What a target that needs Qt's application sets up once: the application,
// unless one runs already (the corpus replay test's), a data root of the
// run's own for the files the code writes, and no log lines on the terminal.
#include <QCoreApplication>
#include <QTemporaryDir>

namespace FuzzApp {

inline void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

template <class Application = QCoreApplication> void Start(int* argc, char*** argv) {
    if (!QCoreApplication::instance())
        static Application app(*argc, *argv);
    static QTemporaryDir dataRoot;
    qputenv("VEXLAR_DATA", dataRoot.path().toUtf8());
    qInstallMessageHandler(Quiet);
}

// The data root Start made.
inline QString DataRoot() {
    return QString::fromUtf8(qgetenv("VEXLAR_DATA"));
}

} // namespace FuzzApp
