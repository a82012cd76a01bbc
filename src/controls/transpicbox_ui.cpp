/*
 * Shows a picture with every pixel of the mask colour cut away, so the control's shape and its
 * mouse handling follow the picture. The setters, the constructor and resizeEvent all lead into
 * updateShape, which rebuilds the opaque region kept in opaque_ and the window mask from it.
 * paintEvent clips to that region, and the mouse handlers test points against it. A hidden
 * Picture1 label holds the same pixmap, and its size is the size AutoSize fits the control to.
 */
#include "controls/transpicbox_ui.h"

#include "controls/propertybag.h"

#include <QBitmap>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Packs the held buttons into the bit set that MouseMove reports: left and right held together
// give 1|2 = 3.
int16_t vbButtons(Qt::MouseButtons b)
{
    return int16_t(((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) | ((b & Qt::MiddleButton) ? 4 : 0));
}
// Packs modifiers the same way: Ctrl with Alt gives 2|4 = 6.
int16_t vbShift(Qt::KeyboardModifiers m)
{
    return int16_t(((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0)
                   | ((m & Qt::AltModifier) ? 4 : 0));
}
}

TransPicBox::TransPicBox(QWidget* parent, const PropertyBag* saved) : QWidget(parent)
{
    // The label only carries the picture's logical size and stays hidden; it is 0x0 until a
    // picture is set.
    pictureHolder_ = new QLabel(this);
    pictureHolder_->setObjectName(QStringLiteral("Picture1"));
    pictureHolder_->setVisible(false);
    pictureHolder_->resize(0, 0);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Its own moves never count as moves over the window behind it.
    setAttribute(Qt::WA_NoMousePropagation);
    if (saved)
        ReadProperties(*saved);
    else
        InitProperties();
    // The shape is built last, so it reflects every property that was read or defaulted above.
    updateShape();
}

QColor TransPicBox::toQColor(uint32_t bgr)
{
    // Reads the colour as 0x00BBGGRR: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void TransPicBox::setBackStyle(int16_t v)
{
    backStyle_ = v;
    updateShape();
    emit PropertyChanged(QStringLiteral("BackStyle"));
}

void TransPicBox::setBorderStyle(int16_t v)
{
    borderStyle_ = v;
    updateShape();
    emit PropertyChanged(QStringLiteral("BorderStyle"));
}

void TransPicBox::setMaskColor(uint32_t v)
{
    // The top byte is dropped, so values that differ only there mean the same colour.
    maskColor_ = v & 0x00FFFFFF;
    updateShape();
    emit PropertyChanged(QStringLiteral("MaskColor"));
}

void TransPicBox::setPicture(const QPixmap& p)
{
    picture_ = p;
    // Picture1 always holds the same picture and sizes itself to it.
    pictureHolder_->setPixmap(p);
    // Uses the device-independent size: a 200x100 pixmap at ratio 2 gives a 100x50 label, which is
    // what AutoSize fits to.
    pictureHolder_->resize(p.isNull() ? QSize(0, 0) : p.deviceIndependentSize().toSize());
    if (autoSize_)
        fitToPicture();
    updateShape();
    emit PropertyChanged(QStringLiteral("Picture"));
}

void TransPicBox::setAutoSize(bool v)
{
    autoSize_ = v;
    emit PropertyChanged(QStringLiteral("AutoSize"));
    // Turning AutoSize on resizes at once; turning it off keeps the current size.
    if (v)
        fitToPicture();
}

QSize TransPicBox::pictureSize() const
{
    return pictureHolder_->size();
}

void TransPicBox::fitToPicture()
{
    resize(pictureSize());
}

void TransPicBox::InitProperties()
{
    autoSize_ = true;
}

void TransPicBox::ReadProperties(const PropertyBag& bag)
{
    appearance_ = int16_t(bag.ReadProperty(QStringLiteral("Appearance"), 1).toInt());
    backStyle_ = int16_t(bag.ReadProperty(QStringLiteral("BackStyle"), 0).toInt());
    borderStyle_ = int16_t(bag.ReadProperty(QStringLiteral("BorderStyle"), 0).toInt());
    maskColor_ = bag.ReadProperty(QStringLiteral("MaskColor"), kDefaultMaskColor).toUInt() & 0x00FFFFFF;
    // Going through setPicture keeps Picture1 and the shape in step with the stored picture.
    setPicture(bag.ReadProperty(QStringLiteral("Picture")).value<QPixmap>());
    autoSize_ = bag.ReadProperty(QStringLiteral("AutoSize"), true).toBool();
}

void TransPicBox::WriteProperties(PropertyBag& bag) const
{
    // Each property is written with the same default that ReadProperties falls back to.
    bag.WriteProperty(QStringLiteral("Appearance"), int(appearance_), 1);
    bag.WriteProperty(QStringLiteral("BackStyle"), int(backStyle_), 0);
    bag.WriteProperty(QStringLiteral("BorderStyle"), int(borderStyle_), 0);
    bag.WriteProperty(QStringLiteral("MaskColor"), uint(maskColor_), uint(kDefaultMaskColor));
    // A null picture goes out as an empty QVariant.
    bag.WriteProperty(QStringLiteral("Picture"), picture_.isNull() ? QVariant() : QVariant::fromValue(picture_));
    bag.WriteProperty(QStringLiteral("AutoSize"), autoSize_, true);
}

void TransPicBox::updateShape()
{
    QRegion region;
    // BackStyle 1 makes the whole rectangle opaque. Otherwise only pixels not of the mask colour
    // count, and with no picture the region stays empty.
    if (backStyle_ == 1) {
        region = QRegion(rect());
    } else if (!picture_.isNull()) {
        // MaskInColor makes the pixels that match the colour transparent, so the bitmap's set
        // pixels are the visible part of the picture.
        const QBitmap bits = picture_.createMaskFromColor(toQColor(maskColor_), Qt::MaskInColor);
        region = QRegion(bits);
        const qreal dpr = picture_.devicePixelRatio();
        // The bitmap is in device pixels; scaling by 1/dpr maps it into the widget's logical
        // coordinates before it is clipped to the control.
        if (dpr != 1.0)
            region = QTransform::fromScale(1 / dpr, 1 / dpr).map(region);
        region &= QRegion(rect());
    }
    // A border adds a ring 2 pixels wide when Appearance is nonzero and 1 pixel wide otherwise,
    // matching the lines paintEvent draws, so the frame stays opaque over see-through pixels.
    if (borderStyle_ == 1)
        region |= QRegion(rect()).subtracted(QRegion(
            rect().adjusted(appearance_ ? 2 : 1, appearance_ ? 2 : 1, appearance_ ? -2 : -1, appearance_ ? -2 : -1)));
    opaque_ = region;
    // An empty mask would mean "no mask" to Qt, so a control showing nothing
    // lets the mouse through instead.
    setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty());
    // A region that covers the whole control needs no mask, so the mask is cleared in that case
    // too.
    if (region.isEmpty())
        clearMask();
    else if (region == QRegion(rect()))
        clearMask();
    else
        setMask(region);
    update();
}

bool TransPicBox::isOpaqueAt(const QPoint& p) const
{
    return opaque_.contains(p);
}

void TransPicBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Clipping to the same region keeps the painting inside the pixels that take the mouse.
    p.setClipRegion(opaque_);
    if (backStyle_ == 1)
        p.fillRect(rect(), palette().window());
    if (!picture_.isNull())
        p.drawPixmap(0, 0, picture_);
    if (borderStyle_ == 1) {
        // Raised look: dark on the top and left, light on the bottom and right, then a shadow
        // rectangle one pixel in.
        if (appearance_) {
            p.setPen(palette().dark().color());
            p.drawLine(0, 0, width() - 1, 0);
            p.drawLine(0, 0, 0, height() - 1);
            p.setPen(palette().light().color());
            p.drawLine(width() - 1, 0, width() - 1, height() - 1);
            p.drawLine(0, height() - 1, width() - 1, height() - 1);
            p.setPen(palette().shadow().color());
            p.drawRect(1, 1, width() - 3, height() - 3);
        } else {
            p.setPen(Qt::black);
            p.drawRect(0, 0, width() - 1, height() - 1);
        }
    }
}

void TransPicBox::resizeEvent(QResizeEvent*)
{
    // With AutoSize on, any size other than the picture's is replaced by the picture's size
    // instead of being reshaped.
    if (autoSize_ && size() != pictureSize()) {
        fitToPicture();
        return;
    }
    updateShape();
}

void TransPicBox::mouseMoveEvent(QMouseEvent* e)
{
    // MouseMove is raised only over the opaque region, with coordinates in control space.
    if (!isOpaqueAt(e->position().toPoint())) {
        e->ignore();
        return;
    }
    emit MouseMove(vbButtons(e->buttons()), vbShift(e->modifiers()), float(e->position().x()), float(e->position().y()));
}

void TransPicBox::mousePressEvent(QMouseEvent* e)
{
    // Only a left press on an opaque pixel arms a click; any other press is ignored.
    pressed_ = e->button() == Qt::LeftButton && isOpaqueAt(e->position().toPoint());
    if (!pressed_)
        e->ignore();
}

void TransPicBox::mouseReleaseEvent(QMouseEvent* e)
{
    // A click needs the left button pressed and released over opaque pixels. pressed_ is cleared
    // on every release, so a release alone never clicks.
    const bool click = pressed_ && e->button() == Qt::LeftButton && isOpaqueAt(e->position().toPoint());
    pressed_ = false;
    if (click)
        emit Click();
}

void TransPicBox::keyPressEvent(QKeyEvent* e)
{
    // Keys are always ignored, so they go on to the parent.
    e->ignore();
}
