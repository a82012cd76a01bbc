/*
 * Draws the USB-stick pictures with QPainter. These are the stick on a white mask, with a spanner
 * and screwdriver over it for the tools variant; the same stick on transparency at any square
 * size; and a monitor, cable and stick illustration. The shape helpers paint around the centre of
 * their rectangle inside save/restore, so their rotations do not carry over to the caller.
 * driveIconOnWhite paints on a transparent image and only then flattens it with onMaskColour,
 * while artGetDriveIllustration paints straight on a pixmap and hands it out through finished,
 * which ends the painter first.
 */
#include "controls/artwork_ui.h"

#include "controls/artwork_kit_ui.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

// Pictures of the drive: the main window's stick (with and without tools), the
// wizards' drive icons and the Get Drive page's illustration.

using namespace artkit;

namespace {

// A pixmap drawn on transparency is put onto a flat mask colour with hard edges,
// so no half-blended fringe of the mask colour shows on another background.
QPixmap onMaskColour(const QImage& drawn, const QColor& mask)
{
    // The output has no alpha channel; the loop sets every one of its pixels.
    QImage out(drawn.size(), QImage::Format_RGB32);
    // Converting to non-premultiplied ARGB32 gives each pixel its true colour, so partly
    // transparent edge pixels are not darkened when their alpha is thrown away.
    const QImage src = drawn.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            const QRgb px = s[x];
            // The cut-off of 110 out of 255 settles each antialiased edge pixel outright: fainter
            // ones become mask, stronger ones become fully opaque.
            if (qAlpha(px) < 110) {
                d[x] = mask.rgb();
            } else {
                QRgb c = qRgb(qRed(px), qGreen(px), qBlue(px));
                if (c == mask.rgb())  // keep drawn pixels off the mask colour
                    c = qRgb(qMax(0, qRed(px) - 1), qGreen(px), qBlue(px));
                d[x] = c;
            }
        }
    }
    return QPixmap::fromImage(out);
}

// A USB stick lying diagonally inside r.
void drawStick(QPainter& p, const QRectF& r)
{
    // The stick is sized by the shorter side, so it keeps its proportions in a non-square r. The
    // 40x44 box used below gives s = 40, a body 16.8 wide and 28 tall.
    const qreal s = qMin(r.width(), r.height());
    p.save();
    p.translate(r.center());
    p.rotate(-35);
    const qreal bw = s * 0.42, bh = s * 0.70;
    // connector
    const QRectF plug(-bw * 0.33, -bh / 2 - s * 0.20, bw * 0.66, s * 0.24);
    QLinearGradient metal(plug.topLeft(), plug.topRight());
    metal.setColorAt(0, QColor(150, 155, 165));
    metal.setColorAt(0.5, QColor(235, 238, 242));
    metal.setColorAt(1, QColor(120, 125, 135));
    // The outline width grows with the size but never drops below one pixel.
    p.setPen(QPen(QColor(70, 72, 80), qMax<qreal>(1.0, s / 48)));
    p.setBrush(metal);
    p.drawRect(plug);
    p.setBrush(QColor(60, 62, 70));
    p.setPen(Qt::NoPen);
    const qreal hole = plug.width() * 0.22;
    p.drawRect(QRectF(plug.left() + plug.width() * 0.18, plug.top() + plug.height() * 0.3, hole, hole));
    p.drawRect(QRectF(plug.right() - plug.width() * 0.18 - hole, plug.top() + plug.height() * 0.3, hole, hole));
    // body
    const QRectF body(-bw / 2, -bh / 2, bw, bh);
    QLinearGradient g(body.topLeft(), body.topRight());
    g.setColorAt(0, kDeepBlue);
    g.setColorAt(0.35, kBlue.lighter(130));
    g.setColorAt(1, kDeepBlue.darker(130));
    p.setPen(QPen(QColor(10, 25, 60), qMax<qreal>(1.0, s / 40)));
    p.setBrush(g);
    p.drawRoundedRect(body, bw * 0.22, bw * 0.22);
    // label strip and activity light
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 236, 245));
    p.drawRoundedRect(QRectF(-bw * 0.28, -bh * 0.18, bw * 0.56, bh * 0.42), 2, 2);
    QRadialGradient led(QPointF(0, bh * 0.36), bw * 0.14);
    led.setColorAt(0, QColor(200, 255, 200));
    led.setColorAt(1, QColor(30, 170, 60));
    p.setBrush(led);
    p.drawEllipse(QPointF(0, bh * 0.36), bw * 0.11, bw * 0.11);
    p.restore();
}

void drawSpanner(QPainter& p, const QRectF& r)
{
    p.save();
    p.translate(r.center());
    p.rotate(45);
    const qreal s = qMin(r.width(), r.height());
    QLinearGradient steel(-s * 0.1, 0, s * 0.1, 0);
    steel.setColorAt(0, QColor(110, 115, 125));
    steel.setColorAt(0.5, QColor(225, 228, 235));
    steel.setColorAt(1, QColor(95, 100, 110));
    QPainterPath path;
    path.addRoundedRect(QRectF(-s * 0.07, -s * 0.36, s * 0.14, s * 0.72), s * 0.05, s * 0.05);
    path.addEllipse(QPointF(0, -s * 0.38), s * 0.16, s * 0.16);
    QPainterPath jaw;
    jaw.addRect(QRectF(-s * 0.06, -s * 0.62, s * 0.12, s * 0.2));
    // Cutting this rectangle out of the top of the head's ring leaves the spanner's open jaw.
    path = path.subtracted(jaw);
    p.setPen(QPen(QColor(50, 52, 60), qMax<qreal>(1.0, s / 40)));
    p.setBrush(steel);
    p.drawPath(path);
    p.restore();
}

void drawScrewdriver(QPainter& p, const QRectF& r)
{
    p.save();
    p.translate(r.center());
    p.rotate(-45);
    const qreal s = qMin(r.width(), r.height());
    p.setPen(QPen(QColor(50, 52, 60), qMax<qreal>(1.0, s / 40)));
    p.setBrush(QColor(200, 204, 212));
    // The shaft runs up from the origin and the handle down from it, so the rotation turns the
    // pair about their join.
    p.drawRect(QRectF(-s * 0.03, -s * 0.45, s * 0.06, s * 0.45));
    QLinearGradient handle(-s * 0.1, 0, s * 0.1, 0);
    handle.setColorAt(0, QColor(170, 30, 20));
    handle.setColorAt(0.45, kOrange);
    handle.setColorAt(1, QColor(150, 25, 15));
    p.setBrush(handle);
    p.drawRoundedRect(QRectF(-s * 0.09, 0, s * 0.18, s * 0.42), s * 0.06, s * 0.06);
    p.restore();
}

QPixmap driveIconOnWhite(bool tools)
{
    QImage img = transparentImage(kArtDriveSize.width(), kArtDriveSize.height());
    {
        // The painter lives in this block so that it has ended before onMaskColour reads the
        // image.
        QPainter p(&img);
        smooth(p);
        drawStick(p, QRectF(4, 2, 40, 44));
        if (tools) {
            // The tools are drawn after the stick, so they lie over its lower right.
            drawSpanner(p, QRectF(16, 16, 32, 32));
            drawScrewdriver(p, QRectF(18, 18, 30, 30));
        }
    }
    return onMaskColour(img, Qt::white);
}

QPixmap transparentDrive(int size)
{
    // The stick fills the whole square; s is the size as a real number.
    return iconPixmap(size, [](QPainter& p, qreal s) { drawStick(p, QRectF(0, 0, s, s)); });
}

}  // namespace

QPixmap artDrive()
{
    return driveIconOnWhite(false);
}
QPixmap artDriveTools()
{
    return driveIconOnWhite(true);
}
// The small, large and review drive pictures are the same drawing; only the size passed in
// differs.
QPixmap artDriveSmall(int size)
{
    return transparentDrive(size);
}
QPixmap artDriveLarge(int size)
{
    return transparentDrive(size);
}
QPixmap artReviewDrive(int size)
{
    return transparentDrive(size);
}

QPixmap artGetDriveIllustration(int width, int height)
{
    QPixmap pm(width, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    smooth(p);
    const qreal w = width, h = height;
    // a backdrop panel
    QLinearGradient bg(0, 0, 0, h);
    bg.setColorAt(0, QColor(24, 70, 150));
    bg.setColorAt(1, QColor(6, 20, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(0, 0, w, h), 10, 10);
    // computer monitor
    const QRectF screen(w * 0.12, h * 0.10, w * 0.76, h * 0.38);
    p.setBrush(QColor(40, 44, 52));
    p.setPen(QPen(QColor(180, 190, 205), 2));
    p.drawRoundedRect(screen, 6, 6);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0, kSky);
    glass.setColorAt(1, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRect(screen.adjusted(6, 6, -6, -6));
    p.setBrush(QColor(180, 190, 205));
    p.drawRect(QRectF(w * 0.44, screen.bottom(), w * 0.12, h * 0.05));
    p.drawRoundedRect(QRectF(w * 0.32, screen.bottom() + h * 0.05, w * 0.36, h * 0.03), 3, 3);
    // a music note on the screen
    p.setBrush(Qt::white);
    // The second note head sits higher, so the beam joining the two stem tops slopes upward to the
    // right.
    const QPointF note(screen.center().x() - w * 0.06, screen.center().y() + h * 0.06);
    p.drawEllipse(note, w * 0.05, h * 0.03);
    p.drawEllipse(note + QPointF(w * 0.16, -h * 0.03), w * 0.05, h * 0.03);
    p.setPen(QPen(Qt::white, qMax(2.0, w / 60)));
    p.drawLine(note + QPointF(w * 0.045, 0), note + QPointF(w * 0.045, -h * 0.14));
    p.drawLine(note + QPointF(w * 0.205, -h * 0.03), note + QPointF(w * 0.205, -h * 0.17));
    p.drawLine(note + QPointF(w * 0.045, -h * 0.14), note + QPointF(w * 0.205, -h * 0.17));
    // a cable down to the stick
    QPainterPath cable;
    cable.moveTo(w * 0.5, screen.bottom() + h * 0.08);
    // The dashed cable starts just below the monitor's stand and ends at the left edge of the
    // stick's box.
    cable.cubicTo(w * 0.5, h * 0.72, w * 0.2, h * 0.62, w * 0.36, h * 0.80);
    p.setPen(QPen(QColor(200, 205, 215), 3, Qt::DashLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    drawStick(p, QRectF(w * 0.36, h * 0.58, w * 0.5, h * 0.38));
    // finished ends the painter and hands out a copy of the pixmap without the paint engine's
    // buffers.
    return finished(p, pm);
}
