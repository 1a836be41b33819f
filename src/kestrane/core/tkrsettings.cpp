/*
 * Edits and archives the settings that the drivers share. PopDlg divides the stored lengths by a
 * unit factor, runs the modal dialog on the results and, after OK, multiplies edited lengths back
 * and limits the update rate. Serialize puts a version byte ahead of the fields and uses it to
 * read shorter, older records. The two paths treat the rate differently: only PopDlg brings it
 * into range, so a rate read from an archive can lie outside the limits until the dialog is
 * confirmed.
 */
#include "kestrane/core/tkrsettings.h"

#include "framework/archive.h"
#include "framework/archivetrace.h"
#include "framework/ui/dataexchange.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkrsettingsdlg_general.h"
#include "kestrane/core/trackerlowlevel.h"
#include "ulvo/dlgfontcode.h"

#include <algorithm>

// The schema number plays no part in telling record layouts apart; Serialize does that with its
// own version byte.
IMPLEMENT_SERIAL(TkrSettings, CObject, 0)

namespace {

// Written at the head of the record. A new field goes after the last one, with this number raised
// and a matching version test in the reading branch; without the test an older record would be
// read past its end.
constexpr BYTE kRecordVersion = 6;

// Metres per search-window unit: on a total station the window is in
// degrees and passes unchanged.
double SearchFactor(TrackerLowLevel* driver) {
    // Dividing a stored value by the factor gives the shown number, multiplying takes it back.
    // With inches shown, the default radius of 0.0381 m appears as 0.0381 / 0.0254 = 1.5.
    return driver->IsTotalStation() ? 1.0 : Units::MetersPerUnit(Units::distunit);
}

} // namespace

TkrSettings* TkrSettings::MakeNewCopy() const {
    // The copy is memberwise, so a rate outside the editing limits is carried over as it is.
    return new TkrSettings(*this);
}

double TkrSettings::LimitUpdateRate(double rate) {
    // The test is negated because a comparison with NaN is false: NaN ends here together with zero
    // and negative rates, while std::min below would hand it back. So 0.05 gives 0.1, 1.5 stays
    // and 25 gives 10.
    if (!(rate >= kMinUpdateRate))
        return kMinUpdateRate;
    return std::min(rate, kMaxUpdateRate);
}

// The driver must not be null, as it is asked for its kind before the dialog opens.
// beamBreakBehavior, updateHostWhenNotMeasuring and autoStartWatchUpdate have no control in the
// dialog and keep their values after OK.
void TkrSettings::PopDlg(TrackerLowLevel* driver, int showSpecific, const QString& specificText) {
    TkrSettingsDlg_General dlg(driver, showSpecific, specificText);
    const double lengthFactor = Units::MetersPerUnit(Units::distunit);
    double searchFactor = SearchFactor(driver);
    // The shown number is kept apart from the dialog's member, which the run may overwrite; both
    // are needed afterwards to tell an edit from an untouched field.
    const double shownSeedDistance = dlg.seedDistance = admSearchSeedDistance / searchFactor;
    const double shownRadius = dlg.radius = admSearchRadius / searchFactor;
    dlg.admSearchTimeOut = admSearchTimeOut;
    dlg.waitForTarget = waitForTarget ? 1 : 0;
    dlg.getStatusTimeOut = getStatusTimeOut;
    dlg.getSystemInfoTimeOut = getSystemInfoTimeOut;
    dlg.readWeatherTimeOut = readWeatherTimeOut;
    dlg.setWeatherTimeOut = setWeatherTimeOut;
    dlg.homeAtStartUp = homeAtStartUp ? 1 : 0;
    dlg.updateRate = updateRateWhenNotMeasuring;
    dlg.sendUpdatesInUDPStream = sendUpdatesInUDPStream ? 1 : 0;
    dlg.stableTime = stableTime;
    const double shownStableSpace = dlg.stableSpace = stableSpace / lengthFactor;

    DlgFontCode::PreModalWithFont(&dlg);
    if (dlg.DoModal() != IDOK)
        return;

    // A length the operator did not edit keeps its stored value: shown in
    // display units and taken back, it would come back as another double.
    // The driver's own settings dialog may have been opened meanwhile.
    searchFactor = SearchFactor(driver);
    const auto inSearchUnits = [searchFactor](double entered) { return entered * searchFactor; };
    admSearchSeedDistance =
        KeptUnlessEdited(admSearchSeedDistance, shownSeedDistance, dlg.seedDistance, inSearchUnits);
    admSearchRadius = KeptUnlessEdited(admSearchRadius, shownRadius, dlg.radius, inSearchUnits);
    admSearchTimeOut = dlg.admSearchTimeOut;
    waitForTarget = dlg.waitForTarget != 0;
    getStatusTimeOut = dlg.getStatusTimeOut;
    getSystemInfoTimeOut = dlg.getSystemInfoTimeOut;
    readWeatherTimeOut = dlg.readWeatherTimeOut;
    setWeatherTimeOut = dlg.setWeatherTimeOut;
    homeAtStartUp = dlg.homeAtStartUp != 0;
    // Taken before the assignment below, which may store another number than the one entered: with
    // 10 stored, entering 25 stores 10 again, yet 25 differs from 10 and the driver is still told.
    const double previousRate = updateRateWhenNotMeasuring;
    const double enteredRate = dlg.updateRate;
    updateRateWhenNotMeasuring = LimitUpdateRate(enteredRate);
    sendUpdatesInUDPStream = dlg.sendUpdatesInUDPStream != 0;
    stableTime = dlg.stableTime;
    // Uses the length factor, not the search factor: the stable space is a distance on a total
    // station too.
    stableSpace =
        KeptUnlessEdited(stableSpace, shownStableSpace, dlg.stableSpace,
                         [lengthFactor](double entered) { return entered * lengthFactor; });

    // The host restarts its position-update timer only for a new rate; the
    // rate as entered counts, before the limit.
    if (enteredRate != previousRate)
        driver->ToggleUpdateVXWhenNotMeasuring();
}

void TkrSettings::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The names the log gives a field that two instances both changed.
        static const QStringList kFieldNames = {QStringLiteral("record version"),
                                                QStringLiteral("Beam Break Behaviour"),
                                                QStringLiteral("ADM Search Radius"),
                                                QStringLiteral("ADM Search Seed Distance"),
                                                QStringLiteral("ADM Search Timeout"),
                                                QStringLiteral("Get Status Time Out"),
                                                QStringLiteral("Get System Info Time Out"),
                                                QStringLiteral("Read Weather Time Out"),
                                                QStringLiteral("Set Weather Time Out"),
                                                QStringLiteral("Home At Startup"),
                                                QStringLiteral("Update Rate When Not Measuring"),
                                                QStringLiteral("Update VX When Not Measuring"),
                                                QStringLiteral("Auto Start Watch Update"),
                                                QStringLiteral("Stable Time"),
                                                QStringLiteral("Stable Space"),
                                                QStringLiteral("Send Updates In UDP Stream"),
                                                QStringLiteral("Wait For Target")};
        // The names stand in the order of the writes below, starting with the version byte, so a
        // new field needs its name at the same position.
        const ArchiveScope part(ar, QStringLiteral("General Tracker Settings"), kFieldNames);
        ar << kRecordVersion;
        ar << beamBreakBehavior << admSearchRadius << admSearchSeedDistance << admSearchTimeOut;
        ar << getStatusTimeOut << getSystemInfoTimeOut << readWeatherTimeOut << setWeatherTimeOut;
        ar << homeAtStartUp;
        ar << updateRateWhenNotMeasuring << updateHostWhenNotMeasuring;
        ar << autoStartWatchUpdate;
        ar << stableTime << stableSpace;
        ar << sendUpdatesInUDPStream;
        ar << waitForTarget;
        return;
    }
    // Read into a copy, so a record that ends early changes nothing.
    TkrSettings loaded(*this);
    BYTE version = 0;
    ar >> version;
    // These fields, up to the weather time-outs, are in records of version 0 as well and need no
    // test.
    ar >> loaded.beamBreakBehavior >> loaded.admSearchRadius >> loaded.admSearchSeedDistance;
    ar >> loaded.admSearchTimeOut;
    ar >> loaded.getStatusTimeOut >> loaded.getSystemInfoTimeOut >> loaded.readWeatherTimeOut;
    ar >> loaded.setWeatherTimeOut;
    // The tests follow the stored order, each covering what its version added. A version 3 record
    // supplies homing, the rate with its host flag and the watch flag; the stable values, the UDP
    // flag and waitForTarget keep what this object held before.
    if (version >= 1)
        ar >> loaded.homeAtStartUp;
    if (version >= 2)
        ar >> loaded.updateRateWhenNotMeasuring >> loaded.updateHostWhenNotMeasuring;
    if (version >= 3)
        ar >> loaded.autoStartWatchUpdate;
    if (version >= 4)
        ar >> loaded.stableTime >> loaded.stableSpace;
    if (version >= 5)
        ar >> loaded.sendUpdatesInUDPStream;
    if (version >= 6)
        ar >> loaded.waitForTarget;
    // The rate is kept as stored; the limit belongs to editing, and whoever
    // divides by the rate guards the division.
    *this = loaded;
}
