#include "kestrane/dialogs/colortext.h"

#include "kestrane/dialogs/textbox.h"

#include <QPainter>
#include <stdexcept>

ColorText::ColorText(QWidget* parent) : QWidget(parent), m_box(std::make_unique<TextBox>()) {
    m_box->topLeft = Vector2D(0.0, 0.0);
    m_box->bottomRight = Vector2D(1.0, 1.0);
}

ColorText::~ColorText() = default;

TextBox* ColorText::GetBox() const {
    return m_box.get();
}

void ColorText::SetText(const QString& text, COLORREF colour, bool show) {
    if (m_box->lines.isEmpty())
        throw std::invalid_argument("ColorText::SetText: the box holds no line");
    m_box->lines[0] = text;
    m_colour = colour;
    m_box->fillColour = colour;
    setVisible(show);
}

void ColorText::Redraw() {
    update();
}

QString ColorText::GetText() const {
    return m_box->lines.value(0);
}

COLORREF ColorText::GetColour() const {
    return m_colour;
}

QSize ColorText::sizeHint() const {
    return {160, fontMetrics().height() * 3 / 2};
}

void ColorText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_box->Draw(&painter, rect(), 0);
}
