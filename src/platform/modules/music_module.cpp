#include "platform/qt/qtmusicplayer.h"

#include <QtGlobal>

// Loaded by LoadedMusicPlayer when the intro's music first plays.
extern "C" Q_DECL_EXPORT MusicPlayer* korvane_music_player()
{
    return new QtMusicPlayer;
}
