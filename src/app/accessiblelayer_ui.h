#pragma once
#include <QAccessible>

class QWidget;

// What a screen reader is told about a layer of a window: a page frame, or a
// control of a window whose parts cover one another (the intro over the menu).
// A layer covered by a later visible, opaque sibling that holds its whole area is
// reported invisible and without children, so only what is on top is announced.
// A layer with a clicking role (Button, Link) offers the press action, which does
// what a click does (its clicked() or Click() signal).
// role: the role to report; NoRole keeps the one its kind of control has.
void makeAccessibleLayer(QWidget* widget, QAccessible::Role role = QAccessible::NoRole);

// True when a later visible, opaque sibling of widget (or of one of its ancestors
// inside its window) holds its whole area.
bool coveredBySibling(const QWidget* widget);
