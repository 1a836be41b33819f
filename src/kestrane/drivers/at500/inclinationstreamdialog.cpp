#include "kestrane/drivers/at500/inclinationstreamdialog.h"

#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"

#include <QTimer>

bool InclinationStreamDialog::updating = false;

InclinationStreamDialog::InclinationStreamDialog(RuvavLMFAT500LowLevel* driver,
                                                 ModelessDialogTracker& tracker, QWidget* parent)
    : WatchWindow(IDD, QString(), QStringLiteral("Inclination Value Stream"), &tracker, parent),
      m_driver(driver), m_timer(new QTimer(this)) {
    addStatic(IDC_TIME, QString(), Place{0, 0});
    addStatic(IDC_WORKING_RANGE, QString(), Place{0, 1});
    addStatic(IDC_VALID_RANGE, QString(), Place{0, 2});
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(kUpdateTimer); });
}

InclinationStreamDialog* InclinationStreamDialog::OpenModeless(RuvavLMFAT500LowLevel* driver) {
    auto* window = new InclinationStreamDialog(driver, driver->m_BubbleDlgTracker);
    window->ShowModeless();
    return window;
}

bool InclinationStreamDialog::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this, {.icon = true, .translate = false, .topmost = false});
    SetUpWatch(400, 300, 2);
    m_driver->EnableInclinationStream(true);
    m_timer->start(kUpdatePeriod);
    return true;
}

void InclinationStreamDialog::OnCancel() {
    DestroyWindow();
}

void InclinationStreamDialog::PostNcDestroy() {
    // Closed through the driver's tracker, the driver may be going and is
    // left alone.
    if (GetTracker() && m_driver)
        m_driver->EnableInclinationStream(false);
    m_timer->stop();
    m_driver = nullptr;
    ReleaseModeless();
}

void InclinationStreamDialog::OnTimer(UINT_PTR id) {
    if (id != kUpdateTimer || !m_driver)
        return;
    if (m_driver->IsTrackerBusy() && m_driver->m_Status.started)
        return;
    m_driver->abortFlag = false;
    if (updating)
        return;
    {
        const FlagGuard guard(updating);
        UpdateData(true);
        ShowValues();
    }
    Paint();
}

int InclinationStreamDialog::UpdatePeriod() const {
    return m_timer->isActive() ? m_timer->interval() : 0;
}

COLORREF InclinationStreamDialog::RangeColour(bool inWorkingRange, bool inValidRange) {
    if (inWorkingRange && inValidRange)
        return kGreen;
    if (inWorkingRange || inValidRange)
        return kRed;
    return kYellow;
}

void InclinationStreamDialog::ShowValues() {
    double l = 0.0;
    double t = 0.0;
    double date = 0.0;
    bool inWorkingRange = false;
    bool inValidRange = false;
    m_driver->GetInclinationStreamValues(l, t, date, inWorkingRange, inValidRange);
    SetLine(0, QStringLiteral("L Value: %1").arg(QString::asprintf("%f", l)));
    SetLine(1, QStringLiteral("T Value: %1").arg(QString::asprintf("%f", t)));
    lmf::SYSTEMTIME time;
    OleDateToSystemTime(date, time);
    // Minutes and seconds in two digits, so that 18:02:56 does not read 18:2:56.
    SetDlgItemText(IDC_TIME,
                   QString::asprintf("%d.%d.%d %d:%02d:%02d:%d", time.wDay, time.wMonth, time.wYear,
                                     time.wHour, time.wMinute, time.wSecond, time.wMilliseconds));
    SetDlgItemText(IDC_WORKING_RANGE, inWorkingRange ? QStringLiteral("In Working Range")
                                                     : QStringLiteral("NOT In Working Range"));
    SetDlgItemText(IDC_VALID_RANGE, inValidRange ? QStringLiteral("In Valid Range")
                                                 : QStringLiteral("NOT In Valid Range"));
    m_watch->SetBkColor(RangeColour(inWorkingRange, inValidRange));
}
