// The profile editor's operation rows: planes from the host and their
// options, the offset frame, the fit parameters and the fit-profile
// manager. Plane commands change the catalogue operation at once and hand
// the current profile a fresh copy of it.
#include "framework/grid/gridcell.h"
#include "framework/grid/gridtypes.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/moperation.h"
#include "plimbar/gfitprofilewrapper.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/dmeasentities.h"
#include "vantorel/profiles/dprojectionplaneoptions.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/profiles/profilenames.h"
#include "vantorel/results/socketgeometry.h"

#include <algorithm>
#include <memory>

namespace {

// A plane row: its label, its plane object and the setter of a left click.
struct PlaneRow {
    // The untranslated label; FindPlaneRow translates it before comparing.
    const char* label;
    // Finds the plane in whichever operation it is given. The row itself holds no object, so it
    // can be used again after a wait with an operation looked up afresh.
    PlaneHolder& (*plane)(MOperation& operation);
    bool (MOperation::*set)(VXIPGeomPlane&);
    // The shank plane's host plane goes to the projection plane as well.
    bool shank;
};

// The one place that knows the plane rows. Left click and right click both go through
// FindPlaneRow, so a new plane row needs an entry here and no change to the handlers.
const PlaneRow kPlaneRows[] = {
    {"Intersection Plane", [](MOperation& o) -> PlaneHolder& { return o.singlePointCircle; },
     &MOperation::SetSinglePtCircleFrame, false},
    {"Projection Plane", [](MOperation& o) -> PlaneHolder& { return o.projectionPlane; },
     &MOperation::SetPlaneProjectionFrame, false},
    {"Shank Plane", [](MOperation& o) -> PlaneHolder& { return o.shankPoint; },
     &MOperation::SetShankMeasPlane, true},
    {"Plane1", [](MOperation& o) -> PlaneHolder& { return o.plane1; }, &MOperation::SetPlane1,
     false},
    {"Plane2", [](MOperation& o) -> PlaneHolder& { return o.plane2; }, &MOperation::SetPlane2,
     false},
    {"Plane3", [](MOperation& o) -> PlaneHolder& { return o.plane3; }, &MOperation::SetPlane3,
     false},
    {"Shift Plane", [](MOperation& o) -> PlaneHolder& { return o.shiftPlane; },
     &MOperation::SetShiftPlane, false},
};

// Compares with the translated label, as the grid shows it. The pointer leads into the constant
// table and stays valid; null means that the row is no plane row.
const PlaneRow* FindPlaneRow(const QString& label) {
    for (const PlaneRow& row : kPlaneRows)
        if (SameName(label, Tr(row.label)))
            return &row;
    return nullptr;
}

// Tells whether the cell exists and is a CGridCell or derived from it; a missing cell counts as
// no.
bool IsGridCell(const CGridCtrl& grid, int row, int column) {
    const CGridCell* cell = grid.GetCell(row, column);
    return cell && cell->IsKindOf(RUNTIME_CLASS(CGridCell));
}

// Gives the fit profiles the factor from inches to the current length unit and that unit's name.
// It is called before their dialogs open, since the unit may have changed since the last time.
void SetFitDisplayUnits(GFitProfileWrapper& fits) {
    fits.SetLinearDisplayUnits(Units::InchesToLocal / Units::UnitToMeters[Units::distunit],
                               Units::DistUnitNames[Units::distunit]);
}

} // namespace

// Left click: the offset frame row opens its dialog, a plane row asks the host for a plane, and
// the fit profile row opens the fit parameters. Other rows do nothing.
void DMeasEntities::OnOperationGridClick(const NM_GRIDVIEWROW& record) {
    const int row = record.iRow;
    if (!IsCellRow(*m_operationGrid, row))
        return;
    const QString& label = record.rowName;
    if (Labelled(label, "Offset Frame"))
        RunOffsetFrame(row);
    else if (FindPlaneRow(label))
        SelectPlane(row, label);
    else if (Labelled(label, "Fit Profile") && IsGridCell(*m_operationGrid, row, record.iColumn))
        RunFitParameters();
}

// Sets the number of frames to send to 0 while the offset frame dialog runs and puts the
// remembered value back afterwards, with the grid showing both states.
void DMeasEntities::RunOffsetFrame(int row) {
    MOperation& operation = SelectedOperation();
    const int remembered = operation.framesToSend.GetValue();
    const auto showChoice = [&] {
        ShowOperation();
        // The frames choice stands in the row above the clicked one, hence row - 1; the test keeps
        // that index from going below zero.
        if (row > 0)
            m_operationGrid->SetItemText(row - 1, 1,
                                         SelectedOperation().framesToSend.GetValAsString());
        m_operationGrid->RedrawCell(row, 1);
    };
    operation.framesToSend.SetValue(0);
    showChoice();
    if (VXTracker* instrument = Instrument()) {
        bool taken = false;
        if (!Waited(
                [&] {
                    // Looked up inside the wait, right before its members are handed to the
                    // dialog, because the reference from the start of the command may no longer be
                    // the selected entry.
                    MOperation& o = SelectedOperation();
                    return instrument->PopOffsetFrameDlg(o.referenceFrame, o.measuredFrame,
                                                         o.probeRadius, o.probeName);
                },
                &taken))
            return;
        if (taken)
            SelectedOperation().SetOffsetFrame();
    }
    // The value goes back whether or not the dialog was accepted; acceptance matters just for
    // setting the offset frame above.
    SelectedOperation().framesToSend.SetValue(remembered);
    showChoice();
}

// Puts a plane picked in the host into the catalogue operation, notes where it came from and
// passes the operation to the current profile. The label must belong to a plane row, as the lookup
// is used without a test; the click handler has checked that.
void DMeasEntities::SelectPlane(int row, const QString& label) {
    const PlaneRow& planeRow = *FindPlaneRow(label);
    VXTracker* instrument = Instrument();
    VXIPGeomPlane plane;
    bool selected = false;
    if (!instrument || !Waited([&] { return instrument->SelectPlaneFromVX(plane); }, &selected) ||
        !selected)
        return;
    MOperation& operation = SelectedOperation();
    (operation.*planeRow.set)(plane);
    // The holder whose notes are rewritten and whose name the row shows. For the shank row this
    // becomes the projection plane, which receives the same host plane.
    PlaneHolder* noted = &planeRow.plane(operation);
    if (planeRow.shank) {
        operation.projectionPlane.SetPlane(plane);
        noted = &operation.projectionPlane;
    }
    // Emptied first, so that the notes describe this selection and not an earlier one as well.
    noted->fitNotes.clear();
    noted->fitNotes.append(QString::asprintf(
        "%s %s %s", qUtf8Printable(Tr("This is a copy of Plane ")),
        qUtf8Printable(noted->GetHostPlaneName()), qUtf8Printable(Tr(" selected from VX."))));
    ShowInValueCell(*m_operationGrid, row, noted->GetHostPlaneName());
    m_store.profiles.GetAt(m_store.currentProfileIndex)->SetOp(operation);
}

// Edits the fit parameters of the operation in place. An unshared fit keeps the change to itself;
// a shared one is, after a question, copied to the stored fit profile and to the other operations
// that use it. Cancelling or answering No brings the backup back.
void DMeasEntities::RunFitParameters() {
    GFitProfileWrapper* fits = VantorelApp::FitProfiles();
    if (fits)
        SetFitDisplayUnits(*fits);
    MOperation& operation = SelectedOperation();
    // Taken before the dialog, which works directly on the operation; without it there would be
    // nothing to go back to after a cancel.
    const std::unique_ptr<MOperation> backup(operation.MakeNewCopy());
    // The whole operation, its kind's fit profile included, comes back.
    const auto restore = [&] {
        static_cast<MEntity&>(operation) = static_cast<const MEntity&>(*backup);
    };
    const bool changed = operation.PopFitParamsDlg() != 0;
    if (!changed) {
        restore();
        return;
    }
    // A fit that is not shared belongs to this operation alone, so the change stands and nobody
    // else has to be asked about.
    if (!operation.Getfp().GetShared())
        return;
    GFitProfile& profile = operation.Getfp();
    QStringList names;
    QList<int> indices;
    // A false answer means there are no users to name; the edit is kept without a question.
    if (!m_store.GetOperationsUsingFitProfile(profile.GetName(), names, indices))
        return;
    const int answer = MessageBox(
        this,
        NamesQuestion("The following Operations are using this Fit Profile:\n", names,
                      "\nDo you wish to change these Operations (and Measure Profiles using "
                      "them)\nby changing this Operation's Fit?",
                      "\n(The alternative is to say No, then right click to edit/add new fit "
                      "profiles,\nthen you can change this operation's fit profile.)"),
        QString(), MB_YESNO);
    if (answer != IDYES) {
        restore();
        return;
    }
    if (fits) {
        for (int i = 0; i < fits->GetSize(); ++i) {
            GFitProfile* stored = fits->GetAt(i);
            // Name and type must both fit, since profiles of different types may carry the same
            // name.
            if (stored->isCompatible(profile.GetProfileType()) &&
                SameName(stored->GetName(), profile.GetName()))
                *stored = profile;
        }
    }
    // The edited operation can be in the list itself. Comparing addresses skips it, as its fit is
    // the source of the copy.
    for (int index : indices)
        if (&m_store.operations.GetAt(index)->Getfp() != &profile)
            m_store.operations.GetAt(index)->Getfp() = profile;
}

// Right click: a plane row opens the plane's options, the fit row the fit-profile manager. The fit
// row is known here by its position, so a row added above it means changing the 3.
void DMeasEntities::OnOperationGridRightClick(const NM_GRIDVIEWROW& record) {
    const int row = record.iRow;
    if (!IsCellRow(*m_operationGrid, row))
        return;
    if (FindPlaneRow(record.rowName))
        RunPlaneOptions(record.rowName);
    else if (row == 3 && IsGridCell(*m_operationGrid, row, record.iColumn))
        ManageFitProfiles(row);
}

// Lets the user choose between a fixed plane and one fitted to measured points, send the plane to
// the host again, or remove it. Nothing is written to the operation until the dialog has ended
// with OK.
void DMeasEntities::RunPlaneOptions(const QString& label) {
    const PlaneRow& planeRow = *FindPlaneRow(label);
    DProjectionPlaneOptions options(this);
    {
        // The block ends the reference before the dialog starts, so it cannot be used by mistake
        // after the wait.
        const PlaneHolder& plane = planeRow.plane(SelectedOperation());
        options.showFitOptions = true;
        options.fitToPoints = plane.fitToPoints;
        options.pointCount = plane.pointsNeeded;
        // Regenerating and sending points are offered as set only for a fitted plane. A plane with
        // fitToPoints off and regenerate still on opens with both off.
        options.regenerate = plane.fitToPoints && plane.regenerate;
        options.sendMeasuredPoints = plane.fitToPoints && plane.sendMeasuredPoints;
    }
    const bool wasFit = options.fitToPoints != 0;
    DlgFontCode::PreModalWithFont(&options);
    int result = IDCANCEL;
    // The wait reports true whatever the user chose, so that a false answer from Waited means the
    // editor is going; the dialog's own answer travels in result.
    if (!Waited([&] {
            result = options.DoModal();
            return true;
        }) ||
        result != IDOK)
        return;
    MOperation& operation = SelectedOperation();
    PlaneHolder& plane = planeRow.plane(operation);
    if (options.regenerate) {
        // A plane that was already fixed and defined goes back to the host now, with its notes
        // followed by the operation's description. In the other cases just the flag is set.
        if (!wasFit && plane.HasPlaneDefined()) {
            if (VXTracker* instrument = Instrument()) {
                QStringList notes = plane.fitNotes;
                QStringList description;
                operation.GetDescription(description);
                notes += description;
                Transform frame = plane.frame;
                VectorArray points = plane.boundingPoints;
                QString name = plane.GetHostPlaneName();
                SocketGeometry(instrument).SendPlane(frame, points, name, notes);
            }
        } else {
            plane.regenerate = true;
        }
    }
    // Comes after the sending above, so one OK can send the plane to the host and then take it out
    // of the operation.
    if (options.removeFromProfile) {
        if (MessageBox(this, Tr("Clear Plane from Profile?"), QString(), MB_YESNO) != IDYES)
            return;
        // Zeroed so that the assignments below do not switch the cleared plane back to fitting or
        // regenerating.
        options.fitToPoints = 0;
        options.regenerate = 0;
        plane.ClearPlane();
    }
    plane.fitToPoints = options.fitToPoints != 0;
    plane.pointsNeeded = options.pointCount;
    plane.regenerate = options.regenerate != 0;
    plane.sendMeasuredPoints = options.sendMeasuredPoints != 0;
    // A fitted plane shows a fixed text in place of a host name, and switching the fit off
    // replaces that text. A plane that was not fitted before or after keeps its name.
    if (plane.fitToPoints)
        plane.SetHostPlaneName(QStringLiteral("Fit to Pts."));
    else if (wasFit)
        plane.SetHostPlaneName(QStringLiteral("None Set"));
    ShowOperation();
    m_store.profiles.GetAt(m_store.currentProfileIndex)->SetOp(operation);
}

// Opens the fit-profile manager, gives the chosen profile to the operation if its kind matches,
// and then clears up after deletions: measurement profiles whose fit profile is gone are removed,
// followed by the operations that used it.
void DMeasEntities::ManageFitProfiles(int row) {
    GFitProfileWrapper* fits = VantorelApp::FitProfiles();
    if (!fits)
        return;
    SetFitDisplayUnits(*fits);
    // Compared with the count after the dialog; a smaller number then means that fit profiles were
    // deleted.
    const int countBefore = fits->GetSize();
    bool managed = false;
    if (!Waited([&] { return fits->ManageProfiles(1.0, this); }, &managed) || !managed)
        return;
    const int s = fits->GetSelectedIndex();
    // The manager can leave an index outside the list. The selection then falls back to the first
    // entry and the operation keeps its fit.
    if (s < 0 || s >= fits->GetSize()) {
        fits->SetSelectedIndex(0);
        return;
    }
    MOperation& operation = SelectedOperation();
    // A fit made for another kind of geometry is not assigned; the clean-up below still runs.
    if (fits->GetAt(s)->isCompatible(operation.GetFitGeometryKind())) {
        QStringList names;
        QList<int> indices;
        if (m_store.GetProfilesUsingOperation(operation.name, names, indices) &&
            MessageBox(this,
                       NamesQuestion("The following Measurement Profiles are using this "
                                     "Operation:\n",
                                     names,
                                     "\nDo you wish to change these Measurement Profiles by "
                                     "changing this Operation's Fit?",
                                     "\n(The alternative is to Save As, then edit the Fit)"),
                       QString(), MB_YESNO) != IDYES)
            return;
        operation.Getfp() = *fits->GetAt(s);
        ShowInValueCell(*m_operationGrid, row, operation.Getfp().GetName());
    }
    if (fits->GetSize() >= countBefore)
        return;
    QStringList lost;
    // The index moves on only when nothing was removed: taking out entry 2 brings the former entry
    // 3 to place 2, and that one has to be looked at too.
    for (int p = 0; p < m_store.profiles.GetSize();) {
        MProfile& profile = *m_store.profiles.GetAt(p);
        MOperation* used = profile.GetPartCount() >= 3 ? profile.GetOp() : nullptr;
        // A negative kind marks an operation whose fit is not checked, so its profile stays.
        if (used && used->GetFitGeometryKind() >= 0 &&
            !fits->SameNameInArray(used->Getfp().GetName(), -1)) {
            // The name is noted before the removal, because the operation is reached through the
            // profile about to go.
            lost.append(used->Getfp().GetName());
            m_store.RemoveMeasureProfile(p);
        } else {
            ++p;
        }
    }
    if (lost.isEmpty())
        return;
    // Collected first, removed from the back: the indices stay valid.
    QList<int> doomed;
    for (const QString& name : lost) {
        QStringList names;
        QList<int> indices;
        m_store.GetOperationsUsingFitProfile(name, names, indices);
        // The same lost name can appear several times, once per removed profile. An index listed
        // twice would make the second removal hit a different operation.
        for (int index : indices)
            if (!doomed.contains(index))
                doomed.append(index);
    }
    // Indices 1, 4 and 2 are removed as 4, 2, 1, so no removal shifts one still to come.
    std::sort(doomed.begin(), doomed.end(), std::greater<int>());
    for (int index : doomed)
        m_store.RemoveOperation(index, false);
    // The old index may belong to a removed operation, so the editor returns to the first entry.
    // The combo is filled before its selection is set.
    selectedOperation = 0;
    FillOperationCombo();
    ComboSetCurSel(IDC_OPERATION_COMBO, 0);
    UpdateData(false);
    ShowOperation();
}
