/*
 * Defines the load-once module holder and the three wrappers built on it. Each wrapper names its
 * module file and factory symbol and forwards calls to get(), which loads the module at first use
 * and returns null ever after if that fails. The template's members are defined only here and
 * instantiated explicitly for the three services.
 */
#include "platform/linux/modules/loadedmodules.h"

#include <QLibrary>

template <typename Service>
ModuleService<Service>::ModuleService(QString programFolder, const char* file, const char* factory)
    : folder_(std::move(programFolder)), file_(file), factory_(factory)
{}

template <typename Service>
ModuleService<Service>::~ModuleService() = default;

template <typename Service>
Service* ModuleService<Service>::get()
{
    // Set first, so a failed load is not retried and get() stays null.
    if (!tried_) {
        tried_ = true;
        // The module stays loaded for the rest of the run: objects it made outlive
        // any scope that could unload it.
        QLibrary module(folder_ + QLatin1Char('/') + QLatin1String(file_));
        using Factory = Service* (*)();
        // resolve loads the library; a missing file or symbol gives null.
        auto make = reinterpret_cast<Factory>(module.resolve(factory_));
        // The service is deleted with its holder, while the module itself stays mapped.
        service_.reset(make ? make() : nullptr);
    }
    return service_.get();
}

// The template's members are defined only in this file, so each Service used with it must be
// instantiated here.
template class ModuleService<MusicPlayer>;
template class ModuleService<Network>;
template class ModuleService<Desktop>;

LoadedMusicPlayer::LoadedMusicPlayer(QString programFolder)
    : player_(std::move(programFolder), "korvane_music.so", "korvane_music_player")
{}
LoadedMusicPlayer::~LoadedMusicPlayer() = default;

void LoadedMusicPlayer::setUrl(const QString& nativePath)
{
    // get() loads the module on the first call.
    if (MusicPlayer* p = player_.get())
        p->setUrl(nativePath);
}

void LoadedMusicPlayer::play()
{
    if (MusicPlayer* p = player_.get())
        p->play();
}

// loaded() never loads, so stop before any playback does nothing.
void LoadedMusicPlayer::stop()
{
    // Nothing plays before the module is loaded: stopping is no reason to load it.
    if (MusicPlayer* p = player_.loaded())
        p->stop();
}

bool LoadedMusicPlayer::status(QString* text)
{
    if (MusicPlayer* p = player_.get())
        return p->status(text);
    // No player: empty text and false.
    text->clear();
    return false;
}

LoadedNetwork::LoadedNetwork(QString programFolder)
    : network_(std::move(programFolder), "korvane_http.so", "korvane_http_network")
{}
LoadedNetwork::~LoadedNetwork() = default;

int LoadedNetwork::downloadToFile(const QString& url, const QString& localPath)
{
    Network* n = network_.get();
    // -1 when the module is not available.
    return n ? n->downloadToFile(url, localPath) : -1;
}

LoadedDesktop::LoadedDesktop(QString programFolder)
    : desktop_(std::move(programFolder), "korvane_desktop.so", "korvane_desktop")
{}
LoadedDesktop::~LoadedDesktop() = default;

Desktop::OpenResult LoadedDesktop::openDocument(const QString& nativePath)
{
    Desktop* d = desktop_.get();
    return d ? d->openDocument(nativePath) : OpenResult::Failed;
}

Desktop::OpenResult LoadedDesktop::openUrl(const QString& url)
{
    Desktop* d = desktop_.get();
    return d ? d->openUrl(url) : OpenResult::Failed;
}

bool LoadedDesktop::startProgram(const QString& commandLine, int windowStyle)
{
    Desktop* d = desktop_.get();
    return d && d->startProgram(commandLine, windowStyle);
}

bool LoadedDesktop::openFolder(const QString& nativePath)
{
    Desktop* d = desktop_.get();
    return d && d->openFolder(nativePath);
}
