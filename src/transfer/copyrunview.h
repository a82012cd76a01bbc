#pragma once
#include "transfer/modcopy.h"

#include <QString>

// What a copy run reports to: the copying page of the window running it. The run
// calls it only while the window it was handed still exists. It is told of every file;
// when it draws what it was told is its own affair.
class CopyRunView {
public:
    virtual ~CopyRunView() = default;
    virtual int entryCount() const = 0;
    virtual QString entry(int i) const = 0;  // as listed, letter form
    virtual QString entryNative(int i) const = 0;  // the file to read
    // Destination folder in letter form, read again for every file.
    virtual QString destinationFolder() const = 0;

    // The run starts: select the first entry; overall bar at 0 of count.
    virtual void begin(int count) = 0;
    // A file is about to be copied: select entry i, show "Copying: " + entry, busy pointer.
    virtual void startFile(int i, const QString& copyingText) = 0;
    // The current-file bar and its caption (SetPP).
    virtual void setCurrentPercent(int percent) = 0;
    // The drive has not answered for a while (true), or answers again (false).
    virtual void setStalled(bool stalled) = 0;
    // A file is done: current bar 0, normal pointer, overall bar and caption.
    virtual void fileDone(int overallValue, int overallMaximum, const QString& overallText) = 0;
    // The completion path; report.text is empty when every file was copied under its own
    // name. notCopied of count entries are not on the drive (failed, or never tried after
    // a stop).
    virtual void completed(const RunReport& report, int notCopied, int count) = 0;
    // The stop path without a confirmed exit: back to the review page.
    virtual void stopped() = 0;
    // The stop path with a confirmed exit: the main window, then the wizard closes
    // once the run has returned.
    virtual void leave() = 0;
};
