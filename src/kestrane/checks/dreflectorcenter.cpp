/*
 * Measures a reflector again and again against a stored baseline position and shows how far it has
 * moved, with the largest deviations so far. Setting the baseline fills the nominal position,
 * clears the maxima and unlocks Start; from then on the timer drives TakeSample, which measures,
 * subtracts, updates the maxima and rewrites both text columns. Saving turns the nominal position
 * and the maxima into one entry in the check's log. Cartesian values are held in inches and polar
 * distances in metres, so each kind has its own conversion for display. A static flag shared by
 * all windows of the class keeps samples from nesting.
 */
#include "kestrane/checks/dreflectorcenter.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/reflectorcenter.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/dialogs/textbox.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "kestrane/dialogs/watchwindow.h"
#include "ulvo/askuser.h"
#include "ulvo/picturebutton.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <QTimer>
#include <cmath>

namespace {

constexpr int kHelpIcon = 18015;
constexpr int kLines = 8;
constexpr double kWatchSplit = 0.6;
constexpr int kBeepSample = 64;
constexpr int kLogSignificance = 100;
constexpr double kMetresPerInch = 0.0254;

// The result must be kept in a variable when its constData() is used in later statements, as with
// the unit names below; the pointer from qUtf8Printable lasts only to the end of its own
// expression.
QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}

// Each component replaced by the new one when its magnitude is greater.
void KeepLargest(const Vector& value, Vector& kept) {
    // Magnitudes are compared but the signed value is kept: -0.005 replaces 0.003. Each component
    // is judged alone, so the kept vector can mix samples: (3,0,0) followed by (0,4,0) leaves
    // (3,4,0), though neither sample was longer than 4. That is why the largest magnitude is
    // tracked separately.
    if (std::fabs(value.x) > std::fabs(kept.x))
        kept.x = value.x;
    if (std::fabs(value.y) > std::fabs(kept.y))
        kept.y = value.y;
    if (std::fabs(value.z) > std::fabs(kept.z))
        kept.z = value.z;
}

} // namespace

// Set for the length of one TakeSample. A tick from another window that arrives meanwhile gets
// false and leaves the running sample alone.
bool DReflectorCenter::sampling = false;

DReflectorCenter::DReflectorCenter(TrackerWrapper* wrapper, UBProcessor* processor,
                                   ReflectorCenter* check, QWidget* parent)
    : CheckDialog(IDD, wrapper, processor, check, QStringLiteral("kestrane_reflectorcenterdlg"),
                  false, parent),
      m_watch(new WatchControl(this)), m_timer(new QTimer(this)) {
    SetWindowText(QStringLiteral("Reflector Center Check"));
    m_watch->setMinimumSize(360, 200);
    addControl(IDC_WATCH, m_watch, Place{0, 0, 1, 6});
    addButton(IDC_SET_BASELINE, QStringLiteral("Set Baseline"), Place{1, 0});
    addButton(IDC_EDIT_BASELINE, QStringLiteral("Edit Baseline Acquisition"), Place{1, 1});
    addButton(IDC_EDIT_MAIN, QStringLiteral("Edit Main Acquisition"), Place{1, 2});
    addRadio(IDC_CARTESIAN, QStringLiteral("Cartesian"), true, Place{1, 3});
    addRadio(IDC_POLAR, QStringLiteral("Polar"), false, Place{1, 4});
    addStatic(IDC_STATIC, QStringLiteral("Measure at"), Place{2, 0});
    addEdit(IDC_INTERVAL, Place{2, 1});
    addStatic(IDC_STATIC, QStringLiteral("second intervals"), Place{2, 2});
    addStatic(IDC_STATIC, QStringLiteral("Show"), Place{2, 3});
    addEdit(IDC_DECIMALS, Place{2, 4});
    addStatic(IDC_STATIC, QStringLiteral("decimal places"), Place{2, 5});
    addButton(IDC_START, QStringLiteral("Start"), Place{3, 0});
    addButton(IDC_SAVE, QStringLiteral("Save Results"), Place{3, 1});
    addButton(IDC_VIEW, QStringLiteral("View Results"), Place{3, 2});
    addButton(IDC_CLEAR, QStringLiteral("Clear Results"), Place{3, 3});
    auto* help = new PictureButton(this);
    help->SetIcon(kHelpIcon);
    help->setToolTip(QStringLiteral("Help Notes"));
    addControl(IDC_HELP, help, Place{3, 4});
    addButton(IDC_DEFAULT, QStringLiteral("Default"), Place{3, 5});
    SetWatch(m_watch);
    KeepParamsDlgOpen();

    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(kSampleTimer); });
    OnCommand(IDC_SET_BASELINE, [this] { OnSetBaseline(); });
    // The check holds two acquisitions: this one measures the baseline, the second one measures
    // the samples.
    OnCommand(IDC_EDIT_BASELINE, [this] { m_check->EditAcquisition(); });
    OnCommand(IDC_EDIT_MAIN, [this] { m_check->EditSecondAcquisition(); });
    OnCommand(IDC_START, [this] { OnStartStop(); });
    OnCommand(IDC_SAVE, [this] { OnSaveResults(); });
    OnCommand(IDC_VIEW, [this] { Check()->results.ViewLog(Tr("Reflector Center Results"), 1); });
    OnCommand(IDC_CLEAR, [this] { Check()->results.Clear(); });
    connect(help, &QPushButton::clicked, this,
            [] { AfxMessageBox(HelpText(), MB_OK | MB_ICONINFORMATION); });
}

DReflectorCenter::~DReflectorCenter() = default;

// The cast holds because the constructor accepts only a ReflectorCenter and hands that same object
// to the base class.
ReflectorCenter* DReflectorCenter::Check() const {
    return static_cast<ReflectorCenter*>(m_check);
}

bool DReflectorCenter::OnInitDialog() {
    CheckDialog::OnInitDialog();
    ShowItem(IDC_DEFAULT, false);
    EnableItem(IDC_DEFAULT, false);
    // The layout places the controls first, so the watch keeps its margins.
    adjustSize();
    m_watch->Init(this);
    m_watch->Configure2Columns(kWatchSplit);
    // TakeSample writes lines by index, up to left[7], so the boxes need their eight lines before
    // the first sample.
    for (int box = 0; box < m_watch->boxes.GetSize(); ++box)
        m_watch->boxes.GetAt(box)->SetLines(kLines);
    UpdateData(false);
    // Start and Save wait for a baseline; a successful OnSetBaseline enables both through
    // EnableButtons.
    EnableItem(IDC_START, false);
    EnableItem(IDC_SAVE, false);
    return true;
}

void DReflectorCenter::DoDataExchange(DataExchange& dx) {
    CheckDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_DECIMALS, m_decimals);
    DDX_Radio(dx, IDC_CARTESIAN, m_mode);
    DDX_Text(dx, IDC_INTERVAL, m_interval);
}

void DReflectorCenter::OnOK() {}

void DReflectorCenter::done(int result) {
    // The timer dies with the window, not with the object.
    m_timer->stop();
    CheckDialog::done(result);
}

int DReflectorCenter::TimerPeriod() const {
    return m_timer->isActive() ? m_timer->interval() : 0;
}

// ToDisplay is fed metres, as in MetresShown, so inches are converted first: 10 inches go in as
// 0.254.
double DReflectorCenter::InchesShown(double inches) {
    return AdjustDoubleForRounding(ToDisplay(inches * kMetresPerInch));
}

double DReflectorCenter::MetresShown(double metres) {
    return AdjustDoubleForRounding(ToDisplay(metres));
}

// Start is enabled whatever the argument, because during a run the same button is Stop. Edit Main
// Acquisition is not in the list, so a run does not lock it.
void DReflectorCenter::EnableButtons(bool enable) {
    for (const int id : {IDC_SET_BASELINE, IDC_EDIT_BASELINE, IDC_SAVE, IDC_VIEW, IDC_CLEAR})
        EnableItem(id, enable);
    EnableItem(IDC_START, true);
}

void DReflectorCenter::OnSetBaseline() {
    m_check->ValidateAcquisition(true);
    if (!MeasureWith(m_check->GetAcquisition(), m_nominal, m_nominalPolar)) {
        AfxMessageBox(Tr("Unable to get current position from tracker."), MB_OK | MB_ICONERROR);
        return;
    }
    // The old maxima were measured from the previous baseline and mean nothing against the new
    // one. A failed measurement returns before this point and leaves them standing.
    m_largestCartesian = Vector();
    m_largestPolar = Vector();
    m_largestMagnitude = 0.0;
    EnableButtons(true);
}

// Ends a run both from the Stop button and from a failed measurement inside TakeSample, so the
// button text, the enabled controls and m_running change together.
void DReflectorCenter::StopSampling() {
    m_timer->stop();
    SetDlgItemText(IDC_START, Tr("Start"));
    EnableButtons(true);
    m_running = false;
}

void DReflectorCenter::OnStartStop() {
    if (m_running) {
        StopSampling();
        return;
    }
    if (!UpdateData(true))
        return;
    // The limit is applied when a run starts, and the timer period is set only below. An interval
    // typed during a run therefore takes effect at the next Start.
    if (m_interval < kMinInterval) {
        m_interval = kMinInterval;
        // The raised value must reach the edit now, since TakeSample calls UpdateData(true) and
        // would otherwise read the smaller number back before the timer starts.
        UpdateData(false);
    }
    // The first sample is taken at once instead of after a full interval. If it fails, no run
    // begins; if the wrapper is busy, it is skipped and the timer starts anyway.
    if (!m_wrapper->IsBusy()) {
        if (!TakeSample())
            return;
        DrawWatch();
    }
    // The interval is in seconds and the timer takes whole milliseconds: 2.5 becomes 2500.
    m_timer->start(int(m_interval * 1000.0));
    SetDlgItemText(IDC_START, Tr("Stop"));
    EnableButtons(false);
    m_running = true;
}

void DReflectorCenter::OnTimer(UINT_PTR id) {
    if (id != kSampleTimer || m_wrapper->IsBusy())
        return;
    if (TakeSample())
        DrawWatch();
}

bool DReflectorCenter::TakeSample() {
    if (sampling)
        return false;
    const FlagGuard guard(sampling);
    m_check->ValidateSecondAcquisition(true);
    Vector measured;
    Vector polar;
    // One failed measurement ends the run, and the lines and maxima stay as the last good sample
    // left them.
    if (!MeasureWith(Check()->GetSecondAcquisition(), measured, polar)) {
        StopSampling();
        return false;
    }
    // Picks up a display mode or decimal count changed during the run, so that it applies to this
    // sample.
    UpdateData(true);
    // Nominal minus measured: with a nominal x of 10.000 and a measured x of 10.002 the delta is
    // -0.002.
    const Vector delta = m_nominal - measured;
    const double magnitude = delta.Length();
    const Vector polarDelta = m_nominalPolar - polar;

    const int n = m_decimals;
    const QByteArray unit = Utf8(UnitName());
    const QByteArray angleUnit = Utf8(Units::AngUnitName(Units::angunit));
    QStringList& left = m_watch->boxes.GetAt(0)->lines;
    QStringList& right = m_watch->boxes.GetAt(1)->lines;
    auto polarLines = [&](const Vector& v, int first) {
        double h = v.y;
        double e = v.z;
        QString azimuth;
        QString elevation;
        Units::MakeAngleDisplayString(h, e, &azimuth, &elevation, n);
        left[first] = QString::asprintf(" Dist %.*f %s ", n, MetresShown(v.x), unit.constData());
        left[first + 1] =
            QString::asprintf(" Az %s %s ", qUtf8Printable(azimuth), angleUnit.constData());
        left[first + 2] =
            QString::asprintf(" El %s %s ", qUtf8Printable(elevation), angleUnit.constData());
    };
    auto cartesianLines = [&](const Vector& v, int first) {
        left[first] = QString::asprintf(" X %.*f ", n, InchesShown(v.x));
        left[first + 1] = QString::asprintf(" Y %.*f ", n, InchesShown(v.y));
        left[first + 2] = QString::asprintf(" Z %.*f ", n, InchesShown(v.z));
    };
    // Only the maxima of the mode on display are updated. After a switch the other set grows from
    // the samples taken since, together with what it had kept from earlier in that mode.
    if (m_mode == 1) {
        left[0] = Tr("Deltas");
        polarLines(polarDelta, 1);
        KeepLargest(polarDelta, m_largestPolar);
    } else {
        left[0] = QString::asprintf("%s %s", qUtf8Printable(Tr("Deltas")), unit.constData());
        cartesianLines(delta, 1);
        KeepLargest(delta, m_largestCartesian);
    }
    // Taken from the Cartesian delta in both modes, so this maximum covers every completed sample
    // since the baseline.
    if (magnitude > m_largestMagnitude)
        m_largestMagnitude = magnitude;
    left[4] = Tr("Biggest Deltas");
    if (m_mode == 1)
        polarLines(m_largestPolar, 5);
    else
        cartesianLines(m_largestCartesian, 5);
    // Rows 0 and 1 stand beside the current deltas and rows 4 and 5 beside the largest ones, so
    // the two columns read across.
    right[0] = QString::asprintf("%s %s", qUtf8Printable(Tr("Magnitude")), unit.constData());
    right[1] = QString::asprintf("%.*f ", n, InchesShown(magnitude));
    right[4] = Tr("Magnitude");
    right[5] = QString::asprintf("%.*f ", n, InchesShown(m_largestMagnitude));
    m_watch->update();
    m_wrapper->BeepUser(kBeepSample);
    return true;
}

void DReflectorCenter::OnSaveResults() {
    QString name = m_wrapper->GetActiveReflectorName();
    // The proposal stands when the operator cancels.
    AskUser(Tr("Set Name for this Reflector"), name, this);
    // Read after the name prompt; the mode chosen at this moment decides whether the polar or the
    // Cartesian nominal position and maxima are logged.
    UpdateData(true);
    const int n = m_decimals;
    const QByteArray unit = Utf8(UnitName());
    const QByteArray angleUnit = Utf8(Units::AngUnitName(Units::angunit));
    QStringList lines{
        QString::asprintf("Reflector definition '%s'", qUtf8Printable(name)),
    };
    if (m_mode == 1) {
        // The format is passed in, so its placeholders must keep the order of the arguments:
        // decimals, distance, distance unit, azimuth, elevation, angle unit.
        auto polarLine = [&](const char* format, const Vector& v) {
            double h = v.y;
            double e = v.z;
            QString azimuth;
            QString elevation;
            Units::MakeAngleDisplayString(h, e, &azimuth, &elevation, n);
            return QString::asprintf(format, n, MetresShown(v.x), unit.constData(),
                                     qUtf8Printable(azimuth), qUtf8Printable(elevation),
                                     angleUnit.constData());
        };
        lines << polarLine("Nominal Position: d=%.*f %s, az=%s, el=%s %s", m_nominalPolar)
              << polarLine("Greatest Absolute Delta Components: d=%.*f %s, az=%s, el=%s %s",
                           m_largestPolar);
    } else {
        auto cartesianLine = [&](const char* format, const Vector& v) {
            return QString::asprintf(format, n, InchesShown(v.x), n, InchesShown(v.y), n,
                                     InchesShown(v.z), unit.constData());
        };
        lines << cartesianLine("Nominal Position: x=%.*f, y=%.*f, z=%.*f, %s", m_nominal)
              << cartesianLine("Greatest Absolute Delta Components: x=%.*f, y=%.*f, z=%.*f, %s",
                               m_largestCartesian);
    }
    // Common to both modes, which makes each entry four lines: name, nominal position, largest
    // components and largest magnitude.
    lines << QString::asprintf("Greatest Absolute Delta Magnitude: %.*f %s", n,
                               InchesShown(m_largestMagnitude), unit.constData());
    Check()->results.AddEntry(lines, kLogSignificance);
}

QString DReflectorCenter::HelpText() {
    // Each item is translated on its own and passed as an argument, not as the format, so a
    // percent sign in a translation does no harm.
    const char* const items[] = {
        "Be sure the tracker has a valid distance lock on the reflector to test.",
        "Track the reflector to a stationary nest.",
        "Hit 'Set Baseline' to measure the nest position ('Edit Baseline Ac' to edit the "
        "baseline acquisition parameters)",
        "Hit 'Edit Main Acquisition' to edit the test sample acquisition parameters.",
        "Set the measurement interval to allow enough time to rotate the retro between "
        "measurements.  (Min. allowed is 2 sec.)",
        "Hit 'Start' to watch Cartesian* deltas (and largest delta components) while rotating "
        "reflector in nest:",
    };
    QString text;
    for (const char* item : items)
        text += QString::asprintf("- %s\n", qUtf8Printable(Tr(item)));
    // Continues the last item above, hence the indent in place of a dash and the break between the
    // two lists.
    text += QString::asprintf(
        "  %s\n", qUtf8Printable(Tr("E.g. smr about beam axis, or 6D probe about center of "
                                    "probe tip.")));
    const char* const more[] = {
        "'Save Results' to place nominal position and largest Delta Components into a log.",
        "'View Results' to view/save results to a text file or to the clipboard.",
        "'Clear Results' to clear the log.",
        "Drag corner of dialog to size.",
    };
    for (const char* item : more)
        text += QString::asprintf("- %s\n", qUtf8Printable(Tr(item)));
    // The footnote for the asterisk after "Cartesian" in the first list.
    text += QString::asprintf(
        "\n* %s\n", qUtf8Printable(Tr("Data shown in Tracker Base coordinates. (In VX, "
                                      "'Construct>>Frame>>On Instrument>>Base' to view.)\n")));
    return text;
}
