#pragma once
// A rectangle of a drawing area, placed by fractions of the area's width and
// height, whose lines of text are scaled to fill it, on an optional fill and
// inside an optional frame. The live monitors and check windows show their
// large readings in these boxes.
#include "framework/grid/gridtypes.h"
#include "framework/object.h"
#include "framework/ui/logfont.h"
#include "ulvo/vector.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

class TextBox : public CObject {
    DECLARE_SERIAL(TextBox)
public:
    TextBox();
    ~TextBox() override;
    TextBox(const TextBox&) = default;
    TextBox& operator=(const TextBox&) = default;

    // Version byte 1, label, visible, text colour, fill colour, fill, frame
    // colour, frame, margin, the alternative fill and its colour (in every
    // version but 0), the font, both corners, the lines. A record that cannot
    // be read whole leaves the box as it was.
    void Serialize(CArchive& ar) override;

    // Empties the lines, then appends count lines of one blank.
    void SetLines(int count);
    // Draws the box into area, its text as large as the box allows; with
    // highlight not 0 a dotted frame marks the box. A box drawn smaller than
    // 10 pixels is enlarged to 10 and keeps that size.
    void Draw(QPainter* dc, const QRect& area, unsigned char highlight);
    // Shifts the box by delta pixels in a drawing area of size.x by size.y.
    void MoveBox(QPoint delta, QPoint size);
    // Moves one corner (0 top left, 1 bottom left, 2 top right, 3 bottom
    // right) by delta pixels; a move that would empty or invert the box is
    // refused whole.
    void SizeBox(int corner, QPoint delta, QPoint size);
    // The corner nearest to point within 1000 pixels, -1 for none; its
    // squared distance goes to *distance. Ties go to the corner tested
    // first: 0, 1, 3, 2.
    int FindNearestCorner(const QPoint& point, const QPoint& size, float* distance) const;
    // The box's centre in pixels of a drawing area of that size.
    void GetCenter(const QPoint& size, QPoint& centre) const;

    QString label; // kept and stored with the box, not drawn
    // The switches keep the byte a record gave them; any value but 0 is on.
    BYTE visible = 1;
    BYTE useAltFill = 0; // fill with altFillColour, even with fill off
    COLORREF altFillColour = RGB(255, 0, 0);
    LOGFONT font; // at its unscaled height
    COLORREF textColour = RGB(0, 0, 255);
    COLORREF fillColour = RGB(215, 215, 215);
    BYTE fill = 1;
    COLORREF frameColour = RGB(0, 0, 0);
    BYTE frame = 0;
    // Inner margin: a fraction of the area's width (left and right) and
    // height (top and bottom).
    float margin = 0.005f;
    QStringList lines; // drawn top down
    // Corners as fractions of the area's width (x) and height (y).
    Vector2D topLeft{0.01, 0.01};
    Vector2D bottomRight{0.25, 0.25};
};
