/*
 * Lets the user edit the button assignments of a programmable remote in a grid. The edits go to a
 * working copy made when the dialog opens, and only OK reads the grid into that copy and passes
 * the buttons on to the caller's remote. Closing it any other way leaves the remote unchanged. The
 * window position is restored on show and saved on hide.
 */
#include "vantorel/results/d4buttonremote.h"

#include "framework/ui/messagebox.h"
#include "framework/ui/sharedicons.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/cgridctrl.h"
#include "ulvo/persistentwnd.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/results/htmlhelpdlg.h"
#include "vantorel/results/programmable4buttonremote.h"

#include <QFile>
#include <QHideEvent>
#include <QIcon>
#include <QPushButton>
#include <QShowEvent>

namespace {

// Saving and restoring use the same section, key and options. Under a changed key, the position
// saved before is no longer found.
const QString kWindowsSection = QStringLiteral("windows");
const QString kRectKey = QStringLiteral("vantorel_4buttonremotedlg");
constexpr int kRectOptions = PersistentWnd::kPosition | PersistentWnd::kOnScreen;
constexpr int kSmallIcon = 128;
constexpr int kHelpIcon = 235;

// A path into the Qt resources: 128 gives ":/icons/128.png".
QString IconPath(int resource) {
    return QStringLiteral(":/icons/%1.png").arg(resource);
}

} // namespace

// Keeps a reference to the remote, which must outlive the dialog. The working copy does not exist
// until OnInitDialog.
D4ButtonRemote::D4ButtonRemote(Programmable4ButtonRemote& remote, const QString& title,
                               QWidget* parent)
    : Dialog(IDD, parent), m_remote(remote), m_title(title) {
    // The grid takes row 0 and spans the three columns of the buttons in row 1.
    addGrid(IDC_GRID, Place{0, 0, 1, 3});
    addButton(IDC_RESTORE_DEFAULTS, QStringLiteral("Restore Defaults"), Place{1, 0});
    addButton(IDC_HELP_BUTTON, QStringLiteral("?"), Place{1, 1});
    addButton(IDOK, QStringLiteral("OK"), Place{1, 2});
    OnCommand(IDC_RESTORE_DEFAULTS, [this] { OnRestoreDefaults(); });
    OnCommand(IDC_HELP_BUTTON, [this] { OnHelp(); });
}

// Defined here, where Programmable4ButtonRemote is a complete type, as deleting the working copy
// requires.
D4ButtonRemote::~D4ButtonRemote() = default;

// Null when the control is missing or of another class, so callers check it.
CGridCtrl* D4ButtonRemote::GetGrid() const {
    return qobject_cast<CGridCtrl*>(GetDlgItem(IDC_GRID));
}

bool D4ButtonRemote::OnInitDialog() {
    Dialog::OnInitDialog();
    if (QFile::exists(IconPath(kSmallIcon)))
        setWindowIcon(SharedIcons::FromFile(IconPath(kSmallIcon)));
    if (auto* help = qobject_cast<QPushButton*>(GetDlgItem(IDC_HELP_BUTTON));
        help && QFile::exists(IconPath(kHelpIcon)))
        help->setIcon(SharedIcons::FromFile(IconPath(kHelpIcon)));
    m_copy = std::make_unique<Programmable4ButtonRemote>(m_remote);
    if (CGridCtrl* grid = GetGrid())
        m_copy->FillGrid(*grid, 1, 1);
    SetWindowText(m_title);
    UlvoLang.Translate(this, 1);
    return true;
}

void D4ButtonRemote::OnOK() {
    if (CGridCtrl* grid = GetGrid()) {
        // Cell edits reach the working copy only here, so this must come before the buttons are
        // copied to the remote. Without a grid nothing is written, yet the dialog still closes
        // with IDOK.
        ReadProgrammableGrid(m_copy->GetButtons(), *grid);
        m_remote.CopyButtonsFrom(*m_copy);
    }
    EndDialog(IDOK);
}

void D4ButtonRemote::OnRestoreDefaults() {
    // Resets only the working copy; the remote keeps its buttons until OK. Refilling the grid
    // replaces any edits not yet read.
    m_copy->SetDefaultButtons();
    if (CGridCtrl* grid = GetGrid())
        m_copy->FillGrid(*grid, 1, 1);
}

void D4ButtonRemote::OnHelp() {
    TkrUserBox* box = VantorelApp::TrackerService();
    // Without a tracker service, the type -1 is looked up instead.
    if (TrackerTraits(box ? box->GetTrackerType() : -1).probeButtonsHelpBox) {
        MessageBox(nullptr,
                   Tr("Button Events from API\n\n\nThese are provided from the vProbe2, iScan3D, "
                      "or later ONLY.\n\nNOTE: The events are only sent when the beam is NOT "
                      "LOCKED ON to the probe/scanner\nThis is because API reserves the button "
                      "event(s) for measurement triggering when the beam is locked on the "
                      "probe/scanner."),
                   Tr("API Probe/Scanner Button"),
                   MB_TOPMOST | MB_SETFOREGROUND | MB_ICONINFORMATION);
        return;
    }
    HTMLHelpDlg help(Tr("Programmable Remote"),
                     QStringLiteral("Trackers\\Programmable Remote Options.htm"), this);
    help.DoModal();
}

void D4ButtonRemote::showEvent(QShowEvent* event) {
    Dialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when the window is minimized or
    // brought back, and must not move it.
    if (!event->spontaneous())
        PersistentWnd::RestoreWndRect(kWindowsSection, kRectKey, this, kRectOptions);
}

void D4ButtonRemote::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        PersistentWnd::SaveWndRect(kWindowsSection, kRectKey, this, kRectOptions);
    Dialog::hideEvent(event);
}
