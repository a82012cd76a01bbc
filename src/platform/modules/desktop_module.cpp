#include "platform/linux/desktop/desktop_gio.h"

#include <QtGlobal>

// Loaded by LoadedDesktop when a document, address, program or folder is first opened.
extern "C" Q_DECL_EXPORT Desktop* korvane_desktop()
{
    return new GioDesktop;
}
