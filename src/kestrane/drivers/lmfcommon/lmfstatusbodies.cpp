/*
 * Reads the tracker's part temperature, identity and power state into the caller's variables and
 * the driver's records, and has the tracker write its log file. Each function works on the tracker
 * object it is given and keeps nothing between calls; the memory of a sensor once seen belongs to
 * the caller, who must pass the same flag each time.
 */
#include "kestrane/drivers/lmfcommon/lmfstatusbodies.h"

#include "kestrane/core/alarms.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoprogress.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

using namespace lmf;

namespace {

constexpr double kNoSensor = -100.0;

} // namespace

bool ReadLmfPartTemperature(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                            double& value, bool& seen) {
    // A sensor that cannot be read counts as no reading; the callers report.
    return AtDriverBoundary(QStringLiteral("ReadPartTemperature"), [&] {
        const LmfPtr<LmfMeteoStation> station = tracker->MeteoStation();
        // Without a station there is no reading and no alarm check either, even if a sensor was
        // seen before.
        if (!station)
            return false;
        const LmfPtr<LmfObjectTemperature> sensor = station->ObjectTemperature();
        if (IsVariantTrue(sensor->Connected()->Value())) {
            value = sensor->Value();
            // Set after the value was read, so a sensor whose reading throws does not count as
            // seen through this call.
            seen = true;
            driver.alarms->CheckPartTemperature(value, false);
            return true;
        }
        // A tracker that never had a sensor raises no check; one whose sensor has gone is checked
        // with kNoSensor, while `value` keeps what the caller had in it.
        if (seen)
            driver.alarms->CheckPartTemperature(kNoSensor, true);
        return false;
    });
}

void FillLmfSystemInfo(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                       LmfModelText model, RuvavLMFSystemInfo& info, QStringList& lines) {
    info.model = model == LmfModelText::Name ? tracker->Name() : tracker->ProductName();
    info.serial = tracker->SerialNumber();
    info.versionText = Tr("LMF DLL Version: ") + LayerVersion();
    info.firmware = tracker->FirmwareVersion();
    info.admCapable = true;
    info.ifmCapable = false;
    info.overviewCamera = true;
    info.levelEnabled = true;
    info.weatherStationEnabled = true;
    info.firmwareCompatible = IsVariantTrue(tracker->IsCompatibleWithInstalledFirmware());
    info.secondFlag = driver.levelCompOn;
    // The report and the copy come last because both take the record as it stands: a field set
    // after them would be missing from the lines and from the driver's record.
    info.MakeReport(lines);
    driver.systemInfo.CopyFrom(info);
}

void ReadLmfControllerData(const LmfPtr<LmfTracker>& tracker, int& level, int& state) {
    const LmfPtr<LmfPowerSupply> supply = tracker->PowerSource()->PowerSupply();
    // Both readings go into locals first, so that a throw from the second cannot leave a new level
    // beside an old state. A charge of 87.9 is handed out as 87.
    const double charge = supply->Level();
    const qint32 kind = supply->State();
    level = int(charge);
    state = kind;
}

void GenerateLmfLogFile(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker) {
    UlvoProgress progress(Tr("Generating Log File"), 0, 1);
    progress.Start(Tr("Generating Log File"));
    progress.SetMsg(Tr("Will open file location when done.\n\nPlease Wait..."));
    progress.Update(0);
    const QString path = tracker->GenerateLogFile();
    // The folder is taken from the file's path: for /logs/a.log it is /logs. An empty answer names
    // no folder of the tracker's, which is why the path itself is tested as well below.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    // The path is the tracker's answer: only a folder that exists here is
    // opened, and nothing is started through a shell.
    if (!path.isEmpty() && folder.isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder.absoluteFilePath()));
    else
        driver.OnReportDataAvailable(
            {QString::asprintf(qUtf8Printable(Tr("Tracker log file: %s")), qUtf8Printable(path))});
    progress.Kill();
}
