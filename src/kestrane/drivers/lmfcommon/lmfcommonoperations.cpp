/*
 * Gives the LMF drivers their common operations as free functions: version comparison, battery and
 * level monitoring, number and date conversion, and tracker discovery. They keep no state of their
 * own; driver, tracker and start parameters come from the caller. Tracker calls that may fail run
 * inside RunGuarded, whose outcome becomes the bool answer. An address is found in steps:
 * SetLmfTrackerIP tries the text as an address, LookupLmfTracker fills the list of discovered
 * trackers if it is empty, and TakeDiscoveredAddress searches that list.
 */
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"

#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"

#include <QStringList>
#include <array>
#include <cmath>
#include <cstdlib>

using namespace lmf;

namespace {

// The first two dot-separated numbers of a version text.
std::pair<int, int> MajorMinor(const QString& version) {
    // A field that is missing or not a number counts as 0: "3.8.1" gives 3 and 8, "3" gives 3 and
    // 0.
    const QStringList fields = version.split(QLatin1Char('.'));
    const auto field = [&](int i) { return i < fields.size() ? fields[i].toInt() : 0; };
    return {field(0), field(1)};
}

} // namespace

bool IsVersionAtLeast(const QString& version, int major, int minor) {
    const auto [first, second] = MajorMinor(version);
    // Compared as numbers, not as text, so 3.10 is above 3.9. The minor number matters only when
    // the major ones are equal: 4.0 passes for 3.8.
    return first > major || (first == major && second >= minor);
}

bool CheckLmfFirmwareVersion(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                             QString& installed, QString& expected) {
    if (!tracker)
        return false;
    LmfGuard guard;
    guard.exception = LmfGuard::OnException::Lines;
    guard.nullExceptionGoesOn = true;
    const LmfGuardOutcome outcome = RunGuarded(driver, tracker, guard, [&] {
        installed = tracker->FirmwareVersion();
        expected = tracker->ExpectedFirmwareVersion();
    });
    if (outcome == LmfGuardOutcome::Failed)
        return false;
    const auto [major, minor] = MajorMinor(expected);
    return IsVersionAtLeast(installed, major, minor + 1);
}

void UpdateLmfPowerSupplyStatus(TrackerLowLevel& driver,
                                const std::function<LmfPtr<LmfPowerSupply>()>& supply) {
    double level = supply()->Level();
    const qint32 state = supply()->State();
    // Mains power: above any battery reading.
    if (state == 0)
        level = 110.0;
    // There is one reading for both, so the sensor's and the controller's alarms see the same
    // level, 110 on mains.
    driver.alarms->CheckSensorBattery(level);
    driver.alarms->CheckControllerBattery(level);
    driver.OnBatteryStatus(level, level);
}

bool UpdateTkrSystemInfo(TrackerLowLevel& driver) {
    QStringList lines;
    return driver.GetSysInfo(lines);
}

double RoundToDecimalPlaces(double value, int places) {
    static constexpr std::array<double, 9> kFactors = {0.0001, 0.001, 0.01,   0.1,    1.0,
                                                       10.0,   100.0, 1000.0, 10000.0};
    // Beyond four places either way there is no factor in the table. The answer is then 0, not the
    // value unrounded.
    if (std::abs(places) > 4)
        return 0.0;
    // The shift by 4 puts places 0 on the factor 1. With 2 places the factor is 100, and 1.236
    // becomes 123.6, then 124, then 1.24; with -1 it is 0.1, and 1234 becomes 1230.
    const double factor = kFactors[std::size_t(places + 4)];
    // Halves go up, also below zero: -2.5 to 0 places gives -2.
    return std::floor(value * factor + 0.5) / factor;
}

bool OleDateToSystemTime(DATE date, SYSTEMTIME& time) {
    // Cuts towards zero, which leaves the fraction that the next smaller unit is worked out from.
    const auto whole = [](double value) { return double(qint32(value)); };
    const double dayFraction = date - whole(date);
    const double hours = dayFraction * 24.0;
    const double minutes = (hours - whole(hours)) * 60.0;
    // Rounded to four places because the fractions carry floating-point error: 29.9999999 seconds
    // would otherwise be cut to 29 with nearly a full second left over as milliseconds.
    const double seconds = RoundToDecimalPlaces((minutes - whole(minutes)) * 60.0, 4);
    const double milliseconds = RoundToDecimalPlaces((seconds - whole(seconds)) * 1000.0, 0);
    // Taken off first, so that the conversion's rounding to whole seconds
    // does not carry them into the next second.
    const bool converted =
        VariantTimeToSystemTime(date - milliseconds / 1000.0 * (1.0 / 86400.0), &time);
    if (milliseconds > 0)
        time.wMilliseconds = quint16(qint32(milliseconds));
    return converted;
}

bool ToggleLevelMonitor(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, bool on,
                        bool& measured) {
    if (!tracker)
        return false;
    LmfGuard guard;
    guard.levelMonitor = true;
    guard.exception = LmfGuard::OnException::Full;
    guard.comError = LmfGuard::OnComError::Report;
    guard.comErrorBox = true;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {"Exception when trying to toggle level monitor. Have you measured level once?",
                   "Toggle Level Monitor Failed"};
    // Holds what the guard cannot see: when the operator declines or the level measurement fails,
    // the lambda ends normally and the outcome is still Done.
    bool result = true;
    const LmfGuardOutcome outcome = RunGuarded(driver, tracker, guard, [&] {
        const auto monitor = tracker->InclinationSensor()->Monitoring()->Active();
        // Already in the wanted state: nothing is written, and the call counts as a success.
        if (IsVariantTrue(monitor->Value()) == on)
            return;
        // Monitoring needs a level result to compare with, so it is asked for only when switching
        // on.
        if (on && !tracker->InclinationSensor()->InclinationToGravityResult()) {
            const int answer =
                MessageBox(Tr("Cannot monitor level until it has been measured once.\n\nMeasure "
                              "Level now? (Check level on tracker first.)"),
                           Tr("Must Measure First"),
                           MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND | MB_TOPMOST);
            if (answer != IDYES) {
                result = false;
                return;
            }
            Transform frame;
            QString name;
            QStringList lines;
            if (!driver.MeasureLevel(frame, name, lines)) {
                result = false;
                return;
            }
            // Only ever set to true here, so the caller must start it at false. It stays true even
            // if switching the monitor on then fails.
            measured = true;
        }
        monitor->SetValue(ToVariantBool(on));
        // Only switching on is given a second to take effect; switching off returns at once.
        if (on)
            Delay(1.0, 0);
    });
    return outcome == LmfGuardOutcome::Done && result;
}

QStringList ListFoundTrackers(const LmfPtr<LmfFoundTrackers>& found) {
    QStringList discovered;
    for (qint32 i = 0; i < found->Count(); ++i) {
        const LmfPtr<LmfTrackerInfo> info = found->Item(i);
        if (!info)
            continue;
        const QString identification = QString::asprintf("%s %s", qUtf8Printable(info->Name()),
                                                         qUtf8Printable(info->SerialNumber()));
        // The address must stay first and be followed by a space, because TakeDiscoveredAddress
        // cuts the entry at its first space.
        discovered.append(QString::asprintf("%s %s", qUtf8Printable(info->Address()),
                                            qUtf8Printable(identification)));
    }
    return discovered;
}

bool TakeDiscoveredAddress(RuvavLMF1StartParams& params, const QString& text) {
    for (const QString& entry : std::as_const(params.discoveredTrackers)) {
        // The text may stand anywhere in the entry, so part of a name or serial number is enough.
        // The first entry that contains it decides, even if its address is then refused.
        if (entry.contains(text, Qt::CaseSensitive))
            return params.address.SetFromString(entry.section(QLatin1Char(' '), 0, 0));
    }
    return false;
}

void DiscoverLmfTrackers(RuvavLMF1StartParams& params) {
    const LmfPtr<LmfTrackerFinder> finder = CreateTrackerFinder();
    // Without a finder the list from an earlier search is kept.
    if (!finder)
        return;
    params.discoveredTrackers = ListFoundTrackers(finder->Trackers());
}

bool LookupLmfTracker(RuvavLMF1StartParams& params, const QString& text) {
    // A list that is already filled is used again without a new search, so a tracker switched on
    // since then is not found here.
    if (params.discoveredTrackers.isEmpty())
        DiscoverLmfTrackers(params);
    return TakeDiscoveredAddress(params, text);
}

bool SetLmfTrackerIP(RuvavLMF1StartParams& params, const QString& text) {
    // A text that is an address needs no discovery; only a name or serial number goes on to the
    // search.
    if (params.address.SetFromString(text))
        return true;
    return AtDriverBoundary(QStringLiteral("SetTrackerIP"),
                            [&] { return LookupLmfTracker(params, text); });
}

bool EditLmfStartParams(TrackerLowLevel& driver, RuvavLMF1StartParams& params,
                        const QString& model) {
    params.name = driver.trackerName;
    // The answer is ignored on purpose: when discovery fails, the dialog still opens with the list
    // as it stands.
    AtDriverBoundary(QStringLiteral("DiscoverLmfTrackers"), [&] {
        DiscoverLmfTrackers(params);
        return true;
    });
    return params.EditWithDialog(model);
}
