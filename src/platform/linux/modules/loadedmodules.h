#pragma once
#include "platform/desktop.h"
#include "platform/media.h"
#include "platform/network.h"

#include <QString>
#include <memory>

// The intro's music and the update check are all that use Qt Multimedia and Qt
// Network, and neither is wanted before the window first paints; GIO is wanted only
// when something is opened on the desktop. Their backends are modules in the
// program's folder, loaded on first use, so a start maps none of these libraries
// nor the two dozen that come with them.

// The service a module's factory makes, loaded at the first get(). A module that
// cannot be loaded is not tried again: get() is then null for the rest of the run.
template <typename Service>
class ModuleService {
public:
    ModuleService(QString programFolder, const char* file, const char* factory);
    ~ModuleService();
    Service* get();
    // The service if it has been loaded, without loading it.
    Service* loaded() const { return service_.get(); }

private:
    QString folder_;
    const char* file_;
    const char* factory_;
    bool tried_ = false;
    std::unique_ptr<Service> service_;
};

// The music player of korvane_music.so. A module that cannot be loaded is a player
// whose status cannot be read, as with no audio device: the intro goes on without it.
class LoadedMusicPlayer : public MusicPlayer {
public:
    explicit LoadedMusicPlayer(QString programFolder);
    ~LoadedMusicPlayer() override;
    void setUrl(const QString& nativePath) override;
    void play() override;
    void stop() override;
    bool status(QString* text) override;

private:
    ModuleService<MusicPlayer> player_;
};

// The downloads of korvane_http.so; without the module every download fails.
class LoadedNetwork : public Network {
public:
    explicit LoadedNetwork(QString programFolder);
    ~LoadedNetwork() override;
    int downloadToFile(const QString& url, const QString& localPath) override;

private:
    ModuleService<Network> network_;
};

// The desktop of korvane_desktop.so; without the module nothing can be opened or
// started.
class LoadedDesktop : public Desktop {
public:
    explicit LoadedDesktop(QString programFolder);
    ~LoadedDesktop() override;
    OpenResult openDocument(const QString& nativePath) override;
    OpenResult openUrl(const QString& url) override;
    bool startProgram(const QString& commandLine, int windowStyle) override;
    bool openFolder(const QString& nativePath) override;

private:
    ModuleService<Desktop> desktop_;
};
