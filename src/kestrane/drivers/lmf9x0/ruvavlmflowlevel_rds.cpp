// How the AT960/930 hands the tracker to a line scanner through the scanner
// service and takes it back, and how the scanner's points reach the host as
// clouds or stripes.
#include "framework/clock.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/lmf9x0/rdscodec.h"
#include "kestrane/drivers/lmf9x0/rdswindowsmessenger.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/trackerdialogs/drdsscannerprofiles.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoprogress.h"
#include "ulvo/vectorarray.h"

using namespace lmf;

namespace {

// Limits each wait for the service to 10 seconds, both for the connection and for the
// disconnection. The steps below only set how often the state is looked at.
constexpr quint32 kRdsWaitMs = 10000;
constexpr double kRdsConnectionStep = 0.01; // seconds
constexpr double kRdsDisconnectStep = 0.1;  // seconds
constexpr double kToolBarPause = 0.5;       // seconds
constexpr double kRequestFailurePause = 3.5;
constexpr double kMetresToInches = 39.37007874015748;
constexpr double kMillimetresPerInch = 25.4;
// DeliverScanCloud sends the scanner's position with every second successful delivery.
constexpr int kHandOffsPerPositionUpdate = 2;
// The index of the inch in Units::UnitToMeters, used to bring the filter's distance into the
// points' unit.
constexpr int kInchUnit = 1;
constexpr UINT kConfigurationBox = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
constexpr UINT kNoConnectionBox = MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST;

// A scanner point of the service's frame (millimetres) in the host's (inches).
VXIPCloudBlockPt HostPoint(const RdsCodec::ScanPoint& point) {
    // The axes are turned by a quarter about z as well as scaled: (25.4, 50.8, 76.2) millimetres
    // become (2, -1, 3) inches.
    return {point.y / kMillimetresPerInch, -point.x / kMillimetresPerInch,
            point.z / kMillimetresPerInch};
}

} // namespace

// ---- The link --------------------------------------------------------------------------------

void RuvavLMFLowLevel::WaitForRdsConnection() {
    // The wait ends when the service is no longer busy, when the scanner is active or after
    // kRdsWaitMs. It returns no reason, so the caller has to look at scannerActive itself.
    const quint32 start = Clock::GetTickCount();
    while (rdsMessenger && rdsMessenger->serviceBusy && !scannerActive &&
           Clock::GetTickCount() - start < kRdsWaitMs)
        Delay(kRdsConnectionStep, 1);
}

bool RuvavLMFLowLevel::ConnectToRds() {
    UlvoProgress progress(Tr("Connecting to RDS"), 0, 1);
    progress.Start(Tr("Connecting to RDS"));
    progress.SetMsg(Tr("Please Wait..."));
    // The old messenger is destroyed before the new one is built. The assignment alone would
    // construct the new one first, and two would exist for a moment.
    rdsMessenger.reset();
    rdsMessenger = std::make_unique<RDSWindowsMessenger>(this);
    if (!rdsMessenger->CreateMessengerWindow()) {
        progress.Kill();
        AfxMessageBox(
            Tr("Critical Error.\nCould not start RDS Message Window.\n\nPlease try again."),
            MB_ICONERROR);
        return false;
    }
    WaitForRdsConnection();
    progress.SetMsg(Tr("Configuring RDS connection..."));
    // A refused connection counts as a wrong configuration only when the service is not busy. A
    // busy service gets the second wait below instead of the box.
    if (!rdsMessenger->ConnectToTracker(startParams->address.GetAsString()) &&
        !rdsMessenger->serviceBusy) {
        progress.Kill();
        MessageBox(Tr("RDS is not configured to run the tracker.\n\nGo to RDS Control Panel and "
                      "set the Connection to Laser Tracker, and then press OK."),
                   Tr("RDS Configuration"), kConfigurationBox);
        UlvoProgress scanner(Tr("Connecting to Scanner"), 0, 1);
        scanner.Start(Tr("Connecting to Scanner"));
        scanner.SetMsg(Tr("Please Wait..."));
        scanner.Kill();
    }
    const int major = rdsMessenger->GetRdsMajorVersion();
    // Versions 1 to 5 bring up the box, 6 does not, and neither does a number below 1. The box is
    // only a notice: the connection attempt goes on after it.
    if (major >= 1 && major <= 5) {
        progress.Kill();
        MessageBox(
            QString::asprintf(
                qUtf8Printable(Tr("RDS version %s is installed.\n\nRDS requires v6 or greater "
                                  "for the v6 sdk version\nthis interface is now built with "
                                  "to run properly.")),
                qUtf8Printable(rdsMessenger->rdsVersion)),
            Tr("RDS Configuration"), kConfigurationBox);
    }
    WaitForRdsConnection();
    progress.Kill();
    // The scanner's state decides, not the answer of ConnectToTracker, so a link that came up
    // during the last wait counts as a success.
    return scannerActive;
}

void RuvavLMFLowLevel::StartSwitchProgress(UlvoProgress& progress, const char* title,
                                           const char* heading) {
    // The heading goes to the progress window and the title to the tool bar. Both are translated
    // here, so callers pass the untranslated text.
    progress.Start(Tr(heading));
    progress.SetMsg(Tr("Please Wait..."));
    if (Units::toolBarModeOn) {
        OnSetVXIRCBeamStateWaiting();
        UpdateVXIRCStatusErrorMsg(Tr(title), true);
    }
}

bool RuvavLMFLowLevel::SwitchLmfToRds() {
    if (scannerActive)
        return true;
    // A second call during a switch is turned away. The same flag makes ADMGoToSearchLock and
    // ADMSearchLock refuse while the tracker changes hands.
    if (!rdsAutoSwitching || lmfRdsSwitching)
        return false;
    lmfRdsSwitching = true;
    UlvoProgress progress(Tr("Connecting to RDS"), 0, 1);
    StartSwitchProgress(progress, "Connecting to RDS", "Disconnecting from LMF");
    bool switched = false;
    bool trackerLetGo = false;
    // The tracker must be let go before the scanner can take it. If it cannot be, no connection is
    // tried and there is nothing to take back.
    if (TerminateTracker()) {
        trackerLetGo = true;
        m_Status.started = false;
        progress.Kill();
        if (ConnectToRds()) {
            m_Status.validDistance = rdsMessenger->GetMeasurementStatus();
            if (Units::toolBarModeOn) {
                Delay(kToolBarPause, 1);
                ResetStatusPollCount();
            }
            UpdateBeamState();
            switched = true;
        }
    }
    progress.Kill();
    // Must be cleared before the way back below, because SwitchRdsToLmf returns false at once
    // while this flag is set.
    lmfRdsSwitching = false;
    if (trackerLetGo && !switched)
        ReturnToTrackerAfterFailedSwitch();
    return switched;
}

void RuvavLMFLowLevel::ReturnToTrackerAfterFailedSwitch() {
    // The scanner never took the tracker: its half-made link goes, and the
    // tracker, let go for it, is taken back the way a scanner hands it back.
    if (rdsMessenger)
        rdsMessenger->Disconnect();
    const QString title = Tr("Connecting to RDS Failed");
    const QString reason = Tr("The scanner could not be connected through RDS; the tracker is "
                              "used through LMF again.");
    SetPromptText(title);
    SetStatusText(reason);
    UpdateVXIRCStatusErrorMsg(reason, true);
    OnReportDataAvailable({title, reason});
    SwitchRdsToLmf();
}

bool RuvavLMFLowLevel::SwitchRdsToLmf() {
    // Already with the tracker, so there is nothing to do. After a failed switch to the scanner
    // started is false, which lets the call from ReturnToTrackerAfterFailedSwitch past this test.
    if (m_Status.started && !scannerActive)
        return true;
    if (!rdsAutoSwitching || lmfRdsSwitching)
        return false;
    lmfRdsSwitching = true;
    returningToLmf = true;
    UlvoProgress progress(Tr("Disconnecting from RDS"), 0, 1);
    StartSwitchProgress(progress, "Disconnecting from RDS", "Disconnecting from RDS");
    if (scannerActive) {
        if (rdsMessenger)
            rdsMessenger->Disconnect();
        const quint32 start = Clock::GetTickCount();
        // Disconnect only asks for the release. The loop then waits, for up to 10 seconds, until
        // scannerActive is cleared elsewhere.
        while (scannerActive && Clock::GetTickCount() - start < kRdsWaitMs)
            Delay(kRdsDisconnectStep, 1);
        // A service that never confirms leaves the tracker to the driver.
        scannerActive = false;
        // An empty cloud sent with autoIncrementCloudName closes the scan, as in FlushScanData.
        // The regular deliveries pass false there.
        VXIPCloud closing;
        OnScannerMeasurementForVX(closing, autoIncrementCloudName);
    }
    progress.Kill();
    const bool started = StartTracker();
    if (started) {
        Unguarded("SwitchRdsToLmf", [this] {
            // With a value other than 0 the distance flag and the beam state stay as StartTracker
            // left them. The switch still counts as a success, since only started is returned.
            if (lmfTracker->Measurement()->Status()->Value() != 0)
                return true;
            m_Status.validDistance = true;
            if (Units::toolBarModeOn) {
                Delay(kToolBarPause, 1);
                ResetStatusPollCount();
            }
            UpdateBeamState();
            return true;
        });
    }
    lmfRdsSwitching = false;
    returningToLmf = false;
    return started;
}

bool RuvavLMFLowLevel::SwitchToLMF() {
    if (m_Status.started && !scannerActive) {
        rdsAutoSwitching = false;
        return true;
    }
    // An explicit request opens the permission for this one switch. Afterwards automatic switching
    // is off, even if it was on before the call.
    rdsAutoSwitching = true;
    const bool switched = SwitchRdsToLmf();
    rdsAutoSwitching = false;
    return switched;
}

bool RuvavLMFLowLevel::SwitchToRDS() {
    if (scannerActive) {
        rdsAutoSwitching = false;
        return true;
    }
    // The permission has to last for the whole call, because the way back after a failed switch
    // goes through SwitchRdsToLmf, which asks for it too.
    rdsAutoSwitching = true;
    const bool switched = SwitchLmfToRds();
    rdsAutoSwitching = false;
    return switched;
}

bool RuvavLMFLowLevel::ToggleLMFRDSAutoSwitching(bool on) {
    rdsAutoSwitching = on;
    return true;
}

// ---- Scanner operations ----------------------------------------------------------------------

void RuvavLMFLowLevel::ReportRdsRequestFailure(const char* text) {
    const QString failure = Tr(text);
    SetPromptText(failure);
    UpdateVXIRCStatusErrorMsg(failure, true);
    // Holds the caller for 3.5 seconds after the texts are set; only then does the report go to
    // the host.
    Delay(kRequestFailurePause, 1);
    OnReportDataAvailable({failure});
}

bool RuvavLMFLowLevel::RdsPositionToTarget(const Vector& xyz) {
    if (rdsMessenger && rdsMessenger->PositionToTarget(xyz))
        return true;
    ReportRdsRequestFailure("RDS PositionToTarget Failed");
    return false;
}

bool RuvavLMFLowLevel::ScannerOperationAllowed() {
    if (!scannerActive || !rdsMessenger)
        return false;
    // An active scanner link is not enough: the active reflector must also be of the area scanner
    // type.
    Reflector active;
    GetActiveReflector(active);
    return active.reflectorType == kAreaScannerType;
}

bool RuvavLMFLowLevel::RunScannerOperation(const std::function<bool()>& request,
                                           const char* failure) {
    // A call that is not allowed returns false without a report. Only a request that was sent and
    // refused is reported, with its pause.
    if (!ScannerOperationAllowed())
        return false;
    if (request())
        return true;
    ReportRdsRequestFailure(failure);
    return false;
}

bool RuvavLMFLowLevel::SetScannerProfile(const QString& profile) {
    // Only white space at the end is cut: " Fine  " becomes " Fine". A name made of blanks alone
    // becomes empty and is still sent.
    qsizetype end = profile.size();
    while (end > 0 && profile.at(end - 1).isSpace())
        --end;
    // The lambda uses rdsMessenger without a test because RunScannerOperation calls it only after
    // ScannerOperationAllowed has found the messenger.
    return RunScannerOperation([&] { return rdsMessenger->SetScanningProfile(profile.left(end)); },
                               "RDS SetScanningProfile Failed");
}

bool RuvavLMFLowLevel::StartScannerMeasurement() {
    return RunScannerOperation([this] { return rdsMessenger->StartMeasurement(); },
                               "RDS StartMeasurement Failed");
}

bool RuvavLMFLowLevel::StopScannerMeasurement() {
    return RunScannerOperation([this] { return rdsMessenger->StopMeasurement(); },
                               "RDS StopMeasurement Failed");
}

bool RuvavLMFLowLevel::SetWRTLChannel(int channel) {
    // The channel needs only the active link, not an area scanner as the active reflector. A
    // refusal by the messenger is returned without a report.
    if (!scannerActive || !rdsMessenger)
        return false;
    return rdsMessenger->SetWrtlChannel(channel);
}

void RuvavLMFLowLevel::ShowRDSCommands() {
    if (scannerActive && rdsMessenger) {
        // This only asks for the profiles; no dialog opens from here. ShowScannerProfileCommands
        // opens it once it is given the list.
        rdsMessenger->GetScanningProfiles();
        return;
    }
    MessageBox(Tr("The available RDS commands are retrieved from RDS for the specific active "
                  "scanner.\n\nYou must be locked onto a Ruvav Scanner, and RDS must be active, in "
                  "order to get the available commands."),
               Tr("No RDS Connection"), kNoConnectionBox);
}

QStringList RuvavLMFLowLevel::ScannerProfileCommands(const QStringList& profiles) {
    QStringList commands;
    // A profile named "Fine" becomes "Set Scan Profile Fine". The three fixed commands follow the
    // profiles, so they keep their order at the end of the list.
    for (const QString& profile : profiles)
        commands.append(QStringLiteral("Set Scan Profile ") + profile);
    commands << QStringLiteral("Get Reflector Position") << QStringLiteral("Start Scan")
             << QStringLiteral("Stop Scan");
    return commands;
}

void RuvavLMFLowLevel::ShowScannerProfileCommands(const QStringList& profiles) {
    // Without a profile no dialog opens, not even for the three fixed commands.
    if (profiles.isEmpty())
        return;
    DRDSScannerProfiles dlg(this);
    dlg.commands = ScannerProfileCommands(profiles);
    DlgFontCode::PreModalWithFont(&dlg);
    dlg.DoModal();
}

// ---- Points and poses ------------------------------------------------------------------------

void RuvavLMFLowLevel::DeliverRdsSingleMeasurement(const TkrData& record) {
    // Cleared before, so the host gets this one record alone, and cleared again afterwards, so
    // that the record is not delivered a second time.
    dataReady.Clear();
    dataReady.AddPt(record);
    OnDataReady();
    dataReady.Clear();
}

void RuvavLMFLowLevel::AddScanPoint(const VXIPCloudBlockPt& point) {
    // DeliverScanCloud hands over and clears the cloud under the same lock, so a point goes either
    // into that delivery or into the next one.
    CriticalSectionLock lock(bufferLock);
    cloud->AddPoint(point);
}

void RuvavLMFLowLevel::AddScanStripe() {
    stripeCloud->AddStripe();
}

void RuvavLMFLowLevel::AddStripePoint(const VXIPCloudBlockPt& point) {
    CriticalSectionLock lock(bufferLock);
    stripeCloud->AddPoint(point);
}

void RuvavLMFLowLevel::AddScannerPoints(const char* records, int count, const Transform& pose) {
    // A decimation below 1 takes every point; the stored value stays.
    const std::vector<RdsCodec::ScanPoint> taken =
        RdsCodec::ReadFinitePoints(records, count, LineScanThinningFactor);
    // Without stripes the points go straight into the cloud, and the pose is not used.
    if (!stripeMode) {
        for (const RdsCodec::ScanPoint& point : taken)
            AddScanPoint(HostPoint(point));
        return;
    }
    // The stripe is opened before its points are added. It is opened even when no point was taken,
    // so it counts in DeliverScanCloud.
    AddScanStripe();
    if (!LineScanMinAngleFilter) {
        for (const RdsCodec::ScanPoint& point : taken)
            AddStripePoint(HostPoint(point));
    } else {
        VectorArray points;
        for (const RdsCodec::ScanPoint& scanned : taken) {
            const VXIPCloudBlockPt point = HostPoint(scanned);
            points.Add(Vector(point.x, point.y, point.z));
        }
        // The points are already in inches, so the maximum distance is divided by the metres in an
        // inch: 0.0508 metres become 2. The filter changes the array in place, and the loop below
        // adds what is left.
        lineScanFilter.MinAngleFilter(points, lineScanMinAngle,
                                      lineScanMaxDistance / Units::UnitToMeters[kInchUnit]);
        for (const Vector& point : points)
            AddStripePoint({point.x, point.y, point.z});
    }
    // The pose is constant, so a copy is scaled. The factor from metres to inches brings it into
    // the unit HostPoint gave the points.
    Transform line = pose;
    line.Scale(kMetresToInches);
    stripeCloud->SetCurrentLineTransform(line);
}

bool RuvavLMFLowLevel::DeliverScanCloud() {
    {
        // The lock covers both the hand-over and the clearing. If it were released in between, a
        // point added there would be cleared without having been delivered. The inner block frees
        // it before the position update.
        CriticalSectionLock lock(bufferLock);
        // While data is blocked the collected points are thrown away, so they do not turn up in
        // the first delivery afterwards. The delivery counter does not advance.
        if (BlockScannerData) {
            if (stripeMode)
                stripeCloud->Clear();
            else
                cloud->ClearCB();
            return false;
        }
        if (stripeMode) {
            // In stripe mode the number of stripes decides, not the number of points.
            if (stripeCloud->GetStripeCount() == 0)
                return false;
            OnLineScannerMeasurementForVX(*stripeCloud, false);
            stripeCloud->Clear();
        } else {
            if (cloud->GetPointCount() == 0)
                return false;
            OnScannerMeasurementForVX(*cloud, false);
            cloud->ClearCB();
        }
    }
    // Counts only deliveries that reached the host: the first raises the counter to 1, the second
    // to 2, which sends the position and starts again from 0.
    if (++scanDeliveries >= kHandOffsPerPositionUpdate) {
        scanDeliveries = 0;
        if (rdsMessenger)
            SendPosUpdate(rdsMessenger->scannerPosition, true, false);
    }
    return true;
}

void RuvavLMFLowLevel::FlushScanData() {
    // The result is not used: the closing cloud goes out even when nothing was left to deliver.
    // The remaining points must go first, or they would arrive after the close.
    DeliverScanCloud();
    VXIPCloud closing;
    OnScannerMeasurementForVX(closing, autoIncrementCloudName);
}
