/*
 * Draws the small pictures of the acquisition, operation and profile strips in code, at whatever
 * size is asked for. Picture checks strip and index through Draws, scales a painter to a 24-unit
 * square and hands it to the strip's drawing function; what Draws turns down becomes a
 * NumberedTile. The drawing functions build on small helpers such as Dot, Line and Arrow, which
 * put the painter's pen and brush back after use. Later strokes cover earlier ones, so the order
 * of calls within a picture matters.
 */
#include "vantorel/app/strippictures.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <numbers>

namespace {
namespace StripPaint {

// Each picture is drawn on a 24-unit square and scaled to its size.
constexpr double kUnits = 24.0;

const QColor kInk(43, 47, 85);
const QColor kPoint(214, 40, 40);
// The alpha of 170 lets overlapping planes show through each other.
const QColor kPlane(120, 160, 230, 170);
const QColor kShape(70, 110, 200);
const QColor kHost(250, 250, 250);
const QColor kMaterial(190, 170, 130);
const QColor kKeyUp(232, 232, 236);
const QColor kKeyDown(120, 200, 110);

void Dot(QPainter& p, QPointF centre, double radius = 2.2, const QColor& colour = kPoint) {
    p.save();
    p.setPen(QPen(kInk, 0.6));
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

// The round cap reaches half the width past both ends, so a line of width 1.2 is 0.6 longer at
// each end.
void Line(QPainter& p, QPointF from, QPointF to, double width = 1.2, const QColor& colour = kInk) {
    p.save();
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    p.restore();
}

void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour = kInk) {
    Line(p, from, to, 1.4, colour);
    // Both lines start at the tip and run back along the shaft, so turning one by 28 degrees
    // either way gives a rear corner of the head. For an arrow from (9.5, 12) to (14.5, 12) the
    // corners lie near (11.4, 10.4) and (11.4, 13.6).
    const QLineF shaft(to, from);
    QLineF wing(to, from);
    wing.setLength(3.5);
    QPolygonF head;
    head << to;
    for (const double turn : {28.0, -28.0}) {
        QLineF side = wing;
        side.setAngle(shaft.angle() + turn);
        head << side.p2();
    }
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
    p.restore();
}

// The host's computer, which receives what is sent.
void Host(QPainter& p, QRectF screen) {
    p.save();
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kHost);
    p.drawRoundedRect(screen, 1.2, 1.2);
    const double middle = screen.center().x();
    // The stand hangs 2.5 units below the given rectangle, so callers must leave room for it: a
    // screen ending at y 14 has its foot at 16.5.
    p.drawLine(QPointF(middle, screen.bottom()), QPointF(middle, screen.bottom() + 2.5));
    p.drawLine(QPointF(middle - 3, screen.bottom() + 2.5),
               QPointF(middle + 3, screen.bottom() + 2.5));
    p.restore();
}

// Something on the left, an arrow and the host on the right.
void SendToHost(QPainter& p, const std::function<void(QPainter&)>& what) {
    // `what` has to stay left of x 9.5, where the arrow starts.
    what(p);
    Arrow(p, QPointF(9.5, 12), QPointF(14.5, 12));
    Host(p, QRectF(15.5, 7, 7.5, 7));
}

void Ball(QPainter& p, QPointF centre, double radius) {
    // The light centre sits up and to the left. The gradient ends at 1.3 radii, short of the
    // ball's far edge at about 1.47, so the lower right rim is plain kShape.
    QRadialGradient shade(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
    shade.setColorAt(0, QColor(235, 240, 255));
    shade.setColorAt(1, kShape);
    p.save();
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(shade);
    p.drawEllipse(centre, radius, radius);
    p.restore();
}

void Plane(QPainter& p, const QPolygonF& corners) {
    p.save();
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(kPlane);
    p.drawPolygon(corners);
    p.restore();
}

void Clock(QPainter& p, QPointF centre, double radius) {
    p.save();
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kHost);
    p.drawEllipse(centre, radius, radius);
    p.restore();
    // The hands are fixed at three o'clock, the long one up and the short one to the right.
    Line(p, centre, centre + QPointF(0, -radius * 0.75), 1.0);
    Line(p, centre, centre + QPointF(radius * 0.6, 0), 1.0);
}

// A surface seen edge on, hatched on its material side.
void Surface(QPainter& p, double y, bool materialAbove) {
    // The band is 5 units deep on the side asked for: y 19 with the material below fills down to
    // 24, the edge of the square.
    const QRectF material(1, materialAbove ? y - 5 : y, 22, 5);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(kMaterial));
    p.drawRect(material);
    // A pattern brush leaves its gaps unpainted, so the band is filled with the plain colour first
    // and hatched over it.
    p.setBrush(QBrush(kInk, Qt::BDiagPattern));
    p.drawRect(material);
    p.restore();
    Line(p, QPointF(1, y), QPointF(23, y), 1.4);
}

// ---- What an acquisition does ----------------------------------------------------------

void DrawAcquisition(QPainter& p, int index) {
    // The numbers are the strip's picture indexes, so cases cannot be reordered freely. An index
    // that Draws lets through without a case here comes out as an empty transparent picture, not
    // as a numbered tile.
    switch (index) {
    case 0: // one discrete point
        Line(p, QPointF(12, 3), QPointF(12, 21), 1.0);
        Line(p, QPointF(3, 12), QPointF(21, 12), 1.0);
        Dot(p, QPointF(12, 12), 4.5);
        break;
    case 1: { // a point taken once the reflector stands still
        Dot(p, QPointF(8, 13), 4.5);
        p.save();
        p.setPen(QPen(kInk, 1.1));
        p.setBrush(QColor(240, 190, 40));
        // Two triangles meeting at (18.5, 12) make an hourglass.
        p.drawPolygon(QPolygonF() << QPointF(15, 4) << QPointF(22, 4) << QPointF(18.5, 12));
        p.drawPolygon(QPolygonF() << QPointF(18.5, 12) << QPointF(15, 20) << QPointF(22, 20));
        p.restore();
        break;
    }
    case 2: { // points one distance apart along the path
        QPainterPath path(QPointF(2, 19));
        // The control point lies above the square, but the curve itself peaks at y 8, halfway
        // along.
        path.quadTo(QPointF(12, -3), QPointF(22, 19));
        p.save();
        p.setPen(QPen(kShape, 1.3));
        p.drawPath(path);
        p.restore();
        // pointAtPercent follows the curve's parameter, not its length, which puts the dots at x
        // 2, 7, 12, 17 and 22.
        for (const double t : {0.0, 0.25, 0.5, 0.75, 1.0})
            Dot(p, path.pointAtPercent(t), 2.4);
        break;
    }
    case 3: // points one time apart
        Clock(p, QPointF(12, 8.5), 6.5);
        for (int i = 0; i < 5; ++i)
            Dot(p, QPointF(3 + i * 4.5, 20.5), 1.8);
        break;
    case 4: // points where the path crosses a section plane
        // The plane goes down first so that the path and its dot lie on top.
        Plane(p,
              QPolygonF() << QPointF(9, 2) << QPointF(15, 5) << QPointF(15, 22) << QPointF(9, 19));
        Line(p, QPointF(2, 16), QPointF(22, 8), 1.0);
        Dot(p, QPointF(12, 12.5), 2.8);
        break;
    case 5: // a sphere measured all around
        Ball(p, QPointF(12, 12), 7.5);
        for (int i = 0; i < 6; ++i) {
            const double angle = i * std::numbers::pi / 3;
            // Dots sit 60 degrees apart on a circle of 9.5, 2 units outside the ball, and with
            // their radius of 1.6 still fit in the square.
            Dot(p, QPointF(12 + 9.5 * std::cos(angle), 12 + 9.5 * std::sin(angle)), 1.6);
        }
        break;
    case 6: { // the highest point of a surface
        QPainterPath hill(QPointF(1, 21));
        hill.cubicTo(QPointF(8, 21), QPointF(8, 9), QPointF(12, 9));
        hill.cubicTo(QPointF(16, 9), QPointF(16, 21), QPointF(23, 21));
        p.save();
        p.setPen(QPen(kInk, 1.3));
        p.setBrush(kMaterial);
        // The path is left open: the fill closes it along y 21, but no outline is drawn there.
        p.drawPath(hill);
        p.restore();
        Arrow(p, QPointF(12, 6.5), QPointF(12, 1.5), kPoint);
        Dot(p, QPointF(12, 9), 2.4);
        break;
    }
    case 7: // a point reached with a probe
        Surface(p, 19, false);
        Line(p, QPointF(21, 2), QPointF(13.5, 14), 2.6, kShape);
        // Centre 16 and radius 3 make the ball touch the surface at y 19. Drawn after the shaft,
        // it covers the shaft's end.
        Ball(p, QPointF(12, 16), 3);
        break;
    case 8: { // points along an edge
        QPolygonF step;
        step << QPointF(1, 10) << QPointF(13, 10) << QPointF(13, 22) << QPointF(1, 22);
        p.save();
        p.setPen(QPen(kInk, 1.3));
        p.setBrush(kMaterial);
        p.drawPolygon(step);
        p.restore();
        // The dots stand at x 4, 8.5 and 13, the last on the corner of the step.
        for (int i = 0; i < 3; ++i)
            Dot(p, QPointF(4 + i * 4.5, 10), 1.8);
        Line(p, QPointF(13, 10), QPointF(23, 10), 1.0);
        break;
    }
    case 9: // a point held steady on a stand
        Line(p, QPointF(12, 11), QPointF(4, 22), 1.4);
        Line(p, QPointF(12, 11), QPointF(20, 22), 1.4);
        Line(p, QPointF(12, 11), QPointF(12, 22), 1.4);
        // The ball reaches down to y 11.5 and hides the point where the three legs meet.
        Dot(p, QPointF(12, 7), 4.5);
        break;
    case 10: { // a region scanned line by line
        p.save();
        p.setPen(QPen(kInk, 1.2, Qt::DashLine));
        p.setBrush(QColor(225, 235, 250));
        p.drawRect(QRectF(2, 3, 20, 18));
        p.restore();
        QPolygonF raster;
        for (int row = 0; row < 4; ++row) {
            const double y = 6 + row * 4;
            // Odd rows run right to left, so a single polyline snakes through the rows: (5, 6),
            // (19, 6), (19, 10), (5, 10) and so on.
            raster << QPointF(row % 2 ? 19 : 5, y) << QPointF(row % 2 ? 5 : 19, y);
        }
        p.save();
        p.setPen(QPen(kPoint, 1.3));
        p.drawPolyline(raster);
        p.restore();
        break;
    }
    default:
        break;
    }
}

// ---- What an operation does with the points --------------------------------------------

void DrawOperation(QPainter& p, int index) {
    switch (index) {
    case 0: // send the points to the host
        SendToHost(p, [](QPainter& q) { Dot(q, QPointF(5, 12), 3.5); });
        break;
    case 1: // send the live position to the host
        SendToHost(p, [](QPainter& q) {
            for (int i = 0; i < 3; ++i) {
                QColor trail = kPoint;
                // Alpha runs 80, 165, 250 while the dots grow, so the trail fades towards its
                // oldest position; a larger factor would pass the limit of 255.
                trail.setAlpha(80 + i * 85);
                Dot(q, QPointF(1.5 + i * 3, 16 - i * 3.5), 1.2 + i * 0.6, trail);
            }
        });
        break;
    case 2: // points projected onto a plane
        Plane(p, QPolygonF() << QPointF(2, 16) << QPointF(16, 16) << QPointF(22, 22)
                             << QPointF(8, 22));
        Dot(p, QPointF(12, 4), 2.6);
        Arrow(p, QPointF(12, 7), QPointF(12, 17.5));
        Dot(p, QPointF(12, 19), 1.8);
        break;
    case 3: // a circle and its centre
        p.save();
        p.setPen(QPen(kShape, 2.0));
        // No brush is set, so the circle stays hollow only because the painter still has its
        // default empty brush.
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.restore();
        Line(p, QPointF(9, 12), QPointF(15, 12), 1.0);
        Line(p, QPointF(12, 9), QPointF(12, 15), 1.0);
        Dot(p, QPointF(12, 12), 1.8);
        break;
    case 4: // a sphere and its centre
        Ball(p, QPointF(12, 12), 9);
        Dot(p, QPointF(12, 12), 1.8);
        break;
    case 5: // a cylinder
        p.save();
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(190, 210, 245));
        // The body and the bottom ellipse come first, then the lid over the body's upper edge.
        p.drawRect(QRectF(5, 5, 14, 14));
        p.drawEllipse(QRectF(5, 16, 14, 6));
        p.setBrush(QColor(225, 235, 255));
        p.drawEllipse(QRectF(5, 2, 14, 6));
        p.restore();
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(190, 210, 245));
        // Paints over the rear half of the bottom ellipse, between y 16 and 19. The inset of 0.6,
        // half the pen width, leaves the side outlines standing.
        p.drawRect(QRectF(5.6, 8, 12.8, 11));
        p.restore();
        // The axis comes after the cover, which would otherwise hide it.
        Line(p, QPointF(12, 5), QPointF(12, 19), 1.0, kPoint);
        break;
    case 6: // a line through points
        Line(p, QPointF(2, 20), QPointF(22, 4), 1.8, kShape);
        // Both dots are worked out to lie on the line, which falls 0.8 units in y for each unit of
        // x: 20 - 4 * 0.8 = 16.8.
        Dot(p, QPointF(6, 16.8), 2.2);
        Dot(p, QPointF(18, 7.2), 2.2);
        break;
    case 7: { // a paraboloid and its focus
        QPainterPath dish(QPointF(2, 3));
        // The control point at y 35 is far below the square, yet the curve goes down only to y 19.
        dish.quadTo(QPointF(12, 35), QPointF(22, 3));
        p.save();
        p.setPen(QPen(kShape, 2.0));
        p.drawPath(dish);
        p.restore();
        Dot(p, QPointF(12, 12), 2.2);
        break;
    }
    case 8: // send frames: a position with its axes
        SendToHost(p, [](QPainter& q) {
            const QPointF origin(3, 17);
            Arrow(q, origin, QPointF(9.5, 17), kPoint);
            Arrow(q, origin, QPointF(3, 6), QColor(40, 150, 60));
            Arrow(q, origin, QPointF(7.5, 12.5), kShape);
        });
        break;
    case 9: { // only look at the points
        Dot(p, QPointF(9, 10), 2.4);
        p.save();
        p.setPen(QPen(kInk, 1.6));
        // A faint white glass over the dot, which stays visible through it.
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawEllipse(QPointF(9, 10), 6.5, 6.5);
        p.restore();
        Line(p, QPointF(13.8, 14.8), QPointF(21, 22), 2.8);
        break;
    }
    case 10: // send a cloud of points
        SendToHost(p, [](QPainter& q) {
            static constexpr double kCloud[][2] = {{2, 9},  {5, 7},  {8, 9},  {3, 12}, {6, 11},
                                                   {8, 14}, {2, 16}, {5, 15}, {7, 18}, {4, 19}};
            // With a largest x of 8 and a radius of 1.1 the cloud ends at 9.1, just before the
            // arrow.
            for (const auto& at : kCloud)
                Dot(q, QPointF(at[0], at[1]), 1.1);
        });
        break;
    case 11: // the point where three planes meet
        // The three planes share the corner (12, 13) and each pair shares an edge from it, so
        // moving one corner means moving it in the neighbour too.
        Plane(p,
              QPolygonF() << QPointF(12, 13) << QPointF(12, 2) << QPointF(3, 6) << QPointF(3, 17));
        Plane(p, QPolygonF() << QPointF(12, 13) << QPointF(12, 2) << QPointF(21, 6)
                             << QPointF(21, 17));
        Plane(p, QPolygonF() << QPointF(12, 13) << QPointF(3, 17) << QPointF(12, 22)
                             << QPointF(21, 17));
        Dot(p, QPointF(12, 13), 2.6);
        break;
    case 12: // a shank standing on the surface
        Surface(p, 18, false);
        // The shank ends at y 18, the height given to Surface; the two must change together.
        Line(p, QPointF(12, 2), QPointF(12, 18), 3.0, kShape);
        Dot(p, QPointF(12, 18), 2.4);
        break;
    case 13: // a shank reaching the surface from under the material
        Surface(p, 7, true);
        // Comes from below, as the material fills y 2 to 7 above the surface line.
        Line(p, QPointF(12, 22), QPointF(12, 7), 3.0, kShape);
        Dot(p, QPointF(12, 7), 2.4);
        break;
    default:
        break;
    }
}

// ---- Which quick-select button a profile sits on ---------------------------------------

// The four buttons in a row, the profile's one pushed and its number above.
void DrawProfileSlot(QPainter& p, int slot) {
    for (int key = 1; key <= 4; ++key) {
        p.save();
        p.setPen(QPen(kInk, 1.0));
        p.setBrush(key == slot ? kKeyDown : kKeyUp);
        // Buttons are 4.6 wide and 5.6 apart, so they start at x 1, 6.6, 12.2 and 17.8 and the
        // last ends at 22.4.
        p.drawRect(QRectF(1 + (key - 1) * 5.6, 15, 4.6, 7.5));
        p.restore();
    }
    // Slot 0 matches no key, so the row shows all buttons up and no number.
    if (slot < 1)
        return;
    QFont font = p.font();
    // Counted in the painter's scaled units: 13 of the 24, whatever the picture's size.
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kInk);
    // The text box is the button widened by 6 on both sides, which keeps the number centred over
    // it: for slot 2 it runs from 0.6 to 17.2, with the button's middle at 8.9.
    p.drawText(QRectF(1 + (slot - 1) * 5.6 - 6, 0, 16.6, 14), Qt::AlignCenter,
               QString::number(slot));
}

// The counts come from the header and must match the cases of the drawing functions. Picture
// relies on this check to treat a strip that is neither of the first two as the profiles.
bool Draws(int strip, int index) {
    switch (strip) {
    case StripPictures::kAcquisitions:
        return index >= 0 && index < StripPictures::kAcquisitionCount;
    case StripPictures::kOperations:
        return index >= 0 && index < StripPictures::kOperationCount;
    case StripPictures::kProfiles:
        return index >= 0 && index < StripPictures::kProfileCount;
    default:
        return false;
    }
}

} // namespace StripPaint
} // namespace

namespace StripPictures {

QPixmap Picture(int strip, int size, int index) {
    using namespace StripPaint;
    if (!Draws(strip, index))
        return NumberedTile(size, index);
    QPixmap picture(size, size);
    // A new pixmap's content is undefined until it is filled.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are in the 24-unit square: a size of 48 doubles them.
    painter.scale(size / kUnits, size / kUnits);
    if (strip == kAcquisitions)
        DrawAcquisition(painter, index);
    else if (strip == kOperations)
        DrawOperation(painter, index);
    else
        DrawProfileSlot(painter, index);
    return picture;
}

// Steps of 47 around the colour circle keep neighbouring indexes apart in hue: 1 gives 47, 8 gives
// 376 - 360 = 16, and -1 gives 313.
QPixmap NumberedTile(int size, int index) {
    QPixmap picture(size, size);
    // A negative index keeps a hue in range.
    picture.fill(QColor::fromHsv(((index * 47) % 360 + 360) % 360, 90, 235));
    QPainter painter(&picture);
    // The outline falls one pixel beyond the given width and height, so size - 1 keeps its right
    // and bottom edges inside the picture.
    painter.drawRect(0, 0, size - 1, size - 1);
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(index));
    return picture;
}

} // namespace StripPictures
