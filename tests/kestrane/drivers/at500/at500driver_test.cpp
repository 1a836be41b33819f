// The AT500 driver as the tracker service makes it: its defaults, its
// settings record, a start with no tracker at its address, the small
// operations, and the power, system information and log file of a linked
// tracker.
#include "at500fixture.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "support/recordbytes.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

using namespace RecordBytes;

namespace {

void ExpectDefaults(RuvavLMFAT500LowLevel& d) {
    EXPECT_EQ(d.trackerName, QStringLiteral("Ruvav LMF_AT500"));
    EXPECT_FALSE(d.m_pTracker);
    EXPECT_FALSE(d.m_pActiveTarget);
    EXPECT_DOUBLE_EQ(d.m_dPollPeriod, 0.1);
    EXPECT_FALSE(d.m_bInitializePending);
    EXPECT_EQ(d.m_nGoHomeState, 1);
    EXPECT_EQ(d.m_nPositionToState, 1);
    EXPECT_EQ(d.m_nTargetSearchState, 1);
    EXPECT_EQ(d.m_nGetDirectionState, 1);
    EXPECT_FALSE(d.m_bTerminating);
    EXPECT_FALSE(d.m_bShuttingDown);
    EXPECT_FALSE(d.m_bSinksAdvised);
    EXPECT_TRUE(d.AdviseCookies().empty());
    ASSERT_NE(d.m_pLastMeasurement, nullptr);
    EXPECT_TRUE(d.m_bSendReflectorPositions);
    EXPECT_EQ(d.m_dInclinationX, 0.0);
    EXPECT_EQ(d.m_dInclinationY, 0.0);
    EXPECT_EQ(d.m_dInclinationThird, 0.0);
    EXPECT_FALSE(d.m_bInclinationFlagA);
    EXPECT_FALSE(d.m_bInclinationFlagB);
    EXPECT_FALSE(d.m_bArchivedFlag);
    EXPECT_DOUBLE_EQ(d.m_dSviMaxPartDeviation, 0.0127);
    EXPECT_DOUBLE_EQ(d.m_dSviThreshold, 0.0000762);
    EXPECT_DOUBLE_EQ(d.m_dSviRejection, 0.127);
    EXPECT_FALSE(d.m_bSviStationaryAtEnd);
    EXPECT_DOUBLE_EQ(d.m_dSviFifth, 0.5);
    EXPECT_EQ(d.m_nMeasPointLimit, 0);
    EXPECT_EQ(d.m_nMeasPointCount, 0);
    EXPECT_FALSE(d.m_bMeasuring);
    EXPECT_FALSE(d.m_bLmfMeasurementInProgress);
    EXPECT_TRUE(d.m_bFrontFace);
    EXPECT_FALSE(d.m_bConnectAborted);
    EXPECT_FALSE(d.m_bCameraViewOpen);
    EXPECT_FALSE(d.m_bPositionArrived);
    EXPECT_TRUE(d.m_strActiveTargetName.isEmpty());
    EXPECT_TRUE(d.m_strActiveProbeName.isEmpty());
    EXPECT_EQ(d.m_nActiveTipIndex, -1);
    EXPECT_FALSE(d.m_bTriggeredNoBuffering);
    EXPECT_TRUE(d.m_strFirmwareVersion.isEmpty());
    EXPECT_EQ(d.GetTrackerIP(), QStringLiteral("192.168.0.1"));
    EXPECT_TRUE(d.StartParams().connectToTracker);
    EXPECT_FALSE(d.Messenger().IsCreated());
    EXPECT_EQ(d.Messenger().WindowName(), QStringLiteral("LMFWindowsMessengerBaseWnd"));
}

// The record before the driver's own fields.
QByteArray BaseAndStartParams(RuvavLMFAT500LowLevel& d) {
    return StoreBytes([&](CArchive& ar) {
        d.TrackerLowLevel::Serialize(ar);
        d.StartParams().Serialize(ar);
    });
}

void SetOwnFields(RuvavLMFAT500LowLevel& d) {
    d.m_bArchivedFlag = true;
    d.m_dSviMaxPartDeviation = 0.02;
    d.m_dSviThreshold = 0.0001;
    d.m_bSviStationaryAtEnd = true;
    d.m_dSviFifth = 0.75;
    d.m_dSviRejection = 0.2;
}

} // namespace

TEST(At500FactoryTest, TheFacadeMakesTheDriverWithItsDefaults) {
    TkrUserBox box;
    AppLog::TakeRecentLines();
    ASSERT_TRUE(box.SetTrackerType(kTypeLmfAT500));
    auto* driver = dynamic_cast<RuvavLMFAT500LowLevel*>(box.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(driver, nullptr);
    EXPECT_STREQ(driver->GetRuntimeClass()->m_lpszClassName, "RuvavLMFAT500LowLevel");
    EXPECT_TRUE(TkrUserBox::MissingDriverFamily(kTypeLmfAT500).isEmpty());
    EXPECT_NE(driver->GetCallBack(), nullptr);
    ExpectDefaults(*driver);

    // The run-time class makes the same driver, without a callback.
    std::unique_ptr<CObject> made(driver->GetRuntimeClass()->CreateObject());
    auto* dynamic = dynamic_cast<RuvavLMFAT500LowLevel*>(made.get());
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(dynamic->GetCallBack(), nullptr);
    ExpectDefaults(*dynamic);
}

TEST(At500FactoryTest, TheDriversSettingsPersistThroughTheFacadeRecord) {
    TkrUserBox stored;
    ASSERT_TRUE(stored.SetTrackerType(kTypeLmfAT500));
    auto* driver = dynamic_cast<RuvavLMFAT500LowLevel*>(stored.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(driver, nullptr);
    SetOwnFields(*driver);
    ASSERT_TRUE(driver->SetTrackerIP(QStringLiteral("10.1.2.3")));
    const QByteArray bytes = StoreRecord(stored);

    TkrUserBox loaded;
    ASSERT_TRUE(loaded.SetTrackerType(kTypeLmfAT500));
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    auto* back = dynamic_cast<RuvavLMFAT500LowLevel*>(loaded.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTrackerIP(), QStringLiteral("10.1.2.3"));
    EXPECT_TRUE(back->m_bArchivedFlag);
    EXPECT_DOUBLE_EQ(back->m_dSviRejection, 0.2);
    EXPECT_EQ(StoreRecord(loaded), bytes);
}

TEST(At500DriverTest, StartTrackerWithNothingAtTheDefaultAddressFails) {
    VirtualClock clock;
    RecordingCallBack callback;
    RuvavLMFAT500LowLevel driver(&callback);
    EXPECT_FALSE(driver.StartTracker());
    ASSERT_EQ(callback.Count("SetStatusText"), 1);
    EXPECT_EQ(callback.CallsOf("SetStatusText")[0].args,
              QStringList{"Could not establish connection to address 192.168.0.1"});
    EXPECT_FALSE(driver.GetTkrStatus().started);
}

// ---- The settings record ------------------------------------------------------------------

TEST(At500RecordTest, VersionFourIsWrittenByteForByte) {
    RecordingCallBack callback;
    RuvavLMFAT500LowLevel driver(&callback);
    SetOwnFields(driver);
    const QByteArray expected = BaseAndStartParams(driver) + Byte(4) + Bool(true) + Double(0.02) +
                                Double(0.0001) + Bool(true) + Double(0.75) + Double(0.2);
    EXPECT_EQ(StoreRecord(driver), expected);
}

TEST(At500RecordTest, EachVersionRestoresItsFieldsAndKeepsTheRest) {
    struct Case {
        int version;
        bool archived;
        double deviation, threshold;
        bool stationary;
        double fifth, rejection;
    };
    // Fields a version lacks keep the driver's defaults; above 4 reads as 4.
    const Case cases[] = {
        {1, true, 0.0127, 0.0000762, false, 0.5, 0.127}, {2, true, 0.02, 0.0001, false, 0.5, 0.127},
        {3, true, 0.02, 0.0001, true, 0.75, 0.127},      {4, true, 0.02, 0.0001, true, 0.75, 0.2},
        {5, true, 0.02, 0.0001, true, 0.75, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RecordingCallBack callback;
        RuvavLMFAT500LowLevel driver(&callback);
        QByteArray bytes = BaseAndStartParams(driver) + Byte(c.version) + Bool(true);
        if (c.version >= 2)
            bytes += Double(0.02) + Double(0.0001);
        if (c.version >= 3)
            bytes += Bool(true) + Double(0.75);
        if (c.version >= 4)
            bytes += Double(0.2);
        EXPECT_EQ(LoadRecord(bytes, driver), 0);
        EXPECT_EQ(driver.m_bArchivedFlag, c.archived);
        EXPECT_DOUBLE_EQ(driver.m_dSviMaxPartDeviation, c.deviation);
        EXPECT_DOUBLE_EQ(driver.m_dSviThreshold, c.threshold);
        EXPECT_EQ(driver.m_bSviStationaryAtEnd, c.stationary);
        EXPECT_DOUBLE_EQ(driver.m_dSviFifth, c.fifth);
        EXPECT_DOUBLE_EQ(driver.m_dSviRejection, c.rejection);
    }
}

TEST(At500RecordTest, ATruncatedRecordChangesNothing) {
    RecordingCallBack callback;
    RuvavLMFAT500LowLevel sample(&callback);
    SetOwnFields(sample);
    sample.SetTrackerIP(QStringLiteral("10.9.8.7"));
    RuvavLMFAT500LowLevel live(&callback);
    ExpectEveryCutRefused(StoreRecord(sample), live);
}

// ---- Small operations -----------------------------------------------------------------------

TEST(At500DriverTest, SmallOperationsAnswerFromTheDriversState) {
    RecordingCallBack callback;
    RuvavLMFAT500LowLevel driver(&callback);
    int error = 0;
    EXPECT_TRUE(driver.SetTrackerForUseWithAutomationInterface(error, false));
    EXPECT_TRUE(driver.IsPowerLockAvailable());
    EXPECT_TRUE(driver.CanShutDownTracker());
    EXPECT_TRUE(driver.HasDiscreteMeasurementOnController());
    EXPECT_TRUE(driver.CanOnlyDoDiscreteMeasurementOnController());
    EXPECT_FALSE(driver.IsPowerLockOn()) << "not connected";
    int level = -5, state = -5;
    EXPECT_FALSE(driver.FetchControllerData(level, state));
    EXPECT_EQ(level, -5);

    driver.m_dPollPeriod = 0.25;
    double period = 0.0;
    EXPECT_TRUE(driver.GetCloudDataSendingPeriod(period));
    EXPECT_DOUBLE_EQ(period, 0.25);

    SetOwnFields(driver);
    double deviation = 0, threshold = 0, rejection = 0, fifth = 0;
    bool stationary = false;
    EXPECT_TRUE(driver.GetScanParameters(deviation, threshold, rejection, stationary, fifth));
    EXPECT_EQ(QList<double>({deviation, threshold, rejection, fifth}),
              QList<double>({0.02, 0.0001, 0.2, 0.75}));
    EXPECT_TRUE(stationary);

    driver.m_Status.statusText = QStringLiteral("No target");
    QString list;
    EXPECT_TRUE(driver.GetMeasurementImpedimentList(list));
    EXPECT_EQ(list, QStringLiteral("No target"));

    driver.m_Status.laserWarmedUp = true;
    EXPECT_FALSE(driver.IsLaserWarmedUp()) << "not started";
    driver.m_Status.started = true;
    EXPECT_TRUE(driver.IsLaserWarmedUp());
    driver.m_Status.laserWarmedUp = false;
    EXPECT_FALSE(driver.IsLaserWarmedUp());
    EXPECT_EQ(&driver.GetTkrStatus(), &driver.m_Status);

    EXPECT_TRUE(driver.ToggleSendReflectorPositions(false));
    EXPECT_FALSE(driver.m_bSendReflectorPositions);
    EXPECT_TRUE(driver.SetRunInSimulation());
    EXPECT_FALSE(driver.StartParams().connectToTracker);

    driver.OnBubbleReadoutArrived(12.0, -3.0, 45000.5, true, false);
    EXPECT_EQ(
        QList<double>({driver.m_dInclinationX, driver.m_dInclinationY, driver.m_dInclinationThird}),
        QList<double>({12.0, -3.0, 45000.5}));
    EXPECT_TRUE(driver.m_bInclinationFlagA);
    EXPECT_FALSE(driver.m_bInclinationFlagB);
}

class At500LinkedDriverTest : public At500Fixture {};

TEST_F(At500LinkedDriverTest, PowerAndPowerLockAreReadFromTheTracker) {
    ConnectDriver();
    sim->SetBattery(57.9);
    sim->SetSupplyKind(lmf::LmfSupplyKindValue::Battery);
    int level = 0, state = 0;
    EXPECT_TRUE(driver->FetchControllerData(level, state));
    EXPECT_EQ(level, 57);
    EXPECT_EQ(state, lmf::LmfSupplyKindValue::Battery);
    EXPECT_FALSE(driver->IsPowerLockOn());
    driver->m_pTracker->PowerLock()->Enabled()->SetValue(lmf::VARIANT_TRUE);
    EXPECT_TRUE(driver->IsPowerLockOn());
}

TEST_F(At500LinkedDriverTest, SystemInformationNamesTheTrackerAndTheLayerVersion) {
    ConnectDriver();
    QStringList lines{QStringLiteral("before")};
    EXPECT_FALSE(driver->GetSysInfo(lines)) << "not started";
    EXPECT_EQ(lines, QStringList{QStringLiteral("before")});

    driver->m_Status.started = true;
    driver->levelCompOn = true;
    lmf::SetLayerVersion(QStringLiteral("2.7.1.44"));
    EXPECT_TRUE(driver->GetSysInfo(lines));
    lmf::SetLayerVersion(QStringLiteral("1.3.0.0"));
    EXPECT_EQ(lines.first(), QStringLiteral("before"));
    EXPECT_EQ(driver->m_SysInfo.model, QStringLiteral("AT500"));
    EXPECT_EQ(driver->m_SysInfo.serial, sim->Tracker()->SerialNumber());
    EXPECT_EQ(driver->m_SysInfo.versionText, QStringLiteral("LMF DLL Version: 2.7.1.44"));
    EXPECT_EQ(driver->m_SysInfo.firmware, QStringLiteral("1.4"));
    EXPECT_TRUE(driver->m_SysInfo.secondFlag) << "the level compensation";
    EXPECT_FALSE(driver->m_SysInfo.ifmCapable);
    EXPECT_TRUE(driver->m_SysInfo.overviewCamera);
    EXPECT_TRUE(lines.join('\n').contains("LMF DLL Version: 2.7.1.44"));
    EXPECT_EQ(driver->systemInfo.versionText, driver->m_SysInfo.versionText);
}

// Takes the addresses the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened.append(url); }
};

TEST_F(At500LinkedDriverTest, ALogFileOpensItsExistingFolder) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    driver = std::make_unique<RecordingAT500>(&callback);
    driver->GenerateLogFile();
    EXPECT_TRUE(catcher.opened.isEmpty()) << "not connected";

    ConnectDriver();
    driver->GenerateLogFile();
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(QDir(catcher.opened.first().toLocalFile()), QDir::temp());
    // A folder that is not one here is not opened: the host learns where the
    // file is.
    callback.calls.clear();
    sim->SetLogFilePath(QStringLiteral("/no/such/folder/tracker.lmflog"));
    driver->GenerateLogFile();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(callback.ReportLines(),
              QStringList{QStringLiteral("Tracker log file: /no/such/folder/tracker.lmflog")});
}

#include "at500driver_test.moc"
