#include "transfer/modcopy.h"

#include "app/letterpath.h"
#include "app/showntext.h"
#include "transfer/copyrun.h"

namespace {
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
    const float value = float(done) * 100.0f / float(total);
    return int(value);
}

QString destinationFor(const QString& folder, const QString& sourceEntry)
{
    return letterPathJoin(folder, sourceEntry.section(QLatin1Char('\\'), -1));
}

QString copyErrorText(const QList<CopyFailure>& failures, const QString& stoppedBecause)
{
    QString text = QStringLiteral("Copy Error - ");
    const int n = int(failures.size());
    if (n > 0)
        text += n == 1 ? QStringLiteral("1 file could not be copied:")
                       : QString::number(n) + QStringLiteral(" files could not be copied:");
    for (int i = 0; i < n && i < kReportedNames; ++i)
        text += QLatin1Char('\n') + shownText(failures.at(i).entry) + QStringLiteral(": ") + failures.at(i).reason;
    if (n > kReportedNames)
        text += QStringLiteral("\n(and ") + QString::number(n - kReportedNames) + QStringLiteral(" more)");
    if (!stoppedBecause.isEmpty())
        text += (n > 0 ? QStringLiteral("\n") : QString()) + QStringLiteral("The copy stopped: ") + stoppedBecause;
    return text;
}

int CopyProgress(uint64_t totalSize, uint64_t transferred, CopyRunView* view)
{
    if (view)
        view->setCurrentPercent(CopyPercent(totalSize, transferred));
    return 0;
}
