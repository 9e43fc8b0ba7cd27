#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDatabase;
struct TColumnInfo;

// The lists over many documents: list numbers, their titles, template numbers and window
// groups, and the text of each list's query. Window-free; the query texts are run by a
// TQuery, whose named parameters (:parKLNR, :parBDate, :parEDate) the caller sets.

// The contact scope of the document list window; the list number is scope + the choice's base.
enum ListScope { lsOneContact = 0, lsSummarised = 10, lsDetailed = 20 };

// The entries of the list "Documenten:" (separators are empty), by index.
QStringList DocumentChoiceItems();
// The list number of a choice in a scope; 0 for a separator or unknown choice.
int ListNumberOf(int choice, int scope);
// The choice that shows a list number; -1 when none does.
int ChoiceOfListNumber(int number);
// The scope a list number belongs to (one contact, summarised or detailed).
int ScopeOfListNumber(int number);
// Whether a choice builds a list in the scope at all.
bool ChoiceHasScope(int choice, int scope);
// Whether the "Vervallen" period applies to the choice.
bool ChoiceAllowsExpired(int choice);

// The list's title, untranslated ("" when the number has none).
QString ListTitleKey(int number);
// The translated title, then " van <contact>" when a contact is named, then the period.
QString ListTitle(int number, const QString& contactName = QString(), const QString& from = QString(),
                  const QString& to = QString());
// The list number whose templates the template selector offers for a list.
int TemplateListNumber(int number);
// The group whose window position and column layout a list shares.
int ListWindowGroup(int number);

// Balance lists add credit notes and purchase invoices with their sign and say "(Saldo)".
bool IsBalanceList(int number);
// Lists that mix sales invoices and credit notes: their totals keep the sign.
bool IsMixedSignList(int number);
// Per-contact lists take the contact as :parKLNR.
bool IsPerContactList(int number);
// Day books (101 sales, 102 purchases) and the VAT listing (89) take the period themselves.
bool TakesPeriodItself(int number);
// Whether the list window shows its "Grafiek" button, and whether that graph is a pie.
bool ShowsGraph(int number);
bool IsPieGraphList(int number);
// Whether a double-click on a row opens its document (by F_ID).
bool OpensDocumentOnDoubleClick(int number);

// The text of a list's query (lines) and the number of contact columns leading it.
struct ListQueryText
{
    QStringList lines;
    int contactColumns = 0;
    // Columns of factuur whose index gives the list's own order without a sort; empty: none.
    QStringList orderIndex;
};

// The SQL of a document's (alias f) net and VAT-inclusive value and euro value: with V, E and
// K its F_TOTVAL, F_TOTEURO and F_VATCOEF (K missing or 0 counts as 1), a net administration
// stores net values, a VAT-inclusive one VAT-inclusive values.
struct DocumentValueSql
{
    QString netValue, netEuro, incValue, incEuro;
};
DocumentValueSql DocumentValueExpressions(bool vatInclusive);

// The contacts table's columns a list shows (no memo, picture, LISTS or INLIST), quoted with
// the alias "a.", and the same columns as the table declares them.
QStringList ContactColumns(TDatabase& db);
QList<TColumnInfo> ContactColumnInfo(TDatabase& db);

// The query of a list number that reads the stored tables (not 89, 101 or 102, which are
// built over scratch tables by PrepareScratchList); empty lines for a number without one.
ListQueryText ListQuery(TDatabase& db, int number, bool vatInclusive);

enum class ListPeriod { None, Period, Expired };
// With a period, its condition becomes the third line of a three-line query; a query of any
// other shape is left alone. Period: :parBDate..:parEDate; Expired: F_EXPDATE before
// :parBDate (today).
QStringList WithPeriod(QStringList lines, ListPeriod period);
// The fixed filter of a list number ("f.F_TYPE = 1"; 77 names the contact as :parFltCid);
// empty when the list has none.
QString ListFilter(int number);
// The filter added to the query's condition line.
QStringList WithFilter(QStringList lines, const QString& filter);
// The sort column replaces the ORDER BY clause; for 77, 94, 97, 100 and 190 only its first
// key. An empty column leaves the lines as they are.
QStringList WithSortColumn(QStringList lines, int number, const QString& column, bool descending);

// A period that ends before it starts is refused with this (translated) reason; empty when
// the period is fine.
QString PeriodError(const QDate& from, const QDate& to);
