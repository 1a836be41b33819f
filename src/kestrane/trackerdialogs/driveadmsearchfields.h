#pragma once
// The ADM search fields the drive dialogs share: seed distance and search
// radius shown in the display distance unit, taken from and stored into the
// driver's settings record in metres.
class Dialog;
class TkrSettings;

namespace DriveADMSearchFields {

// The unit's name beside both edits, and the settings' values in display
// units rounded to six places, as the edits show them.
void Show(Dialog& dialog, int seedUnitId, int radiusUnitId, const TkrSettings& settings,
          double& seedDistance, double& searchRadius);
// The display values in metres into the settings.
void Store(double seedDistance, double searchRadius, TkrSettings& settings);
// A display value in metres.
double Metres(double displayValue);
// Whether a search may seek at the seed distance (metres), as the one
// target check says; a refusal is logged and shown to the operator, and
// nothing moves.
bool AdmitSeed(double seedMetres);

} // namespace DriveADMSearchFields
