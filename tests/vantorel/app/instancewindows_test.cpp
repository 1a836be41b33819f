#include "vantorel/app/instancewindows.h"

#include "framework/settings.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>

namespace placing {

const QRect kScreen(0, 0, 1600, 1000);
constexpr int kGap = 8;
constexpr int kStep = 30;
const QRect kFirst(100, 100, 600, 400);

bool OverlapsNone(const QRect& place, const QList<QRect>& open) {
    for (const QRect& frame : open)
        if (frame.intersects(place))
            return false;
    return true;
}

// Each further instance, opened one after another, goes where it hides none
// of the windows already open, on the screen, as long as there is room.
TEST(InstanceWindows, EachFurtherWindowHidesNoneOpen) {
    QList<QRect> open{kFirst};
    for (int instance = 2; instance <= 4; ++instance) {
        SCOPED_TRACE(instance);
        const QRect place = InstanceWindows::FreePlace(kFirst, open, kScreen, kGap, kStep);
        EXPECT_EQ(place.size(), kFirst.size());
        EXPECT_TRUE(kScreen.contains(place));
        EXPECT_TRUE(OverlapsNone(place, open));
        open.append(place);
    }
    // The second stands beside the first, the third below it.
    EXPECT_EQ(open[1].topLeft(), QPoint(kFirst.right() + 1 + kGap, kFirst.top()));
    EXPECT_EQ(open[2].topLeft(), QPoint(kFirst.left(), kFirst.bottom() + 1 + kGap));
}

TEST(InstanceWindows, AFullScreenPutsTheWindowAStepBeyondTheLast) {
    const QList<QRect> open{kScreen};
    const QRect place = InstanceWindows::FreePlace(kFirst, open, kScreen, kGap, kStep);
    EXPECT_EQ(place, QRect(QPoint(kStep, kStep), kFirst.size()));
}

// Windows of live processes count; an entry left by a process that is gone
// is dropped, and this process's own window is no other's.
TEST(InstanceWindows, OthersAreTheWindowsOfLiveProcesses) {
    QProcess live;
    live.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(live.waitForStarted());
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());

    const QRect liveFrame(10, 20, 300, 200);
    QSettings& store = AppSettings::Store();
    store.beginGroup(QStringLiteral("instances"));
    store.setValue(QString::number(live.processId()), liveFrame);
    store.setValue(QString::number(endedPid), QRect(0, 0, 50, 50));
    store.setValue(QString::number(QCoreApplication::applicationPid()), QRect(5, 5, 60, 60));
    store.endGroup();

    EXPECT_EQ(InstanceWindows::Others(), QList<QRect>{liveFrame});
    EXPECT_FALSE(store.contains(QStringLiteral("instances/%1").arg(endedPid)));
    live.kill();
    live.waitForFinished();
    store.remove(QStringLiteral("instances"));
}

TEST(InstanceWindows, AShownWindowIsKeptUntilItHides) {
    const QString own = QStringLiteral("instances/%1").arg(QCoreApplication::applicationPid());
    QSettings& store = AppSettings::Store();
    {
        QWidget window;
        InstanceWindows::Track(window);
        EXPECT_FALSE(store.contains(own));
        window.setGeometry(40, 50, 320, 240);
        window.show();
        EXPECT_EQ(store.value(own).toRect(), window.frameGeometry());
        window.move(60, 70);
        QCoreApplication::processEvents();
        EXPECT_EQ(store.value(own).toRect(), window.frameGeometry());
        window.hide();
        EXPECT_FALSE(store.contains(own));
        window.show();
        EXPECT_TRUE(store.contains(own));
    }
    // A window that goes takes its entry with it.
    EXPECT_FALSE(store.contains(own));
}

} // namespace placing
