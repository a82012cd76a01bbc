// Pictures of the real end-of-run box for a person to look at. Runs only when
// KORVANE_SHOTS names a folder: xvfb-run -a <binary> with QT_QPA_PLATFORM=xcb.
#include "platform/qt/qtdialogs.h"
#include "support/modalwatch.h"
#include "transfer/modcopy.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds a report of 200 identical failures and one renamed file, then saves two pictures of the
// real box: one as it opens and one after its details are shown.
TEST(Shots, RunReportWithDetails)
{
    // An unset or empty variable skips the test, so ordinary runs save no pictures.
    const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVANE_SHOTS not set";
    QList<CopyFailure> failures;
    for (int i = 1; i <= 200; ++i)
        failures.append(
            {QStringLiteral("C:\\Music\\Album\\track %1.mp3").arg(i), 28, QStringLiteral("The drive is full.")});
    const QList<RenamedFile> renamed{
        {QStringLiteral("C:\\Music\\AC-DC - Live?.mp3"), QStringLiteral("AC-DC - Live_.mp3")}};
    const RunReport report = runReport(failures, {}, renamed);
    int shots = 0;
    // The callback runs while detailedMessage below is blocked on the box, so it must end by
    // clicking Ok, or detailedMessage would never return.
    ModalWatch<QMessageBox> watch([&](QMessageBox* box) {
        // The pause lets the box lay out and paint before it is grabbed.
        QTest::qWait(200);
        EXPECT_TRUE(box->grab().save(QDir(folder).filePath(QStringLiteral("report-box.png"))));
        ++shots;
        // The button with ActionRole is the one that shows the details, and clicking it expands
        // the box before the second picture.
        for (QAbstractButton* b : box->buttons()) {
            if (box->buttonRole(b) == QMessageBox::ActionRole)
                QTest::mouseClick(b, Qt::LeftButton);
        }
        QTest::qWait(200);
        EXPECT_TRUE(box->grab().save(QDir(folder).filePath(QStringLiteral("report-box-details.png"))));
        ++shots;
        box->button(QMessageBox::Ok)->click();
    });
    QtDialogs dialogs;
    dialogs.detailedMessage(nullptr, report.text, report.title, Dialogs::Icon::Critical, Dialogs::Buttons::Ok,
                            report.details);
    // A count of two means the callback ran and reached both saves.
    EXPECT_EQ(shots, 2);
}

// A run with no failures and two renamed files, shown with the information icon.
TEST(Shots, RunReportOfRenamedFiles)
{
    const QString folder = qEnvironmentVariable("KORVANE_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "KORVANE_SHOTS not set";
    const RunReport report = runReport({}, {},
                                       {{QStringLiteral("C:\\Music\\what?.mp3"), QStringLiteral("what_.mp3")},
                                        {QStringLiteral("C:\\Music\\a:b.mp3"), QStringLiteral("a_b (2).mp3")}});
    // Stays false if the box never appears or the save fails.
    bool shot = false;
    ModalWatch<QMessageBox> watch([&](QMessageBox* box) {
        QTest::qWait(200);
        shot = box->grab().save(QDir(folder).filePath(QStringLiteral("report-box-renamed.png")));
        box->button(QMessageBox::Ok)->click();
    });
    QtDialogs dialogs;
    dialogs.detailedMessage(nullptr, report.text, report.title, Dialogs::Icon::Information, Dialogs::Buttons::Ok,
                            report.details);
    EXPECT_TRUE(shot);
}

}  // namespace
