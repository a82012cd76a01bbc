#pragma once
// Ordinary desktop users against the real disk service: polkitd decides for udisksd
// by rules of the test's own, and parts of a test run in a process of such a user.
//
// Everything here stays inside the test program's mount namespace (see
// realdiskservice.h): the users live in private copies of /etc/passwd and /etc/group
// bound over the machine's, and the rules in a private folder bound over
// /etc/polkit-1/rules.d, with an empty one over /usr/share/polkit-1/rules.d, so the
// machine's users and rules are neither seen nor touched.
#include "support/realdiskservice.h"

#include <QDBusConnectionInterface>
#include <QProcessEnvironment>

#include <algorithm>
#include <grp.h>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace desktopuser {

struct User {
    const char* name;
    uid_t uid;  // also its group's id
};
// Gets what an active local session gets on a desktop for removable drives.
inline constexpr User kDesktop{"kvdesk", 47301};
// Gets nothing: every question is left to the actions' defaults, which ask for an
// administrator's password that nobody is there to give.
inline constexpr User kRefused{"kvplain", 47302};

// Without logind there are no sessions, so nobody is "active" or "local": the rules
// grant by user name what the actions' allow_active gives a desktop user. Loop
// devices count as system devices, so the -system variants are asked for them.
inline const char* kRules = R"(// Korvane's tests: the desktop user's rule set. The other user gets nothing.
polkit.addRule(function(action, subject) {
    // Every question, in polkitd's log: the tests read who was asked what.
    polkit.log("asked: " + action.id + " for " + subject.user);
    if (subject.user != "kvdesk")
        return polkit.Result.NOT_HANDLED;
    var granted = [
        "filesystem-mount", "filesystem-mount-system",
        "modify-device", "modify-device-system",
        "power-off-drive", "power-off-drive-system",
        "eject-media", "eject-media-system"
    ];
    for (var i = 0; i < granted.length; ++i)
        if (action.id == "org.freedesktop.udisks2." + granted[i])
            return polkit.Result.YES;
    return polkit.Result.NOT_HANDLED;
});
)";

class Polkit : public realdisk::Companion {
public:
    static constexpr const char* kPolkitd = "/usr/lib/polkit-1/polkitd";

    bool start(QString* why) override
    {
        auto fail = [&](const QString& reason) {
            if (why)
                *why = reason;
            stop();
            return false;
        };
        if (!QFileInfo(QString::fromLatin1(kPolkitd)).isExecutable())
            return fail(QStringLiteral("%1 is missing (Debian's polkitd)").arg(kPolkitd));
        for (const char* dir : {"/etc/polkit-1/rules.d", "/usr/share/polkit-1/rules.d"})
            if (!QFileInfo(QString::fromLatin1(dir)).isDir())
                return fail(QStringLiteral("%1 is missing (Debian's polkitd)").arg(dir));
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid())
            return fail(QStringLiteral("no temporary folder"));
        // Group too: a user given root's group to reach the build folder is judged by it.
        QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);

        QString passwd = readAll("/etc/passwd"), group = readAll("/etc/group");
        for (const User& u : {kDesktop, kRefused}) {
            const QString home = homeOf(u);
            QDir().mkpath(home);
            ::chown(QFile::encodeName(home).constData(), u.uid, u.uid);
            passwd +=
                QStringLiteral("%1:x:%2:%2:Korvane test user:%3:/bin/sh\n").arg(QLatin1String(u.name)).arg(u.uid).arg(home);
            group += QStringLiteral("%1:x:%2:\n").arg(QLatin1String(u.name)).arg(u.uid);
        }
        QDir().mkpath(dir_->path() + QStringLiteral("/rules"));
        QDir().mkpath(dir_->path() + QStringLiteral("/norules"));
        if (!write(QStringLiteral("/passwd"), passwd) || !write(QStringLiteral("/group"), group)
            || !write(QStringLiteral("/rules/50-korvane-test.rules"), QString::fromLatin1(kRules)))
            return fail(QStringLiteral("could not write the test's users and rules"));
        const QList<QPair<QString, QString>> binds = {
            {QStringLiteral("/passwd"), QStringLiteral("/etc/passwd")},
            {QStringLiteral("/group"), QStringLiteral("/etc/group")},
            {QStringLiteral("/rules"), QStringLiteral("/etc/polkit-1/rules.d")},
            {QStringLiteral("/norules"), QStringLiteral("/usr/share/polkit-1/rules.d")}};
        for (const auto& [from, onto] : binds) {
            if (::mount(QFile::encodeName(dir_->path() + from).constData(), QFile::encodeName(onto).constData(),
                        nullptr, MS_BIND, nullptr)
                != 0)
                return fail(QStringLiteral("could not bind the test's %1 over %2").arg(from, onto));
            bound_ << onto;
        }
        for (const User& u : {kDesktop, kRefused})
            if (!QFileInfo::exists(mediaOf(u)))
                madeMedia_ << mediaOf(u);

        polkitd_.setProgram(QString::fromLatin1(kPolkitd));
        polkitd_.setStandardOutputFile(dir_->path() + QStringLiteral("/polkitd.log"));
        polkitd_.setStandardErrorFile(dir_->path() + QStringLiteral("/polkitd.log"));
        polkitd_.start();
        if (!polkitd_.waitForStarted())
            return fail(QStringLiteral("polkitd did not start"));
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!waitFor(
                [&] {
                    return bus.interface()
                           && bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.PolicyKit1")).value();
                },
                15000))
            return fail(QStringLiteral("polkitd did not come onto the bus: ") + log());
        return true;
    }

    void stop() override
    {
        realdisk::stopProcess(polkitd_);
        while (!bound_.isEmpty())
            ::umount2(QFile::encodeName(bound_.takeLast()).constData(), 0);
        // Only empty folders: a stick still mounted in one keeps it, and its files.
        for (const QString& media : std::as_const(madeMedia_)) {
            for (const QString& sub : QDir(media).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                QDir(media).rmdir(sub);
            QDir().rmdir(media);
        }
        madeMedia_.clear();
        dir_.reset();
    }

    // While started.
    QString log() const { return dir_ ? readAll(dir_->path() + QStringLiteral("/polkitd.log")) : QString(); }
    QString homeOf(const User& u) const { return dir_->path() + QStringLiteral("/home/") + QLatin1String(u.name); }
    static QString mediaOf(const User& u) { return QStringLiteral("/media/") + QLatin1String(u.name); }

    static Polkit* instance;

private:
    static QString readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    bool write(const QString& name, const QString& text)
    {
        QFile f(dir_->path() + name);
        const bool ok = f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        return ok;
    }

    // Made by each start and removed by each stop: a process that never starts the
    // services (a test user's) leaves nothing behind.
    std::unique_ptr<QTemporaryDir> dir_;
    QProcess polkitd_;
    QStringList bound_, madeMedia_;
};

inline Polkit* Polkit::instance = [] {
    auto* p = new Polkit;
    realdisk::Service::addCompanion(p);
    return p;
}();

// A run of one test of this program (named "Suite.Name") in a process of the user:
// its own uid and group, its own home, XDG_RUNTIME_DIR (its own,
// 0700) and session bus, on the test's system bus. `env` adds to its environment.
struct UserRun {
    bool passed = false;
    QString output;
};

// The groups of the folders on the way to `paths` that others may not pass: a build
// folder under a home that is closed to others (a CI runner's) is still reached, and
// nothing else of the user changes.
inline std::vector<gid_t> groupsToReach(const QStringList& paths)
{
    std::vector<gid_t> groups;
    for (const QString& path : paths) {
        for (QString dir = QFileInfo(path).absolutePath(); dir.size() > 1; dir = QFileInfo(dir).path()) {
            struct stat st {};
            if (::stat(QFile::encodeName(dir).constData(), &st) == 0 && !(st.st_mode & S_IXOTH)
                && std::find(groups.begin(), groups.end(), st.st_gid) == groups.end())
                groups.push_back(st.st_gid);
        }
    }
    return groups;
}

inline void dropTo(const User& u, const std::vector<gid_t>& extraGroups)
{
    // Group first: without root, the user's own id could not be set any more.
    if (::setgroups(extraGroups.size(), extraGroups.data()) != 0 || ::setresgid(u.uid, u.uid, u.uid) != 0
        || ::setresuid(u.uid, u.uid, u.uid) != 0)
        ::_exit(125);
}

inline UserRun runAs(const User& u, const QString& test, const QProcessEnvironment& extra = {})
{
    UserRun run;
    QTemporaryDir runtime;
    ::chown(QFile::encodeName(runtime.path()).constData(), u.uid, u.uid);
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env;
    for (const char* keep : {"PATH", "LANG", "QT_QPA_PLATFORM", "DBUS_SYSTEM_BUS_ADDRESS"})
        if (qEnvironmentVariableIsSet(keep))
            env.insert(QString::fromLatin1(keep), qEnvironmentVariable(keep));
    env.insert(QStringLiteral("USER"), QLatin1String(u.name));
    env.insert(QStringLiteral("LOGNAME"), QLatin1String(u.name));
    env.insert(QStringLiteral("HOME"), Polkit::instance->homeOf(u));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(extra);

    QProcess session;
    session.setProcessEnvironment(env);
    const std::vector<gid_t> reach =
        groupsToReach({QCoreApplication::applicationFilePath(), QStringLiteral(KORVANE_PROGRAM_DIR "/Data/")});
    session.setChildProcessModifier([u, reach] { dropTo(u, reach); });
    session.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--address=unix:path=") + runtime.path() + QStringLiteral("/bus"),
                   QStringLiteral("--print-address")});
    if (!session.waitForStarted() || !session.waitForReadyRead(10000)) {
        run.output = QStringLiteral("the user's session bus did not start");
        realdisk::stopProcess(session);
        return run;
    }
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(session.readLine().trimmed()));

    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(Polkit::instance->homeOf(u));
    p.setChildProcessModifier([u, reach] { dropTo(u, reach); });
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test});
    // Each part is bounded well below the test's own limit: a hang shows as this test's failure.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(3000);
        run.output = QStringLiteral("the user's part did not finish: ");
    }
    run.output += QString::fromLocal8Bit(p.readAll());
    // Only a part that ran and passed counts: a filter that matches nothing passes too.
    run.passed = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
                 && run.output.contains(QStringLiteral("[       OK ] ") + test);
    realdisk::stopProcess(session);
    return run;
}

}  // namespace desktopuser
