#pragma once
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A D-Bus bus (system or session) of the test program's own, serving no names but
// its clients'. The program's bus connection is made once, so the bus outlives
// every test and stops when the tests are done; start() sets the address before
// anything opens that bus.
class PrivateBus : public ::testing::Environment {
public:
    enum class Kind { System, Session };

    static PrivateBus* add(Kind kind)
    {
        return static_cast<PrivateBus*>(::testing::AddGlobalTestEnvironment(new PrivateBus(kind)));
    }
    bool start() { return running_ || run(); }
    void TearDown() override
    {
        if (bus_.state() != QProcess::NotRunning) {
            bus_.terminate();
            if (!bus_.waitForFinished(3000))
                bus_.kill(), bus_.waitForFinished(3000);
        }
        running_ = false;
    }

private:
    explicit PrivateBus(Kind kind) : kind_(kind) {}
    bool run()
    {
        const QString config = dir_.path() + QStringLiteral("/bus.conf");
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>%2</type>
  <listen>unix:path=%1/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
)")
                    .arg(dir_.path(), kind_ == Kind::System ? QStringLiteral("system") : QStringLiteral("session"))
                    .toUtf8());
        f.close();
        bus_.setProgram(QStringLiteral("dbus-daemon"));
        bus_.setArguments(
            {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        bus_.start();
        if (!bus_.waitForStarted() || !bus_.waitForReadyRead(10000))
            return false;
        qputenv(kind_ == Kind::System ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS",
                bus_.readLine().trimmed());
        running_ = true;
        return true;
    }

    Kind kind_;
    QTemporaryDir dir_;
    QProcess bus_;
    bool running_ = false;
};
