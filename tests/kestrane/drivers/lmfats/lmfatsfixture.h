#pragma once
// The drivers on the base the ATS-L and ATS share, one row each: every test
// of the base runs for every row, reporting to a recording callback, with
// the row's simulated tracker attached on a virtual clock.
#include "framework/log.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"
#include "support/kestrane/recordingcallback.h"
#include "support/lmf/simfixture.h"
#include "ulvo/hostlink/packets_measurement.h"

#include <QCoreApplication>
#include <functional>
#include <memory>

// How a family follows the controller's targets, tips and positions where
// the two differ.
struct LmfAtsFollowing {
    // A probe that is no T-Probe lists its tips beside itself.
    bool tipsBesideProbe;
    // The default reflector found after a probe is announced even when it
    // could not be made active.
    bool foundDefaultAnnounced;
    // A mounted tip is announced before the messenger window was made.
    bool tipAnnouncedWithoutWindow;
    // An empty LMF exception while the tip is read ends nothing.
    bool tipReadGoesOnAfterEmptyException;
    // A 6D stream's position goes at once when the window is gone.
    bool positionAtOnceWithoutWindow;
};

struct LmfAtsDriverRow {
    const char* name;
    // The simulator the row's tracker is, and its model for trackers at an
    // address.
    const char* simulator;
    lmf::SimModel model;
    const char* messengerName;
    // Whether a check menu runs while the tracker is let go for Tracker Pilot.
    bool checksMenu;
    // The settings record's version, and whether a later one is read as
    // far as this one knows it rather than refused.
    int recordVersion;
    bool readsLaterVersions;
    LmfAtsFollowing following;
    std::function<std::unique_ptr<LmfAtsDriverBase>(TrackerLLCallBack*)> make;
};

inline const LmfAtsDriverRow kLmfAtsDriverRows[] = {
    {"ATSL",
     "ats800simulator",
     lmf::SimModel::AtsL,
     "LMFATSLWindowsMessengerWnd",
     false,
     5,
     true,
     {false, false, false, false, true},
     [](TrackerLLCallBack* callback) -> std::unique_ptr<LmfAtsDriverBase> {
         return std::make_unique<RuvavLMFATSLLowLevel>(callback);
     }},
    {"ATS",
     "ats600simulator",
     lmf::SimModel::Ats600,
     "LMFATSWindowsMessengerWnd",
     true,
     4,
     false,
     {true, true, true, true, false},
     [](TrackerLLCallBack* callback) -> std::unique_ptr<LmfAtsDriverBase> {
         return std::make_unique<RuvavLMFATSLowLevel>(callback);
     }},
};

// The defaults both drivers start with, their window named as given.
inline void ExpectLmfAtsDefaults(LmfAtsDriverBase& d, const char* messengerName) {
    EXPECT_FALSE(d.m_pLmfTracker);
    EXPECT_FALSE(d.m_pActiveTarget);
    EXPECT_TRUE(d.m_bSendReflectorPositions);
    EXPECT_TRUE(d.HasDiscreteMeasurementOnController());
    EXPECT_TRUE(d.CanOnlyDoDiscreteMeasurementOnController());
    ASSERT_NE(d.m_pScratchPoint, nullptr);
    ASSERT_NE(d.m_pScanLock, nullptr);
    EXPECT_EQ(d.m_pScanCloud->GetPointCount(), 0u);
    EXPECT_TRUE(d.m_pStripeCloud->stripes.empty());
    EXPECT_DOUBLE_EQ(d.m_scanFlushPeriod, 0.25);
    EXPECT_DOUBLE_EQ(d.m_pointDeliveryPeriod, 0.1);
    EXPECT_FALSE(d.m_bScanEndCloudFlag);
    EXPECT_DOUBLE_EQ(d.m_sviMaxPartDeviation, 0.0127);
    EXPECT_DOUBLE_EQ(d.m_sviThreshold, 7.62e-05);
    EXPECT_DOUBLE_EQ(d.m_sviRejection, 0.127);
    EXPECT_FALSE(d.m_bSviStationaryAtEnd);
    EXPECT_DOUBLE_EQ(d.m_sviStationaryMeasValue, 0.5);
    EXPECT_FALSE(d.m_bScannerActive);
    EXPECT_FALSE(d.Messenger().IsCreated());
    EXPECT_EQ(d.Messenger().WindowName(), QString::fromLatin1(messengerName));
    EXPECT_FALSE(d.m_status.started);
    EXPECT_EQ(d.m_pointTarget, 0);
    EXPECT_EQ(d.m_pointCount, 0);
    EXPECT_FALSE(d.m_bMeasurementPending);
    EXPECT_FALSE(d.m_bMeasuring);
    EXPECT_FALSE(d.m_bAreaScanActive || d.m_bLineScanActive || d.m_bRingScanActive);
    EXPECT_TRUE(d.m_bFrontFace);
    EXPECT_FALSE(d.m_bTerminating || d.m_bShuttingDown || d.m_bClosingForUpdate ||
                 d.m_bSinksAdvised);
    EXPECT_EQ(d.m_scanStripeIndex, 0);
    EXPECT_EQ(d.m_scanRegionIndex, 1);
    EXPECT_FALSE(d.m_bScanSendsCloud);
    EXPECT_DOUBLE_EQ(d.m_scanMinDistance, 0.0);
    EXPECT_DOUBLE_EQ(d.m_scanMaxDistance, 60.0);
    EXPECT_TRUE(d.m_bScanSeparateClouds);
    EXPECT_FALSE(d.m_bCameraViewOpen || d.m_bRegionsSentToDialog || d.m_bLinesSentToDialog);
    EXPECT_FALSE(d.m_bInitInProgress);
    EXPECT_EQ(QList<int>({d.m_homeState, d.m_moveState, d.m_searchState, d.m_velocityState,
                          d.m_pollState}),
              QList<int>({1, 1, 1, 1, 1}));
    EXPECT_TRUE(d.m_activeReflectorName.isEmpty());
    EXPECT_TRUE(d.m_activeProbeName.isEmpty());
    EXPECT_EQ(d.m_activeTipIndex, -1);
    EXPECT_FALSE(d.m_bDeliverDirectly || d.m_bNoBuffering);
    EXPECT_EQ(d.GetTrackerIP(), QStringLiteral("192.168.0.1"));
    EXPECT_TRUE(d.StartParams().connectToTracker);
}

// Gives the six settings both records keep values other than their defaults.
inline void SetLmfAtsSettings(LmfAtsDriverBase& d) {
    d.m_bScanEndCloudFlag = true;
    d.m_sviMaxPartDeviation = 0.02;
    d.m_sviThreshold = 0.0001;
    d.m_bSviStationaryAtEnd = true;
    d.m_sviStationaryMeasValue = 2.5;
    d.m_sviRejection = 0.2;
}

class LmfAtsDriverTest : public lmf::test::LmfSimFixture,
                         public ::testing::WithParamInterface<LmfAtsDriverRow> {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        driver = GetParam().make(&callback);
        AppLog::TakeRecentLines();
    }
    void TearDown() override {
        driver.reset();
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        LmfSimFixture::TearDown();
    }

    // Hands the driver the row's simulated tracker, as its connect does.
    void Attach() {
        sim = lmf::SimTracker::Find(QString::fromLatin1(GetParam().simulator));
        driver->m_pLmfTracker = ConnectInDriverUnits(QString::fromLatin1(GetParam().simulator));
        sim->ClearLog();
    }
    // The host's report lines, one entry per call.
    QStringList ReportLines() const {
        QStringList lines;
        for (const auto& call : callback.CallsOf(QStringLiteral("OnReportDataAvailable")))
            lines.append(call.args.join(QString()));
        return lines;
    }
    QStringList ArgsOf(const char* name) const {
        QStringList args;
        for (const auto& call : callback.CallsOf(QString::fromLatin1(name)))
            args.append(call.args.first());
        return args;
    }

    RecordingCallBack callback;
    std::unique_ptr<LmfAtsDriverBase> driver;
    std::shared_ptr<lmf::SimTracker> sim;
};

inline std::string LmfAtsRowName(const ::testing::TestParamInfo<LmfAtsDriverRow>& info) {
    return info.param.name;
}
