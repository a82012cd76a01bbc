#include "shell/appidentity_ui.h"

#include <QApplication>

void setApplicationIdentity()
{
    QApplication::setApplicationName(QStringLiteral("Korvane 2.1"));
    QApplication::setApplicationVersion(QStringLiteral("2.1"));
    // No display name: on X11 and Wayland Qt appends one to every window title
    // that does not end with it ("Error! — Korvane 2.1"), and every title here is
    // meant to read exactly as set. An empty title still shows the application name.
}
