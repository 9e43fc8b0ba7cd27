/*
 * Tests the rate download in three steps. ParseRates turns a bank XML answer into positive rates
 * plus a list of rejected entries. RatesSourceOf reads the URL and proxy from ovra.ini.
 * DownloadRates fetches over HTTP and parses the body. A local RatesServer records each request
 * line, so the tests see what was asked and can make the server fail, answer badly or stop
 * listening.
 */
#include "documents/ratedownload.h"

#include "common/testfolder.h"
#include "ratesserver.h"

#include "foundation/textfile.h"

#include <gtest/gtest.h>

namespace {

// Joins the kept rates as "code=rate" pairs separated by spaces, so one comparison checks both
// their order and their values.
QString Rates(const TRatesDownload& download)
{
    QStringList rates;
    for (const CurrencyRate& rate : download.rates)
        rates << rate.code + QLatin1Char('=') + rate.rate;
    return rates.join(QLatin1Char(' '));
}

TEST(RateDownloadTest, ParsesTheBankAnswerAndLeavesOutWhatIsNoPositiveRate)
{
    const TRatesDownload download = ParseRates(kEcbAnswer);
    EXPECT_TRUE(download.ok);
    // Kept rates come out with a decimal comma, while the rejected entries below keep their raw
    // text as code, space and rate, with a decimal point.
    EXPECT_EQ(Rates(download), QStringLiteral("USD=1,0823 JPY=163,50 NOK=11,7"));
    // Rejected are a negative rate, a non-numeric rate, a zero rate and a code holding "|".
    EXPECT_EQ(download.rejected.join(QLatin1Char(',')), QStringLiteral("GBP -0.85,CHF abc,SEK 0,A|B 1.5"));
}

TEST(RateDownloadTest, AnswersWithoutUsableRatesFail)
{
    // Each answer must give ok false and no rates: empty, XML without rate elements, unclosed XML,
    // only a zero rate, and a pipe-separated line instead of XML.
    const char* answers[] = {
        "",
        "<html><body>Not here</body></html>",
        "<Cube><Cube currency='USD' rate='1.08'/>",                    // cut off
        "<Cube><Cube currency='USD' rate='0'/></Cube>",                // nothing positive
        "USD|1,08|2|\r\n",                                             // not XML
    };
    for (const char* answer : answers) {
        const TRatesDownload download = ParseRates(QByteArray(answer));
        EXPECT_FALSE(download.ok) << answer;
        EXPECT_TRUE(download.rates.isEmpty()) << answer;
    }
}

TEST(RateDownloadTest, TheSourceComesFromOvraIni)
{
    TestFolder folder;
    const QString ovra = folder.file(QStringLiteral("ovra.ini"));
    // Each case rewrites ovra.ini. Without RATESURL the daily ECB file is used. PROXY alone, or
    // with USEPROXY FALSE, gives no proxy; only USEPROXY TRUE turns it on.
    const struct
    {
        const char* lines;
        const char* url;
        const char* proxy;
    } cases[] = {
        {"", "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml", ""},
        {"RATESURL http://rates.test/x.xml\r\nPROXY proxy:3128\r\n", "http://rates.test/x.xml", ""},
        {"PROXY proxy:3128\r\nUSEPROXY FALSE\r\n", "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml", ""},
        {"PROXY proxy:3128\r\nUSEPROXY TRUE\r\n", "https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml",
         "proxy:3128"},
    };
    for (const auto& c : cases) {
        folder.write(QStringLiteral("ovra.ini"), QByteArray(c.lines));
        const TRatesSource source = RatesSourceOf(ovra);
        EXPECT_EQ(source.url, QString::fromLatin1(c.url)) << c.lines;
        EXPECT_EQ(source.proxy, QString::fromLatin1(c.proxy)) << c.lines;
    }
}

TEST(RateDownloadTest, FetchesFromALocalServer)
{
    RatesServer server;
    ASSERT_TRUE(server.isListening());
    server.body = kEcbAnswer;
    TRatesSource source;
    source.url = server.Url();
    // Only the URL is set, so the server itself gets exactly one GET for the path of its URL.
    const TRatesDownload download = DownloadRates(source);
    EXPECT_TRUE(download.ok);
    EXPECT_EQ(Rates(download), QStringLiteral("USD=1,0823 JPY=163,50 NOK=11,7"));
    // The four rejected entries are the same ones the parse test lists.
    EXPECT_EQ(download.rejected.size(), 4);
    ASSERT_EQ(server.requestLines.size(), 1);
    EXPECT_EQ(server.requestLines.first(), QByteArray("GET /eurofxref-daily.xml HTTP/1.1"));
}

TEST(RateDownloadTest, GoesThroughTheProxy)
{
    RatesServer proxy;
    proxy.body = kEcbAnswer;
    TRatesSource source;
    source.url = QStringLiteral("http://rates.invalid/daily.xml");
    // The host cannot be reached directly, so success proves the request went to the proxy, with
    // the absolute URL in the request line as HTTP proxies expect.
    source.proxy = QStringLiteral("127.0.0.1:%1").arg(proxy.serverPort());
    EXPECT_TRUE(DownloadRates(source).ok);
    ASSERT_EQ(proxy.requestLines.size(), 1);
    EXPECT_EQ(proxy.requestLines.first(), QByteArray("GET http://rates.invalid/daily.xml HTTP/1.1"));
}

TEST(RateDownloadTest, FailedRequestsFail)
{
    RatesServer server;
    // A 404 fails even though the body holds valid rates.
    server.status = "404 Not Found";
    server.body = kEcbAnswer;
    TRatesSource source;
    source.url = server.Url();
    EXPECT_FALSE(DownloadRates(source).ok);

    // Nothing listens; other schemes are never asked.
    RatesServer closed;
    // The URL is taken before closing, so it names a port where nothing listens any more.
    const QString closedUrl = closed.Url();
    closed.close();
    for (const QString& url : {closedUrl, QStringLiteral("file:///etc/passwd"), QStringLiteral("not a url"), QString()}) {
        source.url = url;
        const TRatesDownload download = DownloadRates(source);
        EXPECT_FALSE(download.ok) << url.toStdString();
        EXPECT_TRUE(download.rates.isEmpty());
    }

    // An answer larger than any rate list is refused.
    server.status = "200 OK";
    // Spaces push the body past kMaxRatesBytes, so the download is refused even though the rates
    // inside would parse.
    server.body = QByteArray(kMaxRatesBytes + 10, ' ') + kEcbAnswer;
    source.url = server.Url();
    EXPECT_FALSE(DownloadRates(source).ok);
}

} // namespace
