/*
 * Helpers for page widgets: a named, positioned push button owned by its parent, and a tooltip
 * that Qt will not read as markup.
 */
#include "app/pagecontrols_ui.h"

#include <QPushButton>
#include <QTextDocument>

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text, const QString& tooltip,
                        const QRect& geometry)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(tooltip);
    b->setGeometry(geometry);
    return b;
}

QString plainToolTip(const QString& text)
{
    // Text that Qt would not treat as rich text passes through unchanged; text that might be is
    // escaped into HTML with no wrapping.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text;
}
