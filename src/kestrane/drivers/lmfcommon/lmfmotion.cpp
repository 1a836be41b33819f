#include "kestrane/drivers/lmfcommon/lmfmotion.h"

#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

namespace {

constexpr double kRangeErrorPause = 3.5;

// Restores a flag when the scope ends, also when an LMF call throws.
class FlagRestore {
public:
    explicit FlagRestore(bool& flag) : m_flag(flag), m_kept(flag) {}
    ~FlagRestore() { m_flag = m_kept; }
    FlagRestore(const FlagRestore&) = delete;
    FlagRestore& operator=(const FlagRestore&) = delete;

private:
    bool& m_flag;
    bool m_kept;
};

void ShowRangeError(TrackerLowLevel& driver, const char* label, const QString& values) {
    driver.SetPromptText(Tr("Range Error"));
    const QString text = Tr(label) + values;
    driver.SetStatusText(text);
    driver.UpdateVXIRCStatusErrorMsg(text, true);
    Delay(kRangeErrorPause, 1);
}

bool LengthWithin(TrackerLowLevel& driver, const LmfPtr<LmfRangedDouble>& setting, double value,
                  const char* label) {
    const double min = setting->MinValue();
    const double max = setting->MaxValue();
    if (value >= min && value <= max)
        return true;
    const double toMetres = Units::UnitToMeters[Units::distunit];
    ShowRangeError(driver, label,
                   QString::asprintf("%f,%f %s", min / toMetres, max / toMetres,
                                     qUtf8Printable(Units::DistUnitNames[Units::distunit])));
    return false;
}

} // namespace

bool WaitForLmfReflector(TrackerLowLevel& driver, const LmfReflectorWait& wait,
                         int timeOutSeconds) {
    const bool& locked = wait.validDistance;
    if (!locked) {
        driver.ResumeActiveProcess();
        driver.SetStatusText(QStringLiteral("Waiting for Retro..."));
    }
    if (!WaitUntil(
            double(timeOutSeconds) + 1.0, [&locked] { return locked; }, &wait.abortFlag)) {
        if (wait.abortFlag)
            return false;
        driver.SetStatusText(QStringLiteral("ADMGoToSearchLock Timeout Error"));
        Delay(wait.timeOutPause, 0);
        return false;
    }
    if (!wait.settleOnLock)
        return driver.PauseProcessAndWaitForStable();
    driver.SetStatusText(Tr("Locking on Retro..."));
    Delay(1.0, 1);
    if (!locked)
        return false;
    if (!driver.PauseProcessAndWaitForStable()) {
        driver.SetStatusText(Tr("Locking on Retro..."));
        Delay(2.0, 1);
    }
    return true;
}

bool IFMGoToWaitLock(TrackerLowLevel& driver, const Vector& xyz) {
    return driver.ADMGoToSearchLock(xyz, driver.settings.admSearchRadius,
                                    driver.settings.admSearchTimeOut,
                                    driver.settings.waitForTarget);
}

bool FastPollPosition(TrackerLowLevel& driver, bool& sendReflectorPositions, Vector& dhv,
                      bool force) {
    const FlagRestore restore(sendReflectorPositions);
    sendReflectorPositions = true;
    return driver.PollPosition(dhv, force);
}

bool CheckLmfTargetSearchRanges(TrackerLowLevel& driver, const LmfPtr<LmfTargetSearch>& search,
                                double radius, double seedDistance, int timeOutSeconds) {
    if (!LengthWithin(driver, search->Radius(), radius, "Search Radius Min,Max = "))
        return false;
    if (!LengthWithin(driver, search->SeedDistance(), seedDistance, "Search Seed Dist. Min,Max = "))
        return false;
    const LmfPtr<LmfRangedDouble> timeOut = search->Timeout();
    const double min = timeOut->MinValue() / 1000.0;
    const double max = timeOut->MaxValue() / 1000.0;
    const double seconds = double(timeOutSeconds);
    if (seconds >= min && seconds <= max)
        return true;
    ShowRangeError(driver, "Search Timeout Min,Max = ", QString::asprintf("%f,%f sec", min, max));
    return false;
}
