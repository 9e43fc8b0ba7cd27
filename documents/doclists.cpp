/*
 * Maps the entries of the "Documenten:" list and a contact scope to list numbers and back,
 * classifies each list number (title, template and window group, graph, filter, double-click), and
 * builds the SQL of each list as lines: select, condition, order. A list number is a choice's base
 * plus the scope (0, 10 or 20), except for fixed choices, whose number is the base in every scope,
 * so the Choices table serves both directions. ListQuery gives the lines. WithPeriod, WithFilter
 * and WithSortColumn each take and return them: a period line goes after the condition, a filter
 * onto the condition line, and a new ORDER BY key into the last line.
 */
#include "documents/doclists.h"

#include "data/engine/catalog.h"
#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"
#include "data/engine/engine_rows.h"
#include "data/engine/schema.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>

namespace {

// Whether number equals any element of numbers; an empty list gives false.
bool In(int number, std::initializer_list<int> numbers)
{
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// Inclusive at both ends: Between(70, 70, 73) and Between(73, 70, 73) are both true.
bool Between(int number, int low, int high)
{
    return number >= low && number <= high;
}

// One entry of the "Documenten:" list. index is its position in that list and base its list number
// in the one-contact scope. fixed marks a list whose number is base in every scope. item is the
// entry text and title the untranslated title key.
struct Choice
{
    int index;
    int base;
    bool fixed;
    QString item;
    QString title;
};

// The list "Documenten:"; the indexes not named are separator lines.
const QList<Choice>& Choices()
{
    // Indexes 1, 6, 8, 12, 15, 18 and 20 are absent. Each list number a choice yields (base + 0,
    // 10, 20, or the fixed base) must be unique, since ChoiceOfNumber returns the first match;
    // base 71, for example, yields 71, 81 and 91.
    static const QList<Choice> choices = {
    {0, 70, false, NL("Alle Documenten"), NL("Alle Documenten")},
    {2, 170, false, NL("Facturen,Creditnotas (saldo)"), NL("Facturen,Creditnotas (saldo)")},
    {3, 74, false, NL("Facturen,Creditnotas (onbetaald)"), NL("Facturen,Creditnotas (onbetaald)")},
    {4, 71, false, NL("Facturen (Verkoop)"), NL("Facturen (Verkoop)")},
    {5, 73, false, NL("Creditnota's"), NL("Creditnota's")},
    {7, 89, true, NL("BTW Listing"), NL("BTW Listing")},
    {9, 72, false, NL("Offertes"), NL("Offertes")},
    {10, 76, false, NL("Bestelbons"), NL("Bestelbons")},
    {11, 78, false, NL("Leveringsbons"), NL("Leveringsbons")},
    {13, 75, false, NL("Aankoopsfacturen"), NL("Aankoopsfacturen")},
    {14, 174, false, NL("Aankoopsfacturen (onbetaald)"), NL("Aankoopsfacturen (onbetaald)")},
    {16, 77, false, NL("Producthistoriek"), NL("Producthistoriek")},
    {17, 69, true, NL("Verkochte producten"), NL("Verkochte producten")},
    {19, 178, true, NL("Openstaande leveringsbons"), NL("Openstaande leveringbons")},
    {21, 101, true, NL("DagBoek"), NL("DagBoek")},
    {22, 102, true, NL("DagBoek(aankoop)"), NL("DagBoek-Aankoop")},
    };
    return choices;
}
// One past the highest index in Choices (22); DocumentChoiceItems walks 0 to 22, so a choice with
// a higher index stays out of the list until this grows.
constexpr int kChoiceCount = 23;

// Linear search by list position; nullptr for a separator index or an index outside the table.
const Choice* ChoiceAt(int index)
{
    for (const Choice& choice : Choices()) {
        if (choice.index == index)
            return &choice;
    }
    return nullptr;
}

// The choice and scope a list number comes from.
const Choice* ChoiceOfNumber(int number, int* scope)
{
    // Tries every choice in every scope. A fixed choice already matches at lsOneContact, so for
    // 69, 89, 101 and 102 the scope written here is lsOneContact, which ScopeOfListNumber
    // overrides. Example: 84 is found as base 74 in lsSummarised.
    for (const Choice& choice : Choices()) {
        for (const int s : {lsOneContact, lsSummarised, lsDetailed}) {
            if (ListNumberOf(choice.index, s) == number) {
                if (scope)
                    *scope = s;
                return &choice;
            }
        }
    }
    return nullptr;
}

// The VAT coefficient with a missing or zero value read as 1, so a coefficient of 0 leaves 121 as
// 121 instead of dividing by zero or multiplying to 0.
const QString kCoef = QStringLiteral("COALESCE(NULLIF(f.F_VATCOEF, 0), 1)");

// The stored document columns; in a VAT-inclusive administration both totals read as net.
QString DocumentColumns(TDatabase& db, bool vatInclusive)
{
    // Otherwise each factuur column is listed by name, and the two totals are dropped and put back
    // last, divided by the coefficient under their own names: a stored 121 with coefficient 1.21
    // reads as F_TOTVAL 100.
    if (!vatInclusive)
        return QStringLiteral("f.*");
    QStringList columns;
    for (const QString& name : TableColumnNames(db, QStringLiteral("factuur"))) {
        if (name.compare(QStringLiteral("F_TOTVAL"), Qt::CaseInsensitive) == 0
            || name.compare(QStringLiteral("F_TOTEURO"), Qt::CaseInsensitive) == 0)
            continue;
        columns.append(QStringLiteral("f.") + QuoteIdentifier(name));
    }
    columns.append(QStringLiteral("(f.F_TOTVAL / ") + kCoef + QStringLiteral(") AS F_TOTVAL"));
    columns.append(QStringLiteral("(f.F_TOTEURO / ") + kCoef + QStringLiteral(") AS F_TOTEURO"));
    return columns.join(QStringLiteral(", "));
}

// Contact columns come first, so the count ListQuery stores in contactColumns marks where the
// document columns start. The due amount is the VAT-inclusive value minus the prepayment, e.g. 121
// - 21 = 100. Its euro form scales that by the document's euro/value ratio, and NULLIF yields NULL
// rather than a division by zero when F_TOTVAL is 0.
QString DetailColumns(TDatabase& db, const QStringList& contacts, bool vatInclusive)
{
    const DocumentValueSql x = DocumentValueExpressions(vatInclusive);
    const QString due = QStringLiteral("(") + x.incValue + QStringLiteral(" - COALESCE(f.F_PREPAYED, 0))");
    QStringList columns = contacts;
    columns << DocumentColumns(db, vatInclusive) << x.incValue + QStringLiteral(" AS totvalInc")
            << x.incEuro + QStringLiteral(" AS totEurInc") << due + QStringLiteral(" AS TotValIncTB")
            << due + QStringLiteral(" * (f.F_TOTEURO / NULLIF(f.F_TOTVAL, 0)) AS TotEurIncTB");
    return columns.join(QStringLiteral(", "));
}

// The arguments follow the placeholders: net euro, net value, VAT-inclusive value, VAT-inclusive
// euro.
QString SumColumns(bool vatInclusive)
{
    const DocumentValueSql x = DocumentValueExpressions(vatInclusive);
    return QStringLiteral("SUM(%1) AS SUMEURO, SUM(%2) AS SUMVAL, SUM(%3) AS SUMVALINC, SUM(%4) AS SUMEURINC")
        .arg(x.netEuro, x.netValue, x.incValue, x.incEuro);
}

// Every Products column whose declared type is not memo, graphic or blob, each quoted and prefixed
// with "p.".
QString ProductColumns(TDatabase& db)
{
    QStringList columns;
    for (const TColumnInfo& column : TableColumnInfo(db, QStringLiteral("Products"))) {
        const int type = DataTypeOfDeclared(column.declaredType);
        if (type == dtMemo || type == dtGraphic || type == dtBlob)
            continue;
        columns.append(QStringLiteral("p.") + QuoteIdentifier(column.name));
    }
    return columns.join(QStringLiteral(", "));
}

// An unset F_PAYED counts as unpaid, as does 0.
const QString kUnpaid = QStringLiteral("COALESCE(f.F_PAYED, 0) = 0");
// Parenthesised so the OR stays one term when joined with AND.
const QString kSalesOrCredit = QStringLiteral("(f.F_TYPE = 1 OR f.F_TYPE = 3)");

// Document-number order; ties (numbers repeat across types) stay in F_ID order.
QStringList DocumentNumberOrder()
{
    // Used as ListQueryText::orderIndex by the lists ordered on F_FACNR.
    return {QStringLiteral("F_FACNR"), QStringLiteral("F_ID")};
}

// The condition line of a three-line query: the second.
constexpr int kConditionLine = 1;

} // namespace

// One string per index 0 to kChoiceCount - 1, empty for separators, so positions in the result
// match choice indexes.
QStringList DocumentChoiceItems()
{
    QStringList items;
    for (int i = 0; i < kChoiceCount; ++i) {
        const Choice* choice = ChoiceAt(i);
        items.append(choice ? choice->item : QString());
    }
    return items;
}

// Example: choice 4 (base 71) in lsDetailed gives 91, choice 7 (fixed, base 89) gives 89 in any
// scope, and choice 1 is a separator and gives 0.
int ListNumberOf(int choice, int scope)
{
    const Choice* c = ChoiceAt(choice);
    if (!c)
        return 0;
    return c->fixed ? c->base : c->base + scope;
}

int ChoiceOfListNumber(int number)
{
    const Choice* choice = ChoiceOfNumber(number, nullptr);
    // -1 rather than 0 because 0 is a real choice index.
    return choice ? choice->index : -1;
}

int ScopeOfListNumber(int number)
{
    // Fixed lists take their scope from here, because ChoiceOfNumber reports lsOneContact for
    // them. 89 and 69 count as summarised and 101 and 102 as detailed, while 178 falls through and
    // stays one-contact.
    if (In(number, {89, 69}))
        return lsSummarised;
    if (In(number, {101, 102}))
        return lsDetailed;
    int scope = lsOneContact;
    // A number that no choice produces also yields lsOneContact.
    return ChoiceOfNumber(number, &scope) ? scope : lsOneContact;
}

bool ChoiceHasScope(int choice, int scope)
{
    const Choice* c = ChoiceAt(choice);
    if (!c)
        return false;
    // A fixed list exists only in the scope ScopeOfListNumber gives its base: choice 7 (89) only
    // in lsSummarised, choice 19 (178) only in lsOneContact.
    if (c->fixed)
        return ScopeOfListNumber(c->base) == scope;
    // Product history has no summarised form.
    return !(c->base == 77 && scope == lsSummarised);
}

bool ChoiceAllowsExpired(int choice)
{
    // These indexes are exactly the fixed choices of Choices.
    return !In(choice, {7, 17, 19, 21, 22});
}

QString ListTitleKey(int number)
{
    // 6 and 16 have titles here, though no choice produces them.
    if (number == 6)
        return NL("Producten");
    if (number == 16)
        return NL("Te bestellen producten");
    const Choice* choice = ChoiceOfNumber(number, nullptr);
    return choice ? choice->title : QString();
}

QString ListTitle(int number, const QString& contactName, const QString& from, const QString& to)
{
    // Example: number 81 with contact "X" and period "a" to "b" gives the translated title, then "
    // van X", then the translated period sentence with its two %s filled in order. The period is
    // added only when from is set.
    QString title = Translate(ListTitleKey(number));
    if (!contactName.isEmpty())
        title += QLatin1Char(' ') + Translate(NL("van")) + QLatin1Char(' ') + contactName;
    if (!from.isEmpty())
        title += QLatin1Char(' ') + FillPlaceholders(Translate(NL("voor de periode van %s tot %s")), {from, to});
    return title;
}

int TemplateListNumber(int number)
{
    // Maps each list number to the one whose templates it shares; numbers not listed keep their
    // own, e.g. 69 stays 69 while 91 shares 70's.
    if (In(number, {6, 16}))
        return 6;
    if (Between(number, 70, 76) || In(number, {78, 90, 91, 92, 93, 94, 95, 96, 98, 170, 174, 178, 190, 194}))
        return 70;
    if (In(number, {77, 97}))
        return 77;
    if (Between(number, 80, 84) || In(number, {86, 88, 180, 184}))
        return 80;
    if (In(number, {101, 102}))
        return 101;
    return number;
}

int ListWindowGroup(int number)
{
    // A grouping separate from TemplateListNumber: unlisted numbers such as 71 or 170 fall into
    // group 70, while 69, 85, 89, 101 and 102 each stand alone.
    if (In(number, {6, 16}))
        return 16;
    if (In(number, {69, 85, 89, 101, 102}))
        return number;
    if (In(number, {74, 94, 174, 194}))
        return 74;
    if (In(number, {77, 97}))
        return 97;
    if (Between(number, 80, 84) || In(number, {86, 88, 180, 184}))
        return 80;
    if (Between(number, 90, 93) || In(number, {95, 96, 98, 190}))
        return 90;
    return 70;
}

bool IsBalanceList(int number)
{
    // The list numbers of the choices with base 70 and base 170, in each of their three scopes.
    return In(number, {70, 80, 90, 170, 180, 190});
}

bool IsMixedSignList(int number)
{
    // Adds the three lists of choice base 74 (74, 84, 94) and 101.
    return IsBalanceList(number) || In(number, {74, 84, 94, 101});
}

bool IsPerContactList(int number)
{
    return Between(number, 70, 76) || In(number, {78, 170, 174, 178});
}

bool TakesPeriodItself(int number)
{
    return In(number, {89, 101, 102});
}

bool ShowsGraph(int number)
{
    // Hidden for the listed numbers and for the whole range 90 to 98, the detailed lists of the
    // choices with bases 70 to 78.
    return !(In(number, {69, 76, 77, 78, 85, 101, 102, 190, 194}) || Between(number, 90, 98));
}

bool IsPieGraphList(int number)
{
    return Between(number, 80, 90) || In(number, {180, 184, 190});
}

bool OpensDocumentOnDoubleClick(int number)
{
    return Between(number, 70, 74) || In(number, {76, 78, 90, 91, 92, 93, 94, 96, 98, 101, 102, 170, 174, 190, 194});
}

DocumentValueSql DocumentValueExpressions(bool vatInclusive)
{
    // The four values in the struct's order. Net administration: a stored 100 with coefficient
    // 1.21 gives net 100 and inclusive 121. VAT-inclusive administration: a stored 121 gives net
    // 100 and inclusive 121.
    const QString v = QStringLiteral("f.F_TOTVAL");
    const QString e = QStringLiteral("f.F_TOTEURO");
    if (vatInclusive)
        return {v + QStringLiteral(" / ") + kCoef, e + QStringLiteral(" / ") + kCoef, v, e};
    return {v, e, v + QStringLiteral(" * ") + kCoef, e + QStringLiteral(" * ") + kCoef};
}

QList<TColumnInfo> ContactColumnInfo(TDatabase& db)
{
    QList<TColumnInfo> columns;
    // ContactColumns is built from this list, so both keep the same count and order; LISTS and
    // INLIST are matched in any letter case.
    for (const TColumnInfo& column : TableColumnInfo(db, QStringLiteral("Adressen"))) {
        const int type = DataTypeOfDeclared(column.declaredType);
        if (type == dtMemo || type == dtGraphic || type == dtBlob)
            continue;
        if (column.name.compare(QStringLiteral("LISTS"), Qt::CaseInsensitive) == 0
            || column.name.compare(QStringLiteral("INLIST"), Qt::CaseInsensitive) == 0)
            continue;
        columns.append(column);
    }
    return columns;
}

QStringList ContactColumns(TDatabase& db)
{
    QStringList columns;
    for (const TColumnInfo& column : ContactColumnInfo(db))
        columns.append(QStringLiteral("a.") + QuoteIdentifier(column.name));
    return columns;
}

ListQueryText ListQuery(TDatabase& db, int number, bool vatInclusive)
{
    ListQueryText query;
    // The one-line calendar query carries no contact count. WithPeriod and WithFilter leave a
    // one-line query alone, and WithSortColumn rewrites its only line.
    if (number == 100) {
        query.lines = {QStringLiteral("SELECT cp.*, a.* FROM calprint cp LEFT OUTER JOIN Adressen a ON cp.cal_cnr = a.nummer "
                                      "ORDER BY cp.cal_date, cp.cal_time, cp.cal_full DESC")};
        return query;
    }
    const QStringList contactList = ContactColumns(db);
    const QString contacts = contactList.join(QStringLiteral(", "));
    const QString detail = QStringLiteral("SELECT ") + DetailColumns(db, contactList, vatInclusive);
    const QString summed = QStringLiteral("SELECT ") + contacts + QStringLiteral(", f.F_TYPE, f.F_CURRENCY, ");
    const QString sums = SumColumns(vatInclusive) + QStringLiteral(", COUNT(*) AS Aantal");
    const QString byDate = QStringLiteral("ORDER BY f.F_FACDATE, f.F_ID");
    // The default for every list that selects the contact columns first; branches without them
    // reset it to 0.
    query.contactColumns = int(contactList.size());

    if (number == 69) {
        const QString products = ProductColumns(db);
        query.contactColumns = 0;
        // Sums amount and amount times euro price per product over the documents with F_TYPE = 1.
        query.lines = {QStringLiteral("SELECT fl.FL_PID, ") + products
                           + QStringLiteral(", SUM(fl.FL_AMOUNT) AS TOTART, SUM(fl.FL_AMOUNT * fl.FL_EURO) AS SUMEURO "
                                            "FROM factuur f, faclijn fl, Products p"),
                       QStringLiteral("WHERE f.F_ID = fl.FL_FNR AND fl.FL_PID = p.P_ID AND f.F_TYPE = 1"),
                       QStringLiteral("GROUP BY fl.FL_PID ORDER BY p.P_CODE")};
    } else if (Between(number, 70, 73) || In(number, {75, 76, 78, 170, 178})) {
        // Per-contact detail lists: :parKLNR picks the contact, and ListFilter later narrows the
        // type, e.g. 71 adds F_TYPE = 1.
        query.lines = {detail + QStringLiteral(" FROM factuur f, Adressen a"),
                       QStringLiteral("WHERE a.nummer = f.F_CID AND f.F_CID = :parKLNR AND f.F_TYPE < 10"), byDate};
    } else if (number == 74 || number == 174) {
        // 74 takes F_TYPE 1 or 3 and 174 takes F_TYPE 4, in both cases only unpaid documents.
        const QString types = number == 74 ? kSalesOrCredit : QStringLiteral("f.F_TYPE = 4");
        query.lines = {detail + QStringLiteral(" FROM factuur f, Adressen a"),
                       QStringLiteral("WHERE ") + types + QStringLiteral(" AND ") + kUnpaid
                           + QStringLiteral(" AND a.nummer = f.F_CID AND f.F_CID = :parKLNR"),
                       byDate};
    } else if (number == 77 || number == 97) {
        // Per document line, sorted by contact, product code and date. ListFilter narrows 77 to
        // one contact through :parFltCid, while 97 covers all contacts.
        query.lines = {QStringLiteral("SELECT ") + contacts
                           + QStringLiteral(", f.F_ID, f.F_TYPE, f.F_CID, f.F_FACDATE, f.F_DISCOUNT, f.F_CURRENCY, f.F_VATCOEF, "
                                            "f.F_FREE, fl.*, p.P_CODE, p.P_PRICE, p.P_PRICEE "
                                            "FROM factuur f, faclijn fl, Products p, Adressen a"),
                       QStringLiteral("WHERE f.F_ID = fl.FL_FNR AND fl.FL_PID = p.P_ID AND f.F_TYPE = 1 AND f.F_CID = a.nummer"),
                       QStringLiteral("ORDER BY a.ComName, p.P_CODE, f.F_FACDATE")};
    } else if (Between(number, 80, 83) || In(number, {86, 88, 180})) {
        // Contacts without documents never pass "F_TYPE < 10": an inner join lists the same rows.
        query.lines = {summed + sums + QStringLiteral(" FROM factuur f JOIN Adressen a ON a.nummer = f.F_CID"),
                       QStringLiteral("WHERE f.F_TYPE < 10"),
                       QStringLiteral("GROUP BY a.nummer, f.F_TYPE, f.F_CURRENCY ORDER BY a.ComName")};
    } else if (number == 84 || number == 184) {
        const QString types = number == 84 ? kSalesOrCredit : QStringLiteral("f.F_TYPE = 4");
        // F_PAYED is both selected and grouped, so each group row carries it.
        query.lines = {summed + QStringLiteral("f.F_PAYED, ") + sums + QStringLiteral(" FROM factuur f, Adressen a"),
                       QStringLiteral("WHERE ") + types + QStringLiteral(" AND ") + kUnpaid + QStringLiteral(" AND a.nummer = f.F_CID"),
                       QStringLiteral("GROUP BY a.nummer, f.F_TYPE, f.F_CURRENCY, f.F_PAYED ORDER BY a.ComName")};
    } else if (number == 85) {
        // The left joins keep a document that has no contact or no lines, and a document with
        // several lines yields one row per line.
        query.lines = {QStringLiteral("SELECT ") + contacts + QStringLiteral(", ") + DocumentColumns(db, vatInclusive)
                           + QStringLiteral(", fl.* FROM factuur f LEFT JOIN Adressen a ON a.nummer = f.F_CID "
                                            "LEFT JOIN faclijn fl ON fl.FL_FNR = f.F_ID"),
                       QStringLiteral("WHERE f.F_TYPE = 4"), byDate};
    } else if (Between(number, 90, 93) || In(number, {95, 96, 98})) {
        // Detailed lists over all contacts in document-number order; orderIndex names the same
        // order as columns.
        query.lines = {detail + QStringLiteral(" FROM factuur f, Adressen a"), QStringLiteral("WHERE a.nummer = f.F_CID"),
                       QStringLiteral("ORDER BY f.F_FACNR")};
        query.orderIndex = DocumentNumberOrder();
    } else if (number == 94 || number == 190) {
        // 94 takes unpaid documents of F_TYPE 1 or 3. 190 takes every type here, and ListFilter
        // then narrows it to F_TYPE 1 or 3.
        const QString condition = number == 94 ? kSalesOrCredit + QStringLiteral(" AND a.nummer = f.F_CID AND ") + kUnpaid
                                               : QStringLiteral("a.nummer = f.F_CID");
        query.lines = {detail + QStringLiteral(" FROM factuur f, Adressen a"), QStringLiteral("WHERE ") + condition,
                       QStringLiteral("ORDER BY a.ComName, f.F_ID")};
    } else if (number == 194) {
        query.lines = {detail + QStringLiteral(" FROM factuur f, Adressen a"),
                       QStringLiteral("WHERE a.nummer = f.F_CID AND f.F_TYPE = 4 AND ") + kUnpaid,
                       QStringLiteral("ORDER BY f.F_FACNR")};
        query.orderIndex = DocumentNumberOrder();
    } else {
        // Numbers with no stored-table query, such as 89, 101 and 102, return empty lines and no
        // contact columns.
        query.contactColumns = 0;
    }
    return query;
}

QStringList WithPeriod(QStringList lines, ListPeriod period)
{
    // Only the three-line form (select, condition, order) has a place for the period. Starting
    // with AND works because, in every three-line query ListQuery builds, the second line opens
    // with WHERE.
    if (period == ListPeriod::None || lines.size() != 3)
        return lines;
    // Inserted at position 2, between the condition and the GROUP BY/ORDER BY line, giving four
    // lines; the condition line stays at position 1 for WithFilter.
    lines.insert(2, period == ListPeriod::Period
                        ? QStringLiteral("AND f.F_FACDATE >= :parBDate AND f.F_FACDATE <= :parEDate")
                        : QStringLiteral("AND f.F_EXPDATE < :parBDate"));
    return lines;
}

QString ListFilter(int number)
{
    // Within 71 to 98 the last digit names the type: 1, 2 and 3 map to themselves, 6 maps to type
    // 5 and 8 to type 6. For example, 86 gives F_TYPE = 5 and 98 gives F_TYPE = 6.
    const int type = number % 10;
    if (In(number, {170, 180, 190}))
        return kSalesOrCredit;
    if (number == 178)
        return QStringLiteral("f.F_TYPE = 6 AND COALESCE(f.F_LOCKED, 0) = 0");
    if (number == 77)
        return QStringLiteral("f.F_CID = :parFltCid");
    // 87 and 97 end with no filter; 77 was handled above. 75 and 95 (digit 5) reach the next test.
    if (Between(number, 71, 98) && In(type, {1, 2, 3, 6, 8}) && !In(number, {77, 87, 97}))
        return QStringLiteral("f.F_TYPE = %1").arg(type == 8 ? 6 : type == 6 ? 5 : type);
    if (In(number, {75, 95}))
        return QStringLiteral("f.F_TYPE = 4");
    return QString();
}

QStringList WithFilter(QStringList lines, const QString& filter)
{
    if (filter.isEmpty() || lines.size() <= kConditionLine)
        return lines;
    // The parentheses stop an OR inside the filter from binding to the terms already on the line.
    lines[kConditionLine] += QStringLiteral(" AND (") + filter + QLatin1Char(')');
    return lines;
}

QStringList WithSortColumn(QStringList lines, int number, const QString& column, bool descending)
{
    if (column.isEmpty() || lines.isEmpty())
        return lines;
    // Static, so the pattern is compiled once; only the last line is searched, which is where
    // every query from ListQuery keeps its ORDER BY.
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\s+"), QRegularExpression::CaseInsensitiveOption);
    QString& last = lines.last();
    const QRegularExpressionMatch match = orderBy.match(last);
    if (!match.hasMatch())
        return lines;
    QString key = QuoteIdentifier(column);
    if (descending)
        key += QStringLiteral(" DESC");
    const qsizetype start = match.capturedEnd();
    // For these lists only the first key after ORDER BY is replaced and the rest from the first
    // comma is kept. For example, 94's "ORDER BY a.ComName, f.F_ID" sorted on F_FACDATE descending
    // becomes ORDER BY, the quoted F_FACDATE, DESC, then ", f.F_ID".
    if (In(number, {77, 94, 97, 100, 190})) {
        const qsizetype comma = last.indexOf(QLatin1Char(','), start);
        const QString rest = comma < 0 ? QString() : last.mid(comma);
        last = last.left(start) + key + rest;
    } else {
        // Everything after ORDER BY is dropped, while a GROUP BY before it on the same line, as in
        // the summarised lists, stays.
        last = last.left(start) + key;
    }
    return lines;
}

QString PeriodError(const QDate& from, const QDate& to)
{
    // Equal dates pass, giving a one-day period.
    if (!from.isValid() || !to.isValid())
        return Translate(NL("Geen geldige periode."));
    if (to < from)
        return Translate(NL("Het einde van de periode ligt voor het begin."));
    return QString();
}
