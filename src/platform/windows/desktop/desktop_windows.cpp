/*
 * Opens documents, links and folders through ShellExecuteW and starts programs with
 * CreateProcessW, turning the shell's answers into Desktop results. Files and folders are checked
 * to exist as the right kind before the shell is asked.
 */
#include "platform/windows/desktop/desktop_windows.h"

#include <QDir>
#include <QFileInfo>
#include <windows.h>
#include <shellapi.h>

namespace {
Desktop::OpenResult shellOpen(const wchar_t* verb, const QString& what)
{
    const std::wstring target = what.toStdWString();
    const auto answer =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, verb, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a value above 32 on success and an error code of 32 or below
    // otherwise.
    if (answer > 32)
        return Desktop::OpenResult::Opened;
    // The shell's own word for a type with no program registered.
    if (answer == SE_ERR_NOASSOC || answer == SE_ERR_ASSOCINCOMPLETE)
        return Desktop::OpenResult::NoHandler;
    return Desktop::OpenResult::Failed;
}
}  // namespace

Desktop::OpenResult WindowsDesktop::openDocument(const QString& nativePath)
{
    if (!QFileInfo(nativePath).isFile())
        return OpenResult::Failed;
    return shellOpen(L"open", QDir::toNativeSeparators(nativePath));
}

Desktop::OpenResult WindowsDesktop::openUrl(const QString& url)
{
    return shellOpen(L"open", url);
}

bool WindowsDesktop::startProgram(const QString& commandLine, int windowStyle)
{
    // CreateProcessW may write into the command line, so it gets a mutable copy.
    std::wstring line = commandLine.toStdWString();
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESHOWWINDOW;
    start.wShowWindow = WORD(windowStyle == Maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &process))
        return false;
    // Both handles are closed at once: nothing waits on the started program.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool WindowsDesktop::openFolder(const QString& nativePath)
{
    if (!QFileInfo(nativePath).isDir())
        return false;
    // The explore verb opens the folder in a file window; a missing handler counts as failure
    // here.
    return shellOpen(L"explore", QDir::toNativeSeparators(nativePath)) == OpenResult::Opened;
}
