/*
 * Checks the dialog in which weather values are typed by hand. The caller fills the public fields
 * first, and they change only when OK is clicked and the entries are valid numbers. Cancel or a
 * bad entry leaves them alone. The fixture holds one dialog and sets units, tool bar mode and
 * starting values before each test.
 */
#include "kestrane/devices/weathermanualinputdlg.h"

#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "support/dialogdriver.h"

#include <gtest/gtest.h>

namespace {

// Units are process-wide: every test leaves them as it found them.
class WeatherManualInputDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // All three settings are saved before any is changed, and TearDown puts them back.
        m_tempunit = Units::tempunit;
        m_pressunit = Units::pressunit;
        m_toolBarMode = Units::toolBarModeOn;
        Units::tempunit = 1;
        Units::pressunit = 2;
        Units::toolBarModeOn = false;
        // The fields are already in the displayed units, Fahrenheit and inHg: the dialog shows
        // these same numbers and converts nothing.
        m_dlg.temperature = 68.0;
        m_dlg.pressure = 29.92;
        m_dlg.humidity = 40.0;
        m_dlg.note = "Last Set 03/14/2024 09:26:53";
    }
    void TearDown() override {
        Units::tempunit = m_tempunit;
        Units::pressunit = m_pressunit;
        Units::toolBarModeOn = m_toolBarMode;
    }

    WeatherManualInputDlg m_dlg;

private:
    int m_tempunit = 0;
    int m_pressunit = 0;
    bool m_toolBarMode = false;
};

TEST_F(WeatherManualInputDlgTest, ShowsTheValuesUnitsAndNote) {
    bool ran = false;
    const int result = RunModalWithScript(
        m_dlg,
        [](WeatherManualInputDlg& dlg) {
            EXPECT_EQ(dlg.GetWindowText(), "Manual Weather Settings");
            // Comparing as numbers leaves the dialog free to choose how many decimals it shows.
            EXPECT_EQ(dlg.GetDlgItemText(1030).toDouble(), 68.0);
            EXPECT_EQ(dlg.GetDlgItemText(1031).toDouble(), 29.92);
            EXPECT_EQ(dlg.GetDlgItemText(1032).toDouble(), 40.0);
            EXPECT_EQ(dlg.GetDlgItemText(WeatherManualInputDlg::IDC_TEMPERATURE_UNITS), "F");
            EXPECT_EQ(dlg.GetDlgItemText(WeatherManualInputDlg::IDC_PRESSURE_UNITS), "inHg");
            EXPECT_EQ(dlg.GetDlgItemText(3079), "Last Set 03/14/2024 09:26:53");
            EXPECT_FALSE(dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            dlg.ClickButton(IDCANCEL);
        },
        &ran);
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(WeatherManualInputDlgTest, OkTakesTheEnteredValues) {
    const int result = RunModalWithScript(m_dlg, [](WeatherManualInputDlg& dlg) {
        dlg.SetDlgItemText(1030, "71.5");
        // Blanks around a number are ignored. The -3 below is taken as typed, because an entry is
        // checked for being a number and not for its range.
        dlg.SetDlgItemText(1031, " 30.125 ");
        dlg.SetDlgItemText(1032, "-3");
        dlg.ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_dlg.temperature, 71.5);
    EXPECT_EQ(m_dlg.pressure, 30.125);
    EXPECT_EQ(m_dlg.humidity, -3.0);
}

TEST_F(WeatherManualInputDlgTest, CancelKeepsTheValues) {
    const int result = RunModalWithScript(m_dlg, [](WeatherManualInputDlg& dlg) {
        dlg.SetDlgItemText(1030, "99");
        dlg.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(m_dlg.temperature, 68.0);
}

TEST_F(WeatherManualInputDlgTest, AValueThatIsNoNumberKeepsTheDialogOpen) {
    // Qt's own conversion accepts nan and inf as doubles, so a successful conversion is not enough
    // and the dialog has to refuse them itself.
    for (const char* typed : {"warm", "", "nan", "inf"}) {
        SCOPED_TRACE(typed);
        // A new script for each entry starts without boxes, so exactly one is expected every time.
        MessageBoxScript boxes;
        bool stayedOpen = false;
        const int result = RunModalWithScript(m_dlg, [&](WeatherManualInputDlg& dlg) {
            dlg.SetDlgItemText(1031, QString::fromLatin1(typed));
            // The humidity is valid while the pressure is not. It must still stay 40.0 afterwards,
            // so all entries have to be checked before any field is set.
            dlg.SetDlgItemText(1032, "55");
            dlg.ClickButton(IDOK);
            stayedOpen = dlg.isVisible();
            // The refused OK leaves the modal dialog running, so the script has to cancel it or
            // the call would never return.
            dlg.ClickButton(IDCANCEL);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text, "Please enter a number.");
        EXPECT_EQ(m_dlg.pressure, 29.92);
        EXPECT_EQ(m_dlg.humidity, 40.0);
    }
}

TEST_F(WeatherManualInputDlgTest, StaysOnTopInToolBarMode) {
    // The mode has to be set before the dialog is shown, since the window flag is looked up while
    // it is open.
    Units::toolBarModeOn = true;
    bool onTop = false;
    RunModalWithScript(m_dlg, [&](WeatherManualInputDlg& dlg) {
        onTop = dlg.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        dlg.ClickButton(IDOK);
    });
    EXPECT_TRUE(onTop);
}

TEST_F(WeatherManualInputDlgTest, PlacementIsKeptUnderItsKey) {
    // Closing the dialog is what writes its placement, so the key is looked up only after the
    // modal call has returned.
    RunModalWithScript(m_dlg, [](WeatherManualInputDlg& dlg) { dlg.ClickButton(IDOK); });
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_WeatherManualInputDlg").isValid());
}

} // namespace
