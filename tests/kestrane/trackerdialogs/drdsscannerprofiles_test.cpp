/*
 * Runs the scanner command list through its modal loop. The commands are assigned before the
 * dialog is shown, and the script then reads the list, the clipboard and the column width while it
 * is open. The first test works the copy button with an empty and then a split selection, and the
 * second checks that the column fits its text and the view fits the column.
 */
#include "kestrane/trackerdialogs/drdsscannerprofiles.h"

#include "support/dialogdriver.h"
#include "ulvo/fancylist.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <gtest/gtest.h>

TEST(DRDSScannerProfiles, ListsTheCommandsInOneUntitledColumnAndCopiesTheSelection) {
    DRDSScannerProfiles dlg(nullptr);
    dlg.commands = {"Set Scan Profile Fine", "Get Reflector Position", "Start Scan"};
    // A known text makes an unwanted copy visible: if the button wrote an empty string with no row
    // selected, this text would be gone.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    RunModalWithScript(dlg, [](DRDSScannerProfiles& shown) {
        EXPECT_EQ(shown.GetWindowText(), "AS1 MP Commands");
        EXPECT_EQ(shown.GetDlgItemText(DRDSScannerProfiles::IDC_COPY),
                  "Coyp MP Command(s) to Clipboard");
        FancyList* list = shown.List();
        ASSERT_EQ(list->GetColumnCount(), 1);
        const QTableWidgetItem* header = list->horizontalHeaderItem(0);
        // A missing header item and one with blank text both count as untitled.
        EXPECT_TRUE(!header || header->text().isEmpty());
        ASSERT_EQ(list->GetItemCount(), 3);
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(list->GetItemText(row, 0), shown.commands[row]);
            EXPECT_EQ(list->GetItemData(row), row);
        }
        const DWORD styles = FancyList::kGridLines | FancyList::kHeaderDragDrop |
                             FancyList::kFullRowSelect | FancyList::kFlatScrollBars;
        EXPECT_EQ(list->GetExtendedStyle() & styles, styles);

        // Nothing selected: the clipboard keeps what it had.
        shown.ClickButton(DRDSScannerProfiles::IDC_COPY);
        EXPECT_EQ(QApplication::clipboard()->text(), "before");
        list->selectRow(0);
        // This adds row 2 to the selection and leaves row 1 out, so the copied text is rows 0 and
        // 2 joined by one newline, with none at the end.
        list->setRangeSelected(QTableWidgetSelectionRange(2, 0, 2, 0), true);
        shown.ClickButton(DRDSScannerProfiles::IDC_COPY);
        shown.ClickButton(IDOK);
    });
    EXPECT_EQ(QApplication::clipboard()->text(), "Set Scan Profile Fine\nStart Scan");
}

TEST(DRDSScannerProfiles, EveryCommandShowsWhole) {
    DRDSScannerProfiles dlg(nullptr);
    dlg.commands = {"Set Scan Profile Fine Resolution Long Range", "Get Reflector Position",
                    "Start Scan", "Stop Scan"};
    RunModalWithScript(dlg, [](DRDSScannerProfiles& shown) {
        FancyList* list = shown.List();
        const QFontMetrics metrics(list->font());
        for (int row = 0; row < list->GetItemCount(); ++row) {
            SCOPED_TRACE(row);
            // Strictly wider than the bare text, since the cell needs room for its margins too.
            EXPECT_GT(list->columnWidth(0), metrics.horizontalAdvance(list->GetItemText(row, 0)));
        }
        // With the view at least as wide as the column, no sideways scrolling is needed to read a
        // command.
        EXPECT_GE(list->viewport()->width(), list->columnWidth(0));
        shown.ClickButton(IDOK);
    });
}
