/*
 * Tests the update check end to end: a local TCP server stands in for the remote version file, an
 * environment override points the check at it, and each run verifies the message box, the cursor
 * history, the klaun count and what Update.ini holds afterwards. ServedFile drives one
 * parameterised case per server behaviour through the UpdateCheck fixture's runExpecting. Further
 * tests cover a refused connection, an unwritable program folder, the built-in address through the
 * fake network, and input being held off during the download. The last two tests exercise
 * LoadedNetwork with and without its module.
 */
#include "app/links.h"
#include "platform/linux/modules/loadedmodules.h"
#include "platform/network_http.h"
#include "shell/updatecheck.h"
#include "support/fakeplatform.h"
#include "support/files.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Counts klaun calls so runExpecting can require exactly one for a new version and none otherwise;
// every other override does nothing.
class FakeMainWindow : public MainWindowLink {
public:
    int klaunCalls = 0;
    void Show() override {}
    void SHelp1() override {}
    void SHelp2() override {}
    void SHelp3() override {}
    void SHelp4() override {}
    void klaun() override { ++klaunCalls; }
};

// A one-file HTTP server on 127.0.0.1, answering every request the same way.
class TestServer : public QObject {
public:
    enum class Mode {
        Answer,  // send `response`, then close
        Silent,  // read the request, never answer
        StallAfter,  // send `response`, then keep the connection open and silent
        Endless,  // headers without a length, then body chunks until the client leaves
        Delayed,  // send `response` after delayMs
        Trickle,  // send the headers of `response`, then its body one byte every 50 ms
    };
    Mode mode = Mode::Answer;
    QByteArray response;
    int delayMs = 0;
    int requests = 0;

    // Listening on port 0 lets the system pick a free port, which url() reads back; each accepted
    // socket is parented to the server, so it is deleted with it.
    TestServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, s, [this, s] { onRead(s); });
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/files/Update.ini").arg(port()); }

private:
    // Bytes are buffered until the blank line that ends the headers arrives, then one request is
    // counted and answered according to mode; the buffer is shared by all sockets, and each test
    // makes one request.
    void onRead(QTcpSocket* s)
    {
        request_ += s->readAll();
        if (!request_.contains("\r\n\r\n"))
            return;
        request_.clear();
        ++requests;
        switch (mode) {
        case Mode::Answer:
            s->write(response);
            s->disconnectFromHost();
            break;
        case Mode::Silent: break;
        case Mode::StallAfter: s->write(response); break;
        case Mode::Endless:
            s->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n");
            // Refills whenever fewer than 64 KiB are still pending on a connected socket, so the
            // body only ends when the client disconnects.
            connect(s, &QTcpSocket::bytesWritten, s, [s] {
                if (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 65536)
                    s->write(QByteArray(65536, '7'));
            });
            s->write(QByteArray(65536, '7'));
            break;
        case Mode::Trickle: {
            // indexOf finds the blank line and +4 skips it; with a 200-byte body at one byte per
            // 50 ms tick, the whole answer would take 10 s, past the 8000 ms bound the test
            // checks.
            const qsizetype bodyAt = response.indexOf("\r\n\r\n") + 4;
            s->write(response.left(bodyAt));
            auto* drip = new QTimer(s);
            // at is a per-socket copy advanced one byte per tick; the timer is a child of the
            // socket, so it goes away with it.
            connect(drip, &QTimer::timeout, s, [this, s, drip, at = bodyAt]() mutable {
                if (at < response.size())
                    s->write(response.mid(at++, 1));
                else
                    drip->stop();
            });
            drip->start(50);
            break;
        }
        case Mode::Delayed:
            QTimer::singleShot(delayMs, s, [this, s] {
                s->write(response);
                s->disconnectFromHost();
            });
            break;
        }
    }
    QTcpServer server_;
    QByteArray request_;
};

// Any status other than 200 is labelled Not Found; e.g. http(200, "2.1\r\n") carries
// Content-Length: 5, while withLength false leaves the body to end only when the server closes.
QByteArray http(int status, const QByteArray& body, bool withLength = true)
{
    QByteArray r = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Not Found")
                   + "\r\nContent-Type: text/plain\r\nConnection: close\r\n";
    if (withLength)
        r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return r + "\r\n" + body;
}

enum class Outcome { Latest, NewVersion, Failure };

const QString kFailure = QStringLiteral("Error checking for updates. Please go to http://www.halvexa.com/");
const QByteArray kOldFile = "1.0\r\n";

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fake = std::make_unique<FakePlatform>(dir.path());
        fake->platform.network = &network;
        // ctx is built after fake so its platform pointer is valid, and the network is replaced by
        // the real HttpNetwork so requests reach TestServer.
        ctx = AppContext{&fake->platform, &main, nullptr};
        // Every test starts with kOldFile on disk so failure cases can check it was left as it
        // was.
        writeLocal(kOldFile);
    }
    // The override lives in the process environment, so it is cleared after each test to keep it
    // from reaching the next.
    void TearDown() override { qunsetenv("KORVANE_UPDATE_URL"); }

    void pointAt(const QString& url) { qputenv("KORVANE_UPDATE_URL", url.toUtf8()); }
    QString localPath() const { return dir.path() + QStringLiteral("/Update.ini"); }
    void writeLocal(const QByteArray& b) { writeWhole(localPath(), b); }
    QByteArray readLocal() const { return readWhole(localPath()); }

    // Runs the check expecting `outcome`; for a new version, `published` is the
    // version the box must name.
    void runExpecting(Outcome outcome, const QString& published = {})
    {
        // Stays -1 unless the box callback runs; it records the klaun count at the moment the box
        // is answered, so 0 there means klaun ran only after the box closed.
        int klaunAtBox = -1;
        switch (outcome) {
        case Outcome::Latest:
            fake->dialogs.expectMessage(QStringLiteral("Congradulations! You have the latest version!"), QString(),
                                        Icon::None, Buttons::Ok, Answer::Ok);
            break;
        case Outcome::NewVersion:
            fake->dialogs.expectMessage(QStringLiteral("A new update is avalable! You have version 2.1 and version ")
                                            + published + QStringLiteral(" has been released!"),
                                        QStringLiteral("New Update Avaliable!"), Icon::Information, Buttons::Ok,
                                        Answer::Ok, [&] { klaunAtBox = main.klaunCalls; });
            break;
        case Outcome::Failure:
            fake->dialogs.expectMessage(kFailure, QStringLiteral("Error!"), Icon::Critical, Buttons::Ok, Answer::Ok);
            break;
        }
        // Expectations are set before the call and all checks after assume it has returned with
        // the box already answered.
        checkForUpdate(ctx, &owner);
        fake->dialogs.verifyAllUsed();
        // Whatever the outcome, the hourglass is shown once and the default pointer restored once,
        // in that order.
        EXPECT_EQ(fake->cursor.history, (QList<Cursor::Pointer>{Cursor::Hourglass, Cursor::Default}));
        EXPECT_EQ(main.klaunCalls, outcome == Outcome::NewVersion ? 1 : 0);
        if (outcome == Outcome::NewVersion)
            EXPECT_EQ(klaunAtBox, 0) << "klaun ran before the box was closed";
        // No case may open an address on the desktop, failure included.
        EXPECT_TRUE(fake->desktop.urls.isEmpty());
    }

    QTemporaryDir dir;
    std::unique_ptr<FakePlatform> fake;
    HttpNetwork network{400, 1500};
    FakeMainWindow main;
    AppContext ctx;
    QWidget owner;
};

struct ServedCase {
    const char* name;
    TestServer::Mode mode;
    QByteArray response;
    Outcome outcome;
    const char* published;  // for NewVersion
    bool complete;  // the whole answer arrived: Update.ini holds its body
};

// Makes gtest label a case by its name rather than dumping the struct's bytes.
void PrintTo(const ServedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ServedFile : public UpdateCheck, public ::testing::WithParamInterface<ServedCase> {};

TEST_P(ServedFile, ReportsTheOutcomeAndKeepsTheOldFileOnFailure)
{
    const ServedCase& c = GetParam();
    TestServer server;
    server.mode = c.mode;
    server.response = c.response;
    pointAt(server.url());

    QElapsedTimer clock;
    clock.start();
    runExpecting(c.outcome, QString::fromUtf8(c.published));
    // Exactly one request: a failed or slow answer is not asked for again.
    EXPECT_EQ(server.requests, 1);
    // A stalled transfer gives up at the bound, not after the network layer's own retries.
    EXPECT_LT(clock.elapsed(), 8000);

    // For complete cases the local file must equal the served body, e.g. "2.1\r\n" for Same;
    // incomplete cases ignore bodyAt and expect kOldFile.
    const qsizetype bodyAt = c.response.indexOf("\r\n\r\n") + 4;
    EXPECT_EQ(readLocal(), c.complete ? c.response.mid(bodyAt) : kOldFile);
}

// Five MiB of '2'; the cases using it expect failure and the old file kept, with or without a
// length.
const QByteArray kBig(5 * 1024 * 1024, '2');

// Only text before a comma, with spaces and quotes stripped, is compared with 2.1; any other
// value, even 2.0, 2.10 or "2.1 beta", is reported as a new version naming that text.
INSTANTIATE_TEST_SUITE_P(
    Answers, ServedFile,
    ::testing::Values(
        ServedCase{"Same", TestServer::Mode::Answer, http(200, "2.1\r\n"), Outcome::Latest, "", true},
        ServedCase{"SameBeforeComma", TestServer::Mode::Answer, http(200, "2.1,released 2009\r\n"), Outcome::Latest, "",
                   true},
        ServedCase{"SameQuotedAndPadded", TestServer::Mode::Answer, http(200, "  \"2.1\" , x\n"), Outcome::Latest, "",
                   true},
        ServedCase{"SameNoLineEnd", TestServer::Mode::Answer, http(200, "2.1"), Outcome::Latest, "", true},
        ServedCase{"Newer", TestServer::Mode::Answer, http(200, "2.2\r\n"), Outcome::NewVersion, "2.2", true},
        ServedCase{"Older", TestServer::Mode::Answer, http(200, "2.0\r\n"), Outcome::NewVersion, "2.0", true},
        ServedCase{"OtherNotation", TestServer::Mode::Answer, http(200, "2.10\r\n"), Outcome::NewVersion, "2.10", true},
        ServedCase{"TrailingText", TestServer::Mode::Answer, http(200, "2.1 beta\r\n"), Outcome::NewVersion, "2.1 beta",
                   true},
        ServedCase{"Empty", TestServer::Mode::Answer, http(200, ""), Outcome::Failure, "", true},
        ServedCase{"BlankFirstLine", TestServer::Mode::Answer, http(200, "\r\n2.1\r\n"), Outcome::Failure, "", true},
        ServedCase{"EmptyQuotes", TestServer::Mode::Answer, http(200, "\"\",2.1\r\n"), Outcome::Failure, "", true},
        ServedCase{"Binary", TestServer::Mode::Answer, http(200, QByteArray("\x00\x01\xff\xfe\x02", 5)),
                   Outcome::Failure, "", true},
        ServedCase{"NotFound", TestServer::Mode::Answer, http(404, "2.1\r\n"), Outcome::Failure, "", false},
        ServedCase{"NeverAnswers", TestServer::Mode::Silent, {}, Outcome::Failure, "", false},
        ServedCase{"StallsMidBody", TestServer::Mode::StallAfter,
                   "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n2.2\r\n", Outcome::Failure, "", false},
        ServedCase{"Trickles", TestServer::Mode::Trickle, http(200, QByteArray(200, '2')), Outcome::Failure, "", false},
        ServedCase{"SeveralMegabytes", TestServer::Mode::Answer, http(200, kBig), Outcome::Failure, "", false},
        ServedCase{"SeveralMegabytesNoLength", TestServer::Mode::Answer, http(200, kBig, false), Outcome::Failure, "",
                   false},
        ServedCase{"Endless", TestServer::Mode::Endless, {}, Outcome::Failure, "", false}),
    [](const ::testing::TestParamInfo<ServedCase>& i) { return std::string(i.param.name); });

// The probe listens and is closed at the end of the block, so the port was free and nothing
// accepts there, giving a refused connection.
TEST_F(UpdateCheck, RefusedConnectionIsAFailure)
{
    quint16 port;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    pointAt(QStringLiteral("http://127.0.0.1:%1/files/Update.ini").arg(port));
    runExpecting(Outcome::Failure);
    EXPECT_EQ(readLocal(), kOldFile);
}

TEST_F(UpdateCheck, UnwritableProgramFolderIsAFailure)
{
    TestServer server;
    server.response = http(200, "2.1\r\n");
    pointAt(server.url());
    // The program folder does not exist, so storing the download fails although the server answers
    // normally.
    fake->platform.programFolder = dir.path() + QStringLiteral("/missing");
    runExpecting(Outcome::Failure);
}

// Without the test override the maker's file is asked for, into the program folder under its own name.
TEST_F(UpdateCheck, FetchesTheMakersVersionFileIntoTheProgramFolder)
{
    // With the override cleared, the built-in address is used; the fake network records each
    // (address, target) pair it is asked for.
    qunsetenv("KORVANE_UPDATE_URL");
    const QString published = QStringLiteral("http://www.halvexa.com/files/Update.ini");
    fake->network.files.insert(published, "2.2\r\n");
    fake->platform.network = &fake->network;
    runExpecting(Outcome::NewVersion, QStringLiteral("2.2"));
    EXPECT_EQ(fake->network.requests, (QList<QPair<QString, QString>>{{published, localPath()}}));
    EXPECT_EQ(readLocal(), QByteArray("2.2\r\n"));
}

// The server answers after 300 ms, so the timer below fires while the download is still pending.
TEST_F(UpdateCheck, InputIsHeldOffWhileDownloadingAndBackAfterwards)
{
    TestServer server;
    server.mode = TestServer::Mode::Delayed;
    server.delayMs = 300;
    server.response = http(200, "2.1\r\n");
    pointAt(server.url());

    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Download Wizard"), &window);
    window.show();
    QSignalSpy clicks(button, &QPushButton::clicked);
    bool stillShown = false;
    // A click, a key press and a close request are sent at 50 ms; none may reach the window, so
    // the spy stays at 0 and the window stays visible.
    QTimer::singleShot(50, &window, [&] {
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        window.close();
        stillShown = window.isVisible();
    });
    runExpecting(Outcome::Latest);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_TRUE(stillShown);

    // Once the check has returned, clicks reach the button again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

}  // namespace

// The program's downloads come from the module in its folder, loaded at the first one.
TEST(LoadedNetwork, DownloadsThroughTheModuleInTheProgramFolder)
{
    TestServer server;
    server.response = http(200, "[Version]\r\nMajor=2\r\n");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Update.ini"));
    // downloadToFile returns 0 on success, and the file then holds exactly the served body.
    LoadedNetwork network(QStringLiteral(KORVANE_PROGRAM_DIR));
    EXPECT_EQ(network.downloadToFile(server.url(), target), 0);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Version]\r\nMajor=2\r\n"));
}

TEST(LoadedNetwork, WithoutTheModuleEveryDownloadFailsAndLeavesTheFileAlone)
{
    TestServer server;
    server.response = http(200, "new");
    QTemporaryDir dir, emptyProgramFolder;
    const QString target = dir.filePath(QStringLiteral("Update.ini"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Two attempts, so failure is shown on every call and not only the first; the server never
    // sees a request and the old contents stay.
    LoadedNetwork network(emptyProgramFolder.path());
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_NE(network.downloadToFile(server.url(), target), 0) << attempt;
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_EQ(server.requests, 0);
}
