#pragma once
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The few calls of org.freedesktop.UDisks2 this program makes, on the system bus.
class UDisksClient {
public:
    struct Error {
        QString name;  // D-Bus error name; empty when the call itself could not be made
        QString message;
    };

    explicit UDisksClient(QDBusConnection bus = QDBusConnection::systemBus());

    // The service runs on the bus (or the bus would start it).
    bool available();

    static QString blockPath(const QString& blockName);

    bool idLabel(const QString& blockName, QString* label);
    bool idType(const QString& blockName, QString* type);

    bool setLabel(const QString& blockName, const QString& label, Error* error);
    bool unmount(const QString& blockName, Error* error);
    bool mount(const QString& blockName, QString* mountPoint, Error* error);
    // Powers off the drive that holds the block device (Drive.PowerOff), else ejects
    // its medium (Drive.Eject), where the service offers either. False when it offers
    // neither (a loop device has no drive), or with the error of the call.
    bool powerOff(const QString& blockName, Error* error);
    bool format(const QString& blockName, const QString& type, const QVariantMap& options, Error* error);
    // Manager.CanFormat: whether the type can be made, else the missing program.
    bool canFormat(const QString& type, bool* possible, QString* missingTool, Error* error);

    // The system's policy refused the caller (polkit's answer, or the bus's own).
    static bool refused(const Error& e);

    static constexpr const char* kService = "org.freedesktop.UDisks2";
    static constexpr const char* kNotSupported = "org.freedesktop.UDisks2.Error.NotSupported";
    static constexpr const char* kDeviceBusy = "org.freedesktop.UDisks2.Error.DeviceBusy";

private:
    // Options of every call: nobody is there to answer a password prompt for the
    // program, so the service is to refuse at once rather than wait for one.
    static QVariantMap withoutPrompt(QVariantMap options = {});
    bool property(const QString& path, const QString& iface, const QString& name, QVariant* value);
    bool call(const QString& path, const QString& iface, const QString& method, const QVariantList& args, int timeoutMs,
              QVariantList* reply, Error* error);
    QDBusConnection bus_;
};

// What a failed call of the service means, in words for the person at the drive:
// a refusal or a busy drive says so, anything else is `otherwise`. The service's own
// words go to standard error, for whoever diagnoses it.
QString plainReason(const UDisksClient::Error& e, const QString& otherwise);
