/*
 * Finds the correction d to the home distance from four observations, two points seen from each of
 * two stations. OnPoint fills the observations in any order; OnCompute requires all four, solves
 * IFMSystem for d and adds it to the distance the dialog started with. A successful computation
 * enables OK, and OnOK then writes the report to the check, the processor and the reflector's log.
 * The caller fetches the new distance, as nothing here changes the one held by the check.
 */
#include "kestrane/checks/difmtwostation.h"

#include "framework/ui/messagebox.h"
#include "kestrane/checks/ifmcheck_cal.h"
#include "kestrane/core/trackerwrapper.h"
#include "ulvo/ulvolang.h"

namespace {

constexpr int kDecimals = 8;
constexpr int kLogSignificance = 100;
// The solver's settings: a residual within 1e-8 m from d = 0.
constexpr double kConvergence = 1e-8;
constexpr int kMaxIterations = 100;
constexpr double kSingularLimit = 1e-20;
constexpr double kStepReduction = 0.7;
constexpr double kDerivativeStep = 1e-8;

} // namespace

// Converts the observations once, so that the solver's repeated evaluations need just vector
// arithmetic. Each direction is the normalised point, as the tracker sits at the origin of its own
// station's coordinates.
IFMSystem::IFMSystem(const std::array<Vector, 4>& observations) {
    for (std::size_t i = 0; i < observations.size(); ++i) {
        m_points[i] = observations[i].RTPtoXYZ();
        m_units[i] = m_points[i];
        m_units[i].Normalize();
    }
}

double IFMSystem::Residual(double d) const {
    const Vector a = (m_points[0] - m_points[1]) + (m_units[0] - m_units[1]) * d;
    const Vector b = (m_points[2] - m_points[3]) + (m_units[2] - m_units[3]) * d;
    return a.Length() - b.Length();
}

// The solver's view of Residual: one parameter and one residual, which must match the Prepare(1,
// 1) call in OnCompute.
void IFMSystem::Residuals(const std::vector<double>& parameters, std::vector<double>& residuals) {
    residuals[0] = Residual(parameters[0]);
}

DIFMTwoStation::DIFMTwoStation(TrackerWrapper* wrapper, UBProcessor* processor, IFMcheck_cal* check,
                               QWidget* parent)
    : CheckDialog(IDD, wrapper, processor, check, QStringLiteral("kestrane_ifmtwostatdlg"), true,
                  parent),
      m_oldDistance(check->currentHomeDistance), m_newDistance(check->currentHomeDistance) {
    SetWindowText(QStringLiteral("Two Station Check/Set"));
    addStatic(IDC_STATIC, QStringLiteral("Measure Two Fixed Points from Station 1"),
              Place{0, 0, 1, 2});
    addButton(IDC_POINT1, QStringLiteral("Point 1"), Place{1, 0});
    addButton(IDC_POINT1 + 1, QStringLiteral("Point 2"), Place{1, 1});
    addStatic(IDC_STATIC, QStringLiteral("Measure Two Fixed Points from Station 2"),
              Place{2, 0, 1, 2});
    addButton(IDC_POINT1 + 2, QStringLiteral("Point 3"), Place{3, 0});
    addButton(IDC_POINT1 + 3, QStringLiteral("Point 4"), Place{3, 1});
    addStatic(IDC_STATIC, QStringLiteral("Old Value"), Place{4, 0});
    addEdit(IDC_OLD, Place{4, 1});
    addStatic(IDC_STATIC, QStringLiteral("New Value"), Place{5, 0});
    addEdit(IDC_NEW, Place{5, 1});
    addStatic(IDC_STATIC, QStringLiteral("Delta"), Place{6, 0});
    addEdit(IDC_DELTA, Place{6, 1});
    addStatic(IDC_UNIT, QString(), Place{6, 2});
    addButton(IDC_COMPUTE, QStringLiteral("Compute"), Place{7, 0});
    addButton(IDC_HOME, QStringLiteral("Home"), Place{7, 1});
    addButton(IDOK, QStringLiteral("OK/Log"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    addButton(IDC_CLOSURE, QStringLiteral("Closure"));
    // The four button ids are consecutive from IDC_POINT1, and i is captured by value so that each
    // button keeps its own index.
    for (int i = 0; i < kPoints; ++i)
        OnCommand(IDC_POINT1 + i, [this, i] { OnPoint(i); });
    OnCommand(IDC_COMPUTE, [this] { OnCompute(); });
    OnCommand(IDC_HOME, [this] { m_wrapper->Home(Check()->reflector, 0.0); });
}

DIFMTwoStation::~DIFMTwoStation() = default;

IFMcheck_cal* DIFMTwoStation::Check() const {
    return static_cast<IFMcheck_cal*>(m_check);
}

bool DIFMTwoStation::OnInitDialog() {
    CheckDialog::OnInitDialog();
    // There is nothing to log yet; OnCompute enables OK after its first success.
    EnableItem(IDOK, false);
    EnableItem(IDC_OLD, false);
    ShowItem(IDC_CLOSURE, false);
    EnableItem(IDC_CLOSURE, false);
    SetDlgItemText(IDC_UNIT, UnitName());
    // Until a computation succeeds the new value equals the old one, both taken from the check by
    // the constructor.
    SetDlgItemText(IDC_NEW, LengthText(m_newDistance, kDecimals));
    SetDlgItemText(IDC_OLD, LengthText(m_oldDistance, kDecimals));
    return true;
}

// Indices 0 and 1 are the two points from station 1, 2 and 3 the same points in the same order
// from station 2. IFMSystem pairs them by these positions.
void DIFMTwoStation::OnPoint(int index) {
    // Tested before the distance, so that a tracker without an interferometer gets its own message
    // instead of a request to set one.
    if (!m_wrapper->HasIFM()) {
        AfxMessageBox(Tr("This tracker has no IFM."), MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!m_wrapper->ValidIFMDist()) {
        AfxMessageBox(Tr("Must have valid IFM distance set for measurement."), MB_OK);
        return;
    }
    Vector xyz;
    Vector dhv;
    if (!MeasureStep(xyz, dhv)) {
        AfxMessageBox(Tr("Unable to get current position from tracker."), MB_OK | MB_ICONERROR);
        return;
    }
    // The distance and angles are kept, not the Cartesian position, because d has to be added
    // along the line of sight. Measuring a point again replaces its observation, which counts from
    // the next Compute.
    m_observations[std::size_t(index)] = dhv;
    m_measured[std::size_t(index)] = true;
    SetDlgItemText(IDC_POINT1 + index,
                   UlvoLang.Translate(QStringLiteral("Point %1 *").arg(index + 1)));
}

void DIFMTwoStation::OnCompute() {
    for (bool measured : m_measured) {
        if (!measured) {
            AfxMessageBox(Tr("Measure both points in both positions!"), MB_OK);
            return;
        }
    }
    IFMSystem system(m_observations);
    system.Prepare(1, 1);
    OptimizationParameters parameters;
    parameters.convergence = kConvergence;
    parameters.maxIterations = kMaxIterations;
    system.SetParameters(parameters);
    system.singularLimit = kSingularLimit;
    system.stepReduction = kStepReduction;
    // The search starts from no correction, so d comes out as the change to the present home
    // distance and not as the distance itself.
    system.parameters[0] = 0.0;
    system.steps[0] = kDerivativeStep;
    // Stations that see both points along the same directions leave d
    // undetermined: nothing is offered then.
    if (!system.Solve()) {
        AfxMessageBox(Tr("Unable to compute a home distance from these points."),
                      MB_OK | MB_ICONERROR);
        return;
    }
    m_delta = system.parameters[0];
    // The sum starts from the old distance, which stays fixed for the dialog's life, so pressing
    // Compute again does not add up corrections. An old distance of 0.150 m with d = 0.001 m gives
    // 0.151 m each time.
    m_newDistance = m_oldDistance + m_delta;
    ShowDistances();
    m_computed = true;
    EnableItem(IDOK, true);
}

void DIFMTwoStation::ShowDistances() {
    SetDlgItemText(IDC_NEW, LengthText(m_newDistance, kDecimals));
    SetDlgItemText(IDC_OLD, LengthText(m_oldDistance, kDecimals));
    SetDlgItemText(IDC_DELTA, LengthText(m_delta, kDecimals));
}

void DIFMTwoStation::OnOK() {
    IFMcheck_cal* check = Check();
    // Assigning replaces the lines of an earlier run. DIFM::OnOK appends to the same list, so the
    // applied distance follows this report.
    check->reportLines = QStringList{
        QStringLiteral("Home IFM Distance Two-Station Check"),
        QString::asprintf("Initial Reflector definition '%s'",
                          qUtf8Printable(check->reflector.name)),
        QString::asprintf("Old distance = %.8f, Delta = %.8f, New calculated distane = %.8f %s",
                          ToDisplay(m_oldDistance), ToDisplay(m_delta), ToDisplay(m_newDistance),
                          qUtf8Printable(UnitName())),
    };
    HandReport(m_processor, check->reportLines);
    check->reflector.log.AddEntry(check->reportLines, kLogSignificance);
    EndDialog(IDOK);
}
