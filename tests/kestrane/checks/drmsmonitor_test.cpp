/*
 * Drives the RMS monitor window through the tracker wrapper that owns it. The wrapper stores the
 * warning and out levels, the don't-use choice and the number of decimals, in metres where they
 * are lengths; the window shows and edits them in the current distance unit. While the window is
 * open, showing an RMS reads the window's settings, writes the levels and the choice back to the
 * wrapper, colours the reading and answers whether the point may be used. The tests follow those
 * settings through opening, editing, hiding, closing and reopening, in normal and in tool-bar
 * mode. Closed windows are destroyed by a deferred event, so tests that need them gone must flush
 * it.
 */
#include "kestrane/core/drmsmonitor.h"

#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/dialogs/watchcontrol.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

using Dlg = DRMSMonitor;

// Metres in one inch. The wrapper takes and returns metres, while the window's texts are in inches
// under the fixture's unit.
constexpr double kInch = 0.0254;
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The monitor is the wrapper's own window: tests find it among the windows.
Dlg* FindMonitor() {
    Dlg* found = nullptr;
    // Hidden windows are in this list too, which the tool-bar tests rely on. So is a closed window
    // still waiting for its deferred deletion; when several match, the last one found is returned.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* monitor = qobject_cast<Dlg*>(window))
            found = monitor;
    }
    return found;
}

void DeleteClosedWindows() {
    // A deferred deletion is only a posted event, and the tests do not return to an event loop
    // that would deliver it. Sending these events by hand destroys the closed windows now.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The distance unit and the tool-bar mode are process-wide, so the fixture saves both, sets known
// values and puts the old ones back.
class DRMSMonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedUnit = Units::distunit;
        savedToolBarMode = Units::toolBarModeOn;
        Units::distunit = 1; // inches
        Units::toolBarModeOn = false;
        wrapper = std::make_unique<TrackerWrapper>();
    }
    void TearDown() override {
        // The wrapper has to go first, since its destruction is what closes a monitor still open.
        // The flush then destroys that window, which FindMonitor() could otherwise return in the
        // next test.
        wrapper.reset();
        DeleteClosedWindows();
        Units::distunit = savedUnit;
        Units::toolBarModeOn = savedToolBarMode;
    }
    Dlg* Pop() {
        // The expectation below reports a missing window but does not stop the test, so callers
        // assert on the result before they use it.
        wrapper->PopRMSMonitor();
        Dlg* monitor = FindMonitor();
        EXPECT_NE(monitor, nullptr);
        return monitor;
    }
    static QStringList Lines(const Dlg& monitor) { return monitor.GetWatch()->boxes[0]->lines; }
    static COLORREF Ground(const Dlg& monitor) { return monitor.GetWatch()->backColour; }
    static QColor EditGround(const Dlg& monitor, int id) {
        // The cast is unchecked: the id must belong to a line edit.
        return static_cast<QLineEdit*>(monitor.GetDlgItem(id))->palette().color(QPalette::Base);
    }
    // The wrapper's stored settings: in tool-bar mode the open window is not asked.
    void Stored(double& warning, double& out, bool& dontUse) {
        // Leaves the mode off afterwards whatever it was before, so it suits only tests that run
        // outside tool-bar mode.
        Units::toolBarModeOn = true;
        wrapper->GetRMSMonitorSettings(warning, out, dontUse);
        Units::toolBarModeOn = false;
    }

    std::unique_ptr<TrackerWrapper> wrapper;
    int savedUnit = 0;
    bool savedToolBarMode = false;
};

TEST_F(DRMSMonitorTest, OpensOnceWithTheWrappersSettingsInTheDistanceUnit) {
    // Set before the window opens and different from the default of 4, so the 5 shown below must
    // have come from the wrapper.
    wrapper->SetRMSDecimalPlaces(5);
    Dlg* monitor = Pop();
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(wrapper->RMSMonitorIsPopped());
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_EQ(monitor->GetDialogId(), 3054);
    EXPECT_EQ(monitor->GetWindowText(), QStringLiteral("RMS Monitor"));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_WARNING), QStringLiteral("0.0005"));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_OUT), QStringLiteral("0.0015"));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_DECIMALS), QStringLiteral("5"));
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_DONT_USE), 0);
    EXPECT_EQ(EditGround(*monitor, Dlg::IDC_WARNING), QColor(255, 255, 0));
    EXPECT_EQ(EditGround(*monitor, Dlg::IDC_OUT), QColor(255, 0, 0));
    EXPECT_EQ(Lines(*monitor), QStringList({" ", " "}));
    // At least the window's own minimum, wider where its labels need it.
    EXPECT_GE(monitor->minimumWidth(), 300);
    EXPECT_GE(monitor->minimumHeight(), 350);
    // Popping the monitor while it is open must keep the same window, not make a second one.
    wrapper->PopRMSMonitor();
    EXPECT_EQ(FindMonitor(), monitor);
}

TEST_F(DRMSMonitorTest, ShowRMSColoursAgainstTheLevelsAndAnswersWhetherToUseThePoint) {
    const struct {
        const char* name;
        double rms; // inches
        bool dontUse;
        COLORREF ground;
        bool use;
        bool beep;
    } cases[] = {
        {"below warning", 0.0001, false, kGreen, true, false},
        {"at warning", 0.0005, false, kGreen, true, false},
        {"between", 0.001, true, kYellow, true, false},
        {"at out", 0.0015, true, kYellow, true, false},
        {"above out, used", 0.002, false, kRed, true, true},
        {"above out, not used", 0.002, true, kRed, false, true},
        // An RMS that is not known is out of tolerance.
        {"unknown, used", std::numeric_limits<double>::quiet_NaN(), false, kRed, true, true},
        {"unknown, not used", std::numeric_limits<double>::quiet_NaN(), true, kRed, false, true},
    };
    Dlg* monitor = Pop();
    ASSERT_NE(monitor, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The box is changed in the open window, and the next reading has to pick it up from
        // there.
        monitor->CheckDlgButton(Dlg::IDC_DONT_USE, c.dontUse ? 1 : 0);
        // Made anew for each case, so the calls counted below belong to this reading alone.
        const BeepRecorder beeps;
        EXPECT_EQ(wrapper->ShowRMSInMonitor(c.rms * kInch), c.use);
        EXPECT_EQ(Ground(*monitor), c.ground);
        // An unknown RMS is shown as dashes, not as a number. The known ones print with the
        // default four decimals.
        EXPECT_EQ(Lines(*monitor)[0], std::isnan(c.rms) ? QStringLiteral("--- in ")
                                                        : QString::asprintf("%.4f in ", c.rms));
        ASSERT_EQ(beeps.Calls().size(), c.beep ? 1 : 0);
        if (c.beep) {
            EXPECT_EQ(beeps.Calls()[0].kind, MB_ICONHAND);
        }
    }
}

TEST_F(DRMSMonitorTest, ShowRMSWritesTheWindowsLevelsBackIntoTheWrapper) {
    Dlg* monitor = Pop();
    ASSERT_NE(monitor, nullptr);
    monitor->SetDlgItemText(Dlg::IDC_WARNING, QStringLiteral("0.001"));
    monitor->SetDlgItemText(Dlg::IDC_OUT, QStringLiteral("0.002"));
    monitor->SetDlgItemText(Dlg::IDC_DECIMALS, QStringLiteral("2"));
    monitor->CheckDlgButton(Dlg::IDC_DONT_USE, 1);
    // 0.0025 lies above the newly typed out level of 0.002, and the box is ticked, so the point is
    // refused. The typed settings are thus in force for this very reading.
    EXPECT_FALSE(wrapper->ShowRMSInMonitor(0.0025 * kInch));
    // With two decimals 0.0025 prints as 0.00. Only the text is rounded; the comparison above
    // still saw the full value.
    EXPECT_EQ(Lines(*monitor)[0], QStringLiteral("0.00 in "));
    double warning = 0.0;
    double out = 0.0;
    bool dontUse = false;
    Stored(warning, out, dontUse);
    EXPECT_DOUBLE_EQ(warning, 0.001 * kInch);
    EXPECT_DOUBLE_EQ(out, 0.002 * kInch);
    EXPECT_TRUE(dontUse);
    // The decimals go back when the window closes.
    EXPECT_EQ(wrapper->GetRMSDecimalPlaces(), 4);
}

// In inches, a level shown and read back is another double of metres. A
// level the operator left as it was shown, or typed back to that text, keeps
// the wrapper's value to the bit, each time the window writes it back; one
// typed anew is taken.
TEST_F(DRMSMonitorTest, ALevelLeftAsShownKeepsTheWrappersValue) {
    const double warningMetres = 0.0005;
    const double outMetres = 0.0011;
    wrapper->SetRMSMonitorSettings(warningMetres, outMetres, false);
    Dlg* monitor = Pop();
    ASSERT_NE(monitor, nullptr);
    auto* warningEdit = qobject_cast<QLineEdit*>(monitor->GetDlgItem(Dlg::IDC_WARNING));
    ASSERT_NE(warningEdit, nullptr);
    const QString warningText = warningEdit->text();
    // A precondition of the test: if the shown text converted back to exactly the same double, the
    // comparisons below would pass even without the rule being kept. The next line asks the same
    // of the out level.
    ASSERT_NE(warningText.toDouble() * kInch, warningMetres);
    ASSERT_NE(monitor->GetDlgItemText(Dlg::IDC_OUT).toDouble() * kInch, outMetres);
    double warning = 0.0;
    double out = 0.0;
    bool dontUse = false;

    // Showing a reading is what writes the levels back, so each call here is one more chance for a
    // level to drift.
    wrapper->ShowRMSInMonitor(0.0);
    Stored(warning, out, dontUse);
    // Compared for exact equality, since a tolerance would hide the very change the test looks
    // for.
    EXPECT_EQ(warning, warningMetres);
    EXPECT_EQ(out, outMetres);

    warningEdit->selectAll();
    // Sent as key presses over the selected text, the way an operator would replace it. 0.05 in is
    // 0.00127 m and is taken although it lies above the out level of 0.0011 m.
    QTest::keyClicks(warningEdit, QStringLiteral("0.05"));
    wrapper->ShowRMSInMonitor(0.0);
    Stored(warning, out, dontUse);
    EXPECT_DOUBLE_EQ(warning, 0.05 * kInch);
    EXPECT_EQ(out, outMetres);

    warningEdit->selectAll();
    // The text is again the one first shown, so the wrapper's original value has to come back, not
    // 0.05 and not the text converted to metres.
    QTest::keyClicks(warningEdit, warningText);
    wrapper->ShowRMSInMonitor(0.0);
    Stored(warning, out, dontUse);
    EXPECT_EQ(warning, warningMetres);
    EXPECT_EQ(out, outMetres);
}

TEST_F(DRMSMonitorTest, OpenWindowAnswersForTheSettingsAndTakesTheDriversOnes) {
    Dlg* monitor = Pop();
    ASSERT_NE(monitor, nullptr);
    monitor->SetDlgItemText(Dlg::IDC_WARNING, QStringLiteral("0.003"));
    double warning = 0.0;
    double out = 0.0;
    // Starts as true so that the false expected below must have been written by the call.
    bool dontUse = true;
    // No reading has been shown since the edit, so the new warning level can only have come from
    // the open window itself.
    wrapper->GetRMSMonitorSettings(warning, out, dontUse);
    EXPECT_DOUBLE_EQ(warning, 0.003 * kInch);
    EXPECT_DOUBLE_EQ(out, 0.0015 * kInch);
    EXPECT_FALSE(dontUse);

    // New settings go two ways: into the window's fields and into the stored values, which the
    // rest of the test checks separately.
    wrapper->SetRMSMonitorSettings(0.001 * kInch, 0.004 * kInch, true);
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_WARNING), QStringLiteral("0.001"));
    EXPECT_EQ(monitor->GetDlgItemText(Dlg::IDC_OUT), QStringLiteral("0.004"));
    EXPECT_EQ(monitor->IsDlgButtonChecked(Dlg::IDC_DONT_USE), 1);
    Stored(warning, out, dontUse);
    EXPECT_DOUBLE_EQ(warning, 0.001 * kInch);
    EXPECT_DOUBLE_EQ(out, 0.004 * kInch);
    EXPECT_TRUE(dontUse);
}

TEST_F(DRMSMonitorTest, MessageLineClearingHidingAndShowing) {
    Dlg* monitor = Pop();
    ASSERT_NE(monitor, nullptr);
    wrapper->ShowRMSInMonitor(0.0001 * kInch);
    wrapper->UpdateRMSMonitor(QStringLiteral("Measuring..."), 0xFFCD96);
    EXPECT_EQ(Lines(*monitor), QStringList({"0.0001 in ", "Measuring..."}));
    // Clearing empties both lines and takes the ground back to the palette's button colour. The
    // strings are empty here, unlike the single spaces of a newly opened window.
    wrapper->ClearRMSMonitor();
    EXPECT_EQ(Lines(*monitor), QStringList({"", ""}));
    EXPECT_EQ(Ground(*monitor), RefFromColor(QApplication::palette().color(QPalette::Button)));

    wrapper->MinimizeRMSMonitorWindow();
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_TRUE(wrapper->RMSMonitorIsPopped());
    // The hidden window still takes readings. 0.01 is far above the out level, but the don't-use
    // box is not ticked, so the point is used.
    EXPECT_TRUE(wrapper->ShowRMSInMonitor(0.01 * kInch));
    EXPECT_EQ(Lines(*monitor)[0], QStringLiteral("0.0100 in "));
    wrapper->RestoreRMSMonitorWindow();
    EXPECT_TRUE(monitor->isVisible());
}

TEST_F(DRMSMonitorTest, InToolBarModeTheWindowStaysHiddenButRecords) {
    Units::toolBarModeOn = true;
    // Stored before the window is made, so the refusal below shows that the new window took over
    // the don't-use choice.
    wrapper->SetRMSMonitorSettings(0.0005 * kInch, 0.0015 * kInch, true);
    Dlg* monitor = Pop();
    ASSERT_NE(monitor, nullptr);
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_TRUE(wrapper->RMSMonitorIsPopped());
    EXPECT_FALSE(wrapper->ShowRMSInMonitor(0.002 * kInch));
    EXPECT_EQ(Lines(*monitor)[0], QStringLiteral("0.0020 in "));
    EXPECT_EQ(Ground(*monitor), kRed);
    // Restoring shows a minimised window in normal mode, but must not bring it up in tool-bar
    // mode.
    wrapper->RestoreRMSMonitorWindow();
    EXPECT_FALSE(monitor->isVisible());
    // Tool-bar mode answers with the stored settings.
    monitor->SetDlgItemText(Dlg::IDC_WARNING, QStringLiteral("0.0009"));
    double warning = 0.0;
    double out = 0.0;
    bool dontUse = false;
    // Yields 0.0005, not the 0.0009 just put into the hidden window's field.
    wrapper->GetRMSMonitorSettings(warning, out, dontUse);
    EXPECT_DOUBLE_EQ(warning, 0.0005 * kInch);
}

TEST_F(DRMSMonitorTest, ToggleClosesKeepingTheSettingsAndReopensWithThem) {
    Dlg* monitor = Pop();
    ASSERT_NE(monitor, nullptr);
    // Becomes null when the window is destroyed, which tells a deleted window from one that is
    // merely closed.
    const QPointer<Dlg> first = monitor;
    monitor->SetDlgItemText(Dlg::IDC_OUT, QStringLiteral("0.0025"));
    monitor->SetDlgItemText(Dlg::IDC_DECIMALS, QStringLiteral("6"));
    // With the monitor open, the toggle closes it, and this is when the decimals reach the
    // wrapper.
    wrapper->ToggleRMSMonitor();
    EXPECT_FALSE(wrapper->RMSMonitorIsPopped());
    EXPECT_EQ(wrapper->GetRMSDecimalPlaces(), 6);
    // The first window must be gone before the next search, or FindMonitor() might return it in
    // place of the new one.
    DeleteClosedWindows();
    EXPECT_FALSE(first);

    wrapper->ToggleRMSMonitor();
    Dlg* second = FindMonitor();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetDlgItemText(Dlg::IDC_OUT), QStringLiteral("0.0025"));
    EXPECT_EQ(second->GetDlgItemText(Dlg::IDC_DECIMALS), QStringLiteral("6"));
}

TEST_F(DRMSMonitorTest, ClosingTheWindowStoresItsSettingsAndRectangle) {
    Dlg* monitor = Pop();
    ASSERT_NE(monitor, nullptr);
    monitor->SetDlgItemText(Dlg::IDC_WARNING, QStringLiteral("0.0007"));
    monitor->CheckDlgButton(Dlg::IDC_DONT_USE, 1);
    monitor->resize(360, 420);
    // Lets the pending resize events run before the window closes and its rectangle is stored.
    QApplication::processEvents();
    // Closes the window directly, not through the wrapper, which must still learn of it and
    // receive the settings.
    monitor->close();
    EXPECT_FALSE(wrapper->RMSMonitorIsPopped());
    // Without a window there is no check: even an RMS of one metre is used, although the stored
    // choice is don't use.
    EXPECT_TRUE(wrapper->ShowRMSInMonitor(1.0));
    double warning = 0.0;
    double out = 0.0;
    bool dontUse = false;
    wrapper->GetRMSMonitorSettings(warning, out, dontUse);
    EXPECT_DOUBLE_EQ(warning, 0.0007 * kInch);
    EXPECT_TRUE(dontUse);
    const QRect stored =
        AppSettings::GetValue(QStringLiteral("windows"), QStringLiteral("kestrane_rmsmonitordlg"))
            .toRect();
    EXPECT_EQ(stored.size(), QSize(360, 420));
}

TEST_F(DRMSMonitorTest, AMonitorOpenAtShutdownIsReopened) {
    EXPECT_FALSE(wrapper->CheckRMSMonitorShutdownState());
    // The state just recorded was "not open", so reopening does nothing.
    wrapper->ReopenRMSMonitor();
    EXPECT_FALSE(wrapper->RMSMonitorIsPopped());
    ASSERT_NE(Pop(), nullptr);
    // The call answers and also remembers: the toggle below closes the window, yet
    // ReopenRMSMonitor() brings one back because it was open at this point.
    EXPECT_TRUE(wrapper->CheckRMSMonitorShutdownState());
    wrapper->ToggleRMSMonitor();
    wrapper->ReopenRMSMonitor();
    EXPECT_TRUE(wrapper->RMSMonitorIsPopped());
}

TEST_F(DRMSMonitorTest, AWrapperThatGoesClosesItsMonitor) {
    const QPointer<Dlg> monitor = Pop();
    ASSERT_TRUE(monitor);
    wrapper.reset();
    // The wrapper hides its window at once but leaves the object alive until the deferred deletion
    // is delivered.
    ASSERT_TRUE(monitor);
    EXPECT_FALSE(monitor->isVisible());
    DeleteClosedWindows();
    EXPECT_FALSE(monitor);
}

} // namespace
