// The real file-open dialog, driven as a person would: where it opens, what it returns.
#include "platform/qt/qtdialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Pick {
    QString openedAt;  // the folder the dialog showed first
    QStringList result;
};

// Opens the dialog; once it shows, notes its folder and picks file (or cancels when empty).
Pick pick(QtDialogs& dialogs, const QString& initialPath, const QString& file)
{
    Pick p{QStringLiteral("<no dialog>"), {}};
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        p.openedAt = dialog->directory().absolutePath();
        if (file.isEmpty()) {
            dialog->reject();
        } else {
            // Typed into the file name box and confirmed, as a person may.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                ADD_FAILURE() << "no file name box";
                dialog->reject();
                return;
            }
            name->setText(file);
            QTest::keyClick(name, Qt::Key_Return);
        }
    });
    poll.start();
    p.result = dialogs.openFiles(nullptr, QStringLiteral("Add files"), initialPath, QStringLiteral("All Files (*.*)|*.*"));
    return p;
}

TEST(QtDialogs, FileOpenGivenNoStartOpensWhereTheLastPickWasMade)
{
    QTemporaryDir tmp;
    QDir root(tmp.path());
    for (const char* f : {"Album1/a.mp3", "Album2/b.mp3"}) {
        root.mkpath(QFileInfo(root.filePath(QLatin1String(f))).path());
        QFile(root.filePath(QLatin1String(f))).open(QIODevice::WriteOnly);
    }
    const QString album1 = root.filePath(QStringLiteral("Album1"));
    const QString album2 = root.filePath(QStringLiteral("Album2"));
    QtDialogs dialogs;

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
        EXPECT_EQ(p.openedAt.toStdString(), s.openedAt.toStdString());
        EXPECT_EQ(p.result, s.result);
    }

    QDir(album2).removeRecursively();
    EXPECT_EQ(pick(dialogs, {}, {}).openedAt.toStdString(), QDir::homePath().toStdString()) << "the last folder is gone";
}

}  // namespace
