#pragma once
#include <QString>

// Where a copy wizard's files go, as its destination page's Next settled it.
struct CopyDestination {
    QString folder;  // letter form
    QString line;  // the page's whole "Destination: " line
};

// What a copy wizard's steps have settled, each by its own Next. A later step reads
// this, never an earlier page's controls.
struct CopyPlan {
    // The Get Drive page.
    QString drive;  // the chosen drive's root
    QString driveName;  // its name, as the name box held it
    // The destination page.
    CopyDestination destination;
    QString freeRoot;  // the drive the files go to: its free space decides the fit
};
