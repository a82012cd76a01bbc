/*
 * Loads the music, network and desktop backends from modules in the program folder the first time
 * each is needed, then forwards calls to the service made. Each wrapper tries to load once; after
 * a failed load every call gives a do-nothing answer: no sound, -1 for downloads, Failed or false
 * for the desktop.
 */
#include "platform/linux/loadedmodules.h"

#include <QLibrary>

namespace {
// The module stays loaded for the rest of the run: objects it made outlive any
// scope that could unload it.
template <typename Service>
std::unique_ptr<Service> make(const QString& folder, const char* file, const char* factory)
{
    // Destroying this QLibrary at return does not unload the module.
    QLibrary module(folder + QLatin1Char('/') + QLatin1String(file));
    using Factory = Service* (*)();
    // A missing file or a missing factory symbol both give null, and so no service.
    auto make = reinterpret_cast<Factory>(module.resolve(factory));
    // The factory's object is owned by the returned pointer; a factory returning null gives no
    // service either.
    return std::unique_ptr<Service>(make ? make() : nullptr);
}
}

LoadedMusicPlayer::LoadedMusicPlayer(QString programFolder) : folder_(std::move(programFolder)) {}
LoadedMusicPlayer::~LoadedMusicPlayer() = default;

MusicPlayer* LoadedMusicPlayer::player()
{
    // tried_ is set before loading, so a failed load is never retried.
    if (!tried_) {
        tried_ = true;
        player_ = make<MusicPlayer>(folder_, "korvane_music.so", "korvane_music_player");
    }
    return player_.get();
}

void LoadedMusicPlayer::setUrl(const QString& nativePath)
{
    if (MusicPlayer* p = player())
        p->setUrl(nativePath);
}

void LoadedMusicPlayer::play()
{
    if (MusicPlayer* p = player())
        p->play();
}

void LoadedMusicPlayer::stop()
{
    // Nothing plays before the module is loaded: stopping is no reason to load it.
    if (player_)
        player_->stop();
}

bool LoadedMusicPlayer::status(QString* text)
{
    if (MusicPlayer* p = player())
        return p->status(text);
    // Without a player the text is emptied and false returned.
    text->clear();
    return false;
}

LoadedNetwork::LoadedNetwork(QString programFolder) : folder_(std::move(programFolder)) {}
LoadedNetwork::~LoadedNetwork() = default;

int LoadedNetwork::downloadToFile(const QString& url, const QString& localPath)
{
    if (!tried_) {
        tried_ = true;
        network_ = make<Network>(folder_, "korvane_http.so", "korvane_http_network");
    }
    // -1 when the module could not be loaded.
    return network_ ? network_->downloadToFile(url, localPath) : -1;
}

LoadedDesktop::LoadedDesktop(QString programFolder) : folder_(std::move(programFolder)) {}
LoadedDesktop::~LoadedDesktop() = default;

Desktop* LoadedDesktop::desktop()
{
    if (!tried_) {
        tried_ = true;
        desktop_ = make<Desktop>(folder_, "korvane_desktop.so", "korvane_desktop");
    }
    return desktop_.get();
}

Desktop::OpenResult LoadedDesktop::openDocument(const QString& nativePath)
{
    Desktop* d = desktop();
    return d ? d->openDocument(nativePath) : OpenResult::Failed;
}

Desktop::OpenResult LoadedDesktop::openUrl(const QString& url)
{
    Desktop* d = desktop();
    return d ? d->openUrl(url) : OpenResult::Failed;
}

bool LoadedDesktop::startProgram(const QString& commandLine, int windowStyle)
{
    Desktop* d = desktop();
    return d && d->startProgram(commandLine, windowStyle);
}

bool LoadedDesktop::openFolder(const QString& nativePath)
{
    Desktop* d = desktop();
    return d && d->openFolder(nativePath);
}
