#include "app/programpaths.h"
#include "platform/systemplatform_ui.h"
#include "shell/appidentity_ui.h"
#include "shell/frmsplash1_ui.h"
#include "shell/startupprobe_ui.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <unistd.h>

namespace {
// Whether the program can keep its files beside itself, as a folder a person installed is.
bool canWriteBeside(const QString& folder)
{
    const QByteArray config = QFile::encodeName(programFile(folder, QStringLiteral("/Config.ini")));
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0
           && (::access(config.constData(), F_OK) != 0 || ::access(config.constData(), W_OK) == 0);
}
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    setApplicationIdentity();
    const QString folder = QCoreApplication::applicationDirPath();
    SystemPlatform services(folder);
    // Installed where it cannot write (from a package): each person's files go to their own folder.
    services.platform().userFolder = userFolderFor(
        folder, canWriteBeside(folder), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));

    frmSplash1 window(services.platform());
    if (!window.Load())
        return 0;
    installStartupProbe(&window);
    window.show();
    return app.exec();
}
