/*
 * Collects, by reason, the names of files refused when added to the copy list. Each non-empty list
 * becomes one message text: a heading followed by up to ten names.
 */
#include "transfer/addrefusals.h"

#include "app/showntext.h"

namespace {
// A box stays short enough to read, however many files were refused.
constexpr int kShownRefusals = 10;

// A heading and the first few names, one a line, each shown as what it holds.
QString refusalText(QString text, const QStringList& names)
{
    // Names past the tenth are counted, not shown, so 13 names give ten lines and then "(and 3
    // more)".
    for (int i = 0; i < names.size() && i < kShownRefusals; ++i)
        text += QLatin1Char('\n') + shownText(names.at(i));
    if (names.size() > kShownRefusals)
        text += QStringLiteral("\n(and ") + QString::number(names.size() - kShownRefusals) + QStringLiteral(" more)");
    return text;
}
}  // namespace

void AddRefusals::note(const CopyListModel::AddResult& result, const QString& nameIfNoLetterForm)
{
    switch (result.outcome) {
    // A refusal with no letter form records the caller's name, and one leading off the drive
    // records the result's letter; Added and NotAFile change nothing.
    case CopyListModel::AddOutcome::NoLetterForm: backslash << nameIfNoLetterForm; break;
    case CopyListModel::AddOutcome::LeadsOffDrive: leadOff << result.letter; break;
    case CopyListModel::AddOutcome::Added:
    case CopyListModel::AddOutcome::NotAFile: break;
    }
}

QStringList AddRefusals::messages() const
{
    // Messages come out in this fixed order, one for each kind that has names.
    const std::pair<const QStringList&, QString> kinds[] = {
        {backslash, QStringLiteral("These files cannot be added because their names hold a backslash (\\):")},
        {leadOff, QStringLiteral("These files cannot be added because they lead off the drive (a link, or "
                                 "another drive inside it):")},
        {unreadable, QStringLiteral("These files cannot be added because their names are not valid text "
                                    "(the unreadable part shows as \uFFFD):")},
    };
    QStringList out;
    for (const auto& [names, heading] : kinds)
        if (!names.isEmpty())
            out << refusalText(heading, names);
    return out;
}

QString otherDriveRefusalText(const QString& onlyRoot, const QStringList& letters)
{
    // The same limit of ten lines applies to the drive letters refused for lying outside the one
    // allowed drive.
    return refusalText(QStringLiteral("Only files on drive ") + onlyRoot
                           + QStringLiteral(" can be added here. These were not added:"),
                       letters);
}
