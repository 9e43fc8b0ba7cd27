/*
 * Looks up currencies and converts amounts between them, using the rate lines of a folder's
 * currency file. CurrencyRecordOf parses one line. CurrencyBook::Find treats "EUR" and the euro
 * sign as one currency, whose rate is 1 when neither spelling is stored. Lookup, LookupOr and
 * ConvertAmount send warnings to the notice sink when a currency or rate is missing.
 */
#include "documents/currency.h"

#include "documents/currencyrates.h"
#include "foundation/currency.h"
#include "foundation/numbers.h"
#include "foundation/records.h"
#include "foundation/translate.h"

namespace {

const QString kEuro = QStringLiteral("EUR");
const QString kEuroSign = QString(QChar(0x20AC));

} // namespace

CurrencyRecord CurrencyRecordOf(const QString& line)
{
    CurrencyRecord record;
    if (line.trimmed().isEmpty())
        return record;
    record.code = FieldOf(line, 1).trimmed();
    record.rate = FloatOrDefault(FieldOf(line, 2), 0.0);
    record.decimalsText = FieldOf(line, 3).trimmed();
    // Clamped to 0..10: "12" gives 10. The text itself stays in decimalsText.
    record.decimals = qBound(0, IntOrDefault(record.decimalsText, 0), 10);
    // A line counts as found whenever it has a code, even without a rate.
    record.found = !record.code.isEmpty();
    return record;
}

bool IsEuroCode(const QString& code)
{
    return code == kEuro || code == kEuroSign;
}

CurrencyBook::CurrencyBook(QString folder, NoticeSink warn)
    : m_folder(std::move(folder)), m_warn(warn ? std::move(warn) : DefaultNoticeSink())
{
}

CurrencyRecord CurrencyBook::Find(const QString& code) const
{
    CurrencyRecord record = CurrencyRecordOf(CurrencyLine(m_folder, code, QString()));
    // The euro may be stored under either spelling. When neither exists, it still resolves, with
    // rate 1 and 2 decimals.
    if (!record.found && IsEuroCode(code))
        record = CurrencyRecordOf(CurrencyLine(m_folder, code == kEuro ? kEuroSign : kEuro, QString()));
    if (!record.found && IsEuroCode(code)) {
        record.rate = 1.0;
        record.decimals = 2;
        record.decimalsText = QStringLiteral("2");
        record.found = true;
    }
    // The record takes the asked code, so asking "€" reports "€" even when the "EUR" line matched.
    if (record.found)
        record.code = code;
    return record;
}

void CurrencyBook::WarnNoRate(const QString& code) const
{
    m_warn(TranslatedWith(NL("Geen wisselkoers voor munt <%s>: bedragen worden niet omgerekend"), code));
}

CurrencyRecord CurrencyBook::Lookup(const QString& code) const
{
    CurrencyRecord record = Find(code);
    if (!record.HasRate())
        WarnNoRate(code);
    if (!record.found)
        record.code = code;
    return record;
}

CurrencyRecord CurrencyBook::LookupOr(const QString& code, const QString& fallbackCode) const
{
    const CurrencyRecord record = Find(code);
    if (record.found) {
        if (!record.HasRate())
            WarnNoRate(code);
        return record;
    }
    // The fallback lookup may warn again if the fallback has no rate.
    m_warn(TranslatedWith(NL("Munt <%s> is onbekend voor systeem en wordt vervangen door standaard munt"), code));
    return Lookup(fallbackCode);
}

double CurrencyBook::ConvertAmount(const QString& from, const QString& to, double x, bool* ok) const
{
    if (ok)
        *ok = true;
    // Rates are units per euro. Euro to X multiplies, X to euro divides, and X to Y divides by the
    // ratio: 100 at rate 1.10 into one at 0.85 gives 100 / (1.10 / 0.85), about 77.27.
    if (from == to || (IsEuroCode(from) && IsEuroCode(to)))
        return x;
    const auto rateOf = [this, ok](const QString& code, double* rate) {
        const CurrencyRecord record = Find(code);
        if (record.HasRate()) {
            *rate = record.rate;
            return true;
        }
        WarnNoRate(code);
        if (ok)
            *ok = false;
        return false;
    };
    double fromRate = 1.0;
    double toRate = 1.0;
    if (IsEuroCode(from))
        return rateOf(to, &toRate) ? x * toRate : x;
    if (IsEuroCode(to))
        return rateOf(from, &fromRate) ? x / fromRate : x;
    // The || stops at the first missing rate, so only that one is warned about; x comes back
    // unconverted.
    if (!rateOf(from, &fromRate) || !rateOf(to, &toRate))
        return x;
    return x / (fromRate / toRate);
}

QStringList CurrencyBook::KnownCodes() const
{
    // The file is read again on each call.
    return CurrencyRates::Load(m_folder).KnownCodes();
}
