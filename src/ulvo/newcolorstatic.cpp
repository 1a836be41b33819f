#include "ulvo/newcolorstatic.h"

#include <QApplication>
#include <QPalette>

NewColorStatic::NewColorStatic(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(true);
}

void NewColorStatic::SetTextColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
}

void NewColorStatic::SetBkColor(const QColor& color) {
    QPalette colors = palette();
    colors.setColor(QPalette::Window, color);
    setPalette(colors);
}

void NewColorStatic::ResetColors() {
    setPalette(QApplication::palette(this));
}

QColor NewColorStatic::GetTextColor() const {
    return palette().color(QPalette::WindowText);
}

QColor NewColorStatic::GetBkColor() const {
    return palette().color(QPalette::Window);
}
