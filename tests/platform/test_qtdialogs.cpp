// The real dialogs, driven as a person would: where the file-open dialog opens and what
// it returns; what a box with details shows and lets a screen reader read.
#include "platform/qt/qtdialogs.h"
#include "support/modalwatch.h"
#include "transfer/modcopy.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTextEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// What one run of the file-open dialog showed first and what openFiles returned.
struct Pick {
    QString openedAt;  // the folder the dialog showed first
    QStringList result;
};

// Opens the dialog; once it shows, notes its folder and picks file (or cancels when empty).
Pick pick(QtDialogs& dialogs, const QString& initialPath, const QString& file)
{
    // The placeholder stays when no dialog appears, so a failed comparison shows that plainly.
    Pick p{QStringLiteral("<no dialog>"), {}};
    ModalWatch<QFileDialog> watch([&](QFileDialog* dialog) {
        // The folder is read before anything is typed, so it is the folder the dialog opened at.
        p.openedAt = dialog->directory().absolutePath();
        // An empty file name stands for a cancel, which should make openFiles return an empty
        // list.
        if (file.isEmpty()) {
            dialog->reject();
        } else {
            // Typed into the file name box and confirmed, as a person may.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Without the name box, the dialog is rejected so that openFiles still returns and the
            // test does not hang.
            if (!name) {
                ADD_FAILURE() << "no file name box";
                dialog->reject();
                return;
            }
            name->setText(file);
            // Return confirms the typed name, as pressing the accept button would.
            QTest::keyClick(name, Qt::Key_Return);
        }
    });
    p.result =
        dialogs.openFiles(nullptr, QStringLiteral("Add files"), initialPath, QStringLiteral("All Files (*.*)|*.*"));
    return p;
}

TEST(QtDialogs, FileOpenGivenNoStartOpensWhereTheLastPickWasMade)
{
    QTemporaryDir tmp;
    QDir root(tmp.path());
    // Makes one empty file in each album folder, so each folder has a real file to pick.
    for (const char* f : {"Album1/a.mp3", "Album2/b.mp3"}) {
        root.mkpath(QFileInfo(root.filePath(QLatin1String(f))).path());
        QFile(root.filePath(QLatin1String(f))).open(QIODevice::WriteOnly);
    }
    const QString album1 = root.filePath(QStringLiteral("Album1"));
    const QString album2 = root.filePath(QStringLiteral("Album2"));
    QtDialogs dialogs;

    // The steps run in order on one QtDialogs, because each expected start folder depends on the
    // pick before it. With no start given, the first pick opens in home, a cancel leaves the
    // remembered folder as it was, and a given start wins over it and then becomes the remembered
    // one.
    const struct {
        const char* what;
        QString initial, file, openedAt;
        QStringList result;
    } steps[] = {
        {"first pick: home", {}, album1 + "/a.mp3", QDir::homePath(), {album1 + "/a.mp3"}},
        {"cancelled, where the last pick was", {}, {}, album1, {}},
        {"and there again after the cancel", {}, album1 + "/a.mp3", album1, {album1 + "/a.mp3"}},
        {"a start given wins", album2, album2 + "/b.mp3", album2, {album2 + "/b.mp3"}},
        {"and its pick is the last one", {}, {}, album2, {}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const Pick p = pick(dialogs, s.initial, s.file);
        // Compared as std::string so that a mismatch prints as readable paths.
        EXPECT_EQ(p.openedAt.toStdString(), s.openedAt.toStdString());
        EXPECT_EQ(p.result, s.result);
    }

    // Once the remembered folder is deleted, a pick with no start given falls back to home.
    QDir(album2).removeRecursively();
    EXPECT_EQ(pick(dialogs, {}, {}).openedAt.toStdString(), QDir::homePath().toStdString())
        << "the last folder is gone";
}

// What a person and a screen reader find in the end-of-run box of a run where 200 files failed.
struct SeenBox {
    QString title, text, details, icon;
    QStringList buttons;
    // True only if the details area is visible after the click and holds the whole list.
    bool detailsShownAfterClick = false;
    QString detailsRead;  // what the accessible text of the shown details holds
};

// Walks the accessible tree depth first, skipping invisible nodes along with their children. It
// returns the text of the first node whose whole text equals wanted, or an empty string when none
// does, so a match means the full list is readable in one place and not split up.
QString readable(QAccessibleInterface* node, const QString& wanted)
{
    if (!node || node->state().invisible)
        return {};
    if (QAccessibleTextInterface* t = node->textInterface()) {
        // Reads the node's entire text, from offset 0 to its character count.
        const QString text = t->text(0, t->characterCount());
        if (text == wanted)
            return text;
    }
    for (int i = 0; i < node->childCount(); ++i) {
        const QString found = readable(node->child(i), wanted);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

TEST(QtDialogs, TheReportOfARunWith200FailuresNamesEveryFileInItsDetails)
{
    QList<CopyFailure> failures;
    for (int i = 1; i <= 200; ++i)
        failures.append({QStringLiteral("C:\\Music\\track %1.mp3").arg(i), 28, QStringLiteral("The drive is full.")});
    const RunReport report = runReport(failures, {}, {});
    // The expected details are built here on their own: a header line, then one "path: message"
    // line per file, in order.
    QString all = QStringLiteral("200 files could not be copied:");
    for (int i = 1; i <= 200; ++i)
        all += QStringLiteral("\nC:\\Music\\track %1.mp3: The drive is full.").arg(i);
    // ASSERT stops the test before the box opens, because every later check compares against this
    // same text.
    ASSERT_EQ(report.details, all);

    SeenBox seen;
    ModalWatch<QMessageBox> watch([&](QMessageBox* box) {
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.details = box->detailedText();
        // The icon is reduced to two names so that a mismatch reads plainly.
        seen.icon = box->icon() == QMessageBox::Critical ? QStringLiteral("critical") : QStringLiteral("other");
        QAbstractButton* showDetails = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            seen.buttons << b->text();
            if (box->buttonRole(b) == QMessageBox::ActionRole)
                showDetails = b;
        }
        // Sorted so that the comparison does not depend on the order of the buttons in the box.
        seen.buttons.sort();
        if (showDetails) {
            QTest::mouseClick(showDetails, Qt::LeftButton);
            auto* edit = box->findChild<QTextEdit*>();
            seen.detailsShownAfterClick = edit && edit->isVisible() && edit->toPlainText() == all;
            seen.detailsRead = readable(QAccessible::queryAccessibleInterface(box), all);
        }
        // Falls back to reject, so the box closes and detailedMessage returns even without an Ok
        // button.
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->reject();
    });
    QtDialogs dialogs;
    const Dialogs::Answer answer = dialogs.detailedMessage(nullptr, report.text, report.title, Dialogs::Icon::Critical,
                                                           Dialogs::Buttons::Ok, report.details);

    EXPECT_EQ(answer, Dialogs::Answer::Ok);
    // The title is 28, the number passed with each failure.
    EXPECT_EQ(seen.title, QStringLiteral("28"));
    EXPECT_EQ(seen.icon, QStringLiteral("critical"));
    // The box text lists only the first five failures and then the count of the rest: 200 − 5 =
    // 195.
    QString text = QStringLiteral("Copy Error - 200 files could not be copied:");
    for (int i = 1; i <= 5; ++i)
        text += QStringLiteral("\nC:\\Music\\track %1.mp3: The drive is full.").arg(i);
    text += QStringLiteral("\n(and 195 more)");
    EXPECT_EQ(seen.text, text);
    EXPECT_EQ(seen.details, all);
    EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Show Details...")}));
    EXPECT_TRUE(seen.detailsShownAfterClick) << "the whole list shows under the box";
    EXPECT_EQ(seen.detailsRead, all) << "and a screen reader reads it whole";
}

}  // namespace
