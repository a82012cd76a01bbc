#pragma once
#include "app/links.h"
#include "platform/cursor.h"
#include "transfer/copyrun.h"

#include <QElapsedTimer>
#include <QFrame>
#include <functional>

class Animation;
class CopyListPage;
class DriveEjector;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The copying page (objectName "Frame7") of both copy wizards and the window's
// side of the copy run: heading Label28, group Frame9 with the animation m, the
// overall bar p2 and current-file bar p3, Label23/22/21, Open folder (Command20),
// and Back, Finish, Exit (Command5/9/14 in the download wizard; the names of
// Back and Finish are configurable). Once a run has ended, cmdEject ejects the
// removable drive it copied to.
//
// The run tells the page of every file; the page shows it at most once a display frame,
// always the latest, so that thousands of small files do not swamp the window's thread
// (nor anyone reading the page through assistive tools). What the page shows is the value
// shown_: the widgets only draw it. A run's start and end are drawn at once.
//
// A run is in progress from its start until it completes or stops. During a run
// the buttons only ask and set the window's WizardFlags; the run acts on them
// before the next file. Open folder and Eject are offered only while the drive
// they act on is there: a stick pulled disables them, and back at its letter it
// enables them again.
class CopyRunPage : public QFrame, private CopyRunView {
    Q_OBJECT
public:
    struct Config {
        QString caption;  // "Download Wizard - Copying Files"
        QString backName = QStringLiteral("Command5");
        QString finishName = QStringLiteral("Command9");
        QString exitTooltipDone;  // "Click to finish the download wizard"
        bool stopOnStepFailure = false;  // upload: a failed step of the run ends it
        CopyListPage* list = nullptr;  // the entries to copy
        WizardFlags* flags = nullptr;  // the window's fields
        // Destination folder in letter form, read for every file.
        std::function<QString()> destinationFolder;
        std::function<void()> backToReview;  // hide this page
        std::function<void()> finish;  // Finish: main window, then close
        std::function<void()> exitNow;  // Exit with no run in progress
        std::function<void()> leave;  // the stop path after a confirmed exit
    };

    CopyRunPage(const AppContext& context, Config config, QWidget* window);

    // Copy's start: the animation opens the copy clip and plays; then the run.
    // The window shows this page first. Returns when the run has ended (the
    // window may have asked to close meanwhile; the page is then still alive).
    void start();
    void SetPP();
    bool runInProgress() const;
    bool finishEnabled() const;
    QString title() const;
    Animation* animation() const { return copyAnimation_; }

private:
    void back();
    void exitClicked();
    void openFolder();
    void ejectDestination();
    bool askStop();
    // Open folder and Eject as the drives are now.
    void showDriveControls();
    // "F:\" of the destination folder; empty when it has none.
    QString destinationRoot() const;
    // shown_ changed: drawn now if the last frame is old enough, else when it is.
    void changed();
    void draw();

    // CopyRunView
    int entryCount() const override;
    QString entry(int i) const override;
    QString entryNative(int i) const override;
    QString destinationFolder() const override;
    void begin(int count) override;
    void startFile(int i, const QString& copyingText) override;
    void setCurrentPercent(int percent) override;
    void setStalled(bool stalled) override;
    void fileDone(int overallValue, int overallMaximum, const QString& overallText) override;
    void completed(const RunReport& report, int notCopied, int count) override;
    void stopped() override;
    void leave() override;

    AppContext ctx_;
    Config config_;
    QWidget* window_;

    // What the run's part of the page shows; a fresh one is the page as it loads.
    struct Shown {
        int row = -1;  // the entry being copied: the copy list's current row
        QString copying = QStringLiteral("Copying: ");  // Label23
        int currentBar = 0;  // p3, 0-100
        QString currentCaption = QStringLiteral("Current File: 0% Complete");  // Label21
        int overallBar = 0;  // p2
        int overallMaximum = 100;  // p2's maximum, never 0
        QString overallCaption = QStringLiteral("Overall progress: 0% Complete");  // Label22
        Cursor::Pointer pointer = Cursor::Default;
    };
    Shown shown_;
    Cursor::Pointer pointerDrawn_ = Cursor::Default;
    QTimer* frame_ = nullptr;
    QElapsedTimer lastDraw_;  // invalid: the next change is drawn at once

    QGroupBox* box_ = nullptr;
    QLabel* headingLabel_ = nullptr;  // Label28
    Animation* copyAnimation_ = nullptr;  // m
    QProgressBar* overallBar_ = nullptr;  // p2
    QProgressBar* currentFileBar_ = nullptr;  // p3
    QLabel* copyingLabel_ = nullptr;  // Label23
    QLabel* overallLabel_ = nullptr;  // Label22
    QLabel* currentFileLabel_ = nullptr;  // Label21
    QPushButton* back_ = nullptr;
    QPushButton* finish_ = nullptr;
    QPushButton* exit_ = nullptr;
    QPushButton* eject_ = nullptr;
    QPushButton* openFolder_ = nullptr;  // Command20
    QTimer* driveWatch_ = nullptr;
    QLabel* stallNotice_ = nullptr;  // shown while the drive does not answer
    DriveEjector* ejector_ = nullptr;
    QString ejectRoot_;  // the drive the last completed run copied to
    bool runEnded_ = false;  // the last run completed (a stopped run counts as never ended)
    bool finishOffered_ = false;  // a run has completed: Finish ends the wizard from now on
    bool ejected_ = false;  // ejectRoot_ was ejected since
};
