// The tracker wrapper itself: its defaults, the replacement of its driver,
// the settings it keeps on the driver and for itself, reflectors, remote
// positions and the small operations with logic of their own.
#include "kestrane/core/trackerwrapper.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/base/remoteifmresetset.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerllcallbacktw.h"
#include "kestrane/core/twwindowsmessenger.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/devices/tkrweatherparams.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/activeprocessmanager.h"
#include "support/kestrane/testowner.h"
#include "support/trackertypeset.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// A driver that tells when it is destroyed, and reports to its callback on
// the way, as a driver closing its connection may.
class FarewellDriver : public RecordingDriver {
public:
    // The driver keeps only the pointer, so the log must outlive it. The tests declare the list
    // ahead of the wrapper for that reason.
    FarewellDriver(TrackerLLCallBack* callback, QStringList* log)
        : RecordingDriver(callback), m_log(log) {}
    // Asking the callback for the type from inside the destructor works only while the callback
    // and its wrapper are still alive. The logged number also shows which type the wrapper had at
    // that moment.
    ~FarewellDriver() override {
        m_log->append(QStringLiteral("destroyed"));
        if (GetCallBack())
            m_log->append(QStringLiteral("type %1").arg(GetCallBack()->GetTrackerType()));
    }

private:
    QStringList* m_log;
};

// Stands in for the processor that is told about a change of the active remote, and keeps each
// name it receives so that a test can compare them in order.
class RemoteRecordingProcessor : public UBProcessor {
public:
    RemoteRecordingProcessor() : UBProcessor(true, false, 0.0) {}
    void OnActiveRemoteChanged(const QString& remoteName) override { remotes.append(remoteName); }
    QStringList remotes;
};

// Clears isMfcr explicitly, so a library filled from here holds no such reflector; members not set
// here keep the defaults of Reflector.
Reflector MakeReflector(const QString& name, bool is6D) {
    Reflector reflector;
    reflector.name = name;
    reflector.is6D = is6D;
    reflector.isMfcr = false;
    return reflector;
}

TEST(TrackerWrapperTest, AFreshWrapperDrivesTheSimulatorWithItsDefaults) {
    // A plain TrackerWrapper is used because RecordedWrapper puts a recording driver in place of
    // the simulator under test.
    TrackerWrapper wrapper;
    ASSERT_NE(dynamic_cast<SimLowLevel*>(wrapper.GetDriver()), nullptr);
    EXPECT_EQ(wrapper.GetDriver()->GetCallBack(), wrapper.GetCallBack());
    EXPECT_FALSE(dynamic_cast<SimLowLevel*>(wrapper.GetDriver())->totalStation);
    EXPECT_EQ(wrapper.GetTrackerType(), 5);
    // The links must run both ways: the driver holds the wrapper's callback, and the callback
    // leads back to this wrapper.
    EXPECT_EQ(wrapper.GetCallBack()->GetWrapper(), &wrapper);
    EXPECT_NE(wrapper.GetProcessManager(), nullptr);
    // The manager exists from the start, but it has no process until one is begun. The tests
    // without a process further down rely on this state.
    EXPECT_EQ(wrapper.GetProcessManager()->GetProcess(), nullptr);
    EXPECT_FALSE(wrapper.GetWindowsMessenger()->IsWindowCreated());
    EXPECT_EQ(wrapper.GetOwner(), nullptr);
    EXPECT_EQ(wrapper.GetHostMessenger(), nullptr);
    EXPECT_FALSE(wrapper.IsARemoteHomeSet());
    EXPECT_EQ(wrapper.GetRemoteResetSet()->positions.GetSize(), 0);
    EXPECT_EQ(wrapper.GetRemoteResetAcquisition()->name, "Remote Reset Acquisition");
    EXPECT_EQ(wrapper.GetClosureBaselineName(), "No Closure Baseline Set");
    EXPECT_TRUE(wrapper.GetClosureBaseline().IsZero());
    EXPECT_FALSE(wrapper.GetUseNearestRemote());
    EXPECT_FALSE(wrapper.IsBeamRecoveryPending());
    EXPECT_FALSE(wrapper.IsMeasuring());
    EXPECT_TRUE(wrapper.GetTrackerDescription().isEmpty());
    EXPECT_TRUE(wrapper.GetHostIdentification().isEmpty());
    double warning = 0.0;
    double out = 0.0;
    // Starts as true, so the false expected below can only have come from the call.
    bool dontUse = true;
    wrapper.GetRMSMonitorSettings(warning, out, dontUse);
    // The thresholds are kept in metres: 0.0005 inch * 0.0254 gives 1.27e-05 and 0.0015 inch *
    // 0.0254 gives 3.81e-05.
    EXPECT_DOUBLE_EQ(warning, 0.0005 * 0.0254);
    EXPECT_DOUBLE_EQ(out, 0.0015 * 0.0254);
    EXPECT_FALSE(dontUse);
    EXPECT_EQ(wrapper.GetRMSDecimalPlaces(), 4);
    EXPECT_FALSE(wrapper.RMSMonitorIsPopped());
    EXPECT_FALSE(wrapper.RMSMonitorWasOpen());
    EXPECT_EQ(TrackerWrapper::kRecordVersion, 4);
}

TEST(TrackerWrapperTest, ReplacingTheDriverDeletesTheOldOneBeforeMakingTheNew) {
    QStringList log;
    TrackerWrapper wrapper;
    // This first replacement puts the logging driver in place under type 12; the second one is the
    // replacement being tested.
    wrapper.ReplaceDriver(
        [&log](TrackerLLCallBack* callback) { return new FarewellDriver(callback, &log); }, 12);
    // The remote position belongs to the wrapper and not to the driver, so it must still be there
    // after the change.
    wrapper.AddRemotePt(RemoteIFMReset("R1", "SMR", Vector(1, 2, 3), "", 0));
    TrackerLLCallBack* given = nullptr;
    wrapper.ReplaceDriver(
        [&](TrackerLLCallBack* callback) {
            // Logged from within the maker, which places the making of the new driver in the same
            // sequence as the entries written by the old one's destructor.
            log.append(QStringLiteral("made"));
            given = callback;
            return new RecordingDriver(callback);
        },
        25);
    // The old driver still reported under its own type while it went.
    EXPECT_EQ(log, (QStringList{"destroyed", "type 12", "made"}));
    // The callback is kept across replacements: the new driver gets the same object the wrapper
    // had before.
    EXPECT_EQ(given, wrapper.GetCallBack());
    EXPECT_EQ(wrapper.GetTrackerType(), 25);
    EXPECT_TRUE(wrapper.IsARemoteHomeSet());
}

TEST(TrackerWrapperTest, ATypeWithoutADriverLeavesNone) {
    TrackerWrapper wrapper;
    // The maker runs but returns null. The type is still taken over as 7, so a type number alone
    // doesn't prove that there is a driver.
    wrapper.ReplaceDriver([](TrackerLLCallBack*) { return nullptr; }, 7);
    EXPECT_EQ(wrapper.GetDriver(), nullptr);
    EXPECT_EQ(wrapper.GetTrackerType(), 7);
    // With no driver to ask, each query has to give a fixed answer instead of following the null
    // pointer: the name "tkr", false, or a zero position.
    EXPECT_EQ(wrapper.GetTrackerName(), "tkr");
    EXPECT_FALSE(wrapper.IsBusy());
    EXPECT_FALSE(wrapper.ValidDist());
    EXPECT_FALSE(wrapper.IsActiveTarget6D());
    Vector dhv;
    EXPECT_FALSE(wrapper.PollPosition(dhv, true));
    EXPECT_FALSE(wrapper.SetActiveRemote("R1"));
    EXPECT_TRUE(wrapper.GetLastGoodTkrPosDHV().IsZero());
}

TEST(TrackerWrapperTest, TheDriverIsDeletedBeforeItsCallback) {
    // The list lives outside the inner block, both to outlast the driver that writes to it and to
    // be read after the wrapper is gone.
    QStringList log;
    {
        TrackerWrapper wrapper;
        wrapper.ReplaceDriver(
            [&log](TrackerLLCallBack* callback) { return new FarewellDriver(callback, &log); }, 9);
    }
    // The second entry needs a living callback during the driver's destructor. If the wrapper
    // destroyed the callback first, the driver would call through a dangling pointer.
    EXPECT_EQ(log, (QStringList{"destroyed", "type 9"}));
}

TEST(TrackerWrapperTest, ADMSeedDistanceIsRaisedOnlyForTrackerTypeFour) {
    struct Case {
        int type;
        double given;
        double stored;
    };
    // For type 4, 0.165 is raised to 0.5 while 0.166 is kept, so the limit lies between these two
    // and small values jump to 0.5 rather than to the limit. Types 5 and 1 store even 0.1 and 0.01
    // unchanged.
    for (const Case& c : {Case{4, 0.1, 0.5}, Case{4, 0.166, 0.166}, Case{4, 0.165, 0.5},
                          Case{5, 0.1, 0.1}, Case{1, 0.01, 0.01}}) {
        RecordedWrapper w(c.type);
        w.wrapper.SetADMSeedDistance(c.given);
        EXPECT_DOUBLE_EQ(w.driver->settings.admSearchSeedDistance, c.stored) << c.type;
        // The getter returns the value that was stored, so a caller who set 0.1 on type 4 reads
        // back 0.5.
        EXPECT_DOUBLE_EQ(w.wrapper.GetADMSeedDistance(), c.stored);
    }
}

TEST(TrackerWrapperTest, DriverSettingsAreReadAndWrittenInPlace) {
    RecordedWrapper w;
    // Bound to the base class so that the driver's own members are checked directly, without going
    // through the wrapper's getters.
    TrackerLowLevel& d = *w.driver;
    // The driver holds this timeout as a whole number. The fraction is dropped, not rounded, so
    // 7.9 becomes 7 and reads back as 7.0.
    w.wrapper.SetADMTimeout(7.9);
    EXPECT_EQ(d.settings.admSearchTimeOut, 7);
    EXPECT_DOUBLE_EQ(w.wrapper.GetADMTimeout(), 7.0);
    w.wrapper.SetADMSearchRadius(0.02);
    EXPECT_DOUBLE_EQ(d.settings.admSearchRadius, 0.02);
    w.wrapper.SetADMWaitForTarget(true);
    EXPECT_TRUE(d.settings.waitForTarget);
    w.wrapper.SetAutoStartWatchUpdate(true);
    EXPECT_TRUE(w.wrapper.GetAutoStartWatchUpdate());
    w.wrapper.SetHomeAtStartup(true);
    EXPECT_TRUE(d.settings.homeAtStartUp);
    EXPECT_TRUE(w.wrapper.GetHomeAtStartup());
    w.wrapper.BlockScannerData(true);
    EXPECT_TRUE(d.BlockScannerData);
    w.wrapper.EnableFaroCameraSearch(false);
    EXPECT_FALSE(d.FaroCameraSearch);
    w.wrapper.SetExternalTTLTrigger(true);
    EXPECT_TRUE(d.ExternalTTLTrigger);
    w.wrapper.SetIteratingDiscretePts(true);
    EXPECT_TRUE(d.IteratingDiscretePts);
    EXPECT_TRUE(w.wrapper.SetLineScanThinningFactor(3));
    EXPECT_EQ(d.LineScanThinningFactor, 3);
    EXPECT_TRUE(w.wrapper.ToggleLineScanMinAngleFilter(true));
    EXPECT_TRUE(d.LineScanMinAngleFilter);
    EXPECT_TRUE(w.wrapper.SetMinAngFilterParameters(12.0, 0.004));
    EXPECT_DOUBLE_EQ(d.lineScanMinAngle, 12.0);
    EXPECT_DOUBLE_EQ(d.lineScanMaxDistance, 0.004);
    w.wrapper.SetTimeStampOffsetFromVX(2.5, true);
    EXPECT_DOUBLE_EQ(d.timeStampOffsetFromHost, 2.5);
    EXPECT_TRUE(d.useTimeStampOffset);
    // The size is passed on as text; nothing is converted to a number on the way.
    w.wrapper.SetDefault3DReflectorSizeString("0.5");
    EXPECT_EQ(d.reflectorSizeToken, "0.5");
    w.wrapper.ToggleSendUpdatesInUDPStream(false);
    EXPECT_FALSE(w.wrapper.IsSendingUpdatesInUDPStream());
    // From here the direction is reversed: the value is placed in the driver and must come out of
    // the wrapper's getter, which shows that the wrapper keeps no copy that could go stale.
    d.settings.beamBreakBehavior = 1;
    EXPECT_EQ(w.wrapper.GetBeamBreakBehavior(), 1);
    d.DistanceMode_Faro = 3;
    EXPECT_EQ(w.wrapper.GetDistanceMode_Faro(), 3);
    d.ControllerSamplingRMSErr = 0.25;
    d.controllerSamplingInputParams = "in";
    d.controllerSamplingOutputParams = "out";
    EXPECT_DOUBLE_EQ(w.wrapper.GetControllerSamplingRMSErr(), 0.25);
    EXPECT_EQ(w.wrapper.GetControllerSamplingInputParams(), "in");
    EXPECT_EQ(w.wrapper.GetControllerSamplingOutputParams(), "out");
    d.trackerName = "AT-test";
    EXPECT_EQ(w.wrapper.GetTrackerName(), "AT-test");
}

TEST(TrackerWrapperTest, LastGoodPositionInMetresAndInches) {
    RecordedWrapper w;
    // With a distance of 2 and both angles at 90 degrees, the x and z parts vanish and the whole
    // length falls on y.
    w.wrapper.SetLastGoodTkrPos(Vector(2.0, 90.0, 90.0));
    EXPECT_EQ(w.driver->lastGoodPosition, Vector(2.0, 90.0, 90.0));
    EXPECT_EQ(w.wrapper.GetLastGoodTkrPosDHV(), Vector(2.0, 90.0, 90.0));
    const Vector xyz = w.wrapper.GetLastGoodTkrPosXYZ();
    EXPECT_NEAR(xyz.x, 0.0, 1e-9);
    // The stored position is in metres and the XYZ form in inches, so 2 becomes about 78.74.
    // Callers must not mix the two getters without converting.
    EXPECT_NEAR(xyz.y, 2.0 * 39.37007874015748, 1e-9);
    // A cosine of 90 degrees is not exactly zero in floating point, hence the tolerance.
    EXPECT_NEAR(xyz.z, 0.0, 1e-9);
}

TEST(TrackerWrapperTest, SystemInformationAndStatusFlags) {
    RecordedWrapper w;
    w.driver->systemInfo.serial = "SN-77";
    w.driver->systemInfo.admCapable = false;
    w.driver->systemInfo.overviewCamera = true;
    w.driver->status.started = true;
    w.driver->status.onRetro = true;
    EXPECT_EQ(w.wrapper.GetTrackerSN(), "SN-77");
    // Reading the serial number makes the driver refresh its system information once. The count is
    // taken before the other queries run, so it belongs to this getter.
    EXPECT_EQ(w.driver->Count("UpdateTkrSystemInfo"), 1);
    EXPECT_FALSE(w.wrapper.HasADM());
    EXPECT_TRUE(w.wrapper.HasIFM());
    EXPECT_TRUE(w.wrapper.HasOverviewCamera());
    EXPECT_TRUE(w.wrapper.IsStarted());
    EXPECT_TRUE(w.wrapper.IsOnRetro());
    EXPECT_FALSE(w.wrapper.IsValidPeripheralStarted());
}

TEST(TrackerWrapperTest, ValidDistanceAsksTheTrackerOnlyForTypesThatDoNotReport) {
    // For types that report by themselves the stored flag is trusted. The update is set to fail,
    // which must not matter because it is never requested.
    for (const int type : TypesWhere(&TrackerTypeTraits::reportsStatusItself, true)) {
        RecordedWrapper w(type);
        w.driver->status.validDistance = true;
        w.driver->answers["UpdateTkrStatus"] = false;
        EXPECT_TRUE(w.wrapper.ValidDist()) << type;
        EXPECT_EQ(w.driver->Count("UpdateTkrStatus"), 0) << type;
    }
    // For the remaining types the update has to succeed first. While it fails, the stored flag
    // counts for nothing and the result is false, even though validDistance is true.
    for (const int type : TypesWhere(&TrackerTypeTraits::reportsStatusItself, false)) {
        RecordedWrapper w(type);
        w.driver->status.validDistance = true;
        w.driver->answers["UpdateTkrStatus"] = false;
        EXPECT_FALSE(w.wrapper.ValidDist()) << type;
        w.driver->answers["UpdateTkrStatus"] = true;
        EXPECT_TRUE(w.wrapper.ValidDist()) << type;
    }
}

TEST(TrackerWrapperTest, ValidIFMDistanceWantsADistanceNotSetByADM) {
    RecordedWrapper w(1);
    w.driver->status.validDistance = false;
    EXPECT_FALSE(w.wrapper.ValidIFMDist());
    w.driver->status.validDistance = true;
    EXPECT_TRUE(w.wrapper.ValidIFMDist());
    // The distance is still valid here, but one last set by ADM doesn't count as an IFM distance.
    w.driver->status.distanceLastSetWithADM = true;
    EXPECT_FALSE(w.wrapper.ValidIFMDist());
    // While a poll runs only the ADM test applies.
    bool duringPoll = false;
    // Outside a poll these two flags would give false, as the first check of this test shows, so a
    // true result can come only from the special case during a poll.
    w.driver->status.validDistance = false;
    w.driver->status.distanceLastSetWithADM = false;
    // The hook runs inside PollPosition and stores its answer for later. Because duringPoll starts
    // as false, a hook that is never called fails the test as well.
    w.driver->duringPoll = [&] { duringPoll = w.wrapper.ValidIFMDist(); };
    Vector dhv;
    w.wrapper.PollPosition(dhv, true);
    EXPECT_TRUE(duringPoll);
}

TEST(TrackerWrapperTest, BusyWhenTheDriverSaysSo) {
    RecordedWrapper w;
    EXPECT_FALSE(w.wrapper.IsBusy());
    w.driver->busy = true;
    EXPECT_TRUE(w.wrapper.IsBusy());
}

TEST(TrackerWrapperTest, ScanAcquisitionQueriesWithoutAProcessAreFalse) {
    // The process manager has no process at this point, so all three queries must answer without
    // one to ask.
    RecordedWrapper w;
    EXPECT_FALSE(w.wrapper.IsAreaScanAcquisition());
    EXPECT_FALSE(w.wrapper.IsLineScanAcquisition());
    EXPECT_FALSE(w.wrapper.IsOtherScanAcquisition());
}

TEST(TrackerWrapperTest, RMSThresholdsAreStoredOutFirst) {
    TrackerWrapper wrapper;
    // This setter takes the out limit first and the warning second, the reverse of
    // SetRMSMonitorSettings below. Both are doubles, so the compiler won't notice a swapped pair.
    wrapper.SetRMSMonitorThresholds(3.0e-5, 1.0e-5);
    double warning = 0.0;
    double out = 0.0;
    bool dontUse = false;
    wrapper.GetRMSMonitorSettings(warning, out, dontUse);
    EXPECT_DOUBLE_EQ(warning, 1.0e-5);
    EXPECT_DOUBLE_EQ(out, 3.0e-5);
    wrapper.SetRMSMonitorSettings(2.0e-5, 4.0e-5, true);
    wrapper.GetRMSMonitorSettings(warning, out, dontUse);
    EXPECT_DOUBLE_EQ(warning, 2.0e-5);
    EXPECT_DOUBLE_EQ(out, 4.0e-5);
    EXPECT_TRUE(dontUse);
}

TEST(TrackerWrapperTest, AClosedRMSMonitorRejectsNothingAndIsRecordedClosed) {
    TrackerWrapper wrapper;
    // A value of 1.0 lies far above the default out limit of 3.81e-05, yet it is accepted, because
    // a monitor that isn't open has no say.
    EXPECT_TRUE(wrapper.ShowRMSInMonitor(1.0));
    // These calls have no window to act on. They must return quietly and must not open one, which
    // the two checks at the end confirm.
    wrapper.ClearRMSMonitor();
    wrapper.UpdateRMSMonitor("text", 0xFFCD96);
    wrapper.MinimizeRMSMonitorWindow();
    wrapper.RestoreRMSMonitorWindow();
    EXPECT_FALSE(wrapper.CheckRMSMonitorShutdownState());
    EXPECT_FALSE(wrapper.RMSMonitorWasOpen());
}

TEST(TrackerWrapperTest, ActiveReflectorByName) {
    RecordedWrapper w;
    // A reference to the driver's own library, so reflectors added here are the ones the wrapper
    // searches.
    ReflectorWrapper& library = *w.driver->GetCurrentReflectors();
    Reflector first = MakeReflector("SMR 1.5", false);
    Reflector second = MakeReflector("T-Probe", true);
    library.AddReflector(first);
    library.AddReflector(second);
    // Sets the starting state in the library alone, without a driver call or a host notice. It is
    // an assertion because the checks below mean nothing unless this reflector is active.
    ASSERT_TRUE(library.SetActiveReflectorInUI("SMR 1.5"));

    // Already active (names compare without case): no host notice.
    EXPECT_TRUE(w.wrapper.SetActiveReflectorByName(" smr 1.5"));
    // The name given above also starts with a space, so blanks around a name are ignored along
    // with its case.
    EXPECT_TRUE(w.owner.messenger.calls.isEmpty());
    EXPECT_FALSE(w.wrapper.IsActiveTarget6D());

    EXPECT_TRUE(w.wrapper.SetActiveReflectorByName("T-Probe"));
    // Exactly one notice goes out, and it carries the name as the library has it.
    EXPECT_EQ(w.owner.messenger.calls, QStringList{"OnActiveReflectorChanged('T-Probe')"});
    EXPECT_EQ(w.wrapper.GetActiveReflectorName(), "T-Probe");
    EXPECT_TRUE(w.wrapper.IsActiveTarget6D());
    EXPECT_TRUE(w.wrapper.TkrHasA6DReflector());
    EXPECT_FALSE(w.wrapper.TkrHasAMfcrReflector());
    Reflector active;
    EXPECT_TRUE(w.wrapper.GetActiveReflector(active));
    EXPECT_EQ(active.name, "T-Probe");

    // A reflector the driver refuses stays inactive, and the host hears nothing.
    w.owner.messenger.calls.clear();
    // The recording driver now turns the request down. The host must be told only after the driver
    // has agreed, otherwise it would show a reflector that the instrument doesn't use.
    w.driver->answers["SetActiveReflector"] = false;
    EXPECT_FALSE(w.wrapper.SetActiveReflectorByName("SMR 1.5"));
    EXPECT_TRUE(w.owner.messenger.calls.isEmpty());
    EXPECT_FALSE(w.wrapper.SetActiveReflectorByName("unknown"));
}

TEST(TrackerWrapperTest, ReflectorReportsFromTheDriverReachTheHost) {
    RecordedWrapper w;
    ReflectorWrapper& library = *w.driver->GetCurrentReflectors();
    Reflector smr = MakeReflector("SMR", false);
    library.AddReflector(smr);

    // A name the library doesn't know is dropped before the host hears of it.
    w.wrapper.SetActiveReflectorAndTargetInUI("missing", "Target");
    EXPECT_TRUE(w.owner.messenger.calls.isEmpty());
    w.wrapper.SetActiveReflectorAndTargetInUI("SMR", "Target");
    EXPECT_EQ(w.owner.messenger.calls,
              QStringList{"SetActiveReflectorAndTargetInUI('SMR','Target')"});
    // This path updates the library and the host only. The SMR is active from here on, which the
    // notices below depend on.
    EXPECT_TRUE(w.driver->calls.isEmpty()) << "the instrument is not told";

    w.owner.messenger.calls.clear();
    w.wrapper.SetActiveTargetToMatchActiveReflector(true);
    QStringList names{"A"};
    w.wrapper.OnMfcrRetrosReloaded(names);
    // Two calls produce four messages: each one is passed on first and then followed by the name
    // of the active reflector. The order counts, since the comparison covers the whole list.
    EXPECT_EQ(w.owner.messenger.calls,
              (QStringList{"SetActiveTargetToMatchActiveReflector(true)",
                           "OnActiveReflectorChanged('SMR')", "OnMfcrRetrosReloaded([A])",
                           "OnActiveReflectorChanged('SMR')"}));
}

TEST(TrackerWrapperTest, RemotePositions) {
    RecordedWrapper w;
    // With no positions stored there is nothing to match, so the call reports failure.
    EXPECT_FALSE(w.wrapper.SetActiveRemote("Left"));
    w.wrapper.AddRemotePt(RemoteIFMReset("Left", "SMR", Vector(1, 2, 3), "n", 0));
    w.wrapper.AddRemotePt(RemoteIFMReset("Right", "SMR", Vector(4, 5, 6), "", 1));
    // Differs from the entry before it only in case and position, which makes the name ambiguous
    // on purpose for the lookup below.
    w.wrapper.AddRemotePt(RemoteIFMReset("right", "CCR", Vector(7, 8, 9), "", 2));
    EXPECT_TRUE(w.wrapper.IsARemoteHomeSet());

    // A failed lookup leaves the active name as it was.
    EXPECT_FALSE(w.wrapper.SetActiveRemote("Middle"));
    EXPECT_EQ(w.wrapper.GetActiveRemoteName(), "None Set");
    // The first match wins.
    EXPECT_TRUE(w.wrapper.SetActiveRemote("RIGHT"));
    EXPECT_EQ(w.wrapper.GetActiveRemoteName(), "Right");
    // The driver must receive the chosen position too: (4, 5, 6) belongs to "Right", while (7, 8,
    // 9) would mean that the later entry was taken.
    EXPECT_EQ(w.driver->remoteIFMReset->position, Vector(4, 5, 6));

    // Removal ignores case as well, so "left" takes out "Left". The second attempt finds nothing
    // and returns false, and the two entries on the right remain.
    EXPECT_TRUE(w.wrapper.RemoveRemotePt("left"));
    EXPECT_FALSE(w.wrapper.RemoveRemotePt("left"));
    EXPECT_EQ(w.wrapper.GetRemoteResetSet()->positions.GetSize(), 2);

    RemoteRecordingProcessor processor;
    // Clearing acts in three places: the wrapper's set is emptied, the driver's reset is no longer
    // set, and the processor passed in hears "None Set" once.
    w.wrapper.ClearRemoteResetDefs(&processor);
    EXPECT_FALSE(w.wrapper.IsARemoteHomeSet());
    EXPECT_FALSE(w.driver->remoteIFMReset->set);
    EXPECT_EQ(processor.remotes, QStringList{"None Set"});
}

TEST(TrackerWrapperTest, ClosureBaseline) {
    TrackerWrapper wrapper;
    wrapper.SetClosureBaseline("Nest A", Vector(1, 2, 3));
    EXPECT_EQ(wrapper.GetClosureBaseline(), Vector(1, 2, 3));
    EXPECT_EQ(wrapper.GetClosureBaselineName(), "Nest A");
    // The callback gives the same baseline, so code on the driver's side can read it without
    // knowing the wrapper.
    EXPECT_EQ(wrapper.GetCallBack()->GetClosureBaseline(), Vector(1, 2, 3));
}

TEST(TrackerWrapperTest, QuietModeSettingsGoToTheOwner) {
    RecordedWrapper w;
    w.wrapper.SetQuietModeSettings(false, true, 0.002);
    // One call becomes three separate calls to the owner, in this order; the values are passed
    // through unchanged.
    EXPECT_EQ(w.owner.calls, (QStringList{"SetQuietMode(false)", "SetQuietModeMin(true)",
                                          "SetQuietModeMinVal(0.002)"}));
    // A wrapper without an owner has nobody to forward to. The call has no visible result, so the
    // test passes simply by getting through it.
    TrackerWrapper alone;
    alone.SetQuietModeSettings(false, true, 0.002);
}

TEST(TrackerWrapperTest, BeepKinds) {
    TrackerWrapper wrapper;
    struct Case {
        int kind;
        UINT beeped;
    };
    // The five kinds 0, 16, 32, 48 and 64 are the ones MessageBeep knows and go through as they
    // are. Others, such as 5 or -1, become 0xFFFFFFFF, which MessageBeep takes as the simple beep.
    for (const Case& c : {Case{0, 0}, Case{16, 16}, Case{32, 32}, Case{48, 48}, Case{64, 64},
                          Case{5, 0xFFFFFFFF}, Case{-1, 0xFFFFFFFF}}) {
        // Made anew for each case, so exactly one call is expected every time.
        BeepRecorder beeps;
        wrapper.BeepUser(c.kind);
        const QList<BeepCall> calls = beeps.Calls();
        ASSERT_EQ(calls.size(), 1) << c.kind;
        EXPECT_FALSE(calls[0].tone) << c.kind;
        EXPECT_EQ(calls[0].kind, c.beeped) << c.kind;
    }
}

TEST(TrackerWrapperTest, LevelCompensationAsksFirstUnlessTotalStationOrNoOperator) {
    const QString question =
        "Any time Level Compensation, OTG, VL, etc. is changed,\nIF you have taken any "
        "measurements with the tracker,\nyou should add a new instrument in VX and connect to "
        "it.\n\nContinue?";
    {
        RecordedWrapper w;
        w.driver->answers["IsTotalStation"] = false;
        // The scripted answer is No. The wrapper must return false, and the driver must not have
        // been asked at all.
        MessageBoxScript script({IDNO});
        EXPECT_FALSE(w.wrapper.SetLevelCompOn(true));
        ASSERT_EQ(script.Boxes().size(), 1);
        EXPECT_EQ(script.Boxes()[0].text, question);
        EXPECT_EQ(script.Boxes()[0].buttons, MB_YESNO);
        EXPECT_EQ(script.Boxes()[0].icon, MB_ICONQUESTION);
        EXPECT_EQ(w.driver->Count("SetLevelCompOn"), 0);
    }
    {
        RecordedWrapper w;
        w.driver->answers["IsTotalStation"] = false;
        MessageBoxScript script({IDYES});
        EXPECT_TRUE(w.wrapper.SetLevelCompOn(false));
        // The first argument is the requested state, here false: switching the compensation off
        // asks the same question as switching it on.
        EXPECT_EQ(w.driver->CallsOf("SetLevelCompOn"),
                  QStringList{"SetLevelCompOn(false,false,true)"});
    }
    // Each pass has one reason to skip the question. In the first the tracker is a total station
    // and the host answers 0; in the second it is not one, but the host answers 2.
    for (const bool totalStation : {true, false}) {
        RecordedWrapper w;
        w.driver->answers["IsTotalStation"] = totalStation;
        w.owner.messenger.intAnswer = totalStation ? 0 : 2;
        // The driver refuses, so the false result is the driver's own answer, and the count of one
        // below shows that the request reached it.
        w.driver->answers["SetLevelCompOn"] = false;
        MessageBoxScript script;
        EXPECT_FALSE(w.wrapper.SetLevelCompOn(true));
        EXPECT_TRUE(script.Boxes().isEmpty());
        EXPECT_EQ(w.driver->Count("SetLevelCompOn"), 1);
    }
}

TEST(TrackerWrapperTest, BeamBreakBehaviour) {
    RecordedWrapper w;
    // Values outside the range are refused before anything is stored or sent: the setting stays at
    // 2 and the driver records no call.
    EXPECT_FALSE(w.wrapper.SetBeamBreakBehavior(3));
    EXPECT_FALSE(w.wrapper.SetBeamBreakBehavior(-1));
    EXPECT_EQ(w.driver->settings.beamBreakBehavior, 2);
    EXPECT_EQ(w.driver->Count("SetBeamBreakBehavior"), 0);

    // Choosing behaviour 1 also turns on automatic recovery. Going back to 0 doesn't turn it off
    // again, so the two settings must not be treated as one.
    EXPECT_TRUE(w.wrapper.SetBeamBreakBehavior(1));
    EXPECT_EQ(w.driver->settings.beamBreakBehavior, 1);
    EXPECT_EQ(w.driver->autoRecoverAfterBeamBreak, 1) << "automatic recovery on";
    EXPECT_TRUE(w.wrapper.SetBeamBreakBehavior(0));
    EXPECT_EQ(w.driver->autoRecoverAfterBeamBreak, 1) << "stays on";
    EXPECT_EQ(w.driver->CallsOf("SetBeamBreakBehavior"),
              (QStringList{"SetBeamBreakBehavior(1)", "SetBeamBreakBehavior(0)"}));

    // Written straight into the driver's settings as a starting point, which records no call. The
    // last call checked below therefore comes from InitFor6DBeamRecovery, which moves the
    // behaviour from 2 to 0.
    w.driver->settings.beamBreakBehavior = 2;
    w.wrapper.InitFor6DBeamRecovery();
    EXPECT_EQ(w.driver->settings.beamBreakBehavior, 0);
    EXPECT_EQ(w.driver->CallsOf("SetBeamBreakBehavior").last(), "SetBeamBreakBehavior(0)");
}

TEST(TrackerWrapperTest, StopWithoutAProcessStopsTheDriverWithTheOppositeFlag) {
    RecordedWrapper w;
    // The result of Stop is the driver's answer, so both outcomes are tried.
    w.driver->answers["Stop"] = false;
    EXPECT_FALSE(w.wrapper.Stop(true));
    // The flag is inverted on its way to the driver: true arrives as 0 and false as 1. Keep this
    // in mind when comparing calls on the two levels.
    EXPECT_EQ(w.driver->CallsOf("Stop"), QStringList{"Stop(0)"});
    w.driver->answers["Stop"] = true;
    EXPECT_TRUE(w.wrapper.Stop(false));
    EXPECT_EQ(w.driver->CallsOf("Stop").last(), "Stop(1)");
}

TEST(TrackerWrapperTest, ProcessEventsWithoutAProcessDoNothing) {
    RecordedWrapper w;
    w.wrapper.OnTargetMismatch();
    w.wrapper.AbortProcessDelayed();
    // With nothing to abort the request counts as done and returns true, whereas a pause that has
    // no process to wait for returns false.
    EXPECT_TRUE(w.wrapper.AbortProcess());
    EXPECT_FALSE(w.wrapper.PauseProcessAndWaitForStable());
    w.wrapper.ShowWaitForLock();
    // None of these events may fall through to the instrument when no process is there to take
    // them.
    EXPECT_TRUE(w.driver->calls.isEmpty());
}

} // namespace
