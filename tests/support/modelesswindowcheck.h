#pragma once
// A modeless window worked as the operator works it while the program's main
// dialog runs its modal loop: the window opens as the program opens it,
// takes a click on one of its controls and its close box through the window
// system's input path, and is gone afterwards.
#include "framework/ui/dialog.h"
#include "support/dialogdriver.h"
#include "support/operatorinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

inline constexpr int kStandInMainDialogId = 4799;

// The shown window of that class, else null.
template <class Window> Window* ShownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// Call while `main` runs its modal loop. `open` opens the window and answers
// it. The click goes to the button `clickId`; when that click does not close
// the window, its close box does.
inline void WorkModelessWindow(Dialog& main, const std::function<Dialog*()>& open, int clickId) {
    ASSERT_EQ(QApplication::activeModalWidget(), &main);
    QPointer<Dialog> window = open();
    ASSERT_FALSE(window.isNull());
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), &main);
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isModal());
    auto* control = qobject_cast<QAbstractButton*>(window->GetDlgItem(clickId));
    ASSERT_NE(control, nullptr);
    int clicks = 0;
    QObject::connect(control, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    OperatorClick(control);
    EXPECT_EQ(clicks, 1);
    // The close box: the window system asks the window to close.
    if (window && window->isVisible())
        window->windowHandle()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// The same under a stand-in for the program's main dialog.
inline void WorkModelessWindowUnderTheMainDialog(const std::function<Dialog*()>& open,
                                                 int clickId) {
    Dialog main(kStandInMainDialogId);
    const int result = RunModalWithScript(main, [&](Dialog& shown) {
        WorkModelessWindow(shown, open, clickId);
        shown.EndDialog(IDOK);
    });
    EXPECT_EQ(result, IDOK);
}
