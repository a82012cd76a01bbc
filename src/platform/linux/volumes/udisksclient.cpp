/*
 * Talks to the UDisks2 service over D-Bus with blocking method calls. Each operation builds the
 * object path of a block device from its kernel name and sends one call through call(), with a
 * timeout sized to the work. A failure comes back as an Error holding the service's error name and
 * message. Property reads go through the standard Properties.Get and record no Error. Every
 * state-changing call carries the no-interaction option, so a missing authorisation returns as a
 * refusal, which plainReason puts into words along with the busy case.
 */
#include "platform/linux/volumes/udisksclient.h"

#include "platform/linux/volumes/mounttool.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {
const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kBlockIface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFsIface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kDriveIface = QStringLiteral("org.freedesktop.UDisks2.Drive");
constexpr int kShortCall = 5000;
// Relabelling waits for udev to settle, formatting for the whole device.
constexpr int kLongCall = 120000;
// Format's limit is one full day in milliseconds, since writing a whole device can take hours.
constexpr int kFormatCall = 24 * 3600 * 1000;
}  // namespace

UDisksClient::UDisksClient(QDBusConnection bus) : bus_(std::move(bus)) {}

bool UDisksClient::available()
{
    if (!bus_.isConnected() || !bus_.interface())
        return false;
    const QString service = QString::fromLatin1(kService);
    // A running service answers at once; otherwise it still counts as available when the bus lists
    // it as activatable.
    if (bus_.interface()->isServiceRegistered(service).value())
        return true;
    const QDBusReply<QStringList> activatable = bus_.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(service);
}

QString UDisksClient::blockPath(const QString& blockName)
{
    // The service's own escaping of device names in object paths.
    QString escaped;
    // Letters and digits are kept, and every other character becomes an underscore and two hex
    // digits of its low byte: "sda1" stays "sda1", and "dm-0" becomes "dm_2d0".
    for (const QChar c : blockName) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            escaped += c;
        else
            escaped += QStringLiteral("_%1").arg(c.unicode() & 0xff, 2, 16, QLatin1Char('0'));
    }
    return kRoot + QStringLiteral("/block_devices/") + escaped;
}

bool UDisksClient::call(const QString& path, const QString& iface, const QString& method, const QVariantList& args,
                        int timeoutMs, QVariantList* reply, Error* error)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(QString::fromLatin1(kService), path, iface, method);
    msg.setArguments(args);
    // QDBus::Block waits for the answer without running the event loop, so this thread is held for
    // up to timeoutMs.
    const QDBusMessage r = bus_.call(msg, QDBus::Block, timeoutMs);
    if (r.type() == QDBusMessage::ReplyMessage) {
        if (reply)
            *reply = r.arguments();
        return true;
    }
    // Any answer that is not a reply, an error message included, counts as failure; its name is
    // what refused() and plainReason inspect.
    if (error)
        *error = {r.errorName(), r.errorMessage()};
    return false;
}

QVariantMap UDisksClient::withoutPrompt(QVariantMap options)
{
    // insert overwrites, so a caller's own value for this key does not survive.
    options.insert(QStringLiteral("auth.no_user_interaction"), true);
    return options;
}

bool UDisksClient::refused(const Error& e)
{
    // This is a prefix match, so every error name beginning with NotAuthorized counts as a
    // refusal.
    return e.name.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized"))
           || e.name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied");
}

QString plainReason(const UDisksClient::Error& e, const QString& otherwise)
{
    // The raw error is logged in every case, whichever text the user is shown.
    qWarning("The disk service answered: %s %s", qPrintable(e.name), qPrintable(e.message));
    if (UDisksClient::refused(e))
        return systemRefusedText();
    if (e.name == QLatin1String(UDisksClient::kDeviceBusy))
        return driveInUseText();
    return otherwise;
}

bool UDisksClient::property(const QString& path, const QString& iface, const QString& name, QVariant* value)
{
    QVariantList reply;
    // Properties.Get answers with a single variant wrapped as QDBusVariant. An empty reply counts
    // as failure, and no Error is recorded.
    if (!call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {iface, name}, kShortCall,
              &reply, nullptr)
        || reply.isEmpty())
        return false;
    *value = reply.first().value<QDBusVariant>().variant();
    return true;
}

bool UDisksClient::idLabel(const QString& blockName, QString* label)
{
    QVariant v;
    if (!property(blockPath(blockName), kBlockIface, QStringLiteral("IdLabel"), &v))
        return false;
    *label = v.toString();
    return true;
}

bool UDisksClient::idType(const QString& blockName, QString* type)
{
    QVariant v;
    if (!property(blockPath(blockName), kBlockIface, QStringLiteral("IdType"), &v))
        return false;
    *type = v.toString();
    return true;
}

bool UDisksClient::setLabel(const QString& blockName, const QString& label, Error* error)
{
    return call(blockPath(blockName), kFsIface, QStringLiteral("SetLabel"), {label, withoutPrompt()}, kLongCall,
                nullptr, error);
}

bool UDisksClient::unmount(const QString& blockName, Error* error)
{
    return call(blockPath(blockName), kFsIface, QStringLiteral("Unmount"), {withoutPrompt()}, kLongCall, nullptr, error);
}

bool UDisksClient::mount(const QString& blockName, QString* mountPoint, Error* error)
{
    QVariantList reply;
    if (!call(blockPath(blockName), kFsIface, QStringLiteral("Mount"), {withoutPrompt()}, kLongCall, &reply, error))
        return false;
    // The reply's first argument is the path the service mounted at; with no arguments the caller
    // gets an empty string.
    if (mountPoint)
        *mountPoint = reply.isEmpty() ? QString() : reply.first().toString();
    return true;
}

bool UDisksClient::powerOff(const QString& blockName, Error* error)
{
    QVariant v;
    if (!property(blockPath(blockName), kBlockIface, QStringLiteral("Drive"), &v))
        return false;
    const QString drive = v.value<QDBusObjectPath>().path();
    // An empty path or "/" is taken as no drive, as with a loop device, and returns false without
    // touching error.
    if (drive.isEmpty() || drive == QLatin1String("/"))
        return false;
    QVariant can;
    // PowerOff is preferred, and Eject is tried only when it is not offered; a failed property
    // read just moves on to the next choice.
    if (property(drive, kDriveIface, QStringLiteral("CanPowerOff"), &can) && can.toBool())
        return call(drive, kDriveIface, QStringLiteral("PowerOff"), {withoutPrompt()}, kLongCall, nullptr, error);
    if (property(drive, kDriveIface, QStringLiteral("Ejectable"), &can) && can.toBool())
        return call(drive, kDriveIface, QStringLiteral("Eject"), {withoutPrompt()}, kLongCall, nullptr, error);
    return false;
}

bool UDisksClient::format(const QString& blockName, const QString& type, const QVariantMap& options, Error* error)
{
    return call(blockPath(blockName), kBlockIface, QStringLiteral("Format"), {type, withoutPrompt(options)},
                kFormatCall, nullptr, error);
}

bool UDisksClient::canFormat(const QString& type, bool* possible, QString* missingTool, Error* error)
{
    QVariantList reply;
    if (!call(kRoot + QStringLiteral("/Manager"), QStringLiteral("org.freedesktop.UDisks2.Manager"),
              QStringLiteral("CanFormat"), {type}, kShortCall, &reply, error)
        || reply.isEmpty())
        return false;
    // (bs): a struct of whether it can, and the program it lacks.
    const QDBusArgument arg = reply.first().value<QDBusArgument>();
    bool can = false;
    QString tool;
    // The reply holds a (bs) struct, read in order as a bool and then a string; possible and
    // missingTool are written unchecked, so both must be non-null.
    arg.beginStructure();
    arg >> can >> tool;
    arg.endStructure();
    *possible = can;
    *missingTool = tool;
    return true;
}
