/*
 * Builds the closure dialog and shows in its watch control how far a fresh measurement lies from
 * the wrapper's closure baseline. The constructor creates the controls and wires the buttons;
 * OnInitDialog sets the watch up and takes the first measurement itself. A successful OnRecheck
 * rewrites both the watch's first box and m_report, and OnLog hands m_report on without measuring
 * again.
 */
#include "kestrane/checks/dclosure.h"

#include "kestrane/base/units.h"
#include "kestrane/checks/closure.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/dialogs/textbox.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "ulvo/ulvolang.h"

namespace {

// Must match what OnRecheck puts in the text box: one heading line and three deltas.
constexpr int kLines = 4;
constexpr int kAnglePrecision = 6;

} // namespace

DClosure::DClosure(TrackerWrapper* wrapper, UBProcessor* processor, Closure* check, QWidget* parent)
    : CheckDialog(IDD, wrapper, processor, check, QStringLiteral("kestrane_closuredlg"), false,
                  parent),
      m_watch(new WatchControl(this)) {
    SetWindowText(QStringLiteral("Closure Check"));
    m_watch->setMinimumSize(320, 160);
    // The watch takes every pixel the dialog gains; the button row keeps its
    // height below it.
    m_watch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    addControl(IDC_WATCH, m_watch, Place{0, 0, 1, 3});
    addButton(IDC_RECHECK, QStringLiteral("Recheck"), Place{1, 0});
    addButton(IDC_LOG, QStringLiteral("Log"), Place{1, 1});
    addButton(IDC_EDIT_ACQUISITION, QStringLiteral("View/Edit Acquisition"), Place{1, 2});
    addButton(IDOK, QStringLiteral("OK"));
    OnCommand(IDC_RECHECK, [this] { OnRecheck(); });
    OnCommand(IDC_LOG, [this] { OnLog(); });
    OnCommand(IDC_EDIT_ACQUISITION, [this] { m_check->EditAcquisition(); });
    SetWatch(m_watch);
}

DClosure::~DClosure() = default;

bool DClosure::OnInitDialog() {
    CheckDialog::OnInitDialog();
    // The layout places the controls first, so the watch keeps its margins.
    adjustSize();
    m_watch->Init(this);
    m_watch->ConfigureFull();
    m_watch->boxes.GetAt(0)->SetLines(kLines);
    // Runs last because it writes to box 0, which the calls above set up; the dialog thus opens
    // with a measurement already attempted.
    OnRecheck();
    return true;
}

void DClosure::OnRecheck() {
    Vector xyz;
    Vector dhv;
    // A failed measurement returns before the box lines or m_report are touched, so both keep the
    // last successful result.
    if (!MeasureStep(xyz, dhv)) {
        m_watch->setWindowTitle(Tr("Unable to get current position from tracker."));
        return;
    }
    // Both vectors carry distance in x, azimuth in y and elevation in z, so they subtract
    // component by component.
    const Vector delta = dhv - m_wrapper->GetClosureBaseline();
    double h = delta.y;
    double v = delta.z;
    QString hText;
    QString vText;
    Units::MakeAngleDisplayString(h, v, &hText, &vText, kAnglePrecision);
    const QString angleUnit = Units::AngUnitName(Units::angunit);
    m_report = QStringList{Tr("Closure Op Check")};
    QStringList& lines = m_watch->boxes.GetAt(0)->lines;
    lines = QStringList{
        QStringLiteral("%1 %2:").arg(Tr("Deltas relative to"), m_wrapper->GetClosureBaselineName()),
        QString::asprintf("%s %9.6lf %s", qUtf8Printable(Tr("Distance")), ToDisplay(delta.x),
                          qUtf8Printable(UnitName())),
        QStringLiteral("%1 %2 %3").arg(Tr("Azimuth"), hText, angleUnit),
        QStringLiteral("%1 %2 %3").arg(Tr("Elevation"), vText, angleUnit),
    };
    m_report += lines;
    m_watch->update();
}

void DClosure::OnLog() {
    HandReport(m_processor, m_report);
}

QStringList DClosure::GetLines() const {
    return m_watch->boxes.GetAt(0)->lines;
}
