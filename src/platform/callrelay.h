#pragma once
#include <QObject>
#include <functional>

// Runs calls posted from any thread on the thread this object lives in, from its event
// loop, in the order they were posted; a call still queued when the relay goes is dropped.
// A call, and whatever it holds, is destroyed on the relay's thread, never the poster's.
class CallRelay : public QObject {
public:
    void post(std::function<void()> call);

protected:
    bool event(QEvent* e) override;
};
