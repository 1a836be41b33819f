/*
 * Adds the button and binds its click to the driver; the handler holds its own copy of the
 * remote's name, translates it at each click, and does nothing when the driver is null.
 */
#include "kestrane/trackerdialogs/programbuttons.h"

#include "kestrane/core/trackerlowlevel.h"
#include "ulvo/ulvolang.h"

void AddProgramButtons(Dialog& dialog, int id, ControlPlace place, TrackerLowLevel* driver,
                       const QString& remote) {
    dialog.addButton(id, QStringLiteral("Program Buttons"), place);
    dialog.OnCommand(id, [driver, remote] {
        if (driver)
            driver->Program4ButtonRemote(UlvoLang.Translate(remote));
    });
}
