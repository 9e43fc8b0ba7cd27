#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

struct TRecordSettings;
class TDataSet;

// A record's values by column name, as the value rules read and change them: the record being
// posted (TDataSetValues) or a row a bulk pass read (TRowValues). Values are typed as a
// field gives them (QString, qint64, double, bool, QDate).
class TRecordValues
{
public:
    virtual ~TRecordValues() = default;
    virtual bool Has(const QString& column) const = 0;
    virtual QVariant Value(const QString& column) const = 0;
    virtual void SetValue(const QString& column, const QVariant& value) = 0;
};

class TDataSetValues : public TRecordValues
{
public:
    explicit TDataSetValues(TDataSet& dataSet) : m_dataSet(dataSet) {}
    bool Has(const QString& column) const override;
    QVariant Value(const QString& column) const override;
    void SetValue(const QString& column, const QVariant& value) override;

private:
    TDataSet& m_dataSet;
};

// One row a bulk pass read: the columns it names (case-blind) and their values. Reused
// from row to row, so a pass over many rows allocates little.
class TRowValues : public TRecordValues
{
public:
    explicit TRowValues(const QStringList& columns);
    // Starts the next row: every value put again, nothing changed.
    void Put(int index, const QVariant& value);
    void ClearChanged() { m_changed.clear(); }
    int IndexOf(const QString& column) const;
    bool Has(const QString& column) const override { return IndexOf(column) >= 0; }
    QVariant Value(const QString& column) const override;
    void SetValue(const QString& column, const QVariant& value) override;
    QVariant ValueAt(int index) const { return m_values.at(index); }
    // The indexes of the columns set since ClearChanged, each once, in the order first set.
    const QList<int>& Changed() const { return m_changed; }

private:
    QStringList m_columns;
    QVariantList m_values;
    QList<int> m_changed;
};

// The value rules a post of a contact applies: "ComName" composed of company, name and given
// name; "C_CHANGED" set unless a contact list or selection is active.
void ApplyContactValueRules(TRecordValues& record, bool contactListActive);
// The columns those rules read or write.
QStringList ContactValueRuleColumns();

// The value rules a post of a product applies: a currency not among the known codes becomes
// the main currency (the unknown code is returned, for the caller to tell the user once),
// empty amounts, VAT and prices get their defaults.
QString ApplyProductValueRules(TRecordValues& record, const TRecordSettings& settings, const QStringList& knownCurrencies);
// The currency codes the administration knows (read once per post or pass).
QStringList KnownCurrencyCodes(const TRecordSettings& settings);
QStringList ProductValueRuleColumns();

// The text telling that a currency is unknown and replaced by the main currency.
QString UnknownCurrencyNotice(const QString& codes);
