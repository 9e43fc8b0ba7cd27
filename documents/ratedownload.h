#pragma once

#include "documents/currencyrates.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// "Ophalen van internet" on the rate page: the euro reference rates fetched over HTTP(S) from
// the "ovra.ini" key RATESURL, through PROXY when USEPROXY is on. The answer is the European
// Central Bank's XML: <Cube currency="USD" rate="1.0823"/> for every currency.

inline const QString kDefaultRatesUrl = QStringLiteral("https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml");
inline constexpr qint64 kMaxRatesBytes = 1024 * 1024;

struct TRatesSource
{
    QString url;
    QString proxy;           // "host:port", empty for none
    int timeoutMs = 15000;
};

// RATESURL (the default when missing) and, when USEPROXY is true, PROXY.
TRatesSource RatesSourceOf(const QString& ovraIni);

struct TRatesDownload
{
    bool ok = false;                 // false: nothing usable came; change nothing
    QList<CurrencyRate> rates;       // code and rate ("," as separator); decimals left empty
    QStringList rejected;            // "code rate" of every entry that was left out
};

// The rates of an answer. An entry whose code is not three capitals or whose rate is not a
// positive number is left out and named in rejected; it never replaces a good rate. Not XML,
// or no usable rate at all, is a failure.
TRatesDownload ParseRates(const QByteArray& answer);

// Fetches and parses; a failed request, an answer over kMaxRatesBytes or one that does not
// parse is a failure.
TRatesDownload DownloadRates(const TRatesSource& source);
