/*
 * Stores a window's geometry under a settings key and puts it back later, and works out how wide a
 * title bar must be for its caption. Restoring takes the stored value only if it is a valid
 * rectangle, then applies position and size when some screen still shows part of it, or the size
 * alone otherwise.
 */
#include "framework/ui/windowrect.h"

#include "framework/settings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

const QString kSection = QStringLiteral("windows");
// The frame's icon at the left of the title bar and its three buttons at the
// right, with the gaps between them.
constexpr int kTitleBarFurniture = 112;

bool onSomeScreen(const QRect& rect) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // With no screen to test against, the stored position is accepted as it stands.
    if (screens.isEmpty())
        return true;
    for (const QScreen* screen : screens) {
        if (screen->availableGeometry().intersects(rect))
            return true;
    }
    return false;
}

} // namespace

void SaveWindowRect(const QWidget& window, const QString& key) {
    AppSettings::SetValue(kSection, key, window.geometry());
}

bool RestoreWindowRect(QWidget& window, const QString& key) {
    const QVariant stored = AppSettings::GetValue(kSection, key);
    if (stored.typeId() != QMetaType::QRect)
        return false;
    const QRect rect = stored.toRect();
    if (!rect.isValid())
        return false;
    if (onSomeScreen(rect))
        window.setGeometry(rect);
    else
        window.resize(rect.size());
    return true;
}

int CaptionWidth(const QWidget& window) {
    const QString caption = window.windowTitle();
    if (caption.isEmpty())
        return 0;
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarFurniture;
}
