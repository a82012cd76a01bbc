#pragma once
#include <QAccessible>
#include <QStringList>
#include <QWidget>
#include <functional>

// What a screen reader walking a window from its top would announce: the object
// names of the parts reported showing, depth first, skipping what is reported
// invisible together with everything below it. Parts without an object name are
// walked through but not listed.
inline QStringList announced(QWidget* window)
{
    QStringList out;
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* c = node->child(i);
            if (!c || c->state().invisible)
                continue;
            if (c->object() && !c->object()->objectName().isEmpty())
                out << c->object()->objectName();
            walk(c);
        }
    };
    if (QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window))
        walk(top);
    return out;
}

// The accessible part of a control, found by its object name.
inline QAccessibleInterface* accessibleOf(QWidget* window, const char* name)
{
    auto* w = window->findChild<QWidget*>(QLatin1String(name));
    return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}
