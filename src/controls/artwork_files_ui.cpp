/*
 * Draws folders, documents and round badges with QPainter and combines them into the copy picture,
 * the review page's file picture, and square icons for the lists and buttons. Square icons go
 * through iconPixmap, which paints on a transparent image of the given size. The copy picture
 * paints straight on a transparent pixmap and is returned through finished, which ends the
 * painter. Each picture is drawn back to front, so shapes drawn later cover earlier ones.
 */
#include "controls/artwork_ui.h"

#include "controls/artwork_kit_ui.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QtMath>

// Pictures of files and folders: the copy picture, the review page's files, and the
// small icons of the lists and their buttons.

using namespace artkit;

namespace {

void drawFolder(QPainter& p, const QRectF& r, bool open)
{
    // Every measure except the back's bottom edge is a fraction of the width. The back's bottom
    // follows r.bottom(), but the closed front's bottom follows the width, so the two meet only
    // when r is square.
    const qreal s = r.width();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(255, 214, 102));
    g.setColorAt(1, QColor(226, 160, 30));
    // The back gets a flat brush and the front gets the gradient, so the front reads as nearer.
    p.setPen(QPen(QColor(150, 100, 10), qMax<qreal>(1.0, s / 16)));
    p.setBrush(QColor(236, 180, 60));
    QPainterPath back;
    // The back's outline steps up at the tab, running from 0.18 s to the body's top edge at 0.30
    // s.
    back.moveTo(r.left(), r.top() + s * 0.18);
    back.lineTo(r.left() + s * 0.38, r.top() + s * 0.18);
    back.lineTo(r.left() + s * 0.48, r.top() + s * 0.30);
    back.lineTo(r.right(), r.top() + s * 0.30);
    back.lineTo(r.right(), r.bottom() - s * 0.08);
    back.lineTo(r.left(), r.bottom() - s * 0.08);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(g);
    if (open) {
        QPainterPath front;
        // When open, the front is a trapezoid leaning left, with its top edge starting 0.16 s in
        // from the left.
        front.moveTo(r.left() + s * 0.16, r.top() + s * 0.44);
        front.lineTo(r.right(), r.top() + s * 0.44);
        front.lineTo(r.right() - s * 0.14, r.bottom() - s * 0.08);
        front.lineTo(r.left(), r.bottom() - s * 0.08);
        front.closeSubpath();
        p.drawPath(front);
    } else {
        p.drawRect(QRectF(r.left(), r.top() + s * 0.38, s, s * 0.54));
    }
}

void drawDocument(QPainter& p, const QRectF& r, const QColor& accent)
{
    // The document scales with its height; fold is the size of the dog-ear cut from the top right
    // corner.
    const qreal s = r.height();
    const qreal fold = s * 0.28;
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(QColor(90, 95, 110), qMax<qreal>(1.0, s / 18)));
    p.setBrush(QColor(250, 251, 253));
    p.drawPath(page);
    p.setBrush(QColor(210, 215, 225));
    QPainterPath ear;
    ear.moveTo(r.right() - fold, r.top());
    ear.lineTo(r.right() - fold, r.top() + fold);
    ear.lineTo(r.right(), r.top() + fold);
    p.drawPath(ear);
    // Documents 14 pixels tall or more get three text lines at 45, 60 and 75 per cent of the
    // height. Smaller ones get a single line at 60 per cent, inset a fixed 2 pixels on each side.
    if (s >= 14) {
        p.setPen(QPen(accent, qMax<qreal>(1.0, s / 16)));
        for (int i = 0; i < 3; ++i) {
            const qreal y = r.top() + s * (0.45 + 0.15 * i);
            p.drawLine(QPointF(r.left() + s * 0.12, y), QPointF(r.right() - s * 0.12, y));
        }
    } else {
        p.setPen(QPen(accent, 1));
        p.drawLine(QPointF(r.left() + 2, r.top() + s * 0.6), QPointF(r.right() - 2, r.top() + s * 0.6));
    }
}

// A small round badge (plus, minus, cross) in a corner of an icon.
void badge(QPainter& p, const QRectF& r, const QColor& colour, int kind)
{
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawEllipse(r);
    p.setPen(QPen(Qt::white, qMax<qreal>(1.5, r.width() / 5), Qt::SolidLine, Qt::RoundCap));
    const QPointF c = r.center();
    const qreal a = r.width() * 0.28;
    // Kind 0 draws both bars, giving a plus; kind 1 draws a minus; kind 2 draws a cross; any other
    // value leaves a plain disc.
    if (kind == 0 || kind == 1)
        p.drawLine(QPointF(c.x() - a, c.y()), QPointF(c.x() + a, c.y()));
    if (kind == 0)
        p.drawLine(QPointF(c.x(), c.y() - a), QPointF(c.x(), c.y() + a));
    if (kind == 2) {
        p.drawLine(QPointF(c.x() - a, c.y() - a), QPointF(c.x() + a, c.y() + a));
        p.drawLine(QPointF(c.x() + a, c.y() - a), QPointF(c.x() - a, c.y() + a));
    }
}

}  // namespace

QPixmap artCopyPicture(int width, int height)
{
    QPixmap pm(width, height);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    smooth(p);
    const qreal w = width, h = height;
    drawFolder(p, QRectF(w * 0.02, h * 0.50, w * 0.36, h * 0.36), true);
    drawFolder(p, QRectF(w * 0.62, h * 0.50, w * 0.36, h * 0.36), false);
    // documents along an arc from one folder to the other
    for (int i = 0; i < 3; ++i) {
        // t takes the values 0.25, 0.5 and 0.75, placing the documents at x = 0.32 w, 0.47 w and
        // 0.63 w. The sine lifts the middle one highest: y is 0.22 h, 0.13 h and 0.22 h.
        const qreal t = (i + 1) / 4.0;
        const qreal x = w * (0.16 + 0.62 * t);
        const qreal y = h * (0.45 - 0.32 * qSin(t * M_PI));
        // Each document is centred on its point on the arc.
        drawDocument(p, QRectF(x - w * 0.08, y - h * 0.10, w * 0.16, h * 0.20), kBlue);
    }
    return finished(p, pm);
}

QPixmap artReviewFiles(int size)
{
    return iconPixmap(size, [](QPainter& p, qreal s) {
        drawDocument(p, QRectF(s * 0.30, s * 0.04, s * 0.56, s * 0.66), kOrange);
        // The orange page is drawn first, so the blue one overlaps it in front.
        drawDocument(p, QRectF(s * 0.14, s * 0.28, s * 0.56, s * 0.66), kBlue);
    });
}

QPixmap artFolderIcon(int size)
{
    // The half-pixel inset keeps the folder's outline from being cut off at the edges of the
    // square.
    return iconPixmap(size, [](QPainter& p, qreal s) { drawFolder(p, QRectF(0.5, 0.5, s - 1, s - 1), false); });
}

QPixmap artFolderOpenIcon(int size)
{
    return iconPixmap(size, [](QPainter& p, qreal s) { drawFolder(p, QRectF(0.5, 0.5, s - 1, s - 1), true); });
}

QPixmap artAddFileIcon(int size)
{
    return iconPixmap(size, [](QPainter& p, qreal s) {
        drawDocument(p, QRectF(s * 0.06, s * 0.02, s * 0.62, s * 0.86), kBlue);
        // The badge is drawn last, covering the lower right of the document up to 0.98 s.
        badge(p, QRectF(s * 0.46, s * 0.46, s * 0.52, s * 0.52), QColor(40, 170, 60), 0);
    });
}

QPixmap artAddFolderIcon(int size)
{
    return iconPixmap(size, [](QPainter& p, qreal s) {
        drawFolder(p, QRectF(0.5, 0.5, s * 0.86, s * 0.86), false);
        badge(p, QRectF(s * 0.46, s * 0.46, s * 0.52, s * 0.52), QColor(40, 170, 60), 0);
    });
}

QPixmap artRemoveIcon(int size)
{
    return iconPixmap(size, [](QPainter& p, qreal s) {
        drawDocument(p, QRectF(s * 0.06, s * 0.02, s * 0.62, s * 0.86), kBlue);
        badge(p, QRectF(s * 0.46, s * 0.46, s * 0.52, s * 0.52), QColor(210, 50, 40), 1);
    });
}

QPixmap artClearIcon(int size)
{
    return iconPixmap(size, [](QPainter& p, qreal s) {
        drawDocument(p, QRectF(s * 0.22, s * 0.0, s * 0.52, s * 0.70), kOrange);
        drawDocument(p, QRectF(s * 0.04, s * 0.14, s * 0.56, s * 0.74), kBlue);
        badge(p, QRectF(s * 0.46, s * 0.46, s * 0.52, s * 0.52), QColor(210, 50, 40), 2);
    });
}

QPixmap artEjectIcon(int size)
{
    return iconPixmap(size, [](QPainter& p, qreal s) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // A triangle above a bar, both in the palette's blue and drawn without an outline.
        p.drawPolygon(QPolygonF({QPointF(s * 0.5, s * 0.12), QPointF(s * 0.92, s * 0.58), QPointF(s * 0.08, s * 0.58)}));
        p.drawRect(QRectF(s * 0.08, s * 0.7, s * 0.84, s * 0.16));
    });
}
