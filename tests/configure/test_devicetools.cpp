#include "configure/form4fixture.h"
#include "configure/formatdialog_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QStandardItemModel>
#include <QTimer>

namespace {
const QString kInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString kLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
constexpr uint32_t HKLM = SystemRegistry::HKEY_LOCAL_MACHINE;
}

TEST_F(Form4Test, GetKeyValueTrimsAndAlwaysCloses)
{
    open();
    registry.setText(kInfoKey, "WITHNUL", "C:\\tools\\info", true);
    registry.setText(kInfoKey, "NONUL", "C:\\tools\\info", false);
    // A REG_DWORD is stored as four little-endian bytes, here 0x00000102, which GetKeyValue must
    // report as the text "&h102".
    registry.keys[kInfoKey]["WORD"] = {SystemRegistry::REG_DWORD, QByteArray("\x02\x01\x00\x00", 4)};
    // Type 3 is neither text nor REG_DWORD. The read still succeeds but leaves the caller's value
    // as it was.
    registry.keys[kInfoKey]["BINARY"] = {3, QByteArray("\x01\x02", 2)};

    struct Case {
        const char* key;
        const char* value;
        bool ok;
        const char* result;
    };
    const Case cases[] = {
        {"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "WITHNUL", true, "C:\\tools\\info"},
        {"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "NONUL", true, "C:\\tools\\info"},
        {"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "WORD", true, "&h102"},
        {"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "BINARY", true, "caller's"},
        {"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "MISSING", false, ""},
        {"SOFTWARE\\Nowhere", "PATH", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        registry.calls.clear();
        // Starting from a non-empty value shows what each path writes. Text loses its terminating
        // NUL, a failed read clears the value to empty, and the unhandled type leaves it alone.
        QString value = QStringLiteral("caller's");
        EXPECT_EQ(form->GetKeyValue(HKLM, QLatin1String(c.key), QLatin1String(c.value), value), c.ok);
        EXPECT_EQ(value, QLatin1String(c.result));
        ASSERT_FALSE(registry.calls.isEmpty());
        // Every call, whether it succeeds or fails, must end with a close recorded by the fake
        // registry.
        EXPECT_TRUE(registry.calls.last().startsWith(QStringLiteral("close "))) << "closed on every path";
    }
    // A failed open closes the null handle.
    EXPECT_EQ(registry.calls, (QStringList{"open SOFTWARE\\Nowhere", "close 0"}));
    EXPECT_EQ(registry.accessRights.value(0), 0x2003Fu);
}

TEST_F(Form4Test, SystemInfoTriesBothLocationsInOrderThenSaysItIsUnavailable)
{
    // tools is a folder without the executable and withTool is one that holds it, so the second
    // location counts only when the file is really there.
    const QString tools = folders.make(QStringLiteral("tools"));
    const QString withTool = folders.make(QStringLiteral("withtool"));
    QFile exe(withTool + QStringLiteral("/MSINFO32.EXE"));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();

    struct Case {
        const char* what;
        QString first;  // empty: no value
        QString second;
        bool startWorks;
        QString started;  // empty: the message is shown
    };
    // When the first location's program fails to start, the message follows at once and the second
    // location is never read, as the last check in the loop confirms.
    const Case cases[] = {
        {"first location", QStringLiteral("/usr/bin/hardinfo"), withTool, true, QStringLiteral("/usr/bin/hardinfo")},
        {"first fails to start", QStringLiteral("/usr/bin/hardinfo"), withTool, false, QString()},
        {"second location", QString(), withTool, true, withTool + QStringLiteral("/MSINFO32.EXE")},
        {"second without the tool", QString(), tools, true, QString()},
        {"neither", QString(), QString(), true, QString()},
    };
    // Command3 is Next. It moves to the configuration page, where Command10, System Info, lives.
    stick('E', "STICK");
    open();
    button("Command3")->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty registry and no started programs, so earlier cases cannot
        // leak values or launches into it.
        registry.keys.clear();
        registry.calls.clear();
        fp.desktop.programs.clear();
        fp.desktop.startResult = c.startWorks;
        if (!c.first.isEmpty())
            registry.setText(kInfoKey, "PATH", c.first);
        if (!c.second.isEmpty())
            registry.setText(kLocationKey, "MSINFO", c.second);
        // An empty started path means no launch: the unavailable message is queued, and
        // verifyAllUsed then checks that it was shown.
        const bool message = c.started.isEmpty();
        if (message)
            fp.dialogs.expectMessage("System Information Is Unavailable At This Time", "", Icon::None, Buttons::Ok,
                                     Answer::Ok);
        button("Command10")->click();
        fp.dialogs.verifyAllUsed();
        // A launch is expected exactly once, with the normal window mode.
        if (!c.started.isEmpty()) {
            ASSERT_EQ(fp.desktop.programs.size(), 1);
            EXPECT_EQ(fp.desktop.programs[0].first, c.started);
            EXPECT_EQ(fp.desktop.programs[0].second, int(Desktop::Normal));
        }
        EXPECT_EQ(registry.calls.contains(QStringLiteral("open ") + kLocationKey), c.first.isEmpty())
            << "the second location is read only when the first has nothing";
    }
}

TEST_F(Form4Test, ViewFilesOpensTheSelectedRootInTheFileManager)
{
    // The file manager receives the drive's root folder. Canonical paths compare the two, whatever
    // symlinks or trailing slashes the temporary path has.
    const QString e = stick('E', "STICK");
    open();
    button("Command3")->click();
    button("Command20")->click();
    ASSERT_EQ(fp.desktop.folders.size(), 1);
    EXPECT_EQ(QDir(fp.desktop.folders[0]).canonicalPath(), QDir(e).canonicalPath());
    EXPECT_TRUE(fp.dialogs.shownMessages.isEmpty());
}

TEST_F(Form4Test, ViewFilesThatNothingCanShowIsTold)
{
    stick('E', "STICK");
    open();
    button("Command3")->click();
    // The fake desktop reports that it could not open the folder. The attempt is still recorded
    // once, and the message names the drive by its letter root.
    fp.desktop.folderResult = false;
    fp.dialogs.expectMessage(
        QStringLiteral("The folder E:\\ could not be opened. No file manager could be started to show it."), QString(),
        Icon::Exclamation, Buttons::Ok, Answer::Ok);
    button("Command20")->click();
    EXPECT_EQ(fp.desktop.folders.size(), 1);
}

TEST_F(Form4Test, FormatDriveCompletesTheRootAndFormatsOnlyRemovableDrives)
{
    stick('F', "STICK");
    // D is a fixed drive, so it must never reach the format dialog.
    fp.volumes.add('D', Volumes::Fixed, folders.make(QStringLiteral("D")), QStringLiteral("DATA"));
    open();

    struct Case {
        const char* given;
        bool opens;
    };
    // Lowercase "f", "F:" and the full root all complete to F:\. The fixed D and the absent Q open
    // nothing.
    const Case cases[] = {{"f", true}, {"F:", true}, {"F:\\", true}, {"d", false}, {"Q:", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        QString seenRoot;
        bool sawDialog = false;
        // FormatDrive runs the dialog modally, so this zero-delay timer fires inside the dialog's
        // event loop and closes it. When no dialog opens, the timer finds no modal widget and
        // returns.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<FormatDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            sawDialog = true;
            seenRoot = dlg->root();
            EXPECT_EQ(dlg->parentWidget(), form.data()) << "owned by the configure window";
            childOf<QPushButton>(dlg, "closeButton")->click();
        });
        EXPECT_FALSE(form->FormatDrive(QLatin1String(c.given))) << "closed without formatting";
        // Drains the timer when no dialog ran, so it cannot fire during the next case.
        QCoreApplication::processEvents();
        EXPECT_EQ(sawDialog, c.opens);
        if (c.opens)
            EXPECT_EQ(seenRoot, QStringLiteral("F:\\"));
    }
    EXPECT_TRUE(formatter.calls.isEmpty());

    // QueryDriveType completes its argument in place and keeps the letter's case: "f" becomes
    // "f:\".
    QString d = QStringLiteral("f");
    EXPECT_EQ(form->QueryDriveType(d), Volumes::Removable);
    EXPECT_EQ(d, QStringLiteral("f:\\"));
}

TEST_F(Form4Test, FormatButtonRunsAWholeFormat)
{
    stick('F', "STICK", 2000000000ull, 1000000000ull);
    open();
    button("Command3")->click();
    expectFormatOfF();
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<FormatDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // 2000000000 bytes are shown as 1907 MB, since 2000000000 / 1048576 = 1907.3, and as 2 GB,
        // since 1.86 rounds to 2.
        EXPECT_EQ(childOf<QLabel>(dlg, "capacity")->text(), QStringLiteral("1907 MB (2 GB)"));
        auto* label = childOf<QLineEdit>(dlg, "volumeLabel");
        EXPECT_EQ(label->text(), QStringLiteral("STICK"));
        label->setText(QStringLiteral("MUSIC"));
        // Unchecking quick format must reach the formatter as quick false. The typed label
        // replaces the drive's own STICK.
        childOf<QCheckBox>(dlg, "quickFormat")->setChecked(false);
        childOf<QPushButton>(dlg, "startButton")->click();
        EXPECT_TRUE(dlg->formatted());
        childOf<QPushButton>(dlg, "closeButton")->click();
    });
    // Command5 is Format. It returns only after the modal dialog has closed, so the recorded call
    // can be checked right after the click.
    button("Command5")->click();
    ASSERT_EQ(formatter.calls.size(), 1);
    EXPECT_EQ(formatter.calls[0].root, QStringLiteral("F:\\"));
    // The drive's current file system is not set here, so the dialog starts on the first one that
    // can be made, vfat.
    EXPECT_EQ(formatter.calls[0].options.fileSystem, QStringLiteral("vfat"));
    EXPECT_EQ(formatter.calls[0].options.label, QStringLiteral("MUSIC"));
    EXPECT_FALSE(formatter.calls[0].options.quick);
}

// While the drive formats the dialog says it is working and cannot be left, the
// watch leaves the unmounted drive alone; afterwards the page shows the drive as it is.
TEST_F(Form4Test, FormatIsShownWorkingAndThePageIsReadAgainAfterwards)
{
    stick('F', "STICK", 2000000000ull, 500000000ull);
    open();
    button("Command3")->click();
    EXPECT_EQ(child<QLabel>("Label16")->text(), QStringLiteral("Name: STICK"));
    // Timer1 is the drive watch. It must run before the format, so the test can show that the
    // format stops it and starts it again.
    auto* watch = child<QTimer>("Timer1");
    ASSERT_TRUE(watch->isActive());

    QStringList during;
    // formatter.during runs from inside the formatter call, while the format is in progress.
    formatter.during = [&] {
        auto* dlg = qobject_cast<FormatDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        auto* bar = childOf<QProgressBar>(dlg, "progress");
        during << QStringLiteral("pointer %1").arg(int(fp.cursor.current))
               << QStringLiteral("bar %1-%2").arg(bar->minimum()).arg(bar->maximum())
               << QStringLiteral("start %1").arg(childOf<QPushButton>(dlg, "startButton")->isEnabled())
               << QStringLiteral("close %1").arg(childOf<QPushButton>(dlg, "closeButton")->isEnabled())
               << QStringLiteral("watch %1").arg(watch->isActive());
        // A close request and Escape must both be refused while the drive formats, and the
        // configure window must refuse to close as well; the recorded lines prove all three.
        dlg->close();
        QTest::keyClick(dlg, Qt::Key_Escape);
        during << QStringLiteral("shown %1").arg(dlg->isVisible());
        during << QStringLiteral("window closes %1").arg(form->close());
        // What the format does to the drive: a new name, nearly all of it free.
        FakeVolumes::Drive* f = fp.volumes.drive('F');
        f->label = QStringLiteral("FRESH");
        FakeVolumes::setCapacity(*f, 2000000000ull, 1990000000ull);
    };
    expectFormatOfF();
    // Once start returns, the bar is full at 1 of 1 and the pointer is back to the default.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<FormatDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        childOf<QPushButton>(dlg, "startButton")->click();
        auto* bar = childOf<QProgressBar>(dlg, "progress");
        EXPECT_EQ(bar->maximum(), 1);
        EXPECT_EQ(bar->value(), 1);
        EXPECT_EQ(fp.cursor.current, Cursor::Default);
        childOf<QPushButton>(dlg, "closeButton")->click();
    });
    button("Command5")->click();
    // While the drive formats the bar is 0-0, which makes it a busy bar; both buttons are off and
    // the watch is stopped.
    EXPECT_EQ(during,
              (QStringList{"pointer 11", "bar 0-0", "start 0", "close 0", "watch 0", "shown 1", "window closes 0"}));
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(watch->isActive()) << "the watch runs again";
    EXPECT_TRUE(child<QGroupBox>("Frame2")->isVisible());
    // The page is read again after the dialog closes. 2000000000 - 1990000000 = 10000000 bytes are
    // used, about 9.5 MiB, shown as 10 MB and 0 GB and as the bar value.
    EXPECT_EQ(child<QLabel>("Label16")->text(), QStringLiteral("Name: FRESH"));
    EXPECT_EQ(child<QLabel>("Label19")->text().toStdString(),
              "Drive F:\\ has 10 MB (0 GB)  of 1907 MB (2 GB)  Max used");
    EXPECT_EQ(child<QProgressBar>("p1")->value(), 10);
    EXPECT_EQ(child<QLabel>("Label14")->text(), QStringLiteral("Size: 1907 MB (2 GB)"));
}

class FormatDialogTest : public Form4Test {
protected:
    FormatDialog* dialog = nullptr;
    void openDialog(const QString& label = QStringLiteral("STICK"))
    {
        stick('F', label);
        open();
        dialog = new FormatDialog(AppContext{&fp.platform, &mainLink, &waitLink}, QStringLiteral("F:\\"), form);
        dialog->show();
    }
    void choose(const QString& fs)
    {
        auto* box = childOf<QComboBox>(dialog, "fileSystem");
        // Picks the entry by its item data, the file system's key such as vfat, not by the text
        // shown.
        box->setCurrentIndex(box->findData(fs));
    }
};

TEST_F(FormatDialogTest, MissingToolsGreyOutTheirFileSystemWithTheReason)
{
    formatter.missing[QStringLiteral("ntfs")] = QStringLiteral("mkfs.ntfs is not installed");
    formatter.missing[QStringLiteral("vfat")] = QStringLiteral("mkfs.vfat is not installed");
    openDialog();
    auto* box = childOf<QComboBox>(dialog, "fileSystem");
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    // The display order is fixed. The data keys are vfat, exfat, ntfs and ext4, in that order.
    EXPECT_EQ(names, (QStringList{"FAT32", "exFAT", "NTFS", "ext4"}));
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    EXPECT_FALSE(model->item(box->findData("ntfs"))->isEnabled());
    EXPECT_FALSE(model->item(box->findData("vfat"))->isEnabled());
    EXPECT_TRUE(model->item(box->findData("exfat"))->isEnabled());
    EXPECT_EQ(box->currentData().toString(), QStringLiteral("exfat")) << "the first one that can be made";
    // The note lists each greyed-out file system with its reason, one per line, in list order.
    EXPECT_EQ(childOf<QLabel>(dialog, "fsNote")->text(),
              QStringLiteral("FAT32: mkfs.vfat is not installed\nNTFS: mkfs.ntfs is not installed"));
}

TEST_F(FormatDialogTest, TheDrivesOwnFileSystemIsChosenWhenItCanBeMade)
{
    formatter.missing[QStringLiteral("ntfs")] = QStringLiteral("mkfs.ntfs is not installed");
    const struct {
        const char* holds;
        const char* chosen;
    } cases[] = {
        {"exfat", "exfat"}, {"ext4", "ext4"},
        {"vfat", "vfat"},   {"ntfs", "vfat"},  // cannot be made here: the first that can
        {"ext3", "vfat"},   {"", "vfat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holds);
        // formatter.current is what the drive holds now. The dialog reads it when it is built, so
        // each case builds the window and the dialog again.
        formatter.current[QStringLiteral("F:\\")] = QLatin1String(c.holds);
        // Deleting the window also deletes the dialog parented to it.
        delete form.data();
        openDialog();
        EXPECT_EQ(childOf<QComboBox>(dialog, "fileSystem")->currentData().toString(), QLatin1String(c.chosen));
    }
}

TEST_F(FormatDialogTest, LabelFollowsTheChosenFileSystemsRules)
{
    openDialog();
    auto* label = childOf<QLineEdit>(dialog, "volumeLabel");
    auto* start = childOf<QPushButton>(dialog, "startButton");
    struct Case {
        const char* fs;
        const char* label;
        bool ok;
    };
    // The cases show the limits. FAT32 takes 11 characters and rejects '/', exFAT takes 15
    // characters, and ext4 takes 16 bytes.
    const Case cases[] = {
        {"vfat", "MUSIC", true},
        {"vfat", "TWELVE CHARS", false},
        {"vfat", "A/B", false},
        {"exfat", "Fifteen chars!!", true},
        {"exfat", "Sixteen chars!!!", false},
        {"ext4", "sixteen bytes ok", true},
        {"ext4", "seventeen bytes!!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fs) + " " + c.label);
        choose(QLatin1String(c.fs));
        label->setText(QString::fromUtf8(c.label));
        EXPECT_EQ(start->isEnabled(), c.ok);
        // An accepted label leaves labelNote empty; a rejected one gets its reason there.
        EXPECT_EQ(childOf<QLabel>(dialog, "labelNote")->text().isEmpty(), c.ok);
    }
    // Start follows the label's check, not whether the button happens to be on.
    choose(QStringLiteral("vfat"));
    label->setText(QStringLiteral("TWELVE CHARS"));
    // Forcing the button on must not get past the label check: the click formats nothing.
    start->setEnabled(true);
    start->click();
    EXPECT_TRUE(formatter.calls.isEmpty());
}

TEST_F(FormatDialogTest, DecliningFormatsNothingAndAFailureIsTold)
{
    openDialog();
    // Answering No to the erase question must stop before the formatter is called.
    fp.dialogs.expectMessage("Every file on drive F:\\ will be erased. Format the drive now?", "Format F:\\",
                             Icon::Question, Buttons::YesNo, Answer::No);
    childOf<QPushButton>(dialog, "startButton")->click();
    EXPECT_TRUE(formatter.calls.isEmpty());
    fp.dialogs.verifyAllUsed();

    // A failed format reports failWhy in a critical box. The dialog stays unformatted, and Close
    // can be used again.
    formatter.result = false;
    formatter.failWhy = QStringLiteral("the drive is busy");
    bool closeDisabledWhileWorking = false;
    formatter.during = [&] { closeDisabledWhileWorking = !childOf<QPushButton>(dialog, "closeButton")->isEnabled(); };
    fp.dialogs.expectMessage("Every file on drive F:\\ will be erased. Format the drive now?", "Format F:\\",
                             Icon::Question, Buttons::YesNo, Answer::Yes);
    fp.dialogs.expectMessage("Drive F:\\ could not be formatted: the drive is busy", "Format F:\\", Icon::Critical,
                             Buttons::Ok, Answer::Ok);
    childOf<QPushButton>(dialog, "startButton")->click();
    EXPECT_TRUE(closeDisabledWhileWorking);
    EXPECT_EQ(formatter.calls.size(), 1);
    EXPECT_FALSE(dialog->formatted());
    EXPECT_TRUE(childOf<QPushButton>(dialog, "closeButton")->isEnabled());
}

TEST_F(FormatDialogTest, ALabelThatReversesItselfShowsItsStandInsAndIsKeptAsItWas)
{
    const QString evil = QStringLiteral("\u202Eevil");
    formatter.current[QStringLiteral("F:\\")] = QStringLiteral("exfat");
    // Each format asks the erase question and then shows the success box, so both are queued again
    // for every call.
    auto formatWith = [&] {
        fp.dialogs.expectMessage("Every file on drive F:\\ will be erased. Format the drive now?", "Format F:\\",
                                 Icon::Question, Buttons::YesNo, Answer::Yes);
        fp.dialogs.expectMessage("Drive F:\\ has been formatted.", "Format F:\\", Icon::Information, Buttons::Ok,
                                 Answer::Ok);
        childOf<QPushButton>(dialog, "startButton")->click();
        fp.dialogs.verifyAllUsed();
    };
    openDialog(evil);
    auto* label = childOf<QLineEdit>(dialog, "volumeLabel");
    EXPECT_EQ(label->text(), QStringLiteral("<U+202E>evil"));
    formatWith();
    ASSERT_EQ(formatter.calls.size(), 1);
    EXPECT_EQ(formatter.calls[0].options.label, evil) << "left alone: the label the drive had";

    // Puts the cursor at the end of the shown text without selecting, so the typed 2 goes after
    // "evil".
    label->end(false);
    QTest::keyClicks(label, QStringLiteral("2"));
    formatWith();
    ASSERT_EQ(formatter.calls.size(), 2);
    EXPECT_EQ(formatter.calls[1].options.label, QStringLiteral("\u202Eevil2")) << "the character, never its stand-in";
}
