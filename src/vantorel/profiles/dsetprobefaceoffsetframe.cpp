/*
 * Builds one face's offset from two frames, one picked in the host and one measured on the face.
 * Each button fills its own frame, in either order, and OK combines them into the caller's offset.
 * An identity frame counts as not taken. Clearing changes the caller's offset at once, so Cancel
 * does not bring it back.
 */
#include "vantorel/profiles/dsetprobefaceoffsetframe.h"

#include "framework/ui/sharedicons.h"
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/app/vxtracker.h"

#include <QLineEdit>

namespace {

// Null when there is no instrument or it is of another class; the handlers then return without
// doing anything.
VXTracker* Instrument() {
    return dynamic_cast<VXTracker*>(VantorelApp::Instrument());
}

const QString kNotSet = QStringLiteral("Not Set");

} // namespace

DSetProbeFaceOffsetFrame::DSetProbeFaceOffsetFrame(FaceOffset& offset, QWidget* parent)
    : Dialog(IDD, parent), m_offset(offset) {
    SetPersistKey(QStringLiteral("vantorel_probefaceoffsetframedlg"));
    addButton(IDC_SELECT_FRAME, QStringLiteral("1) Select Offset Frame From VX"), Place{0, 0});
    addStatic(IDC_STATIC, QStringLiteral("Name"), Place{0, 1});
    addEdit(IDC_FRAME_NAME, Place{0, 2})->setReadOnly(true);
    addButton(IDC_MEASURE_REFERENCE, QStringLiteral("2) Measure Reference Frame To Offset"),
              Place{1, 0});
    addButton(IDC_CLEAR_FRAME, QStringLiteral("Clear Frame"), Place{2, 0});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    OnCommand(IDC_SELECT_FRAME, [this] { OnSelectFrame(); });
    OnCommand(IDC_MEASURE_REFERENCE, [this] { OnMeasureReference(); });
    OnCommand(IDC_CLEAR_FRAME, [this] { OnClearFrame(); });
}

bool DSetProbeFaceOffsetFrame::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(Tr("Face ") + QString::asprintf("%d", m_offset.id) + Tr(" Offset"));
    setWindowIcon(SharedIcons::FromFile(QStringLiteral(":/icons/128.png")));
    SetDlgItemText(IDC_FRAME_NAME, m_offset.name);
    UlvoLang.Translate(this, 1);
    if (Units::toolBarModeOn)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return true;
}

void DSetProbeFaceOffsetFrame::OnSelectFrame() {
    VXTracker* instrument = Instrument();
    if (!instrument || !instrument->SelectFrameFromVX(hostFrame))
        return;
    // Scaled once for each successful pick; a second scaling of the same frame would apply the
    // factor twice.
    hostFrame.transform.Scale(Units::InchesToLocal);
    SetDlgItemText(IDC_FRAME_NAME, hostFrame.name);
}

void DSetProbeFaceOffsetFrame::OnMeasureReference() {
    TkrUserBox* box = VantorelApp::TrackerService();
    VXTracker* instrument = Instrument();
    if (!box || !instrument)
        return;
    Reflector reflector;
    box->GetActiveReflector(reflector);
    const int locked = reflector.currentFaceId;
    FaceOffset kept;
    // Saved so that the locked face's offset can be put back after the measurement.
    reflector.faceOffsets->GetUsingID(locked, kept);
    // The face is measured without its offset.
    FaceOffset cleared;
    cleared.id = m_offset.id;
    reflector.faceOffsets->SetUsingID(locked, cleared);
    cleared.Debug();
    box->SetRetroReflector(reflector);
    QString targetName;
    if (instrument->MeasureRawFrameFrom6DProbe(referenceFrame, targetName))
        referenceFrame.Scale(Units::InchesToLocal);
    // Outside the condition above, so a failed measurement also gives the service its offset back.
    reflector.faceOffsets->SetUsingID(locked, kept);
    box->SetRetroReflector(reflector);
}

// Resetting both frames to identity also keeps a following OK from setting the offset again.
void DSetProbeFaceOffsetFrame::OnClearFrame() {
    hostFrame.transform.SetIdentity();
    hostFrame.name = kNotSet;
    referenceFrame.SetIdentity();
    SetDlgItemText(IDC_FRAME_NAME, kNotSet);
    m_offset.Clear();
}

void DSetProbeFaceOffsetFrame::OnOK() {
    // With only one frame taken, OK closes the dialog and leaves the offset unchanged.
    if (!hostFrame.transform.IsIdentity() && !referenceFrame.IsIdentity()) {
        m_offset.transform.SetIdentity();
        // For pure shifts along one axis, a reference at 10 and a host frame at 12 give an offset
        // of -10 + 12 = 2.
        m_offset.transform.Multiply(!referenceFrame, hostFrame.transform);
        m_offset.isDefined = true;
        m_offset.name = hostFrame.name;
    }
    EndDialog(IDOK);
}
