/*
 * Plain helpers for a copy run: file and overall percentages, destination paths, numbered names,
 * and the text of the end-of-run report. They also include the progress routine that passes a
 * file's percentage to a CopyRunView. Each list in the report box shows at most kReportedNames
 * names. runReport() puts every list in full into details only when some list is longer than that.
 */
#include "transfer/modcopy.h"

#include "app/showntext.h"
#include "platform/letterpath.h"
#include "transfer/copyrunview.h"

namespace {
// The number of names per list in the box text; any more are counted as "(and N more)".
constexpr int kReportedNames = 5;
}

int CopyPercent(uint64_t totalSize, uint64_t transferred)
{
    if (totalSize == 0)
        return 100;
    if (transferred >= totalSize)
        return 100;
    // Exact for any size: no product that could overflow 64 bits.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(transferred) * 100u;
    return int(scaled / totalSize);
}

int OverallPercent(int done, int total)
{
    if (total <= 0)
        return 0;
    // The result is truncated toward zero, so 2 of 3 gives 66, not 67.
    const float value = float(done) * 100.0f / float(total);
    return int(value);
}

QString destinationFor(const QString& folder, const QString& sourceEntry)
{
    return LetterPath::join(folder, LetterPath::fileNameOf(sourceEntry));
}

namespace {
QString failedHeading(int n)
{
    return n == 1 ? QStringLiteral("1 file could not be copied:")
                  : QString::number(n) + QStringLiteral(" files could not be copied:");
}

QString failedLine(const CopyFailure& f)
{
    return shownText(f.entry) + QStringLiteral(": ") + f.reason;
}

QString renamedHeading(int n)
{
    return n == 1
               ? QStringLiteral("1 file was copied under another name, as the drive does not allow its own:")
               : QString::number(n)
                     + QStringLiteral(" files were copied under other names, as the drive does not allow their own:");
}

QString renamedLine(const RenamedFile& r)
{
    return shownText(r.entry) + QStringLiteral(" as ") + shownText(r.storedName);
}

// heading, then a line for each item; past most of them, how many more there are.
template <typename T, typename Line>
QString listed(const QString& heading, const QList<T>& items, Line line, qsizetype most = -1)
{
    // A negative most lists every item.
    const qsizetype shown = most < 0 ? items.size() : qMin(items.size(), most);
    QString text = heading;
    for (qsizetype i = 0; i < shown; ++i)
        text += QLatin1Char('\n') + line(items.at(i));
    // For example, 8 failures with most = 5 give five lines and then "(and 3 more)".
    if (shown < items.size())
        text += QStringLiteral("\n(and ") + QString::number(items.size() - shown) + QStringLiteral(" more)");
    return text;
}
}  // namespace

QString copyErrorText(const QList<CopyFailure>& failures, const QString& stoppedBecause)
{
    QString text = QStringLiteral("Copy Error - ");
    const int n = int(failures.size());
    if (n > 0)
        text += listed(failedHeading(n), failures, failedLine, kReportedNames);
    if (!stoppedBecause.isEmpty())
        text += (n > 0 ? QStringLiteral("\n") : QString()) + QStringLiteral("The copy stopped: ") + stoppedBecause;
    return text;
}

RunReport runReport(const QList<CopyFailure>& failures, const QString& stoppedBecause, const QList<RenamedFile>& renamed)
{
    RunReport report;
    // Either a failed file or a stop reason makes this the error box.
    report.failed = !failures.isEmpty() || !stoppedBecause.isEmpty();
    if (report.failed) {
        // With only a stop reason and no failures, the title is "0".
        report.title = QString::number(failures.isEmpty() ? 0 : failures.last().error);
        report.text = copyErrorText(failures, stoppedBecause);
    }
    if (!renamed.isEmpty()) {
        const QString heading = renamedHeading(int(renamed.size()));
        // A blank line separates the renamed list from any error text above it.
        report.text += (report.text.isEmpty() ? QString() : QStringLiteral("\n\n"))
                       + listed(heading, renamed, renamedLine, kReportedNames);
    }
    // Details are written only when some list was cut short; then both lists are written with no
    // limit.
    if (failures.size() > kReportedNames || renamed.size() > kReportedNames) {
        QStringList parts;
        if (!failures.isEmpty())
            parts << listed(failedHeading(int(failures.size())), failures, failedLine);
        if (!renamed.isEmpty())
            parts << listed(renamedHeading(int(renamed.size())), renamed, renamedLine);
        report.details = parts.join(QStringLiteral("\n\n"));
    }
    return report;
}

QString numberedName(const QString& name, int n)
{
    // dot > 0 keeps a leading dot with the name: ".cfg" becomes ".cfg (2)", and "a.b.mp3" becomes
    // "a.b (2).mp3".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype at = dot > 0 ? dot : name.size();
    return name.left(at) + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + name.mid(at);
}

int CopyProgress(uint64_t totalSize, uint64_t transferred, CopyRunView* view)
{
    if (view)
        view->setCurrentPercent(CopyPercent(totalSize, transferred));
    // The return value is 0 whether or not a view was given.
    return 0;
}
