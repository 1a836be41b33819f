/*
 * Polls the driver's part temperature on a timer and shows the value or its difference from a
 * baseline. A tick enters OnTimer, which calls Update to take the fields, read the sensor, send a
 * report and set the line and colour, and then paints. Settings come from the driver in
 * OnInitDialog and go back through StoreSettings. Limits and baseline are held in Celsius and
 * converted for display. Because reading the sensor pumps messages, code that follows a reading
 * must first check that the window and its driver are still there.
 */
#include "kestrane/core/dparttempmonitor.h"

#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "ulvo/ulvoddx.h"
#include "ulvo/ulvolang.h"

#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kFirstPeriod = 8000; // ms, the slider's middle position
// The period in milliseconds is this number divided by the slider position: 2 gives 200000, 50
// gives 8000 and 100 gives 4000. These match the end labels of 200 and 4 seconds and kFirstPeriod,
// so they must change together.
constexpr int kPeriodTimesPosition = 400000;

// Every part-temperature monitor of the process shares it: the sensor
// reading pumps messages, and a tick of any monitor may arrive meanwhile.
bool updating = false;

QString UnitName() {
    return Units::TempUnitName(Units::tempunit);
}

// "%.*f" of a number in the display unit, as the window and its reports
// write temperatures.
QString Fixed(int decimals, double value) {
    return QString::asprintf("%.*f", decimals, value);
}

} // namespace

DPartTempMonitor::DPartTempMonitor(TrackerLowLevel* driver, ModelessDialogTracker& tracker,
                                   bool resetOptions, QWidget* parent)
    : WatchWindow(IDD, QStringLiteral("kestrane_parttempmonitordlg"),
                  QStringLiteral("Part Temperature"), &tracker, parent),
      resetOptions(resetOptions), m_driver(driver), m_slider(new QSlider(Qt::Horizontal)),
      m_timer(new QTimer(this)) {
    setMinimumSize(560, 320);

    addStatic(IDC_STATIC, QStringLiteral("Update Rate (Updates/Sec)"), Place{0, 0});
    addStatic(IDC_RATE_LEFT, QString(), Place{0, 1});
    addControl(IDC_RATE_SLIDER, m_slider, Place{0, 2, 1, 2});
    addStatic(IDC_RATE_RIGHT, QString(), Place{0, 4});
    addStatic(IDC_RATE, QString(), Place{0, 5});
    addStatic(IDC_STATIC, QStringLiteral("Show"), Place{0, 6});
    addEdit(IDC_DECIMALS, Place{0, 7});
    addStatic(IDC_STATIC, QStringLiteral("decimal places"), Place{0, 8});
    addCheck(IDC_ALARM, QStringLiteral("Alarm"), Place{1, 0});
    addRadio(IDC_SHOW_VALUE, QStringLiteral("Display Temperature Value"), true, Place{1, 1, 1, 2});
    addRadio(IDC_SHOW_DELTAS, QStringLiteral("Display Deltas"), false, Place{1, 3, 1, 2});
    addButton(IDC_SET_BASELINE, QStringLiteral("Set Baseline"), Place{1, 5, 1, 2});
    addStatic(IDC_BASELINE, QString(), Place{1, 7, 1, 2});
    addStatic(IDC_STATIC, QStringLiteral("Thresholds"), Place{2, 0});
    addStatic(IDC_STATIC, QStringLiteral("Lo"), Place{2, 1});
    addEdit(IDC_LOW, Place{2, 2});
    addStatic(IDC_STATIC, QStringLiteral("Hi"), Place{2, 3});
    addEdit(IDC_HIGH, Place{2, 4});
    AddHiddenDefault(IDC_DEFAULT, QStringLiteral("Default"), Place{0, 9});

    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        // The lower bound of 1 rules out division by zero. Position 75 gives 5333.33, so the label
        // reads 1/5.333sec and the timer runs at 5333 ms.
        const double period = double(kPeriodTimesPosition) / std::max(1, m_slider->value());
        SetRateLabel(period);
        m_timer->start(int(period));
    });
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(kUpdateTimer); });
    OnCommand(IDC_ALARM, [this] { OnAlarm(); });
    OnCommand(IDC_SHOW_VALUE, [this] { OnShowValue(); });
    OnCommand(IDC_SHOW_DELTAS, [this] { OnShowDeltas(); });
    OnCommand(IDC_SET_BASELINE, [this] { OnSetBaseline(); });
    OnCommand(IDC_DEFAULT, [this] { OnDefault(); });
}

DPartTempMonitor* DPartTempMonitor::OpenModeless(TrackerLowLevel* driver, bool resetOptions) {
    // OnInitDialog uses the driver without testing it, so no window is created without one.
    if (!driver)
        return nullptr;
    auto* monitor = new DPartTempMonitor(driver, driver->partTempMonitorTracker, resetOptions);
    monitor->ShowModeless();
    return monitor;
}

bool DPartTempMonitor::OnInitDialog() {
    Dialog::OnInitDialog();
    SetUpWatch(600, 400, lineCount);

    alarmOn = m_driver->partTempAlarm;
    low = m_driver->partTempLow;
    high = m_driver->partTempHigh;
    baseline = m_driver->partTempBaseline;
    displayDeltas = m_driver->partTempDisplayDeltas;
    // Each limit is remembered both as stored and as first shown. TakeControlValues passes the
    // pair to KeptUnlessEdited together with the number now in the field.
    lowShown = m_lowGivenShown = Units::GetTempinDisplayUnits(low);
    highShown = m_highGivenShown = Units::GetTempinDisplayUnits(high);
    m_lowGiven = low;
    m_highGiven = high;
    UpdateData(false);
    // A reset switches off the alarm and the delta display in this window but keeps the limits and
    // baseline. The driver's own copies change only at the next StoreSettings.
    if (resetOptions) {
        alarmOn = false;
        displayDeltas = false;
    }
    CheckDlgButton(IDC_SHOW_DELTAS, displayDeltas ? 1 : 0);
    CheckDlgButton(IDC_SHOW_VALUE, displayDeltas ? 0 : 1);
    ShowBaseline();

    m_slider->setRange(2, 100);
    // Setting the value does not emit sliderReleased, so the rate label and the timer are set
    // separately below.
    m_slider->setValue(50);
    SetDlgItemText(IDC_RATE_RIGHT, QStringLiteral("1/4sec"));
    SetDlgItemText(IDC_RATE_LEFT, QStringLiteral("1/200sec"));

    UlvoLang.Translate(this, 1);
    m_driver->ResetMeasurementState();
    CheckDlgButton(IDC_ALARM, alarmOn ? 1 : 0);
    EnableAlarmControls(alarmOn);
    SetRateLabel(kFirstPeriod);
    // Takes a first reading at once, so the window need not wait eight seconds for one. It is
    // skipped if the tracker is measuring or busy.
    OnTimer(kUpdateTimer);
    m_timer->start(kFirstPeriod);
    return true;
}

void DPartTempMonitor::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    ExchangeDecimals(dx, IDC_DECIMALS, decimals);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_LOW, lowShown);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_HIGH, highShown);
}

void DPartTempMonitor::OnOK() {
    // Enter takes over the fields and stores them; the base handler is not called, so the window
    // stays open.
    OnDefault();
}

void DPartTempMonitor::OnCancel() {
    DestroyWindow();
}

void DPartTempMonitor::PostNcDestroy() {
    m_timer->stop();
    // Closed by the operator, the settings go to the driver. Closed through
    // the driver's tracker, the driver may be going and is left alone.
    if (GetTracker())
        StoreSettings();
    // An Update or OnSetBaseline still waiting for a sensor reading finds no driver here and
    // returns without using it.
    m_driver = nullptr;
    ReleaseModeless();
}

void DPartTempMonitor::OnTimer(UINT_PTR id) {
    if (id != kUpdateTimer || !m_driver)
        return;
    // A skipped tick is not made up for; the next attempt comes one full period later.
    if (m_driver->IsTrackerMeasuring() || m_driver->IsTrackerBusy())
        return;
    m_driver->abortFlag = false;
    // False can mean that the window was destroyed during the reading, so the object must not be
    // touched after it.
    if (Update(false))
        Paint();
}

int DPartTempMonitor::UpdatePeriod() const {
    return m_timer->isActive() ? m_timer->interval() : 0;
}

bool DPartTempMonitor::Update(bool clear) {
    if (updating || !m_driver)
        return false;
    const FlagGuard guard(updating);
    // Taken before the reading, so limits just typed already apply to it.
    TakeControlValues();

    // The guarded pointer is a local that turns null when the window is destroyed. It must be
    // tested before m_driver, which is a member of that window.
    const QPointer<DPartTempMonitor> alive(this);
    double reading = 0.0;
    const bool read = m_driver->ReadPartTemperature(reading);
    // The reading pumps messages: the window may have been closed meanwhile.
    if (!alive || !m_driver)
        return false;

    const QString unit = UnitName();
    QString line;
    bool exceeded = false;
    if (!read) {
        line =
            displayDeltas ? QStringLiteral("DPartTemp ----- ") : QStringLiteral("PartTemp ----- ");
    } else {
        const double shown = Units::GetTempinDisplayUnits(reading);
        const double baselineShown = Units::GetTempinDisplayUnits(baseline);
        // Both temperatures are converted before subtracting, so a unit's zero offset cancels. If
        // the display unit is Fahrenheit, 25 against a baseline of 20 is 77 - 68 = 9; converting
        // the difference of 5 directly would give 41.
        const double delta = shown - baselineShown;
        // Compared in Celsius, as the limits are stored, so the display unit has no influence.
        // With limits 15 and 25, a reading of 25 passes and 25.1 exceeds.
        exceeded = alarmOn && (reading > high || reading < low);
        QStringList report{Tr("Part Temperature")};
        report << QStringLiteral("PartTemp %1 %2 ").arg(Fixed(decimals, shown), unit);
        report << QStringLiteral("Delta PartTemp %1 (baseline = %2) %3 ")
                      .arg(Fixed(decimals, delta), Fixed(decimals, baselineShown), unit);
        if (alarmOn) {
            report << QStringLiteral("Treshold Values: Hi=%1, Lo=%2 %3  ")
                          .arg(Fixed(decimals, Units::GetTempinDisplayUnits(high)),
                               Fixed(decimals, Units::GetTempinDisplayUnits(low)), unit);
            if (exceeded)
                report << Tr("Threshold Exceeded!");
        }
        // The report carries both value and delta whichever one the window shows, and it also goes
        // out when clear is set. A failed reading sends none.
        m_driver->OnReportDataAvailable(report);
        line = displayDeltas ? QStringLiteral("DPartTemp %1 %2 ").arg(Fixed(decimals, delta), unit)
                             : QStringLiteral("PartTemp %1 %2 ").arg(Fixed(decimals, shown), unit);
    }

    // Clearing comes after the reading and the report; it leaves the background colour alone and
    // sounds no alarm.
    if (clear) {
        ClearLines();
        return true;
    }
    SetLine(0, line);
    if (exceeded) {
        m_watch->SetBkColor(kRed);
        SoundAlarm();
    } else {
        m_watch->SetBkColor(kGreen);
    }
    return true;
}

void DPartTempMonitor::EnableAlarmControls(bool enable) {
    // The alarm box itself is not in the list, so the operator can still switch the alarm back on.
    for (int id :
         {IDC_SET_BASELINE, IDC_BASELINE, IDC_SHOW_VALUE, IDC_SHOW_DELTAS, IDC_LOW, IDC_HIGH})
        EnableItem(id, enable);
}

void DPartTempMonitor::TakeControlValues() {
    ReadDecimals(IDC_DECIMALS, decimals);
    // The alarm follows the thresholds the window shows.
    const auto inCelsius = [](double shown) { return Units::GetTempinBaseUnits(shown); };
    // If no number can be read from a field, its limit keeps the last value taken.
    if (ReadNumber(IDC_LOW, lowShown))
        low = KeptUnlessEdited(m_lowGiven, m_lowGivenShown, lowShown, inCelsius);
    if (ReadNumber(IDC_HIGH, highShown))
        high = KeptUnlessEdited(m_highGiven, m_highGivenShown, highShown, inCelsius);
}

void DPartTempMonitor::StoreSettings() {
    if (!m_driver)
        return;
    // Only the decimals and limits are fetched from the controls. The alarm switch, baseline and
    // display choice come from members, so a handler must update those before it calls this.
    TakeControlValues();
    m_driver->partTempAlarm = alarmOn;
    m_driver->partTempLow = low;
    m_driver->partTempHigh = high;
    m_driver->partTempBaseline = baseline;
    m_driver->partTempDisplayDeltas = displayDeltas;
}

void DPartTempMonitor::ShowBaseline() {
    SetDlgItemText(IDC_BASELINE,
                   QStringLiteral("%1 %2 ").arg(
                       Fixed(decimals, Units::GetTempinDisplayUnits(baseline)), UnitName()));
}

void DPartTempMonitor::SetRateLabel(double periodMs) {
    // A period of 8000 ms reads 1/8.000sec.
    SetDlgItemText(IDC_RATE, QStringLiteral("1/%1sec").arg(Fixed(3, periodMs / 1000.0)));
}

void DPartTempMonitor::OnAlarm() {
    alarmOn = IsDlgButtonChecked(IDC_ALARM) != 0;
    EnableAlarmControls(alarmOn);
    StoreSettings();
}

void DPartTempMonitor::OnShowValue() {
    CheckDlgButton(IDC_SHOW_DELTAS, 0);
    displayDeltas = false;
    StoreSettings();
}

void DPartTempMonitor::OnShowDeltas() {
    CheckDlgButton(IDC_SHOW_VALUE, 0);
    displayDeltas = true;
    StoreSettings();
}

void DPartTempMonitor::OnSetBaseline() {
    if (!m_driver)
        return;
    // A reading that fails keeps the baseline shown and stored as it was.
    const QPointer<DPartTempMonitor> alive(this);
    double reading = 0.0;
    const bool read = m_driver->ReadPartTemperature(reading);
    if (!alive || !m_driver || !read)
        return;
    baseline = reading;
    ShowBaseline();
    StoreSettings();
}

void DPartTempMonitor::OnDefault() {
    UpdateDataKeepingDecimals(decimals);
    // Stored at once, because a window closed through the driver's tracker does not save its
    // settings on the way out.
    StoreSettings();
}
