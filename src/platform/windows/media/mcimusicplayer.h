#pragma once
#include "platform/media.h"

#include <QElapsedTimer>
#include <QString>

// The intro music through the system's media control interface (MCI, the mpegvideo
// device plays MP3). As with any player here, whatever keeps the music from playing to
// its end (no audio device, a file MCI cannot open, playback that stands still) makes the
// status unreadable, so the intro never waits for ever.
class MciMusicPlayer : public MusicPlayer {
public:
    MciMusicPlayer();
    ~MciMusicPlayer() override;

    void setUrl(const QString& nativePath) override;
    void play() override;
    void stop() override;
    bool status(QString* text) override;

    void setStallLimitMs(int ms) { stallLimitMs_ = ms; }

private:
    // Sends an MCI command; false when MCI refuses it.
    bool send(const QString& command, QString* answer = nullptr);
    void close();

    QString alias_;
    QString path_;
    bool open_ = false, failed_ = false;
    QString lastPosition_;
    QElapsedTimer sinceProgress_;
    int stallLimitMs_ = 5000;
};
