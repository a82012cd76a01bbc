/*
 * Gives widgets marked as layers an accessibility interface that hides a layer covered by a later
 * opaque sibling and adds a press action to clicking roles. makeAccessibleLayer tags the widget
 * with two dynamic properties and installs layerFactory once, and the factory builds a
 * LayerAccessible only for tagged widgets. Coverage is not stored: state, child and action queries
 * each recompute it from the current geometry and visibility.
 */
#include "app/accessiblelayer_ui.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMetaMethod>

namespace {

const char* const kLayer = "kvAccessibleLayer";
// Holds the role as an int; NoRole means the role is derived from the kind of widget.
const char* const kRole = "kvAccessibleRole";

// Both geometries are in the shared parent's coordinates, so containment means the sibling's
// filled background hides all of the widget.
bool coversIt(const QWidget* sibling, const QWidget* widget)
{
    return !sibling->isWindow() && !sibling->isHidden() && sibling->autoFillBackground()
           && sibling->geometry().contains(widget->geometry());
}

class LayerAccessible : public QAccessibleWidget {
public:
    explicit LayerAccessible(QWidget* w) : QAccessibleWidget(w, roleOf(w)) {}

    // QLabel is a QFrame, so labels must be tested before the QFrame case or they would report
    // Border; a label with empty text reports Graphic.
    static QAccessible::Role roleOf(QWidget* w)
    {
        const int set = w->property(kRole).toInt();
        if (set != QAccessible::NoRole)
            return QAccessible::Role(set);
        if (qobject_cast<QGroupBox*>(w))
            return QAccessible::Grouping;
        if (qobject_cast<QAbstractButton*>(w))
            return QAccessible::Button;
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text().isEmpty() ? QAccessible::Graphic : QAccessible::StaticText;
        if (qobject_cast<QFrame*>(w))
            return QAccessible::Border;
        return QAccessible::Client;
    }

    bool covered() const { return coveredBySibling(widget()); }

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        // Only an empty Name falls back to the control's own title or text.
        if (t == QAccessible::Name && s.isEmpty()) {
            if (auto* g = qobject_cast<QGroupBox*>(widget()))
                s = g->title();
            else if (auto* b = qobject_cast<QAbstractButton*>(widget()))
                s = b->text();
            else if (auto* l = qobject_cast<QLabel*>(widget()))
                s = l->text();
        }
        return s;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (covered())
            s.invisible = true;
        return s;
    }

    // With the layer covered, child() returns nullptr and indexOfChild() -1, matching a count of
    // zero.
    int childCount() const override { return covered() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        return covered() ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* c) const override
    {
        return covered() ? -1 : QAccessibleWidget::indexOfChild(c);
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // The press action comes first in the list when offered.
        if (clickable())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& name) override
    {
        // Any other action, or press on a control that cannot be clicked now, goes to the base
        // class.
        if (name != pressAction() || !clickable()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (auto* b = qobject_cast<QAbstractButton*>(widget())) {
            b->click();
            return;
        }
        // Invoking the Click signal by name emits it.
        QMetaObject::invokeMethod(widget(), "Click");
    }

private:
    // Clickable means not covered, enabled, with a Button or Link role, and either a real button
    // or a widget declaring a Click() signal.
    bool clickable() const
    {
        const QAccessible::Role r = role();
        if (covered() || !widget()->isEnabled() || (r != QAccessible::Button && r != QAccessible::Link))
            return false;
        return qobject_cast<QAbstractButton*>(widget()) || widget()->metaObject()->indexOfSignal("Click()") >= 0;
    }
};

QAccessibleInterface* layerFactory(const QString&, QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    // Untagged objects get nullptr, leaving them to Qt's other interfaces.
    return w && w->property(kLayer).toBool() ? new LayerAccessible(w) : nullptr;
}

}  // namespace

bool coveredBySibling(const QWidget* widget)
{
    // A widget that is not a window has a parent widget, so parentWidget() is non-null inside the
    // loop.
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QObjectList& siblings = w->parentWidget()->children();
        // Children are kept bottom to top: only the ones after w can cover it.
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i > 0 && i < siblings.size(); ++i) {
            const auto* s = qobject_cast<const QWidget*>(siblings.at(i));
            if (s && coversIt(s, w))
                return true;
        }
    }
    return false;
}

void makeAccessibleLayer(QWidget* widget, QAccessible::Role role)
{
    // The factory is installed on the first call only.
    static const bool installed = (QAccessible::installFactory(layerFactory), true);
    Q_UNUSED(installed);
    widget->setProperty(kLayer, true);
    widget->setProperty(kRole, int(role));
    // An interface made before this point would be the plain one: let the factory make it again.
    if (QAccessibleInterface* cached = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}
