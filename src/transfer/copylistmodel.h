#pragma once
#include "devices/fixedbytes.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

class QFileInfo;
class Volumes;

// The copy list of both copy wizards: the files to copy, in the order added, with
// their running total and the summary shown under them. Repeats are allowed and
// there is no entry limit.
//
// Each entry keeps the size counted when it was added, so erasing it takes off
// exactly what it put on, however the file has changed since. The summary and size
// text are what was last shown: an add of many files brings them up to date once,
// with updateSummary(), not per file.
//
// One row per entry; a row's display text is its letter form as it may be shown
// (shownText), so a view over the model is the list itself.
//
// The current row is the entry a view shows as current: the one the user picked, or
// the one a copy run is copying. It follows its entry when rows before it go, and is
// none (-1) once its entry is erased or the list cleared.
class CopyListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        QString letter;  // letter form, as listed
        QString native;  // the file to copy
        qint64 size = 0;  // bytes, as counted when added
    };

    enum class AddOutcome {
        Added,
        NotAFile,  // or its size cannot be read: left out without a word
        NoLetterForm,  // its name holds a '\'
        LeadsOffDrive,  // a link or a mount on a removable drive leads off it
    };
    struct AddResult {
        AddOutcome outcome = AddOutcome::NotAFile;
        QString letter;  // empty for NotAFile and NoLetterForm
    };

    explicit CopyListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Appends the file at native (info: what was read of it, its size included) unless
    // it is no file, has no letter form, or leads off the removable drive it lies on.
    // Adds to the total, not to the summary.
    AddResult add(const QFileInfo& info, const QString& native, Volumes& volumes);
    // The same for a file known to be one, of size bytes as read when it was listed.
    AddResult add(const QString& native, qint64 size, Volumes& volumes);

    // Removes entry row and subtracts its counted size, then shows the summary anew.
    // False, with nothing changed, when there is no such row.
    bool erase(int row);

    // No entries, a zero total, the summary "No files" and no size text.
    void clear();

    // The summary and size text of the entries as they are now.
    void updateSummary();

    int count() const { return int(entries_.size()); }
    const Entry& at(int row) const { return entries_.at(row); }
    const QList<Entry>& entries() const { return entries_; }
    FixedBytes totalBytes() const { return total_; }
    QString summaryText() const { return summary_; }  // empty until the first clear or update
    QString sizeText() const { return sizeText_; }  // empty after a clear

    int currentRow() const { return current_; }
    // Any row outside the list means none.
    void setCurrentRow(int row);

signals:
    void summaryChanged(const QString& summary);
    void currentRowChanged(int row);

private:
    QList<Entry> entries_;
    FixedBytes total_ = 0;
    QString summary_;
    QString sizeText_;
    int current_ = -1;
};
