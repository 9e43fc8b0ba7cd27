/*
 * Sets up the data module's list queries. PrepareListData writes a list number's base SQL into
 * queProducts or queKlaFac. OpenDocumentList runs it, then adds the period, filter, sort and
 * parameter values before opening queKlaFac. File-level state records the last prepared list
 * number and the period a list window shows, which the getters read back.
 */
#include "reports/listdata.h"

#include "reports/printpipeline.h"

#include "data/dm.h"
#include "data/engine/engine_orderindex.h"
#include "data/engine/query.h"
#include "documents/listscratch.h"
#include "documents/productcatalog.h"
#include "foundation/messages.h"
#include "foundation/translate.h"

namespace {

// Set by every PrepareListData call that has a database, even one that returns false.
int g_lastListNumber = 0;
QDate g_periodFrom;
QDate g_periodTo;

QString AdminIniOf(const Tdm& dm)
{
    return dm.AdministrationFolder() + QStringLiteral("admin.ini");
}

// The contact columns without their alias, as the products query names them.
QStringList PlainNames(const QStringList& columns)
{
    QStringList names;
    for (QString column : columns) {
        // Example: a."Post code" loses its prefix and its quotes and becomes Post code; a doubled
        // quote inside becomes a single one.
        column.remove(0, 2); // "a."
        if (column.startsWith(QLatin1Char('"')) && column.endsWith(QLatin1Char('"')))
            column = column.mid(1, column.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        names.append(column);
    }
    return names;
}

} // namespace

bool PrepareListData(Tdm& dm, int listNumber, qint64 contact, const QDate& end, const QDate& start)
{
    if (!dm.Database())
        return false;
    TDatabase& db = *dm.Database();
    g_lastListNumber = listNumber;
    // These two numbers use queProducts, whose tag records how many contact columns the SQL has,
    // and queKlaFac is left untouched.
    if (listNumber == 6 || listNumber == 16) {
        const QStringList contactColumns = PlainNames(ContactColumns(db));
        dm.queProducts->Close();
        dm.queProducts->SetSql(ProductSupplierSql(contactColumns, listNumber == 16));
        dm.queProducts->SetTag(int(contactColumns.size()));
        return true;
    }
    TQuery* query = dm.queKlaFac;
    // The query is closed before its SQL is replaced.
    query->Close();
    const ScratchListSettings settings = ReadScratchListSettings(AdminIniOf(dm));
    ListQueryText text;
    // Lists that take the period themselves build a scratch list first. Its error, or the lines
    // left out for another VAT rate, is shown as a notice.
    if (TakesPeriodItself(listNumber)) {
        const ScratchListResult scratch =
            PrepareScratchList(db, listNumber, start.isValid() ? start : QDate(), end, settings);
        if (!scratch.ok) {
            ShowNotice(scratch.error, false);
        } else if (!scratch.notices.isEmpty()) {
            ShowNotice(Translate(NL("Deze lijnen hebben een ander BTW-tarief en tellen niet mee:")) + QLatin1Char('\n')
                           + scratch.notices.join(QLatin1Char('\n')),
                       false);
        }
        text = scratch.query;
    } else if (listNumber > 50) {
        text = ListQuery(db, listNumber, settings.vatInclusive);
        if (!text.orderIndex.isEmpty())
            EnsureOrderIndex(db, QStringLiteral("factuur"), text.orderIndex);
    }
    query->SetSql(text.lines);
    query->SetTag(text.contactColumns);
    if (IsPerContactList(listNumber))
        query->ParamByName(QStringLiteral("parKLNR"))->SetValue(contact);
    // A list number that matches no branch leaves the SQL empty and returns false.
    return !text.lines.isEmpty();
}

bool OpenDocumentList(Tdm& dm, const DocumentListRequest& request)
{
    const bool periodItself = TakesPeriodItself(request.number);
    const bool period = request.period == ListPeriod::Period;
    // Only lists that take the period themselves get the dates here. The others get it through
    // WithPeriod and the parBDate and parEDate parameters below.
    if (!PrepareListData(dm, request.number, request.contact, period && periodItself ? request.to : QDate(),
                         period && periodItself ? request.from : QDate()))
        return false;
    TQuery* query = dm.queKlaFac;
    QStringList lines = query->Sql();
    if (!periodItself)
        lines = WithPeriod(lines, request.period);
    lines = WithFilter(lines, ListFilter(request.number));
    lines = WithSortColumn(lines, request.number, request.sortColumn, request.descending);
    query->SetSql(lines);
    // Parameters are bound on the final SQL, after the period, filter and sort edits.
    if (IsPerContactList(request.number))
        query->ParamByName(QStringLiteral("parKLNR"))->SetValue(request.contact);
    if (request.number == 77)
        query->ParamByName(QStringLiteral("parFltCid"))->SetValue(request.contact);
    if (!periodItself && request.period == ListPeriod::Period) {
        query->ParamByName(QStringLiteral("parBDate"))->SetValue(request.from);
        query->ParamByName(QStringLiteral("parEDate"))->SetValue(request.to);
    } else if (!periodItself && request.period == ListPeriod::Expired) {
        // For an expired list only the start date is bound, and it is set to today.
        query->ParamByName(QStringLiteral("parBDate"))->SetValue(request.today);
    }
    // The window scrolls and sorts the rows: read them all.
    query->SetUnidirectional(false);
    if (!query->Open()) {
        ShowNotice(query->LastError(), false);
        return false;
    }
    return true;
}

int LastPreparedListNumber()
{
    return g_lastListNumber;
}

void SetListWindowPeriod(const QDate& from, const QDate& to)
{
    g_periodFrom = from;
    g_periodTo = to;
}

QDate ListWindowPeriodFrom()
{
    return g_periodFrom;
}

QDate ListWindowPeriodTo()
{
    return g_periodTo;
}
