/*
 * Lets the operator edit a list of programmable keys in a grid. Opening copies the caller's keys
 * and fills the grid from the copy; only OK carries the edits back, by way of the same copy. The
 * window's place is restored on showing and saved on hiding, under one settings key.
 */
#include "vantorel/results/dfcnkeys.h"

#include "framework/ui/sharedicons.h"
#include "kestrane/model/cgridctrl.h"
#include "ulvo/persistentwnd.h"
#include "ulvo/ulvolang.h"
#include "vantorel/results/programmablekeys.h"

#include <QFile>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QScrollBar>
#include <QShowEvent>

namespace {

const QString kWindowsSection = QStringLiteral("windows");
const QString kRectKey = QStringLiteral("vantorel_fcnkeysdlg");
// The position is kept but not a size, since the grid sets its own minimum width when the dialog
// opens.
constexpr int kRectOptions = PersistentWnd::kPosition | PersistentWnd::kOnScreen;
constexpr int kSmallIcon = 128;

} // namespace

DFcnKeys::DFcnKeys(ProgrammableKeys& keys, QWidget* parent) : Dialog(IDD, parent), m_keys(keys) {
    SetWindowText(QStringLiteral("Function Keys"));
    addControl(IDC_ANIMATION, new QLabel, Place{0, 0});
    addGrid(IDC_GRID, Place{1, 0, 1, 2});
    addButton(IDC_RESTORE_DEFAULTS, QStringLiteral("Restore Defaults"), Place{2, 0});
    addButton(IDOK, QStringLiteral("OK"), Place{2, 1});
    OnCommand(IDC_RESTORE_DEFAULTS, [this] { OnRestoreDefaults(); });
}

DFcnKeys::~DFcnKeys() = default;

CGridCtrl* DFcnKeys::GetGrid() const {
    return qobject_cast<CGridCtrl*>(GetDlgItem(IDC_GRID));
}

bool DFcnKeys::OnInitDialog() {
    Dialog::OnInitDialog();
    const QString icon = QStringLiteral(":/icons/%1.png").arg(kSmallIcon);
    // Without the picture the dialog keeps its default icon.
    if (QFile::exists(icon))
        setWindowIcon(SharedIcons::FromFile(icon));
    // Made before the grid is filled, as OK and the defaults button both use it without a null
    // check.
    m_copy = std::make_unique<ProgrammableKeys>(m_keys);
    if (CGridCtrl* grid = GetGrid()) {
        m_copy->FillGrid(*grid, 1, 1);
        // The grid opens as wide as its widest key and action beside the
        // scroll bar.
        grid->AutoSizeColumns();
        grid->setMinimumWidth(int(grid->GetVirtualWidth()) + 2 * grid->frameWidth() +
                              grid->verticalScrollBar()->sizeHint().width());
        // The columns, fitted to the grid, grow from these widths once it is
        // laid out.
    }
    UlvoLang.Translate(this, 1);
    return true;
}

void DFcnKeys::OnOK() {
    if (CGridCtrl* grid = GetGrid()) {
        // The grid is read into the copy before the copy is handed over; the other way round the
        // last edits would be lost.
        ReadProgrammableGrid(m_copy->GetKeys(), *grid);
        m_keys.CopyKeysFrom(*m_copy);
    }
    EndDialog(IDOK);
}

void DFcnKeys::OnRestoreDefaults() {
    m_copy->SetDefaultKeys();
    if (CGridCtrl* grid = GetGrid())
        m_copy->FillGrid(*grid, 1, 1);
}

void DFcnKeys::showEvent(QShowEvent* event) {
    Dialog::showEvent(event);
    // Spontaneous events come from the window system, for example when the window is minimised and
    // brought back. Leaving them out keeps the window where the operator moved it.
    if (!event->spontaneous())
        PersistentWnd::RestoreWndRect(kWindowsSection, kRectKey, this, kRectOptions);
}

void DFcnKeys::hideEvent(QHideEvent* event) {
    // Saved before the base class handles the hiding.
    if (!event->spontaneous())
        PersistentWnd::SaveWndRect(kWindowsSection, kRectKey, this, kRectOptions);
    Dialog::hideEvent(event);
}
