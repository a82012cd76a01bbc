/*
 * Measures start-up when the KORVANE_STARTUP_PROBE environment variable names a file. On the
 * window's first paint it appends the wall-clock time in nanoseconds since the epoch and the peak
 * memory in KiB. If KORVANE_STARTUP_PROBE_QUIT_MS is above 0, it appends the peak memory again
 * after that many milliseconds and then ends the program.
 */
#include "shell/startupprobe_ui.h"
#include "platform/peakmemory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <chrono>

namespace {
long peakKiB()
{
    return peakMemoryKiB();
}

class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* w, QString path) : QObject(w), path_(std::move(path)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // done_ keeps later paints from writing again, and returning false lets every event
        // through to the window.
        if (e->type() != QEvent::Paint || done_)
            return false;
        done_ = true;
        const long long ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        write(QStringLiteral("first_paint_ns %1\npeak_kib_at_paint %2\n").arg(ns).arg(peakKiB()));
        const int quitMs = qEnvironmentVariableIntValue("KORVANE_STARTUP_PROBE_QUIT_MS");
        if (quitMs > 0) {
            QTimer::singleShot(quitMs, qApp, [this] {
                write(QStringLiteral("peak_kib_at_end %1\n").arg(peakKiB()));
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    void write(const QString& text)
    {
        QFile f(path_);
        if (f.open(QIODevice::Append))
            f.write(text.toUtf8());
    }
    QString path_;
    bool done_ = false;
};
}

void installStartupProbe(QWidget* window)
{
    const QString path = qEnvironmentVariable("KORVANE_STARTUP_PROBE");
    // Without the variable, no filter is installed.
    if (path.isEmpty())
        return;
    window->installEventFilter(new FirstPaint(window, path));
}
