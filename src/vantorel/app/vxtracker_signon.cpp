// The connection to the host and the sign-on.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/msinglept.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/dvxconnection.h"
#include "vantorel/app/signoncodes.h"
#include "vantorel/app/vxtracker.h"

// Brings up the link to the host and holds the start back until the host has acknowledged the
// sign-on. ConnectAndSignOn takes the address from the command line or, through PopConnectionDlg,
// from the operator, connects, and then waits on m_waitingForSignOn. OnSignOnAcknowledged clears
// that flag once tracker type and host code are stored; criticalNetError clears it too, but marks
// the link as lost first. The tracker box is set up from the stored values, so that part has to
// stay behind the wait.
bool VXTracker::PopConnectionDlg() {
    DVXConnection dialog;
    dialog.hostAddress = m_hostAddress;
    dialog.instrumentName = m_instrumentName;
    dialog.port = m_port;
    // Cancel leaves address, name and port as they were, and no option reaches the application.
    if (dialog.DoModal() != IDOK)
        return false;
    m_hostAddress = dialog.hostAddress;
    m_instrumentName = dialog.instrumentName;
    m_port = dialog.port;
    if (VantorelAppLink* app = VantorelApp::Link())
        app->SetConnectionOptions(dialog.newStation, dialog.newJob, dialog.restoreAllDefaults,
                                  dialog.runWithoutHardware);
    return true;
}

bool VXTracker::ConnectAndSignOn() {
    TkrUserBox* box = VantorelApp::TrackerService();
    const auto fail = [] {
        PostQuitMessage(0);
        return false;
    };
    if (!box)
        return fail();
    for (;;) {
        CmdLineSocket& commandLine = GetCmdLineSocket();
        // With the link flag set no dialog appears, not even on a retry: the command line's
        // address is tried again. Without it, Yes after a failed connection reopens the dialog
        // with the values entered last, since PopConnectionDlg stored them.
        if (commandLine.GetLinkFlag()) {
            m_hostAddress = commandLine.GetHostAddress();
            m_port = commandLine.GetHostPort();
            if (!commandLine.GetInstrumentName().isEmpty())
                m_instrumentName = commandLine.GetInstrumentName();
        } else if (!PopConnectionDlg()) {
            return fail();
        }
        if (!ConnectToVX()) {
            // No is the default, so a start without an operator ends here.
            if (AfxMessageBox(Tr("Could not connect to Vexlar.  Try Again?"),
                              MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2) == IDYES)
                continue;
            return fail();
        }
        if (!ActivateInstQuickSock()) {
            AfxMessageBox(Tr("Could not connect socket to Vexlar."), MB_OK | MB_ICONERROR);
            return fail();
        }
        box->WaitForProcessDoneOrUserStop(&m_waitingForSignOn, Tr("Connecting To VX"),
                                          Tr("Waiting For SignOn Acknowledgment..."), QString());
        // A handled acknowledgement counts even when a refusal's quit message
        // closed the wait's window first.
        if (m_waitingForSignOn || m_signOnLinkLost) {
            AppLog::Warning(m_signOnLinkLost
                                ? QStringLiteral("The host link was lost before the sign-on")
                                : QStringLiteral("The sign-on wait was stopped"));
            // No quit message is posted on this path, unlike the fail() returns; the caller gets
            // only false.
            return false;
        }
        if (!box->CheckSystemRequirements(m_trackerType))
            return fail();
        const bool typeSet = box->SetTrackerType(m_trackerType);
        // The name is read after SetTrackerType and before a Mitutoyo name can replace it, so that
        // replacement doesn't change the file: a tracker named X gives VX_X_TkrSettings.bin.
        m_settingsFileName = QStringLiteral("VX_%1_TkrSettings.bin").arg(box->GetTrackerName());
        if (GetInstrumentFullName().contains(QStringLiteral("Mitutoyo"))) {
            const QString name = MitutoyoTrackerName(m_hostCode);
            if (!name.isEmpty())
                box->SetTrackerName(name);
        }
        if (TrackerTraits(m_trackerType).signOnSamplesOnController)
            m_autoMeas->sampleOnController.SetValue(1);
        return typeSet;
    }
}

void VXTracker::OnSignOnAcknowledged(CObject* packet) {
    const auto* ack = DynamicDowncast<VXIPSignOnAcknowledged>(packet);
    if (!ack)
        return;
    // The program signs on once a run: a later acknowledgement is answered,
    // and the type, the code and the driver of the first stay.
    if (m_signedOn) {
        AppLog::Warning(QStringLiteral("A second sign-on acknowledgement (host code %1) is "
                                       "answered; the program stays signed on with host code %2")
                            .arg(ack->code)
                            .arg(m_hostCode));
        AnswerSignOn();
        return;
    }
    // Set before the message box below can open, because its modal loop still dispatches messages:
    // an acknowledgement handled during it takes the branch above instead of replacing type and
    // code.
    m_signedOn = true;
    m_hostCode = ack->code;
    const SignOnDecision decision = DecodeSignOnCode(ack->code);
    m_trackerType = decision.trackerType;
    AppLog::Info(QStringLiteral("Signed on with host code %1: tracker type %2")
                     .arg(ack->code)
                     .arg(m_trackerType));
    if (decision.refusal != SignOnRefusal::None) {
        DisconnectFromVX();
        AfxMessageBox(SignOnRefusalText(decision.refusal), MB_OK | MB_ICONSTOP);
        PostQuitMessage(0);
    }
    // The base part keeps the acknowledgement's number and texts.
    AnswerSignOn();
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->ShowSignOn(
            GetSignOnText2(),
            QStringLiteral("%1::%2").arg(GetInstrumentCollection()).arg(GetInstrumentArrayIndex()));
    // Cleared last, because ConnectAndSignOn goes on to read m_trackerType and m_hostCode once the
    // wait is over.
    m_waitingForSignOn = false;
}

// Sends the same two flag values for a first and for a repeated acknowledgement, without touching
// the stored sign-on state.
void VXTracker::AnswerSignOn() {
    VXIPFlags flags;
    flags.flag1 = 5;
    flags.flag2 = 1;
    GetQuickSock()->SendPacket(flags);
}

void VXTracker::criticalNetError(const QString& text) {
    VXInstBase::criticalNetError(text);
    // Only a loss during the sign-on wait is marked; once the flag is cleared, later errors get
    // just the base handling.
    if (m_waitingForSignOn) {
        m_signOnLinkLost = true;
        m_waitingForSignOn = false;
    }
}
