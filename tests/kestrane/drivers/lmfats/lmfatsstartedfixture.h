#pragma once
// A driver of each row on the shared base, started on the row's simulated
// tracker, with the host's calls and the tracker's log emptied; the host's
// tool-bar mode is off again after each test.
#include "framework/log.h"
#include "kestrane/base/units.h"
#include "lmfatsstartfixture.h"

class LmfAtsStartedTest : public LmfAtsStartTest {
public:
    void SetUp() override {
        LmfAtsStartTest::SetUp();
        ASSERT_TRUE(StartOnSimulator());
        Deliver();
        Settle();
    }
    void TearDown() override {
        Units::toolBarModeOn = false;
        LmfAtsStartTest::TearDown();
    }
    void Settle() {
        callback.calls.clear();
        sim->ClearLog();
        AppLog::TakeRecentLines();
    }
    bool IsAtsL() const { return dynamic_cast<RuvavLMFATSLLowLevel*>(driver.get()) != nullptr; }
};
