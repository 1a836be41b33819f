/*
 * Applies the icon, translation and stay-on-top steps to an opening dialog, each under its own
 * switch.
 */
#include "kestrane/dialogs/trackerdialoglook.h"

#include "framework/ui/dialog.h"
#include "framework/ui/sharedicons.h"
#include "kestrane/base/units.h"
#include "ulvo/ulvolang.h"

#include <QFile>
#include <QIcon>

namespace {

constexpr int kSmallIcon = 128;

} // namespace

void ApplyTrackerDialogLook(Dialog& dialog, const TrackerDialogLook& look) {
    if (look.icon) {
        const QString icon = QStringLiteral(":/icons/%1.png").arg(kSmallIcon);
        // Without the image the dialog keeps the icon it has.
        if (QFile::exists(icon))
            dialog.setWindowIcon(SharedIcons::FromFile(icon));
    }
    if (look.translate)
        UlvoLang.Translate(&dialog, 1);
    // Qt hides a visible widget when its window flags change, so this belongs before the dialog is
    // shown.
    if (look.topmost && Units::toolBarModeOn)
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}
