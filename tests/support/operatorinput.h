#pragma once
// Input as the operator gives it: through the window system's path into a
// window, where Qt drops what reaches a window that a running modal dialog
// blocks, not straight to a widget's handler.
#include <QCheckBox>
#include <QPoint>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Where the operator clicks a control: a check box or radio button on its
// box (its text may end well before the control does), anything else in
// its middle.
inline QPoint OperatorClickPoint(QWidget* control) {
    const bool check = qobject_cast<QCheckBox*>(control) != nullptr;
    if (check || qobject_cast<QRadioButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(control);
        return control->style()
            ->subElementRect(check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator,
                             &option, control)
            .center();
    }
    return control->rect().center();
}

// A left click on a control of a shown window.
inline void OperatorClick(QWidget* control) {
    QWidget* window = control->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      control->mapTo(window, OperatorClickPoint(control)));
}

// A key pressed and released while the window has the keyboard.
inline void OperatorKey(QWidget* window, Qt::Key key) {
    QTest::keyClick(window->windowHandle(), key);
}
