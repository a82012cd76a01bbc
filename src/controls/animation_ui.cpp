/*
 * Shows an animated image in a QLabel through a QMovie the control owns. Open replaces any current
 * movie, scales its first frame down to fit the label, and starts it only when AutoPlay is set;
 * Stop, isPlaying and fileName act on whatever movie is loaded.
 */
#include "controls/animation_ui.h"

#include <QMovie>

Animation::Animation(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setAccessibleName(QStringLiteral("File copy animation"));
}

bool Animation::Open(const QString& nativePath)
{
    if (movie_) {
        movie_->stop();
        // The label lets go of the movie before it is deleted, so it never paints a freed movie;
        // if the new file then fails, the label stays blank.
        setMovie(nullptr);
        delete movie_;
        movie_ = nullptr;
    }
    auto* movie = new QMovie(nativePath, QByteArray(), this);
    if (!movie->isValid()) {
        delete movie;
        return false;
    }
    movie_ = movie;
    movie_->jumpToFrame(0);
    const QSize natural = movie_->currentImage().size();
    // Only shrinks: a 200x100 movie in a 100x100 label is scaled to 100x50, while a smaller movie
    // keeps its own size.
    if (!natural.isEmpty() && (natural.width() > width() || natural.height() > height()))
        movie_->setScaledSize(natural.scaled(size(), Qt::KeepAspectRatio));
    setMovie(movie_);
    if (autoPlay_)
        movie_->start();
    return true;
}

void Animation::Stop()
{
    if (movie_)
        movie_->stop();
}

bool Animation::isPlaying() const
{
    return movie_ && movie_->state() == QMovie::Running;
}

QString Animation::fileName() const
{
    return movie_ ? movie_->fileName() : QString();
}
