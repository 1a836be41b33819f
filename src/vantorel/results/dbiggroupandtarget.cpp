/*
 * Shows two lines of text in a watch window and redraws them when either changes. Opening creates
 * the window, sets up its two lines and starts a one-shot timer for the first drawing; after that
 * the setters and a left mouse release redraw it. Closing destroys the window, which then stops
 * the timer and releases itself.
 */
#include "vantorel/results/dbiggroupandtarget.h"

#include "framework/ui/sharedicons.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "ulvo/ulvolang.h"

#include <QIcon>
#include <QMouseEvent>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 220;
constexpr int kLines = 2;

} // namespace

DBigGroupAndTarget::DBigGroupAndTarget(ModelessDialogTracker& tracker, QWidget* parent)
    : WatchWindow(IDD, QString::fromLatin1(kPersistKey), QStringLiteral("Group and Target"),
                  &tracker, parent) {
    m_firstDraw.setSingleShot(true);
    m_firstDraw.setInterval(kFirstDrawMs);
    connect(&m_firstDraw, &QTimer::timeout, this, [this] { Paint(); });
}

DBigGroupAndTarget* DBigGroupAndTarget::OpenModeless(ModelessDialogTracker& tracker,
                                                     QWidget* parent) {
    auto* window = new DBigGroupAndTarget(tracker, parent);
    window->ShowModeless();
    return window;
}

bool DBigGroupAndTarget::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowIcon(SharedIcons::FromFile(QStringLiteral(":/icons/128.png")));
    SetUpWatch(kWidth, kHeight, kLines);
    UlvoLang.Translate(this, 1);
    m_firstDraw.start();
    return true;
}

void DBigGroupAndTarget::SetGroupText(const QString& text) {
    SetLine(0, text);
    Paint();
}

void DBigGroupAndTarget::SetTargetText(const QString& text) {
    SetLine(1, text);
    Paint();
}

// Left empty so that the OK command, which Enter can raise, does not close the window.
void DBigGroupAndTarget::OnOK() {}

void DBigGroupAndTarget::OnCancel() {
    DestroyWindow();
}

void DBigGroupAndTarget::PostNcDestroy() {
    // Stopped first, so that no pending drawing reaches a window being released.
    m_firstDraw.stop();
    ReleaseModeless();
}

void DBigGroupAndTarget::mouseReleaseEvent(QMouseEvent* event) {
    // The base class finishes its own handling before the redraw.
    WatchWindow::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Paint();
}
