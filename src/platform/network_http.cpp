/*
 * Downloads one HTTP or HTTPS address into a file by running a local event loop until the reply
 * finishes. Two timers and the reply's signals all feed a single result code. The first failure
 * recorded wins and aborts the reply, and the file is committed only when nothing failed.
 */
#include "platform/network_http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

namespace {
enum Result { Ok = 0, BadAddress = 1, NotWritable = 2, Failed = 3, TimedOut = 4, TooLarge = 5 };
}

HttpNetwork::HttpNetwork(int stallTimeoutMs, int totalTimeoutMs, qint64 maxBytes)
    : stallTimeoutMs_(stallTimeoutMs), totalTimeoutMs_(totalTimeoutMs), maxBytes_(maxBytes)
{}

int HttpNetwork::downloadToFile(const QString& url, const QString& localPath)
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        return BadAddress;

    // Written beside the target and renamed over it on commit, so a broken
    // transfer never leaves a half file where the old one was.
    QSaveFile out(localPath);
    if (!out.open(QIODevice::WriteOnly))
        return NotWritable;

    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    // Redirects are followed except from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = manager.get(request);

    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(stallTimeoutMs_);
    // A server trickling a byte now and then never stalls, but must not hold the window for ever.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setInterval(totalTimeoutMs_);
    int result = Ok;
    qint64 received = 0;

    // Only the first reason is kept, so a later failure cannot hide the one that ended the
    // transfer.
    auto fail = [&](int why) {
        if (result == Ok)
            result = why;
        reply->abort();
    };
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] { fail(TimedOut); });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { fail(TimedOut); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the limit fails before any body arrives: with the default of 64
        // KiB (65536 bytes), a Content-Length of 70000 gives TooLarge.
        if (length.isValid() && length.toLongLong() > maxBytes_)
            fail(TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&] { stall.start(); });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        stall.start();
        const QByteArray chunk = reply->readAll();
        received += chunk.size();
        // The running count is checked before writing, so an oversized chunk never reaches the
        // file.
        if (received > maxBytes_) {
            fail(TooLarge);
            return;
        }
        if (out.write(chunk) != chunk.size())
            fail(NotWritable);
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    stall.start();
    deadline.start();
    // Without this check, a reply that had already finished would leave exec() waiting for a
    // finished signal that was already sent.
    if (!reply->isFinished())
        loop.exec();
    stall.stop();
    deadline.stop();

    if (result == Ok) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A 404, or a redirect that was not followed, ends here as Failed; whatever was already
        // written is discarded by cancelWriting.
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
            result = Failed;
    }
    if (result == Ok) {
        // Bytes still buffered after the last readyRead are read here and go through the same
        // limit.
        const QByteArray rest = reply->readAll();
        if (received + rest.size() > maxBytes_)
            result = TooLarge;
        else if (out.write(rest) != rest.size())
            result = NotWritable;
    }
    reply->deleteLater();
    if (result != Ok) {
        out.cancelWriting();
        return result;
    }
    return out.commit() ? Ok : NotWritable;
}
