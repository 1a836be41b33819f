// The main dialog as the server of the UDP text protocol
// (docs/udp-protocol.md): what remote-control clients may ask and what they
// hear back.
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/moperation.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/trafficlight.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/instancewindows.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QGuiApplication>
#include <QHostInfo>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <memory>

namespace {

// Between the windows of two instances.
constexpr int kInstanceGap = 8;
const QString kProgramKind = QStringLiteral("Vantorel");
const QString kAnnounce = QStringLiteral("ANNOUNCE");
// The longest profile name a selection message carries.
constexpr int kMaxProfileText = 259;
// The longest computer name that can be read; a longer one reads as unknown.
constexpr int kMaxComputerName = 15;

QString NoCommas(QString text) {
    return text.replace(QLatin1Char(','), QLatin1Char('-'));
}

QString ComputerName() {
    const QString name = QHostInfo::localHostName();
    if (name.isEmpty() || name.size() > kMaxComputerName)
        return QStringLiteral("UNKNOWN");
    return name;
}

QString TrafficLightText(int state) {
    switch (state) {
    case TrafficLightStaticCtrl::GreenAdm:
        return QStringLiteral("GREEN-ADM");
    case TrafficLightStaticCtrl::Red:
        return QStringLiteral("RED");
    case TrafficLightStaticCtrl::Yellow:
        return QStringLiteral("YELLOW");
    default:
        return QStringLiteral("GREEN");
    }
}

QString Flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// How long a panel's stop waits for the measurement it stopped to end.
constexpr double kStopEndsWithinSeconds = 5.0;

// Stops what runs and returns once the measurement has ended (or the bound
// has passed): what the panel sent after its stop finds none running.
void StopAndLetEnd(TkrUserBox& box, bool done) {
    const bool measuring = box.IsMeasuring();
    box.Stop(done);
    if (measuring)
        WaitUntil(
            kStopEndsWithinSeconds, [&box] { return !box.IsMeasuring(); }, nullptr);
}

} // namespace

void CVantorelDlg::StartUDPServer() {
    InstanceWindows::Track(*this);
    AddNonClientMessageType(kAnnounce);
    // A panel's stop is heard ahead of whatever else waits to be handled.
    AddUrgentMessage({QStringLiteral("PUSH-BTN"), QStringLiteral("STOP")});
    // Another instance's window open on this computer (its frame in the
    // shared settings) makes this one a further instance, whoever holds the
    // UDP port: a program of another kind may hold it as well.
    const bool furtherInstance = !InstanceWindows::Others().isEmpty();
    if (StartUDPMessageServer(m_app.udpServerPort, m_app.udpBroadcastPort)) {
        SetBroadcastAddress(m_app.udpBroadcastAddress);
    } else {
        // Most often a further instance: the first keeps the port. The
        // operator hears of it once the host has heard the interface is ready
        // (TellUDPPortTaken); a host must not wait on the box.
        m_udpPortTaken = true;
    }
    if (furtherInstance)
        StandApartFromFirstInstance();
}

void CVantorelDlg::StandApartFromFirstInstance() {
    const VXTracker& tracker = *m_app.GetInstrumentObject();
    SetWindowText(QStringLiteral("%1 - %2::%3")
                      .arg(windowTitle(), tracker.GetInstrumentCollection())
                      .arg(tracker.GetInstrumentArrayIndex()));
    // The first instance's window stands where the stored place puts it (or
    // centred); this one leaves the stored place to the first.
    const QString key = QString::fromLatin1(kWindowKey);
    SetPersistKey(QString());
    // The size showing the window would give it.
    adjustSize();
    QRect first(QPoint(), size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (RestoreWindowRect(key))
        first = geometry();
    else if (room.isValid())
        first.moveCenter(room.center());
    // Every instance open keeps its window's frame in the settings: this one
    // opens where its frame hides none of them, not only beside the first.
    // The frame is the platform's where it knows it before the window shows,
    // else the style's title bar above the window.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    winId();
    const QWindow* window = windowHandle();
    QMargins frame = window ? window->frameMargins() : QMargins();
    if (frame.isNull())
        frame = QMargins(0, titleBar, 0, 0);
    const QRect place =
        InstanceWindows::FreePlace(first.marginsAdded(frame), InstanceWindows::Others(), room,
                                   kInstanceGap, titleBar + kInstanceGap);
    setGeometry(place.marginsRemoved(frame));
}

void CVantorelDlg::TellUDPPortTaken() {
    AfxMessageBox(QString::asprintf(qUtf8Printable(Tr("UDP port %d is in use by another program. "
                                                      "Remote controls cannot reach this "
                                                      "instance.")),
                                    int(m_app.udpServerPort)),
                  MB_OK | MB_ICONWARNING);
}

void CVantorelDlg::BroadcastAnnounce() {
    TkrUserBox& box = *m_app.GetTrackerService();
    const VXTracker& tracker = *m_app.GetInstrumentObject();
    const QString instrument = QStringLiteral("%1 %2::%3")
                                   .arg(box.GetTrackerName(), tracker.GetInstrumentCollection())
                                   .arg(tracker.GetInstrumentArrayIndex());
    BroadcastMessage({kAnnounce, kProgramKind, NoCommas(instrument), NoCommas(ComputerName()),
                      QString::number(GetServerPort())});
}

void CVantorelDlg::SendProcessStatus() {
    if (!m_processFlag) {
        SendMessageToClients({QStringLiteral("PROCESS-STOPPED")});
        SendMessageToClients({QStringLiteral("IS-SENDING-UPDATES"), Flag(false)});
        SendMessageToClients({QStringLiteral("IS-MEASURING"), Flag(false)});
        return;
    }
    // The store hands out a copy of the operation.
    const std::unique_ptr<MOperation> operation(m_app.GetProfileStore()->GetCurrentOperation());
    SendMessageToClients({QStringLiteral("PROCESS-STARTED")});
    SendMessageToClients(
        {QStringLiteral("IS-SENDING-UPDATES"), Flag(operation && operation->SendUpdates())});
    SendMessageToClients(
        {QStringLiteral("IS-MEASURING"), Flag(m_app.GetTrackerService()->IsMeasuring())});
}

void CVantorelDlg::SendCurrentSelections() {
    if (!m_selectionsEnabled || !IsUDPMessageServerRunning())
        return;
    const int item = ComboGetCurSel(IDC_PROFILE_LIST);
    const QString profile =
        item < 0 ? QString() : ComboGetLBText(IDC_PROFILE_LIST, item).left(kMaxProfileText);
    SendMessageToClients({QStringLiteral("CUR-MEAS-PROFILE"), profile});
    SendMessageToClients(
        {QStringLiteral("CUR-TARGET-QS"),
         QStringLiteral("T%1").arg(m_app.GetInstrumentObject()->GetTargetQuickSelect())});
    SendMessageToClients(
        {QStringLiteral("CUR-TRAFFIC-LIGHT"), TrafficLightText(m_trafficLight->GetState())});
    SendMessageToClients(
        {QStringLiteral("CUR-OBS-NAMES"), GetCollectionName(), GetGroupName(), GetTargetName()});
}

void CVantorelDlg::RefreshStatus() {
    m_trafficLight->update();
    SendCurrentSelections();
}

void CVantorelDlg::OnProcessStarted() {
    m_processFlag = true;
    SendProcessStatus();
}

void CVantorelDlg::OnProcessStopped() {
    m_processFlag = false;
    SendProcessStatus();
}

void CVantorelDlg::HandleRemoteMessage(const QStringList& fields) {
    const QString& kind = fields.first();
    const qsizetype count = fields.size();
    VXTracker& tracker = *m_app.GetInstrumentObject();
    if (kind == kAnnounce && count >= 3 && fields[1] != kProgramKind) {
        // A program looking for servers hears this one and nothing more.
        SetMessageHandled();
        BroadcastAnnounce();
        return;
    }
    if (kind == QStringLiteral("PUSH-BTN") && count == 2) {
        HandlePushButton(fields[1]);
    } else if (kind == QStringLiteral("SET-OBS-NAMES") && count == 4) {
        SetObservationNames(fields[1], fields[2], fields[3]);
    } else if (count == 1) {
        if (kind == QStringLiteral("ACTIVATE-NEXT-QUICK-SELECT")) {
            if (Units::toolBarModeOn)
                tracker.RequestNextToolbarQuickSelect();
            else
                tracker.ActivateNextProfileQuickSelect();
        } else if (kind == QStringLiteral("ACTIVATE-NEXT-TARGET-QS")) {
            tracker.ActivateNextTargetQuickSelect();
        } else if (kind == QStringLiteral("INCREMENT-GROUP")) {
            IncrementGroupName();
        } else if (kind == QStringLiteral("INCREMENT-TARGET")) {
            IncrementTargetName(1);
        } else if (kind == QStringLiteral("DELETE-LAST-TARGET")) {
            // A remote has no one to confirm: the host's point goes at once.
            TkrUserBox& box = *m_app.GetTrackerService();
            const bool confirmationOff = box.GetDeletePtConfirmationOff();
            box.SetDeletePtConfirmationOff(true);
            DeleteLastPoint();
            box.SetDeletePtConfirmationOff(confirmationOff);
        }
    }
    SetMessageHandled();
    SendCurrentSelections();
    SendProcessStatus();
}

void CVantorelDlg::HandlePushButton(const QString& button) {
    TkrUserBox& box = *m_app.GetTrackerService();
    VXTracker& tracker = *m_app.GetInstrumentObject();
    if (button == QStringLiteral("MEAS")) {
        if (!box.IsMeasuring()) {
            // The panel commands the measurement from inside it: its stop,
            // its navigation, its next "MEAS".
            HandleMessagesMeanwhile();
            tracker.StartMeasurement();
        } else if (box.ActiveProcessIsPaused()) {
            box.ResumeProcess();
        } else {
            const std::unique_ptr<MOperation> operation(
                m_app.GetProfileStore()->GetCurrentOperation());
            if (operation && operation->SendUpdates() && box.ValidDist()) {
                tracker.SetSendMeasWithUpdate(true);
            } else {
                // What the panel sends next finds the measurement ended.
                EndMessagesMeanwhile();
                StopAndLetEnd(box, true);
            }
        }
    } else if (button == QStringLiteral("ADM-RESET")) {
        box.ADMResetHere();
    } else if (button == QStringLiteral("REMOTE-HOME")) {
        if (box.IsARemoteHomeSet())
            box.GoRemote();
        else
            box.Home(0.0);
    } else if (button == QStringLiteral("STOP")) {
        EndMessagesMeanwhile();
        StopAndLetEnd(box, false);
    } else if (button == QStringLiteral("NAVIGATE-PREV")) {
        tracker.InspectionNavigation(VXIPInspectionNavigation::previous);
    } else if (button == QStringLiteral("NAVIGATE-NEXT")) {
        tracker.InspectionNavigation(VXIPInspectionNavigation::next);
    }
}

void CVantorelDlg::SetObservationNames(const QString& collection, const QString& group,
                                       const QString& target) {
    SetDlgItemText(IDC_COLLECTION, collection);
    VXTracker& tracker = *m_app.GetInstrumentObject();
    tracker.OnCGTargetNameChanged();
    SendCurrentSelections();
    SetGroupName(group);
    SetTargetName(target);
    tracker.SetObservationNames(collection, group, target);
}
