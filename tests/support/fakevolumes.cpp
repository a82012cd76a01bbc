/*
 * Fakes drives as a table from upper-case letter to Drive, each one mapped onto a folder of the
 * real file system. Queries take a root such as "E:\", find the drive by the letter before the
 * colon and answer from its fields; toNative and toLetter convert between letter paths and folder
 * paths. Ejecting is deferred: ejectWork returns work that sleeps and then sets a flag, and
 * applyEjects removes each flagged drive before lookups. Drive C exists from construction.
 */
#include "support/fakevolumes.h"

#include "platform/fsrules.h"
#include "platform/linux/volumes/pathbeneath.h"

#include <QDir>
#include <QThread>
#include <QFile>

FakeVolumes::FakeVolumes()
{
    // C starts as a fixed drive over the root folder with 100 GiB total and 50 GiB available.
    Drive c;
    c.type = Fixed;
    c.folder = QStringLiteral("/");
    setCapacity(c, 100ull << 30, 50ull << 30);
    drives_.insert(QLatin1Char('C'), c);
}

void FakeVolumes::setCapacity(Drive& d, uint64_t total, uint64_t available, uint64_t totalFree)
{
    // A free total below the available bytes is raised to them, so free space never counts less
    // than what is available.
    if (totalFree < available)
        totalFree = available;
    d.space = {available, total, totalFree};
    // Clusters are 8 sectors of 512 bytes, 4096 bytes, so counts are bytes divided by 4096 and
    // rounded down: 10000 bytes give 2.
    d.clusters.sectorsPerCluster = 8;
    d.clusters.bytesPerSector = 512;
    d.clusters.totalClusters = total / 4096;
    d.clusters.freeClusters = available / 4096;
}

FakeVolumes::Drive& FakeVolumes::add(QChar letter, const Drive& drive)
{
    // Letters are stored upper case; adding a letter again replaces its drive.
    return drives_[letter.toUpper()] = drive;
}

FakeVolumes::Drive& FakeVolumes::add(QChar letter, DriveType type, const QString& folder, const QString& label,
                                     uint64_t total, uint64_t available)
{
    Drive d;
    d.type = type;
    d.folder = folder;
    d.label = label;
    setCapacity(d, total, available);
    return add(letter, d);
}

void FakeVolumes::remove(QChar letter)
{
    drives_.remove(letter.toUpper());
}

FakeVolumes::Drive* FakeVolumes::drive(QChar letter)
{
    auto it = drives_.find(letter.toUpper());
    return it == drives_.end() ? nullptr : &it.value();
}

FakeVolumes::Drive* FakeVolumes::forRoot(const QString& root)
{
    applyEjects();
    // Only the first character of a root whose second is a colon is used, so "e:\any" finds E.
    if (root.size() < 2 || root.at(1) != QLatin1Char(':'))
        return nullptr;
    return drive(root.at(0));
}

uint32_t FakeVolumes::logicalDrives()
{
    ++logicalDrivesCalls;
    applyEjects();
    // Bit n is the letter n places after A, so C and F give 0b100100, 36; keys outside A to Z are
    // left out.
    uint32_t mask = 0;
    for (auto it = drives_.cbegin(); it != drives_.cend(); ++it) {
        const int n = it.key().unicode() - 'A';
        if (n >= 0 && n < 26)
            mask |= 1u << n;
    }
    return mask;
}

Volumes::DriveType FakeVolumes::driveType(const QString& root)
{
    const Drive* d = forRoot(root);
    return d ? d->type : NoRootDir;
}

bool FakeVolumes::clusterFigures(const QString& root, ClusterFigures* out)
{
    *out = {};
    const Drive* d = forRoot(root);
    // A missing or unreadable drive answers false with the figures zeroed.
    if (!d || !d->readable)
        return false;
    *out = d->clusters;
    return true;
}

bool FakeVolumes::spaceCounts(const QString& root, SpaceCounts* out)
{
    // Every query is logged, failed ones included.
    spaceQueries.append(root);
    *out = {};
    const Drive* d = forRoot(root);
    if (!d || !d->readable)
        return false;
    *out = d->space;
    return true;
}

QString FakeVolumes::storableName(const QString& root, const QString& name)
{
    const Drive* d = forRoot(root);
    // Without a readable drive and known rules for its file system, the name comes back as given.
    const FsRules* rules = d && d->readable ? fsRules(d->fileSystem) : nullptr;
    return rules ? rules->storableName(name) : name;
}

uint64_t FakeVolumes::largestFile(const QString& root, QString* fileSystem)
{
    const Drive* d = forRoot(root);
    const FsRules* rules = d && d->readable ? fsRules(d->fileSystem) : nullptr;
    if (fileSystem)
        *fileSystem = rules ? rules->displayName : QString();
    // Without rules, the size is 0 and the file system name empty.
    return rules ? rules->largestFile : 0;
}

bool FakeVolumes::volumeLabel(const QString& root, QString* label)
{
    label->clear();
    const Drive* d = forRoot(root);
    if (!d || !d->labelReadable)
        return false;
    *label = d->label;
    return true;
}

bool FakeVolumes::setVolumeLabel(const QString& root, const QString& label, QString* why)
{
    setLabelCalls.append({root, label});
    Drive* d = forRoot(root);
    if (!d) {
        if (why)
            *why = QStringLiteral("The drive is not there.");
        return false;
    }
    // A non-empty refusal text makes the change fail and keeps the old label.
    if (!d->refuseLabelWhy.isEmpty()) {
        if (why)
            *why = d->refuseLabelWhy;
        return false;
    }
    d->label = label;
    return true;
}

QString FakeVolumes::toNative(const QString& letterPath)
{
    const Drive* d = forRoot(letterPath);
    if (!d)
        return {};
    // E.g. E over /tmp/stick: "E:\a\b\" gives rest "a/b/", then "/tmp/stick/a/b" with the trailing
    // slash dropped; "E:\" gives "/tmp/stick/".
    QString rest = letterPath.mid(2);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    QString base = d->folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QString native = base + rest;
    if (native.size() > 1 && native.endsWith(QLatin1Char('/')) && !rest.isEmpty())
        native.chop(1);
    return native;
}

QString FakeVolumes::toLetter(const QString& nativePath)
{
    // Runs before any check, so a test can change the drives during the call.
    if (onToLetter)
        onToLetter();
    // A path with backslashes is not taken as a folder path and maps to nothing.
    if (nativePath.contains(QLatin1Char('\\')))
        return {};
    applyEjects();
    const QString path = QDir::cleanPath(nativePath);
    QChar best;
    int bestLen = -1;
    for (auto it = drives_.cbegin(); it != drives_.cend(); ++it) {
        const QString f = QDir::cleanPath(it->folder);
        const bool inside = f == QLatin1String("/") || path == f || path.startsWith(f + QLatin1Char('/'));
        // The longest matching folder wins, so a drive inside another's folder claims its own
        // paths and a drive over "/" only takes what no other folder holds; on equal lengths the
        // earlier letter stays.
        if (inside && f.size() > bestLen) {
            best = it.key();
            bestLen = int(f.size());
        }
    }
    if (bestLen < 0)
        return {};
    const QString f = QDir::cleanPath(drives_.value(best).folder);
    // E.g. F over /tmp/stick: /tmp/stick/a/b gives "F:\a\b", and the folder itself gives "F:\".
    QString rest = f == QLatin1String("/") ? path.mid(1) : path.mid(f.size() + 1);
    rest.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QString(best) + QStringLiteral(":\\") + rest;
}

void FakeVolumes::applyEjects()
{
    // Walks backwards so removing an entry does not skip the next.
    for (qsizetype i = ejecting_.size() - 1; i >= 0; --i) {
        if (ejecting_[i].second->load()) {
            drives_.remove(ejecting_[i].first);
            ejecting_.removeAt(i);
        }
    }
}

std::function<Volumes::EjectResult()> FakeVolumes::ejectWork(const QString& root)
{
    ejectCalls.append(root);
    EjectResult r;
    const Drive* d = forRoot(root);
    // A missing drive gets work that only returns the failure; nothing is queued for removal.
    if (!d) {
        r.why = QStringLiteral("The drive is not there.");
        return [r] { return r; };
    }
    r.outcome = d->ejectOutcome;
    r.label = d->label;
    r.holders = d->ejectHolders;
    r.why = d->ejectWhy;
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Only an ejected outcome queues the drive; it stays listed until the work has finished and a
    // later lookup applies it.
    if (r.outcome == EjectResult::Ejected)
        ejecting_.append({root.at(0).toUpper(), done});
    // The calling thread is noted so the work can record, in ejectRanOnUiThread, whether it ran on
    // that same thread.
    QThread* ui = QThread::currentThread();
    const int ms = ejectMilliseconds;
    return [this, r, done, ui, ms] {
        if (QThread::currentThread() == ui)
            ejectRanOnUiThread = true;
        QThread::msleep(ms);
        done->store(true);
        return r;
    };
}

bool FakeVolumes::leadsOffDrive(const QString& root, const QString& nativePath)
{
    const QString rootNative = removableRootOf(root);
    // False whenever removableRootOf gives an empty root; otherwise the check runs on the encoded
    // native paths.
    return !rootNative.isEmpty() && beneath::leadsOff(QFile::encodeName(rootNative), QFile::encodeName(nativePath));
}
