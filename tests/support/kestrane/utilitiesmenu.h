#pragma once
// A driver's utilities menu opened through its opener, with one button
// pressed as the operator would: what the menu showed, whether it stayed
// open afterwards and how many windows of its own it then showed.
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"

#include <QString>
#include <functional>

struct MenuPress {
    int runs = 0;
    QString caption;
    bool clicked = false;
    bool stayedOpen = false;
    int windowsShown = 0;
};

inline MenuPress PressInMenu(int idd, int button, const std::function<void()>& open) {
    MenuPress press;
    DialogScript script(idd, [&](Dialog& menu) {
        press.caption = menu.GetWindowText();
        press.clicked = menu.ClickButton(button);
        press.stayedOpen = menu.isVisible();
        for (const Dialog* window : menu.findChildren<Dialog*>())
            press.windowsShown += window->isVisible() ? 1 : 0;
    });
    open();
    press.runs = script.Runs();
    return press;
}
