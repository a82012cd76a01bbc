/*
 * Checks for a newer release. The update file's address, which KORVANE_UPDATE_URL can override, is
 * downloaded into a writable program folder under its own file name. The file's first field is
 * read as the published version and compared with the version this build was compiled with.
 * Messages report a failed download or read, a new version (after which the main window's web link
 * opens) or the latest version, and the hourglass pointer set on entry is restored on every path.
 */
#include "shell/updatecheck.h"

#include "platform/inputhold.h"
#include "app/links.h"
#include "app/programpaths.h"
#include "platform/cursor.h"
#include "platform/dialogs.h"
#include "platform/network.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

namespace {

const char kDefaultUpdateAddress[] = "http://www.halvexa.com/files/Update.ini";

}  // namespace

QString makerWebAddress()
{
    return QStringLiteral("http://www.halvexa.com/");
}

QString updateAddress()
{
    const QString overridden = qEnvironmentVariable("KORVANE_UPDATE_URL");
    return overridden.isEmpty() ? QString::fromLatin1(kDefaultUpdateAddress) : overridden;
}

QString TrimPath(const QString& text)
{
    // Keeps what follows the last slash, so "a/b/Update.ini" gives "Update.ini"; text with no
    // slash comes back whole.
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? text : text.mid(slash + 1);
}

QString ownVersion()
{
    return QString::number(KORVANE_VERSION_MAJOR) + QLatin1Char('.') + QString::number(KORVANE_VERSION_MINOR);
}

bool readPublishedVersion(const QString& path, QString* version)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 64 KiB is read, and more records whether the file goes on past that point.
    QByteArray line = file.read(64 * 1024);
    const bool more = !file.atEnd();
    // A UTF-8 byte order mark is dropped. The line is then cut at the first newline, then at the
    // first carriage return, then at the first comma, leaving the first field of the first line.
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    const qsizetype end = line.indexOf('\n');
    if (end >= 0)
        line.truncate(end);
    const qsizetype cr = line.indexOf('\r');
    if (cr >= 0)
        line.truncate(cr);
    const qsizetype comma = line.indexOf(',');
    if (comma >= 0)
        line.truncate(comma);
    // Cut short at the read limit, the field could read as a version it is not.
    if (more && end < 0 && cr < 0 && comma < 0)
        return false;

    // Bytes that are not valid UTF-8 make the read fail rather than produce replacement
    // characters.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString field = utf8.decode(line);
    if (utf8.hasError())
        return false;
    field = field.trimmed();
    // One pair of surrounding double quotes is removed, so a quoted 2.1 becomes 2.1; a lone quote
    // character is kept as it is.
    if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        field = field.mid(1, field.size() - 2);
    if (field.trimmed().isEmpty())
        return false;
    for (const QChar c : field) {
        if (!c.isPrint())
            return false;
    }
    *version = field;
    return true;
}

void checkForUpdate(const AppContext& ctx, QWidget* owner)
{
    Platform& platform = *ctx.platform;
    platform.cursor->setPointer(Cursor::Hourglass);

    const QString address = updateAddress();
    const QString local = writtenFile(platform.programFolder, platform.userFolder, QLatin1Char('\\') + TrimPath(address));
    int result;
    {
        // Input is held only during the download, because the hold ends with this scope.
        InputHold hold;
        result = platform.network->downloadToFile(address, local);
    }

    QString published;
    if (result != 0 || !readPublishedVersion(local, &published)) {
        platform.dialogs->message(owner, QStringLiteral("Error checking for updates. Please go to ") + makerWebAddress(),
                                  QStringLiteral("Error!"), Dialogs::Icon::Critical, Dialogs::Buttons::Ok);
        platform.cursor->setPointer(Cursor::Default);
        return;
    }

    const QString own = ownVersion();
    // This is a plain text comparison in which any difference counts as an update; for example, a
    // published 2.10 against an own 2.1 is reported as new.
    if (published != own) {
        platform.dialogs->message(
            owner,
            QStringLiteral("A new update is avalable! You have version ") + own + QStringLiteral(" and version ")
                + published + QStringLiteral(" has been released!"),
            QStringLiteral("New Update Avaliable!"), Dialogs::Icon::Information, Dialogs::Buttons::Ok);
        if (ctx.main)
            ctx.main->klaun();
    } else {
        platform.dialogs->message(owner, QStringLiteral("Congradulations! You have the latest version!"), QString(),
                                  Dialogs::Icon::None, Dialogs::Buttons::Ok);
    }
    platform.cursor->setPointer(Cursor::Default);
}
