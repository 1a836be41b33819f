// The fitting library's dialogs driven by id as an operator would: the
// profile settings, the fit dialog and the fit-profile manager.
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "plimbar/dbasefitdlg.h"
#include "plimbar/dfitprofiledlg.h"
#include "plimbar/dfitprofilemanagerdlg.h"
#include "plimbar/gfitprofilewrapper.h"
#include "plimbar/planefit.h"
#include "plimbar/spherefit.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Runs the real dialogs without an operator and checks what they leave behind. Each test sets up a
// DialogScript for a dialog id, then makes the modal call; the script runs while that call blocks,
// sets controls, presses buttons and checks the open dialog. The script must therefore exist
// before the dialog opens, as must the MessageBoxScript that answers its boxes. Once the call
// returns, the test looks at the profile, fit or store: OK carries the edits over, while
// cancelling leaves the edited profile or store as it was.
class FitDialogs : public ::testing::Test {
protected:
    // The display unit also reaches profiles outside m_store, as the first test shows with its
    // local one. It is set back to inches here; otherwise that test's millimetres could carry
    // over.
    void SetUp() override { m_store.SetLinearDisplayUnits(1.0, QStringLiteral("in")); }
    GFitProfileWrapper m_store;
};

TEST_F(FitDialogs, SettingsDialogEditsInDisplayUnitsOnlyOnOk) {
    m_store.SetLinearDisplayUnits(25.4, QStringLiteral("mm"));
    GFSphereProfile profile;
    DialogScript script(DFitProfileDlg::IDD, [](Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(DFitProfileDlg::IDC_PROFILE_NAME),
                  QStringLiteral("Default Sphere"));
        // The profile holds inches and the dialog shows them times 25.4: tolerance 0.01 appears as
        // 0.254, lock radius 0.25 as 6.35. On OK the entries are divided again, 0.0254 to 0.001
        // and 12.7 to 0.5.
        EXPECT_NEAR(d.GetDlgItemText(DFitProfileDlg::IDC_TOLERANCE).toDouble(), 0.254, 1e-9);
        EXPECT_NEAR(d.GetDlgItemText(DFitProfileDlg::IDC_LOCK_RADIUS_VALUE).toDouble(), 6.35, 1e-9);
        d.SetDlgItemText(DFitProfileDlg::IDC_TOLERANCE, QStringLiteral("0.0254"));
        d.SelectComboItem(DFitProfileDlg::IDC_OFFSET_MODE, GFitProfile::OffsetNone);
        d.CheckDlgButton(DFitProfileDlg::IDC_MAKE_OFFSET, 1);
        d.CheckDlgButton(DFitProfileDlg::IDC_SHARED, 1);
        d.CheckDlgButton(DFitProfileDlg::IDC_LOCK_RADIUS, 1);
        d.SetDlgItemText(DFitProfileDlg::IDC_LOCK_RADIUS_VALUE, QStringLiteral("12.7"));
        EXPECT_TRUE(d.ClickButton(IDOK));
    });
    EXPECT_EQ(profile.PopSettingsDlg(QString(), QString(), nullptr), 1);
    EXPECT_NEAR(profile.GetTolerance(), 0.001, 1e-15);
    EXPECT_EQ(profile.GetOffsetMode(), GFitProfile::OffsetNone);
    EXPECT_TRUE(profile.GetMakeoffsetpts());
    EXPECT_EQ(profile.GetShared(), 1);
    EXPECT_TRUE(profile.GetLockRadius());
    EXPECT_NEAR(profile.GetLockRadiusValue(), 0.5, 1e-15);
    EXPECT_EQ(script.Runs(), 1);
}

TEST_F(FitDialogs, SettingsDialogRefusesBadValuesAndCancelChangesNothing) {
    GFCircProfile profile;
    profile.SetPlaneReference(QStringLiteral("Top"));
    MessageBoxScript boxes({IDOK});
    DialogScript script(DFitProfileDlg::IDD, [](Dialog& d) {
        EXPECT_EQ(d.GetDlgItem(DFitProfileDlg::IDC_LOCK_RADIUS), nullptr) << "not a sphere";
        EXPECT_EQ(d.GetDlgItemText(DFitProfileDlg::IDC_PLANE_REFERENCE), QStringLiteral("Top"));
        // This edit is valid on its own but must be dropped together with the bad tolerance, so OK
        // has to check the values before it writes to the profile.
        d.SelectComboItem(DFitProfileDlg::IDC_PLANE_MODE, GFCircProfile::PlaneProjected);
        d.SetDlgItemText(DFitProfileDlg::IDC_TOLERANCE, QStringLiteral("-1"));
        d.ClickButton(IDOK); // refused: the dialog stays and is cancelled after the script
    });
    EXPECT_EQ(profile.PopSettingsDlg(QStringLiteral("Circle"), QStringLiteral("Edit it"), nullptr),
              0);
    EXPECT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(profile.GetTolerance(), 0.01);
    EXPECT_EQ(profile.GetPlaneMode(), GFCircProfile::PlaneFitted);
}

// A plane of nine points and one outlier.
void FillPlane(PlaneFit& fit) {
    // Remainder and quotient by 3 give a grid with x and y from 0 to 2. The outlier added after it
    // gets index 9.
    for (int i = 0; i < 9; ++i)
        fit.AddData(QStringLiteral("P%1").arg(i + 1), Vector(i % 3, i / 3, 10.0), 0.0, 0.0);
    fit.AddData(QStringLiteral("Outlier"), Vector(1.5, 1.5, 10.5), 0.0, 0.0);
    fit.GetProfile().SetOffsetMode(GFitProfile::OffsetNone);
}

TEST_F(FitDialogs, FitDialogDropsAPointAndHandsTheProfileBack) {
    m_store.MakeDefaultProfiles();
    GFitProfile* stored = m_store.AddProfile(GFitPlane, QStringLiteral("Flat"));
    stored->SetOffsetMode(GFitProfile::OffsetNone);
    PlaneFit fit;
    FillPlane(fit);
    fit.SetProfile(*stored);
    m_store.SelectProfile(GFitPlane, QStringLiteral("Flat"));
    DBaseFitDlg dialog(fit, m_store);
    DialogScript script(DBaseFitDlg::IDD, [&](Dialog& d) {
        EXPECT_EQ(d.GetDlgItemText(DBaseFitDlg::IDC_FIT_PROFILE), QStringLiteral("Flat"));
        EXPECT_EQ(d.ComboGetCount(DBaseFitDlg::IDC_FIT_PROFILE), 2) << "the plane profiles only";
        EXPECT_TRUE(fit.IsFitted()) << "fitted on opening";
        auto* table = qobject_cast<QTableWidget*>(d.GetDlgItem(DBaseFitDlg::IDC_POINTS));
        // A failed ASSERT leaves only the script, not the test; the checks after PopDialogModal
        // still run.
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rowCount(), 10);
        EXPECT_EQ(table->item(9, DBaseFitDlg::ColumnName)->text(), QStringLiteral("Outlier"));
        FitSummary before;
        fit.Stats(before);
        EXPECT_GT(before.rms, 0.1);
        // Row 9 is point 9. Changing the check mark alone clears the point's used flag and refits,
        // with no button pressed.
        table->item(9, DBaseFitDlg::ColumnUse)->setCheckState(Qt::Unchecked);
        FitSummary after;
        fit.Stats(after);
        EXPECT_LT(after.rms, 1e-12) << "refitted without the outlier";
        EXPECT_TRUE(d.GetDlgItemText(DBaseFitDlg::IDC_RESULTS)
                        .contains(QStringLiteral("Points Used = 9 of 10")));
        // Changed on the fit's profile; OK then carries it into the store's Flat, which the check
        // on stored sees.
        fit.GetProfile().SetTolerance(0.002);
        EXPECT_TRUE(d.ClickButton(IDOK));
    });
    // The first argument asks for a fit on opening. The second is the store index of the profile
    // to start with; -1 keeps the one the fit already has.
    EXPECT_EQ(dialog.PopDialogModal(true, -1), 1);
    EXPECT_FALSE(fit.GetPt(9).used);
    EXPECT_EQ(stored->GetTolerance(), 0.002) << "the store's profile takes the dialog's settings";
    EXPECT_TRUE(stored->IsSelected());
}

TEST_F(FitDialogs, FitDialogSwitchesProfilesAndCancelLeavesTheStore) {
    m_store.MakeDefaultProfiles();
    GFitProfile* other = m_store.AddProfile(GFitPlane, QStringLiteral("Other"));
    other->SetTolerance(0.5);
    PlaneFit fit;
    FillPlane(fit);
    // A name the store lacks gets a line of its own in the list, which makes three with Default
    // Plane and Other.
    fit.GetProfile().SetName(QStringLiteral("Not in store"));
    DBaseFitDlg dialog(fit, m_store);
    DialogScript script(DBaseFitDlg::IDD, [&](Dialog& d) {
        EXPECT_FALSE(fit.IsFitted()) << "not fitted when asked not to";
        ASSERT_EQ(d.ComboGetCount(DBaseFitDlg::IDC_FIT_PROFILE), 3);
        EXPECT_EQ(d.GetDlgItemText(DBaseFitDlg::IDC_FIT_PROFILE), QStringLiteral("Not in store"));
        // The 1 counts lines of this list, not of the store, where Other is at index 6. Picking it
        // hands its settings to the fit and fits, even though the dialog opened without fitting.
        EXPECT_TRUE(d.SelectComboItem(DBaseFitDlg::IDC_FIT_PROFILE, 1));
        EXPECT_EQ(fit.GetProfile().GetName(), QStringLiteral("Other"));
        EXPECT_EQ(fit.GetTolerance(), 0.5);
        EXPECT_TRUE(fit.IsFitted());
        // The fit works on a copy of Other, so this 0.75 must not reach the store, where Other
        // stays at 0.5 after Cancel.
        fit.GetProfile().SetTolerance(0.75);
        d.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(dialog.PopDialogModal(false, -1), 0);
    EXPECT_EQ(other->GetTolerance(), 0.5);
    EXPECT_FALSE(other->IsSelected());
}

TEST_F(FitDialogs, FitDialogCannotAcceptAFailedFit) {
    m_store.MakeDefaultProfiles();
    PlaneFit fit;
    // Four points would be enough for a plane, but these lie on one line, which leaves the plane's
    // tilt open and makes the fit fail.
    for (int i = 0; i < 4; ++i)
        fit.AddData(QString(), Vector(i, i, i), 0.0, 0.0);
    fit.GetProfile().SetName(QStringLiteral("Mine"));
    DBaseFitDlg dialog(fit, m_store);
    DialogScript script(DBaseFitDlg::IDD, [&](Dialog& d) {
        EXPECT_FALSE(fit.IsFitted());
        EXPECT_TRUE(d.GetDlgItemText(DBaseFitDlg::IDC_RESULTS).contains(fit.GetLastError()));
        EXPECT_FALSE(d.ClickButton(IDOK)) << "OK is disabled";
    });
    // Store index 2 is Default Plane. It replaces Mine when the dialog opens and stays with the
    // fit even though the dialog ends cancelled.
    EXPECT_EQ(dialog.PopDialogModal(true, 2), 0);
    EXPECT_EQ(fit.GetProfile().GetName(), QStringLiteral("Default Plane"))
        << "started from the store's profile given by index";
}

TEST_F(FitDialogs, ManagerAddsRenamesDeletesAndChooses) {
    m_store.MakeDefaultProfiles();
    // The answers are used in order: IDOK closes the message about the taken name, IDYES confirms
    // the deletion.
    MessageBoxScript boxes({IDOK, IDYES});
    DialogScript script(DFitProfileManagerDlg::IDD, [](Dialog& d) {
        auto* list =
            qobject_cast<QListWidget*>(d.GetDlgItem(DFitProfileManagerDlg::IDC_PROFILE_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 6);
        EXPECT_EQ(list->item(3)->text(), QStringLiteral("Default Sphere (Sphere)"));
        // A taken name is refused (one message), a new one added.
        d.SelectComboItem(DFitProfileManagerDlg::IDC_NEW_TYPE, 3);
        // This differs from Default Plane only in case, and the type picked above is a sphere, so
        // names must be unique across types without regard to case.
        d.SetDlgItemText(DFitProfileManagerDlg::IDC_NEW_NAME, QStringLiteral("default plane"));
        d.ClickButton(DFitProfileManagerDlg::IDC_ADD);
        EXPECT_EQ(list->count(), 6);
        d.SetDlgItemText(DFitProfileManagerDlg::IDC_NEW_NAME, QStringLiteral("Sphere (no offset)"));
        d.ClickButton(DFitProfileManagerDlg::IDC_ADD);
        ASSERT_EQ(list->count(), 7);
        EXPECT_EQ(list->currentRow(), 6);
        // Rename the line, then delete the cylinder (answered Yes).
        list->setCurrentRow(5);
        d.SetDlgItemText(DFitProfileManagerDlg::IDC_NEW_NAME, QStringLiteral("Edge"));
        d.ClickButton(DFitProfileManagerDlg::IDC_RENAME);
        list->setCurrentRow(1);
        d.ClickButton(DFitProfileManagerDlg::IDC_DELETE);
        ASSERT_EQ(list->count(), 6);
        // Deleting row 1 moved the later rows up: the new sphere went from 6 to 5, the renamed
        // line from 5 to 4. The row that is current on OK becomes the store's selection.
        list->setCurrentRow(5);
        d.ClickButton(IDOK);
    });
    EXPECT_TRUE(m_store.ManageProfiles(1.0));
    ASSERT_EQ(m_store.GetSize(), 6);
    EXPECT_EQ(m_store.GetAt(1)->GetName(), QStringLiteral("Default Plane"));
    EXPECT_EQ(m_store.GetAt(4)->GetName(), QStringLiteral("Edge"));
    EXPECT_EQ(m_store.GetAt(5)->GetName(), QStringLiteral("Sphere (no offset)"));
    EXPECT_TRUE(m_store.GetAt(5)->IsKindOf(RUNTIME_CLASS(GFSphereProfile)));
    EXPECT_EQ(m_store.GetSelectedIndex(), 5);
    ASSERT_EQ(boxes.Boxes().size(), 2);
    EXPECT_TRUE(boxes.Boxes()[1].text.contains(QStringLiteral("Default Cylinder")));
}

TEST_F(FitDialogs, ManagerCancelKeepsTheStore) {
    m_store.MakeDefaultProfiles();
    m_store.SetSelectedIndex(3);
    DialogScript script(DFitProfileManagerDlg::IDD, [](Dialog& d) {
        auto* list =
            qobject_cast<QListWidget*>(d.GetDlgItem(DFitProfileManagerDlg::IDC_PROFILE_LIST));
        EXPECT_EQ(list->currentRow(), 3);
        d.SetDlgItemText(DFitProfileManagerDlg::IDC_NEW_NAME, QStringLiteral("Extra"));
        // Adds a profile under the typed name. The list grows to 7 while the store keeps 6,
        // because the manager's edits reach the store on OK and not before.
        d.ClickButton(DFitProfileManagerDlg::IDC_COPY);
        EXPECT_EQ(list->count(), 7);
        d.ClickButton(IDCANCEL);
    });
    EXPECT_FALSE(m_store.ManageProfiles(1.0));
    EXPECT_EQ(m_store.GetSize(), 6);
    EXPECT_EQ(m_store.GetSelectedIndex(), 3);
}

} // namespace
