/*
 * Measures two ends, takes the distance between them in inches and reports how far it lies from
 * the nominal length once thermal expansion is allowed for. The settings come from the check when
 * the dialog opens, live in members tied to the controls by DoDataExchange, and go back to the
 * check in OnOK. OnPoint stores an end and calls Compare, which waits until both ends are there;
 * Apply calls Compare again after an edit, with no new measurement. OnOK needs both ends and sends
 * the report to the reflector's log and the processor.
 */
#include "kestrane/checks/difm_scalebarcheck.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/ifmcheck_cal.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "ulvo/ulvolang.h"

#include <QComboBox>
#include <cmath>

namespace {

constexpr int kLogSignificance = 100;
// Coefficients are typed and stored as plain numbers such as 13.1; this factor turns them into a
// fraction per degree.
constexpr double kPerMillion = 1e-6;

// The position in this array is the combo index, the value stored in the check and the index into
// kMaterialLines and kExpansion. A new or moved material must change in all of them together, and
// kMaterials with them.
const char* const kMaterialNames[DIFM_ScalebarCheck::kMaterials] = {"Aluminum", "Steel", "Invar",
                                                                    "Other"};
// The report's material line by material; "Other" has none.
const char* const kMaterialLines[DIFM_ScalebarCheck::kMaterials] = {
    "Scalebar Material: Aluminum. CTE: (13.1 x 10^(-6) x delta in.)/(in. x deg. F)",
    "Scalebar Material: Steel. CTE: (6.5 x 10^(-6) x delta in.)/(in. x deg. F)",
    "Scalebar Material: Invar. CTE: (0.8 x 10^(-6) x delta in.)/(in. x deg. F)", nullptr};

} // namespace

// The 0.0 for "Other" makes the correction factor exactly 1 until a coefficient is typed, so the
// lengths are then compared as they are.
const std::array<double, DIFM_ScalebarCheck::kMaterials> DIFM_ScalebarCheck::kExpansion = {
    13.1, 6.5, 0.8, 0.0};

DIFM_ScalebarCheck::DIFM_ScalebarCheck(TrackerWrapper* wrapper, UBProcessor* processor,
                                       IFMcheck_cal* check, QWidget* parent)
    : CheckDialog(IDD, wrapper, processor, check, QStringLiteral("kestrane_ifmscalebardlg"), true,
                  parent) {
    SetWindowText(QStringLiteral("Scalebar IFM Check"));
    // These three ids serve to nest the controls: a Place that ends in one of them counts its row
    // and column inside that group, not in the dialog.
    constexpr int kInput = 2001;
    constexpr int kEnds = 2002;
    constexpr int kResults = 2003;
    addGroup(kInput, QStringLiteral("Input Scalebar Info"), Place{0, 0, 1, 4});
    addStatic(IDC_STATIC, QStringLiteral("Nominal Length"), Place{0, 0, 1, 1, kInput});
    addEdit(IDC_NOMINAL_LENGTH, Place{0, 1, 1, 1, kInput});
    addStatic(IDC_LENGTH_UNIT, QString(), Place{0, 2, 1, 1, kInput});
    addStatic(IDC_STATIC, QStringLiteral("@"), Place{0, 3, 1, 1, kInput});
    addEdit(IDC_NOMINAL_TEMPERATURE, Place{0, 4, 1, 1, kInput});
    addStatic(IDC_STATIC, QStringLiteral("degrees F"), Place{0, 5, 1, 1, kInput});
    addStatic(IDC_STATIC, QStringLiteral("Material"), Place{1, 0, 1, 1, kInput});
    addCombo(IDC_MATERIAL, false, Place{1, 1, 1, 1, kInput});
    addStatic(IDC_STATIC, QStringLiteral("CTE"), Place{1, 2, 1, 1, kInput});
    addEdit(IDC_COEFFICIENT, Place{1, 3, 1, 1, kInput});
    addStatic(IDC_STATIC, QStringLiteral("(10^(-6) x delta in.)/(in. x deg. F)"),
              Place{1, 4, 1, 2, kInput});
    addStatic(IDC_STATIC, QStringLiteral("Material Temperature"), Place{2, 0, 1, 1, kInput});
    addEdit(IDC_MATERIAL_TEMPERATURE, Place{2, 1, 1, 1, kInput});
    addStatic(IDC_TEMPERATURE_UNIT, QString(), Place{2, 2, 1, 1, kInput});
    // The order of the two radio buttons sets m_mode: 0 for this one, 1 for the next. Compare
    // tests for 1, so swapping them would swap the two calculations.
    addRadio(IDC_AT_MEASURED, QStringLiteral("Do comparison at measured temperature"), true,
             Place{3, 0, 1, 3, kInput});
    addRadio(IDC_AT_NOMINAL, QStringLiteral("Do comparison at nominal temperature"), false,
             Place{3, 3, 1, 3, kInput});
    addGroup(kEnds, QStringLiteral("Measure Two Ends of Scalebar"), Place{1, 0, 1, 4});
    addButton(IDC_POINT1, QStringLiteral("Point 1"), Place{0, 0, 1, 1, kEnds});
    addButton(IDC_POINT2, QStringLiteral("Point 2"), Place{0, 1, 1, 1, kEnds});
    addButton(IDC_APPLY, QStringLiteral("Apply"), Place{0, 2, 1, 1, kEnds});
    addGroup(kResults, QStringLiteral("Results"), Place{2, 0, 1, 4});
    addStatic(IDC_RESULTS, QString(), Place{0, 0, 1, 1, kResults});
    addStatic(IDC_DELTA, QString(), Place{1, 0, 1, 1, kResults});
    addButton(IDC_HOME, QStringLiteral("Home"));
    addButton(IDC_CLOSURE, QStringLiteral("Closure"));
    addButton(IDOK, QStringLiteral("OK/Log"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    OnCommand(IDC_POINT1, [this] { OnPoint(0); });
    OnCommand(IDC_POINT2, [this] { OnPoint(1); });
    OnCommand(IDC_APPLY, [this] { Compare(); });
    OnSelChange(IDC_MATERIAL, [this] { OnMaterialChange(); });
    OnCommand(IDC_HOME, [this] { m_wrapper->Home(GetCheck()->reflector, 0.0); });
    OnCommand(IDC_CLOSURE, [this] {
        if (TkrUserBox* facade = Facade())
            facade->ClosureOpCheck(m_processor);
    });
}

DIFM_ScalebarCheck::~DIFM_ScalebarCheck() = default;

IFMcheck_cal* DIFM_ScalebarCheck::GetCheck() const {
    return static_cast<IFMcheck_cal*>(m_check);
}

bool DIFM_ScalebarCheck::OnInitDialog() {
    CheckDialog::OnInitDialog();
    // The combo must be filled before UpdateData(false) below, which selects an entry by its
    // index.
    for (const char* name : kMaterialNames)
        ComboAddString(IDC_MATERIAL, Tr(name));
    const IFMcheck_cal* check = GetCheck();
    double temperature = 0.0;
    double pressure = 0.0;
    double humidity = 0.0;
    QString source;
    // Without a reading the bar is taken to be at its nominal temperature.
    m_materialTemperature =
        m_wrapper->ReadWeather(temperature, pressure, humidity, source)
            ? Units::GetTempinDisplayUnits(temperature)
            : Units::GetTempinDisplayUnits(Units::FtoC(check->scaleBarNominalTemperature));
    m_mode = check->scaleBarComparisonMode;
    m_material = check->scaleBarMaterial;
    m_coefficient = check->scaleBarExpansion;
    // The nominal temperature stays in Fahrenheit here and in its edit, whatever the display unit
    // is. The material temperature is held in the display unit and converted when compared.
    m_nominalTemperature = check->scaleBarNominalTemperature;
    m_nominalLength = check->scaleBarNominalLength;
    m_lengthUnit = Tr("inches");
    SetDlgItemText(IDC_TEMPERATURE_UNIT, Tr("degrees ") + Units::TempUnitName(Units::tempunit));
    UpdateData(false);
    return true;
}

// One exchange carries inputs and results alike, so UpdateData(false) rewrites every field listed
// here. Code that changes one member must first read the controls, or text typed since the last
// exchange is lost.
void DIFM_ScalebarCheck::DoDataExchange(DataExchange& dx) {
    CheckDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_NOMINAL_LENGTH, m_nominalLength);
    DDX_Text(dx, IDC_LENGTH_UNIT, m_lengthUnit);
    DDX_Text(dx, IDC_NOMINAL_TEMPERATURE, m_nominalTemperature);
    DDX_CBIndex(dx, IDC_MATERIAL, m_material);
    DDX_Text(dx, IDC_COEFFICIENT, m_coefficient);
    DDX_Text(dx, IDC_MATERIAL_TEMPERATURE, m_materialTemperature);
    DDX_Radio(dx, IDC_AT_MEASURED, m_mode);
    DDX_Text(dx, IDC_RESULTS, m_results);
    DDX_Text(dx, IDC_DELTA, m_deltaText);
}

void DIFM_ScalebarCheck::OnMaterialChange() {
    // Takes in the new selection together with the other edits; if the exchange is refused, the
    // coefficient and the fields stay as they are.
    if (!UpdateData(true))
        return;
    // The table value replaces a coefficient typed earlier. An index outside the table, such as -1
    // for no selection, gives 0.0 and so no correction. The results are not recalculated until
    // Compare runs.
    m_coefficient = m_material >= 0 && m_material < kMaterials ? kExpansion[m_material] : 0.0;
    UpdateData(false);
}

// Either end may be measured first, and again later: the new position replaces the old one and the
// comparison is redone at once. A failed measurement returns before anything is stored, so an
// earlier reading of that end still counts.
void DIFM_ScalebarCheck::OnPoint(int end) {
    if (!m_wrapper->ValidDist()) {
        AfxMessageBox(Tr("Must have valid distance set for measurement."), MB_OK);
        return;
    }
    m_check->ValidateAcquisition(true);
    Vector inches;
    Vector dhv;
    if (!MeasureWith(m_check->GetAcquisition(), inches, dhv)) {
        AfxMessageBox(Tr("Unable to get current position from tracker."), MB_OK | MB_ICONERROR);
        return;
    }
    m_ends[std::size_t(end)] = inches;
    m_measured[std::size_t(end)] = true;
    // The asterisk on the button marks the end as measured.
    SetDlgItemText(end == 0 ? IDC_POINT1 : IDC_POINT2,
                   UlvoLang.Translate(QStringLiteral("Point %1 *").arg(end + 1)));
    Compare();
}

// Returns quietly when an end is missing, since OnPoint calls it after the first end too. It also
// stops when the controls cannot be read, which keeps the previous results.
void DIFM_ScalebarCheck::Compare() {
    if (!BothEnds() || !UpdateData(true))
        return;
    m_measuredLength = m_ends[1].Distance(m_ends[0]);
    // Positive when the bar is warmer than its nominal temperature. Both terms must be in
    // Fahrenheit because the coefficient is per degree Fahrenheit.
    const double difference =
        Units::GetTempinFarenheit(m_materialTemperature) - m_nominalTemperature;
    // k is at least 1 for a coefficient of 0 or more; the sign of the difference then decides
    // between multiplying and dividing. With 13.1 and a bar 10 degrees too warm, k = 1 + 10 * 13.1
    // * 1e-6 = 1.000131.
    const double k = 1.0 + std::fabs(difference) * m_coefficient * kPerMillion;
    const QByteArray unit = m_lengthUnit.toUtf8();
    const QByteArray temperatureUnit = Units::TempUnitName(Units::tempunit).toUtf8();
    if (m_mode == 1) {
        // Brings the measured length back to the nominal temperature: a warm bar has grown, so it
        // is divided by k. With k = 1.000131, a measured 100.0131 in becomes 100.0000 in, and a
        // nominal 100 in gives a delta of 0.
        m_adjustedLength = difference >= 0.0 ? m_measuredLength / k : m_measuredLength * k;
        m_delta = m_adjustedLength - m_nominalLength;
        m_results = QString::asprintf(
            "Actual Measured Length = %f %s at %f deg.%s\n   Adjusted Measured Length = %f %s",
            m_measuredLength, unit.constData(), m_materialTemperature, temperatureUnit.constData(),
            m_adjustedLength, unit.constData());
    } else {
        // Works the other way, taking the nominal length to the bar's present temperature. With k
        // = 1.000131, a nominal 100 in becomes 100.0131 in when warm and about 99.9869 in when
        // cold. In both modes a positive delta means the bar measured long.
        m_adjustedLength = difference >= 0.0 ? m_nominalLength * k : m_nominalLength / k;
        m_delta = m_measuredLength - m_adjustedLength;
        m_results = QString::asprintf(
            "Measured Length = %f %s\n   Adjusted Nominal Length = %f %s at %f deg.%s",
            m_measuredLength, unit.constData(), m_adjustedLength, unit.constData(),
            m_materialTemperature, temperatureUnit.constData());
    }
    m_deltaText = QString::asprintf("Delta = %f %s", m_delta, unit.constData());
    UpdateData(false);
}

void DIFM_ScalebarCheck::OnOK() {
    // Without both ends there is no result to log, so the dialog stays open.
    if (!BothEnds())
        return;
    IFMcheck_cal* check = GetCheck();
    // The settings are kept in the check, from which OnInitDialog fills the next dialog. They are
    // the values of the last exchange, as the controls are not read here.
    check->scaleBarComparisonMode = m_mode;
    check->scaleBarMaterial = m_material;
    check->scaleBarExpansion = m_coefficient;
    check->scaleBarNominalTemperature = m_nominalTemperature;
    check->scaleBarNominalLength = m_nominalLength;
    // The range test must come before the table lookup. "Other" has a null line, so it leaves the
    // material line of the report empty.
    const bool named = m_material >= 0 && m_material < kMaterials && kMaterialLines[m_material];
    m_report = QStringList{
        Tr("IFM Scalebar Check results"),
        QString::asprintf("Reflector definition '%s'", qUtf8Printable(check->reflector.name)),
        named ? Tr(kMaterialLines[m_material]) : QString(),
        QString::asprintf("Nominal Length = %f %s at %f degrees Farenheit", m_nominalLength,
                          qUtf8Printable(m_lengthUnit), m_nominalTemperature),
        m_results,
        m_deltaText,
    };
    check->reflector.log.AddEntry(m_report, kLogSignificance);
    HandReport(m_processor, m_report);
    EndDialog(IDOK);
}
