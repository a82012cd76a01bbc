#include "transfer/copylistmodel.h"

#include "platform/letterpath.h"
#include "platform/volumes.h"
#include "transfer/listsummary.h"

#include <QFileInfo>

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
    entries_.append({letter, native, size});
    total_ += toFixed(size);
    emit added(count() - 1);
    return {AddOutcome::Added, letter};
}

bool CopyListModel::erase(int row)
{
    if (row < 0 || row >= count())
        return false;
    total_ -= toFixed(entries_.at(row).size);
    entries_.removeAt(row);
    emit erased(row);
    updateSummary();
    return true;
}

void CopyListModel::clear()
{
    entries_.clear();
    total_ = 0;
    sizeText_.clear();
    summary_ = QStringLiteral("No files");
    emit cleared();
    emit summaryChanged(summary_);
}

void CopyListModel::updateSummary()
{
    const ListSummaryText s = listSummary(count(), total_);
    sizeText_ = s.sizeText;
    summary_ = s.summary;
    emit summaryChanged(summary_);
}
