/*
 * Offers two actions, writing a log file and shutting the tracker down, and either one closes the
 * menu when done. Button ids, caption and persist key come from the layout, so different dialogs
 * can share this behaviour.
 */
#include "kestrane/trackerdialogs/logandshutdownutilities.h"

#include "framework/ui/quitmessage.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/dialogs/trackerdialoglook.h"

LogAndShutDownUtilities::LogAndShutDownUtilities(TrackerLowLevel* driver, const Layout& layout,
                                                 QWidget* parent)
    : Dialog(layout.idd, parent), m_driver(driver) {
    SetPersistKey(QString::fromLatin1(layout.persistKey));
    SetWindowText(QString::fromLatin1(layout.caption));
    addButton(layout.logFileButton, QStringLiteral("Generate Ruvav Log File"), Place{0, 0});
    addButton(layout.shutDownButton, QStringLiteral("Shut Down Tracker"), Place{1, 0});
    // Esc stops processes and closes no window: the menu needs a way out of its own.
    addButton(IDCANCEL, QStringLiteral("Close"));
    OnCommand(layout.logFileButton, [this] { OnGenerateLogFile(); });
    OnCommand(layout.shutDownButton, [this] { OnShutDownTracker(); });
}

bool LogAndShutDownUtilities::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this, {.topmost = false});
    return true;
}

void LogAndShutDownUtilities::OnGenerateLogFile() {
    GenerateLogFile();
    // Leaves through the cancel path, so the caller sees the same result as for Close.
    OnCancel();
}

void LogAndShutDownUtilities::OnShutDownTracker() {
    // The program ends whatever the tracker answered.
    if (m_driver)
        m_driver->ShutDownTracker();
    // The dialog is closed first; the quit message is then posted with exit code 0 and takes
    // effect when the message loop reaches it.
    OnCancel();
    PostQuitMessage(0);
}
