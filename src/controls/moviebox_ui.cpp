#include "controls/moviebox_ui.h"

#include <QImageReader>
#include <QPainter>

// Only one frame is ever held: the decoder draws each frame over the last one in
// its own image, which this control shares and lets go of before the next frame
// is read, so the decoder never has to copy it. A frame of the intro is ~1.6 MB.

MovieBox::MovieBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoMousePropagation);
    frameTimer_.setSingleShot(true);
    connect(&frameTimer_, &QTimer::timeout, this, &MovieBox::nextFrame);
}

MovieBox::~MovieBox() = default;

void MovieBox::setMovie(const QString& nativePath)
{
    path_ = nativePath;
    framesLoaded_ = 0;
    frameTimer_.stop();
    frame_ = QImage();
    reader_.reset();
    loopsLeft_ = 0;
    if (!open())
        return;
    // The first frame is there for the first paint.
    nextFrame();
    if (framesLoaded_ > 0)
        loopsLeft_ = reader_ ? reader_->loopCount() : 0;
}

bool MovieBox::open()
{
    reader_ = std::make_unique<QImageReader>(path_);
    framesThisPass_ = 0;
    if (!reader_->canRead()) {
        reader_.reset();
        return false;
    }
    frameCount_ = qMax(reader_->imageCount(), 0);
    return true;
}

void MovieBox::nextFrame()
{
    if (!reader_)
        return;
    if (frameCount_ > 0 && framesThisPass_ >= frameCount_) {
        // The pass has ended: rest on the last frame, or start the next loop.
        if (loopsLeft_ == 0) {
            reader_.reset();
            return;
        }
        if (loopsLeft_ > 0)
            --loopsLeft_;
        if (!open())
            return;
    }
    QImage next;
    if (frameCount_ > 0)
        frame_ = QImage();  // more frames are to come: let the decoder draw in place
    if (!reader_->read(&next)) {
        // The end of a movie whose length was not known, or a broken frame.
        reader_.reset();
        update();
        return;
    }
    frame_ = std::move(next);
    ++framesThisPass_;
    framesLoaded_ = qMax(framesLoaded_, framesThisPass_);
    update();
    frameTimer_.start(qMax(reader_->nextImageDelay(), 0));
}

void MovieBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (frame_.isNull())
        return;
    QSize fitted = frame_.deviceIndependentSize().toSize().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), fitted);
    target.moveCenter(rect().center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, frame_);
}
