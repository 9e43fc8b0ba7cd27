/*
 * Downloads event lists from a web folder into the local events folder. LoadEvents fetches the
 * names file for the chosen language, then each offered .imp file not yet present locally. Each
 * request goes through Fetch, which blocks in a local event loop while a timer polls the progress
 * window. Bytes are decoded as Windows-1252 only for checking, and are written as received through
 * QSaveFile. The local names file is rewritten only when something new arrived.
 */
#include "calendar/eventdownload.h"

#include "foundation/progress.h"
#include "foundation/textfile.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimer>

namespace {

enum class TFetch { Ok, Failed, TooLarge, Stopped };

// One GET, waited for with a timeout; pending input is handled, so Esc on the progress
// window stops it. At most limit bytes are accepted.
TFetch Fetch(QNetworkAccessManager& network, const QUrl& url, int timeoutMs, ProgressRun& progress,
             QByteArray* body)
{
    QNetworkRequest request(url);
    // Redirects are followed except from https to http, and setTransferTimeout ends a transfer
    // that stalls for timeoutMs.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = network.get(request);
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        // Aborts as soon as either the bytes received or the announced size exceed the limit,
        // before the whole body is held.
        if (received > kMaxEventFileBytes || total > kMaxEventFileBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    bool stopped = false;
    // Every 50 ms the progress window is asked whether to go on. A refusal aborts the reply, which
    // then finishes and ends the loop.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!progress.KeepGoing()) {
            stopped = true;
            reply->abort();
        }
    });
    poll.start(50);
    // A reply that has already finished will not emit finished again, so entering the loop would
    // never return.
    if (!reply->isFinished())
        loop.exec();
    poll.stop();
    TFetch result = TFetch::Ok;
    // The order matters: an abort also sets an error, so the stop and size causes are checked
    // before the general failure.
    if (stopped)
        result = TFetch::Stopped;
    else if (tooLarge)
        result = TFetch::TooLarge;
    else if (reply->error() != QNetworkReply::NoError)
        result = TFetch::Failed;
    else {
        *body = reply->readAll();
        // A second check, on the body actually read.
        if (body->size() > kMaxEventFileBytes)
            result = TFetch::TooLarge;
    }
    reply->deleteLater();
    return result;
}

QStringList LinesOf(const QByteArray& bytes)
{
    QStringDecoder decode("windows-1252");
    QString text = decode(bytes);
    // CRLF is folded to LF; a trailing newline leaves an empty last element.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(QLatin1Char('\n'));
}

bool HasNumberOnLineOne(const QByteArray& bytes)
{
    const QStringList lines = LinesOf(bytes);
    bool ok = false;
    // Empty data splits into one empty line, which does not parse as a number, so the check fails.
    const qint64 number = lines.isEmpty() ? -1 : lines.first().trimmed().toLongLong(&ok);
    return ok && number >= 0;
}

bool WriteWhole(const QString& file, const QByteArray& bytes)
{
    QSaveFile out(file);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace

QString EventLanguageSuffix(int languageIndex)
{
    switch (languageIndex) {
    case 2: return QStringLiteral("f");
    case 3: return QStringLiteral("e");
    case 4: return QStringLiteral("d");
    default: return QString();
    }
}

bool IsSafeEventName(const QString& name)
{
    // Besides slashes, backslashes and "..", names with a colon, a leading dot or more than 100
    // characters are refused too.
    return !name.isEmpty() && name.size() <= 100 && !name.contains(u'/') && !name.contains(u'\\')
           && !name.contains(QStringLiteral("..")) && !name.startsWith(u'.') && !name.contains(u':');
}

int LoadEvents(const QString& eventsFolder, const TEventDownload& download)
{
    QString base = download.url.trimmed();
    if (base.isEmpty())
        return -1;
    // Without a trailing slash, resolving a relative name would replace the folder's last path
    // segment instead of going inside it.
    if (!base.endsWith(u'/'))
        base += u'/';
    const QUrl folder(base);
    if (!folder.isValid() || (folder.scheme() != QLatin1String("http") && folder.scheme() != QLatin1String("https")))
        return -1;

    QNetworkAccessManager network;
    if (!download.proxy.trimmed().isEmpty()) {
        const QString proxy = download.proxy.trimmed();
        // The last colon splits host from port. With no colon the port is 8080, and a port that
        // does not parse becomes 0.
        const int colon = proxy.lastIndexOf(u':');
        const QString host = colon > 0 ? proxy.left(colon) : proxy;
        const int port = colon > 0 ? proxy.mid(colon + 1).toInt() : 8080;
        network.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port)));
    }
    // Example: languageIndex 3 fetches "Eventse.txt".
    const QString listName = QStringLiteral("Events") + EventLanguageSuffix(download.languageIndex) + QStringLiteral(".txt");
    ProgressRun progress(NL("Ophalen van internet"), kMaxEventNames);
    QByteArray listBytes;
    if (Fetch(network, folder.resolved(QUrl(listName)), download.timeoutMs, progress, &listBytes) != TFetch::Ok)
        return -1;

    const QString localList = eventsFolder + listName;
    QStringList available = LoadTextLines(localList);
    QStringList offered;
    // Names are trimmed, de-duplicated ignoring case and capped at kMaxEventNames, the progress
    // window's step count.
    for (const QString& line : LinesOf(listBytes)) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !offered.contains(name, Qt::CaseInsensitive))
            offered << name;
        if (offered.size() == kMaxEventNames)
            break;
    }
    int added = 0;
    for (const QString& name : offered) {
        // A refused step, like a stop during a fetch, ends the whole run with -1.
        if (!progress.Step())
            return -1;
        if (!IsSafeEventName(name) || QFile::exists(eventsFolder + name + QStringLiteral(".imp")))
            continue;
        QByteArray bytes;
        // The name is percent-encoded so characters such as spaces or "#" stay part of the path.
        const TFetch fetched = Fetch(network, folder.resolved(QUrl::fromEncoded(QUrl::toPercentEncoding(name) + ".imp")),
                                     download.timeoutMs, progress, &bytes);
        if (fetched == TFetch::Stopped)
            return -1;
        // A failed fetch or a file without a number on its first line is skipped, and the next
        // name is tried.
        if (fetched != TFetch::Ok || !HasNumberOnLineOne(bytes))
            continue;
        if (!WriteWhole(eventsFolder + name + QStringLiteral(".imp"), bytes))
            continue;
        if (!available.contains(name, Qt::CaseInsensitive))
            available << name;
        ++added;
    }
    // The local names file is rewritten only when at least one file was written.
    if (added > 0)
        SaveTextLines(localList, available);
    return added;
}
