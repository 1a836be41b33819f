#pragma once
// A driver on the base the ATS-L and ATS share, for one row of the LMF
// utilities table: handed its simulated tracker when the row is connected.
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "support/kestrane/recordingcallback.h"
#include "support/lmf/simfixture.h"
#include "support/lmf/utilitiescases.h"

#include <memory>

template <typename Driver>
class LmfAtsUtilitiesTest : public lmf::test::LmfSimFixture,
                            public ::testing::WithParamInterface<LmfUtilitiesCase> {
protected:
    void SetUp() override {
        LmfSimFixture::SetUp();
        ResetQuitMessage();
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        driver = std::make_unique<Driver>(&callback);
    }
    void TearDown() override {
        driver.reset();
        ResetQuitMessage();
        LmfSimFixture::TearDown();
    }

    // The simulated tracker of that name, handed to the driver when the row
    // is connected, and made ready for the press.
    void Prepare(const char* simulator) {
        const QString name = QString::fromLatin1(simulator);
        sim = lmf::SimTracker::Find(name);
        if (GetParam().connected)
            driver->m_pLmfTracker = ConnectInDriverUnits(name);
        PrepareLmfUtilities(*sim);
    }

    RecordingCallBack callback;
    std::unique_ptr<Driver> driver;
    std::shared_ptr<lmf::SimTracker> sim;
};
