#pragma once
// An AT960/930 driver beside a running simulated scanner service.
#include "kestrane/drivers/lmf9x0/rdswindowsmessenger.h"
#include "lmf9x0fixture.h"
#include "vendor/rds/rdsservice.h"

class Lmf9x0RdsTest : public Lmf9x0Test {
public:
    void SetUp() override {
        Lmf9x0Test::SetUp();
        service = Ruvav::Rds::Sim::Service::Start();
    }
    void TearDown() override {
        driver.reset();
        Ruvav::Rds::Sim::Service::Stop();
        RuvavLMFLowLevel::scanDeliveries = 0;
        Lmf9x0Test::TearDown();
    }
    // The scanner link made without the tracker's side, its reports
    // delivered and the records cleared.
    void Link() {
        ASSERT_TRUE(driver->ConnectToRds());
        Deliver();
        callback.calls.clear();
        service->ClearLog();
    }
    RDSWindowsMessenger& Rds() const { return *driver->rdsMessenger; }
    int Count(const char* call) const { return callback.Count(QString::fromLatin1(call)); }
    // Milliseconds the operation took on the clock.
    template <class F> quint32 Timed(F&& operation) {
        const quint32 start = Now();
        operation();
        return Now() - start;
    }

    std::shared_ptr<Ruvav::Rds::Sim::Service> service;
};
