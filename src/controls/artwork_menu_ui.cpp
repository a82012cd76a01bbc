/*
 * Paints the main window's pictures with QPainter: the banner, the maker's logo, the three menu
 * words, the two arrows, the help button and the window icon in several sizes. Most are drawn on a
 * black canvas sized by the kArt...Size constants; the help button and the window icon are drawn
 * on transparency. Lettering is turned into a path, so glow can stroke widening translucent rings
 * around it and chromeText can fill it with a split gradient. Pictures painted straight on a
 * pixmap are returned through finished, which ends the painter and hands out a copy.
 */
#include "controls/artwork_ui.h"

#include "controls/artwork_kit_ui.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

// The main window's pictures: banner, maker's logo, menu words and arrows, the help
// button, and the window icon.

using namespace artkit;

namespace {

// Returns a pixmap filled with one solid colour; the black canvases match the black main window
// these pictures sit on.
QPixmap canvas(int w, int h, const QColor& fill)
{
    QPixmap pm(w, h);
    pm.fill(fill);
    return pm;
}

QFont sans(qreal pixelSize, int weight = QFont::Bold, bool italic = false)
{
    // Asks for Liberation Sans; the style hint lets the font system fall back to another
    // sans-serif face.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    // The pixel size is rounded to a whole pixel, so 34.56 becomes 35.
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(QFont::Weight(weight));
    f.setItalic(italic);
    return f;
}

// Text as a path, so it can take gradients, outlines and glows.
QPainterPath textPath(const QString& text, const QFont& font, QPointF baseline)
{
    QPainterPath path;
    path.addText(baseline, font, text);
    return path;
}

void glow(QPainter& p, const QPainterPath& path, const QColor& colour, int rings)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    // The rings run from widest to narrowest, each less faint than the one before. With 4 rings
    // the pen widths are 10, 7.5, 5 and 2.5 and the alphas 18, 28, 38 and 48, so the overlap is
    // densest next to the letters.
    for (int i = rings; i >= 1; --i) {
        QColor c = colour;
        c.setAlpha(18 + 10 * (rings - i));
        p.setPen(QPen(c, i * 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
    p.restore();
}

// Chrome-like lettering: a bright top fading into a saturated bottom.
void chromeText(QPainter& p, const QPainterPath& path, const QColor& top, const QColor& bottom)
{
    // The gradient spans the path's own bounding box, so the break between the colours falls at
    // the middle of the letters wherever the baseline is.
    const QRectF r = path.boundingRect();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, top);
    g.setColorAt(0.48, top.darker(115));
    // The stops at 0.48 and 0.52 make an almost sharp horizon between the top and bottom colours.
    g.setColorAt(0.52, bottom.lighter(120));
    g.setColorAt(1.0, bottom);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.0));
    p.setBrush(g);
    p.drawPath(path);
}

QPixmap wordPicture(const QString& words, QSize size)
{
    const int w = size.width(), h = size.height();
    QPixmap pm = canvas(w, h, Qt::black);
    QPainter p(&pm);
    smooth(p);
    QFont f = sans(46, QFont::Black, true);
    // Shrink the lettering until it fits the designed width with a margin.
    QFontMetricsF fm(f);
    // The loop stops at 10 pixels even if the text is still too wide. The 16 leaves 8 pixels on
    // each side, the same 8 used as the text's x.
    while (fm.horizontalAdvance(words) > w - 16 && f.pixelSize() > 10) {
        f.setPixelSize(f.pixelSize() - 1);
        fm = QFontMetricsF(f);
    }
    // Adding half the cap height to the middle centres the capitals vertically. The 4 pixels lift
    // them to leave room for the swoosh 12 pixels below the baseline.
    const qreal baseline = h / 2.0 + fm.capHeight() / 2.0 - 4;
    const QPainterPath path = textPath(words, f, QPointF(8, baseline));
    glow(p, path, kBlue, 4);
    chromeText(p, path, QColor(235, 245, 255), kBlue);
    // an underline swoosh that fades out to the right
    QLinearGradient line(8, 0, w - 8, 0);
    line.setColorAt(0, QColor(255, 170, 40, 230));
    line.setColorAt(1, QColor(255, 170, 40, 0));
    p.setPen(QPen(QBrush(line), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, baseline + 12), QPointF(w - 10, baseline + 12));
    return finished(p, pm);
}

QPixmap arrow(int size, bool down)
{
    QPixmap pm = canvas(size, size, Qt::black);
    QPainter p(&pm);
    smooth(p);
    const qreal s = size;
    QPainterPath path;
    // The outline is a downward arrow: a shaft from 0.06 s to 0.50 s, then a head ending in a
    // point at 0.94 s.
    path.moveTo(s * 0.34, s * 0.06);
    path.lineTo(s * 0.66, s * 0.06);
    path.lineTo(s * 0.66, s * 0.50);
    path.lineTo(s * 0.90, s * 0.50);
    path.lineTo(s * 0.50, s * 0.94);
    path.lineTo(s * 0.10, s * 0.50);
    path.lineTo(s * 0.34, s * 0.50);
    path.closeSubpath();
    if (!down) {
        // This mirrors the arrow about its horizontal middle (y becomes s - y), turning it into an
        // up arrow.
        QTransform flip;
        flip.translate(0, s);
        flip.scale(1, -1);
        path = flip.map(path);
    }
    QLinearGradient g(0, 0, s, 0);
    // Green is used for down and orange for up; the glow uses the same colour.
    const QColor a = down ? QColor(60, 220, 90) : QColor(255, 180, 40);
    g.setColorAt(0, a.darker(170));
    g.setColorAt(0.4, a.lighter(140));
    g.setColorAt(1, a.darker(150));
    glow(p, path, a, 2);
    p.setPen(QPen(a.darker(220), qMax(1.0, s / 30)));
    p.setBrush(g);
    p.drawPath(path);
    return finished(p, pm);
}

}  // namespace

QPixmap artBanner()
{
    const int w = kArtBannerSize.width(), h = kArtBannerSize.height();
    QPixmap pm = canvas(w, h, Qt::black);
    QPainter p(&pm);
    smooth(p);
    // A faint light behind the name, fading to black well inside the picture's
    // edges: the logo above and the menu below overlap the banner's border.
    {
        p.save();
        // Scaling y by ry / rx squashes the circle of radius rx, and its radial gradient with it,
        // into an ellipse rx across and ry tall.
        const QPointF centre(w * 0.42, h * 0.58);
        const qreal rx = w * 0.40, ry = h * 0.36;
        p.translate(centre);
        p.scale(1.0, ry / rx);
        QRadialGradient halo(QPointF(0, 0), rx);
        halo.setColorAt(0, QColor(30, 80, 170, 150));
        halo.setColorAt(0.7, QColor(20, 50, 110, 60));
        halo.setColorAt(1, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(QPointF(0, 0), rx, rx);
        p.restore();
    }
    // sound waves at the left, for the music players the program serves
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        QColor c = kSky;
        c.setAlpha(200 - 40 * i);
        p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
        const qreal rad = 16 + 14 * i;
        // Angles are in sixteenths of a degree. Each arc spans 100 degrees centred on 0, opening
        // to the right around (40, h / 2); radii run from 16 to 58 and alpha falls from 200 to 80.
        p.drawArc(QRectF(40 - rad, h / 2.0 - rad, 2 * rad, 2 * rad), -50 * 16, 100 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    p.drawEllipse(QPointF(36, h / 2.0), 7, 7);

    const QFont nameFont = sans(96, QFont::Black, true);
    // These positions (baseline 112, rule at 134) are fixed pixels, not fractions of w and h.
    const QPainterPath name = textPath(QStringLiteral("Korvane"), nameFont, QPointF(110, 112));
    glow(p, name, kBlue, 5);
    chromeText(p, name, QColor(245, 250, 255), kBlue);
    // The version starts 22 pixels past the name's drawn right edge, so it follows the font's
    // actual width.
    const qreal after = name.boundingRect().right() + 22;
    const QPainterPath version = textPath(QStringLiteral("2.1"), sans(96, QFont::Black, true), QPointF(after, 112));
    glow(p, version, kOrange, 4);
    chromeText(p, version, QColor(255, 240, 200), kOrange.darker(115));
    // a rule below, bright at the centre
    QLinearGradient rule(0, 0, w, 0);
    rule.setColorAt(0, QColor(40, 120, 230, 0));
    rule.setColorAt(0.5, QColor(140, 200, 255, 255));
    rule.setColorAt(1, QColor(40, 120, 230, 0));
    p.setPen(QPen(QBrush(rule), 2));
    p.drawLine(QPointF(20, 134), QPointF(w - 20, 134));
    return finished(p, pm);
}

QPixmap artMakerLogo()
{
    const int w = kArtMakerLogoSize.width(), h = kArtMakerLogoSize.height();
    QPixmap pm = canvas(w, h, Qt::black);
    QPainter p(&pm);
    smooth(p);
    // a hexagon mark
    const QPointF c(34, h / 2.0);
    QPolygonF hex;
    for (int i = 0; i < 6; ++i)
        hex << c + QPointF(22 * qCos(qDegreesToRadians(60.0 * i + 30)), 22 * qSin(qDegreesToRadians(60.0 * i + 30)));
    QLinearGradient g(c.x(), c.y() - 22, c.x(), c.y() + 22);
    g.setColorAt(0, kOrange.lighter(130));
    g.setColorAt(1, QColor(200, 70, 10));
    p.setPen(QPen(QColor(255, 220, 160), 1.5));
    p.setBrush(g);
    p.drawPolygon(hex);
    p.setPen(Qt::black);
    p.setFont(sans(26, QFont::Black));
    p.drawText(QRectF(c.x() - 22, c.y() - 22, 44, 44), Qt::AlignCenter, QStringLiteral("H"));

    const QPainterPath word = textPath(QStringLiteral("HALVEXA"), sans(38, QFont::Black), QPointF(68, 43));
    glow(p, word, kOrange, 2);
    chromeText(p, word, QColor(255, 245, 225), kOrange.darker(110));
    p.setPen(QColor(170, 180, 200));
    p.setFont(sans(15, QFont::Normal, true));
    // The tagline starts 18 pixels after the drawn word, so it follows the word's real width.
    p.drawText(QPointF(word.boundingRect().right() + 18, 42), QStringLiteral("software for your music and files"));
    return finished(p, pm);
}

QPixmap artWordDownload()
{
    return wordPicture(QStringLiteral("Download Wizard"), kArtWordDownloadSize);
}
QPixmap artWordUpload()
{
    return wordPicture(QStringLiteral("Upload Wizard"), kArtWordUploadSize);
}
QPixmap artWordConfigure()
{
    return wordPicture(QStringLiteral("Configure Device"), kArtWordConfigureSize);
}
QPixmap artDownArrow()
{
    return arrow(kArtDownArrowSize.width(), true);
}
QPixmap artUpArrow()
{
    return arrow(kArtUpArrowSize.width(), false);
}

QPixmap artHelpButton()
{
    // Transparent around the button: it sits on the black main window and on the
    // wizards' light windows alike.
    const int w = 33, h = 37;
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    smooth(p);
    const QRectF r(2, 4, 29, 29);
    // The gradient's centre is moved up and left of the disc's centre, which puts a highlight
    // there.
    QRadialGradient g(r.center() - QPointF(5, 6), 22);
    g.setColorAt(0, kSky);
    g.setColorAt(0.6, kBlue);
    g.setColorAt(1, kDeepBlue);
    p.setPen(QPen(QColor(190, 220, 255), 1.2));
    p.setBrush(g);
    p.drawEllipse(r);
    p.setPen(Qt::white);
    p.setFont(sans(22, QFont::Black));
    p.drawText(r.adjusted(0, 1, 0, 0), Qt::AlignCenter, QStringLiteral("?"));
    return finished(p, pm);
}

QPixmap artWindowIconPixmap(int size)
{
    return iconPixmap(size, [](QPainter& p, qreal s) {
        QRectF r(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, kBlue.lighter(120));
        g.setColorAt(1, kDeepBlue);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(r, s * 0.2, s * 0.2);
        QPainterPath k;
        k.addText(0, 0, sans(s * 0.72, QFont::Black), QStringLiteral("K"));
        const QRectF b = k.boundingRect();
        // Centring by the path's bounding box puts the drawn glyph itself in the middle, rather
        // than its font box.
        k.translate(r.center() - b.center());
        p.setBrush(Qt::white);
        p.drawPath(k);
        p.setBrush(kOrange);
        p.drawEllipse(QPointF(s * 0.8, s * 0.8), s * 0.11, s * 0.11);
    });
}

QIcon artWindowIcon()
{
    QIcon icon;
    // Five sizes in one icon let the platform pick the closest one for each place the icon is
    // shown.
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(artWindowIconPixmap(size));
    return icon;
}
