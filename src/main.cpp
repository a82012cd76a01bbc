#include "platform/linuxplatform_ui.h"
#include "shell/appidentity_ui.h"
#include "shell/frmsplash1_ui.h"
#include "shell/startupprobe_ui.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setApplicationIdentity();
    LinuxPlatform services(QCoreApplication::applicationDirPath());

    frmSplash1 window(services.platform());
    if (!window.Load())
        return 0;
    installStartupProbe(&window);
    window.show();
    return app.exec();
}
