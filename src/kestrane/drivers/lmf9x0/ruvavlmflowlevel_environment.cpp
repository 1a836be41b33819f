// The AT960/930's weather, its meteo station's display and its stored
// compensations. The weather and its source are written only while the
// driver holds the tracker.
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfenvironment.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"

// When LmfGuardPasses refuses, the call returns false and the shared routine never runs, so this
// method leaves source and message as the caller passed them.
bool RuvavLMFLowLevel::SetWeatherSource(int& source, QString& message) {
    if (!LmfGuardPasses())
        return false;
    return AtDriverBoundary(QStringLiteral("SetWeatherSource"), [&] {
        return SetLmfWeatherSource(*this, lmfTracker, source, message);
    });
}

bool RuvavLMFLowLevel::SetWeather(const double& temperature, const double& pressure,
                                  const double& humidity, QStringList& lines) {
    if (!LmfGuardPasses())
        return false;
    return AtDriverBoundary(QStringLiteral("SetWeather"), [&] {
        return SetLmfWeather(*this, lmfTracker, temperature, pressure, humidity, lines);
    });
}

bool RuvavLMFLowLevel::ReadWeatherSourceStatus(double& temperature, double& pressure,
                                               double& humidity, QString& source) {
    // Unlike the two setters, this reader asks no guard and opens no driver boundary. It hands
    // over only the driver, not the tracker, so the shared routine's answer goes back to the
    // caller unchanged.
    return ReadLmfWeatherSourceStatus(*this, temperature, pressure, humidity, source);
}

void RuvavLMFLowLevel::PopMeteoStationDlg() {
    // The method returns nothing, so a caller cannot tell a refused guard from a dialog that was
    // shown and closed.
    if (LmfGuardPasses())
        PopLmfMeteoStationDialog(*this);
}

bool RuvavLMFLowLevel::SelectTkrCompensation(const QString& name) {
    return AtDriverBoundary(QStringLiteral("SelectTkrCompensation"),
                            [&] { return SelectLmfCompensation(*this, lmfTracker, name); });
}
