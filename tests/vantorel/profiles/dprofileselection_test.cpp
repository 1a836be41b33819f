// The dialogs that choose the auto-proximity and arm-controlled profiles
// from the main window's menu, and the quick-select slot dialog.
#include "framework/ui/dialogscript.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mspatialscan.h"
#include "profilemaking.h"
#include "support/dialogdriver.h"
#include "vantorel/app/mainwindowtestkit.h"
#include "vantorel/profiles/dsetmpquickselect.h"
#include "vantorel/profiles/dtrackarmmeasprofile.h"
#include "vantorel/profiles/dvxrequestautoproxselect.h"

#include <algorithm>

using namespace apptest;

namespace {

// These must equal the ids in the main window's menu, since RunFromMenu hands them to RunCommand
// as they are.
constexpr int kAutoProximityCommand = 32822;
constexpr int kArmControlledCommand = 32840;

// Holds what was seen while the dialog was open, because its list is gone when the menu command
// returns. A selection of -1 means that no entry was selected.
struct ListSeen {
    QStringList items;
    int selected = -1;
};

// Opens the dialog through the menu command; the script records the list
// and presses the button.
ListSeen RunFromMenu(CVantorelDlg& window, int command, int idd, int listId, int button = IDOK) {
    ListSeen seen;
    // The script fills the result from inside the command: RunCommand returns after the dialog has
    // closed, so the list is complete when the function ends. One run exactly is expected, so a
    // command that opens nothing fails here too.
    DialogScript hook(idd, [&](Dialog& shown) {
        for (int i = 0; i < shown.ComboGetCount(listId); ++i)
            seen.items.append(shown.ComboGetLBText(listId, i));
        seen.selected = shown.ComboGetCurSel(listId);
        shown.ClickButton(button);
    });
    EXPECT_TRUE(window.RunCommand(command));
    EXPECT_EQ(hook.Runs(), 1);
    return seen;
}

void RemoveProfilesWithOperation(MeasProfileWrapper& store, const QString& type) {
    // Counting down keeps the indices still to be visited valid, as a removal shifts just the
    // later ones. Profiles without an operation are passed over.
    for (int p = store.profiles.GetSize() - 1; p >= 0; --p)
        if (store.profiles[p]->GetOp() && store.profiles[p]->GetOp()->GetTypeName() == type)
            store.RemoveMeasureProfile(p);
}

using ProfileSelectionTest = MainWindowTest;

// With no such profile left, the first opening shows an empty list and its OK leaves the stored
// name alone. Afterwards the store does have a profile of this kind, so the second opening lists
// it. A stored name that matches nothing then falls to entry 0, and OK stores that entry's name.
TEST_F(ProfileSelectionTest, TheAutoProximityListFillsOnTheSecondOpening) {
    RunProgram({}, [&](CVantorelDlg& window) {
        MeasProfileWrapper& store = Store();
        RemoveProfilesWithOperation(store, QStringLiteral("Auto Proximity"));
        const QString stored = store.autoProximityProfileName;
        const ListSeen first =
            RunFromMenu(window, kAutoProximityCommand, DVXRequestAutoProxSelect::IDD,
                        DVXRequestAutoProxSelect::IDC_PROFILE_LIST);
        EXPECT_TRUE(first.items.isEmpty());
        EXPECT_EQ(first.selected, -1);
        EXPECT_EQ(store.autoProximityProfileName, stored);

        // This query succeeds because of the first opening; the profiles of this kind had all been
        // removed before it.
        QStringList names;
        QList<int> indices;
        ASSERT_TRUE(
            store.GetProfilesByOperationType(QStringLiteral("Auto Proximity"), names, indices));
        store.autoProximityProfileName = QStringLiteral("No Such Profile");
        const ListSeen second =
            RunFromMenu(window, kAutoProximityCommand, DVXRequestAutoProxSelect::IDD,
                        DVXRequestAutoProxSelect::IDC_PROFILE_LIST);
        EXPECT_EQ(second.items, names);
        EXPECT_EQ(second.selected, 0);
        EXPECT_EQ(store.autoProximityProfileName, names[0]);
    });
}

// The stored name is written in lower case while the profile has capitals, so the preselection
// must ignore case. Cancel leaves the lower-case spelling, which OK would have replaced by the
// name in the list.
TEST_F(ProfileSelectionTest, TheAutoProximityListPreselectsTheStoredNameAndCancelKeepsIt) {
    RunProgram({}, [&](CVantorelDlg& window) {
        MeasProfileWrapper& store = Store();
        MSpatialScan scan;
        MAutoProximity proximity;
        store.AddProfile(MakeProfile(QStringLiteral("Second Proximity"), scan, proximity));
        QStringList names;
        QList<int> indices;
        ASSERT_TRUE(
            store.GetProfilesByOperationType(QStringLiteral("Auto Proximity"), names, indices));
        ASSERT_GE(names.size(), 2);
        store.autoProximityProfileName = QStringLiteral("second proximity");
        const ListSeen seen =
            RunFromMenu(window, kAutoProximityCommand, DVXRequestAutoProxSelect::IDD,
                        DVXRequestAutoProxSelect::IDC_PROFILE_LIST, IDCANCEL);
        EXPECT_EQ(seen.selected, names.indexOf(QStringLiteral("Second Proximity")));
        EXPECT_EQ(store.autoProximityProfileName, QStringLiteral("second proximity"));
    });
}

// "Zeta Scan" is added before "Alpha Scan", so the order of the store would show them the wrong
// way round.
TEST_F(ProfileSelectionTest, TheArmControlledListIsSortedAndPreselectsTheStoredName) {
    RunProgram({}, [&](CVantorelDlg& window) {
        MeasProfileWrapper& store = Store();
        MSpatialScan scan;
        MSendPoints send;
        store.AddProfile(MakeProfile(QStringLiteral("Zeta Scan"), scan, send));
        store.AddProfile(MakeProfile(QStringLiteral("Alpha Scan"), scan, send));
        store.trackArmProfileName = QStringLiteral("Zeta Scan");
        const ListSeen seen = RunFromMenu(window, kArmControlledCommand, DTrackArmMeasProfile::IDD,
                                          DTrackArmMeasProfile::IDC_PROFILE_LIST);
        // The list may also hold profiles the program began with, so it is compared with a sorted
        // copy of itself, ignoring case, and not with a fixed list.
        QStringList sorted = seen.items;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        EXPECT_EQ(seen.items, sorted);
        EXPECT_LT(seen.items.indexOf(QStringLiteral("Alpha Scan")),
                  seen.items.indexOf(QStringLiteral("Zeta Scan")));
        ASSERT_GE(seen.selected, 0);
        EXPECT_EQ(seen.items[seen.selected], QStringLiteral("Zeta Scan"));
        EXPECT_EQ(store.trackArmProfileName, QStringLiteral("Zeta Scan"));
    });
}

// The expected name is taken from the list itself, because a profile already in the store may sort
// above "Alpha Scan".
TEST_F(ProfileSelectionTest, AnUnmatchedArmControlledNameTakesTheTopOfTheList) {
    RunProgram({}, [&](CVantorelDlg& window) {
        MeasProfileWrapper& store = Store();
        MSpatialScan scan;
        MSendPoints send;
        store.AddProfile(MakeProfile(QStringLiteral("Alpha Scan"), scan, send));
        store.trackArmProfileName = QStringLiteral("No Such Profile");
        const ListSeen seen = RunFromMenu(window, kArmControlledCommand, DTrackArmMeasProfile::IDD,
                                          DTrackArmMeasProfile::IDC_PROFILE_LIST);
        ASSERT_FALSE(seen.items.isEmpty());
        EXPECT_EQ(seen.selected, 0);
        EXPECT_EQ(store.trackArmProfileName, seen.items[0]);
    });
}

// The single entry is a notice and not a profile: it is not selected, and OK must not store it as
// the profile name.
TEST_F(ProfileSelectionTest, ATrackerWithoutPointScansOffersNotSupportedAlone) {
    RunProgram({}, [&](CVantorelDlg& window) {
        const int type = Box().GetTrackerType();
        ASSERT_TRUE(Box().SetTrackerType(kTypeEmSconAT402));
        const QString stored = Store().trackArmProfileName;
        const ListSeen seen = RunFromMenu(window, kArmControlledCommand, DTrackArmMeasProfile::IDD,
                                          DTrackArmMeasProfile::IDC_PROFILE_LIST);
        // The former type is put back before the checks, so a failed one does not leave the
        // program on the other tracker.
        ASSERT_TRUE(Box().SetTrackerType(type));
        EXPECT_EQ(seen.items, QStringList{QStringLiteral("Not Supported")});
        EXPECT_EQ(seen.selected, -1);
        EXPECT_EQ(Store().trackArmProfileName, stored);
    });
}

// The choice counts from 0 and -1 stands for none, while the radio query answers 0 when no button
// is checked. Starting from -2 tells a script that never ran from both.
TEST(QuickSelectDialog, OpenedWithNoSlotShowsNoneAndOkAnswersMinusOne) {
    DSetMPQuickSelect dialog(-1);
    int checked = -2;
    EXPECT_EQ(RunModalWithScript(dialog,
                                 [&](DSetMPQuickSelect& shown) {
                                     checked =
                                         shown.GetCheckedRadioButton(DSetMPQuickSelect::IDC_SLOT1,
                                                                     DSetMPQuickSelect::IDC_SLOT4);
                                     shown.ClickButton(IDOK);
                                 }),
              IDOK);
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(dialog.choice, -1);
}

// Choice and button differ by one in their counting: choice 1 checks SLOT2, and SLOT4 gives choice
// 3.
TEST(QuickSelectDialog, OkTakesTheChoiceAndEscapeKeepsTheInitialOne) {
    DSetMPQuickSelect chosen(1);
    RunModalWithScript(chosen, [](DSetMPQuickSelect& shown) {
        EXPECT_EQ(
            shown.GetCheckedRadioButton(DSetMPQuickSelect::IDC_SLOT1, DSetMPQuickSelect::IDC_SLOT4),
            DSetMPQuickSelect::IDC_SLOT2);
        shown.CheckRadioButton(DSetMPQuickSelect::IDC_SLOT1, DSetMPQuickSelect::IDC_SLOT4,
                               DSetMPQuickSelect::IDC_SLOT4);
        shown.ClickButton(IDOK);
    });
    EXPECT_EQ(chosen.choice, 3);
    DSetMPQuickSelect escaped(2);
    EXPECT_EQ(RunModalWithScript(escaped,
                                 [](DSetMPQuickSelect& shown) {
                                     shown.CheckRadioButton(DSetMPQuickSelect::IDC_SLOT1,
                                                            DSetMPQuickSelect::IDC_SLOT4,
                                                            DSetMPQuickSelect::IDC_SLOT1);
                                     // reject() is what Escape calls in a Qt dialog. Slot 1 is
                                     // checked by then, but the choice is taken over on OK alone,
                                     // so it stays 2.
                                     shown.reject();
                                 }),
              IDCANCEL);
    EXPECT_EQ(escaped.choice, 2);
}

} // namespace
