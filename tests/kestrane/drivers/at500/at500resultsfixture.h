#pragma once
// A plain AT500 driver joined to the simulated AT500 on a virtual clock,
// with a host that keeps a copy of every point set handed to it and answers
// whether measurements go with position updates. Tests set the point limit,
// the flags and the active reflector themselves, let the simulator deliver
// given results and then deliver the LMF events and the posted messages
// apart, so that what happens within the event and what is posted can be
// told apart.
#include "framework/log.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "support/kestrane/keepingcallback.h"
#include "support/lmf/simfixture.h"

#include <QCoreApplication>
#include <QDate>

class At500ResultsFixture : public lmf::test::LmfSimFixture {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        m_distUnit = Units::distunit;
        Units::distunit = 2;
        sim = lmf::SimTracker::Find(QStringLiteral("at500simulator"));
        driver = std::make_unique<RuvavLMFAT500LowLevel>(&callback);
        driver->m_pTracker = ConnectInDriverUnits(QStringLiteral("at500simulator"));
        driver->AdviseLmfEventSinks(RuvavLMFBase::kModelAT500);
        AppLog::TakeRecentLines();
    }
    void TearDown() override {
        driver.reset();
        Units::distunit = m_distUnit;
        LmfSimFixture::TearDown();
    }

    // The only reflector of the driver's library, made active.
    void UseReflector(Reflector reflector) {
        reflector.isActive = true;
        driver->reflectors->Clear();
        driver->reflectors->AddReflector(reflector);
    }
    // Runs the LMF events raised so far: the driver's handlers run, the
    // messages they post wait.
    static void DeliverEvents() { lmf::DeliverQueuedEvents(); }
    // Runs the messages posted to the driver's messenger.
    static void DeliverPosted() { QCoreApplication::sendPostedEvents(); }

    // Day and time of day as the LMF stamps them.
    static lmf::DATE Stamp(QDate day, int hour, int minute, int second, int ms) {
        return double(day.toJulianDay() - QDate(1899, 12, 30).toJulianDay()) +
               (hour * 3600.0 + minute * 60.0 + second + ms / 1000.0) / 86400.0;
    }

    QList<HandedPoint> PointSet() const {
        QList<HandedPoint> points;
        for (std::int64_t i = 0; i < driver->dataReady.GetSize(); ++i) {
            const TkrData& p = *driver->dataReady.GetAt(i);
            points.append({p.dhv, p.hasRotation, Vector(p.r1, p.r2, p.r3), p.timeStamp});
        }
        return points;
    }

    KeepingCallBack callback;
    std::unique_ptr<RuvavLMFAT500LowLevel> driver;
    std::shared_ptr<lmf::SimTracker> sim;

private:
    int m_distUnit = 2;
};

inline void ExpectVectorNear(const Vector& actual, const Vector& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
