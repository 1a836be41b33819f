/*
 * Collects pairs of ADM and IFM distances station by station and turns them into a mean
 * difference, a summary line and a report. OnMeasure appends a station, RefreshList rebuilds the
 * rows with their threshold flags, and Recompute derives the figures and the state of OK from the
 * stations in use. Check marks and edited names go back into m_stations by row index, so rows and
 * stations must keep the same order. Distances stay in metres and are converted only for display.
 */
#include "kestrane/checks/dadm.h"

#include "framework/ui/dataexchange.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/checks/admcheck_cal.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>

IMPLEMENT_DYNAMIC(ADMData, CObject)

namespace {

constexpr int kListDecimals = 4;
constexpr int kStationsToApply = 4;
const QColor kUnusedText(190, 190, 190);

} // namespace

ADMList::ADMList(DADM* owner) : FancyList(owner), m_owner(owner) {}

void ADMList::OnCheckChange(int row, bool checked) {
    // The row number doubles as the station index, so a row outside the array is ignored.
    if (row < 0 || row >= m_owner->Stations().GetSize())
        return;
    m_owner->Stations().GetAt(row)->inUse = checked;
    // The figures alone depend on the check mark; the threshold flag does not, so the rows need no
    // rebuild.
    m_owner->Recompute();
}

void ADMList::OnLabelEdited(int row, const QString& text) {
    if (row < 0 || row >= m_owner->Stations().GetSize())
        return;
    m_owner->Stations().GetAt(row)->name = text;
    // Rebuilding also runs Recompute, which puts the new name into the report.
    m_owner->RefreshList();
}

bool ADMList::GetItemCustomDrawSpecs(int row, int, QColor& text, QColor& background, QFont&) {
    if (row < 0 || row >= m_owner->Stations().GetSize())
        return false;
    const ADMData* station = m_owner->Stations().GetAt(row);
    // Text colour follows use and background follows the threshold, independently: an unused
    // station beyond the threshold appears grey on red.
    text = station->inUse ? QColor(Qt::black) : kUnusedText;
    background = station->outsideThreshold ? QColor(255, 0, 0) : QColor(Qt::white);
    return true;
}

// The old beam-break behaviour is read in the initialiser list, before the body sets 0; the other
// order would save the 0. The wrapper is used at once and must not be null.
DADM::DADM(TrackerWrapper* wrapper, UBProcessor* processor, ADMcheck_cal* check, QWidget* parent)
    : CheckDialog(IDD, wrapper, processor, check, QStringLiteral("kestrane_admdlg"), true, parent),
      m_savedBeamBreak(wrapper->GetBeamBreakBehavior()), m_stations(RUNTIME_CLASS(ADMData)),
      m_list(new ADMList(this)), m_lastName(Tr("pt0")), m_title(Tr("ADM Check/Cal")) {
    m_wrapper->SetBeamBreakBehavior(0);
    SetWindowText(QStringLiteral("ADM Check/Cal"));
    addButton(IDC_MEASURE, QStringLiteral("Measure Current Position"), Place{0, 0});
    addButton(IDC_EDIT_ACQUISITION, QStringLiteral("View/Edit Acquisition"), Place{0, 1});
    addControl(IDC_LIST, m_list, Place{1, 0, 1, 4});
    addStatic(IDC_SUMMARY, QString(), Place{2, 0, 1, 4});
    addStatic(IDC_STATIC, QStringLiteral("Threshold"), Place{3, 0});
    addEdit(IDC_THRESHOLD, Place{3, 1});
    addStatic(IDC_UNIT, QStringLiteral("inches"), Place{3, 2});
    addButton(IDC_APPLY_THRESHOLD, QStringLiteral("Apply Threshold"), Place{3, 3});
    addStatic(IDC_STATIC, QStringLiteral("Must have >4 measurements to Apply Offset"),
              Place{4, 0, 1, 4});
    addButton(IDOK, QStringLiteral("OK/Apply"));
    addButton(IDC_HOME, QStringLiteral("Home"));
    addButton(IDC_CLOSURE, QStringLiteral("Closure"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    OnCommand(IDC_MEASURE, [this] { OnMeasure(); });
    OnCommand(IDC_EDIT_ACQUISITION, [this] { m_check->EditAcquisition(); });
    OnCommand(IDC_APPLY_THRESHOLD, [this] { OnApplyThreshold(); });
    OnCommand(IDC_HOME, [this] { OnHome(); });
    // Facade gives null when the wrapper has another kind of owner, and the button then does
    // nothing.
    OnCommand(IDC_CLOSURE, [this] {
        if (TkrUserBox* facade = Facade())
            facade->ClosureOpCheck(m_processor);
    });
}

DADM::~DADM() {
    // Restored however the dialog was closed, so the wrapper must still exist when the dialog is
    // destroyed.
    m_wrapper->SetBeamBreakBehavior(m_savedBeamBreak);
}

bool DADM::OnInitDialog() {
    CheckDialog::OnInitDialog();
    // No station exists yet; from here on Recompute decides when OK becomes available.
    EnableItem(IDOK, false);
    SetUpList(m_list);
    m_list->SetLabelEditing(true);
    m_list->InsertColumn(0, Tr("Use"), Qt::AlignCenter, 50);
    m_list->InsertColumn(1, Tr("IFM Dist"), Qt::AlignCenter, 80);
    m_list->InsertColumn(2, Tr("ADM Dist"), Qt::AlignCenter, 80);
    m_list->InsertColumn(3, Tr("Difference"), Qt::AlignCenter, 80);
    // Title and threshold are put into the controls once, here, so SetTitle and SetThreshold must
    // be called before the dialog opens to be seen.
    SetWindowText(m_title);
    SetDlgItemText(IDC_THRESHOLD, QString::number(ToDisplay(m_threshold)));
    SetDlgItemText(IDC_UNIT, UlvoLang.Translate(UnitName()));
    return true;
}

void DADM::RefreshList() {
    // Without a station there are no figures, and no report to hand on.
    RefillThenRecompute(
        m_list,
        [this] {
            for (int i = 0; i < m_stations.GetSize(); ++i) {
                ADMData* station = m_stations.GetAt(i);
                const int row = m_list->InsertItem(i, station->name);
                m_list->SetItemData(row, i);
                m_list->SetItemText(row, 1, LengthText(station->ifmDistance, kListDecimals));
                m_list->SetItemText(row, 2, LengthText(station->admDistance, kListDecimals));
                m_list->SetItemText(row, 3, LengthText(station->difference, kListDecimals));
                m_list->SetCheck(row, station->inUse);
                // Magnitudes are compared, so neither sign matters: with a threshold of 0.0002 m a
                // difference of -0.0003 m is flagged, while one equal to the threshold is not.
                station->outsideThreshold = std::fabs(station->difference) > std::fabs(m_threshold);
            }
        },
        !m_stations.IsEmpty());
}

void DADM::Recompute() {
    // Disabled first and enabled again only when the count suffices, so unchecking a station can
    // take OK away.
    EnableItem(IDOK, false);
    int used = 0;
    double sum = 0.0;
    double sumMagnitude = 0.0;
    for (int i = 0; i < m_stations.GetSize(); ++i) {
        const ADMData* station = m_stations.GetAt(i);
        if (!station->inUse)
            continue;
        ++used;
        // Two averages are kept because signed differences cancel: +0.0002 and -0.0002 give a mean
        // of 0 but a mean magnitude of 0.0002.
        sum += station->difference;
        sumMagnitude += std::fabs(station->difference);
    }
    // With every station unchecked the mean is 0 instead of a division by zero. It stays in metres
    // for GetMeanDifference.
    m_meanDifference = used ? sum / used : 0.0;
    const double meanMagnitude = used ? sumMagnitude / used : 0.0;
    // The comparison is strict, so the fifth station in use enables OK; six stations with two
    // unchecked do not.
    if (used > kStationsToApply)
        EnableItem(IDOK, true);
    const QByteArray unit = UnitName().toUtf8();
    SetDlgItemText(IDC_SUMMARY, QString::asprintf("Average Mag = %.4f %s  Average = %.4f %s",
                                                  ToDisplay(meanMagnitude), unit.constData(),
                                                  ToDisplay(m_meanDifference), unit.constData()));
    const QString reflectorName = static_cast<ADMcheck_cal*>(m_check)->reflector.name;
    // The report starts afresh on each call; without stations it ends after these three lines.
    m_report = QStringList{
        QString::asprintf("ADM Op Check   %d Stations", int(m_stations.GetSize())),
        QString::asprintf("Initial Reflector definition '%s'", qUtf8Printable(reflectorName)),
        QString::asprintf("Threshold set to %f %s", ToDisplay(m_threshold), unit.constData()),
    };
    if (m_stations.IsEmpty())
        return;
    m_report << QString::asprintf("Mean Variance of Absolute Differences = %.6f %s",
                                  ToDisplay(meanMagnitude), unit.constData())
             << QString::asprintf("Average Variance = %.6f %s", ToDisplay(m_meanDifference),
                                  unit.constData())
             << QStringLiteral("         Name        IFM            ADM            Diff");
    // Unused stations are listed too, with a mark, although the averages above leave them out.
    for (int i = 0; i < m_stations.GetSize(); ++i) {
        const ADMData* station = m_stations.GetAt(i);
        QString line =
            QString::asprintf("%15s %12.6f %12.6f %12.6f %s", qUtf8Printable(station->name),
                              ToDisplay(station->ifmDistance), ToDisplay(station->admDistance),
                              ToDisplay(station->difference), unit.constData());
        if (!station->inUse)
            line += Tr("  NOT USED");
        m_report << line;
    }
}

void DADM::OnMeasure() {
    double ifm = 0.0;
    double adm = 0.0;
    // A failed measurement returns before a station is made or a name used up. The tracker type's
    // traits decide the jog before the search.
    if (!static_cast<ADMcheck_cal*>(m_check)->MeasureStation(
            TrackerTraits(m_wrapper->GetTrackerType()).admCheckJogsBeforeSearch, ifm, adm))
        return;
    auto* station = new ADMData;
    station->ifmDistance = ifm;
    station->admDistance = adm;
    // Positive when the ADM reads longer: 2.0003 m against an IFM distance of 2.0000 m gives
    // +0.0003 m.
    station->difference = adm - ifm;
    station->measured = true;
    // The name is advanced before it is assigned, so the starting text is a seed and not the first
    // station's name.
    StringHelper::IncrementName(m_lastName);
    station->name = m_lastName;
    m_stations.Add(station);
    RefreshList();
}

void DADM::OnApplyThreshold() {
    // What is not a number is refused and the threshold stays as it was.
    double shown = ToDisplay(m_threshold);
    DataExchange dx(*this, true);
    DDX_Text(dx, IDC_THRESHOLD, shown);
    if (dx.Failed())
        return;
    // The edit holds display units and the member metres; the refresh then judges each station
    // against the new threshold.
    m_threshold = FromDisplay(shown);
    RefreshList();
}

void DADM::OnHome() {
    // Set first, so that the mode is in force when Home runs.
    m_wrapper->SetDistanceMode_Faro(1);
    m_wrapper->Home(static_cast<ADMcheck_cal*>(m_check)->reflector, 0.0);
}

void DADM::OnOK() {
    // Brings the mean and the report up to date with the final check marks before a caller reads
    // them through the getters.
    Recompute();
    EndDialog(IDOK);
}
