/*
 * Collects two-face observations, flags each one against a threshold and a warning band, and turns
 * them into a list, a summary and a report. OnCheckHere adds an observation, then RefreshList
 * fills the rows and sets the flags before BuildSummary works out the figures. TwoFaceList writes
 * ticks and new names back to the observations and takes its colours from the flags. A row number
 * is also the index into the observation array, so the list and the array must keep the same
 * order. OnOK hands the report to the processor.
 */
#include "kestrane/checks/dtwoface.h"

#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

#include <cmath>

namespace {

constexpr int kAngleDecimals = 6;
constexpr int kLengthDecimals = 4;
const QColor kUnusedText(190, 190, 190);

QColor FlagColour(bool over, bool warning) {
    if (over)
        return QColor(255, 0, 0);
    return warning ? QColor(255, 255, 0) : QColor(Qt::white);
}

// Azimuth and elevation as angle texts in the current unit.
void AngleTexts(double azimuth, double elevation, QString& azimuthText, QString& elevationText) {
    Units::MakeAngleDisplayString(azimuth, elevation, &azimuthText, &elevationText, kAngleDecimals);
}

QString AngleText(double degrees) {
    QString text;
    QString unused;
    // The formatter works on a pair of angles, so a single one goes in as the azimuth and the
    // elevation text is dropped.
    AngleTexts(degrees, 0.0, text, unused);
    return text;
}

// A later value replaces the kept one only when its magnitude is greater.
void KeepLargest(double value, double& kept) {
    // The sign is kept: after 0.002, a value of -0.003 replaces it and is shown as negative. On
    // equal magnitudes the first value stays.
    if (std::fabs(value) > std::fabs(kept))
        kept = value;
}

} // namespace

TwoFaceList::TwoFaceList(DTwoFace* owner) : FancyList(owner), m_owner(owner) {}

void TwoFaceList::OnCheckChange(int row, bool checked) {
    if (row < 0 || row >= m_owner->Observations().GetSize())
        return;
    m_owner->Observations().GetAt(row)->use = checked;
    // The flags do not depend on use, so the rows need no refill; only the means, the largest
    // values and the report change.
    m_owner->BuildSummary();
}

void TwoFaceList::OnLabelEdited(int row, const QString& text) {
    if (row < 0 || row >= m_owner->Observations().GetSize())
        return;
    m_owner->Observations().GetAt(row)->name = text;
    // Refills the rows from the observations, which hold the name now.
    m_owner->RefreshList();
}

bool TwoFaceList::GetItemCustomDrawSpecs(int row, int column, QColor& text, QColor& background,
                                         QFont&) {
    if (row < 0 || row >= m_owner->Observations().GetSize())
        return false;
    // The flags read here are those FillList set last, so a change of threshold shows in the
    // colours only after a refill.
    const TwoFaceData* observation = m_owner->Observations().GetAt(row);
    text = observation->use ? QColor(Qt::black) : kUnusedText;
    if (column == 1)
        background =
            FlagColour(observation->azimuthOverThreshold, observation->azimuthInWarningBand);
    else if (column == 2)
        background =
            FlagColour(observation->elevationOverThreshold, observation->elevationInWarningBand);
    else
        background = QColor(Qt::white);
    return true;
}

DTwoFace::DTwoFace(TrackerWrapper* wrapper, UBProcessor* processor, TwoFace* check, QWidget* parent)
    : CheckDialog(IDD, wrapper, processor, check, QStringLiteral("kestrane_twofacedlg"), true,
                  parent),
      m_observations(RUNTIME_CLASS(TwoFaceData)), m_list(new TwoFaceList(this)),
      m_lastName(Tr("pt0")) {
    SetWindowText(QStringLiteral("Two Face Check"));
    addButton(IDC_CHECK_HERE, QStringLiteral("Check Current Location"), Place{0, 0, 1, 2});
    addButton(IDC_EDIT_ACQUISITION, QStringLiteral("View/Edit Acquisition"), Place{0, 2, 1, 2});
    addControl(IDC_LIST, m_list, Place{1, 0, 1, 6});
    addStatic(IDC_SUMMARY, QString(), Place{2, 0, 1, 6});
    addStatic(IDC_STATIC, QStringLiteral("Threshold"), Place{3, 0});
    addEdit(IDC_THRESHOLD, Place{3, 1});
    addStatic(IDC_THRESHOLD_UNIT, QStringLiteral("deg"), Place{3, 2});
    addStatic(IDC_STATIC, QStringLiteral("Warning Band"), Place{4, 0});
    addEdit(IDC_WARNING_BAND, Place{4, 1});
    addStatic(IDC_STATIC, QStringLiteral("%"), Place{4, 2});
    addStatic(IDC_WARNING_LEVEL, QString(), Place{4, 3});
    addButton(IDC_APPLY_THRESHOLDS, QStringLiteral("Apply Thresholds"), Place{3, 3});
    addButton(IDC_HOME, QStringLiteral("Home"));
    addButton(IDC_REMOTE, QStringLiteral("Remote"));
    addButton(IDC_CLOSURE, QStringLiteral("Closure"));
    addButton(IDOK, QStringLiteral("OK/Log"));
    OnCommand(IDC_CHECK_HERE, [this] { OnCheckHere(); });
    OnCommand(IDC_EDIT_ACQUISITION, [this] { m_check->EditAcquisition(); });
    OnCommand(IDC_APPLY_THRESHOLDS, [this] { OnApplyThresholds(); });
    OnCommand(IDC_HOME, [this] { m_wrapper->Home(0.0); });
    OnCommand(IDC_REMOTE, [this] { m_wrapper->GoRemote(); });
    OnCommand(IDC_CLOSURE, [this] {
        // The facade can be null, and the button then does nothing.
        if (TkrUserBox* facade = Facade())
            facade->ClosureOpCheck(m_processor);
    });
}

DTwoFace::~DTwoFace() = default;

bool DTwoFace::OnInitDialog() {
    CheckDialog::OnInitDialog();
    SetUpList(m_list);
    m_list->SetLabelEditing(true);
    m_list->InsertColumn(0, Tr("Use"), Qt::AlignCenter, 50);
    m_list->InsertColumn(1, Tr("Azimuth Var."), Qt::AlignCenter, 80);
    m_list->InsertColumn(2, Tr("Elevation Var."), Qt::AlignCenter, 90);
    m_list->InsertColumn(3, Tr("Pt. Delta Mag."), Qt::AlignCenter, 90);
    m_list->InsertColumn(4, Tr("dX"), Qt::AlignCenter, 80);
    m_list->InsertColumn(5, Tr("dY"), Qt::AlignCenter, 80);
    m_list->InsertColumn(6, Tr("dZ"), Qt::AlignCenter, 80);
    m_list->WidenToColumns();
    ShowWarningLevel();
    UpdateData(false);
    // Homing is offered only when the tracker has an IFM.
    EnableItem(IDC_HOME, m_wrapper->HasIFM());
    return true;
}

void DTwoFace::DoDataExchange(DataExchange& dx) {
    CheckDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_THRESHOLD, threshold);
    DDX_Text(dx, IDC_WARNING_BAND, warningBand);
}

// The signs of both entries are ignored. A threshold of 0.001 with a band of 20 gives 0.001 -
// 0.0002 = 0.0008 degrees. A band of 0 puts the level at the threshold, which leaves no warning
// zone; one above 100 makes the level negative, so a difference of zero is already in the band.
double DTwoFace::WarningLevel() const {
    const double limit = std::fabs(threshold);
    return limit - limit * std::fabs(warningBand) / 100.0;
}

void DTwoFace::ShowWarningLevel() {
    // The threshold and this level stay in degrees whatever angle unit the list shows.
    SetDlgItemText(IDC_WARNING_LEVEL, QString::asprintf("(%.04f deg)", WarningLevel()));
}

void DTwoFace::OnCheckHere() {
    // Measured into a local first, so a failed observation adds no row and uses up no name.
    TwoFaceData taken;
    if (!static_cast<TwoFace*>(m_check)->TakeObservation(taken))
        return;
    auto* observation = new TwoFaceData(taken);
    m_observations.Add(observation);
    // The name is stepped on before it is given out, so the starting name set in the constructor
    // goes to no observation.
    StringHelper::IncrementName(m_lastName, 1);
    observation->name = m_lastName;
    RefreshList();
}

void DTwoFace::RefreshList() {
    FillList();
    BuildSummary();
}

// Besides filling the rows, this sets the four flags on each observation that the custom drawing
// reads. It must therefore run again whenever the threshold, the band or the observations change.
void DTwoFace::FillList() {
    // Redraw stays off while rows are added, because a row's flags are set only after its texts.
    m_list->SetRedraw(false);
    m_list->DeleteAllItems();
    const double limit = std::fabs(threshold);
    const double level = WarningLevel();
    for (int i = 0; i < m_observations.GetSize(); ++i) {
        TwoFaceData* observation = m_observations.GetAt(i);
        if (m_list->InsertItem(i, observation->name) != i)
            return;
        QString azimuthText;
        QString elevationText;
        AngleTexts(observation->AzimuthDifference(), observation->ElevationDifference(),
                   azimuthText, elevationText);
        m_list->SetItemText(i, 1, azimuthText);
        m_list->SetItemText(i, 2, elevationText);
        const Vector& delta = observation->cartesianDelta;
        m_list->SetItemText(i, 3, LengthText(delta.Length(), kLengthDecimals));
        m_list->SetItemText(i, 4, LengthText(delta.x, kLengthDecimals));
        m_list->SetItemText(i, 5, LengthText(delta.y, kLengthDecimals));
        m_list->SetItemText(i, 6, LengthText(delta.z, kLengthDecimals));
        m_list->SetCheck(i, observation->use);
        // Compared in degrees, not as the rounded texts shown. With a limit of 0.001 and a level
        // of 0.0008, 0.0012 is over, while 0.0009 and exactly 0.001 are in the warning band; a
        // difference equal to the level gets no flag.
        const double azimuth = std::fabs(observation->AzimuthDifference());
        const double elevation = std::fabs(observation->ElevationDifference());
        observation->azimuthOverThreshold = azimuth > limit;
        observation->azimuthInWarningBand = !observation->azimuthOverThreshold && azimuth > level;
        observation->elevationOverThreshold = elevation > limit;
        observation->elevationInWarningBand =
            !observation->elevationOverThreshold && elevation > level;
    }
    m_list->SetRedraw(true);
}

// Works only from the observations, the threshold and the current units, and builds the report
// afresh, so it can be called repeatedly without doubling lines.
void DTwoFace::BuildSummary() {
    int used = 0;
    double azimuthSum = 0.0;
    double elevationSum = 0.0;
    double lengthSum = 0.0;
    double azimuthLargest = 0.0;
    double elevationLargest = 0.0;
    double lengthLargest = 0.0;
    for (int i = 0; i < m_observations.GetSize(); ++i) {
        const TwoFaceData* observation = m_observations.GetAt(i);
        if (!observation->use)
            continue;
        ++used;
        const double length = observation->cartesianDelta.Length();
        // The angle differences are summed with their signs, so 0.002 and -0.002 give a mean of 0
        // while the largest still shows 0.002. Lengths have no sign and cannot cancel.
        azimuthSum += observation->AzimuthDifference();
        elevationSum += observation->ElevationDifference();
        lengthSum += length;
        KeepLargest(observation->AzimuthDifference(), azimuthLargest);
        KeepLargest(observation->ElevationDifference(), elevationLargest);
        KeepLargest(length, lengthLargest);
    }
    // With no observation in use the means are 0 instead of a division by zero.
    const double azimuthMean = used ? azimuthSum / used : 0.0;
    const double elevationMean = used ? elevationSum / used : 0.0;
    const double lengthMean = used ? lengthSum / used : 0.0;

    // asprintf takes %s as UTF-8, and constData() points into the array it is called on. Named
    // arrays keep those bytes alive for both the summary and the report lines below.
    const QByteArray angleUnit = Units::AngUnitName(Units::angunit).toUtf8();
    const QByteArray distanceUnit = UnitName().toUtf8();
    const QByteArray azimuthMeanText = AngleText(azimuthMean).toUtf8();
    const QByteArray azimuthLargestText = AngleText(azimuthLargest).toUtf8();
    const QByteArray elevationMeanText = AngleText(elevationMean).toUtf8();
    const QByteArray elevationLargestText = AngleText(elevationLargest).toUtf8();
    const QByteArray lengthMeanText = QString::asprintf("%f", ToDisplay(lengthMean)).toUtf8();
    const QByteArray lengthLargestText = QString::asprintf("%f", ToDisplay(lengthLargest)).toUtf8();
    SetDlgItemText(IDC_SUMMARY,
                   QString::asprintf("                 Mean Variance  Max Variance\n     Azimuth "
                                     "  %s %s  %s\n   Elevation   %s %s  %s\nPt. Magnitude  %s "
                                     "%s %s",
                                     azimuthMeanText.constData(), azimuthLargestText.constData(),
                                     angleUnit.constData(), elevationMeanText.constData(),
                                     elevationLargestText.constData(), angleUnit.constData(),
                                     lengthMeanText.constData(), lengthLargestText.constData(),
                                     distanceUnit.constData()));

    m_report = QStringList{
        QString::asprintf("Two Face Check with %d Observations", int(m_observations.GetSize())),
        QString::asprintf("Threshold set to %s %s", qUtf8Printable(AngleText(threshold)),
                          angleUnit.constData()),
    };
    // The differences in the unit the line names.
    const double toAngleUnit = Units::DegreesToUnit();
    // Unused observations are listed too and marked as such, although they are left out of the
    // means and the largest values.
    for (int i = 0; i < m_observations.GetSize(); ++i) {
        const TwoFaceData* observation = m_observations.GetAt(i);
        QString line = QString::asprintf(
            "delta Pt. Mag. = %8.5f %s     delta H = %8.5f   delta V = %8.5f  %s",
            ToDisplay(observation->cartesianDelta.Length()), distanceUnit.constData(),
            observation->AzimuthDifference() * toAngleUnit,
            observation->ElevationDifference() * toAngleUnit, angleUnit.constData());
        if (!observation->use)
            line += Tr("  NOT USED");
        m_report << line;
    }
    // With no observations the report ends after its two heading lines. If there are some but none
    // is in use, the summary follows with zeros.
    if (m_observations.IsEmpty())
        return;
    m_report << QStringLiteral("Summary:")
             << QString::asprintf("          Pt. Mag. Mean Variance = %s %s",
                                  lengthMeanText.constData(), distanceUnit.constData())
             << QString::asprintf("          Pt. Mag. Max Variance = %s %s",
                                  lengthLargestText.constData(), distanceUnit.constData())
             << QString::asprintf("          H Mean Variance = %s %s", azimuthMeanText.constData(),
                                  angleUnit.constData())
             << QString::asprintf("          H Max Variance = %s %s",
                                  azimuthLargestText.constData(), angleUnit.constData())
             << QString::asprintf("          V Mean Variance = %s %s",
                                  elevationMeanText.constData(), angleUnit.constData())
             << QString::asprintf("          V Max Variance = %s %s",
                                  elevationLargestText.constData(), angleUnit.constData());
}

void DTwoFace::OnApplyThresholds() {
    if (!UpdateData(true))
        return;
    ShowWarningLevel();
    // The flags depend on both values just read, so the rows are refilled, not only the summary.
    RefreshList();
}

void DTwoFace::OnOK() {
    // Gives a report even when nothing was measured and RefreshList never ran. It comes before the
    // edits are read, so the report names the threshold held so far, not one typed but not
    // applied.
    BuildSummary();
    HandReport(m_processor, m_report);
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}
