#pragma once
#include <QApplication>
#include <QTimer>
#include <functional>

// Answers the next modal window of type T once it shows, from the window's own events,
// as a person would; the watch ends with this object.
template <typename T>
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(T*)> answer) : answer_(std::move(answer))
    {
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible())
                return;
            poll_.stop();
            answer_(modal);
        });
        poll_.start();
    }

private:
    std::function<void(T*)> answer_;
    QTimer poll_;
};
