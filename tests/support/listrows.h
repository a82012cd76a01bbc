#pragma once
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QStringList>

// A list view read as a person reads it: the rows' texts as shown, and the row that is
// current. Works for any view over a one-column model.

inline int rowCount(const QAbstractItemView* view)
{
    return view && view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
}

inline QModelIndex rowIndex(const QAbstractItemView* view, int row)
{
    return view->model()->index(row, 0, view->rootIndex());
}

inline QString rowText(const QAbstractItemView* view, int row)
{
    return rowIndex(view, row).data().toString();
}

inline QStringList rowsOf(const QAbstractItemView* view)
{
    QStringList rows;
    for (int r = 0; r < rowCount(view); ++r)
        rows << rowText(view, r);
    return rows;
}

// -1 when no row is current.
inline int currentRow(const QAbstractItemView* view)
{
    return view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}

// Makes row current (and, in a single-selection view, the one selected); -1 for none.
inline void setCurrentRow(QAbstractItemView* view, int row)
{
    view->setCurrentIndex(row < 0 ? QModelIndex() : rowIndex(view, row));
}

// Where a click lands on row.
inline QPoint rowCentre(const QAbstractItemView* view, int row)
{
    return view->visualRect(rowIndex(view, row)).center();
}
