#pragma once
// A static control with one text box covering it: a single status line in
// large text on a ground of the line's colour.
#include "framework/grid/gridtypes.h"

#include <QString>
#include <QWidget>
#include <memory>

class TextBox;

class ColorText : public QWidget {
    Q_OBJECT
public:
    explicit ColorText(QWidget* parent = nullptr);
    ~ColorText() override;

    // The owned box; its user gives it its one line (SetLines(1)) first.
    TextBox* GetBox() const;
    // Sets line 0, the colour and the box's fill, and shows or hides the
    // control. Throws std::invalid_argument when the box holds no line.
    void SetText(const QString& text, COLORREF colour, bool show);
    void Redraw();
    // Line 0, empty when the box holds none.
    QString GetText() const;
    COLORREF GetColour() const;
    // A line of the widget's font with room around it; the text scales to
    // whatever height the control is given.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<TextBox> m_box;
    COLORREF m_colour = RGB(215, 215, 215);
};
