/*
 * Creates yes/no icon pairs and battery bars in a dialog and later changes them by control id
 * alone. No pointers are kept here, so the ids given to the Add functions must be the ones passed
 * to ShowPair and SetBatteryBar afterwards.
 */
#include "kestrane/trackerdialogs/statusindicators.h"

#include "framework/ui/sharedicons.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <algorithm>

namespace {

constexpr int kYesIcon = 132;
constexpr int kNoIcon = 131;
constexpr int kIconSize = 16;

QPixmap IconPixmap(int iconId, QStyle::StandardPixmap fallback) {
    const QString path = QStringLiteral(":/icons/%1.png").arg(iconId);
    // A missing icon resource falls back to the style's standard picture.
    const QIcon icon = QFile::exists(path) ? SharedIcons::FromFile(path)
                                           : QApplication::style()->standardIcon(fallback);
    return icon.pixmap(kIconSize, kIconSize);
}

QLabel* AddIcon(Dialog& dialog, int id, const QPixmap& pixmap, ControlPlace place) {
    QLabel* icon = dialog.addStatic(id, QString(), place);
    icon->setPixmap(pixmap);
    // Hidden until the first ShowPair: both icons of a pair share one grid cell and would
    // otherwise lie over each other.
    icon->hide();
    return icon;
}

QProgressBar* Bar(const Dialog& dialog, int id) {
    return qobject_cast<QProgressBar*>(dialog.GetDlgItem(id));
}

} // namespace

namespace StatusIndicators {

void AddPair(Dialog& dialog, int row, const QString& label, int yesId, int noId, int group) {
    dialog.addStatic(IDC_STATIC, label, ControlPlace{row, 0, 1, 1, group});
    const ControlPlace icons{row, 1, 1, 1, group};
    AddIcon(dialog, yesId, IconPixmap(kYesIcon, QStyle::SP_DialogYesButton), icons);
    AddIcon(dialog, noId, IconPixmap(kNoIcon, QStyle::SP_DialogNoButton), icons);
}

void ShowPair(Dialog& dialog, int yesId, int noId, bool yes) {
    dialog.ShowItem(yesId, yes);
    dialog.ShowItem(noId, !yes);
}

void AddBatteryBar(Dialog& dialog, int id, ControlPlace place) {
    auto* bar = new QProgressBar(&dialog);
    bar->setOrientation(Qt::Vertical);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    dialog.addControl(id, bar, place);
}

void SetBatteryBar(Dialog& dialog, int id, int value) {
    // An id that is missing or belongs to another kind of control gives null and is ignored. On a
    // 0 to 100 bar, 120 is shown as 100 and -5 as 0.
    if (QProgressBar* bar = Bar(dialog, id))
        bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
}

} // namespace StatusIndicators
