/*
 * Plays one music file through MCI string commands, under an alias that is unique to each player
 * object. setUrl closes any open device and clears the failure flag. play opens the file on first
 * use and starts from the beginning. status polls the mode and position. Once a command fails or
 * the position stalls past stallLimitMs_, failed_ is set and the device is closed. play and status
 * then do nothing useful until setUrl is called again.
 */
#include "platform/windows/media/mcimusicplayer.h"

#include <QDir>
#include <atomic>
#include <windows.h>
#include <mmsystem.h>

MciMusicPlayer::MciMusicPlayer()
{
    // The counter is shared by all players, so no two aliases collide. The first player gets
    // korvane_music1.
    static std::atomic<int> players{0};
    alias_ = QStringLiteral("korvane_music%1").arg(++players);
}

MciMusicPlayer::~MciMusicPlayer()
{
    close();
}

bool MciMusicPlayer::send(const QString& command, QString* answer)
{
    const std::wstring text = command.toStdWString();
    // Replies longer than the 128-char buffer are cut short by MCI.
    wchar_t reply[128] = {};
    const MCIERROR error = mciSendStringW(text.c_str(), reply, 128, nullptr);
    if (answer)
        *answer = QString::fromWCharArray(reply);
    return error == 0;
}

void MciMusicPlayer::close()
{
    if (open_)
        send(QStringLiteral("close %1").arg(alias_));
    open_ = false;
}

void MciMusicPlayer::setUrl(const QString& nativePath)
{
    close();
    failed_ = false;
    path_ = QDir::toNativeSeparators(nativePath);
}

void MciMusicPlayer::play()
{
    if (failed_ || path_.isEmpty())
        return;
    if (!open_) {
        // The path is quoted so that spaces in it survive MCI's parsing.
        open_ = send(QStringLiteral("open \"%1\" type mpegvideo alias %2").arg(path_, alias_));
        if (!open_) {
            failed_ = true;
            return;
        }
    }
    if (!send(QStringLiteral("play %1 from 0").arg(alias_))) {
        failed_ = true;
        close();
        return;
    }
    // Clearing the last position makes the first status poll count as progress and restart the
    // stall timer.
    lastPosition_.clear();
    sinceProgress_.start();
}

void MciMusicPlayer::stop()
{
    if (open_)
        send(QStringLiteral("stop %1").arg(alias_));
}

bool MciMusicPlayer::status(QString* text)
{
    text->clear();
    if (failed_)
        return false;
    if (!open_) {
        *text = QStringLiteral("Ready");
        return true;
    }
    QString mode;
    if (!send(QStringLiteral("status %1 mode").arg(alias_), &mode)) {
        failed_ = true;
        close();
        return false;
    }
    if (mode == QLatin1String("stopped")) {
        *text = QStringLiteral("Stopped");
        return true;
    }
    if (mode == QLatin1String("paused")) {
        *text = QStringLiteral("Paused");
        return true;
    }
    // Playing: a position that stands still for too long is a device that hangs.
    QString position;
    // If the position query fails, the reply is empty. Repeated empty replies count as a position
    // that stands still.
    send(QStringLiteral("status %1 position").arg(alias_), &position);
    if (position != lastPosition_) {
        lastPosition_ = position;
        sinceProgress_.restart();
    } else if (sinceProgress_.elapsed() > stallLimitMs_) {
        failed_ = true;
        close();
        return false;
    }
    *text = QStringLiteral("Playing");
    return true;
}
