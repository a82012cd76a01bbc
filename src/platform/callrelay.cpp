#include "platform/callrelay.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define KV_TSAN_THREADS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#include <sanitizer/tsan_interface.h>
#define KV_TSAN_THREADS 1
#endif
#endif

// Why a posted event and not QMetaObject::invokeMethod: a queued functor is freed by
// whichever thread drops the last of Qt's references to it, often the poster's after the
// call has run. Qt is not built with ThreadSanitizer, so that order is invisible to it
// and every such free would be reported. Posted events are always deleted by the
// receiving thread.
namespace {

QEvent::Type callType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

struct CallEvent : QEvent {
    explicit CallEvent(std::function<void()> c) : QEvent(callType()), call(std::move(c)) {}
    std::function<void()> call;
};

}  // namespace

void CallRelay::post(std::function<void()> call)
{
    auto* e = new CallEvent(std::move(call));
#ifdef KV_TSAN_THREADS
    // Qt's queue orders the post before the call; say so where Qt cannot.
    __tsan_release(e);
#endif
    QCoreApplication::postEvent(this, e);
}

bool CallRelay::event(QEvent* e)
{
#ifdef KV_TSAN_THREADS
    // Before the event is read at all: it was made on the posting thread.
    __tsan_acquire(e);
#endif
    if (e->type() != callType())
        return QObject::event(e);
    static_cast<CallEvent*>(e)->call();
    return true;
}
