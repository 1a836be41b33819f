/*
 * Follows the simulator's level monitor window from opening to deletion: MonitorLevel opens it and
 * dialogTracker hands it back. Each test gets a fresh driver from the fixture. A closed window is
 * deleted only later, so the tests watch it through a QPointer and flush the pending deletes
 * before expecting null.
 */
#include "kestrane/checks/dlevelmonitor.h"

#include "framework/ui/messagebox.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "support/kestrane/recordingcallback.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// No event loop runs in these tests, so deferred deletes must be delivered by hand; the null
// receiver covers every object.
void DeleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class SimMonitorLevelTest : public ::testing::Test {
protected:
    DLevelMonitor* Monitor() const {
        return qobject_cast<DLevelMonitor*>(sim->dialogTracker.GetDlg());
    }

    RecordingCallBack callback;
    // Declared after callback so that it is destroyed first, while the callback it points to still
    // exists.
    std::unique_ptr<SimLowLevel> sim = std::make_unique<SimLowLevel>(&callback, false);
};

TEST_F(SimMonitorLevelTest, OpensAModelessMonitorOfTwoAxesAtOnce) {
    const MessageBoxScript boxes;
    sim->MonitorLevel(false);
    DLevelMonitor* monitor = Monitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_EQ(monitor->GetDialogId(), 3037);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_FALSE(monitor->isModal());
    EXPECT_EQ(monitor->lineCount, 3);
    EXPECT_FALSE(monitor->resetOptions);
    EXPECT_EQ(monitor->UpdatePeriod(), 1500);
}

TEST_F(SimMonitorLevelTest, TheCallersFlagReachesTheWindowAndReplacesTheOpenOne) {
    sim->levelMonitorAlarm = true;
    sim->MonitorLevel(false);
    QPointer<DLevelMonitor> first = Monitor();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->alarmOn);
    sim->MonitorLevel(true);
    DLevelMonitor* second = Monitor();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_TRUE(second->resetOptions);
    // The first window had the alarm on; opened with true, its replacement starts with it off.
    EXPECT_FALSE(second->alarmOn);
    DeleteClosedWindows();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second->isVisible());
}

TEST_F(SimMonitorLevelTest, TheWindowClosesWithTheDriver) {
    sim->MonitorLevel(false);
    QPointer<DLevelMonitor> monitor = Monitor();
    ASSERT_TRUE(monitor);
    sim.reset();
    // Passes whether the window is already deleted or merely hidden and awaiting deletion.
    EXPECT_FALSE(monitor && monitor->isVisible());
    DeleteClosedWindows();
    EXPECT_TRUE(monitor.isNull());
}

TEST_F(SimMonitorLevelTest, ClosingTheWindowDeletesIt) {
    sim->MonitorLevel(false);
    QPointer<DLevelMonitor> monitor = Monitor();
    ASSERT_TRUE(monitor);
    monitor->close();
    // The tracker must stop reporting the window as soon as it closes, before the deferred delete
    // runs.
    EXPECT_FALSE(sim->dialogTracker.IsAlreadyPopped(false));
    DeleteClosedWindows();
    EXPECT_TRUE(monitor.isNull());
    EXPECT_EQ(sim->dialogTracker.GetDlg(), nullptr);
    sim->MonitorLevel(false);
    EXPECT_NE(Monitor(), nullptr);
}

} // namespace
