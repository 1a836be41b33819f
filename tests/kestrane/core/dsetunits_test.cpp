/*
 * Drives the units dialog through Units::Edit and checks what it shows and what it leaves in the
 * static fields of Units. A DialogScript must exist before Edit is called; its callback then acts
 * as the user and has to press a button to end the dialog. Runs tells whether the callback was
 * reached, without which the expectations inside it would pass unnoticed.
 */
#include "kestrane/dialogs/dsetunits.h"

#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"

#include <gtest/gtest.h>

namespace {

// The units are static and outlive a test, so the fixture saves them, sets known values and puts
// the old ones back.
class DSetUnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown reads this list by position, so the order here and the indexes there must
        // change together.
        m_saved = {Units::distunit, Units::angunit, Units::tempunit, Units::pressunit,
                   Units::levelangunit};
        // The five starting values all differ, so a combo tied to the wrong unit shows up.
        Units::distunit = 1;
        Units::angunit = 3;
        Units::tempunit = 0;
        Units::pressunit = 2;
        Units::levelangunit = 5;
    }
    void TearDown() override {
        Units::distunit = m_saved[0];
        Units::angunit = m_saved[1];
        Units::tempunit = m_saved[2];
        Units::pressunit = m_saved[3];
        Units::levelangunit = m_saved[4];
    }

private:
    QList<int> m_saved;
};

// Collects the entries in list order. The order matters because a unit's value is the index of its
// entry.
QStringList Entries(const Dialog& dlg, int id) {
    QStringList entries;
    for (int i = 0; i < dlg.ComboGetCount(id); ++i)
        entries.append(dlg.ComboGetLBText(id, i));
    return entries;
}

TEST_F(DSetUnitsTest, ShowsTheUnitsAndTheCurrentChoice) {
    const QStringList angles = {"Decimal Degrees", "Deg:Min:Sec", "Radians",
                                "Gons/Grad",       "Mils",        "Seconds"};
    // Capturing by reference works because the callback runs inside Edit, while the list is still
    // alive.
    DialogScript script(DSetUnits::IDD, [&angles](Dialog& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "Units");
        EXPECT_EQ(Entries(dlg, 1086),
                  QStringList({"Feet", "Inches", "Meters", "Centimeters", "Millimeters"}));
        EXPECT_EQ(Entries(dlg, 1087), angles);
        EXPECT_EQ(Entries(dlg, 1088), QStringList({"Celsius", "Farenheit"}));
        EXPECT_EQ(Entries(dlg, 1089), QStringList({"mmHg", "inH2O", "inHg", "PSI", "hPA(mbar)"}));
        EXPECT_EQ(Entries(dlg, 1090), angles);
        // The selections repeat the fixture's values: 1 is Inches, 3 is Gons/Grad, 0 is Celsius, 2
        // is inHg and 5 is Seconds.
        EXPECT_EQ(dlg.ComboGetCurSel(1086), 1);
        EXPECT_EQ(dlg.ComboGetCurSel(1087), 3);
        EXPECT_EQ(dlg.ComboGetCurSel(1088), 0);
        EXPECT_EQ(dlg.ComboGetCurSel(1089), 2);
        EXPECT_EQ(dlg.ComboGetCurSel(1090), 5);
        dlg.ClickButton(IDCANCEL);
    });
    Units::Edit();
    EXPECT_EQ(script.Runs(), 1);
}

TEST_F(DSetUnitsTest, OkTakesTheChosenUnitsOver) {
    DialogScript script(DSetUnits::IDD, [](Dialog& dlg) {
        // Each choice differs from its starting value, so a unit that was not taken over is
        // noticed. A failing ASSERT leaves only the callback, not the test.
        ASSERT_TRUE(dlg.SelectComboItem(1086, 4));
        ASSERT_TRUE(dlg.SelectComboItem(1087, 1));
        ASSERT_TRUE(dlg.SelectComboItem(1088, 1));
        ASSERT_TRUE(dlg.SelectComboItem(1089, 0));
        ASSERT_TRUE(dlg.SelectComboItem(1090, 2));
        dlg.ClickButton(IDOK);
    });
    Units::Edit();
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(Units::distunit, 4);
    EXPECT_EQ(Units::angunit, 1);
    EXPECT_EQ(Units::tempunit, 1);
    EXPECT_EQ(Units::pressunit, 0);
    EXPECT_EQ(Units::levelangunit, 2);
}

TEST_F(DSetUnitsTest, UntouchedCombosKeepTheirUnits) {
    DialogScript script(DSetUnits::IDD, [](Dialog& dlg) {
        // Changes one combo, from 2 to 4. OK writes the other units back from their untouched
        // selections, which must give the old values.
        dlg.SelectComboItem(1089, 4);
        dlg.ClickButton(IDOK);
    });
    Units::Edit();
    EXPECT_EQ(Units::pressunit, 4);
    EXPECT_EQ(Units::distunit, 1);
    EXPECT_EQ(Units::angunit, 3);
    EXPECT_EQ(Units::tempunit, 0);
    EXPECT_EQ(Units::levelangunit, 5);
}

TEST_F(DSetUnitsTest, CancelKeepsEverything) {
    DialogScript script(DSetUnits::IDD, [](Dialog& dlg) {
        // Both choices differ from the starting values 1 and 5, so a dialog that wrote them before
        // OK would fail here.
        dlg.SelectComboItem(1086, 0);
        dlg.SelectComboItem(1090, 0);
        dlg.ClickButton(IDCANCEL);
    });
    Units::Edit();
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(Units::distunit, 1);
    EXPECT_EQ(Units::levelangunit, 5);
}

TEST_F(DSetUnitsTest, PlacementIsKeptUnderItsKey) {
    DialogScript script(DSetUnits::IDD, [](Dialog& dlg) { dlg.ClickButton(IDOK); });
    Units::Edit();
    // Checks only that a value exists under the key after the dialog has closed, not what it
    // holds.
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_DSetUnitsdlg").isValid());
}

} // namespace
