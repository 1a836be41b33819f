/*
 * Holds the posted flag and exit code in two plain globals, meant for one thread, and ends the
 * modal loops from a queued call.
 */
#include "framework/ui/quitmessage.h"

#include "framework/log.h"
#include "framework/ui/dialog.h"

#include <QApplication>

namespace {

bool g_posted = false;
int g_exitCode = 0;

// Ends every modal loop, innermost first.
void EndModalDialogs() {
    // A quit message forgotten before this ran ends nothing.
    if (g_posted)
        EndModalLoopsAbove(nullptr);
}

} // namespace

// The flag is set at once, but the loops end only when events are next processed, after the caller
// has returned. Without a QApplication just the flag and code are set.
void PostQuitMessage(int exitCode) {
    g_posted = true;
    g_exitCode = exitCode;
    AppLog::Info(QStringLiteral("Quit message posted (exit code %1)").arg(exitCode));
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { EndModalDialogs(); }, Qt::QueuedConnection);
}

bool QuitMessagePosted() {
    return g_posted;
}

int QuitMessageExitCode() {
    return g_exitCode;
}

void ResetQuitMessage() {
    g_posted = false;
    g_exitCode = 0;
}
