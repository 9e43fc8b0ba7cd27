/*
 * Downloads currency rates over HTTP or HTTPS and parses them from XML. RatesSourceOf reads the
 * URL and an optional proxy from the settings file. DownloadRates fetches the answer with a
 * blocking wait and hands it to ParseRates, which looks at every Cube element that carries a
 * currency attribute. A failed fetch gives a default TRatesDownload. A parse with an XML error, or
 * with no accepted rate, clears the rates.
 */
#include "documents/ratedownload.h"

#include "foundation/numbers.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

bool IsCurrencyCode(const QString& code)
{
    // Accepts exactly three capital ASCII letters; lowercase or longer codes are rejected.
    static const QRegularExpression pattern(QStringLiteral("^[A-Z]{3}$"));
    return pattern.match(code).hasMatch();
}

bool IsPositiveRate(const QString& text)
{
    return IsRateText(text) && FloatOrDefault(text, 0.0) > 0.0;
}

QNetworkProxy ProxyOf(const QString& text)
{
    const QString proxy = text.trimmed();
    // The last colon splits host from port, as in host:3128. Without a colon, or with one only at
    // the start, port 8080 is used; a port that is no number becomes 0.
    const int colon = proxy.lastIndexOf(u':');
    const QString host = colon > 0 ? proxy.left(colon) : proxy;
    const int port = colon > 0 ? proxy.mid(colon + 1).toInt() : 8080;
    return QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port));
}

// One GET, waited for; false on any error or an answer above kMaxRatesBytes.
bool Fetch(const TRatesSource& source, QByteArray* body)
{
    const QUrl url(source.url.trimmed());
    // Only http and https URLs are fetched; anything else fails before any network use.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return false;
    QNetworkAccessManager network;
    network.setProxy(source.proxy.trimmed().isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : ProxyOf(source.proxy));
    QNetworkRequest request(url);
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(source.timeoutMs);
    QNetworkReply* reply = network.get(request);
    bool tooLarge = false;
    // The transfer is aborted as soon as the received size or the announced total passes the
    // limit. The abort still ends in finished, which quits the loop.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        if (received > kMaxRatesBytes || total > kMaxRatesBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The check skips exec when the reply has already finished, since quit would then never come.
    if (!reply->isFinished())
        loop.exec();
    const bool ok = !tooLarge && reply->error() == QNetworkReply::NoError;
    if (ok)
        *body = reply->readAll();
    delete reply;
    // The size is checked again after reading, in case no progress signal reported the full size.
    return ok && body->size() <= kMaxRatesBytes;
}

} // namespace

TRatesSource RatesSourceOf(const QString& ovraIni)
{
    TRatesSource source;
    source.url = ReadSetting(ovraIni, QStringLiteral("RATESURL"));
    // An empty or missing RATESURL falls back to kDefaultRatesUrl.
    if (source.url.isEmpty())
        source.url = kDefaultRatesUrl;
    bool useProxy = false;
    const QString useProxyText = ReadSetting(ovraIni, QStringLiteral("USEPROXY"), &useProxy);
    // The proxy is taken only when USEPROXY is read and its text evaluates to true.
    if (useProxy && EvalBool(useProxyText))
        source.proxy = ReadSetting(ovraIni, QStringLiteral("PROXY"));
    return source;
}

TRatesDownload ParseRates(const QByteArray& answer)
{
    TRatesDownload result;
    QXmlStreamReader xml(answer);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("Cube"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (!attributes.hasAttribute(QLatin1String("currency")))
            continue;
        const QString code = attributes.value(QLatin1String("currency")).toString().trimmed();
        const QString rate = attributes.value(QLatin1String("rate")).toString().trimmed();
        // A code or rate that fails these checks is kept in rejected as "code rate", trimmed, so
        // an empty rate leaves just the code.
        if (IsCurrencyCode(code) && IsPositiveRate(rate))
            result.rates << CurrencyRate{code, StoredRateText(rate), QString(), QString()};
        else
            result.rejected << QString(code + QLatin1Char(' ') + rate).trimmed();
    }
    // An XML error, or no accepted rate, clears the rates but keeps the rejected list.
    result.ok = !xml.hasError() && !result.rates.isEmpty();
    if (!result.ok)
        result.rates.clear();
    return result;
}

TRatesDownload DownloadRates(const TRatesSource& source)
{
    QByteArray answer;
    if (!Fetch(source, &answer))
        return TRatesDownload{};
    return ParseRates(answer);
}
