/*
 * Gathers one fake of each platform service into FakePlatform, which owns them and points the
 * Platform's service pointers at them. The small fakes here log each call in public lists and
 * answer from public fields a test sets beforehand. A test can redirect one Platform pointer to a
 * real backend while the rest stay fake.
 */
#pragma once
#include "platform/cursor.h"
#include "platform/desktop.h"
#include "platform/instanceguard.h"
#include "platform/media.h"
#include "platform/platform.h"
#include "support/fakedialogs.h"
#include "support/fakefilecopier.h"
#include "support/fakeformatter.h"
#include "support/fakenetwork.h"
#include "support/fakeregistry.h"
#include "support/fakevolumes.h"

#include <QStringList>

// Each request is logged and answered with the matching result field; nothing is opened or
// started.
class FakeDesktop : public Desktop {
public:
    OpenResult documentResult = OpenResult::Opened;
    OpenResult urlResult = OpenResult::Opened;
    bool startResult = true;
    bool folderResult = true;
    QStringList documents, urls, folders;
    QList<QPair<QString, int>> programs;  // (command line, window style)

    OpenResult openDocument(const QString& p) override
    {
        documents << p;
        return documentResult;
    }
    OpenResult openUrl(const QString& u) override
    {
        urls << u;
        return urlResult;
    }
    bool startProgram(const QString& c, int s) override
    {
        programs.append({c, s});
        return startResult;
    }
    bool openFolder(const QString& p) override
    {
        folders << p;
        return folderResult;
    }
};

class FakeCursor : public Cursor {
public:
    // Every change in order, repeats of the same pointer included.
    QList<Pointer> history;
    void setPointer(Pointer p) override
    {
        current = p;
        history << p;
    }
    Pointer pointer() const override { return current; }
    // Starts at Default until setPointer is called.
    Pointer current = Default;
};

class FakeInstanceGuard : public InstanceGuard {
public:
    bool running = false;
    bool previousInstance() override { return running; }
};

class FakeMusicPlayer : public MusicPlayer {
public:
    QString url;
    // Counts of play and stop calls; stop also turns the status text to Stopped.
    int plays = 0, stops = 0;
    QString statusText = QStringLiteral("Playing");
    bool statusReadable = true;
    void setUrl(const QString& p) override { url = p; }
    void play() override { ++plays; }
    void stop() override
    {
        ++stops;
        statusText = QStringLiteral("Stopped");
    }
    // When the status is unreadable the text is cleared and false returned.
    bool status(QString* t) override
    {
        *t = statusReadable ? statusText : QString();
        return statusReadable;
    }
};

// A Platform whose every service is a fake owned here; the program folder is a test's own.
// A test that needs a real backend for one service points that one pointer at it.
struct FakePlatform {
    FakeVolumes volumes;
    FakeFormatter formatter;
    FakeDialogs dialogs;
    FakeDesktop desktop;
    FakeCursor cursor;
    FakeInstanceGuard instanceGuard;
    FakeNetwork network;
    FakeRegistry registry;
    FakeFileCopier fileCopier;
    FakeMusicPlayer music;
    Platform platform;

    // The program folder defaults to empty.
    explicit FakePlatform(const QString& programFolder = {})
    {
        platform.volumes = &volumes;
        platform.formatter = &formatter;
        platform.dialogs = &dialogs;
        platform.desktop = &desktop;
        platform.cursor = &cursor;
        platform.instanceGuard = &instanceGuard;
        platform.network = &network;
        platform.registry = &registry;
        platform.fileCopier = &fileCopier;
        platform.music = &music;
        platform.programFolder = programFolder;
    }
    // Copying is forbidden because platform points at this object's own members; a copy would
    // point at the original's fakes.
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;
};
