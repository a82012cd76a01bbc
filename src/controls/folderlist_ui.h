#pragma once
#include "platform/drivewait.h"
#include "platform/letterpath.h"

#include <QListWidget>
#include <QString>

class Cursor;
class Volumes;

// Folder list (objectName "Dir1"): the open folder's ancestors from the drive root
// down, the open folder itself, and its subfolders one level deeper, each
// indented by its depth. A single click only highlights an entry (Click); a double
// click or Return opens it (Change). Paths are in drive-letter form ("F:\Music").
//
// Hidden folders (names starting with '.') are not listed, and neither are
// folders whose name holds a '\', which letter form cannot express. Nothing listed
// or opened leads off the drive: no link, no other file system mounted inside it.
// The drive is read on a thread of its own (platform/drivewait.h): a folder of a drive that
// does not answer is not opened, and a listing that stops answering shows no subfolders.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    // cursor: shows the busy pointer while the drive is slow to answer; may be null.
    FolderList(Volumes& volumes, QWidget* parent = nullptr, Cursor* cursor = nullptr);

    // The open folder: "F:\" at a root, "F:\Music" below it; empty before the first open.
    QString Path() const { return path_.text(); }
    // Opens a folder given in letter form ('\' or '/' separators). False, with the
    // open folder unchanged, when it does not exist. Emits Change when it changes.
    bool setPath(const QString& letterPath);
    // Reads the open folder's subfolders again (after one was made).
    void Refresh();

    // Letter path of the entry at a row, or of the highlighted entry; empty when none.
    QString pathAt(int row) const;
    QString highlightedPath() const;
    // How deep an entry is indented: 0 for the root.
    int depthAt(int row) const;
    // Row showing a letter path, -1 when it is not listed.
    int rowOf(const QString& letterPath) const;

signals:
    void Change();
    void Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    DriveWait waitOn(const LetterPath& path) const;

    Volumes& volumes_;
    Cursor* cursor_ = nullptr;
    LetterPath path_;
};
