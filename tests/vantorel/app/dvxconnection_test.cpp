/*
 * Exercises a dialog that picks a host (address, port and instrument) from a remembered list,
 * reads four start ticks and pings an address. Each test runs it modally with a script lambda that
 * works the controls and copies what they show; the result code and the dialog's public fields are
 * checked after the run. Remembered hosts pass from one dialog instance to the next through the
 * settings store, so many tests first fill the list with Remember and then open a second dialog.
 * The fixture clears the vxconnection settings around each test, which keeps the lists
 * independent.
 */
#include "vantorel/app/dvxconnection.h"

#include "framework/log.h"
#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "kestrane/dialogs/startparamsservices.h"
#include "support/dialogdriver.h"
#include "support/vantorel/helppageseen.h"

#include <QSettings>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Compared as a whole with the text of the message box, so the line break after the first sentence
// is part of what is expected.
const QString kNoPickText = QStringLiteral(
    "Please Select a valid VX instrument to connect to.\nYou will need to have VX running and "
    "the proper instrument added to the model.");

// Holds all three values as text, the way the list cells and the edits do, so a malformed port
// such as 40x can be passed as well. Two rows are equal only if all three texts match.
struct HostRow {
    QString address;
    QString port;
    QString instrument;
    bool operator==(const HostRow&) const = default;
};

// The callers use the result without a null check, so the control with this id has to be a
// QTreeWidget; qobject_cast gives null for another type.
QTreeWidget* List(Dialog& dialog) {
    return qobject_cast<QTreeWidget*>(dialog.GetDlgItem(DVXConnection::IDC_BROWSE_TREE));
}

// Reads the top-level items in their list order, so comparing the result with an expected list
// checks the order of the hosts as well as their texts.
QList<HostRow> Rows(Dialog& dialog) {
    QList<HostRow> rows;
    QTreeWidget* list = List(dialog);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows.append({item->text(DVXConnection::kAddressColumn),
                     item->text(DVXConnection::kPortColumn),
                     item->text(DVXConnection::kInstrumentColumn)});
    }
    return rows;
}

// Fills the editor and presses one of its buttons, as the operator would.
void EditHost(Dialog& dialog, const HostRow& host, int button) {
    // All three edits are overwritten before the click, so nothing of a host entered earlier can
    // end up in the new entry.
    dialog.SetDlgItemText(DVXConnection::IDC_HOST_ADDRESS, host.address);
    dialog.SetDlgItemText(DVXConnection::IDC_HOST_PORT, host.port);
    dialog.SetDlgItemText(DVXConnection::IDC_HOST_INSTRUMENT, host.instrument);
    dialog.ClickButton(button);
}

// In a QTreeWidget, making an item current also selects it unless selection is switched off. The
// row counts from 0 in the order that Rows returns.
void SelectRow(Dialog& dialog, int row) {
    QTreeWidget* list = List(dialog);
    list->setCurrentItem(list->topLevelItem(row));
}

// Remembers the hosts through a dialog of their own.
void Remember(const QList<HostRow>& hosts) {
    DVXConnection dialog;
    RunModalWithScript(dialog, [&](DVXConnection& shown) {
        for (const HostRow& host : hosts)
            EditHost(shown, host, DVXConnection::IDC_ADD_HOST);
        // The dialog is cancelled, yet later dialogs are expected to list these hosts: adding must
        // store a host at once, without waiting for OK.
        shown.reject();
    });
}

class DVXConnectionTest : public ::testing::Test {
protected:
    // Removing the group name removes every key below it, so hosts remembered by an earlier test
    // or run cannot show up in the list.
    void SetUp() override { AppSettings::Store().remove(QStringLiteral("vxconnection")); }
    void TearDown() override {
        AppSettings::Store().remove(QStringLiteral("vxconnection"));
        // The ping test installs a lambda that captures its locals by reference. Putting an empty
        // runner in its place keeps that lambda from being called after those locals are gone.
        StartParamsServices::SetPingRunner({});
    }
};

const HostRow kBench{QStringLiteral("127.0.0.1"), QStringLiteral("4010"),
                     QStringLiteral("Tracker 1")};
const HostRow kCell{QStringLiteral("cell-7.plant"), QStringLiteral("4011"),
                    QStringLiteral("AT Cell 7")};

} // namespace

TEST_F(DVXConnectionTest, ShowsItsCaptionTicksAndNotes) {
    DVXConnection dialog;
    EXPECT_EQ(dialog.GetDialogId(), 129);
    QString caption;
    QStringList ticks;
    // Starts as true so that EXPECT_FALSE passes only if the script has run and found the control
    // hidden.
    bool hiddenDefaultShown = true;
    RunModalWithScript(dialog, [&](DVXConnection& shown) {
        caption = shown.GetWindowText();
        // The ids stand in the same order as the expected captions below; reordering one list
        // means reordering the other.
        for (const int id : {1114, 1016, 1131, 1037, 1072})
            ticks << shown.GetDlgItemText(id);
        hiddenDefaultShown = shown.GetDlgItem(DVXConnection::IDC_HIDDEN_DEFAULT)->isVisible();
        shown.reject();
    });
    EXPECT_EQ(caption, QStringLiteral("Connect to Vexlar"));
    EXPECT_EQ(ticks, (QStringList{"Show All Network Components",
                                  "New Station - Clear Remotes and Drift Pts.",
                                  "New Job - Clear all Scan Regions",
                                  "Restore ALL Settings to Defaults", "Run Without Hardware"}));
    EXPECT_FALSE(hiddenDefaultShown);
}

TEST_F(DVXConnectionTest, WithoutASelectionOkSaysSoAndStaysOpen) {
    Remember({kBench});
    // The hidden default button must behave exactly as OK does, so both go through the same
    // checks.
    for (const int button : {int(IDOK), int(DVXConnection::IDC_HIDDEN_DEFAULT)}) {
        SCOPED_TRACE(button);
        MessageBoxScript boxes;
        DVXConnection dialog;
        // None of these values matches the remembered host, so a refused OK that still wrote to
        // the fields would be noticed.
        dialog.hostAddress = QStringLiteral("10.0.0.9");
        dialog.instrumentName = QStringLiteral("Elsewhere");
        dialog.port = 77;
        bool stillOpen = false;
        const int result = RunModalWithScript(dialog, [&](DVXConnection& shown) {
            // Removes whatever selection the dialog made on opening, since the one remembered host
            // would otherwise possibly be a valid pick.
            List(shown)->clearSelection();
            shown.ClickButton(button);
            stillOpen = shown.isVisible();
            // The click must have left the dialog open, so the script has to end the modal run
            // itself; this is where the expected IDCANCEL comes from.
            shown.reject();
        });
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes().first().text, kNoPickText);
        EXPECT_EQ(dialog.hostAddress, QStringLiteral("10.0.0.9"));
        EXPECT_EQ(dialog.instrumentName, QStringLiteral("Elsewhere"));
        EXPECT_EQ(dialog.port, 77);
    }
}

TEST_F(DVXConnectionTest, OkHiddenDefaultAndDoubleClickTakeTheSelectedHost) {
    Remember({kBench, kCell});
    // Marks the mouse among the button ids in the loop, so it must differ from both of them.
    const int doubleClick = 0;
    for (const int way : {int(IDOK), int(DVXConnection::IDC_HIDDEN_DEFAULT), doubleClick}) {
        SCOPED_TRACE(way);
        MessageBoxScript boxes;
        DVXConnection dialog;
        const int result = RunModalWithScript(dialog, [&](DVXConnection& shown) {
            // Row 1 is kCell, the second host remembered. Taking the second row shows that the
            // selection counts and not merely the first entry.
            SelectRow(shown, 1);
            if (way != doubleClick) {
                shown.ClickButton(way);
                return;
            }
            QTreeWidget* list = List(shown);
            const QPoint at = list->visualItemRect(list->topLevelItem(1)).center();
            // Item views get their mouse events on the viewport, and visualItemRect gives viewport
            // coordinates, so the point fits without conversion. The single click comes first, as
            // it does with a real mouse.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        EXPECT_EQ(dialog.hostAddress, QStringLiteral("cell-7.plant"));
        EXPECT_EQ(dialog.port, 4011);
        EXPECT_EQ(dialog.instrumentName, QStringLiteral("AT Cell 7"));
    }
}

TEST_F(DVXConnectionTest, TheFourTicksReadBack) {
    Remember({kBench});
    // The first four rows set one tick each, so two fields read from each other's box would fail:
    // with newStation and newJob swapped, the first row would already differ. The last row shows
    // that the ticks do not exclude one another.
    const struct {
        bool newStation, newJob, restore, withoutHardware;
    } cases[] = {{true, false, false, false},
                 {false, true, false, false},
                 {false, false, true, false},
                 {false, false, false, true},
                 {true, true, true, true}};
    for (const auto& c : cases) {
        DVXConnection dialog;
        // Address and instrument name the remembered host, which selects its row on opening;
        // without a selection OK would be refused.
        dialog.hostAddress = kBench.address;
        dialog.instrumentName = kBench.instrument;
        int ticksShown = -1;
        const int result = RunModalWithScript(dialog, [&](DVXConnection& shown) {
            // The sum is 0 only if all four boxes start unticked. As the previous round closed
            // with OK and at least one tick set, this also shows that ticks are not carried over
            // to the next dialog.
            ticksShown = shown.IsDlgButtonChecked(1016) + shown.IsDlgButtonChecked(1131) +
                         shown.IsDlgButtonChecked(1037) + shown.IsDlgButtonChecked(1072);
            shown.CheckDlgButton(1016, c.newStation);
            shown.CheckDlgButton(1131, c.newJob);
            shown.CheckDlgButton(1037, c.restore);
            shown.CheckDlgButton(1072, c.withoutHardware);
            shown.ClickButton(IDOK);
        });
        ASSERT_EQ(result, IDOK);
        EXPECT_EQ(ticksShown, 0);
        EXPECT_EQ(dialog.newStation, c.newStation);
        EXPECT_EQ(dialog.newJob, c.newJob);
        EXPECT_EQ(dialog.restoreAllDefaults, c.restore);
        EXPECT_EQ(dialog.runWithoutHardware, c.withoutHardware);
    }
}

TEST_F(DVXConnectionTest, RememberedHostsAreAddedChangedRemovedAndKept) {
    Remember({kBench, kCell});
    const HostRow moved{QStringLiteral("192.168.4.20"), QStringLiteral("4012"),
                        QStringLiteral("AT Cell 7")};
    QList<HostRow> shownFirst;
    {
        DVXConnection dialog;
        RunModalWithScript(dialog, [&](DVXConnection& shown) {
            // Taken before any edit, so it shows what the dialog of Remember left behind.
            shownFirst = Rows(shown);
            SelectRow(shown, 1);
            // The list goes from bench, cell to bench, moved here; removing row 0 leaves moved
            // alone, and adding moved again must not make it two.
            EditHost(shown, moved, DVXConnection::IDC_CHANGE_HOST);
            SelectRow(shown, 0);
            shown.ClickButton(DVXConnection::IDC_REMOVE_HOST);
            // Adding a host remembered already keeps one entry.
            EditHost(shown, moved, DVXConnection::IDC_ADD_HOST);
            shown.reject();
        });
    }
    EXPECT_EQ(shownFirst, (QList<HostRow>{kBench, kCell}));
    QList<HostRow> shownSecond;
    DVXConnection second;
    // The port is left unset, so the 4012 checked at the end can only come from the remembered row
    // found by address and instrument.
    second.hostAddress = moved.address;
    second.instrumentName = moved.instrument;
    const int result = RunModalWithScript(second, [&](DVXConnection& shown) {
        shownSecond = Rows(shown);
        shown.ClickButton(IDOK);
    });
    EXPECT_EQ(shownSecond, QList<HostRow>{moved});
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(second.port, 4012);
}

TEST_F(DVXConnectionTest, TheCurrentPickIsSelectedOrReadyToBeAdded) {
    Remember({kBench, kCell});
    // A remembered pick selects its row, and an unknown one selects nothing but fills the editor,
    // ready for the add button. With no pick, port 0 must appear as an empty field and not as the
    // text 0.
    const struct {
        const char* what;
        QString address;
        QString instrument;
        int port;
        int selected;
        HostRow editor;
    } cases[] = {
        {"remembered", kCell.address, kCell.instrument, 4011, 1, kCell},
        {"new",
         QStringLiteral("10.2.2.2"),
         QStringLiteral("Arm"),
         5000,
         -1,
         {QStringLiteral("10.2.2.2"), QStringLiteral("5000"), QStringLiteral("Arm")}},
        {"none", QString(), QString(), 0, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DVXConnection dialog;
        dialog.hostAddress = c.address;
        dialog.instrumentName = c.instrument;
        dialog.port = c.port;
        // -1 already means that no row is selected, so -2 tells a script that did not run from an
        // empty selection.
        int selected = -2;
        HostRow editor;
        RunModalWithScript(dialog, [&](DVXConnection& shown) {
            const QList<QTreeWidgetItem*> items = List(shown)->selectedItems();
            selected = items.isEmpty() ? -1 : List(shown)->indexOfTopLevelItem(items.first());
            editor = {shown.GetDlgItemText(DVXConnection::IDC_HOST_ADDRESS),
                      shown.GetDlgItemText(DVXConnection::IDC_HOST_PORT),
                      shown.GetDlgItemText(DVXConnection::IDC_HOST_INSTRUMENT)};
            shown.reject();
        });
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(editor, c.editor);
    }
}

TEST_F(DVXConnectionTest, AHostThatIsNotValidIsNotRemembered) {
    // Each row breaks a single field and keeps the other two valid, so the refusal can be traced
    // to that field. Ports 0 and 65536 lie just outside the range 1 to 65535, and an instrument
    // name of blanks counts as empty.
    const HostRow cases[] = {
        {QString(), QStringLiteral("4010"), QStringLiteral("T")},
        {QStringLiteral("-c9"), QStringLiteral("4010"), QStringLiteral("T")},
        {QStringLiteral("host; reboot"), QStringLiteral("4010"), QStringLiteral("T")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("0"), QStringLiteral("T")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("65536"), QStringLiteral("T")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("40x"), QStringLiteral("T")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("4010"), QStringLiteral("  ")},
    };
    for (const HostRow& host : cases) {
        SCOPED_TRACE((host.address + u'|' + host.port + u'|' + host.instrument).toStdString());
        MessageBoxScript boxes;
        Remember({host});
        // Exactly one message per refused host; the box opens inside Remember, so the script
        // object has to exist before that call.
        EXPECT_EQ(boxes.Boxes().size(), 1);
        DVXConnection dialog;
        // Starts with one row so that an empty list at the end proves the script has read the real
        // one.
        QList<HostRow> rows{kBench};
        RunModalWithScript(dialog, [&](DVXConnection& shown) {
            rows = Rows(shown);
            shown.reject();
        });
        EXPECT_TRUE(rows.isEmpty());
    }
}

TEST_F(DVXConnectionTest, PingSendsTheFourOctetsAndShowsTheOutcome) {
    QStringList pinged;
    bool answers = true;
    // The runner receives only the address, so it reaches the dialog through this pointer, which
    // must be set before each click on the ping button.
    DVXConnection* pinging = nullptr;
    QString shownWhilePinging;
    bool pingEnabledWhilePinging = true;
    // Runs in the middle of the click on the ping button, which is the only moment when the
    // progress text and the disabled button can be seen.
    StartParamsServices::SetPingRunner([&](const QString& address) {
        pinged << address;
        shownWhilePinging = pinging->GetDlgItemText(DVXConnection::IDC_PING_RESULT);
        pingEnabledWhilePinging = pinging->GetDlgItem(DVXConnection::IDC_PING)->isEnabled();
        return answers;
    });
    const struct {
        QString typed;
        bool answers;
        QString pinged; // empty: no ping made
        QString shown;
    } cases[] = {
        {QStringLiteral("127.0.0.1"), true, QStringLiteral("127.0.0.1"),
         QStringLiteral("Reply from 127.0.0.1.")},
        {QStringLiteral(" 010.001.002.003 "), false, QStringLiteral("10.1.2.3"),
         QStringLiteral("No reply from 10.1.2.3.")},
        {QStringLiteral("10.1.2"), true, QString(),
         QStringLiteral("Please enter an address of four numbers from 0 to 255.")},
        {QStringLiteral("10.1.2.256"), true, QString(),
         QStringLiteral("Please enter an address of four numbers from 0 to 255.")},
        {QStringLiteral("10.1.2.3 && reboot"), true, QString(),
         QStringLiteral("Please enter an address of four numbers from 0 to 255.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        pinged.clear();
        answers = c.answers;
        DVXConnection dialog;
        pinging = &dialog;
        QString shown;
        bool pingEnabledAfter = false;
        RunModalWithScript(dialog, [&](DVXConnection& d) {
            d.SetDlgItemText(DVXConnection::IDC_IP_ADDRESS, c.typed);
            d.ClickButton(DVXConnection::IDC_PING);
            // Read directly after the click, so the ping and its outcome must be complete by the
            // time ClickButton returns.
            shown = d.GetDlgItemText(DVXConnection::IDC_PING_RESULT);
            pingEnabledAfter = d.GetDlgItem(DVXConnection::IDC_PING)->isEnabled();
            d.reject();
        });
        EXPECT_EQ(pinged, c.pinged.isEmpty() ? QStringList{} : QStringList{c.pinged});
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(pingEnabledAfter);
        // The runner alone writes these two values. In a row without a ping they still hold those
        // of an earlier row, so they are not checked there.
        if (!c.pinged.isEmpty()) {
            EXPECT_EQ(shownWhilePinging, QStringLiteral("Pinging %1...").arg(c.pinged));
            EXPECT_FALSE(pingEnabledWhilePinging);
        }
    }
}

TEST_F(DVXConnectionTest, HelpOpensTheStartUpPage) {
    // Set up before the dialog runs, because the help page it records is opened by the click
    // inside the script.
    HelpPageSeen help;
    DVXConnection dialog;
    RunModalWithScript(dialog, [&](DVXConnection& shown) {
        shown.ClickButton(DVXConnection::IDC_HELP_BUTTON);
        shown.reject();
    });
    EXPECT_EQ(help.script.Runs(), 1);
    EXPECT_EQ(help.caption, QStringLiteral("Connection/Startup Info"));
    EXPECT_EQ(help.page, QStringLiteral("Trackers\\StartUp\\index.htm"));
}

TEST_F(DVXConnectionTest, TheWindowRectangleIsRestoredWhereItWasLeft) {
    // The fixture clears only the host settings, so a rectangle saved by another test has to be
    // removed here.
    AppSettings::Store().remove(QStringLiteral("windows/vantorel_vxconnectiondlg"));
    QRect left;
    {
        DVXConnection dialog;
        RunModalWithScript(dialog, [&](DVXConnection& shown) {
            // Moves the window and enlarges it by 37 by 23 from its current size, so a dialog that
            // merely opened at its usual size would not match.
            shown.setGeometry(QRect(QPoint(31, 42), shown.size() + QSize(37, 23)));
            // Reads the rectangle back instead of reusing the requested one, since Qt may adjust
            // it to the window's size limits.
            left = shown.geometry();
            shown.reject();
        });
    }
    EXPECT_EQ(
        AppSettings::GetValue(QStringLiteral("windows"), QStringLiteral("vantorel_vxconnectiondlg"))
            .toRect(),
        left);
    QRect restored;
    // A fresh instance can know the rectangle only from the settings, which the first dialog must
    // have written although it was cancelled.
    DVXConnection second;
    RunModalWithScript(second, [&](DVXConnection& shown) {
        restored = shown.geometry();
        shown.reject();
    });
    EXPECT_EQ(restored, left);
}
