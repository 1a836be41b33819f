/*
 * Keeps a shared list of where each running instance's main window stands and picks a spot for a
 * new one. Track hangs a FrameKeeper on the window, and its event filter passes the frame to Write
 * under the process id while the window shows. Others reads the entries of the other processes and
 * removes stale ones; its result is meant as the `open` list of FreePlace, which is plain geometry
 * and touches no settings.
 */
#include "vantorel/app/instancewindows.h"

#include "framework/settings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSettings>
#include <QWidget>
#include <cerrno>
#include <csignal>

namespace {

const QString kSection = QStringLiteral("instances");

QString OwnKey() {
    return QString::number(QCoreApplication::applicationPid());
}

// Signal 0 sends nothing and only tests whether the process exists. The check for a positive pid
// comes first because kill reads 0 and negative numbers as process groups.
bool ProcessAlive(qint64 pid) {
    // EPERM: the process is there, only not ours to signal.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// An invalid QVariant means "forget the entry". The closing sync writes it out at once, so an
// instance started a moment later can read it.
void Write(const QString& key, const QVariant& frame) {
    QSettings& store = AppSettings::Store();
    store.beginGroup(kSection);
    if (frame.isValid())
        store.setValue(key, frame);
    else
        store.remove(key);
    store.endGroup();
    store.sync();
}

class FrameKeeper : public QObject {
public:
    // The window is the QObject parent and so owns the keeper. A window already visible gets its
    // entry here, as no Show event may follow.
    explicit FrameKeeper(QWidget& window) : QObject(&window), m_window(&window) {
        window.installEventFilter(this);
        if (window.isVisible())
            Write(OwnKey(), window.frameGeometry());
    }
    ~FrameKeeper() override { Write(OwnKey(), QVariant()); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Move:
            case QEvent::Resize:
                // Moves and resizes can also reach a hidden window; storing them would bring back
                // the entry that Hide removed.
                if (m_window->isVisible())
                    Write(OwnKey(), m_window->frameGeometry());
                break;
            case QEvent::Hide:
                Write(OwnKey(), QVariant());
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

namespace InstanceWindows {

void Track(QWidget& window) {
    new FrameKeeper(window);
}

QList<QRect> Others() {
    QSettings& store = AppSettings::Store();
    // Picks up what other processes have written since the last read.
    store.sync();
    store.beginGroup(kSection);
    const QStringList keys = store.childKeys();
    QList<QRect> frames;
    QStringList gone;
    for (const QString& key : keys) {
        if (key == OwnKey())
            continue;
        bool number = false;
        const qint64 pid = key.toLongLong(&number);
        // A key that is not a number cannot belong to a process, so it is dropped like a dead one.
        if (!number || !ProcessAlive(pid)) {
            gone.append(key);
            continue;
        }
        const QRect frame = store.value(key).toRect();
        if (frame.isValid())
            frames.append(frame);
    }
    for (const QString& key : std::as_const(gone))
        store.remove(key);
    store.endGroup();
    if (!gone.isEmpty())
        store.sync();
    return frames;
}

// QRect::right() is left + width - 1, hence the + 1: a frame at x 0, 800 wide, with a gap of 10
// puts the next window at x 810.
QRect FreePlace(const QRect& first, const QList<QRect>& open, const QRect& room, int gap,
                int step) {
    const QSize size = first.size();
    const auto free = [&](const QRect& place) {
        if (room.isValid() && !room.contains(place))
            return false;
        for (const QRect& frame : open)
            if (frame.intersects(place))
                return false;
        return true;
    };
    // Beside a window already there: right of it, below it, left of it, above it.
    QList<QRect> beside{first};
    beside += open;
    for (const QRect& frame : std::as_const(beside)) {
        for (const QPoint& at : {QPoint(frame.right() + 1 + gap, frame.top()),
                                 QPoint(frame.left(), frame.bottom() + 1 + gap),
                                 QPoint(frame.left() - gap - size.width(), frame.top()),
                                 QPoint(frame.left(), frame.top() - gap - size.height())}) {
            const QRect place(at, size);
            if (free(place))
                return place;
        }
    }
    // Anywhere on the screen, row by row.
    if (room.isValid() && step > 0) {
        for (int y = room.top(); y + size.height() - 1 <= room.bottom(); y += step)
            for (int x = room.left(); x + size.width() - 1 <= room.right(); x += step)
                if (free(QRect(QPoint(x, y), size)))
                    return QRect(QPoint(x, y), size);
    }
    // No free place: a step beyond the last window open, where its title bar
    // at least shows.
    const QRect last = open.isEmpty() ? first : open.last();
    // This place is not tested against `room` or the open windows.
    return QRect(last.topLeft() + QPoint(step, step), size);
}

} // namespace InstanceWindows
