/*
 * Keeps page frames in the order they were added. The last added frame that is not hidden is the
 * current page, and only that frame is enabled. Both show and hide call update. The event filter
 * also catches frames shown or hidden directly, so the enabled state follows visibility either
 * way.
 */
#include "app/pagestack_ui.h"

#include "app/accessiblelayer_ui.h"

#include <QEvent>

void PageStack::add(QWidget* frame)
{
    frames_.append(frame);
    makeAccessibleLayer(frame);
    frame->installEventFilter(this);
    frame->raise();
    update();
}

void PageStack::show(QWidget* frame)
{
    frame->setVisible(true);
    update();
}

void PageStack::hide(QWidget* frame)
{
    frame->setVisible(false);
    update();
}

QWidget* PageStack::current() const
{
    // Walking from the back finds the most recently added visible frame, skipping null entries.
    for (auto it = frames_.crbegin(); it != frames_.crend(); ++it)
        if (*it && !(*it)->isHidden())
            return *it;
    return nullptr;
}

bool PageStack::eventFilter(QObject* watched, QEvent* event)
{
    // These events arrive whenever a frame's own visibility changes, including calls that bypass
    // show and hide here.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        update();
    return QObject::eventFilter(watched, event);
}

void PageStack::update()
{
    QWidget* top = current();
    for (const auto& f : frames_) {
        if (!f)
            continue;
        // A covered page must not take keys or clicks: nothing may start underneath.
        const bool wasTop = f->isEnabled();
        f->setEnabled(f == top);
        // Nor may a screen reader walk it.
        if (wasTop != (f == top)) {
            // Only a frame whose enabled state flipped raises an accessibility state-change event,
            // which flags the invisible state as changed.
            QAccessible::State changed;
            changed.invisible = true;
            QAccessibleStateChangeEvent e(f.data(), changed);
            QAccessible::updateAccessibility(&e);
        }
    }
}
