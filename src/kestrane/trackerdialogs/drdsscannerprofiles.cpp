/*
 * Lists the command strings handed over in commands, one per row, and copies the selected ones to
 * the clipboard on request. The list is filled once, in OnInitDialog(), so commands must be
 * complete before the dialog opens; later changes to it do not show.
 */
#include "kestrane/trackerdialogs/drdsscannerprofiles.h"

#include "kestrane/dialogs/trackerdialoglook.h"
#include "ulvo/fancylist.h"

#include <QHeaderView>
#include <QScrollBar>

DRDSScannerProfiles::DRDSScannerProfiles(TrackerLowLevel* driver, QWidget* parent)
    : Dialog(IDD, parent), driver(driver), m_list(new FancyList(this)) {
    SetPersistKey(QStringLiteral("kestrane_RuvavRDS_Scanner_Profiles"));
    SetWindowText(QStringLiteral("AS1 MP Commands"));
    addControl(IDC_COMMANDS, m_list, Place{0, 0});
    addButton(IDC_COPY, QStringLiteral("Coyp MP Command(s) to Clipboard"), Place{1, 0});
    addButton(IDOK, QStringLiteral("OK"));
    OnCommand(IDC_COPY, [this] { m_list->CopySelectionsToClipboard(false); });
}

bool DRDSScannerProfiles::OnInitDialog() {
    Dialog::OnInitDialog();
    // The new styles are added to those already set, which a plain assignment would drop.
    m_list->SetExtendedStyle(m_list->GetExtendedStyle() | FancyList::kGridLines |
                             FancyList::kHeaderDragDrop | FancyList::kFullRowSelect |
                             FancyList::kFlatScrollBars);
    // Drawing is off while rows go in and must be switched on again after the loop, or the list
    // would stay unpainted.
    m_list->SetRedraw(false);
    m_list->DeleteAllItems();
    m_list->InsertColumn(0, QString());
    for (int i = 0; i < commands.size(); ++i) {
        const int row = m_list->InsertItem(i, commands[i]);
        // Each row carries its index in commands as item data.
        m_list->SetItemData(row, i);
    }
    m_list->SetRedraw(true);
    // The whole command shows: the column as wide as its longest entry, the
    // list wide enough for the column, the column filling the list.
    m_list->resizeColumnToContents(0);
    m_list->horizontalHeader()->setStretchLastSection(true);
    // The frame counts twice, for the left and right edge, and the scroll bar has its width
    // reserved even when a short list needs none.
    m_list->setMinimumWidth(m_list->columnWidth(0) + m_list->verticalHeader()->width() +
                            m_list->verticalScrollBar()->sizeHint().width() +
                            2 * m_list->frameWidth());
    UpdateData(true);
    ApplyTrackerDialogLook(*this);
    UpdateData(false);
    return true;
}
