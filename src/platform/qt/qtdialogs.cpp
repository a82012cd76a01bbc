/*
 * Implements the program's dialogs with Qt's modal boxes and file pickers. It translates titles,
 * icons, buttons and filter strings into Qt's forms and gives paths back with native separators.
 * The only state it keeps is the folder of the last file pick.
 */
#include "platform/qt/qtdialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace {
QString boxTitle(const QString& title)
{
    // An empty title falls back to the program's own name.
    return title.isEmpty() ? QStringLiteral("Korvane 2.1") : title;
}

// "Name (*.*)|*.*|..." pairs become Qt's "Name (*)" lines. On Linux "*.*" would hide
// every file without a dot, so it means all files here.
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList lines;
    // Parts come in name and pattern pairs, and an odd trailing part is ignored. For example,
    // "Text (*.txt)|*.txt|All (*.*)|*.*" becomes "Text (*.txt);;All (*)", with the name's own
    // bracket replaced by the patterns.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            if (p.trimmed() == QLatin1String("*.*"))
                p = QStringLiteral("*");
        QString name = parts.at(i).trimmed();
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        if (open > 0 && name.endsWith(QLatin1Char(')')))
            name = name.left(open).trimmed();
        lines << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    // A string with no complete pair is passed on unchanged.
    return lines.isEmpty() ? filter : lines.join(QStringLiteral(";;"));
}

QString startFolder(const QString& initialPath)
{
    return initialPath.isEmpty() ? QDir::homePath() : initialPath;
}

QMessageBox::Icon boxIcon(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Critical: return QMessageBox::Critical;
    case Dialogs::Icon::Question: return QMessageBox::Question;
    case Dialogs::Icon::Exclamation: return QMessageBox::Warning;
    case Dialogs::Icon::Information: return QMessageBox::Information;
    case Dialogs::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}
}

Dialogs::Answer QtDialogs::message(QWidget* owner, const QString& text, const QString& title, Icon icon, Buttons buttons)
{
    return detailedMessage(owner, text, title, icon, buttons, {});
}

Dialogs::Answer QtDialogs::detailedMessage(QWidget* owner, const QString& text, const QString& title, Icon icon,
                                           Buttons buttons, const QString& details)
{
    // A hidden owner would hide the box with it on some window managers.
    QWidget* parent = owner && owner->isVisible() ? owner : nullptr;
    QMessageBox box(boxIcon(icon), boxTitle(title), text,
                    buttons == Buttons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, parent);
    // Plain text, so a message that contains markup characters is shown as typed.
    box.setTextFormat(Qt::PlainText);
    if (!details.isEmpty())
        box.setDetailedText(details);
    if (buttons == Buttons::YesNo) {
        box.setDefaultButton(QMessageBox::Yes);
        // Escape, or closing the box, gives No.
        box.setEscapeButton(QMessageBox::No);
    }
    const int r = box.exec();
    // With only Ok there is nothing to choose, so however the box was closed the answer is Ok.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

QString QtDialogs::input(QWidget* owner, const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(owner, boxTitle(title), prompt, QLineEdit::Normal, defaultText, &ok);
    // Cancel and an empty entry both give an empty string.
    return ok ? text : QString();
}

QStringList QtDialogs::openFiles(QWidget* owner, const QString& title, const QString& initialPath, const QString& filter)
{
    QString start = initialPath;
    // The remembered folder is used only when no start was given and it still exists as a folder.
    if (start.isEmpty() && QFileInfo(lastPickFolder_).isDir())
        start = lastPickFolder_;
    QStringList files = QFileDialog::getOpenFileNames(owner, boxTitle(title), startFolder(start), qtFilter(filter));
    // A cancelled pick leaves the remembered folder as it was.
    if (!files.isEmpty())
        lastPickFolder_ = QFileInfo(files.first()).absolutePath();
    for (QString& f : files)
        f = QDir::toNativeSeparators(f);
    return files;
}

QString QtDialogs::browseFolder(QWidget* owner, const QString& title, const QString& initialPath)
{
    const QString dir = QFileDialog::getExistingDirectory(owner, boxTitle(title), startFolder(initialPath));
    // Cancel gives an empty string.
    return dir.isEmpty() ? QString() : QDir::toNativeSeparators(dir);
}
