#include "kestrane/drivers/lmfcommon/lmfstatusbodies.h"

#include "kestrane/core/alarms.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"

using namespace lmf;

namespace {

constexpr double kNoSensor = -100.0;

} // namespace

bool ReadLmfPartTemperature(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                            double& value, bool& seen) {
    // A sensor that cannot be read counts as no reading; the callers report.
    return AtDriverBoundary(QStringLiteral("ReadPartTemperature"), [&] {
        const LmfPtr<LmfMeteoStation> station = tracker->MeteoStation();
        if (!station)
            return false;
        const LmfPtr<LmfObjectTemperature> sensor = station->ObjectTemperature();
        if (IsVariantTrue(sensor->Connected()->Value())) {
            value = sensor->Value();
            seen = true;
            driver.alarms->CheckPartTemperature(value, false);
            return true;
        }
        if (seen)
            driver.alarms->CheckPartTemperature(kNoSensor, true);
        return false;
    });
}
