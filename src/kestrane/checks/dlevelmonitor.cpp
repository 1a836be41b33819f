/*
 * Polls the tracker's position and its level sensor on a timer and shows the azimuth and one or
 * two level axes, with the largest level reading so far and the time it was seen. OnTimer skips
 * ticks while the tracker is occupied and otherwise lets Update read, judge and display. The
 * largest readings and the two warning flags last from tick to tick until ResetMaxima. The alarm,
 * threshold, baseline and display choice are loaded from the driver at the start and stored there
 * when the user changes them. A modeless window deletes itself after it closes; a modal one
 * belongs to RunModal.
 */
#include "kestrane/checks/dlevelmonitor.h"

#include "framework/clock.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/newcolorstatic.h"
#include "ulvo/ulvoddx.h"
#include "ulvo/ulvolang.h"

#include <QLocale>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// Equals 75000 / 50, the period that the slider's starting position of 50 would give, so the first
// rate agrees with the slider.
constexpr int kFirstPeriod = 1500; // ms, the slider's middle position
// The period in milliseconds is this number divided by the slider position, so moving right
// updates faster: 20 gives 3750 ms and 100 gives 750 ms.
constexpr int kPeriodTimesPosition = 75000;

// Every level monitor of the process shares it: the driver calls of an
// update pump messages, and a tick of any monitor may arrive meanwhile.
bool updating = false;

// Level angles have a unit setting of their own, apart from the one used for the azimuth.
QString LevelUnitName() {
    return Units::AngUnitName(Units::levelangunit);
}

} // namespace

// There is one line for the azimuth and one for each level axis: two axes make lineCount 3. With
// one axis it is 2, and the tests on lineCount elsewhere leave the Y axis out of the display, the
// maxima and the alarm.
DLevelMonitor::DLevelMonitor(TrackerLowLevel* driver, int axisCount, bool resetOptions,
                             QWidget* parent)
    : WatchWindow(IDD, QStringLiteral("kestrane_levelmonitordlg"),
                  QStringLiteral("Current Position"), nullptr, parent),
      lineCount(axisCount + 1), resetOptions(resetOptions), m_driver(driver),
      m_slider(new QSlider(Qt::Horizontal)), m_maximum(new NewColorStatic),
      m_maximumTime(new NewColorStatic), m_timer(new QTimer(this)) {
    setMinimumSize(520, 360);

    addStatic(IDC_STATIC, QStringLiteral("Update Rate"), Place{0, 0});
    addStatic(IDC_RATE_LEFT, QString(), Place{0, 1});
    addControl(IDC_RATE_SLIDER, m_slider, Place{0, 2, 1, 2});
    addStatic(IDC_RATE_RIGHT, QString(), Place{0, 4});
    addStatic(IDC_STATIC, QStringLiteral("Show"), Place{0, 5});
    addEdit(IDC_DECIMALS, Place{0, 6});
    addStatic(IDC_STATIC, QStringLiteral("decimal places"), Place{0, 7});
    addCheck(IDC_ALARM, QStringLiteral("Alarm"), Place{1, 0});
    addRadio(IDC_SHOW_VALUES, QStringLiteral("Display Level Values"), true, Place{1, 1, 1, 2});
    addRadio(IDC_SHOW_DELTAS, QStringLiteral("Display Deltas  Threshold"), false,
             Place{1, 3, 1, 2});
    addEdit(IDC_THRESHOLD, Place{1, 5});
    addButton(IDC_SET_BASELINE, QStringLiteral("Set Baseline"), Place{1, 6, 1, 2});
    addStatic(IDC_BASELINE_X, QString(), Place{2, 1, 1, 3});
    addStatic(IDC_BASELINE_Y, QString(), Place{2, 4, 1, 4});
    addControl(IDC_MAXIMUM, m_maximum, Place{3, 0, 1, 4});
    addControl(IDC_MAXIMUM_TIME, m_maximumTime, Place{3, 4, 1, 4});
    AddHiddenDefault(IDC_DEFAULT, QStringLiteral("Default"), Place{0, 8});

    // The new period is taken when the slider is let go, since restarting the timer throughout a
    // drag would keep putting off the next tick. The lower bound of 1 rules out a division by
    // zero.
    connect(m_slider, &QSlider::sliderReleased, this,
            [this] { m_timer->start(kPeriodTimesPosition / std::max(1, m_slider->value())); });
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(kUpdateTimer); });
    OnCommand(IDC_ALARM, [this] { OnAlarm(); });
    OnCommand(IDC_SHOW_VALUES, [this] { OnShowValues(); });
    OnCommand(IDC_SHOW_DELTAS, [this] { OnShowDeltas(); });
    OnCommand(IDC_SET_BASELINE, [this] { OnSetBaseline(); });
    OnCommand(IDC_DEFAULT, [this] { OnDefault(); });
}

// The window frees itself after closing, so the returned pointer is good just until then. A null
// driver opens nothing and returns null.
DLevelMonitor* DLevelMonitor::OpenModeless(TrackerLowLevel* driver, int axisCount,
                                           bool resetOptions) {
    if (!driver)
        return nullptr;
    // The driver's tracker is cleared of its earlier dialog before the new monitor is registered
    // with it.
    driver->dialogTracker.CloseDialog();
    auto* monitor = new DLevelMonitor(driver, axisCount, resetOptions);
    monitor->KeepWith(driver->dialogTracker);
    monitor->ShowModeless();
    return monitor;
}

// The monitor lives on the stack here, so it must not count as owning itself: PostNcDestroy would
// otherwise schedule a second deletion.
void DLevelMonitor::RunModal(TrackerLowLevel* driver, int axisCount, bool resetOptions) {
    DLevelMonitor monitor(driver, axisCount, resetOptions);
    DlgFontCode::PreModalWithFont(&monitor);
    monitor.DoModal();
}

// Differs from OpenModeless in registering with the caller's tracker, and it does not close a
// dialog that tracker may hold.
DLevelMonitor* DLevelMonitor::OpenModelessWith(TrackerLowLevel* driver, int axisCount,
                                               bool resetOptions, ModelessDialogTracker& tracker) {
    if (!driver)
        return nullptr;
    auto* monitor = new DLevelMonitor(driver, axisCount, resetOptions);
    monitor->KeepWith(tracker);
    monitor->ShowModeless();
    return monitor;
}

bool DLevelMonitor::OnInitDialog() {
    Dialog::OnInitDialog();
    alarmOn = m_driver->levelMonitorAlarm;
    threshold = m_driver->levelMonitorThreshold;
    baselineX = m_driver->levelMonitorBaselineX;
    baselineY = m_driver->levelMonitorBaselineY;
    displayDeltas = m_driver->levelMonitorDisplayDeltas;
    // Turns off the alarm and the delta display for this window but keeps the threshold and
    // baseline. The driver's copies change at the next StoreSettings, not here.
    if (resetOptions) {
        alarmOn = false;
        displayDeltas = false;
    }
    // The edits show the driver's values, so the first update cannot take
    // the constructor's back.
    UpdateData(false);

    CheckDlgButton(IDC_ALARM, alarmOn ? 1 : 0);
    // The baseline, threshold and display choice can be used only while the alarm is on.
    EnableAlarmControls(alarmOn);
    CheckDlgButton(IDC_SHOW_DELTAS, displayDeltas ? 1 : 0);
    CheckDlgButton(IDC_SHOW_VALUES, displayDeltas ? 0 : 1);

    const QString arcSec = Tr("Arc Sec");
    SetDlgItemText(IDC_BASELINE_X,
                   QString::asprintf("%.*f ", decimals, baselineX) + arcSec + QLatin1Char(' '));
    if (lineCount >= 3)
        SetDlgItemText(IDC_BASELINE_Y,
                       QString::asprintf("%.*f ", decimals, baselineY) + arcSec + QLatin1Char(' '));

    SetUpWatch(570, 420, lineCount);

    m_slider->setRange(20, 100);
    m_slider->setValue(50);
    SetDlgItemText(IDC_RATE_RIGHT, QStringLiteral("1.25/sec"));
    SetDlgItemText(IDC_RATE_LEFT, QStringLiteral("0.25/sec"));

    UlvoLang.Translate(this, 1);
    m_driver->ResetMeasurementState();
    // Started last, because a tick reads the edits and writes the watch lines, which must be set
    // up by then.
    m_timer->start(kFirstPeriod);
    return true;
}

// Just the two edits are exchanged here. The check box and the radio buttons are read and stored
// by their own handlers.
void DLevelMonitor::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    ExchangeDecimals(dx, IDC_DECIMALS, decimals);
    UlvoDDXFunctions::DDX_TextUlvo(dx, IDC_THRESHOLD, threshold);
}

// Enter and OK take in the edits and leave the window open; closing goes through OnCancel.
void DLevelMonitor::OnOK() {
    OnDefault();
}

void DLevelMonitor::OnCancel() {
    // The timer stops before the driver is told to, so that no tick starts a new reading in
    // between.
    m_timer->stop();
    if (m_driver)
        m_driver->StopLevelMonitor();
    // A window that owns itself is destroyed, which leads to PostNcDestroy and its deletion. A
    // modal one ends its loop through the base class instead.
    if (OwnsItself())
        DestroyWindow();
    else
        Dialog::OnCancel();
}

void DLevelMonitor::PostNcDestroy() {
    // Stopped here as well, for a window destroyed without passing through OnCancel.
    m_timer->stop();
    if (!OwnsItself())
        return;
    // The driver may be going: nothing may reach it until the window is deleted.
    m_driver = nullptr;
    // Deletion waits for the event loop, so handlers still on the stack can return first. Until
    // then the null driver makes OnTimer, Update, StoreSettings and OnSetBaseline return early.
    deleteLater();
}

// A tick that comes at a bad moment is dropped, not postponed; the timer repeats, so the next one
// tries again. Painting follows only when Update has changed something.
void DLevelMonitor::OnTimer(UINT_PTR id) {
    if (id != kUpdateTimer || !m_driver)
        return;
    if (m_driver->IsTrackerMeasuring())
        return;
    if (m_driver->IsTrackerBusy() && m_driver->GetTkrStatus().started)
        return;
    m_driver->abortFlag = false;
    if (Update(false))
        Paint();
}

// Gives 0 when the timer is stopped, and otherwise the current period in milliseconds.
int DLevelMonitor::UpdatePeriod() const {
    return m_timer->isActive() ? m_timer->interval() : 0;
}

// Returns false when nothing was done: another update is still running, or the driver is gone.
// With clear set it still takes a reading but then empties the display and the maxima, so that
// reading leaves no trace.
bool DLevelMonitor::Update(bool clear) {
    if (updating || !m_driver)
        return false;
    // Holds the flag until the function returns, on either path below.
    const FlagGuard guard(updating);
    TakeControlValues();

    // This text stays if the position cannot be read. The level is read all the same, so one
    // failure does not blank the other lines.
    QString azimuthLine = QStringLiteral(" TkrAz ----- ");
    Vector position;
    if (m_driver->PollPosition(position, true)) {
        double azimuth = position.y;
        double elevation = position.z;
        QString azimuthText;
        QString elevationText;
        Units::MakeAngleDisplayString(azimuth, elevation, &azimuthText, &elevationText, decimals);
        azimuthLine =
            QStringLiteral(" TkrAz %1 %2 ").arg(azimuthText, Units::AngUnitName(Units::angunit));
    }

    double x = 0.0;
    double y = 0.0;
    bool accurate = true;
    bool outOfRange = false;
    QString xLine;
    QString yLine;
    QString maxXText;
    QString maxYText;
    // A reading that fails changes the text of the level lines and leaves the stored maxima and
    // warning flags alone.
    if (!m_driver->ReadNivel(x, y, accurate, outOfRange)) {
        if (outOfRange) {
            xLine = QStringLiteral("LevelX OUT OF RANGE");
            yLine = QStringLiteral("LevelY OUT OF RANGE");
        } else if (displayDeltas) {
            xLine = QStringLiteral("DLevelX ----- ");
            yLine = QStringLiteral("DLevelY ----- ");
        } else {
            xLine = QStringLiteral("LevelX ----- ");
            yLine = QStringLiteral("LevelY ----- ");
        }
    } else {
        // A reading can succeed and still be out of range. The flag then stays set until
        // ResetMaxima, so a brief excursion remains visible after the level returns.
        if (outOfRange) {
            outOfRangeSeen = true;
            StampObserved();
        }
        // x and y, the baseline and the threshold are all in arc seconds. These copies are what
        // gets displayed and enters the maxima; the alarm test further down works from x and y
        // themselves.
        double dx = x;
        double dy = y;
        if (displayDeltas) {
            dx = x - baselineX;
            dy = y - baselineY;
        }
        // Sizes are compared without sign but the signed value is kept: after 3, a reading of -5
        // becomes the new maximum and shows as -5. An equal reading does not replace it, so the
        // time shown is that of the first.
        if (std::fabs(dx) > std::fabs(maxX)) {
            maxX = dx;
            StampObserved();
        }
        if (std::fabs(dy) > std::fabs(maxY) && lineCount > 2) {
            maxY = dy;
            StampObserved();
        }
        const QString unit = LevelUnitName();
        if (!outOfRangeSeen) {
            QString maxXValue;
            QString maxYValue;
            // Dividing by 3600 turns arc seconds into degrees for the conversion to the display
            // unit: 36 arc seconds are passed as 0.01.
            Units::MakeLevelAngleDisplayString(maxX / 3600.0, maxY / 3600.0, &maxXValue, &maxYValue,
                                               decimals);
            maxXText = QStringLiteral("MaxX %1 %2 ").arg(maxXValue, unit);
            maxYText = QStringLiteral("MaxY %1").arg(maxYValue);
        } else {
            maxXText = QStringLiteral("Max OUT OF RANGE");
        }
        QString xValue;
        QString yValue;
        Units::MakeLevelAngleDisplayString(dx / 3600.0, dy / 3600.0, &xValue, &yValue, decimals);
        xLine = QStringLiteral("LevelX %1 %2 ").arg(xValue, unit);
        yLine = QStringLiteral("LevelY %1 %2 ").arg(yValue, unit);
        // The distance from the baseline counts in either display mode.
        if (alarmOn && (threshold < std::fabs(x - baselineX) ||
                        (lineCount > 2 && threshold < std::fabs(y - baselineY))))
            thresholdExceeded = true;
    }

    // Must come after the block above, which may just have set a maximum or a flag from this very
    // reading.
    if (clear) {
        ClearLines();
        ResetMaxima();
        return true;
    }
    SetLine(0, azimuthLine);
    SetLine(1, xLine);
    if (lineCount >= 3) {
        SetLine(2, yLine);
        SetDlgItemText(IDC_MAXIMUM, maxXText + maxYText);
    } else {
        SetDlgItemText(IDC_MAXIMUM, maxXText);
    }
    SetDlgItemText(IDC_MAXIMUM_TIME, observed);
    // Green is the normal state, and yellow marks an inaccurate reading or a threshold exceeded
    // since the last reset. The out-of-range test follows so that its red wins over both; with the
    // alarm on, it sounds at every such update until the flag is cleared.
    m_watch->SetBkColor(!accurate || thresholdExceeded ? kYellow : kGreen);
    if (outOfRangeSeen) {
        m_watch->SetBkColor(kRed);
        m_maximum->SetTextColor(Qt::red);
        m_maximumTime->SetTextColor(Qt::red);
        if (alarmOn)
            SoundAlarm();
    }
    return true;
}

// Starts the observation afresh, both warning flags included. It runs whenever the display mode or
// the baseline changes, because maxima gathered against another reference cannot be compared with
// new readings. The watch keeps its colour until the next update.
void DLevelMonitor::ResetMaxima() {
    maxX = 0.0;
    maxY = 0.0;
    observed.clear();
    SetDlgItemText(IDC_MAXIMUM, QString());
    SetDlgItemText(IDC_MAXIMUM_TIME, QString());
    outOfRangeSeen = false;
    thresholdExceeded = false;
    m_maximum->SetTextColor(Qt::black);
    m_maximumTime->SetTextColor(Qt::black);
}

void DLevelMonitor::EnableAlarmControls(bool enable) {
    // The alarm box itself is left out, since once disabled it could not be ticked again.
    for (int id : {IDC_SET_BASELINE, IDC_BASELINE_X, IDC_BASELINE_Y, IDC_SHOW_VALUES,
                   IDC_SHOW_DELTAS, IDC_THRESHOLD})
        EnableItem(id, enable);
}

// Called at the start of each update, so a typed number counts from the next tick without Enter.
// It changes the members alone; the driver gets them at the next StoreSettings.
void DLevelMonitor::TakeControlValues() {
    ReadDecimals(IDC_DECIMALS, decimals);
    ReadNumber(IDC_THRESHOLD, threshold);
}

// Writes the five settings together, so a change to one also saves a threshold picked up from its
// edit since the last call. OnInitDialog of the next monitor reads them back.
void DLevelMonitor::StoreSettings() {
    if (!m_driver)
        return;
    m_driver->levelMonitorAlarm = alarmOn;
    m_driver->levelMonitorThreshold = threshold;
    m_driver->levelMonitorBaselineX = baselineX;
    m_driver->levelMonitorBaselineY = baselineY;
    m_driver->levelMonitorDisplayDeltas = displayDeltas;
}

// Called for a new maximum and for each out-of-range reading, so the time belongs to the latest
// such event and not to the last update.
void DLevelMonitor::StampObserved() {
    observed = QStringLiteral("Observed %1")
                   .arg(QStringLiteral("(%1)").arg(Clock::CTimeText(Clock::CurrentLocalTime())));
}

void DLevelMonitor::OnAlarm() {
    alarmOn = IsDlgButtonChecked(IDC_ALARM) != 0;
    EnableAlarmControls(alarmOn);
    StoreSettings();
}

void DLevelMonitor::OnShowValues() {
    // The clicked button sets itself; the other one is cleared here so that the two never both
    // appear chosen.
    CheckDlgButton(IDC_SHOW_DELTAS, 0);
    displayDeltas = false;
    ResetMaxima();
    StoreSettings();
}

void DLevelMonitor::OnShowDeltas() {
    CheckDlgButton(IDC_SHOW_VALUES, 0);
    displayDeltas = true;
    ResetMaxima();
    StoreSettings();
}

void DLevelMonitor::OnSetBaseline() {
    if (!m_driver)
        return;
    // A reading that fails keeps the baseline shown and stored as it was.
    double x = 0.0;
    double y = 0.0;
    // The reading goes into locals first, so the members change only once it has succeeded.
    if (!m_driver->CheckLevelDataRange(x, y))
        return;
    baselineX = x;
    baselineY = y;
    QString xText;
    QString yText;
    // Stored in arc seconds, shown in the level unit, hence the same division by 3600 as in
    // Update.
    Units::MakeLevelAngleDisplayString(baselineX / 3600.0, baselineY / 3600.0, &xText, &yText,
                                       decimals);
    SetDlgItemText(IDC_BASELINE_X, QStringLiteral("%1 %2 ").arg(xText, LevelUnitName()));
    if (lineCount >= 3)
        SetDlgItemText(IDC_BASELINE_Y, QStringLiteral("%1 %2 ").arg(yText, LevelUnitName()));
    // The earlier deltas were taken from the old baseline, and a threshold warning may have been
    // too.
    ResetMaxima();
    StoreSettings();
}

void DLevelMonitor::OnDefault() {
    UpdateDataKeepingDecimals(decimals);
    StoreSettings();
}
