// The ATS-L's arriving results as its simulated tracker delivers them, as
// far as they are its own: the controller's features with their notes and
// points, and the target's position to the host.
#include "framework/log.h"
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "kestrane/drivers/lmfats/lmfatsarrivalkit.h"
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"
#include "support/kestrane/keepingcallback.h"
#include "support/kestrane/unitsguard.h"
#include "support/lmf/lmftestkit.h"
#include "support/lmf/simfixture.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/transform.h"
#include "vendor/lmf/lmfevents.h"
#include "vendor/lmf/oledate.h"
#include "vendor/lmf/simmeasurement.h"
#include "vendor/lmf/simobjects.h"
#include "vendor/lmf/simstate.h"
#include "vendor/lmf/simtrackerobject.h"

#include <QCoreApplication>
#include <cmath>

using namespace lmf;
using namespace lmfatsarrival;

namespace {

struct KeptFeature {
    QString kind;
    Vector place; // a circle's or slot's origin, a sphere's centre, a point's dhv
    Vector zAxis;
    double first = 0.0, second = 0.0, third = 0.0;
    int kindCode = 0;
    QString name;
    QStringList notes;
};

// A host that keeps the features and clouds it receives as values.
class FeatureHost : public KeepingCallBack {
public:
    QList<KeptFeature> features;
    QList<std::size_t> clouds;
    QList<bool> cloudFlags;

    void OnCircleForVX(Transform& frame, double radius, double arc, QString& name,
                       QStringList& notes) override {
        KeepingCallBack::OnCircleForVX(frame, radius, arc, name, notes);
        features.append({QStringLiteral("circle"), frame.GetTranslation(), Column(frame, 2), radius,
                         arc, 0.0, 0, name, notes});
    }
    void OnSphereForVX(Vector& centre, double radius, QString& name, QStringList& notes) override {
        KeepingCallBack::OnSphereForVX(centre, radius, name, notes);
        features.append(
            {QStringLiteral("sphere"), centre, Vector(), radius, 0.0, 0.0, 0, name, notes});
    }
    void OnSlotForVX(Transform& frame, double first, double second, int kind, QString& name,
                     QStringList& notes) override {
        KeepingCallBack::OnSlotForVX(frame, first, second, kind, name, notes);
        features.append({QStringLiteral("slot"), frame.GetTranslation(), Column(frame, 2), first,
                         second, 0.0, kind, name, notes});
    }
    void OnMeasurementForVX(const Vector& dhv, const Transform& frame, int& kind) override {
        KeepingCallBack::OnMeasurementForVX(dhv, frame, kind);
        features.append({QStringLiteral("point"), dhv, Vector(), 0.0, 0.0, 0.0, kind, {}, {}});
    }
    void OnScannerMeasurementForVX(VXIPCloud& cloud, bool flag) override {
        KeepingCallBack::OnScannerMeasurementForVX(cloud, flag);
        clouds.append(cloud.GetPointCount());
        cloudFlags.append(flag);
    }

private:
    static Vector Column(const Transform& t, int c) {
        return Vector(t.GetElement(0, c), t.GetElement(1, c), t.GetElement(2, c));
    }
};

} // namespace

class AtslArrivalTest : public lmf::test::LmfSimFixture {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        AppLog::TakeRecentLines();
        driver = std::make_unique<RuvavLMFATSLLowLevel>(&host);
        driver->SetRunInSimulation();
        ASSERT_TRUE(driver->StartTracker());
        sim = SimTracker::Find(QStringLiteral("ats800simulator"));
        Deliver();
        Settle();
    }
    void TearDown() override {
        driver.reset();
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        LmfSimFixture::TearDown();
    }
    // A new driver on a fresh tracker, for the next case.
    void Fresh() {
        TearDown();
        SetUp();
    }
    void Settle() {
        driver->timeBaseResetPending = true;
        driver->m_pointTarget = 0;
        driver->m_pointCount = 0;
        driver->dataReady.Clear();
        host.calls.clear();
        host.handOffs.clear();
        host.features.clear();
        host.clouds.clear();
        host.cloudFlags.clear();
        sim->ClearLog();
    }
    static void Deliver() {
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    void UseReflector(Reflector reflector) { MakeActive(*driver, std::move(reflector)); }
    QList<HandedPoint> Handed() const { return AllHanded(host); }
    int Calls(const char* name) const { return host.CallsOf(QString::fromLatin1(name)).size(); }

    UnitsGuard units;
    FeatureHost host;
    std::unique_ptr<RuvavLMFATSLLowLevel> driver;
    std::shared_ptr<SimTracker> sim;
};

// ---- Features
// ------------------------------------------------------------------------------------

TEST_F(AtslArrivalTest, FeaturesReachTheHostInInchesWithTheirValues) {
    struct Case {
        const char* name;
        SimFeature feature;
        KeptFeature expected;
    };
    const double d = 5.0 / 0.0254;
    const Case cases[] = {
        {"circle",
         {.kind = SimFeature::Circle,
          .name = QStringLiteral("C1"),
          .distance = 5.0,
          .diameter = 0.0254},
         {QStringLiteral("circle"),
          Vector(d, 360.0, 90.0).RTPtoXYZ(),
          Vector(0, 0, 1),
          0.5,
          360.0,
          0.0,
          0,
          QStringLiteral("C1"),
          {}}},
        {"sphere",
         {.kind = SimFeature::Sphere,
          .name = QStringLiteral("S1"),
          .distance = 5.0,
          .diameter = 0.0508},
         {QStringLiteral("sphere"),
          Vector(d, 360.0, 90.0).RTPtoXYZ(),
          Vector(),
          1.0,
          0.0,
          0.0,
          0,
          QStringLiteral("S1"),
          {}}},
        {"slot",
         {.kind = SimFeature::Slot,
          .name = QStringLiteral("L1"),
          .distance = 5.0,
          .firstLength = 0.1,
          .secondLength = 0.02},
         {QStringLiteral("slot"),
          Vector(d, 360.0, 90.0).RTPtoXYZ(),
          Vector(0, 0, 1),
          3.937007874015748,
          0.7874015748031495,
          0.0,
          1,
          QStringLiteral("L1"),
          {}}},
        {"point feature",
         {.kind = SimFeature::Point, .name = {}, .horizontalAngle = 30.0, .distance = 5.0},
         {QStringLiteral("point"), Vector(d, 330.0, 90.0), Vector(), 0.0, 0.0, 0.0, 0, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        sim->DeliverFeature(c.feature);
        Deliver();
        ASSERT_EQ(host.features.size(), 1);
        const KeptFeature& f = host.features[0];
        EXPECT_EQ(f.kind, c.expected.kind);
        ExpectNear(f.place, c.expected.place, 1e-6);
        ExpectNear(f.zAxis, c.expected.zAxis, 1e-9);
        EXPECT_DOUBLE_EQ(f.first, c.expected.first);
        EXPECT_DOUBLE_EQ(f.second, c.expected.second);
        EXPECT_EQ(f.kindCode, c.expected.kindCode);
        EXPECT_EQ(f.name, c.expected.name);
        EXPECT_EQ(f.notes.size(), c.expected.kind == QStringLiteral("point") ? 0 : 4);
        EXPECT_TRUE(host.handOffs.isEmpty());
        EXPECT_EQ(driver->dataReady.GetSize(), 0);
    }
}

TEST_F(AtslArrivalTest, AFeaturesPointsFollowOnlyWithBothFlags) {
    struct Case {
        bool deliverDirectly;
        bool sendCloud;
        bool cloud;
    };
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deliverDirectly * 2 + c.sendCloud);
        Settle();
        driver->m_bDeliverDirectly = c.deliverDirectly;
        driver->m_bSendCloudWithFeatures = c.sendCloud;
        sim->DeliverFeature({.kind = SimFeature::Circle,
                             .name = QStringLiteral("C"),
                             .distance = 5.0,
                             .diameter = 0.0254,
                             .points = 12});
        Deliver();
        ASSERT_EQ(host.features.size(), 1);
        if (!c.cloud) {
            EXPECT_TRUE(host.clouds.isEmpty());
            continue;
        }
        ASSERT_EQ(host.clouds.size(), 1);
        EXPECT_EQ(host.clouds[0], 12u);
        EXPECT_TRUE(host.cloudFlags[0]);
        EXPECT_EQ(host.calls.first().name, QStringLiteral("OnCircleForVX"));
    }
}

TEST_F(AtslArrivalTest, TheNoteLinesGiveTimeAndWeatherInTheDisplayUnits) {
    struct Case {
        const char* name;
        int tempUnit;
        int pressUnit;
        DATE time;
        QStringList notes;
        bool logged;
    };
    const DATE march = OleDate(2024, 3, 7, 14, 5, 9);
    const Case cases[] = {
        {"Celsius and mmHg",
         0,
         0,
         march,
         {QStringLiteral("ATS Measure Time"), QStringLiteral("03/07/2024 14:05:09"),
          QStringLiteral("ATS Measure Weather"), QStringLiteral("T=20.0C,P=760.0mmHg,H=45.0%")},
         false},
        {"Fahrenheit and inHg",
         1,
         2,
         march,
         {QStringLiteral("ATS Measure Time"), QStringLiteral("03/07/2024 14:05:09"),
          QStringLiteral("ATS Measure Weather"),
          QString::asprintf(
              "T=68.0%s,P=%4.1f%s,H=45.0%%", Units::TempUnitNames[1].toUtf8().constData(),
              760.0 / Units::UnitTommHg[2], Units::PressUnitNames[2].toUtf8().constData())},
         false},
        {"a time that is no date",
         0,
         0,
         1e12,
         {QStringLiteral("ATS Measure Time"), QStringLiteral("00/00/0000 00:00:00"),
          QStringLiteral("ATS Measure Weather"), QStringLiteral("T=20.0C,P=760.0mmHg,H=45.0%")},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Units::tempunit = c.tempUnit;
        Units::pressunit = c.pressUnit;
        AppLog::TakeRecentLines();
        EXPECT_EQ(LmfAtsDriverBase::FeatureNotes(c.time, 20.0, 760.0, 45.0), c.notes);
        EXPECT_EQ(AppLog::TakeRecentLines().size(), c.logged ? 1 : 0);
    }
}

// ---- Target positions
// ----------------------------------------------------------------------------

TEST_F(AtslArrivalTest, TargetPositionsBecomeTheRecordAndGoOutAtTheRate) {
    struct Case {
        const char* name;
        Reflector reflector;
        SimResult result;
        bool taken;
        bool rotated;
    };
    const Case cases[] = {
        {"6D stream", Probe(999), {.kind = SimResult::Stream6D, .distance = 3.0}, true, true},
        {"stationary 6D", Probe(999), {.kind = SimResult::Point6D, .distance = 3.0}, true, true},
        {"3D stream", Maker3D(0.0), {.kind = SimResult::Stream3D, .distance = 3.0}, true, false},
        {"stationary 3D", Maker3D(0.0), {.kind = SimResult::Point3D, .distance = 3.0}, true, false},
        {"6D stream of zeros",
         Probe(999),
         {.kind = SimResult::Stream6D, .verticalAngle = 0.0, .distance = 0.0},
         false,
         false},
        {"3D stream of zeros",
         Maker3D(0.0),
         {.kind = SimResult::Stream3D, .verticalAngle = 0.0, .distance = 0.0},
         false,
         false},
        {"stationary 3D zeros pass",
         Maker3D(0.0),
         {.kind = SimResult::Point3D, .verticalAngle = 0.0, .distance = 0.0},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        UseReflector(c.reflector);
        driver->settings.updateHostWhenNotMeasuring = true;
        driver->settings.updateRateWhenNotMeasuring = 20.0;
        driver->lastGoodPosition = Vector(9.0, 9.0, 9.0);
        sim->DeliverPositionResult(c.result);
        Deliver();
        EXPECT_EQ(Calls("OnPosUpdate"), c.taken ? 1 : 0);
        if (!c.taken) {
            ExpectNear(driver->lastGoodPosition, Vector(9.0, 9.0, 9.0));
            continue;
        }
        EXPECT_EQ(driver->m_pScratchPoint->hasRotation, c.rotated);
        ExpectNear(driver->lastGoodPosition, driver->m_pScratchPoint->dhv);
    }
}

TEST_F(AtslArrivalTest, ADiameterTargetTakesNoStreamedThreeDPosition) {
    Reflector sphere = Maker3D(0.0);
    sphere.reflectorType = 11;
    UseReflector(sphere);
    driver->settings.updateHostWhenNotMeasuring = true;
    driver->settings.updateRateWhenNotMeasuring = 20.0;
    sim->DeliverPositionResult({.kind = SimResult::Stream3D, .distance = 3.0});
    Deliver();
    EXPECT_EQ(Calls("OnPosUpdate"), 0);
}

TEST_F(AtslArrivalTest, BelowTenPerSecondOnlyOnePositionInItsPeriodGoesOut) {
    UseReflector(Maker3D(0.0));
    driver->settings.updateHostWhenNotMeasuring = true;
    driver->settings.updateRateWhenNotMeasuring = 5.0;
    driver->m_lastPositionTick = Now() - 1000;
    sim->DeliverPositionResult({.kind = SimResult::Stream3D, .distance = 3.0});
    Deliver();
    const quint32 first = Now();
    while (Now() - first < 150)
        QCoreApplication::processEvents();
    sim->DeliverPositionResult({.kind = SimResult::Stream3D, .distance = 3.5});
    Deliver();
    EXPECT_EQ(Calls("OnPosUpdate"), 1);
    EXPECT_NEAR(driver->m_pScratchPoint->dhv.x, 3.5, 1e-12);
}

TEST_F(AtslArrivalTest, PositionsThatStayOrGoAtOnce) {
    UseReflector(Probe(999));
    driver->settings.updateRateWhenNotMeasuring = 20.0;

    // Updates off: stored, not sent.
    driver->settings.updateHostWhenNotMeasuring = false;
    sim->DeliverPositionResult({.kind = SimResult::Stream6D, .distance = 3.0});
    Deliver();
    EXPECT_EQ(Calls("OnPosUpdate"), 0);
    EXPECT_NEAR(driver->lastGoodPosition.x, 3.0, 1e-12);

    // Terminating: ignored.
    driver->settings.updateHostWhenNotMeasuring = true;
    driver->m_bTerminating = true;
    sim->DeliverPositionResult({.kind = SimResult::Stream6D, .distance = 4.0});
    Deliver();
    driver->m_bTerminating = false;
    EXPECT_EQ(Calls("OnPosUpdate"), 0);
    EXPECT_NEAR(driver->lastGoodPosition.x, 3.0, 1e-12);

    // A scan indicator while the host takes measurements with updates: ignored.
    host.sendMeasWithUpdate = true;
    sim->DeliverPosition(1);
    Deliver();
    host.sendMeasWithUpdate = false;
    EXPECT_EQ(Calls("OnPosUpdate"), 0);
    EXPECT_NEAR(driver->lastGoodPosition.x, 3.0, 1e-12);

    // Under the touch trigger a 6D stream position goes at once.
    const auto profiles = driver->m_pLmfTracker->Measurement()->Profiles();
    for (qint32 i = 0; i < profiles->Count(); ++i)
        if (profiles->Item(i).Query<LmfTouchTriggerProfile>())
            profiles->Item(i)->Select();
    sim->DeliverPositionResult({.kind = SimResult::Stream6D, .distance = 5.0});
    lmf::DeliverQueuedEvents();
    EXPECT_EQ(Calls("OnPosUpdate"), 1);
}

// ---- Results of two kinds
// ------------------------------------------------------------------------

namespace {

// A circle the tracker also reports as a streamed 3D point.
class CircleThatStreams : public sim::CircleResult, public LmfStreamResult3D {
public:
    CircleThatStreams(sim::SimFeatureValues f, const sim::SimPoint& p)
        : CircleResult(std::move(f)), m_p(p) {}
    LmfPtr<LmfResultState> State() override { return std::make_shared<sim::ResultState>(0); }
    LmfPtr<LmfScanPointInfo> ScanInfo() override { return std::make_shared<sim::ScanInfo>(m_p); }
    DATE TimeStamp() override { return m_p.time; }
    LmfPtr<LmfPosition> Position() override { return std::make_shared<sim::Position>(m_p); }

private:
    sim::SimPoint m_p;
};

} // namespace

TEST_F(AtslArrivalTest, ACircleThatAlsoStreamsIsHandledTwice) {
    UseReflector(Maker3D(0.0));
    sim::SimFeatureValues values;
    values.centre.d = 5.0;
    values.centre.v = 90.0;
    values.diameter = 0.0254;
    values.time = OleDate(2024, 3, 7, 14, 5, 9);
    values.points = std::make_shared<sim::Results>();
    sim::SimPoint point;
    point.d = 5.0;
    point.v = 90.0;
    auto results = std::make_shared<sim::Results>();
    results->items.append(std::static_pointer_cast<LmfCircleResult>(
        std::make_shared<CircleThatStreams>(std::move(values), point)));
    driver->OnMeasurementArrived(LmfPtr<LmfMeasurementResults>(results), nullptr);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(host.features.size(), 1);
    ASSERT_EQ(host.handOffs.size(), 1);
    EXPECT_EQ(host.handOffs[0].size(), 1);
}
