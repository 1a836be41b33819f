#pragma once
// Tests of the simulated LMF tracker: every test starts with no registered
// trackers and fresh default trackers, on a virtual clock that the fixture
// removes again, so the real clock is back after each test.
#include "support/lmf/recordingsink.h"
#include "support/virtualclock.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/simtracker.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

namespace lmf::test {

class LmfSimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SimTracker::ResetAll();
        m_clock = std::make_unique<VirtualClock>();
    }
    void TearDown() override {
        SimTracker::ResetAll();
        DeliverQueuedEvents();
        m_clock.reset();
    }

    std::shared_ptr<SimTracker> Register(const QString& address, SimModel model) {
        return SimTracker::Register(address, model);
    }

    // Connects to the address through a new connection object.
    LmfPtr<LmfTracker> Connect(const QString& address) {
        return CreateConnection()->Connect(address);
    }
    // Connects and selects the units every driver family writes: metres,
    // degrees, Celsius, mmHg, OLE-date times.
    LmfPtr<LmfTracker> ConnectInDriverUnits(const QString& address) {
        const auto tracker = Connect(address);
        const auto settings = tracker->Settings();
        const auto units = settings->Units();
        units->SetLengthUnit(LmfLengthUnit::Meter);
        units->SetAngleUnit(LmfAngleUnit::Degree);
        units->SetTemperatureUnit(LmfTemperatureUnit::Celsius);
        units->SetPressureUnit(LmfPressureUnit::MmHg);
        units->SetHumidityUnit(LmfHumidityUnit::RelativeHumidity);
        units->SetTimeUnit(LmfTimeUnit::Millisecond);
        units->SetPercentUnit(LmfPercentUnit::Percent);
        settings->SetDateTimeFormat(LmfDateTimeFormat::OleDate);
        settings->SetOrientationFormat(LmfOrientationFormat::Angles);
        return tracker;
    }

    quint32 Now() const { return m_clock->Now(); }
    // Longer steps of the clock for waits of hours.
    void SetClockStep(quint32 ms) { m_clock->SetStep(ms); }

    // Lets `ms` of clock time pass with every event handled.
    void RunFor(quint32 ms) {
        const quint32 start = m_clock->Now();
        while (m_clock->Now() - start < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
    }

    // Runs until the condition holds or `ms` have passed; whether it held.
    bool RunUntil(const std::function<bool()>& condition, quint32 ms) {
        const quint32 start = m_clock->Now();
        while (!condition()) {
            if (m_clock->Now() - start >= ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        return true;
    }

    // A sink joined to `iid` of `source`, held by the connection.
    std::shared_ptr<RecordingSink> Listen(const LmfPtr<LmfUnknown>& source, const IID& iid) {
        auto sink = std::make_shared<RecordingSink>(QList<IID>{iid});
        quint32 cookie = 0;
        EXPECT_TRUE(AfxConnectionAdvise(source, iid, sink, true, cookie));
        return sink;
    }

private:
    std::unique_ptr<VirtualClock> m_clock;
};

} // namespace lmf::test
