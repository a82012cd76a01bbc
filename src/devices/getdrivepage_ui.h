#pragma once
#include "app/links.h"
#include "devices/module2.h"

#include <QFrame>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The Get Drive page (objectName "Frame1") that opens every wizard window: the
// removable drives of letters B to H, the readiness test, renaming, and the device
// watch. One class for the three windows, configured by their differences.
class GetDrivePage : public QFrame {
    Q_OBJECT
public:
    struct Config {
        QString caption;  // "Download Wizard - Get Drive", ...
        QString changeTooltip;  // "Update all drives" or "Click to change drive name"
        // The window's chosen drive field (empty before the first Next).
        std::function<QString()> chosenDrive;
        // Hides the window's later pages (the watch uncovers this page).
        std::function<void()> hideLaterPages;
        // The readiness check passed: the window stores the root and goes on.
        std::function<void(const QString& root)> next;
        // Exit (Command4): the window's own way out.
        std::function<void()> exit;
    };

    // window: the wizard window; it becomes the page's parent and owns its message boxes.
    GetDrivePage(const AppContext& context, Config config, QWidget* window);

    // Steps 2 to 5 of the window's showcontrol (the window does its own step 1 first).
    void showcontrol();
    void RefreshDrives();
    void SelectDrive();
    void testDrive();
    void ChangeDriveName();
    // While held, the device watch does not tick (a drive operation unmounts the
    // chosen drive for a moment); released, it ticks again if it was running.
    void holdWatch(bool held);

    // The text of the picker's selected entry; empty when nothing is selected.
    QString selectedRoot() const;
    // The name the box holds (its stand-ins turned back into the characters they show).
    QString nameBoxText() const;
    QString driveName() const { return driveName_; }

    // What the status line tells; the page decides from this, the line only shows it.
    enum class Status {
        AtLoad,  // "Status: Not Ready", until the first listing
        NoDrive,  // "Status: Not ready"
        Ready,  // "Status: Ready on Drive " + root
        DriveNotReady,  // "Status: Drive not ready"
    };
    Status status() const { return status_; }
    QString title() const;

    Module2& drives() { return drives_; }

private:
    void buildControls();
    void readinessCheck();
    void watchTick();
    void compareName();
    void setStatus(Status status, const QString& root = {});
    bool eventFilter(QObject* watched, QEvent* event) override;

    AppContext ctx_;
    Config config_;
    Module2 drives_;
    QWidget* window_;
    QString driveName_;
    Status status_ = Status::AtLoad;
    int driveCount_ = 0;
    bool rebuilding_ = false;  // the picker is being refilled: its notifications are not the user's
    bool changeRanSelect_ = false;
    bool watchWasRunning_ = false;

    QGroupBox* box_ = nullptr;
    QLabel* promptLabel_ = nullptr;  // Label1
    QComboBox* driveCombo_ = nullptr;  // IM
    QLabel* statusLabel_ = nullptr;  // Label2
    QPushButton* refreshButton_ = nullptr;  // Command1
    QLabel* selectedLabel_ = nullptr;  // Label3
    QLabel* nameCaptionLabel_ = nullptr;  // Label4
    QLineEdit* nameEdit_ = nullptr;  // Text1
    QPushButton* changeNameButton_ = nullptr;  // Command6
    QFrame* plugInCover_ = nullptr;  // Frame0
    QLabel* plugInLabel_ = nullptr;  // Label7
    QPushButton* backButton_ = nullptr;  // Command2
    QPushButton* exitButton_ = nullptr;  // Command4
    QPushButton* nextButton_ = nullptr;  // Command3
    QLabel* illustration_ = nullptr;  // Image1
    QTimer* watchTimer_ = nullptr;  // Timer1
};
