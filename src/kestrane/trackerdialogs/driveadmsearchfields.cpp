#include "kestrane/trackerdialogs/driveadmsearchfields.h"

#include "framework/ui/dialog.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkrsettings.h"
#include "ulvo/ulvolang.h"

namespace {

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
    settings.admSearchSeedDistance = Metres(seedDistance);
    settings.admSearchRadius = Metres(searchRadius);
}

double DriveADMSearchFields::Metres(double displayValue) {
    return displayValue * Units::MetersPerUnit(Units::distunit);
}
