#pragma once
#include <QString>

// The program's own texts that tests in several places assert, byte for byte as the
// program shows them (letter case and misspellings included). Tests compare whole texts.
namespace texts {

// Asked by Back and by Exit while a copy runs.
inline const QString stopQuestion = QStringLiteral(
    "Stop copy process? If you click yes, file copy process will stop after this file has finished copying.");
inline const QString stopTitle = QStringLiteral("Back?");

inline const QString exitTitle = QStringLiteral("Exit?");
inline const QString exitDownload = QStringLiteral("Exit Download Wizard?");
inline const QString exitUpload = QStringLiteral("Exit Upload Wizard?");

// The Get Drive page's status line. The caption at load and the one for no drive differ
// only in letter case.
inline const QString statusAtLoad = QStringLiteral("Status: Not Ready");
inline const QString statusNoDrive = QStringLiteral("Status: Not ready");
inline const QString statusDriveNotReady = QStringLiteral("Status: Drive not ready");
inline QString statusReadyOn(const QString& root)
{
    return QStringLiteral("Status: Ready on Drive ") + root;
}

// What Next on the Get Drive page says when it cannot go on.
inline const QString noDrive = QStringLiteral("Please plug-in your MP3 player!");
inline const QString driveNotReady = QStringLiteral("Please check drive disk space or connection!");
inline const QString nameNotSet = QStringLiteral("Name not set!");

inline const QString noFiles = QStringLiteral("No files");  // the copy list's summary when empty

inline const QString notEnoughSpace = QStringLiteral("You do not have enough disk space! Please check files!");
inline const QString copyErrorTitle = QStringLiteral("Copy Error!");

inline const QString copyComplete = QStringLiteral("File copy complete!");
inline const QString overallComplete = QStringLiteral("Overall progress: 100% Complete");

inline const QString newFolderPrompt = QStringLiteral("Enter the name for the New Folder");
inline const QString newFolderTitle = QStringLiteral("New Folder");

}  // namespace texts
