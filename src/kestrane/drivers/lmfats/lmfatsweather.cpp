// The weather of the ATS-L and ATS, their meteo station's display and their
// stored compensations: the bodies every LMF family shares, run only while
// the driver holds the tracker.
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfcommon/lmfenvironment.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"

bool LmfAtsDriverBase::SetWeatherSource(int& kind, QString& message) {
    // Without an idle connection the call ends before the guard, leaving the kind and the message
    // as the caller passed them.
    if (!IsIdleConnected())
        return false;
    return Guarded("SetWeatherSource",
                   [&] { return SetLmfWeatherSource(*this, m_pLmfTracker, kind, message); });
}

bool LmfAtsDriverBase::SetWeather(const double& temperature, const double& pressure,
                                  const double& humidity, QStringList& lines) {
    if (!IsIdleConnected())
        return false;
    // The trait decides for the family whether an external station that could not be read is noted
    // in the lines.
    return Guarded("SetWeather", [&] {
        return SetLmfWeather(*this, m_pLmfTracker, temperature, pressure, humidity, lines,
                             m_traits.notesUnreadExternalStation);
    });
}

bool LmfAtsDriverBase::ReadWeatherSourceStatus(double& temperature, double& pressure,
                                               double& humidity, QString& source) {
    // Passed straight on: the idle check and the guard that the setters take are not applied at
    // this level.
    return ReadLmfWeatherSourceStatus(*this, temperature, pressure, humidity, source);
}

void LmfAtsDriverBase::PopMeteoStationDlg() {
    // With no idle connection nothing opens, and the caller is not told.
    if (IsIdleConnected())
        PopLmfMeteoStationDialog(*this);
}

bool LmfAtsDriverBase::SelectTkrCompensation(const QString& name) {
    if (!IsIdleConnected())
        return false;
    // The compensation is chosen by its name, and a failure inside the guard comes back as the
    // method's answer.
    return Guarded("SelectTkrCompensation",
                   [&] { return SelectLmfCompensation(*this, m_pLmfTracker, name); });
}
