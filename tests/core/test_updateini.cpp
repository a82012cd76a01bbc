/*
 * Checks how the version is read from an Update.ini file, and the fixed names the update check
 * uses: its download address, the file name cut from an address, and the program's own version.
 */
#include "shell/updatecheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PublishedVersion, AFirstFieldTooLongToReadWholeIsNoVersion)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Update.ini"));
    const QByteArray pad(70000, ' ');
    const struct {
        QByteArray file;
        bool ok;
        const char* version;
    } cases[] = {
        {"2.1" + pad + "x\r\n", false, ""},  // only the blanks after "2.1" would be read
        {"2.1" + pad, false, ""},
        {"2.1," + pad + "x\r\n", true, "2.1"},
        {"2.2\r\n" + pad + "x", true, "2.2"},
    };
    // The version is the first field, ended by a comma or by the line end. With 70000 blanks after
    // 2.1 and no comma before them, the field is longer than what is read in one go, so no version
    // is given. A comma or CRLF before the blanks gives 2.1 or 2.2.
    for (const auto& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.file);
        f.close();
        QString version;
        EXPECT_EQ(readPublishedVersion(path, &version), c.ok) << c.file.left(8).toStdString();
        if (c.ok)
            EXPECT_EQ(version, QString::fromLatin1(c.version));
    }
}

TEST(UpdateCheckNames, AddressFileNameAndOwnVersion)
{
    // Clearing the environment override makes updateAddress() return the built-in address.
    qunsetenv("KORVANE_UPDATE_URL");
    const QString address = updateAddress();
    EXPECT_TRUE(address.startsWith(QStringLiteral("http://www.halvexa.com/"))) << address.toStdString();
    EXPECT_TRUE(address.endsWith(QStringLiteral("/Update.ini")));
    EXPECT_TRUE(makerWebAddress().startsWith(QStringLiteral("http://www.halvexa.com")));

    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"http://www.halvexa.com/files/Update.ini", "Update.ini"},
        {"Update.ini", "Update.ini"},
        {"http://host/", ""},
        {"", ""},
    };
    // TrimPath keeps what follows the last slash, so an address that ends in a slash, or an empty
    // one, gives an empty name.
    for (const auto& r : rows)
        EXPECT_EQ(TrimPath(QString::fromLatin1(r.in)), QString::fromLatin1(r.out)) << r.in;

    EXPECT_EQ(ownVersion(), QStringLiteral("2.1"));
}

}  // namespace
