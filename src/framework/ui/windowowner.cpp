/*
 * Records which window another must stay above, and on X11 tells the window manager through the
 * WM_TRANSIENT_FOR property. The record is made on every platform, so StackingOwner answers
 * without X11 too.
 */
#include "framework/ui/windowowner.h"

#include <QGuiApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <xcb/xcb.h>

namespace {

constexpr char kOwnerProperty[] = "stackingOwner";

void tellWindowManager(QWidget& window, QWidget& owner) {
    // Platforms without X11 (offscreen) have no window manager to tell.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    const xcb_window_t ownerId = static_cast<xcb_window_t>(owner.winId());
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &ownerId);
    // Sends the buffered request now rather than with some later one.
    xcb_flush(x11->connection());
}

} // namespace

void KeepAboveOwner(QWidget& window, QWidget& owner) {
    window.setProperty(kOwnerProperty, QVariant::fromValue(QPointer<QWidget>(&owner)));
    tellWindowManager(window, owner);
}

// Null when no owner was set or when it has since been destroyed, as the property holds a
// QPointer.
QWidget* StackingOwner(const QWidget& window) {
    return window.property(kOwnerProperty).value<QPointer<QWidget>>().data();
}
