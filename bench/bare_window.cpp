#include "shell/startupprobe_ui.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

// The yardstick bench/startup.sh holds the program against: an empty 800 x 600
// Qt Widgets window, timed by the same probe. With --text it also shows one line of
// text, as the program's first paint does (its skip link): the fonts that line needs
// (fontconfig, FreeType, HarfBuzz, a font file) are a cost the empty window never pays.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(800, 600);
    if (QCoreApplication::arguments().contains(QStringLiteral("--text"))) {
        auto* line = new QLabel(QStringLiteral("Click here to skip intro"), &window);
        line->setGeometry(640, 544, 145, 17);
    }
    installStartupProbe(&window);
    window.show();
    return app.exec();
}
