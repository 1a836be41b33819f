// The units' editor lives with its dialog, above the units themselves.
#include "kestrane/base/units.h"

#include "kestrane/dialogs/dsetunits.h"
#include "ulvo/dlgfontcode.h"

void Units::Edit() {
    DSetUnits dlg;
    dlg.distunit = distunit;
    dlg.angunit = angunit;
    dlg.tempunit = tempunit;
    dlg.pressunit = pressunit;
    dlg.levelangunit = levelangunit;
    DlgFontCode::PreModalWithFont(&dlg);
    if (dlg.DoModal() != IDOK)
        return;
    distunit = dlg.distunit;
    angunit = dlg.angunit;
    tempunit = dlg.tempunit;
    pressunit = dlg.pressunit;
    levelangunit = dlg.levelangunit;
}
