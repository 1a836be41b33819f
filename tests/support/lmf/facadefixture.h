#pragma once
// An LMF driver family through the tracker service: the facade made for the
// family's type, its driver set to run on the simulated tracker and started.
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "support/kestrane/unitsguard.h"
#include "support/lmf/simfixture.h"

namespace lmf::test {

template <typename Driver> class LmfFacadeFixture : public LmfSimFixture {
protected:
    void SetUp() override {
        LmfSimFixture::SetUp();
        ResetQuitMessage();
    }
    void TearDown() override {
        ResetQuitMessage();
        LmfSimFixture::TearDown();
    }
    // The started driver, or null (with the failure recorded) when the
    // facade made another or the start failed.
    Driver* StartThroughFacade(TkrUserBox& box, TrackerType type) {
        if (!box.SetTrackerType(type)) {
            ADD_FAILURE() << "no facade for type " << int(type);
            return nullptr;
        }
        auto* driver = dynamic_cast<Driver*>(box.GetTrackerWrapper()->GetDriver());
        if (!driver) {
            ADD_FAILURE() << "the facade made another driver";
            return nullptr;
        }
        driver->SetRunInSimulation();
        if (!box.StartTracker()) {
            ADD_FAILURE() << "the start failed";
            return nullptr;
        }
        return driver;
    }

    UnitsGuard units;
    MessageBoxScript boxes;
};

} // namespace lmf::test
