#pragma once
#include "support/pagefixture.h"
#include "support/listrows.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include <memory>

// A copy wizard window opened on a stick F: (a temporary folder), with a computer
// folder "pc" and a program folder of the test's own; every service faked.
// A test class adds its own drives in prepare(), before the window opens.
template <typename Wizard>
class CopyWizardTest : public ::testing::Test {
protected:
    static constexpr uint64_t kStickTotal = 1ull << 30;
    static constexpr uint64_t kStickFree = 512ull << 20;

    void SetUp() override
    {
        stick = dirs.make(QStringLiteral("stick"));
        pc = dirs.make(QStringLiteral("pc"));
        program = dirs.make(QStringLiteral("program"));
        fp.volumes.add(QLatin1Char('F'), Volumes::Removable, stick, QStringLiteral("STICK"), kStickTotal, kStickFree);
        fp.platform.programFolder = program;
        ctx.platform = &fp.platform;
        ctx.main = &main;
        ctx.wait = &wait;
        prepare();
        open();
    }

    void TearDown() override
    {
        fp.dialogs.verifyAllUsed();
        discard();
    }

    virtual void prepare() {}

    void open()
    {
        form = new Wizard(ctx);
        form->show();
        form->showcontrol();
    }
    // Throws the window away without its close handler, as a test's own tidy-up.
    void discard()
    {
        delete form.data();
        flushDeletes();
    }
    void reopen()
    {
        discard();
        open();
    }

    template <typename T = QWidget>
    T* child(const char* name) const
    {
        return childOf<T>(form.data(), name);
    }
    QString text(const char* name) const { return child<QLabel>(name)->text(); }
    void click(const char* name) { child<QPushButton>(name)->click(); }
    QString page() const
    {
        QWidget* c = form->currentPage();
        return c ? c->objectName() : QString();
    }
    QListView* list() const { return child<QListView>("List1"); }
    QStringList entries() const { return rowsOf(list()); }
    void addFiles(const QStringList& natives)
    {
        fp.dialogs.expectOpenFiles(natives);
        click("Command16");
    }
    // What a file manager's drag carries: a text/uri-list, one address a line.
    static QMimeData* uriList(const QStringList& natives)
    {
        QByteArray list;
        for (const QString& n : natives)
            list += (n.contains(QLatin1String("://")) ? n.toUtf8() : QUrl::fromLocalFile(n).toEncoded()) + "\r\n";
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"), list);
        return data;
    }
    QWidget* target() const { return list()->viewport(); }
    // Hovers over the list; whether it takes the drag.
    bool hover(QMimeData* data)
    {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target(), &enter);
        return enter.isAccepted();
    }
    // Hovers, then lets go; whether the drop was taken. What it adds follows once events run.
    bool drop(const QStringList& natives)
    {
        std::unique_ptr<QMimeData> data(uriList(natives));
        if (!hover(data.get()))
            return false;
        QDropEvent dropEvent(QPointF(20, 20), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target(), &dropEvent);
        QCoreApplication::processEvents();
        return dropEvent.isAccepted();
    }
    // Every call the wizard made on the main window was Show.
    bool onlyShown() const
    {
        QStringList calls = main.calls;
        calls.removeDuplicates();
        return calls == QStringList{QStringLiteral("Show")};
    }

    DriveFolders dirs;
    QString stick, pc, program;
    FakePlatform fp;
    FakeFileCopier& copier = fp.fileCopier;
    FakeMainLink main;
    FakeWaitLink wait;
    AppContext ctx;
    QPointer<Wizard> form;
};
