/*
 * Checks how failures from mount tools and from the UDisks2 D-Bus service become one of three
 * fixed messages for the person at the drive: in use, refused by the system, or the fallback text
 * the caller passes in. A tool's result is judged by the words of its output, and a service error
 * by its error name.
 */
#include "platform/linux/volumes/mounttool.h"
#include "platform/linux/volumes/udisksclient.h"

#include <gtest/gtest.h>

namespace {

const QString kOther = QStringLiteral("The drive could not be unmounted.");
const QString kRefused = QStringLiteral("The system did not allow this.");
const QString kInUse = QStringLiteral("The drive is in use. Close the files and programs that use it, then try again.");

// What the tools and the service really answer, and what the person at the drive reads.
TEST(PlainReasons, AToolsOwnWordsNeverReachThePerson)
{
    struct Row {
        const char* output;
        QString shown;
    } rows[] = {
        {"umount: /media/alice/STICK: target is busy.", kInUse},
        {"umount: /media/alice/STICK: must be superuser to unmount.", kRefused},
        {"mkfs.exfat: /dev/sdb1: Permission denied", kRefused},
        {"e2label: Operation not permitted while trying to open /dev/sdb1", kRefused},
        {"/usr/bin/fusermount3: entry for /media/alice/STICK not found in /etc/mtab", kOther},
        {"exfatlabel: failed to write", kOther},
        {"", kOther},
    };
    for (const Row& r : rows) {
        ToolRun run;
        // Each row is a tool that started and exited with 1, so the output alone decides the
        // message.
        run.started = true;
        run.exitCode = 1;
        run.output = QString::fromLatin1(r.output);
        // Busy output gives the in-use text. Superuser, permission-denied and
        // operation-not-permitted wording gives the refusal. Anything else, an empty output
        // included, gives the fallback passed as the second argument.
        EXPECT_EQ(plainReason(run, kOther), r.shown) << r.output;
    }
}

TEST(PlainReasons, ARefusalOfTheSystemsPolicySaysSo)
{
    struct Row {
        const char* name;
        bool refused;
        QString shown;
    } rows[] = {
        {"org.freedesktop.UDisks2.Error.NotAuthorized", true, kRefused},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", true, kRefused},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", true, kRefused},
        {"org.freedesktop.DBus.Error.AccessDenied", true, kRefused},
        {"org.freedesktop.UDisks2.Error.DeviceBusy", false, kInUse},
        {"org.freedesktop.UDisks2.Error.Failed", false, kOther},
        {"org.freedesktop.DBus.Error.NoReply", false, kOther},
    };
    for (const Row& r : rows) {
        // Every row carries the same not-authorized message, so the result follows the error name
        // alone: the DeviceBusy row still shows the in-use text.
        const UDisksClient::Error e{QString::fromLatin1(r.name), QStringLiteral("Not authorized to perform operation")};
        // refused() is true for the three UDisks2 NotAuthorized names and for the D-Bus
        // AccessDenied name, and false for the rest.
        EXPECT_EQ(UDisksClient::refused(e), r.refused) << r.name;
        EXPECT_EQ(plainReason(e, kOther), r.shown) << r.name;
    }
}

}  // namespace
