#pragma once
// What every LMF family reads of the tracker the same way: the part
// temperature, the system information, the battery, and the tracker's own
// log file.
#include "vendor/lmf/lmfobjects.h"

#include <QStringList>

class RuvavLMFSystemInfo;
class TrackerLowLevel;

// Reads the meteo station's part-temperature sensor into `value` and checks
// it; once any sensor was seen (`seen`), a missing one is checked as -100.
// A failure is logged and gives false.
bool ReadLmfPartTemperature(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                            double& value, bool& seen);

// Which of the tracker's texts names its model in the system information.
enum class LmfModelText { Name, ProductName };

// Fills the family's record from the tracker: model, serial number, the LMF
// layer's version, firmware and whether it is the compatible one, the level
// compensation; ADM, camera, level and weather station, no IFM. Appends the
// record's report to the lines and copies it into the driver's record.
void FillLmfSystemInfo(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                       LmfModelText model, RuvavLMFSystemInfo& info, QStringList& lines);

// The battery level truncated towards zero and the power source's state;
// both are left as they were when a reading fails.
void ReadLmfControllerData(const lmf::LmfPtr<lmf::LmfTracker>& tracker, int& level, int& state);

// Has the tracker write its log file, under a progress window, and opens
// its folder when that is a folder here; otherwise one report line says
// where the file is.
void GenerateLmfLogFile(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker);
