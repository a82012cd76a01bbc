#pragma once
#include "platform/drivewait.h"
#include "app/links.h"
#include "devices/module2.h"
#include "transfer/copylistmodel.h"

#include <QFrame>
#include <functional>

struct AddRefusals;
class QGroupBox;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;

// The copy list page (objectName "Frame3") of both copy wizards: the list of
// source files (List1) with Add File, Erase File, Clear List and Add from folder
// (Command16-19), the summary (Label20), the usage display (p1, Label19) and the
// page's Back (Command12), Next (Command13) and Exit (Command15).
//
// The entries, their total and the summary are the page's CopyListModel; List1 is a
// view over it and Label20 shows its summary. Label20 is blank until resetList() or the first change.
// Files and folders dropped on the list are added as Add File and Add from folder add them.
class CopyListPage : public QFrame {
    Q_OBJECT
public:
    struct Config {
        QString caption;  // "Download Wizard - Get Music to Download"
        QString heading;  // "Now add your files and music that you want to copy to ..."
        QString addCaption;  // "Add File" or "Add files"
        // Upload: the file dialog opens on the previous choice; the first time it
        // opens in the folder this gives (a letter root such as "F:\"; empty: none).
        // Download: the dialog's file name is cleared each time.
        bool keepPreviousChoice = false;
        std::function<QString()> firstDialogFolder;
        // Files dropped on the list must lie on this drive (a letter root); empty: anywhere.
        std::function<QString()> dropsOnlyFrom;
        std::function<void()> back;
        std::function<void()> next;  // Command13: the window runs the review's checks
        std::function<void()> exit;
    };

    CopyListPage(const AppContext& context, Config config, QWidget* window);

    // Empty list, "No files", zero total (the download wizard's opening step).
    void resetList();

    void AddFile();  // Command16
    void EraseFile();  // Command17
    void ClearList();  // Command18
    void AddFromFolder();  // Command19
    void ShowListSummary();

    // Fills p1 and Label19; a maximum of 0 shows an empty bar.
    void setUsage(const Module2::Usage& usage);

    int count() const;
    QString entry(int i) const;  // letter form, as shown
    QString entryNative(int i) const;  // the file to copy
    FixedBytes listTotalBytes() const { return model_->totalBytes(); }
    QString listSizeText() const { return model_->sizeText(); }
    QString title() const;
    // What the copy run copies; its current row is the entry List1 shows as current.
    const CopyListModel& model() const { return *model_; }
    CopyListModel& model() { return *model_; }

private:
    // What Add File and Add from folder do once the dialog has answered (native paths).
    // A long add runs in slices with events running between them, input held off; false
    // when the page went away meanwhile.
    bool addFiles(const QStringList& files);
    bool addFolder(const QString& folder);
    // Calls addOne for 0..count-1, letting events run every few ms; false as above.
    bool addInSlices(qsizetype count, const std::function<void(qsizetype)>& addOne);
    void dropped(const QStringList& natives);
    // How a read of the drive holding native is waited for; addWait for an add's reads.
    DriveWait waitOn(const QString& native) const;
    DriveWait addWait(const QString& native) const;
    void showDropTarget(bool on);
    void tellRefused(const AddRefusals& refused);
    // List1 and Label20 follow the model.
    void showModel();
    void updateTooltip();
    bool eventFilter(QObject* watched, QEvent* event) override;

    AppContext ctx_;
    Config config_;
    QWidget* window_;
    // A child made after box_: List1 inside it goes first, never outliving its model.
    CopyListModel* model_ = nullptr;
    QString previousChoice_;  // native; used when keepPreviousChoice

    QGroupBox* box_ = nullptr;
    QLabel* heading_ = nullptr;
    QListView* copyList_ = nullptr;  // List1
    QLabel* summaryLabel_ = nullptr;  // Label20
    QProgressBar* usageBar_ = nullptr;  // p1
    QLabel* usageLabel_ = nullptr;  // Label19
};
