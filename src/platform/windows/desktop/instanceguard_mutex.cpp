#include "platform/windows/desktop/instanceguard_mutex.h"

#include <windows.h>

MutexInstanceGuard::MutexInstanceGuard(QString name) : name_(std::move(name)) {}

MutexInstanceGuard::~MutexInstanceGuard()
{
    if (mutex_)
        CloseHandle(mutex_);
}

bool MutexInstanceGuard::previousInstance()
{
    if (!asked_) {
        asked_ = true;
        const std::wstring name = name_.toStdWString();
        mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
        another_ = mutex_ && GetLastError() == ERROR_ALREADY_EXISTS;
        // The guard is the first copy's: a second one must not keep it alive.
        if (another_) {
            CloseHandle(mutex_);
            mutex_ = nullptr;
        }
    }
    return another_;
}
