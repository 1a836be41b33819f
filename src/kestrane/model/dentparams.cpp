#include "kestrane/model/dentparams.h"

#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/mentity.h"
#include "ulvo/ulvolang.h"

#include <QLayout>
#include <QPushButton>

DEntParams::DEntParams(ModelessDialogTracker& tracker, MEntity* entity, QWidget* parent)
    : Dialog(IDD, parent), ModelessDialogHelper(tracker, this), m_entity(entity),
      m_grid(new CGridCtrl(this)) {
    SetWindowText(QStringLiteral("Dialog"));
    m_grid->SetDlgCtrlID(IDC_GRID);
    addControl(IDC_GRID, m_grid, Place{0, 0, 1, 2});
    QPushButton* fallback = addButton(IDC_DEFAULT, QStringLiteral("Default"), Place{1, 0});
    fallback->setDefault(true);
    fallback->setEnabled(false);
    fallback->setVisible(false);
    QPushButton* save = addButton(IDC_SAVE, QStringLiteral("Save"), Place{1, 1});
    // Enter must not reach "Save" through the focused button.
    save->setAutoDefault(false);
    OnCommand(IDC_SAVE, [this] { OnBnClickedSave(); });
    OnCommand(IDC_DEFAULT, [] {});
}

DEntParams::~DEntParams() = default;

bool DEntParams::OnInitDialog() {
    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 1);
    SetWindowText(m_entity->name);
    RefreshGrid();
    return true;
}

void DEntParams::RefreshGrid() {
    m_entity->BuildGrid(*m_grid, 1, 1);
    // Every name and value whole: the window is at least as wide as the
    // columns' texts need, and the columns share out what it has beyond
    // that (as the grid is first sized, or now when it shows already).
    m_grid->AutoSizeColumns();
    m_grid->setMinimumWidth(int(m_grid->GetVirtualWidth()) + 2 * m_grid->frameWidth());
    if (isVisible()) {
        layout()->activate();
        m_grid->ExpandColumnsToFit(true);
    }
    m_grid->ExpandRowsToFit(false);
}

void DEntParams::OnBnClickedSave() {
    m_entity->GetDataFromGrid(*m_grid);
    m_grid->SetDefaultCellColor();
}

void DEntParams::OnOK() {}

void DEntParams::OnCancel() {
    DestroyWindow();
}

void DEntParams::PostNcDestroy() {
    deleteLater();
}
