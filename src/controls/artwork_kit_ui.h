#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>

// What the artwork files share: the palette and the canvases they paint on.
// Only the artwork_*_ui.cpp files include this.
namespace artkit {

inline const QColor kBlue(40, 120, 230);
inline const QColor kDeepBlue(14, 48, 120);
inline const QColor kSky(140, 200, 255);
inline const QColor kOrange(255, 150, 30);

inline void smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// A picture keeps the paint engine it was drawn with, and with it the stroker's and
// rasteriser's buffers (up to ~100 KB), for as long as it lives. What is handed out
// is a copy without them; `p` is the painter still open on `drawn`.
inline QPixmap finished(QPainter& p, const QPixmap& drawn)
{
    p.end();
    return drawn.copy();
}

inline QImage transparentImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A square picture on transparency; draw gets the painter and the size.
template <typename Draw>
QPixmap iconPixmap(int size, Draw draw)
{
    QImage img = transparentImage(size, size);
    {
        QPainter p(&img);
        smooth(p);
        draw(p, qreal(size));
    }
    return QPixmap::fromImage(img);
}

}  // namespace artkit
