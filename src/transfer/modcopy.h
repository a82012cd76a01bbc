#pragma once
#include <QList>
#include <QString>
#include <cstdint>

class CopyRunView;

struct CopyFailure {
    QString entry;  // the source as listed
    int error = 0;  // errno-style code
    QString reason;  // plain words
};

// A file copied under another name than its own, as the drive refused its own.
struct RenamedFile {
    QString entry;  // the source as listed
    QString storedName;  // the name it has on the drive
};

// What a run tells at its end, in one box.
struct RunReport {
    QString title;
    QString text;  // empty: nothing to tell
    QString details;  // the whole of each list, when text names only the first few
    bool failed = false;  // a file was not copied, or the run stopped: the error box
};

// The percentage of one file copied: an empty file is complete, and sizes of
// any width count exactly.
int CopyPercent(uint64_t totalSize, uint64_t transferred);
// The whole part of done * 100 / total in single precision (33, 66, 100 for three files).
int OverallPercent(int done, int total);
// Destination of a source: the folder, then the source's last piece after a '\'.
QString destinationFor(const QString& folder, const QString& sourceEntry);
// "Copy Error - " and how many files failed, then the first few with their reasons.
QString copyErrorText(const QList<CopyFailure>& failures, const QString& stoppedBecause = {});

// The end-of-run report: copyErrorText() under the last failure's number when anything
// failed, then the files copied under another name.
RunReport runReport(const QList<CopyFailure>& failures, const QString& stoppedBecause, const QList<RenamedFile>& renamed);
// name with " (n)" before its extension: "a_b.mp3" -> "a_b (2).mp3".
QString numberedName(const QString& name, int n);

// The progress routine of a copy run: shows the file's percentage on view.
// Returns 0 (go on) always: a stop never interrupts the file in progress.
int CopyProgress(uint64_t totalSize, uint64_t transferred, CopyRunView* view);
