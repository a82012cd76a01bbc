#pragma once
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

// A button with its design name, caption and tooltip, at its place on the page.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QString& tooltip,
                        const QRect& geometry);

// A tooltip that shows text as it is: Qt takes a tooltip that looks like markup for
// markup, so outside data ("<h1>..." in a name) is handed over escaped.
QString plainToolTip(const QString& text);
