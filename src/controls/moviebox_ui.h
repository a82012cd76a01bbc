#pragma once
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

class QImageReader;

// Stands in for the intro's movie control: plays an animated image (GIF, WebP)
// fitted into the control on a black ground.
class MovieBox : public QWidget {
    Q_OBJECT
public:
    explicit MovieBox(QWidget* parent = nullptr);
    ~MovieBox() override;

    // Starts loading and playing the file; a missing or broken file simply never
    // reports a frame.
    void setMovie(const QString& nativePath);
    QString Movie() const { return path_; }
    // True once frame `frame` (counting from 1) has been decoded.
    bool FrameLoaded(int frame) const { return frame >= 1 && frame <= framesLoaded_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool open();
    void nextFrame();
    QString path_;
    std::unique_ptr<QImageReader> reader_;
    QImage frame_;
    QTimer frameTimer_;
    int framesLoaded_ = 0;
    int framesThisPass_ = 0;
    int frameCount_ = 0;  // 0: not known before the end
    int loopsLeft_ = 0;
};
