/*
 * Connects the total-station driver to a message window: driver work is run from message handlers
 * and from timers, and an application-wide event filter tracks the jog keys. The constructor ties
 * three messages to driver calls, and StartTimers sets the first delay of each polling timer. From
 * then on OnTimer treats each tick as a single shot and sets the next delay itself, according to
 * whether the driver is measuring. StopTimers must run while the driver still counts as started.
 */
#include "kestrane/drivers/totalstation/ruvavtotalstationwindowsmessenger.h"

#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

constexpr UINT kJogHeldMs = 120;
// Used after a tick that finds the driver busy; kJogHeldMs follows a tick that called JogPass,
// whether or not a key is down.
constexpr UINT kJogIdleMs = 1000;
constexpr UINT kWeatherMs = 10000;
constexpr UINT kBatteryMs = 45000;
constexpr UINT kPrismMs = 20000;

} // namespace

JogKeys::JogKeys() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

JogKeys::~JogKeys() {
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool JogKeys::eventFilter(QObject* watched, QEvent* event) {
    // One flag serves both cases: a press stores true and a release false. Storing rather than
    // toggling keeps the state right when Qt shows the same key event to the filter again for a
    // parent widget.
    const bool press = event->type() == QEvent::KeyPress;
    if (press || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A held key repeats as release and press pairs; only the real ones count.
        if (!key->isAutoRepeat()) {
            switch (key->key()) {
            case Qt::Key_Shift:
                shift = press;
                break;
            case Qt::Key_Control:
                ctrl = press;
                break;
            case Qt::Key_Left:
                left = press;
                break;
            case Qt::Key_Up:
                up = press;
                break;
            case Qt::Key_Right:
                right = press;
                break;
            case Qt::Key_Down:
                down = press;
                break;
            default:
                break;
            }
        }
    }
    // The base filter lets the event through, so the widgets still receive the keys.
    return QObject::eventFilter(watched, event);
}

// The handlers keep this window's pointer and use m_driver unchecked, so the driver must not be
// null and must outlive the window.
RuvavTotalStationWindowsMessenger::RuvavTotalStationWindowsMessenger(
    RuvavTotalStationLowLevel* driver)
    : MessengerWindow(QStringLiteral("RuvavTotalStationWindowsMessengerWnd")), m_driver(driver) {
    OnMessage(kFlushPoints, [this](WPARAM, LPARAM) {
        m_driver->FlushDataSet(true);
        m_driver->dataReady.Clear();
        return LRESULT(0);
    });
    OnMessage(kMatchReflector, [this](WPARAM, LPARAM) {
        m_driver->SetActiveTargetToMatchActiveReflector(true);
        return LRESULT(0);
    });
    OnMessage(kSendPosition, [this](WPARAM, LPARAM) {
        // The current observation is dereferenced, so it has to exist before this message is
        // handled.
        m_driver->SendPosUpdate(*m_driver->currentObservation, true, false);
        return LRESULT(0);
    });
}

void RuvavTotalStationWindowsMessenger::StartTimers() {
    SetTimer(RuvavTotalStationLowLevel::kBatteryTimer, 5000);
    SetTimer(RuvavTotalStationLowLevel::kWeatherTimer, 10000);
    SetTimer(RuvavTotalStationLowLevel::kJogTimer, 1000);
    SetTimer(RuvavTotalStationLowLevel::kPrismTimer, 20000);
}

void RuvavTotalStationWindowsMessenger::StopTimers() {
    // Once status.started is false this does nothing, so call it before that flag is cleared.
    if (!m_driver->status.started)
        return;
    KillTimer(RuvavTotalStationLowLevel::kBatteryTimer);
    KillTimer(RuvavTotalStationLowLevel::kWeatherTimer);
    KillTimer(RuvavTotalStationLowLevel::kJogTimer);
    KillTimer(RuvavTotalStationLowLevel::kPrismTimer);
}

void RuvavTotalStationWindowsMessenger::OnTimer(UINT_PTR id) {
    // Stopping the timer first prevents further ticks of it from piling up while a slow station
    // call runs; the cases below set it again.
    KillTimer(id);
    const bool idle = m_driver->measuringState == RuvavTotalStationLowLevel::stateIdle;
    switch (id) {
    case RuvavTotalStationLowLevel::kJogTimer:
        if (!idle) {
            SetTimer(id, kJogIdleMs);
            break;
        }
        m_driver->JogPass();
        SetTimer(id, kJogHeldMs);
        break;
    case RuvavTotalStationLowLevel::kWeatherTimer:
        // With another weather source the timer is not set again, so this poll ends until
        // StartTimers or another SetTimer call.
        if (m_driver->weatherSource != TrackerLowLevel::weatherInternal)
            break;
        if (idle)
            m_driver->ReadInternalWeather();
        SetTimer(id, kWeatherMs);
        break;
    case RuvavTotalStationLowLevel::kBatteryTimer:
        if (idle)
            m_driver->ReadBattery();
        SetTimer(id, kBatteryMs);
        break;
    case RuvavTotalStationLowLevel::kPrismTimer:
        if (idle)
            m_driver->PollActiveReflector();
        SetTimer(id, kPrismMs);
        break;
    // Not set again here: a further step needs a new SetTimer call from elsewhere.
    case RuvavTotalStationLowLevel::kStreamTimer:
        m_driver->StreamStep();
        break;
    default:
        MessengerWindow::OnTimer(id);
        break;
    }
}
