/*
 * Shows a list of text lines in a single column and copies the selected ones to the clipboard. The
 * caller must fill lines before opening the dialog, because OnInitDialog reads them once and later
 * changes do not reach the list.
 */
#include "vantorel/results/dsysinfo.h"

#include "kestrane/base/units.h"
#include "ulvo/fancylist.h"
#include "ulvo/ulvolang.h"

#include <QHeaderView>
#include <QScrollBar>

// The list is a child of the dialog, which deletes it.
DSysInfo::DSysInfo(QWidget* parent) : VantorelDialog(IDD, parent), m_list(new FancyList(this)) {
    SetWindowText(QStringLiteral("System Information"));
    KeepWindowRect(QString::fromLatin1(kPersistKey), kFixedSize);
    addControl(IDC_LIST, m_list);
    addButton(IDC_COPY, QStringLiteral("Copy Selected Text to Clipboard"));
    OnCommand(IDC_COPY, [this] { m_list->CopySelectionsToClipboard(false); });
}

bool DSysInfo::OnInitDialog() {
    Dialog::OnInitDialog();
    SetSmallIcon();
    m_list->SetExtendedStyle(m_list->GetExtendedStyle() | FancyList::kFlatScrollBars |
                             FancyList::kFullRowSelect | FancyList::kHeaderDragDrop |
                             FancyList::kGridLines);
    // Redrawing is held back while the rows go in, and must be switched on again afterwards.
    m_list->SetRedraw(false);
    m_list->DeleteAllItems();
    m_list->InsertColumn(0, QString());
    for (int row = 0; row < lines.size(); ++row) {
        m_list->InsertItem(row, lines[row]);
        // Keeps each row's index into lines with the row itself.
        m_list->SetItemData(row, row);
    }
    m_list->SetRedraw(true);
    // The one column is as wide as its longest line, and the list opens wide
    // enough to show it; a wider window widens the column with it.
    m_list->resizeColumnToContents(0);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setMinimumWidth(m_list->columnWidth(0) + 2 * m_list->frameWidth() +
                            m_list->verticalScrollBar()->sizeHint().width());
    UlvoLang.Translate(this, 1);
    // Keeps the dialog above other windows in this mode.
    if (Units::toolBarModeOn)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return true;
}
