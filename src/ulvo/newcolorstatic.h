#pragma once
// A static text (or picture) with a text and background colour of its own.
#include <QColor>
#include <QLabel>

class NewColorStatic : public QLabel {
    Q_OBJECT
public:
    explicit NewColorStatic(QWidget* parent = nullptr);

    void SetTextColor(const QColor& color);
    void SetBkColor(const QColor& color);
    // Back to the colours of the window's style (the button face).
    void ResetColors();
    QColor GetTextColor() const;
    QColor GetBkColor() const;
};
