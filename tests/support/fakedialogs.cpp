/*
 * Implements the scripted dialog fake: the expect calls append steps to one queue, and each dialog
 * the code under test opens takes the front step, checks its kind and, for boxes, its text, title,
 * icon, buttons and details, then returns the scripted answer. Every call records its owner, and
 * message boxes and file or folder requests are logged for later checks. Mismatches are reported
 * with ADD_FAILURE, so the test keeps running; steps never used fail the test in verifyAllUsed,
 * which the destructor also calls.
 */
#include "support/fakedialogs.h"

#include <gtest/gtest.h>

namespace {
// Gives each icon a lowercase word for failure text; the trailing return covers a value outside
// the listed enumerators.
const char* iconName(Dialogs::Icon i)
{
    switch (i) {
    case Dialogs::Icon::None: return "none";
    case Dialogs::Icon::Critical: return "critical";
    case Dialogs::Icon::Question: return "question";
    case Dialogs::Icon::Exclamation: return "exclamation";
    case Dialogs::Icon::Information: return "information";
    }
    return "?";
}
}

// Renders a box on one line, e.g. [text "Copy?", title "Copy", icon question, buttons Yes/No]; any
// Buttons value other than Ok prints as Yes/No, and the details part is added only when details
// are non-empty.
QString describe(const FakeDialogs::Box& b)
{
    return QStringLiteral("[text \"%1\", title \"%2\", icon %3, buttons %4%5]")
        .arg(b.text, b.title, QString::fromLatin1(iconName(b.icon)),
             b.buttons == Dialogs::Buttons::Ok ? QStringLiteral("OK") : QStringLiteral("Yes/No"),
             b.details.isEmpty() ? QString() : QStringLiteral(", details \"%1\"").arg(b.details));
}

FakeDialogs::~FakeDialogs()
{
    // Checking here means a test that never calls verifyAllUsed still fails on scripted steps its
    // code never reached.
    verifyAllUsed();
}

void FakeDialogs::verifyAllUsed()
{
    for (const Step& s : script_)
        ADD_FAILURE() << "scripted dialog never shown: " << describe(s.box).toStdString();
    // Clearing keeps the destructor from reporting the same steps a second time.
    script_.clear();
}

void FakeDialogs::expectMessage(const QString& text, const QString& title, Icon icon, Buttons buttons, Answer answer,
                                std::function<void()> during)
{
    // Details stay empty here, so a box shown with details will not match this step.
    Step s{Kind::Message, {text, title, icon, buttons}, answer, {}, {}, std::move(during)};
    script_.append(s);
}

void FakeDialogs::expectDetailedMessage(const QString& text, const QString& title, Icon icon, Buttons buttons,
                                        const QString& details, Answer answer)
{
    Step s{Kind::Message, {text, title, icon, buttons, details}, answer, {}, {}, {}};
    script_.append(s);
}

void FakeDialogs::expectInput(const QString& prompt, const QString& title, const QString& answer)
{
    // Input steps use Box only for the prompt and title; the fixed icon and buttons are never
    // compared.
    Step s{Kind::Input, {prompt, title, Icon::None, Buttons::Ok}, Answer::Ok, answer, {}, {}};
    script_.append(s);
}

void FakeDialogs::expectOpenFiles(const QStringList& answer)
{
    Step s{Kind::OpenFiles, {}, Answer::Ok, {}, answer, {}};
    script_.append(s);
}

void FakeDialogs::expectBrowseFolder(const QString& answer)
{
    Step s{Kind::Browse, {}, Answer::Ok, answer, {}, {}};
    script_.append(s);
}

bool FakeDialogs::take(Kind kind, const char* what, Step* out)
{
    // Steps are strictly ordered: the front step must be of the asked kind even if a matching step
    // waits later; on a mismatch the front step stays for the next call.
    if (script_.isEmpty() || script_.first().kind != kind) {
        ADD_FAILURE() << "unscripted " << what;
        return false;
    }
    *out = script_.takeFirst();
    return true;
}

Dialogs::Answer FakeDialogs::message(QWidget* owner, const QString& text, const QString& title, Icon icon, Buttons buttons)
{
    // A plain message is matched as a detailed one with empty details, so both share one check.
    return detailedMessage(owner, text, title, icon, buttons, {});
}

Dialogs::Answer FakeDialogs::detailedMessage(QWidget* owner, const QString& text, const QString& title, Icon icon,
                                             Buttons buttons, const QString& details)
{
    Box shown{text, title, icon, buttons, details};
    // The box is logged before matching, so shownMessages also holds boxes the script did not
    // expect.
    shownMessages.append(shown);
    owners.append(owner);
    Step s;
    if (!take(Kind::Message, "message box", &s)) {
        ADD_FAILURE() << "  box shown: " << describe(shown).toStdString();
        // With no scripted step, an OK box answers Ok and any other answers No.
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    // A differing box still uses up its step and returns its scripted answer, so the steps after
    // it stay aligned.
    if (s.box.text != text || s.box.title != title || s.box.icon != icon || s.box.buttons != buttons
        || s.box.details != details) {
        ADD_FAILURE() << "message box differs\n  expected: " << describe(s.box).toStdString()
                      << "\n  shown:    " << describe(shown).toStdString();
    }
    // during runs before the answer is returned, while the caller is still inside the call waiting
    // for it.
    if (s.during)
        s.during();
    return s.answer;
}

// The default text is ignored; the answer comes from the script alone, or is empty when no input
// step is next.
QString FakeDialogs::input(QWidget* owner, const QString& prompt, const QString& title, const QString&)
{
    owners.append(owner);
    Step s;
    if (!take(Kind::Input, "input box", &s)) {
        ADD_FAILURE() << "  prompt: " << prompt.toStdString();
        return {};
    }
    if (s.box.text != prompt || s.box.title != title)
        ADD_FAILURE() << "input box differs: expected \"" << s.box.text.toStdString() << "\" / \""
                      << s.box.title.toStdString() << "\", shown \"" << prompt.toStdString() << "\" / \""
                      << title.toStdString() << "\"";
    return s.textAnswer;
}

QStringList FakeDialogs::openFiles(QWidget* owner, const QString& title, const QString& initialPath, const QString& filter)
{
    owners.append(owner);
    // The request is logged even when no step matches, in which case an empty list is returned.
    fileRequests.append({title, initialPath, filter});
    Step s;
    if (!take(Kind::OpenFiles, "file-open dialog", &s))
        return {};
    return s.filesAnswer;
}

QString FakeDialogs::browseFolder(QWidget* owner, const QString& title, const QString& initialPath)
{
    owners.append(owner);
    folderRequests.append({title, initialPath});
    Step s;
    if (!take(Kind::Browse, "folder dialog", &s))
        return {};
    return s.textAnswer;
}
