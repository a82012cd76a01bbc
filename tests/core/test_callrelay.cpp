/*
 * Tests CallRelay, which takes calls posted from any thread and runs them later on the thread that
 * owns it, here the application's, when posted events are delivered. One test checks that calls
 * wait for delivery and then run in posting order on that thread; the other checks that what a
 * call captures is released there, whether it ran or was dropped with the relay.
 */
#include "platform/callrelay.h"

#include <QCoreApplication>
#include <QList>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

QThread* appThread()
{
    return QCoreApplication::instance()->thread();
}

TEST(CallRelay, CallsPostedFromAnotherThreadRunOnTheRelaysThreadInOrder)
{
    CallRelay relay;
    QList<int> order;
    QList<QThread*> ranOn;
    std::thread poster([&] {
        for (int i = 0; i < 200; ++i)
            relay.post([&order, &ranOn, i] {
                order.append(i);
                ranOn.append(QThread::currentThread());
            });
    });
    poster.join();
    EXPECT_TRUE(order.isEmpty()) << "a call waits for the relay's event loop";
    // Delivers the queued calls on this thread, the only point at which they may run.
    QCoreApplication::sendPostedEvents();
    QList<int> expected;
    for (int i = 0; i < 200; ++i)
        expected.append(i);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(ranOn, QList<QThread*>(200, appThread()));
}

// What a call holds (the copier's jobs, its own this) is released by the relay's thread,
// whether the call ran or was dropped because the relay went first.
TEST(CallRelay, ACallAndWhatItHoldsAreReleasedOnTheRelaysThread)
{
    struct Case {
        const char* what;
        bool relayGoesFirst;
    } cases[] = {
        {"after it ran", false},
        {"dropped unrun", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto relay = std::make_unique<CallRelay>();
        bool ran = false;
        QThread* releasedOn = nullptr;
        std::thread poster([&] {
            std::shared_ptr<int> held(new int(0), [&releasedOn](int* p) {
                delete p;
                releasedOn = QThread::currentThread();
            });
            relay->post([held = std::move(held), &ran] { ran = *held == 0; });
        });
        poster.join();
        EXPECT_EQ(releasedOn, nullptr) << "released before it was handled";
        // Destroying the relay before delivery must drop the call unrun, yet still release its
        // capture here.
        if (c.relayGoesFirst)
            relay.reset();
        QCoreApplication::sendPostedEvents();
        relay.reset();
        EXPECT_EQ(ran, !c.relayGoesFirst);
        EXPECT_EQ(releasedOn, appThread());
    }
}

}  // namespace
