// The AT960/930's hand-offs through its messenger window and its small
// operations on the simulated tracker: log file, discovery, camera view,
// stop, power supply, level compensation and system information.
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "lmf9x0fixture.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

using namespace lmf;

namespace {

// Takes the place of the desktop for file addresses and records what would have been opened.
// QDesktopServices calls the handler's slot by name, so the class needs Q_OBJECT and the moc
// include at the end of the file.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened.append(url); }
};

} // namespace

TEST_F(Lmf9x0Test, TheMessengerHandsPointsTargetAndPositionToTheHost) {
    StartOnSimulator();
    LMFWindowsMessenger& messenger = driver->Messenger();
    // Posting just queues the message; Deliver runs it. The hand-off therefore works on what the
    // driver holds at delivery, here an empty point list.
    messenger.PostMessage(LMFWindowsMessenger::kDeliverPoints);
    Deliver();
    EXPECT_EQ(callback.Count("OnDataReady"), 0) << "no points, no hand-off";

    // Two points waiting together go out in one hand-off, and the buffer text gives their number.
    driver->dataReady.AddPt(Vector(2.0, 30.0, 80.0), 0.0);
    driver->dataReady.AddPt(Vector(2.1, 30.0, 80.0), 0.1);
    messenger.PostMessage(LMFWindowsMessenger::kDeliverPoints);
    Deliver();
    EXPECT_EQ(callback.Count("OnDataReady"), 1);
    EXPECT_EQ(Texts("SetBufferText"), QStringList{"processing 2 pts\n"});

    messenger.PostMessage(LMFWindowsMessenger::kMatchActiveReflector);
    // Set between the two posts and before Deliver, so it is in place when the position message is
    // handled.
    driver->lastObservation->dhv = Vector(3.0, 10.0, 90.0);
    messenger.PostMessage(LMFWindowsMessenger::kDeliverPosition);
    Deliver();
    EXPECT_EQ(callback.CallsOf("SetActiveTargetToMatchActiveReflector").size(), 1);
    EXPECT_EQ(callback.Count("OnPosUpdate"), 1);

    // The point timer hands off and runs again.
    callback.calls.clear();
    driver->dataReady.AddPt(Vector(2.2, 30.0, 80.0), 0.2);
    // Called directly, so the test need not let the period pass. KillTimer returns true just for a
    // running timer, which is how the last line shows that the handler armed it again.
    messenger.OnTimer(LMFWindowsMessenger::kPointTimer);
    EXPECT_EQ(callback.Count("OnDataReady"), 1);
    EXPECT_EQ(messenger.TickPeriodMs(LMFWindowsMessenger::kPointTimer), 100u);
    EXPECT_TRUE(messenger.KillTimer(LMFWindowsMessenger::kPointTimer)) << "armed again";
}

TEST_F(Lmf9x0Test, ALogFileOpensItsFolderAsALocalAddress) {
    UrlCatcher catcher;
    // Must be in place before the first GenerateLogFile, or a folder could open on the machine
    // running the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    driver->GenerateLogFile();
    EXPECT_TRUE(catcher.opened.isEmpty()) << "not connected";
    StartOnSimulator();
    driver->GenerateLogFile();
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_TRUE(catcher.opened.first().isLocalFile());
    // What is opened is the folder holding the log, not the log itself. Comparing as QDir keeps a
    // difference in how the path is written, such as a trailing slash, from failing the test.
    EXPECT_EQ(QDir(catcher.opened.first().toLocalFile()), QDir::temp());
    // A folder that is not one here is not opened: the host learns where the
    // file is.
    callback.calls.clear();
    sim->SetLogFilePath(QStringLiteral("/no/such/folder/tracker.lmflog"));
    driver->GenerateLogFile();
    // The catcher is a local object, so the handler is taken off before it goes out of scope; the
    // checks that follow need just its record.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(callback.ReportLines(),
              QStringList{QStringLiteral("Tracker log file: /no/such/folder/tracker.lmflog")});
}

TEST_F(Lmf9x0Test, EachDiscoveryReplacesTheListSoAMovedTrackerIsFoundWhereItIsNow) {
    SimTracker::Register(QStringLiteral("10.0.0.21"), SimModel::AT9x0)
        ->SetIdentity(QStringLiteral("AT960 A"), QStringLiteral("S-1"), QStringLiteral("AT960"));
    driver->DiscoverLmfTrackers();
    EXPECT_EQ(driver->StartParams().discoveredTrackers, QStringList{"10.0.0.21 AT960 A S-1"});

    // Takes the first tracker off the simulated network. The same name and serial number then
    // appear at another address, as if the tracker had been moved.
    SimTracker::ResetAll();
    SimTracker::Register(QStringLiteral("10.0.0.22"), SimModel::AT9x0)
        ->SetIdentity(QStringLiteral("AT960 A"), QStringLiteral("S-1"), QStringLiteral("AT960"));
    driver->DiscoverLmfTrackers();
    EXPECT_EQ(driver->StartParams().discoveredTrackers, QStringList{"10.0.0.22 AT960 A S-1"});
    // The lookup goes by serial number and sets the address read on the next line, so a failed
    // lookup has to end the test here.
    ASSERT_TRUE(driver->LookupDiscoveredTracker(QStringLiteral("S-1")));
    EXPECT_EQ(driver->GetTrackerIP(), QStringLiteral("10.0.0.22"));
}

TEST_F(Lmf9x0Test, TheCameraViewOpensClosesAndFollowsTheDialogsClosing) {
    StartOnSimulator();
    EXPECT_TRUE(driver->PopCameraView());
    EXPECT_TRUE(driver->cameraViewOpen);
    EXPECT_TRUE(sim->Log().contains("LmfCameraDialog.Show"));
    // Stands for the user closing the window. The driver learns of it through an event, so the
    // flag is checked after Deliver and not before.
    sim->CloseCameraDialog();
    Deliver();
    EXPECT_FALSE(driver->cameraViewOpen);
    // Closing a view that is already closed still succeeds and still sends the request to the
    // dialog.
    EXPECT_TRUE(driver->CloseCameraView());
    EXPECT_TRUE(sim->Log().contains("LmfCameraDialog.Close"));

    struct Case {
        SimFailure kind;
        QStringList report;
    };
    const QList<Case> cases = {
        {SimFailure::Other, {"Camera View Failed", "Exception when trying to show camera dialog"}},
        {SimFailure::ComError, {}},
    };
    for (const Case& c : cases) {
        callback.calls.clear();
        sim->FailNext(QStringLiteral("LmfCameraDialog.Show"), c.kind);
        EXPECT_FALSE(driver->PopCameraView());
        // A failure of the general kind is reported with the driver's own two texts. For a COM
        // error the lines come from the tracker, so their number is checked and not their wording.
        if (c.kind == SimFailure::Other)
            EXPECT_EQ(ReportLines(), c.report);
        else
            EXPECT_EQ(ReportLines().size(), 3) << "the tracker's description of the error";
    }
}

TEST_F(Lmf9x0Test, StopSetsItsFlagsAndEndsAContinuousMeasurement) {
    StartOnSimulator();
    // A stop with 2 sets the stop flag and leaves the abort flag alone; the 0 further down sets
    // both. No measurement is running yet, so just the search is told to stop.
    EXPECT_TRUE(driver->Stop(2));
    EXPECT_TRUE(driver->stopFlag);
    EXPECT_FALSE(driver->abortFlag);
    EXPECT_FALSE(sim->Log().contains("LmfMeasurement.StopMeasurement"));
    EXPECT_TRUE(sim->Log().contains("LmfTargetSearch.Stop"));

    driver->stopFlag = false;
    // These flags and the timer imitate a running continuous measurement without starting one.
    // Stop has to clear the measuring flag, send StopMeasurement and end the timer, so the
    // KillTimer at the end finds nothing to kill.
    driver->continuousMeasuring = true;
    driver->measuring = true;
    driver->Messenger().SetTimer(LMFWindowsMessenger::kPointTimer, 100);
    EXPECT_TRUE(driver->Stop(0));
    EXPECT_TRUE(driver->stopFlag);
    EXPECT_TRUE(driver->abortFlag);
    EXPECT_FALSE(driver->measuring);
    EXPECT_TRUE(sim->Log().contains("LmfMeasurement.StopMeasurement"));
    EXPECT_FALSE(driver->Messenger().KillTimer(LMFWindowsMessenger::kPointTimer));
}

TEST_F(Lmf9x0Test, ThePowerSupplyIsReadAndFollowed) {
    StartOnSimulator();
    sim->SetBattery(55.7);
    sim->SetSupplyKind(1);
    Deliver();
    EXPECT_EQ(callback.Count("OnBatteryStatus"), 2) << "one per event";
    int level = 0, state = 0;
    EXPECT_TRUE(driver->FetchControllerData(level, state));
    // The fraction is cut off, not rounded: 55.7 is answered as 55.
    EXPECT_EQ(level, 55);
    EXPECT_EQ(state, 1);
}

TEST_F(Lmf9x0Test, TheLevelCompensationIsReadOnFirmwareThatHasIt) {
    StartOnSimulator();
    Objects().inclination->InclinedToGravity()->SetValue(VARIANT_TRUE);
    Deliver();
    EXPECT_TRUE(driver->ReadLmfLevelCompState());
    EXPECT_TRUE(driver->levelCompOn);

    // The sensor still says it is levelled to gravity, so the false answer and the cleared flag
    // come from the firmware version alone.
    sim->SetFirmware(QStringLiteral("1.0.3.4"), QStringLiteral("1.0"), true);
    // Has to exist before the call, so that it can answer and record the message box which the
    // driver raises.
    MessageBoxScript boxes;
    EXPECT_FALSE(driver->ReadLmfLevelCompState());
    EXPECT_FALSE(driver->levelCompOn);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Upgrade Firmware"));
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Your Installed Firmware, v.1.0.3.4\nDoes not support the OTG "
                             "function."));
}

TEST_F(Lmf9x0Test, ALevelCompensationReadingThatFailsReportsWithoutReportLines) {
    StartOnSimulator();
    // Starts at true so that the check below proves the failed reading switches it off.
    driver->levelCompOn = true;
    sim->FailNext(QStringLiteral("LmfInclinationSensor.InclinedToGravity"),
                  SimFailure::LmfException, E_FAIL, 200004);
    const quint32 start = Now();
    EXPECT_FALSE(driver->ReadLmfLevelCompState());
    // The exact figure holds because time runs on the virtual clock: the report's pause of 3 s is
    // all that passes.
    EXPECT_EQ(Now() - start, 3000u);
    EXPECT_FALSE(driver->levelCompOn);
    EXPECT_EQ(Texts("SetPromptText"), QStringList{"The tracker has not been initialized."});
    EXPECT_TRUE(ReportLines().isEmpty());
}

TEST_F(Lmf9x0Test, TheSystemInformationNamesTheTrackerAndTheLayersVersion) {
    StartOnSimulator();
    QStringList lines;
    EXPECT_TRUE(driver->GetSysInfo(lines));
    EXPECT_EQ(driver->m_SysInfo.serial, sim->Tracker()->SerialNumber());
    EXPECT_EQ(driver->m_SysInfo.versionText, "LMF DLL Version: " + LayerVersion());
    EXPECT_TRUE(driver->m_SysInfo.firmwareCompatible);
    // Read after GetSysInfo, and it has to name the same serial number as the one just stored.
    EXPECT_EQ(driver->GetTkrSystemInfo().serial, sim->Tracker()->SerialNumber());
}

TEST_F(Lmf9x0Test, ReInitialisationWaitsOnlyWhenFullAndTellsTheToolBarHost) {
    StartOnSimulator();
    EXPECT_TRUE(driver->ReInitTracker(false));
    EXPECT_TRUE(sim->Log().contains("LmfTracker.Initialize"));
    EXPECT_EQ(callback.Count("WaitForProcessDoneOrUserStop"), 0);
    // The short form returned without waiting, so what it left queued is delivered here and cannot
    // spill into the next part.
    Deliver();

    // An active scanner refuses the call before anything is sent; the log was cleared because it
    // still held the earlier Initialize.
    driver->scannerActive = true;
    sim->ClearLog();
    EXPECT_FALSE(driver->ReInitTracker(false));
    EXPECT_FALSE(sim->Log().contains("LmfTracker.Initialize"));
    driver->scannerActive = false;

    // The mode is a global shared with other tests, so its value is kept and put back right after
    // the call, ahead of the checks.
    const bool toolBar = Units::toolBarModeOn;
    Units::toolBarModeOn = true;
    callback.calls.clear();
    EXPECT_TRUE(driver->ReInitTracker(true));
    Units::toolBarModeOn = toolBar;
    EXPECT_EQ(callback.Count("OnSetVXIRCBeamStateWaiting"), 1);
    EXPECT_EQ(callback.CallsOf("UpdateVXIRCStatusErrorMsg")[0].args[0],
              QStringLiteral("Re-Initializing"));
    EXPECT_EQ(callback.Count("WaitForProcessDoneOrUserStop"), 1);
    // The full form waits for the process, so the lock is already there when it returns, with no
    // Deliver in between.
    EXPECT_TRUE(driver->m_Status.validDistance);
    EXPECT_EQ(callback.Count("ResetStatusPollCount"), 1);
}

#include "lmf9x0operations_test.moc"
