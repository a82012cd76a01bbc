/*
 * Shared fixture for the configure window tests. It builds a fake platform, registry, formatter
 * and links, opens a Form4 on them and looks up the window's controls by object name. Tests add
 * removable drives with stick before open, so the window finds them when it starts, or before a
 * watch tick.
 */
#pragma once
#include "configure/form4_ui.h"
#include "devices/getdrivepage_ui.h"
#include "support/pagefixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

class Form4Test : public ::testing::Test {
protected:
    DriveFolders folders;
    FakePlatform fp;
    // These references bind into fp, so they must stay declared after it.
    FakeRegistry& registry = fp.registry;
    FakeFormatter& formatter = fp.formatter;
    FakeMainLink mainLink;
    FakeWaitLink waitLink;
    // QPointer turns null when the window deletes itself on close, so TearDown's delete then acts
    // on a null pointer and does nothing.
    QPointer<Form4> form;

    void TearDown() override { delete form.data(); }

    void open()
    {
        form = new Form4(AppContext{&fp.platform, &mainLink, &waitLink});
        form->show();
        form->showcontrol();
    }
    // The erase question of a format of F: answered Yes, then the box that tells it is done.
    void expectFormatOfF()
    {
        fp.dialogs.expectMessage("Every file on drive F:\\ will be erased. Format the drive now?", "Format F:\\",
                                 Icon::Question, Buttons::YesNo, Answer::Yes);
        fp.dialogs.expectMessage("Drive F:\\ has been formatted.", "Format F:\\", Icon::Information, Buttons::Ok,
                                 Answer::Ok);
    }
    // Each drive gets its own temporary folder as its root. The defaults make a 64 MiB drive with
    // 32 MiB free.
    QString stick(QChar letter, const QString& label, uint64_t total = 64ull << 20, uint64_t free = 32ull << 20)
    {
        const QString f = folders.make(QString(letter));
        fp.volumes.add(letter, Volumes::Removable, f, label, total, free);
        return f;
    }
    template <class T>
    T* child(const char* name)
    {
        return childOf<T>(form.data(), name);
    }
    QString text(const char* label) { return child<QLabel>(label)->text(); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    bool configShown() { return child<QGroupBox>("Frame2")->isVisible(); }
};
