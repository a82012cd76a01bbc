#pragma once
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <gtest/gtest.h>

// The removable drive the runner (scripts/test-windows) maps onto a folder of the Linux
// side and marks as a floppy, Wine's way to DRIVE_REMOVABLE: its root, "E:/" (the wizards list drives up to H:).
inline QString wineDrive()
{
    const QString letter = qEnvironmentVariable("KORVANE_WINE_DRIVE");
    return letter.size() == 2 ? letter + QLatin1Char('/') : QString();
}

#define KV_REQUIRE_WINE_DRIVE()                                                                                        \
    do {                                                                                                               \
        if (wineDrive().isEmpty())                                                                                     \
            GTEST_FAIL() << "KORVANE_WINE_DRIVE is not set: run these through scripts/test-windows";                   \
    } while (0)

// A fresh folder on the drive, removed with everything in it when the test ends.
class DriveFolder {
public:
    explicit DriveFolder(const QString& name) : path_(wineDrive() + name)
    {
        QDir(path_).removeRecursively();
        QDir().mkpath(path_);
    }
    ~DriveFolder() { QDir(path_).removeRecursively(); }
    QString path() const { return path_; }
    QString filePath(const QString& name) const { return path_ + QLatin1Char('/') + name; }

private:
    QString path_;
};

inline QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen{quint32(n)};
    for (char& c : b)
        c = char(gen.generate());
    return b;
}

inline bool writeWhole(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

inline QByteArray readWhole(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
