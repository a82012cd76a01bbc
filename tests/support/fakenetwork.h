#pragma once
#include "platform/network.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QSaveFile>

// Downloads answered from a test's table: an address listed there is written whole to the
// local file; any other fails and leaves the file as it was, as with no connection.
// Records every request, in order.
class FakeNetwork : public Network {
public:
    QMap<QString, QByteArray> files;  // address -> what is published there
    QList<QPair<QString, QString>> requests;  // (address, local path)

    int downloadToFile(const QString& url, const QString& localPath) override
    {
        requests.append({url, localPath});
        const auto found = files.constFind(url);
        if (found == files.cend())
            return 1;
        QSaveFile out(localPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(*found) != found->size() || !out.commit())
            return 1;
        return 0;
    }
};
