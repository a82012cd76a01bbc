#include "shell/startupprobe_ui.h"

#include <QApplication>
#include <QWidget>

// The yardstick bench/startup.sh holds the program against: an empty 800 x 600
// Qt Widgets window, timed by the same probe.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    installStartupProbe(&window);
    window.show();
    return app.exec();
}
