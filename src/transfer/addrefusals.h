#pragma once
#include "transfer/copylistmodel.h"

#include <QString>
#include <QStringList>

// Why files were not taken into a copy list, told once the add is done: one box
// for each kind, naming the files.
struct AddRefusals {
    QStringList backslash;  // letter form cannot name them
    QStringList leadOff;  // links or mounts leading off a removable drive
    QStringList unreadable;  // names that are not valid text

    // Notes why an add left a file out. A file with no letter form is named as
    // nameIfNoLetterForm, since the model has no letter path for it.
    void note(const CopyListModel::AddResult& result, const QString& nameIfNoLetterForm);

    // The boxes' texts in the order they are shown; none when nothing was refused. Each
    // names the first few files, as what their names hold, and counts the rest.
    QStringList messages() const;
};

// A drop of files from another drive than the one a list takes files from.
QString otherDriveRefusalText(const QString& onlyRoot, const QStringList& letters);
