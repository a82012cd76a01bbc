#pragma once
#include "devices/fixedbytes.h"

#include <QString>
#include <cstdint>

class Dialogs;
class QWidget;
class Volumes;

double roundHalfAway(double v);
double roundHalfEven(double v);

// The unsigned value of two 32-bit halves, each possibly read as negative.
double BytesToDouble(int32_t low, int32_t high);

// Size texts, in the two spellings the windows show. Format A (the two copy wizards):
// " Bytes", " KB", " MB", and from 1024.5 MB on " MB (" n " GB) " with a trailing
// blank. Format B (configure window): whole megabytes rounded half even, " GB)"
// without a trailing blank from 1024 MB on, "0 KB" only for an empty or unreadable drive.
QString sizeTextA(double bytes);  // the wizards' size text
QString sizeTextB(FixedBytes total);  // the configure window's drive size

// The drive routines every window uses. Every value is read from the platform at
// the moment of the call; an unreadable drive gives zeros and empty texts.
class Module2 {
public:
    Module2(Volumes& volumes, Dialogs& dialogs) : volumes_(volumes), dialogs_(dialogs) {}

    int CountDrives();
    FixedBytes DriveTotalBytes(const QString& root);
    FixedBytes DriveFreeBytes(const QString& root);
    // True when the free space could be read (DriveFreeBytes gives 0 otherwise);
    // clusterBytes, when given, gets the size of the drive's clusters (0 when unread).
    bool DriveFreeBytes(const QString& root, FixedBytes* free, uint64_t* clusterBytes = nullptr);
    QString GetDriveName(const QString& root);
    // Shows "Name not set!" when the drive refuses the name.
    void SetDriveName(const QString& root, const QString& name, QWidget* owner = nullptr);

    // The per-window methods, written once.
    struct Space {
        double available = 0, total = 0, totalFree = 0;
    };
    Space spaceQuery(const QString& root);
    // Whole megabytes as a number text ("1907"), and " MB (" n " GB) " texts: the
    // usage bar's maximum and value, and its caption's figures.
    QString DriveSizeinMB(const QString& root);
    QString DriveUsedinMB(const QString& root);
    QString DriveSizeLabel(const QString& root);
    QString DriveUsedLabel(const QString& root);
    // Format A of the total / of the space available to the user.
    QString sizeOfDrive(const QString& root) { return sizeTextA(spaceQuery(root).total); }
    QString spaceLeftOn(const QString& root) { return sizeTextA(spaceQuery(root).available); }
    // Format B of the total, for the configure window.
    QString sizeOfDriveB(const QString& root) { return sizeTextB(DriveTotalBytes(root)); }

    // "Drive " R " has " used " of " size " Max used", and the bar's maximum and value.
    struct Usage {
        int maximum = 0;
        int value = 0;
        QString caption;
    };
    Usage usage(const QString& root, const QString& shownRoot);

    Volumes& volumes() { return volumes_; }

private:
    Volumes& volumes_;
    Dialogs& dialogs_;
};
