#pragma once
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <functional>
#include <thread>

// Runs work on a thread of its own and returns its result. Called on the
// application's thread, that thread's events (painting, timers) run meanwhile, so
// a window is never frozen by a slow drive; anywhere else work simply runs.
// work must not touch objects that the application's thread uses meanwhile.
template <typename T>
T runOffThread(const std::function<T()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return work();
    QEventLoop loop;
    T result{};
    std::thread worker([&] {
        result = work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    return result;
}
