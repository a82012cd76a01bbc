#pragma once
#include "app/links.h"
#include "transfer/copyplan.h"

#include <QFrame>
#include <functional>

class FolderList;
class QGroupBox;
class QLabel;
class QPushButton;

// The download wizard's destination page (objectName "Frame2"): the folder list
// Dir1 of the chosen drive, whose open folder is the destination, Label8
// "Destination: " + that folder, New Folder (Command11), Back (Command7), Next
// (Command8) and Exit (Command10).
class DrivePathPage : public QFrame {
    Q_OBJECT
public:
    struct Config {
        std::function<void()> back;
        // The probe passed, for this destination: the window shows the copy list page and
        // fills its usage display.
        std::function<void(const CopyDestination&)> next;
        std::function<void()> exit;
    };

    DrivePathPage(const AppContext& context, Config config, QWidget* window);

    // Entry from the Get Drive page: the folder list opens at the drive's root.
    void enter(const QString& root);
    void NewFolder();  // Command11
    // Command8: proves the open folder can be written without touching any file already there.
    void next();

    // The open folder in letter form (Dir1.Path).
    QString destination() const;
    // Label8's whole text.
    QString destinationText() const;
    QString title() const;

    // Why a New Folder name cannot be used; empty when it can. The rules are those
    // of the FAT file systems sticks use, applied to every drive.
    static QString folderNameProblem(const QString& name);

private:
    void showDestination();
    void tell(const QString& text, int icon);
    // Whether the open folder has come to lead off the drive since it was opened (swapped
    // for a link, or another drive mounted on it); if so the person is told, under title.
    bool refuseIfOffDrive(const QString& folder, const QString& native, const QString& title);

    AppContext ctx_;
    Config config_;
    QWidget* window_;
    QGroupBox* box_ = nullptr;
    FolderList* folderList_ = nullptr;  // Dir1
    QString destinationLine_;  // what Label8 shows
    QLabel* destinationLabel_ = nullptr;  // Label8
    QLabel* driveLabel_ = nullptr;  // Label6
};
