// The AT40x check menu on a driver that notes each wizard and what the menu
// showed while it ran.
#include "kestrane/trackerdialogs/tkropchecksdlg_ruvav_es_4xx.h"

#include "framework/settings.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "support/dialogdriver.h"
#include "support/virtualclock.h"

#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

using Dlg = TkrOpChecksDlg_Ruvav_ES_4xx;

// Kept apart from the tip buttons because a menu built without tip checks lists just these. The
// order matters too, as the list is compared whole with WizardButtons.
const QList<int> kPlainButtons = {Dlg::IDC_TWO_FACE_CHECK,   Dlg::IDC_SCALE_BAR_CHECK,
                                  Dlg::IDC_ANGLE_CHECK,      Dlg::IDC_ADM_CHECK,
                                  Dlg::IDC_ADM_COMPENSATION, Dlg::IDC_ANGLE_COMPENSATION};
const QList<int> kTipButtons = {Dlg::IDC_TIP_CHECK, Dlg::IDC_TIP_COMPENSATION};

// Each wizard by name; while one runs, the menu's buttons as they stand
// and whether a click on another wizard's button was taken.
class WizardDriver : public TrackerLowLevel {
public:
    void TPWizardTwoFaceCheck() override { Ran("TwoFaceCheck"); }
    void TPWizardScaleBarCheck() override { Ran("ScaleBarCheck"); }
    void TPWizardAngleCheck() override { Ran("AngleCheck"); }
    void TPWizardADMCheck() override { Ran("ADMCheck"); }
    void TPWizardTipCheck() override { Ran("TipCheck"); }
    void TPWizardAdmCompensation() override { Ran("AdmCompensation"); }
    void TPWizardAngleCompensation() override { Ran("AngleCompensation"); }
    void TPWizardTipCompensation() override { Ran("TipCompensation"); }

    // Has to point at the menu on test before any button is clicked, since Ran reads the buttons
    // through it.
    Dlg* menu = nullptr;
    QStringList ran;
    QList<int> enabledWhileRunning;
    bool secondClickTaken = false;

private:
    // Stands in for a wizard at work. It runs inside the button's handler, so what it sees is the
    // menu as the operator would find it while the wizard is open.
    void Ran(const char* name) {
        ran.append(QString::fromLatin1(name));
        enabledWhileRunning.clear();
        for (const int id : kPlainButtons + kTipButtons) {
            if (menu->GetDlgItem(id)->isEnabled())
                enabledWhileRunning.append(id);
        }
        // The click comes first in the expression, so it is tried on each run, and the flag stays
        // set once any click was taken. A click that got through would also add a second name to
        // the list.
        secondClickTaken = menu->ClickButton(Dlg::IDC_ANGLE_CHECK) || secondClickTaken;
    }
};

class TkrOpChecksDlgRuvavES4xxTest : public ::testing::Test {
protected:
    // The menu's pause before a wizard is measured on this clock.
    VirtualClock clock;
    WizardDriver driver;
};

} // namespace

TEST_F(TkrOpChecksDlgRuvavES4xxTest, EachButtonRunsItsWizardWithEveryWizardButtonDisabled) {
    const QList<QPair<int, QString>> cases = {
        {Dlg::IDC_TWO_FACE_CHECK, "TwoFaceCheck"},
        {Dlg::IDC_SCALE_BAR_CHECK, "ScaleBarCheck"},
        {Dlg::IDC_ANGLE_CHECK, "AngleCheck"},
        {Dlg::IDC_ADM_CHECK, "ADMCheck"},
        {Dlg::IDC_TIP_CHECK, "TipCheck"},
        {Dlg::IDC_ADM_COMPENSATION, "AdmCompensation"},
        {Dlg::IDC_ANGLE_COMPENSATION, "AngleCompensation"},
        {Dlg::IDC_TIP_COMPENSATION, "TipCompensation"},
    };
    // A new menu is made for each button while the driver is shared, so its records are cleared
    // here. The list of enabled buttons needs no reset, because Ran clears it itself.
    for (const auto& [id, wizard] : cases) {
        SCOPED_TRACE(wizard.toStdString());
        Dlg menu(&driver, true);
        driver.menu = &menu;
        driver.ran.clear();
        driver.secondClickTaken = false;
        quint32 pressedAt = 0;
        RunModalWithScript(menu, [&](Dlg& shown) {
            // Read just before the click, so the difference at the end covers the pause and not
            // the time taken to build and show the menu.
            pressedAt = clock.Now();
            ASSERT_TRUE(shown.ClickButton(id));
            // The click returns only after the wizard has, so by now the menu must have switched
            // its buttons back on.
            for (const int button : kPlainButtons + kTipButtons)
                EXPECT_TRUE(shown.GetDlgItem(button)->isEnabled()) << "enabled again";
            shown.ClickButton(IDOK);
        });
        // A list with this one name shows that the right wizard ran, that it ran once, and that
        // the extra click started no other.
        EXPECT_EQ(driver.ran, QStringList{wizard});
        EXPECT_TRUE(driver.enabledWhileRunning.isEmpty());
        EXPECT_FALSE(driver.secondClickTaken) << "a second click does nothing";
        // At least, not exactly, 500 ms: the menu may let more time pass before it closes.
        EXPECT_GE(clock.Now() - pressedAt, 500u) << "half a second's pause first";
    }
}

TEST_F(TkrOpChecksDlgRuvavES4xxTest, WithoutTipChecksTheTipButtonsStayHiddenAndUntouched) {
    Dlg menu(&driver, false);
    driver.menu = &menu;
    EXPECT_EQ(menu.WizardButtons(), kPlainButtons);
    RunModalWithScript(menu, [&](Dlg& shown) {
        for (const int id : kTipButtons) {
            EXPECT_TRUE(shown.GetDlgItem(id)->isHidden());
            // Switched off by hand, so that a menu which enabled every button after a wizard would
            // be caught below. Left enabled, the buttons would look the same either way.
            shown.EnableItem(id, false);
        }
        for (const int id : kPlainButtons)
            EXPECT_FALSE(shown.GetDlgItem(id)->isHidden());
        shown.ClickButton(Dlg::IDC_TWO_FACE_CHECK);
        // Checked after a wizard from a plain button has run, which is when the menu enables its
        // buttons again.
        for (const int id : kTipButtons)
            EXPECT_FALSE(shown.GetDlgItem(id)->isEnabled()) << "not enabled after the wizard";
        shown.ClickButton(IDOK);
    });
    EXPECT_EQ(driver.ran, QStringList{"TwoFaceCheck"});
}

TEST_F(TkrOpChecksDlgRuvavES4xxTest, ItOpensWithItsCaptionGroupsAndPlacement) {
    // Any entry from an earlier run is removed first, so the one found at the end must have been
    // stored by this menu.
    AppSettings::Store().remove(QStringLiteral("windows/kestrane_TkrOpChecksDlg_Ruvav_ES_4xx"));
    const bool toolBar = Units::toolBarModeOn;
    // Tool-bar mode is on while the menu is built and shown, and in this mode it is expected to
    // stay on top. The saved value goes back afterwards, since other tests share it.
    Units::toolBarModeOn = true;
    Dlg menu(&driver, true);
    RunModalWithScript(menu, [](Dlg& shown) {
        EXPECT_EQ(shown.GetWindowText(), "Ruvav 4xx");
        EXPECT_TRUE(shown.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The group captions have consecutive ids from kFirstGroup, so the second is reached by
        // adding 1.
        EXPECT_EQ(shown.GetDlgItemText(Dlg::kFirstGroup), "Checks");
        EXPECT_EQ(shown.GetDlgItemText(Dlg::kFirstGroup + 1), "Compensations");
        EXPECT_EQ(shown.GetDlgItemText(Dlg::IDC_SCALE_BAR_CHECK), "ScaleBar Check");
        shown.ClickButton(IDOK);
    });
    Units::toolBarModeOn = toolBar;
    // Looked up only after the modal run, because the placement is expected in the settings once
    // the menu has closed.
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_TkrOpChecksDlg_Ruvav_ES_4xx").isValid());
}
