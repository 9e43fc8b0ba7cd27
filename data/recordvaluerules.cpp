/*
 * The value rules shared by a record's post and by bulk passes, written against TRecordValues so
 * the same code runs on a live data set (TDataSetValues, through its fields) or on a reused row
 * buffer (TRowValues). Contact rules recompose ComName and set C_CHANGED; product rules settle the
 * currency, hand back an unknown code, and fill empty amount, VAT and price columns. A value is
 * written only to a column the record has, so a template or a bulk pass naming fewer columns
 * simply skips the rest. The column-list functions tell a bulk pass which columns to read for
 * these rules.
 */
#include "data/recordvaluerules.h"

#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "data/recordrules.h"
#include "data/recordsettings.h"
#include "documents/currency.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

namespace {

const QString kComName = QStringLiteral("ComName");
const QString kChanged = QStringLiteral("C_CHANGED");
const QString kPrice = QStringLiteral("P_PRICE");
const QString kCurrency = QStringLiteral("P_CURRENCY");

// A column counts as empty only when its value is null: an empty string or a zero already there is
// kept, and a column the record lacks is skipped.
void SetIfEmpty(TRecordValues& record, const QString& column, const QVariant& value)
{
    if (record.Has(column) && record.Value(column).isNull())
        record.SetValue(column, value);
}

// Shared by the rules and by ProductValueRuleColumns, so the columns defaulted to zero and the
// columns a bulk pass reads stay the same list.
QStringList ProductZeroDefaults()
{
    return {QStringLiteral("P_Quantity"), QStringLiteral("P_Minimum"), QStringLiteral("P_DISCOUNT"), kPrice,
            QStringLiteral("P_PRICEE"), QStringLiteral("P_SPRICE"), QStringLiteral("P_SPRICEE")};
}

} // namespace

// Lookup goes through FindField: a missing field reads as a null QVariant, and writing to it does
// nothing.
bool TDataSetValues::Has(const QString& column) const
{
    return m_dataSet.FindField(column) != nullptr;
}

QVariant TDataSetValues::Value(const QString& column) const
{
    const TField* field = m_dataSet.FindField(column);
    return field ? field->AsVariant() : QVariant();
}

void TDataSetValues::SetValue(const QString& column, const QVariant& value)
{
    if (TField* field = m_dataSet.FindField(column))
        field->SetValue(value);
}

// Every value starts as a null QVariant until Put fills it for the current row.
TRowValues::TRowValues(const QStringList& columns) : m_columns(columns)
{
    m_values.resize(columns.size());
}

// Put does not count as a change; only SetValue adds to Changed. The index is not checked here and
// must be below the column count.
void TRowValues::Put(int index, const QVariant& value)
{
    m_values[index] = value;
}

// Linear, case-blind search; with two names differing only in case, the first one wins and the
// second is never found.
int TRowValues::IndexOf(const QString& column) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TRowValues::Value(const QString& column) const
{
    const int at = IndexOf(column);
    return at >= 0 ? m_values.at(at) : QVariant();
}

// An unknown column is ignored; a column set twice stays once in Changed, at the place of its
// first setting.
void TRowValues::SetValue(const QString& column, const QVariant& value)
{
    const int at = IndexOf(column);
    if (at < 0)
        return;
    m_values[at] = value;
    if (!m_changed.contains(at))
        m_changed.append(at);
}

// ComName is written only when the composed text differs, so in a bulk pass a row whose display
// name is already right adds nothing to Changed for it. COMPANY, Name or GivenName absent read as
// empty text.
void ApplyContactValueRules(TRecordValues& record, bool contactListActive)
{
    if (record.Has(kComName)) {
        auto text = [&](const char* name) { return record.Value(QString::fromLatin1(name)).toString(); };
        const QString composed = ComposeComName(text("COMPANY"), text("Name"), text("GivenName"));
        if (record.Value(kComName).toString() != composed)
            record.SetValue(kComName, composed);
    }
    // C_CHANGED is set on every pass with no list active, even when nothing else in the record
    // changed.
    if (record.Has(kChanged) && !contactListActive)
        record.SetValue(kChanged, true);
}

QStringList ContactValueRuleColumns()
{
    return {kComName, QStringLiteral("COMPANY"), QStringLiteral("Name"), QStringLiteral("GivenName"), kChanged};
}

QStringList KnownCurrencyCodes(const TRecordSettings& settings)
{
    return CurrencyBook(settings.setup.currencyFolder).KnownCodes();
}

// The currency rule runs only when the record has P_PRICE. Example with main currency "EUR":
// "usd", with USD among the known codes, is written back as "USD"; "XYZ", unknown, becomes "EUR"
// and "XYZ" is returned; an empty code becomes "EUR" and an empty string is returned. The main
// currency is compared upper-cased, so its own case does not matter.
QString ApplyProductValueRules(TRecordValues& record, const TRecordSettings& settings, const QStringList& knownCurrencies)
{
    QString unknown;
    if (record.Has(kPrice)) {
        QString currency = record.Value(kCurrency).toString().toUpper();
        const QString main = settings.MainCurrency();
        if (currency.isEmpty()) {
            // Nothing chosen: the main currency, without a message about an empty code.
            currency = main;
        } else if (currency != main.toUpper() && !knownCurrencies.contains(currency, Qt::CaseInsensitive)) {
            unknown = currency;
            currency = main;
        }
        // Written only when it differs, so an already correct code leaves the record unchanged.
        if (record.Has(kCurrency) && record.Value(kCurrency).toString() != currency)
            record.SetValue(kCurrency, currency);
    }
    // The defaults below apply whether or not the record has P_PRICE.
    SetIfEmpty(record, QStringLiteral("P_AMOUNT"), 1);
    SetIfEmpty(record, QStringLiteral("P_VAT"), settings.StandardVat());
    for (const QString& column : ProductZeroDefaults())
        SetIfEmpty(record, column, 0);
    return unknown;
}

QStringList ProductValueRuleColumns()
{
    // P_PRICE, which gates the currency rule, comes in through ProductZeroDefaults.
    return QStringList{kCurrency, QStringLiteral("P_AMOUNT"), QStringLiteral("P_VAT")} + ProductZeroDefaults();
}

// The caller's text fills the message's single placeholder, so several codes must already be
// joined into one string.
QString UnknownCurrencyNotice(const QString& codes)
{
    return FillPlaceholders(Translate(NL("Munt <%s> is onbekend voor systeem en wordt vervangen door standaard munt")),
                            {codes});
}
