/*
 * Parses the kernel's mountinfo text into MountEntry records and answers questions about their
 * options. parseMountInfo cuts the text into lines and keeps those parseLine accepts, silently
 * dropping the rest. Path-like fields have the kernel's octal escapes undone and are decoded as
 * UTF-8.
 */
#include "platform/linux/volumes/mounttable.h"

#include <QStringList>

// Only a backslash followed by three octal digits, the first 0 to 3 so the value fits a byte, is
// decoded. "\040" gives 0*64 + 4*8 + 0 = 32, a space. Any other backslash is kept as it is. Bytes
// are gathered before the UTF-8 decode, so a name whose bytes were escaped one by one comes out
// whole.
QString unescapeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field.at(i + 1), b = field.at(i + 2), d = field.at(i + 3);
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && d >= '0' && d <= '7') {
                out.append(char(((a - '0') << 6) | ((b - '0') << 3) | (d - '0')));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out);
}

static bool parseLine(const QByteArray& line, MountEntry* e)
{
    // Splitting on single spaces is enough, since spaces inside fields are escaped.
    const QList<QByteArray> f = line.split(' ');
    // id parent maj:min root mountpoint options [optional...] - fstype source superoptions
    qsizetype dash = -1;
    // Optional fields start at index 6 and end at a lone "-". In "25 1 8:1 / /media/usb rw,nosuid
    // shared:5 - vfat /dev/sdb1 rw", the dash is at 7, so the type is at 8, the source at 9 and
    // the super options at 10.
    for (qsizetype i = 6; i < f.size(); ++i) {
        if (f.at(i) == "-") {
            dash = i;
            break;
        }
    }
    // A line is kept only when a type follows the dash; source and super options may be missing.
    if (dash < 0 || dash + 1 >= f.size())
        return false;
    bool ok1 = false, ok2 = false;
    e->mountId = f.at(0).toInt(&ok1);
    e->parentId = f.at(1).toInt(&ok2);
    const QList<QByteArray> mm = f.at(2).split(':');
    if (!ok1 || !ok2 || mm.size() != 2)
        return false;
    // A device number that is not a number becomes 0 rather than rejecting the line.
    e->major = mm.at(0).toUInt();
    e->minor = mm.at(1).toUInt();
    e->root = unescapeMountField(f.at(3));
    e->mountPoint = unescapeMountField(f.at(4));
    // Mount options are taken as they stand, without unescaping.
    e->mountOptions = QString::fromUtf8(f.at(5));
    e->fsType = unescapeMountField(f.at(dash + 1));
    e->source = dash + 2 < f.size() ? unescapeMountField(f.at(dash + 2)) : QString();
    e->superOptions = dash + 3 < f.size() ? unescapeMountField(f.at(dash + 3)) : QString();
    return true;
}

QList<MountEntry> parseMountInfo(const QByteArray& text)
{
    QList<MountEntry> entries;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        MountEntry e;
        // Empty lines are skipped, and a last line without a newline is still read.
        if (end > start && parseLine(text.mid(start, end - start), &e))
            entries.append(e);
        start = end + 1;
    }
    return entries;
}

static bool hasOption(const QString& list, const QString& opt)
{
    // Only whole comma-separated items match, so "ro" is not found in "rootcontext=x".
    for (const QStringView o : QStringView(list).split(QLatin1Char(',')))
        if (o == opt)
            return true;
    return false;
}

bool MountEntry::readOnly() const
{
    // A file system mounted read-only, or one whose super block is read-only, counts as read-only
    // either way.
    return hasOption(mountOptions, QStringLiteral("ro")) || hasOption(superOptions, QStringLiteral("ro"));
}

QString MountEntry::superOption(const QString& key) const
{
    // With key "uid", "uid=1000" gives "1000". The "=" keeps "uid" from matching another key that
    // merely starts with it, and the first match wins.
    const QString prefix = key + QLatin1Char('=');
    for (const QString& o : superOptions.split(QLatin1Char(',')))
        if (o.startsWith(prefix))
            return o.mid(prefix.size());
    return {};
}

bool MountEntry::hasSuperOption(const QString& key) const
{
    return hasOption(superOptions, key);
}
