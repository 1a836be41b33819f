#pragma once
// A modeless window worked as the operator works it while the program's main
// dialog runs its modal loop: the window opens as the program opens it,
// takes a click on one of its controls and is closed through the window
// system's input path (its Cancel button, Escape or its close box), and is
// gone afterwards.
#include "framework/ui/dialog.h"
#include "framework/ui/windowowner.h"
#include "support/dialogdriver.h"
#include "support/operatorinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

inline constexpr int kStandInMainDialogId = 4799;

// How the operator closes a modeless window. TheClick: the clicked control
// itself closes it (a "Stop").
enum class CloseWay { CancelButton, EscapeKey, CloseBox, TheClick };

inline std::string CloseWayName(CloseWay way) {
    switch (way) {
    case CloseWay::CancelButton:
        return "Cancel";
    case CloseWay::EscapeKey:
        return "Escape";
    case CloseWay::CloseBox:
        return "CloseBox";
    case CloseWay::TheClick:
        return "TheClick";
    }
    return {};
}

// The click goes to the window's own body rather than to a control: for the
// windows that show only text.
inline constexpr int kClickWindowBody = -1;

// Counts the mouse presses that reach a widget.
class PressCounter : public QObject {
public:
    explicit PressCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// The shown window of that class, else null.
template <class Window> Window* ShownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// The shown window takes the click on the control `clickId` (none for 0,
// the window's body for kClickWindowBody) and is closed as `way` says; it
// is gone afterwards. The click leaves the window open unless `way` is
// TheClick.
inline void WorkShownModelessWindow(QPointer<Dialog> window, int clickId, CloseWay way) {
    ASSERT_FALSE(window.isNull());
    ASSERT_TRUE(window->isVisible());
    if (clickId != 0) {
        QWidget* control =
            clickId == kClickWindowBody ? window.data() : window->GetDlgItem(clickId);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        // A press that a blocking modal dialog drops never reaches the control.
        PressCounter presses(control);
        int clicks = 0;
        auto* button = qobject_cast<QAbstractButton*>(control);
        if (button)
            QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        OperatorClick(control);
        EXPECT_EQ(presses.count, 1);
        if (button) {
            EXPECT_EQ(clicks, 1);
        }
        if (way != CloseWay::TheClick) {
            ASSERT_TRUE(window && window->isVisible()) << "the click closed the window";
        }
    }
    if (window && window->isVisible()) {
        switch (way) {
        case CloseWay::TheClick:
            ADD_FAILURE() << "the click left the window open";
            window->DestroyWindow();
            break;
        case CloseWay::CancelButton: {
            QWidget* cancel = window->GetDlgItem(IDCANCEL);
            ASSERT_NE(cancel, nullptr);
            OperatorClick(cancel);
            break;
        }
        case CloseWay::EscapeKey:
            OperatorKey(window, Qt::Key_Escape);
            break;
        case CloseWay::CloseBox:
            // The window system asks the window to close.
            window->windowHandle()->close();
            break;
        }
    }
    if (window) {
        EXPECT_FALSE(window->isVisible());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// Call while `main` runs its modal loop. `open` opens the window and answers
// it; the window is then worked as WorkShownModelessWindow says.
inline void WorkModelessWindowOnce(Dialog& main, const std::function<Dialog*()>& open, int clickId,
                                   CloseWay way) {
    ASSERT_EQ(QApplication::activeModalWidget(), &main);
    QPointer<Dialog> window = open();
    ASSERT_FALSE(window.isNull());
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), &main);
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(StackingOwner(*window), &main);
    WorkShownModelessWindow(window, clickId, way);
}

// Runs a second modal dialog of the main dialog's (a measurement's progress
// dialog, a settings dialog) and calls `inside` once from within its loop,
// then ends it.
using SecondModalDialog = std::function<void(const std::function<void()>& inside)>;

// Call while `main` runs its modal loop. The window opens under `main`; while
// the second modal dialog runs, blocking `main`, the window takes the click
// and its close as WorkShownModelessWindow says.
inline void WorkModelessWindowBesideASecondModalDialog(Dialog& main,
                                                       const std::function<Dialog*()>& open,
                                                       int clickId, CloseWay way,
                                                       const SecondModalDialog& second) {
    ASSERT_EQ(QApplication::activeModalWidget(), &main);
    QPointer<Dialog> window = open();
    ASSERT_FALSE(window.isNull());
    bool ran = false;
    second([&] {
        ran = true;
        QWidget* running = QApplication::activeModalWidget();
        ASSERT_NE(running, nullptr);
        ASSERT_NE(running, &main);
        EXPECT_TRUE(running->isVisible());
        // Kept above the main window for stacking, yet outside its loops.
        EXPECT_EQ(StackingOwner(*window), &main);
        EXPECT_EQ(window->windowHandle()->transientParent(), nullptr);
        WorkShownModelessWindow(window, clickId, way);
    });
    EXPECT_TRUE(ran) << "the second modal dialog did not run";
    if (window)
        window->DestroyWindow();
}

// Works the window twice: a closed window leaves room for the next one.
inline void WorkModelessWindow(Dialog& main, const std::function<Dialog*()>& open, int clickId,
                               CloseWay way = CloseWay::CloseBox) {
    for (const char* time : {"first", "again"}) {
        SCOPED_TRACE(time);
        WorkModelessWindowOnce(main, open, clickId, way);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

// The same under a stand-in for the program's main dialog.
inline void WorkModelessWindowUnderTheMainDialog(const std::function<Dialog*()>& open, int clickId,
                                                 CloseWay way = CloseWay::CloseBox) {
    Dialog main(kStandInMainDialogId);
    const int result = RunModalWithScript(main, [&](Dialog& shown) {
        WorkModelessWindow(shown, open, clickId, way);
        shown.EndDialog(IDOK);
    });
    EXPECT_EQ(result, IDOK);
}

// A row of a table of modeless windows: how the window opens, the control
// it is clicked on (0 for none), whether it has a Cancel button and whether
// the click closes it.
template <class Program> struct ModelessWindowRow {
    const char* name;
    std::function<Dialog*(Program&)> open;
    int clickId;
    bool hasCancel;
    bool clickCloses = false;
};

// A row worked one way, with the click it takes.
template <class Program> struct ModelessWindowCase {
    ModelessWindowRow<Program> row;
    CloseWay way;
    int clickId;
};

// Every row worked every way it allows: Escape and the close box always,
// the Cancel button where there is one, the click where it closes (the
// other ways then go without it).
template <class Program, size_t N>
std::vector<ModelessWindowCase<Program>>
EveryWayToClose(const ModelessWindowRow<Program> (&rows)[N]) {
    std::vector<ModelessWindowCase<Program>> cases;
    for (const ModelessWindowRow<Program>& row : rows) {
        for (const CloseWay way : {CloseWay::CancelButton, CloseWay::EscapeKey, CloseWay::CloseBox})
            if (way != CloseWay::CancelButton || row.hasCancel)
                cases.push_back({row, way, row.clickCloses ? 0 : row.clickId});
        if (row.clickCloses)
            cases.push_back({row, CloseWay::TheClick, row.clickId});
    }
    return cases;
}

template <class Program>
std::string
ModelessWindowCaseName(const ::testing::TestParamInfo<ModelessWindowCase<Program>>& info) {
    return std::string(info.param.row.name) + "_" + CloseWayName(info.param.way);
}
