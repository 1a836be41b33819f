// The drivers as the tracker service sees them: made by the facade for
// their tracker types, their settings record, and an AT403 started through
// the facade on the fake server.
#include "esdriverfixture.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/driverregistry.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "support/recordbytes.h"

using namespace EsCodec;

namespace {

using Reply = FakeEmsconServer::Reply;

// The settings of the driver's own record set apart from their defaults.
template <typename Driver> void SetDriverSettings(Driver& d) {
    d.holdPositionOnBeamBreak = false;
    d.admTargetStabilityTolerance = 1.25e-04;
    d.admRetryTimeFrameMs = 4000;
    d.admNumberOfRetries = 3;
    d.laserTemperatureRange = 2;
    d.homeExitDirection = false;
    d.parkHeadAtShutDown = true;
    d.measureWithNoTip = true;
    d.cameraInstalled = true;
    d.nivelInstalled = true;
    d.weatherStationInstalled = false;
    d.spiralSearchEnabled = false;
    d.useAdmForFrontBack = true;
    d.stationaryMeasTime = 2.5;
    d.controllerBatteryWarning = 15;
    d.sensorBatteryWarning = 35;
}

// What the record holds before the driver's own part.
template <typename Driver> QByteArray BaseAndStartParams(Driver& d) {
    return StoreBytes([&](CArchive& ar) {
        d.TrackerLowLevel::Serialize(ar);
        d.StartParams().Serialize(ar);
    });
}

} // namespace

// ---- Made by the facade -------------------------------------------------------------

TEST(EsDriverFactoryTest, TheFacadeMakesEachEmsconDriver) {
    struct Case {
        int type;
        const char* className;
        const char* name;
        std::string_view family;
    };
    const Case cases[] = {
        {1, "RuvavESLowLevel", "Ruvav emScon", driverfamily::kEmScon},
        {9, "RuvavLittleESLowLevel", "Ruvav AT401", driverfamily::kEmSconAT401},
        {12, "RuvavPathfinderESLowLevel", "Ruvav AT402", driverfamily::kEmSconAT402},
        {15, "Ruvav403ESLowLevel", "Ruvav AT403", driverfamily::kEmSconAT403},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The facade's table names the family this folder registered.
        EXPECT_EQ(TkrUserBox::DriverFamily(c.type).toStdString(), c.family);
        ASSERT_NE(DriverRegistry::Find(c.family), nullptr);
        TkrUserBox box;
        ASSERT_TRUE(box.SetTrackerType(c.type));
        TrackerLowLevel* driver = box.GetTrackerWrapper()->GetDriver();
        ASSERT_NE(driver, nullptr);
        EXPECT_STREQ(driver->GetRuntimeClass()->m_lpszClassName, c.className);
        EXPECT_EQ(driver->trackerName, QString::fromUtf8(c.name));
        EXPECT_TRUE(TkrUserBox::MissingDriverFamily(c.type).isEmpty());
        // Dynamic creation makes the same class, with a callback of its own.
        std::unique_ptr<CObject> made(driver->GetRuntimeClass()->CreateObject());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(static_cast<TrackerLowLevel*>(made.get())->trackerName, driver->trackerName);
        EXPECT_NE(static_cast<TrackerLowLevel*>(made.get())->GetCallBack(), nullptr);
    }
}

TEST(EsDriverFactoryTest, AType15FacadeRecordRoundTrips) {
    TkrUserBox stored;
    ASSERT_TRUE(stored.SetTrackerType(15));
    auto* driver = dynamic_cast<Ruvav403ESLowLevel*>(stored.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(driver, nullptr);
    SetDriverSettings(*driver);
    driver->SetTrackerIP(QStringLiteral("10.1.2.3"));
    const QByteArray bytes = StoreRecord(stored);

    TkrUserBox loaded;
    ASSERT_TRUE(loaded.SetTrackerType(15));
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    auto* back = dynamic_cast<Ruvav403ESLowLevel*>(loaded.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTrackerIP(), "10.1.2.3");
    EXPECT_EQ(back->controllerBatteryWarning, 15);
    EXPECT_EQ(back->sensorBatteryWarning, 35);
    EXPECT_TRUE(back->parkHeadAtShutDown);
    EXPECT_FALSE(back->weatherStationInstalled);
    EXPECT_EQ(StoreRecord(loaded), bytes);
}

TEST(EsDriverFactoryTest, TheFacadeStartsAnAT403OnTheFakeServer) {
    ResetQuitMessage();
    EsFacadeOnFakeServer linked;
    ASSERT_NO_FATAL_FAILURE(linked.Link(15, 20));
    FakeEmsconServer& server = linked.server;
    TkrUserBox& box = linked.box;
    auto* driver = dynamic_cast<Ruvav403ESLowLevel*>(linked.driver);
    ASSERT_NE(driver, nullptr);
    MessageBoxScript boxes;
    EXPECT_TRUE(box.StartTracker());
    EXPECT_TRUE(driver->GetTkrStatus().started);
    EXPECT_GT(server.CountOf(cmdSetUnits), 0) << "the tracker was initialised";
    EXPECT_TRUE(box.PerformPostInitOperations());
    EXPECT_FALSE(QuitMessagePosted());
}

// ---- The settings record --------------------------------------------------------------

template <typename Driver> class EsRecordTest : public ::testing::Test {
protected:
    RecordingCallBack callback;
};

TYPED_TEST_SUITE(EsRecordTest, EsDrivers);

TYPED_TEST(EsRecordTest, TheRecordByteForByte) {
    TypeParam d(&this->callback);
    SetDriverSettings(d);
    ByteBuilder tail;
    tail.Byte(6)
        .Bool(false)
        .Double(1.25e-04)
        .Int32(4000)
        .Int32(3)
        .Int32(2)
        .Bool(false)
        .Bool(true)
        .Bool(true)
        .Bool(true)
        .Bool(true)
        .Bool(false)
        .Bool(false);
    if (TypeParam::kProfile.model == EsModel::at9xx)
        tail.Bool(true).Double(2.5);
    else
        tail.Int32(15).Int32(35).Double(0.0);
    EXPECT_EQ(StoreRecord(d), BaseAndStartParams(d) + tail.Bytes());

    // And back into a driver with the defaults.
    TypeParam loaded(&this->callback);
    EXPECT_EQ(LoadRecord(StoreRecord(d), loaded), 0);
    EXPECT_EQ(StoreRecord(loaded), StoreRecord(d));
}

TYPED_TEST(EsRecordTest, EveryVersionLoadsTheFieldsItHas) {
    const bool es = TypeParam::kProfile.model == EsModel::at9xx;
    for (int version = 0; version <= 6; ++version) {
        SCOPED_TRACE(version);
        TypeParam d(&this->callback);
        // The fields a version lacks keep these values.
        SetDriverSettings(d);
        ByteBuilder record;
        record.Raw(BaseAndStartParams(d)).Byte(version);
        record.Bool(true).Double(9e-05).Int32(6000).Int32(7).Int32(0).Bool(true);
        if (version >= 1)
            record.Bool(false);
        if (version >= 2)
            record.Bool(false);
        if (version >= 3)
            record.Bool(false).Bool(false).Bool(true);
        if (version >= 4)
            record.Bool(true);
        if (version >= 5) {
            if (es)
                record.Bool(false);
            else
                record.Int32(10).Int32(11);
        }
        if (version >= 6) {
            if (es)
                record.Double(1.5);
            else
                record.Double(123.0);
        }
        EXPECT_EQ(LoadRecord(record.Bytes(), d), 0);
        EXPECT_TRUE(d.holdPositionOnBeamBreak);
        EXPECT_DOUBLE_EQ(d.admTargetStabilityTolerance, 9e-05);
        EXPECT_EQ(d.admRetryTimeFrameMs, 6000);
        EXPECT_EQ(d.admNumberOfRetries, 7);
        EXPECT_EQ(d.laserTemperatureRange, 0);
        EXPECT_TRUE(d.homeExitDirection);
        EXPECT_EQ(d.parkHeadAtShutDown, version < 1);
        EXPECT_EQ(d.measureWithNoTip, version < 2);
        EXPECT_EQ(d.cameraInstalled, version < 3);
        EXPECT_EQ(d.nivelInstalled, version < 3);
        EXPECT_EQ(d.weatherStationInstalled, version >= 3);
        EXPECT_EQ(d.spiralSearchEnabled, version >= 4);
        if (es) {
            EXPECT_EQ(d.useAdmForFrontBack, version < 5);
            EXPECT_DOUBLE_EQ(d.stationaryMeasTime, version >= 6 ? 1.5 : 2.5);
        } else {
            EXPECT_EQ(d.controllerBatteryWarning, version >= 5 ? 10 : 15);
            EXPECT_EQ(d.sensorBatteryWarning, version >= 5 ? 11 : 35);
            EXPECT_DOUBLE_EQ(d.stationaryMeasTime, 2.5) << "the last double is skipped";
        }
    }
}

TYPED_TEST(EsRecordTest, ACutRecordLeavesTheDriverAsItWas) {
    TypeParam sample(&this->callback);
    SetDriverSettings(sample);
    const QByteArray full = StoreRecord(sample);
    TypeParam live(&this->callback);
    const QByteArray before = StoreRecord(live);
    for (const qsizetype cut : {qsizetype(1), qsizetype(9), qsizetype(17)}) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(LoadRecord(full.left(full.size() - cut), live), CArchiveException);
        EXPECT_EQ(StoreRecord(live), before);
    }
}

// ---- Status, system information and batteries ----------------------------------------

template <typename Driver> class EsOperationTest : public EsDriverTest<Driver> {};

TYPED_TEST_SUITE(EsOperationTest, EsDrivers);

TYPED_TEST(EsOperationTest, NothingIsSentBeforeTheStart) {
    auto& d = *this->driver;
    ScriptTracker(this->server, this->tracker);
    EXPECT_FALSE(d.UpdateTkrSystemInfo());
    EXPECT_FALSE(d.UpdateTkrStatus());
    QStringList lines;
    EXPECT_FALSE(d.GetSysInfo(lines));
    EXPECT_FALSE(d.GetStatus(lines, false));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(this->server.received.isEmpty());
    EXPECT_FALSE(d.IsLaserWarmedUp());
    // The AT40x report the busy server even before the start.
    d.GetTkrStatus().serverBusy = true;
    EXPECT_EQ(d.IsTrackerBusy(), !this->IsAT9xx());
}

TYPED_TEST(EsOperationTest, TheSystemInformationAndStatusUpdates) {
    auto& d = *this->driver;
    ASSERT_TRUE(this->Start());
    this->server.received.clear();
    EXPECT_TRUE(d.UpdateTkrSystemInfo());
    QStringList expected;
    if (this->IsAT9xx())
        expected = {"48", "90"};
    else if (this->IsAT401())
        expected = {"1", "48", "2", "142", "90"};
    else
        expected = {"1", "48", "2", "142"};
    EXPECT_EQ(this->SentFrom(), expected);

    // With a module and a Nivel the AT9xx asks their versions as well.
    if (this->IsAT9xx()) {
        this->server.received.clear();
        static_cast<RuvavEmsconSystemInfo&>(d.GetTkrSystemInfo()).moduleInstalled = true;
        d.nivelInstalled = true;
        EXPECT_TRUE(d.UpdateTkrSystemInfo());
        EXPECT_EQ(this->SentFrom(), QStringList({"48", "89", "91", "90"}));
    }
    // The first failure ends the update.
    this->server.received.clear();
    this->server.Silence(cmdGetSystemSettings);
    EXPECT_FALSE(d.UpdateTkrSystemInfo());
    EXPECT_EQ(this->SentFrom(), this->IsAT9xx() ? QStringList({"48"}) : QStringList({"1", "48"}));

    this->server.received.clear();
    EXPECT_TRUE(d.UpdateTkrStatus());
    EXPECT_EQ(this->SentFrom(), this->IsAT9xx() ? QStringList({"1"}) : QStringList({"122", "1"}));
    EXPECT_TRUE(d.IsLaserWarmedUp());

    this->server.received.clear();
    EXPECT_TRUE(d.ShutDownTracker());
    EXPECT_TRUE(d.closing);
    EXPECT_TRUE(PumpUntil([&] { return this->server.ReceivedIds().contains(cmdShutDown); }));
}

TYPED_TEST(EsOperationTest, TheAT403AllowsA6DTargetWithoutAnAnswer) {
    auto& d = *this->driver;
    ASSERT_TRUE(this->Start());
    if (!this->IsAT403()) {
        this->server.received.clear();
        EXPECT_TRUE(d.IsOKtoSet6dTargetActive());
        EXPECT_TRUE(this->server.received.isEmpty());
        return;
    }
    this->server.Silence(cmdGetMeasurementMode);
    EXPECT_TRUE(d.IsOKtoSet6dTargetActive());
    for (const qint32 mode : {1, 2, 20}) {
        this->server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(mode).Data(), {}});
        EXPECT_EQ(d.IsOKtoSet6dTargetActive(), mode == 20) << mode;
    }
}

TYPED_TEST(EsOperationTest, PowerLockAndLevelCompensation) {
    auto& d = *this->driver;
    ASSERT_TRUE(this->Start());
    EXPECT_TRUE(d.IsPowerLockAvailable());
    EXPECT_FALSE(d.IsPowerLockOn());
    this->tracker.parameters[411] = 1;
    ScriptTracker(this->server, this->tracker);
    EXPECT_TRUE(d.IsPowerLockOn());
    this->tracker.parameters.remove(410);
    ScriptTracker(this->server, this->tracker);
    EXPECT_FALSE(d.IsPowerLockAvailable()) << "no answer";
    EXPECT_EQ(d.HasLevelComp(), !this->IsAT9xx());
}

TYPED_TEST(EsOperationTest, FetchControllerDataPassesOnlyTheLevelsRead) {
    auto& d = *this->driver;
    ASSERT_TRUE(this->Start());
    if (this->IsAT9xx()) {
        int sensor = 7;
        int controller = 8;
        EXPECT_FALSE(d.FetchControllerData(sensor, controller));
        EXPECT_EQ(sensor, 7);
        return;
    }
    struct Case {
        bool sensorAnswered;
        bool controllerAnswered;
        bool result;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, true}, Case{false, true, false},
                         Case{false, false, false}}) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(c.sensorAnswered).arg(c.controllerAnswered).toStdString());
        HealthyTracker t = this->tracker;
        t.parameters[5001] = 64;
        t.parameters[5000] = 12;
        if (!c.sensorAnswered)
            t.parameters.remove(5001);
        if (!c.controllerAnswered)
            t.parameters.remove(5000);
        ScriptTracker(this->server, t);
        d.alarms = std::make_unique<Alarms>(&d);
        const int batteryCalls = this->callback.Count("OnBatteryStatus");
        int sensor = -7;
        int controller = -8;
        EXPECT_EQ(d.FetchControllerData(sensor, controller), c.result);
        EXPECT_EQ(sensor, c.sensorAnswered ? 64 : -7);
        EXPECT_EQ(controller, c.controllerAnswered ? 12 : -8);
        // A level never read raises no alarm and does not reach the host.
        EXPECT_DOUBLE_EQ(d.alarms->GetSensorBattery(),
                         c.sensorAnswered ? 64.0 : Alarms::kNoBatteryReading);
        EXPECT_DOUBLE_EQ(d.alarms->GetControllerBattery(),
                         c.controllerAnswered ? 12.0 : Alarms::kNoBatteryReading);
        const bool told = this->callback.Count("OnBatteryStatus") > batteryCalls;
        EXPECT_EQ(told, c.sensorAnswered && c.controllerAnswered);
        if (told) {
            EXPECT_EQ(this->callback.CallsOf("OnBatteryStatus").last().args,
                      QStringList({"64", "12"}));
        }
    }
}

TYPED_TEST(EsOperationTest, TheStartParameters) {
    auto& d = *this->driver;
    EXPECT_EQ(d.GetTrackerIP(), "127.0.0.1");
    EXPECT_FALSE(d.SetTrackerIP(QStringLiteral("10.0.0")));
    EXPECT_TRUE(d.SetTrackerIP(QStringLiteral("10.0.0.9")));
    EXPECT_EQ(d.GetDefaultTrackerIP(), "10.0.0.9");
    EXPECT_FALSE(d.RunInSimulation());
    d.StartParams().connectToTracker = false;
    EXPECT_TRUE(d.RunInSimulation());
    d.TellTkrToInitAtStartUp();
    EXPECT_TRUE(d.StartParams().initializeTracker);
    d.SetToRunWithoutInitRequirements();
    EXPECT_EQ(d.runWithoutInitRequirements, !this->IsAT9xx());
    d.newerFirmware = true;
    EXPECT_EQ(d.GetDriverStateFlag(), !this->IsAT9xx() && !this->IsAT403());
}
