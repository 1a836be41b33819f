/*
 * Lists the face offsets of one reflector and lets the operator set the one for the face the
 * tracker is locked onto. A row click passes through OnGridNotified to OnFaceRowClick, which
 * checks reflector, face and measuring setup in turn before a further dialog edits the offset. An
 * accepted offset is stored in m_reflector, reported to the host and shown by rebuilding the grid.
 * m_reflector refers to the caller's object, which must outlive the dialog and changes at once,
 * not when OK is pressed.
 */
#include "vantorel/profiles/dprobefaceoffset.h"

#include "framework/clock.h"
#include "framework/grid/gridtypes.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/sharedicons.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/cgridctrl.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/profilenames.h"

#include <QPushButton>

namespace {

// A box of its own above every window, as the tracker's state asks.
void StateBox(const QString& text, const char* title) {
    MessageBox(nullptr, text, Tr(title), MB_OK | MB_ICONSTOP | MB_TOPMOST | MB_SETFOREGROUND);
}

} // namespace

DProbeFaceOffset::DProbeFaceOffset(Reflector& reflector, QWidget* parent)
    : Dialog(IDD, parent), m_reflector(reflector), m_grid(new CGridCtrl(this)) {
    m_reflector.Debug();
    m_grid->SetDlgCtrlID(IDC_FACE_GRID);
    m_grid->setMinimumSize(320, 160);
    addControl(IDC_FACE_GRID, m_grid, Place{0, 0, 1, 3});
    QPushButton* help = addButton(IDC_HELP_NOTES, QString(), Place{1, 0});
    help->setIcon(SharedIcons::FromFile(QStringLiteral(":/icons/235.png")));
    help->setText(QStringLiteral("Help Notes"));
    // An auto-default button takes the Enter key while it has the focus. Turning this off here and
    // on Clear All leaves Enter to OK, so it neither opens the notes nor wipes the offsets.
    help->setAutoDefault(false);
    addButton(IDC_CLEAR_ALL, QStringLiteral("Clear All"), Place{1, 1})->setAutoDefault(false);
    addButton(IDOK, QStringLiteral("OK"));
    OnCommand(IDC_CLEAR_ALL, [this] { OnClearAll(); });
    OnCommand(IDC_HELP_NOTES, [this] { OnHelpNotes(); });
    connect(m_grid, &GridCtrlBase::notified, this, &DProbeFaceOffset::OnGridNotified);
}

DProbeFaceOffset::~DProbeFaceOffset() {
    // The rows refer to cells held in m_buttons, so they must go before the buttons are deleted.
    // The grid itself still exists here, because Qt deletes child widgets later, in the base class
    // destructor.
    m_grid->DeleteAllItems();
    m_buttons.DeleteAll();
}

bool DProbeFaceOffset::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(m_reflector.name + Tr(" Face Offsets"));
    setWindowIcon(SharedIcons::FromFile(QStringLiteral(":/icons/128.png")));
    RebuildFaceOffsetGrid();
    UlvoLang.Translate(this, 1);
    if (Units::toolBarModeOn)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return true;
}

// Builds the rows anew from the reflector. Buttons from earlier builds stay in m_buttons until the
// destructor, so after two builds with six faces it holds twelve.
void DProbeFaceOffset::RebuildFaceOffsetGrid() {
    m_grid->DeleteAllItems();
    m_grid->InitializeMParamGrid(1, 1);
    for (int i = 0; i < m_reflector.faceOffsets->GetCount(); ++i) {
        FaceOffset offset;
        // An offset that can't be read gets no row, and later rows move up. A row number is
        // therefore no sure guide to the face, which is why the label carries the id.
        if (!m_reflector.faceOffsets->Get(i, offset))
            continue;
        // Id 3 gives the label "Offset Frame 3". OnFaceRowClick reads the id back from the end of
        // the label, so nothing may follow the number.
        auto* button =
            new MParamButton(offset.name, Tr("Offset Frame ") + QString::asprintf("%d", offset.id));
        m_buttons.Add(button);
        m_grid->AddButtonRow(*button);
    }
    m_grid->ExpandRowsToFit(true);
}

void DProbeFaceOffset::OnClearAll() {
    m_reflector.faceOffsets->ResetAll();
    // The rows were made from values read earlier, so they must be built again to show the reset.
    RebuildFaceOffsetGrid();
}

void DProbeFaceOffset::OnHelpNotes() {
    // Each passage is translated on its own and passed as an argument to %s, not as the format, so
    // a percent sign in a translation is printed as it stands. The %s of asprintf expects UTF-8,
    // hence qUtf8Printable.
    const QString text =
        QString::asprintf(
            "%s",
            qUtf8Printable(Tr(
                "Notes Regarding Setup\n\n\n  Method 1) Single Tracker Position, Offset Frame Per "
                "Face:\n\n- Move the 6D target such that the desired face can be seen by the "
                "tracker.\n- Lock the beam onto the desired face of the 6D target.\n- Measure the "
                "desired offset frame components ensuring that measured artifacts are rigid with "
                "respect to the 6D target.\n- Create the offset frame in VX using the measured "
                "artifacts.\n- Click the row corresponding to the locked face and follow the "
                "instructions to create that face's offset frame.\n- Repeat for each face, "
                "re-measuring the artifacts for each face's offset frame, and ensuring that the "
                "tracker does not move throughout the process."))) +
        QString::asprintf(
            "\n\n\n%s\n\n\n",
            qUtf8Printable(Tr(
                "  Method 2) Single Offset Frame, Multiple Tracker Positions:\n\n- Position the 6D "
                "target such that multiple tracker positions will be able to see each face.\n- "
                "Lay out reflector monuments (glued pucks or similar) such that at least 4 "
                "non-coplanar monuments can be seen from all tracker positions.\n- Measure the "
                "offset frame artifacts ensuring that measured artifacts are rigid with respect to "
                "the 6D target, and create the offset frame in VX.\n- From the first tracker "
                "position, measure the tracker position monuments, and lock on to the desired face "
                "of the 6D target.\n- Click the row corresponding to the locked face and follow "
                "the instructions to create that face's offset frame.\n- Move the tracker to the "
                "next face position and locate the tracker to the first position using common "
                "monument points.\n- Repeat the offset frame procedure, selecting the common frame "
                "for each face, and ensuring neither 6D target nor offset artifacts move, until "
                "all faces are done."))) +
        QString::asprintf(
            "%s\n",
            qUtf8Printable(Tr("These offset frames will be persisted for each face of "
                              "each reflector. You may clear a given offset frame by "
                              "clicking its row in the grid, and selecting [Clear Frame]")));
    MessageBox(nullptr, text, Tr("Probe Face Offset Frames"),
               MB_OK | MB_ICONINFORMATION | MB_TOPMOST | MB_SETFOREGROUND);
}

void DProbeFaceOffset::OnGridNotified(const NM_GRIDVIEW& record) {
    if (record.hdr.code == NM_CLICK)
        OnFaceRowClick(record.iRow, CGridCtrl::RowName(record));
}

void DProbeFaceOffset::OnFaceRowClick(int row, const QString& label) {
    // Face rows count from 1: with six offsets, rows 1 to 6 pass and row 0 is ignored.
    if (row < 1 || row > m_reflector.faceOffsets->GetCount())
        return;
    TkrUserBox* box = VantorelApp::TrackerService();
    auto* instrument = dynamic_cast<VXTracker*>(VantorelApp::Instrument());
    if (!box || !instrument)
        return;
    Reflector active;
    box->GetActiveReflector(active);
    // An offset measured on another reflector would be stored under the wrong definition, so the
    // names must agree before anything is measured.
    if (!SameName(active.name, m_reflector.name)) {
        StateBox(Tr("You are locked onto ") +
                     QString::asprintf("%s.\n", qUtf8Printable(active.name)) +
                     Tr("You must lock onto the selected Reflector, ") +
                     QString::asprintf("%s", qUtf8Printable(m_reflector.name)) +
                     Tr(", before setting face offsets."),
                 "Wrong Reflector");
        return;
    }
    active.Debug();
    // The last two characters are enough for ids up to 99: "Offset Frame 3" yields " 3", trimmed
    // to 3, and "Offset Frame 12" yields 12. Text that is no number becomes 0, as toInt returns on
    // failure.
    const int face = label.right(2).trimmed().toInt();
    const int locked = active.currentFaceId;
    if (face != locked) {
        StateBox(Tr("You are locked onto Face ") + QString::asprintf("%d.\n", locked) +
                     Tr("You must lock onto the selected Face ") + QString::asprintf("%d", face) +
                     Tr(", before setting its offset."),
                 "Wrong Face");
        return;
    }
    // Set ahead of the setup check, so the new face id stays in the reflector even if a later step
    // gives up.
    m_reflector.currentFaceId = locked;
    if (!instrument->Check6DFrameMeasSetup(true, true))
        return;
    // The offset is edited in this local object and stored only by SetUsingID below, so leaving
    // the further dialog without accepting skips the store, the report and the rebuild.
    FaceOffset offset;
    if (!m_reflector.faceOffsets->GetUsingID(face, offset))
        return;
    if (!instrument->PopProbeFaceOffsetFrameDlg(offset))
        return;
    m_reflector.faceOffsets->SetUsingID(face, offset);
    const QString time = QStringLiteral("(%1)").arg(Clock::CTimeText(Clock::CurrentLocalTime()));
    // Setting and clearing both arrive here as accepted edits; isDefined decides which word the
    // host sees.
    instrument->SendInstReport(
        m_reflector.name + QStringLiteral(" Offset Frame Defined"), QString(),
        {QString::asprintf(offset.isDefined ? "Set %s" : "Cleared %s", qUtf8Printable(time)),
         QString::asprintf("Offset Name: %s", qUtf8Printable(offset.name))});
    RebuildFaceOffsetGrid();
}
