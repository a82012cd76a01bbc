#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

// The child of `parent` with this objectName; a test that looks for one that is not
// there fails, and gets null.
template <typename T = QWidget>
T* childOf(const QObject* parent, const char* name)
{
    T* found = parent ? parent->findChild<T*>(QLatin1String(name)) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Deletes what deleteLater() left, as the event loop would on its way round.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
