#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

// The whole of a file; "<missing>" when it cannot be read, so that a file that is not
// there never passes for an empty one.
inline QByteArray readWhole(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes the file whole, making its folder first. A file that cannot be written fails the
// test; a caller that cannot go on without it checks the answer too.
inline bool writeWhole(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    const bool whole = f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    EXPECT_TRUE(whole) << path.toStdString();
    return whole;
}
