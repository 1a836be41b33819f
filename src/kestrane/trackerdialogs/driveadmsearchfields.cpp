/*
 * Converts the ADM search fields between the metres of the settings and the display unit, and
 * checks a seed distance before a search. Show() fills the caller's variables but not its edits,
 * so the caller has to run UpdateData(false) afterwards.
 */
#include "kestrane/trackerdialogs/driveadmsearchfields.h"

#include "framework/log.h"
#include "framework/ui/dialog.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkrsettings.h"
#include "kestrane/core/trackertarget.h"
#include "ulvo/ulvolang.h"

namespace {

// Rounds by way of text, so the number equals what six decimals show: 0.1 m in inches becomes
// 3.937008.
double RoundedDisplay(double metres) {
    return QString::asprintf("%.6f", metres / Units::MetersPerUnit(Units::distunit)).toDouble();
}

} // namespace

void DriveADMSearchFields::Show(Dialog& dialog, int seedUnitId, int radiusUnitId,
                                const TkrSettings& settings, double& seedDistance,
                                double& searchRadius) {
    const QString unit = UlvoLang.Translate(Units::DistUnitName(Units::distunit));
    dialog.SetDlgItemText(seedUnitId, unit);
    dialog.SetDlgItemText(radiusUnitId, unit);
    seedDistance = RoundedDisplay(settings.admSearchSeedDistance);
    searchRadius = RoundedDisplay(settings.admSearchRadius);
}

void DriveADMSearchFields::Store(double seedDistance, double searchRadius, TkrSettings& settings) {
    // Expects display units; passing metres would convert them twice.
    settings.admSearchSeedDistance = Metres(seedDistance);
    settings.admSearchRadius = Metres(searchRadius);
}

double DriveADMSearchFields::Metres(double displayValue) {
    return displayValue * Units::MetersPerUnit(Units::distunit);
}

bool DriveADMSearchFields::AdmitSeed(double seedMetres) {
    // The check wants the distance scaled by LocalToInches, and its answer is the reason for a
    // refusal. An empty answer admits the seed.
    const QString refusal = TrackerTarget::DistanceRefusal(seedMetres * Units::LocalToInches);
    if (refusal.isEmpty())
        return true;
    AppLog::Warning(QStringLiteral("Drive ADM search refused: %1.").arg(refusal));
    AfxMessageBox(Tr("Seed Distance") + QStringLiteral(": ") + refusal + QLatin1Char('.'),
                  MB_OK | MB_ICONEXCLAMATION);
    return false;
}
