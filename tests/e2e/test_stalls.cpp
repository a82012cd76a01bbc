// A download onto a stick that stops answering half-way: its exFAT daemon is stopped
// (as a stick stalls for seconds) and continued, or killed (as it is pulled).
#include "download/form1_ui.h"
#include "e2efixture.h"
#include "support/texts.h"

#include <QTimer>
#include <optional>

namespace {

// Two files: the second is big enough to be caught mid-copy.
struct Sources {
    QTemporaryDir pc{QStringLiteral("/var/tmp/korvane-e2e-stall-XXXXXX")};
    QStringList paths;
    QList<QByteArray> data;
    Sources()
    {
        for (const auto& [name, size] :
             QList<QPair<QString, qsizetype>>{{QStringLiteral("a.mp3"), 1 << 20}, {QStringLiteral("b.mp3"), 40 << 20}}) {
            paths << pc.filePath(name);
            data << randomBytes(size);
            writeWhole(paths.last(), data.last());
        }
    }
};

// A stick with the two files listed for download on the review page of a real wizard.
struct StickAtReview {
    LoopImage img;
    QString mountPoint;
    Sources src;
    RealProgram prog;
    QPointer<Form1> form;
    std::optional<StalledStick> stall;

    explicit StickAtReview(const QString& label) : img(LoopImage::Kind::Exfat, label, 128) {}
    // False (with the failure told) when the stick or the wizard could not be made ready.
    bool ready(const QString& mountName)
    {
        if (!img.attached() || !img.mount(mountName))
            return false;
        mountPoint = img.mountPoint();
        const QString root = prog.letterOf(mountPoint);
        EXPECT_EQ(root.size(), 3);
        form = downloadToReview<Form1>(prog, root, mountPoint, {}, src.paths);
        return form;
    }
};

// Once the copying page says the drive does not answer, do what a person then does.
void whenStalled(QWidget* form, std::function<void()> then)
{
    auto* poll = new QTimer(form);
    QObject::connect(poll, &QTimer::timeout, [poll, form, then] {
        auto* notice = form->findChild<QLabel*>(QStringLiteral("lblStalled"));
        if (!notice || !notice->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        then();
    });
    poll->start(50);
}

// What the stick holds once its daemon answers again and everything handed to it has landed.
QStringList settledTree(const QString& mountPoint)
{
    QStringList tree;
    (void)QTest::qWaitFor(
        [&] {
            tree = treeOf(mountPoint);
            return tree == QStringList{QStringLiteral("a.mp3")};
        },
        15000);
    return tree;
}

}  // namespace

// Back and Exit answered Yes while the stick does not answer take effect at once; once it
// answers again it holds the file copied before the stall and nothing of the one given up.
TEST(Stalls, BackAndExitDuringAStallDoNotWaitForTheDrive)
{
    KV_REQUIRE_LOOP_DEVICES();
    StickAtReview at(QStringLiteral("KVSTALL"));
    ASSERT_TRUE(at.ready(QStringLiteral("kv-e2e-stall")));
    auto& [img, mountPoint, src, prog, form, stall] = at;

    for (const char* way : {"Command5", "Command14"}) {
        SCOPED_TRACE(way);
        const bool back = QLatin1String(way) == QLatin1String("Command5");
        prog.copier.faultAtFile = prog.copier.calls + 1;
        prog.copier.fired = false;
        bool answeredWhileStopped = false;
        prog.copier.fault = [&] {
            stall.emplace(img);
            ASSERT_TRUE(stall->stalled());
            whenStalled(form, [&] {
                prog.dialogs.expectMessage(texts::stopQuestion, texts::stopTitle, Icon::Question, Buttons::YesNo,
                                           Answer::Yes);
                press(form, way);
                answeredWhileStopped = stall->stalled();
            });
        };
        press(form, "Command23");
        EXPECT_TRUE(answeredWhileStopped);
        EXPECT_TRUE(stall && stall->stalled()) << "the run ended while the stick still did not answer";
        if (back) {
            EXPECT_EQ(pageOf(form.data()), QStringLiteral("Frame4"));
            EXPECT_FALSE(childOf<QLabel>(form, "lblStalled")->isVisible());
        } else {
            EXPECT_NE(RealProgram::topLevel(QStringLiteral("frmSplash1")), nullptr) << "the main window is back";
            EXPECT_TRUE(QTest::qWaitFor([&] { return form.isNull(); }, 3000)) << "the wizard closed";
        }
        stall.reset();
        EXPECT_EQ(settledTree(mountPoint), QStringList{QStringLiteral("a.mp3")})
            << "no partial or temporary file once the stick answers";
        EXPECT_TRUE(readWhole(mountPoint + QStringLiteral("/a.mp3")) == src.data[0]);
        QFile::remove(mountPoint + QStringLiteral("/a.mp3"));
    }
    prog.dialogs.verifyAllUsed();
}

// A stick pulled while it does not answer: the run ends and says what was lost.
TEST(Stalls, AStickPulledDuringAStallEndsTheRunWithTheReport)
{
    KV_REQUIRE_LOOP_DEVICES();
    StickAtReview at(QStringLiteral("KVSTALLP"));
    ASSERT_TRUE(at.ready(QStringLiteral("kv-e2e-stallpull")));
    auto& [img, mountPoint, src, prog, form, stall] = at;

    bool pulled = false;
    prog.copier.faultAtFile = 1;
    prog.copier.fault = [&] {
        stall.emplace(img);
        ASSERT_TRUE(stall->stalled());
        whenStalled(form, [&] {
            // Killed while still stopped: not a single request more is answered.
            pulled = img.killFuseDaemon() && runTool({"umount", "-l", mountPoint}).ok();
            stall.reset();
        });
    };
    // A request cut off by the pull reads ECONNABORTED or ENOTCONN, as the kernel had it
    // in hand or not: the report's title is the number the copy met.
    QTimer reportWatch;
    QObject::connect(&reportWatch, &QTimer::timeout, [&] {
        if (prog.copier.results.size() < 2)
            return;
        reportWatch.stop();
        const int error = prog.copier.results[1].error;
        EXPECT_TRUE(error == ECONNABORTED || error == ENOTCONN) << error;
        prog.dialogs.expectMessage(
            copyReport({prog.volumes->toLetter(src.paths[1]) + QStringLiteral(": The drive was removed.")}),
            QString::number(error), Icon::Critical, Buttons::Ok, Answer::Ok);
    });
    reportWatch.start(0);
    press(form, "Command23");
    ASSERT_TRUE(pulled);
    EXPECT_EQ(pageOf(form.data()), QStringLiteral("Frame7"));
    EXPECT_EQ(textOf(form, "Label23"), QStringLiteral("1 of 2 files was not copied."));
    EXPECT_FALSE(childOf<QLabel>(form, "lblStalled")->isVisible());
    EXPECT_TRUE(childOf<QPushButton>(form, "Command9")->isEnabled());
    QDir().rmdir(mountPoint);
    prog.dialogs.verifyAllUsed();
}

// Closing the program while a stick holds the copier in a write: the copier gives up
// waiting instead of hanging the exit, and the file it was writing never appears.
TEST(Stalls, ClosingTheCopierWhileTheStickDoesNotAnswerDoesNotHang)
{
    KV_REQUIRE_LOOP_DEVICES();
    LoopImage img(LoopImage::Kind::Exfat, QStringLiteral("KVSTALLQ"), 128);
    ASSERT_TRUE(img.attached());
    ASSERT_TRUE(img.mount(QStringLiteral("kv-e2e-stallquit")));
    const QString mountPoint = img.mountPoint();
    Sources src;
    auto* copier = new LinuxFileCopier;
    QObject context;
    bool reported = false;
    copier->copy(
        src.paths[1], mountPoint + QStringLiteral("/b.mp3"), {}, &context,
        [&](FileCopier::Ticket, uint64_t, uint64_t) { reported = true; },
        [](FileCopier::Ticket, const FileCopier::Result&) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported; }, 10000));
    StalledStick stall(img);
    ASSERT_TRUE(stall.stalled());
    QElapsedTimer closing;
    closing.start();
    delete copier;
    EXPECT_LT(closing.elapsed(), 20000) << "closing waited on the stalled stick";
    stall.resume();
    QStringList tree;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            tree = treeOf(mountPoint);
            return tree.isEmpty();
        },
        15000))
        << tree.join(u' ').toStdString();
}
