#pragma once
#include "platform/desktop.h"

// Opens and starts through the shell (ShellExecuteW, CreateProcessW).
class WindowsDesktop : public Desktop {
public:
    OpenResult openDocument(const QString& nativePath) override;
    OpenResult openUrl(const QString& url) override;
    bool startProgram(const QString& commandLine, int windowStyle) override;
    bool openFolder(const QString& nativePath) override;
};
