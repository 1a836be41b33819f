#pragma once
// A driver's utilities menu opened through its opener, with one button
// pressed as the operator would: what the menu showed and whether it stayed
// open afterwards.
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"

#include <QString>
#include <functional>

struct MenuPress {
    int runs = 0;
    QString caption;
    bool clicked = false;
    bool stayedOpen = false;
};

inline MenuPress PressInMenu(int idd, int button, const std::function<void()>& open) {
    MenuPress press;
    DialogScript script(idd, [&](Dialog& menu) {
        press.caption = menu.GetWindowText();
        press.clicked = menu.ClickButton(button);
        press.stayedOpen = menu.isVisible();
    });
    open();
    press.runs = script.Runs();
    return press;
}
