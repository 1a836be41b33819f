// The AT500's weather, part temperature and stored compensations.
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfenvironment.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfstatusbodies.h"

using namespace lmf;

namespace {

// Weather, part temperature and compensation calls go from the driver to shared lmf functions,
// which get the driver itself and, in most cases here, its tracker pointer. The setters and the
// compensation choice run inside AtDriverBoundary and hand its bool to the caller, while the two
// reads call their lmf function directly. The part temperature read also passes a flag that lives
// outside the class, so all driver objects in the process share it.
constexpr double kNotRead = -42.0;

// Up from the first part temperature any AT500 read, for the whole run: from
// then on a missing sensor is reported to the alarms.
bool s_partTemperatureRead = false;

} // namespace

bool RuvavLMFAT500LowLevel::SetWeatherSource(int& source, QString& message) {
    return AtDriverBoundary(QStringLiteral("SetWeatherSource"), [&] {
        return SetLmfWeatherSource(*this, m_pTracker, source, message);
    });
}

bool RuvavLMFAT500LowLevel::SetWeather(const double& temperature, const double& pressure,
                                       const double& humidity, QStringList& lines) {
    return AtDriverBoundary(QStringLiteral("SetWeather"), [&] {
        return SetLmfWeather(*this, m_pTracker, temperature, pressure, humidity, lines);
    });
}

bool RuvavLMFAT500LowLevel::ReadWeatherSourceStatus(double& temperature, double& pressure,
                                                    double& humidity, QString& source) {
    return ReadLmfWeatherSourceStatus(*this, temperature, pressure, humidity, source);
}

bool RuvavLMFAT500LowLevel::ReadPartTemperature(double& value) {
    if (!m_pTracker)
        return false;
    // The output is set to -42.0 before the read, so an old value in the caller's variable cannot
    // pass for a new one. Without a tracker the method has already returned false and value is
    // untouched.
    value = kNotRead;
    return ReadLmfPartTemperature(*this, m_pTracker, value, s_partTemperatureRead);
}

void RuvavLMFAT500LowLevel::PopMeteoStationDlg() {
    if (m_pTracker)
        PopLmfMeteoStationDialog(*this);
}

bool RuvavLMFAT500LowLevel::SelectTkrCompensation(const QString& name) {
    return AtDriverBoundary(QStringLiteral("SelectTkrCompensation"),
                            [&] { return SelectLmfCompensation(*this, m_pTracker, name); });
}
