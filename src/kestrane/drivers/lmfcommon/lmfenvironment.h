#pragma once
// The weather and compensation operations every LMF family runs the same
// way on its tracker's meteo station and compensation list. Weather values
// are Celsius, mmHg and percent, to and from the station unconverted.
#include "vendor/lmf/lmfobjects.h"

#include <QString>
#include <QStringList>

class TrackerLowLevel;

// 0 manual, 1 the tracker's station, 2 an external station, 3 none; 4 and
// above are refused. Leaving 2 releases the external station; choosing 2
// runs its dialog and fails, source unchanged, without a station.
bool SetLmfWeatherSource(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                         int& source, QString& message);

// Applies the driver's weather source: manual values within the station's
// limits (checked before anything is written), the tracker station's values
// (nothing written), or an external station's reading (written only when it
// was read). The report lines are appended to `lines`; an external station
// that cannot be read adds a line of its own when `notesUnreadExternal`.
bool SetLmfWeather(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                   double temperature, double pressure, double humidity, QStringList& lines,
                   bool notesUnreadExternal = true);

// The stored weather of source 1 ("Live Meteo") or 0 ("Manual"); false,
// arguments untouched, for any other source.
bool ReadLmfWeatherSourceStatus(TrackerLowLevel& driver, double& temperature, double& pressure,
                                double& humidity, QString& source);

// Runs the meteo station's weather display while the driver takes its
// weather from the tracker's station; nothing for any other source.
void PopLmfMeteoStationDialog(TrackerLowLevel& driver);

// Selects the first stored compensation of that name and reports it with
// its time stamp.
bool SelectLmfCompensation(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                           const QString& name);

// "year.month.day  hour:minute:second:milliseconds" without leading zeros.
QString LmfCompensationTimeStamp(lmf::DATE date);
