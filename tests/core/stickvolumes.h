#pragma once
#include "platform/linux/pathbeneath.h"
#include "platform/volumes.h"

#include <QDir>
#include <QFile>

// The drive map of a computer with one stick, for tests that link no fakes: C:\ is
// the whole file system, F:\ a removable drive at a folder of the test's. Only the
// map answers; space, labels and ejects read as unreadable.
class StickVolumes : public Volumes {
public:
    explicit StickVolumes(const QString& stickFolder) : stick_(QDir::cleanPath(stickFolder)) {}

    uint32_t logicalDrives() override { return (1u << 2) | (1u << 5); }
    int driveType(const QString& root) override
    {
        const QChar c = root.isEmpty() ? QChar() : root.at(0).toUpper();
        return c == QLatin1Char('C') ? Fixed : c == QLatin1Char('F') ? Removable : NoRootDir;
    }
    bool clusterFigures(const QString&, ClusterFigures* out) override { return (*out = {}, false); }
    bool spaceCounts(const QString&, SpaceCounts* out) override { return (*out = {}, false); }
    bool volumeLabel(const QString&, QString* label) override { return (label->clear(), false); }
    bool setVolumeLabel(const QString&, const QString&, QString* why) override
    {
        *why = QStringLiteral("No label can be set here.");
        return false;
    }
    std::function<EjectResult()> ejectWork(const QString&) override
    {
        return [] { return EjectResult{}; };
    }

    QString toNative(const QString& letterPath) override
    {
        const int type = driveType(letterPath.left(1));
        if (type == NoRootDir || letterPath.size() < 2 || letterPath.at(1) != QLatin1Char(':'))
            return {};
        QString rest = letterPath.mid(2);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QDir::cleanPath((type == Removable ? stick_ : QString()) + QLatin1Char('/') + rest);
    }
    QString toLetter(const QString& nativePath) override
    {
        if (nativePath.contains(QLatin1Char('\\')))
            return {};
        const QString path = QDir::cleanPath(nativePath);
        QString letter = QStringLiteral("C:") + path;
        if (path == stick_ || path.startsWith(stick_ + QLatin1Char('/')))
            letter = QStringLiteral("F:\\") + path.mid(stick_.size() + 1);
        return letter.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    bool leadsOffDrive(const QString& root, const QString& nativePath) override
    {
        const QString rootNative = removableRootOf(root);
        return !rootNative.isEmpty() && beneath::leadsOff(QFile::encodeName(rootNative), QFile::encodeName(nativePath));
    }

private:
    QString stick_;
};
