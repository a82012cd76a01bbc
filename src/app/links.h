#pragma once
#include <QString>

// What the wizard windows may call on the main window. The shell implements it;
// the wizards never include a shell header.
class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    virtual void Show() = 0;  // modeless; harmless when already shown
    // Open a window's help document (Help1.pdf to Help4.pdf), offering the reader's
    // download when nothing opens PDFs.
    virtual void SHelp1() = 0;  // the main window's help
    virtual void SHelp2() = 0;  // the download wizard's
    virtual void SHelp3() = 0;  // the upload wizard's
    virtual void SHelp4() = 0;  // the configure window's
    virtual void klaun() = 0;  // open the maker's web site; nothing is reported
};

// The please-wait window. Calls while it is not loaded do nothing.
class WaitWindowLink {
public:
    virtual ~WaitWindowLink() = default;
    virtual void SetTex(const QString& text) = 0;
    virtual void Hideforever() = 0;
};

struct Platform;

// Everything a window needs from its surroundings.
struct AppContext {
    Platform* platform = nullptr;
    MainWindowLink* main = nullptr;
    WaitWindowLink* wait = nullptr;
};
