/*
 * Paints the small pictures for two grids with QPainter. Fill sizes an image list and asks Picture
 * for each index in turn; Picture makes a transparent pixmap and passes its painter to
 * DrawReflector or DrawTarget, which choose the drawing by index. Both build on shared helpers for
 * balls, arrows and surfaces, and each helper restores the pen and brush it changed, so a caller's
 * settings survive the call. Coordinates are pixels with y growing downwards.
 */
#include "vantorel/profiles/gridpictures.h"

#include "framework/grid/imagelist.h"
#include "kestrane/model/profilegrids.h"
#include "kestrane/model/reflectorgrids.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

namespace {

using namespace ProfileGrids;
using namespace ReflectorGrids;

const QColor kInk(43, 47, 85);
const QColor kSteel(176, 184, 196);
const QColor kSurface(190, 170, 130);
const QColor kDimension(200, 40, 40);
const QColor kActive(40, 150, 60);

// Fills a triangle whose point is tip and whose other two corners lie length away from it, 25
// degrees to either side of the line back to from. With tip (17, 8), from (3, 8) and length 3
// those corners fall near (14.3, 6.7) and (14.3, 9.3).
void ArrowHead(QPainter& p, QPointF tip, QPointF from, double length, const QColor& colour) {
    const QLineF shaft(tip, from);
    QPolygonF head;
    head << tip;
    for (const double turn : {25.0, -25.0}) {
        QLineF side(tip, from);
        side.setLength(length);
        side.setAngle(shaft.angle() + turn);
        head << side.p2();
    }
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(head);
    p.restore();
}

// A dimension line with heads at both ends.
void Dimension(QPainter& p, QPointF from, QPointF to, double head = 3.0) {
    p.save();
    p.setPen(QPen(kDimension, 1.0));
    p.drawLine(from, to);
    ArrowHead(p, to, from, head, kDimension);
    ArrowHead(p, from, to, head, kDimension);
    p.restore();
}

// A spherically mounted reflector: a steel ball with its glass opening.
void Ball(QPainter& p, QPointF centre, double radius) {
    // The highlight sits up and to the left of the centre. The far rim is about 1.47 radii from
    // it, beyond the gradient's 1.4, so that edge gets the full dark colour.
    QRadialGradient shade(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    shade.setColorAt(0.0, Qt::white);
    shade.setColorAt(1.0, kSteel.darker(130));
    p.save();
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(shade);
    p.drawEllipse(centre, radius, radius);
    QPolygonF opening;
    opening << centre + QPointF(-radius * 0.55, -radius * 0.25)
            << centre + QPointF(radius * 0.55, -radius * 0.25) << centre + QPointF(0, radius * 0.6);
    p.setBrush(QColor(120, 190, 235));
    p.drawPolygon(opening);
    p.restore();
}

void Surface(QPainter& p, const QRectF& area) {
    p.save();
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(kSurface);
    p.drawRect(area);
    p.restore();
}

void DrawReflector(QPainter& p, int index, const QSizeF& size) {
    const QPointF centre(size.width() / 2, size.height() / 2);
    switch (index) {
    case kNameHeaderImage:
        // In a picture 16 high this gives a radius of 6.5, which leaves 1.5 pixels above and below
        // for the outline.
        Ball(p, centre, size.height() / 2 - 1.5);
        break;
    case kLengthHeaderImage:
        p.save();
        p.setPen(QPen(kInk, 1.0));
        p.drawLine(QPointF(2, 3), QPointF(2, size.height() - 3));
        p.drawLine(QPointF(size.width() - 2, 3), QPointF(size.width() - 2, size.height() - 3));
        p.restore();
        // In a picture 20 wide the arrow runs from x 3 to 17, just inside the end marks at 2 and
        // 18.
        Dimension(p, QPointF(3, centre.y()), QPointF(size.width() - 3, centre.y()));
        break;
    case kInactiveImage:
        p.save();
        p.setPen(QPen(kInk.lighter(180), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, 5.0, 5.0);
        p.restore();
        break;
    case kActiveImage: {
        p.save();
        p.setPen(QPen(kActive.darker(140), 1.0));
        p.setBrush(kActive);
        p.drawEllipse(centre, 6.0, 6.0);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPolygonF tick(
            {centre + QPointF(-3, 0), centre + QPointF(-1, 2.5), centre + QPointF(3.2, -2.5)});
        p.drawPolyline(tick);
        p.restore();
        break;
    }
    default: {
        // A probe: a stylus with its tip ball.
        p.save();
        // At 16 high the body covers y 1 to 6, the stem 6 to 12, and the ball, drawn last, covers
        // the stem's end from 10.5 to 15.5.
        p.setPen(QPen(kInk, 0.8));
        p.setBrush(kSteel);
        p.drawRect(QRectF(centre.x() - 4, 1, 8, 5));
        p.drawRect(QRectF(centre.x() - 1, 6, 2, size.height() - 10));
        p.restore();
        Ball(p, QPointF(centre.x(), size.height() - 3), 2.5);
        break;
    }
    }
}

void DrawTarget(QPainter& p, int index, const QSizeF& size) {
    // At 36 high the surface starts at y 28, so a ball of radius 9 centred at top - radius, y 19,
    // just touches it.
    const double top = size.height() - 8;
    Surface(p, QRectF(2, top, size.width() - 4, 6));
    const double radius = 9.0;
    switch (index) {
    case kReflectorImage:
        Ball(p, QPointF(size.width() / 2, top - radius), radius);
        break;
    case kProbeRadiusImage: {
        const QPointF centre(size.width() / 2, top - radius);
        Ball(p, centre, radius);
        Dimension(p, centre, centre + QPointF(radius, 0), 2.5);
        break;
    }
    case kLateralOffsetImage: {
        // At 80 wide the dashed nominal circle is centred at x 26 and the moved ball at 54. The 28
        // between them exceeds the 18 of a ball's width, so the two don't overlap.
        const QPointF nominal(size.width() / 2 - 14, top - radius);
        p.save();
        p.setPen(QPen(kInk, 0.8, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(nominal, radius, radius);
        p.restore();
        const QPointF moved = nominal + QPointF(28, 0);
        Ball(p, moved, radius);
        Dimension(p, nominal, moved, 3.0);
        break;
    }
    case kExtraPlanarOffsetImage: {
        // The extra 8 lifts the ball clear of the surface, and the dimension beside it spans that
        // same gap, from y 28 up to 20. Change both together.
        const QPointF centre(size.width() / 2, top - radius - 8);
        Ball(p, centre, radius);
        Dimension(p, QPointF(centre.x() + radius + 6, top),
                  QPointF(centre.x() + radius + 6, top - 8), 2.5);
        break;
    }
    default:
        break;
    }
}

} // namespace

namespace GridPictures {

QPixmap Picture(List list, int index) {
    const bool reflectors = list == List::Reflectors;
    if (index < 0 || index >= (reflectors ? kReflectorCount : kTargetCount))
        return {};
    const QSize size = reflectors ? kReflectorSize : kTargetSize;
    QPixmap picture(size);
    // A new pixmap's contents are undefined until filled, and the drawings don't cover the whole
    // area.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (reflectors)
        DrawReflector(painter, index, QSizeF(size));
    else
        DrawTarget(painter, index, QSizeF(size));
    return picture;
}

void Fill(CImageList& images, List list) {
    const bool reflectors = list == List::Reflectors;
    const QSize size = reflectors ? kReflectorSize : kTargetSize;
    // The pictures are added in index order, so a picture's position in the list equals the index
    // Picture takes.
    images.Create(size.width(), size.height());
    for (int i = 0; i < (reflectors ? kReflectorCount : kTargetCount); ++i)
        images.Add(Picture(list, i));
}

} // namespace GridPictures
