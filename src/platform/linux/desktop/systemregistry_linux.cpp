/*
 * Answers registry-style look-ups for two keys by probing the file system at each query. openKey
 * turns a key name into one of two fixed handles, queryValue looks the value up by handle and name
 * and hands the text to SystemRegistry::answer as NUL-terminated UTF-8 of type REG_SZ, and
 * closeKey only checks the handle. Nothing found is cached, so a tool installed or removed shows
 * at the next query.
 */
#include "platform/linux/desktop/systemregistry_linux.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QFile>

// The mapping, in one place:
//
//   HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO, value "PATH" (REG_SZ):
//     the full path of the first system-information program installed, in the
//     order of kTools: its program on $PATH, else the program its .desktop entry
//     starts. Not found when none is installed.
//   HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools Location, value "MSINFO" (REG_SZ):
//     a folder where an administrator may put a launcher named MSINFO32.EXE
//     ($XDG_DATA_HOME/korvane/tools); answered only while that folder exists.
//     The caller checks the launcher's file before starting it.
//
// Error codes are the registry's own: 0 done, 2 not found, 6 bad handle, 234 buffer too small.

namespace {
constexpr long kOk = 0, kNotFound = 2, kBadHandle = 6;
// Handles are fixed numbers, not allocated; zero is never a handle, which openKey uses as its
// failure mark.
constexpr uintptr_t kInfoHandle = 1, kLocationHandle = 2;

// A program to try by name on the path, and up to two desktop entry ids to fall back on; a null id
// is an unused slot.
struct Tool {
    const char* program;
    const char* desktopIds[2];
};
// Order is preference: the first match wins in each of findInfoTool's two passes.
const Tool kTools[] = {
    {"hardinfo2", {"hardinfo2.desktop", nullptr}},
    {"hardinfo", {"hardinfo.desktop", nullptr}},
    {"kinfocenter", {"org.kde.kinfocenter.desktop", "kinfocenter.desktop"}},
    {"gnome-system-monitor", {"org.gnome.SystemMonitor.desktop", "gnome-system-monitor.desktop"}},
    {"mate-system-monitor", {"mate-system-monitor.desktop", nullptr}},
};

// Key and value names match without regard to case.
bool sameKey(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A folder or a file without execute permission is no program.
bool isProgram(const QString& path)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

// An absolute name is checked as it stands; any other is tried in each folder of dirs in turn, and
// the first executable wins.
QString onPath(const QString& program, const QStringList& dirs)
{
    if (program.startsWith(QLatin1Char('/')))
        return isProgram(program) ? program : QString();
    for (const QString& d : dirs) {
        const QString p = QDir(d).filePath(program);
        if (isProgram(p))
            return p;
    }
    return {};
}

// The program an entry's Exec line starts (field codes and arguments dropped).
QString execProgram(const QString& desktopFile)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString exec;
    // Exec= counts only inside [Desktop Entry]; other groups, such as desktop actions, have Exec
    // lines of their own.
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec="))) {
            exec = line.mid(5).trimmed();
            // Only the first Exec= line of the entry group is used.
            break;
        }
    }
    // A quoted program may hold spaces: take what lies between the first pair of quotes, so
    // Exec="/opt/My Tool/run" %U gives /opt/My Tool/run; an unclosed quote gives empty.
    if (exec.startsWith(QLatin1Char('"'))) {
        const qsizetype end = exec.indexOf(QLatin1Char('"'), 1);
        return end > 0 ? exec.mid(1, end - 1) : QString();
    }
    // Unquoted: the first space-separated word, so Exec=hardinfo2 %U gives hardinfo2; an empty
    // Exec gives empty.
    return exec.section(QLatin1Char(' '), 0, 0);
}

long answerText(const QString& text, uint32_t* type, QByteArray* buffer, uint32_t* size)
{
    QByteArray data = text.toUtf8();
    // The terminator is part of the data handed on, so the text "ab" is three bytes.
    data.append('\0');
    return SystemRegistry::answer(data, SystemRegistry::REG_SZ, type, buffer, size);
}
}

LinuxSystemRegistry::LinuxSystemRegistry()
{
    const auto env = QProcessEnvironment::systemEnvironment();
    // Without $PATH a fixed list is used; empty entries, as in "a::b", are dropped.
    places_.programDirs = env.value(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"))
                              .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QString dataHome = env.value(QStringLiteral("XDG_DATA_HOME"));
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    // The user's entries come first, so they are found before the system's.
    places_.applicationDirs << dataHome + QStringLiteral("/applications");
    const QString dataDirs = env.value(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString& d : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        places_.applicationDirs << d + QStringLiteral("/applications");
    places_.sharedToolsFolder = dataHome + QStringLiteral("/korvane/tools");
}

QString LinuxSystemRegistry::findInfoTool() const
{
    // First pass: any tool on $PATH, before any .desktop file is read, so a later tool on $PATH
    // beats an earlier one known only by its entry.
    for (const Tool& t : kTools) {
        const QString p = onPath(QLatin1String(t.program), places_.programDirs);
        if (!p.isEmpty())
            return p;
    }
    for (const Tool& t : kTools) {
        for (const char* id : t.desktopIds) {
            if (!id)
                continue;
            // An entry whose program cannot be found lets the search go on to later folders and
            // ids.
            for (const QString& dir : places_.applicationDirs) {
                const QString file = QDir(dir).filePath(QLatin1String(id));
                if (!QFileInfo::exists(file))
                    continue;
                // execProgram may give a bare name or an absolute path; onPath takes both.
                const QString program = onPath(execProgram(file), places_.programDirs);
                if (!program.isEmpty())
                    return program;
            }
        }
    }
    return {};
}

// The access argument is ignored; the handle is zeroed first, so every failure leaves 0.
long LinuxSystemRegistry::openKey(uint32_t root, const QString& keyName, uint32_t, uintptr_t* handle)
{
    *handle = 0;
    // Any other root is not found.
    if (root != HKEY_LOCAL_MACHINE)
        return kNotFound;
    if (sameKey(keyName, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"))
        *handle = kInfoHandle;
    else if (sameKey(keyName, "SOFTWARE\\Microsoft\\Shared Tools Location"))
        *handle = kLocationHandle;
    // Opening does not depend on what is installed; that is checked at query time.
    return *handle ? kOk : kNotFound;
}

long LinuxSystemRegistry::queryValue(uintptr_t handle, const QString& valueName, uint32_t* type, QByteArray* buffer,
                                     uint32_t* size)
{
    if (handle == kInfoHandle && sameKey(valueName, "PATH")) {
        const QString tool = findInfoTool();
        return tool.isEmpty() ? kNotFound : answerText(tool, type, buffer, size);
    }
    if (handle == kLocationHandle && sameKey(valueName, "MSINFO")) {
        if (!QFileInfo(places_.sharedToolsFolder).isDir())
            return kNotFound;
        return answerText(places_.sharedToolsFolder, type, buffer, size);
    }
    // A known handle with an unknown value name is not found; an unknown handle is bad.
    return handle == kInfoHandle || handle == kLocationHandle ? kNotFound : kBadHandle;
}

long LinuxSystemRegistry::closeKey(uintptr_t handle)
{
    // Closing frees nothing and only tells a known handle from a bad one, so closing twice
    // succeeds.
    return handle == kInfoHandle || handle == kLocationHandle ? kOk : kBadHandle;
}
