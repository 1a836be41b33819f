/*
 * Asks for two file paths, the MDB and the PGM, which can be typed or picked in a file dialog.
 * Both Browse buttons share one method that puts the choice into mdbPath or pgmPath, while
 * DoDataExchange couples these members to the edit fields. The Start button hands over to the
 * inherited OnOK.
 */
#include "kestrane/drivers/tplink/druvavtpstart.h"

#include "framework/ui/filedialog.h"
#include "kestrane/base/units.h"

DRuvavTPStart::DRuvavTPStart(QWidget* parent) : Dialog(IDD, parent) {
    SetPersistKey(QStringLiteral("tpstartdlg"));
    SetWindowText(QStringLiteral("Start RuvavTP"));
    const int mdb = 100;
    const int pgm = 101;
    addGroup(mdb, QStringLiteral("MDB"), Place{0, 0});
    addEdit(IDC_MDB_PATH, Place{0, 0, 1, 1, mdb});
    addButton(IDC_MDB_BROWSE, QStringLiteral("Browse"), Place{0, 1, 1, 1, mdb});
    addGroup(pgm, QStringLiteral("PGM"), Place{1, 0});
    addEdit(IDC_PGM_PATH, Place{0, 0, 1, 1, pgm});
    addButton(IDC_PGM_BROWSE, QStringLiteral("Browse"), Place{0, 1, 1, 1, pgm});
    addButton(IDC_START, QStringLiteral("Start Tracker"));
    OnCommand(IDC_MDB_BROWSE, [this] {
        Browse(mdbPath, "*.mdb;", "Lecia TP Tracker mdb File (*.mdb)|*.mdb| All Files (*.*)|*.*||",
               "Select Ruvav TP Tracker MDB File");
    });
    OnCommand(IDC_PGM_BROWSE, [this] {
        Browse(pgmPath, "*.pgm;", "Lecia TP Tracker pgm File (*.pgm)|*.pgm| All Files (*.*)|*.*||",
               "Select Ruvav TP Tracker PGM File");
    });
    OnCommand(IDC_START, [this] { OnOK(); });
}

bool DRuvavTPStart::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowFlag(Qt::WindowStaysOnTopHint, Units::toolBarModeOn);
    return true;
}

void DRuvavTPStart::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_MDB_PATH, mdbPath);
    DDX_Text(dx, IDC_PGM_PATH, pgmPath);
}

// The path argument refers to one of the dialog's own two members, so the UpdateData calls below
// read and write it too. A cancelled file dialog returns before any field or member changes.
void DRuvavTPStart::Browse(QString& path, const char* pattern, const char* filter,
                           const char* title) {
    FileDialogRequest request;
    request.fileName = QLatin1String(pattern);
    request.filter = QLatin1String(filter);
    request.title = QLatin1String(title);
    const std::optional<QString> chosen = GetFilePath(request, this);
    if (!chosen)
        return;
    // The other path keeps what the operator typed.
    UpdateData(true);
    // Set after UpdateData(true), which would otherwise overwrite the choice with the field's old
    // text.
    path = *chosen;
    // Never disabled: a path can still be typed.
    if (!mdbPath.isEmpty() && !pgmPath.isEmpty())
        EnableItem(IDC_START, true);
    UpdateData(false);
}
