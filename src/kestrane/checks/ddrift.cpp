/*
 * Runs the drift check's dialogs: one captures a named reference point, the other lists the
 * points, measures them again and reports how far they have moved. The points live in the Drift
 * object's refPts, which the list, the handlers and the report all read; a list row is used
 * directly as an index into that array. A new or repeated measurement is stored in its point
 * first, and RefreshList then rebuilds the rows from the array. Recompute turns the same points
 * into the maximum, the average and the report lines, which OnOK hands to the processor.
 */
#include "kestrane/checks/ddrift.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/checks/drift.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/model/msinglept.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

#include <QLabel>
#include <algorithm>
#include <memory>

namespace {

// Applies to the list only; the report lines print six decimals.
constexpr int kListDecimals = 4;
constexpr double kMetresPerInch = 0.0254;
const QColor kUnusedText(190, 190, 190);

QString DistanceSource(bool byIFM) {
    return byIFM ? Tr("IFM") : Tr("ADM");
}

} // namespace

DriftList::DriftList(DDrift* owner) : FancyList(owner), m_owner(owner) {}

// Switching a point changes which magnitudes count but no cell text, so the results are recomputed
// without refilling the list. Rows outside refPts are ignored, because the row is used as the
// array index.
void DriftList::OnCheckChange(int row, bool checked) {
    if (row < 0 || row >= m_owner->GetDrift()->refPts.GetSize())
        return;
    m_owner->GetDrift()->refPts.GetAt(row)->inUse = checked;
    m_owner->Recompute();
}

void DriftList::OnLabelEdited(int row, const QString& text) {
    if (row < 0 || row >= m_owner->GetDrift()->refPts.GetSize())
        return;
    m_owner->GetDrift()->refPts.GetAt(row)->name = text;
    m_owner->RefreshList();
}

// Greys the whole row of a point that is switched off, whatever the column. A row with no point
// behind it returns false and leaves the colours untouched.
bool DriftList::GetItemCustomDrawSpecs(int row, int, QColor& text, QColor& background, QFont&) {
    if (row < 0 || row >= m_owner->GetDrift()->refPts.GetSize())
        return false;
    text = m_owner->GetDrift()->refPts.GetAt(row)->inUse ? QColor(Qt::black) : kUnusedText;
    background = Qt::white;
    return true;
}

// The base gets neither a processor nor a check, so handlers in this dialog must not go through
// m_check; OnOK measures through m_copy instead. The results stay in the public members for the
// caller to read after IDOK.
DDriftAddRef::DDriftAddRef(const QStringList& names, TrackerWrapper* wrapper,
                           const CheckPointCopy& copy, QWidget* parent)
    : CheckDialog(IDD, wrapper, nullptr, nullptr, QStringLiteral("kestrane_drift_addref_dlg"), true,
                  parent),
      name(Tr("Drift Pt")), m_names(names), m_copy(copy) {
    KeepParamsDlgOpen();
    SetWindowText(QStringLiteral("Add Drift Reference Point"));
    addStatic(IDC_STATIC, QStringLiteral("Name:"), Place{0, 0});
    addEdit(IDC_NAME, Place{0, 1});
    addButton(IDC_HOME, QStringLiteral("Home"), Place{1, 0});
    addButton(IDC_ADM_RESET, QStringLiteral("ADM Reset"), Place{1, 1});
    addButton(IDC_ADM_DRIVE, QStringLiteral("ADM Drive"), Place{1, 2});
    addButton(IDOK, QStringLiteral("Measure and Add"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    SetDlgItemText(IDC_NAME, name);
    OnCommand(IDC_HOME, [this] { m_wrapper->Home(0.0); });
    OnCommand(IDC_ADM_RESET, [this] { m_wrapper->ADMResetHere(); });
    OnCommand(IDC_ADM_DRIVE, [this] { m_wrapper->PopDriveADMUI(); });
}

// Tests the distance, then the name, and measures only when both pass. Each failure returns
// without EndDialog, so the dialog stays open and the user can correct the cause and try again.
void DDriftAddRef::OnOK() {
    if (!m_wrapper->ValidDist()) {
        AfxMessageBox(Tr("Must have valid distance set to add Drift reference."), MB_OK);
        return;
    }
    // Read before measuring, so it records the distance source in force when the reference is
    // taken.
    measuredByIFM = m_wrapper->ValidIFMDist();
    name = GetDlgItemText(IDC_NAME);
    const bool used = std::any_of(m_names.cbegin(), m_names.cend(), [this](const QString& other) {
        return StringHelper::NameCompare(other, name) != 0;
    });
    if (used) {
        AfxMessageBox(Tr("Point name is already used.  Rename point."), MB_OK);
        return;
    }
    if (!m_copy.Measure(position, observation)) {
        ShowMeasureFailure();
        return;
    }
    EndDialog(IDOK);
}

// The list receives this dialog while it is still being constructed; that works because
// DriftList's own constructor only stores the pointer and passes it to its base.
DDrift::DDrift(TrackerWrapper* wrapper, UBProcessor* processor, Drift* check, QWidget* parent)
    : CheckDialog(IDD, wrapper, processor, check, QStringLiteral("kestrane_driftdlg"), true,
                  parent),
      m_list(new DriftList(this)) {
    SetWindowText(QStringLiteral("Drift Check"));
    addControl(IDC_LIST, m_list, Place{0, 0, 1, 5});
    addButton(IDC_ADD, QStringLiteral("Add"), Place{1, 0});
    addButton(IDC_MEASURE, QStringLiteral("Measure"), Place{1, 1});
    addButton(IDC_ADM_MEASURE, QStringLiteral("ADM Measure"), Place{1, 2});
    addButton(IDC_POINT_AT, QStringLiteral("Point At"), Place{1, 3});
    addButton(IDC_CLEAR, QStringLiteral("Clear"), Place{1, 4});
    addStatic(IDC_MAXIMUM, QStringLiteral("Maximum"), Place{2, 0, 1, 2});
    addStatic(IDC_AVERAGE, QStringLiteral("Average"), Place{2, 2, 1, 3});
    addButton(IDC_HOME, QStringLiteral("Home"), Place{3, 0});
    addButton(IDC_REMOTE, QStringLiteral("Remote"), Place{3, 1});
    addButton(IDC_ADM_RESET, QStringLiteral("ADM Reset"), Place{3, 2});
    addButton(IDC_ADM_DRIVE, QStringLiteral("ADM Drive"), Place{3, 3});
    addButton(IDC_EDIT_ACQUISITION, QStringLiteral("View/Edit Acquisition"), Place{3, 4});
    addButton(IDOK, QStringLiteral("OK/Log"));
    OnCommand(IDC_ADD, [this] { OnAdd(); });
    OnCommand(IDC_MEASURE, [this] { OnMeasure(); });
    OnCommand(IDC_ADM_MEASURE, [this] { OnADMMeasure(); });
    OnCommand(IDC_POINT_AT, [this] { OnPointAt(); });
    OnCommand(IDC_CLEAR, [this] { OnClear(); });
    OnCommand(IDC_HOME, [this] { m_wrapper->Home(0.0); });
    OnCommand(IDC_REMOTE, [this] { m_wrapper->GoRemote(); });
    OnCommand(IDC_ADM_RESET, [this] { m_wrapper->ADMResetHere(); });
    OnCommand(IDC_ADM_DRIVE, [this] { m_wrapper->PopDriveADMUI(); });
    OnCommand(IDC_EDIT_ACQUISITION, [this] { m_check->EditAcquisition(); });
}

DDrift::~DDrift() = default;

// The unchecked cast relies on the constructor, which accepts only a Drift as the check.
Drift* DDrift::GetDrift() const {
    return static_cast<Drift*>(m_check);
}

bool DDrift::OnInitDialog() {
    CheckDialog::OnInitDialog();
    SetUpList(m_list);
    m_list->SetLabelEditing(true);
    // The order fixes the column numbers RefreshList writes to: 0 is the name, 1 the magnitude, 2
    // to 4 the deltas, 5 and 6 the distance sources.
    const std::pair<const char*, int> columns[] = {
        {"Name", 80},         {"Mag.", 80},          {"Dx", 80}, {"Dy", 80}, {"Dz", 80},
        {"Ref Dist Set", 90}, {"Meas Dist Set", 90},
    };
    int column = 0;
    for (const auto& [heading, width] : columns)
        m_list->InsertColumn(column++, Tr(heading), Qt::AlignCenter, width);
    m_list->WidenToColumns();
    RefreshList();
    EnableItem(IDC_HOME, m_wrapper->HasIFM());
    return true;
}

// Rebuilds the rows in array order, which must stay so because SelectedPoint and the list's
// handlers take a row number as the index in refPts. A point without a valid measurement shows
// only its name and check box.
void DDrift::RefreshList() {
    const UlvoObArray<DriftData>& points = GetDrift()->refPts;
    RefillThenRecompute(
        m_list,
        [&] {
            for (int i = 0; i < points.GetSize(); ++i) {
                const DriftData* point = points.GetAt(i);
                const int row = m_list->InsertItem(i, point->name);
                m_list->SetItemData(row, i);
                if (point->IsValid()) {
                    m_list->SetItemText(row, 1, LengthText(point->magnitude, kListDecimals));
                    m_list->SetItemText(row, 2, LengthText(point->delta.x, kListDecimals));
                    m_list->SetItemText(row, 3, LengthText(point->delta.y, kListDecimals));
                    m_list->SetItemText(row, 4, LengthText(point->delta.z, kListDecimals));
                    m_list->SetItemText(row, 5, DistanceSource(point->referenceByIFM));
                    m_list->SetItemText(row, 6, DistanceSource(point->measuredByIFM));
                }
                m_list->SetCheck(row, point->inUse);
            }
        },
        true);
}

// Only points that are both in use and valid enter the count, maximum and average. With magnitudes
// 0.1 and 0.3 in use and 0.9 switched off, the count is 2, the maximum 0.3 and the average 0.2.
void DDrift::Recompute() {
    const UlvoObArray<DriftData>& points = GetDrift()->refPts;
    int count = 0;
    double maximum = 0.0;
    double sum = 0.0;
    for (int i = 0; i < points.GetSize(); ++i) {
        const DriftData* point = points.GetAt(i);
        if (!point->inUse || !point->IsValid())
            continue;
        ++count;
        maximum = std::max(maximum, point->magnitude);
        sum += point->magnitude;
    }
    // With no point counted the average is 0, which avoids dividing zero by zero.
    const double average = count ? sum / count : 0.0;
    // Cleared before the empty test, so a check without points has an empty report, not even a
    // heading.
    m_report.clear();
    if (points.IsEmpty())
        return;
    // Kept as a named array because the loop below reuses its constData pointer, which is valid
    // only while the array lives.
    const QByteArray unit = UnitName().toUtf8();
    const QString maximumText = QString::asprintf("%s = %f %s", qUtf8Printable(Tr("Maximum Mag.")),
                                                  ToDisplay(maximum), unit.constData());
    const QString averageText = QString::asprintf("%s = %f %s", qUtf8Printable(Tr("Average Mag.")),
                                                  ToDisplay(average), unit.constData());
    SetDlgItemText(IDC_MAXIMUM, maximumText);
    SetDlgItemText(IDC_AVERAGE, averageText);
    m_report << QString::asprintf("Drift Point Check   %d Stations", count) << maximumText
             << averageText
             << QStringLiteral("         Name         Dx               Dy               Dz      "
                               "         Mag.             Ref Dist Set   Meas Dist Set");
    // Unlike the statistics, the listing covers every point: invalid ones get a short notice in
    // place of numbers, and switched-off ones are marked at the end of the line.
    for (int i = 0; i < points.GetSize(); ++i) {
        const DriftData* point = points.GetAt(i);
        QString line;
        if (point->IsValid())
            line = QString::asprintf("%15s %12.6f %12.6f %12.6f %12.6f %s     %s              %s",
                                     qUtf8Printable(point->name), ToDisplay(point->delta.x),
                                     ToDisplay(point->delta.y), ToDisplay(point->delta.z),
                                     ToDisplay(point->magnitude), unit.constData(),
                                     qUtf8Printable(DistanceSource(point->referenceByIFM)),
                                     qUtf8Printable(DistanceSource(point->measuredByIFM)));
        else
            line = QString::asprintf("%15s -- No recent valid Measurement.",
                                     qUtf8Printable(point->name));
        if (!point->inUse)
            line += Tr("  NOT USED");
        m_report << line;
    }
}

// Collects the existing names so the add dialog can refuse a duplicate. The new point is created
// only after IDOK, so cancelling leaves refPts as it was.
void DDrift::OnAdd() {
    const CheckPointCopy copy(m_wrapper, m_check->GetAcquisition());
    QStringList names;
    const UlvoObArray<DriftData>& points = GetDrift()->refPts;
    for (int i = 0; i < points.GetSize(); ++i)
        names << points.GetAt(i)->name;
    DDriftAddRef add(names, m_wrapper, copy, this);
    if (add.RunModal() != IDOK)
        return;
    auto* point = new DriftData;
    GetDrift()->refPts.Add(point);
    point->name = add.name;
    point->referenceObservation = add.observation;
    point->referenceByIFM = add.measuredByIFM;
    // The dialog's position is in inches while the stored reference is in metres: 100 inches
    // become 2.54.
    OpCheck::InchesToMeters(add.position, point->referencePosition);
    RefreshList();
}

// Returns the index of the selected point, or -1 after telling the user why there is none, so
// callers just return on a negative result.
int DDrift::SelectedPoint() {
    const int count = GetDrift()->refPts.GetSize();
    if (count == 0) {
        AfxMessageBox(Tr("Must add some drift pts. first."), MB_OK);
        return -1;
    }
    const int row = m_list->GetSingleSelection();
    if (row < 0 || row >= count) {
        AfxMessageBox(Tr("Must make valid selection first."), MB_OK);
        return -1;
    }
    return row;
}

// Sends no move command of its own, unlike OnADMMeasure; it needs a valid distance and notes
// whether that came from the IFM.
void DDrift::OnMeasure() {
    const int index = SelectedPoint();
    if (index < 0)
        return;
    if (!m_wrapper->ValidDist()) {
        AfxMessageBox(Tr("Must have valid distance set for Drift op check."), MB_OK);
        return;
    }
    GetDrift()->refPts.GetAt(index)->measuredByIFM = m_wrapper->ValidIFMDist();
    MeasurePoint(index);
}

void DDrift::OnADMMeasure() {
    const int index = SelectedPoint();
    if (index < 0)
        return;
    TkrUserBox* facade = Facade();
    DriftData* point = GetDrift()->refPts.GetAt(index);
    Vector target = point->referencePosition;
    // Converts the stored metres back to inches for the tracker call: 2.54 becomes 100. Only the
    // local copy is scaled, so the reference keeps its metres.
    target.Scale(1.0 / kMetresPerInch);
    TkrProcessEndState endState;
    // The null test must come first, since the search arguments are read through facade. If the
    // search fails, the point keeps its earlier measurement and source.
    if (!facade ||
        !facade->ADMGoToSearchLock(endState, target, facade->GetADMSearchRadius(),
                                   long(facade->GetADMTimeout()), facade->GetADMWaitForTarget()))
        return;
    point->measuredByIFM = false;
    MeasurePoint(index);
}

// Common last step of both measuring commands. The readings go into locals first, so a failure
// leaves the point's stored position, observation and delta alone.
void DDrift::MeasurePoint(int index) {
    DriftData* point = GetDrift()->refPts.GetAt(index);
    Vector position;
    Vector observation;
    if (!MeasureStep(position, observation)) {
        ShowMeasureFailure();
        return;
    }
    point->measuredObservation = observation;
    point->measuredPosition = position;
    // Takes no arguments, so the new readings must already be stored in the point.
    point->ComputeDelta();
    RefreshList();
}

// Aims at the reference without measuring or changing the point. The selection is checked first,
// so its message appears even when there is no facade.
void DDrift::OnPointAt() {
    const int index = SelectedPoint();
    TkrUserBox* facade = Facade();
    if (index < 0 || !facade)
        return;
    Vector target = GetDrift()->refPts.GetAt(index)->referencePosition;
    target.Scale(1.0 / kMetresPerInch);
    TkrProcessEndState endState;
    facade->PointAt(endState, target, false);
}

void DDrift::OnClear() {
    GetDrift()->ClearRefPts();
    // Removes the old rows, which would otherwise no longer match an index in refPts.
    RefreshList();
}

void DDrift::OnOK() {
    // Rebuilds the report from the points as they stand now, so the names and switches handed over
    // are current.
    Recompute();
    HandReport(m_processor, m_report);
    EndDialog(IDOK);
}
