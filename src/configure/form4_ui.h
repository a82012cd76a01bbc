#pragma once
#include "app/links.h"
#include "platform/volumes.h"

#include <QWidget>

class DriveEjector;
class GetDrivePage;
class PageStack;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The Configure window. Created on each opening and deleted when closed.
class Form4 : public QWidget {
    Q_OBJECT
public:
    explicit Form4(const AppContext& context, QWidget* parent = nullptr);
    // Prepares the first page, fills the drive list and closes the please-wait window.
    void showcontrol();

    // The drive the configuration page was last filled for, ending in a backslash.
    QString configuredDrive() const { return configuredDrive_; }
    GetDrivePage* getDrivePage() const { return drivePage_; }

    // Format B of the total of the picker's selected drive.
    QString GetDriveSize();

    // Device tools.
    void StartSysInfo();
    bool GetKeyValue(uint32_t root, const QString& keyName, const QString& valueName, QString& value);
    // drive: a letter, a letter and colon, or a root. True when the drive was formatted.
    bool FormatDrive(const QString& drive);
    // Completes "f" and "F:" to a root in the caller's text; the platform's drive-type code.
    Volumes::DriveType QueryDriveType(QString& drive);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildConfigurationPage();
    void showConfiguration(const QString& root);
    void viewFiles();

    AppContext ctx_;
    QString configuredDrive_;
    bool formatting_ = false;  // the format dialog is open: the window stays until it closes
    PageStack* stack_ = nullptr;
    GetDrivePage* drivePage_ = nullptr;  // Frame1
    QGroupBox* configurationPage_ = nullptr;  // Frame2
    QLabel* sizeLabel_ = nullptr;  // Label14
    QLabel* driveLabel_ = nullptr;  // Label15
    QLabel* nameLabel_ = nullptr;  // Label16
    QLabel* usageLabel_ = nullptr;  // Label19
    QProgressBar* usageBar_ = nullptr;  // p1
    QPushButton* helpButton_ = nullptr;  // imhelp
    DriveEjector* ejector_ = nullptr;
};
