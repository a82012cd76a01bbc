#include "transfer/copylistmodel.h"

#include "app/showntext.h"
#include "platform/letterpath.h"
#include "platform/volumes.h"
#include "transfer/listsummary.h"

#include <QFileInfo>

int CopyListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant CopyListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return shownText(entries_.at(index.row()).letter);
}

CopyListModel::AddResult CopyListModel::add(const QFileInfo& info, const QString& native, Volumes& volumes)
{
    // A file whose size cannot be read is left out, so the total never counts a guess.
    if (!info.isFile())
        return {AddOutcome::NotAFile, {}};
    return add(native, info.size(), volumes);
}

CopyListModel::AddResult CopyListModel::add(const QString& native, qint64 size, Volumes& volumes)
{
    const QString letter = volumes.toLetter(native);
    if (letter.isEmpty())
        return {AddOutcome::NoLetterForm, {}};
    // Whatever is on a stick was put there by someone else: a link on it may lead anywhere.
    if (volumes.leadsOffDrive(LetterPath(letter).rootText(), native))
        return {AddOutcome::LeadsOffDrive, letter};
    beginInsertRows({}, count(), count());
    entries_.append({letter, native, size});
    total_ += toFixed(size);
    endInsertRows();
    return {AddOutcome::Added, letter};
}

bool CopyListModel::erase(int row)
{
    if (row < 0 || row >= count())
        return false;
    beginRemoveRows({}, row, row);
    // A view told of the removal may have moved its current row off it just now, in the
    // old numbering: this is the row listeners last heard of.
    const int heard = current_;
    total_ -= toFixed(entries_.at(row).size);
    entries_.removeAt(row);
    current_ = current_ == row ? -1 : current_ > row ? current_ - 1 : current_;
    endRemoveRows();
    if (current_ != heard)
        emit currentRowChanged(current_);
    updateSummary();
    return true;
}

void CopyListModel::setCurrentRow(int row)
{
    if (row < 0 || row >= count())
        row = -1;
    if (row == current_)
        return;
    current_ = row;
    emit currentRowChanged(row);
}

void CopyListModel::clear()
{
    beginResetModel();
    entries_.clear();
    total_ = 0;
    endResetModel();
    setCurrentRow(-1);
    sizeText_.clear();
    summary_ = QStringLiteral("No files");
    emit summaryChanged(summary_);
}

void CopyListModel::updateSummary()
{
    const ListSummaryText s = listSummary(count(), total_);
    sizeText_ = s.sizeText;
    summary_ = s.summary;
    emit summaryChanged(summary_);
}
