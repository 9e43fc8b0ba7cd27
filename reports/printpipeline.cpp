/*
 * Turns a print request into laid-out pages, then sends them to a preview, a printer or a PDF.
 * PreparePrint reads the template: the designer's copy, or a file under the program folder chosen
 * by kind. It picks rows by list number: the calendar query (100), the open document-list query
 * (numbers above 50), contacts or products (1, 6, 16), or one sales document through
 * DocumentPrintBatch (7). With the profile row and the VAR providers, LayOutPrint lays them out.
 * PrintPrepared opens the registered preview or calls environment.printPages, and after a real
 * print AfterRealPrint writes contact history and may lock the document.
 */
#include "reports/printpipeline.h"
#include "reports/mailpages.h"

#include "reports/documentprinttables.h"
#include "reports/documentvars.h"
#include "reports/listdata.h"
#include "reports/datasetrowsource.h"
#include "reports/printpictures.h"
#include "reports/reportpaint.h"
#include "reports/previewhook.h"
#include "reports/rowsource.h"
#include "reports/templatexml.h"

#include "calendar/calprint.h"
#include "data/dm.h"
#include "data/documentstore_sql.h"
#include "data/engine/catalog.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "data/engine/schema.h"
#include "data/modules.h"
#include "documents/factuur.h"
#include "documents/productcatalog.h"
#include "documents/stockposting.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/records.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "selections/history.h"
#include "selections/selections.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// Where the templates of one kind lie under the program folder, and the extension their files
// carry.
struct KindPlace
{
    int kind;
    const char* folder;
    const char* extension;
};

// Linear search. Any kind outside these four gives nullptr, which TemplateFile and TemplateNames
// turn into empty results.
const KindPlace* PlaceOfKind(int kind)
{
    static const KindPlace places[] = {
        {tkReport, "reports/", ".rep"},
        {tkLabels, "labels/", ".lab"},
        {tkAgenda, "organizers/", ".org"},
        {tkLabelTemplate, "labels/templates/", ".lab"},
    };
    for (const KindPlace& place : places) {
        if (place.kind == kind)
            return &place;
    }
    return nullptr;
}

QString AdministrationName(const Tdm& dm)
{
    // QDir drops a trailing separator, so a folder ".../Shop/" gives "Shop".
    return QDir(dm.AdministrationFolder()).dirName();
}

QString AdminIniOf(const Tdm& dm)
{
    // Relies on the administration folder ending in a separator.
    return dm.AdministrationFolder() + QStringLiteral("admin.ini");
}

// The rows of a query, held in memory for the layout.
std::unique_ptr<ReportTableSource> ReadRows(TDatabase& db, const QString& sql, const QVariantList& binds,
                                            QString* error)
{
    // Borrows a prepared statement from the database's cache. A statement that cannot be prepared
    // gives its error and no rows.
    TStatementCache::Lease statement = db.statements().Borrow(sql);
    if (!statement.ok()) {
        if (error)
            *error = statement.error();
        return nullptr;
    }
    statement->bindAll(binds);
    // The column names come from the statement, so an empty result still has named columns for the
    // layout.
    QStringList columns;
    for (int c = 0; c < statement->columnCount(); ++c)
        columns.append(statement->columnName(c));
    auto rows = std::make_unique<ReportTableSource>(columns);
    QVariantList values;
    while (statement->nextRow()) {
        values.clear();
        for (int c = 0; c < columns.size(); ++c)
            values.append(statement->column(c));
        rows->appendRow(values);
    }
    // nextRow returning false can mean the end or an error. On an error the rows read so far are
    // dropped.
    if (statement->failed()) {
        if (error)
            *error = statement->error();
        return nullptr;
    }
    return rows;
}

// The rows of an open query with their typed values, copied, so the query is closed before
// anything is shown.
// The query's rows, copied; the query is closed unless `keepOpen` (a window still shows it).
std::unique_ptr<ReportTableSource> CopiedRows(TQuery* query, bool keepOpen = false)
{
    // Reads through a DataSetRowSource, so values keep their types.
    DataSetRowSource source(query);
    const QStringList columns = query->FieldNames();
    auto rows = std::make_unique<ReportTableSource>(columns);
    for (int r = 0; r < source.rowCount(); ++r) {
        source.setRow(r);
        QVariantList values;
        for (int c = 0; c < columns.size(); ++c)
            values.append(source.value(c));
        rows->appendRow(values);
    }
    // keepOpen leaves the query open for the window that still shows it.
    if (!keepOpen)
        query->Close();
    return rows;
}

// The column of the table the user sorts by, as the table spells it; empty when it has none.
QString CheckedColumn(TDatabase& db, const QString& table, const QString& name)
{
    // Matches ignoring case: "comname" gives "ComName". Only a real column name of the table can
    // reach the ORDER BY.
    for (const QString& column : TableColumnNames(db, table)) {
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return QString();
}

// The selected identifiers, in selection order, as a scratch table the list joins.
bool StoreSelection(TDatabase& db, const QList<qint64>& ids, QString* error)
{
    // Dropped and made again on each call, so no rows of an earlier selection remain. pos as the
    // key keeps the selection order.
    if (!db.Exec(QStringLiteral("DROP TABLE IF EXISTS temp.printrows"), {}, error)
        || !db.Exec(QStringLiteral("CREATE TEMP TABLE printrows (pos INTEGER PRIMARY KEY, id INTEGER)"), {}, error))
        return false;
    // Inside a caller's transaction the inserts join it. Only a transaction started here is
    // committed or rolled back.
    const bool own = !db.InTransaction();
    if (own && !db.Transaction())
        return false;
    bool ok = true;
    // Stops at the first failed insert.
    for (qsizetype i = 0; ok && i < ids.size(); ++i)
        ok = db.Exec(QStringLiteral("INSERT INTO temp.printrows (pos, id) VALUES (?, ?)"), {qint64(i), ids.at(i)}, error);
    if (own) {
        if (ok)
            ok = db.Commit();
        else
            db.Rollback();
    }
    return ok;
}

// The rows of a contacts (1) or products (6) list for the scope and sort column.
std::unique_ptr<ReportTableSource> ListRows(Tdm& dm, const PrintRequest& request, QString* error)
{
    TDatabase& db = *dm.Database();
    // Every list number other than 1 is treated as a product list (6 or 16 here).
    const bool products = request.listNumber != 1;
    QString base;
    if (!products) {
        base = QStringLiteral("SELECT a.* FROM Adressen a");
    } else {
        // Fills queProducts with the SQL of that product list, which is used as the base query.
        PrepareListData(dm, request.listNumber);
        base = dm.queProducts->Sql().join(QLatin1Char('\n'));
    }
    const QString table = products ? QStringLiteral("Products") : QStringLiteral("Adressen");
    const QString key = products ? QStringLiteral("P_ID") : QStringLiteral("nummer");
    // Wrapping the base as subquery q lets the join, filter and sort below name its columns
    // whatever the base is.
    QString sql = QStringLiteral("SELECT q.* FROM (") + base + QStringLiteral(") q");
    QVariantList binds;
    QString order;
    // List 16 drops the wrapper, the scope and the sort.
    if (request.listNumber == 16) {
        // Products to order: the whole list, in its own order.
        sql = base;
    } else if (!request.scope.allRecords) {
        // Selected ids [42, 7] are stored as pos 0 and 1, so the join returns 42 before 7.
        if (!StoreSelection(db, request.scope.selected, error))
            return nullptr;
        // Joins on P_ID for products and on nummer for contacts.
        sql += QStringLiteral(" JOIN temp.printrows s ON s.id = q.") + QuoteIdentifier(key);
        order = QStringLiteral(" ORDER BY s.pos");
    } else if (request.scope.activeList > 0) {
        const TSqlCondition members =
            MembersOfSelectionSql(QStringLiteral("q.") + QuoteIdentifier(QStringLiteral("LISTS")), request.scope.activeList);
        sql += QStringLiteral(" WHERE ") + members.sql;
        binds += members.values;
    }
    const QString sortColumn = request.sortColumn.isEmpty() ? QString() : CheckedColumn(db, table, request.sortColumn);
    // A valid sort column replaces ORDER BY s.pos, so the selection order is lost once the user
    // sorts.
    if (request.listNumber != 16 && !sortColumn.isEmpty())
        order = QStringLiteral(" ORDER BY q.") + QuoteIdentifier(sortColumn);
    return ReadRows(db, sql + order, binds, error);
}

// The profile row of the administration, which templates print as "Profielen".
std::unique_ptr<ReportTableSource> ProfileRow(Tdm& dm)
{
    QString error;
    // Reads the row matching the administration's folder name. On failure the error is dropped and
    // an empty table with no columns is used, so RemoveLostFields removes every Profielen field.
    auto profile = ReadRows(*dm.Database(), QStringLiteral("SELECT * FROM shared.profiles WHERE admin = ?"),
                            {AdministrationName(dm)}, &error);
    return profile ? std::move(profile) : std::make_unique<ReportTableSource>(QStringList());
}

bool IsColumnOf(ReportRowSource* source, const QString& name)
{
    return source && source->columnIndex(name) >= 0;
}

// Data fields whose column exists neither in the data nor in the profile are left out.
void RemoveLostFields(ReportTemplate* report, ReportRowSource* data, ReportRowSource* profile)
{
    // Only Field elements can be lost. "Profielen.X" is checked against the profile alone, while a
    // plain name may come from the data or the profile.
    const auto lost = [&](const ReportElement& element) {
        if (element.kind != ElementKind::Field)
            return false;
        QString name = element.text.trimmed();
        const QString prefix = QStringLiteral("Profielen.");
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            return !IsColumnOf(profile, name.mid(prefix.size()));
        return !IsColumnOf(data, name) && !IsColumnOf(profile, name);
    };
    // Removes fields from every band and from each group's header and footer.
    const auto clean = [&](ReportBand& band) { band.elements.removeIf(lost); };
    for (ReportBand& band : report->bands)
        clean(band);
    for (ReportGroup& group : report->groups) {
        if (group.header)
            clean(*group.header);
        if (group.footer)
            clean(*group.footer);
    }
}

template <typename Visit> void ForEachElement(ReportTemplate* report, Visit visit)
{
    // Visits the bands first, then each group's header and footer. Absent headers and footers are
    // skipped.
    const auto band = [&](ReportBand& b) {
        for (ReportElement& element : b.elements)
            visit(element);
    };
    for (ReportBand& b : report->bands)
        band(b);
    for (ReportGroup& group : report->groups) {
        if (group.header)
            band(*group.header);
        if (group.footer)
            band(*group.footer);
    }
}

ReportElement* ElementNamed(ReportTemplate* report, const QString& name)
{
    ReportElement* found = nullptr;
    ForEachElement(report, [&](ReportElement& element) {
        // Takes the first element whose name matches, ignoring case. Gives nullptr when none
        // matches.
        if (!found && element.name.compare(name, Qt::CaseInsensitive) == 0)
            found = &element;
    });
    return found;
}

// The captions of a document template's headings, by the listed type and the document's type.
void SetDocumentHeadings(ReportTemplate* report, int listedType, int documentType)
{
    ReportElement* header = ElementNamed(report, QStringLiteral("LabFactHeader"));
    ReportElement* number = ElementNamed(report, QStringLiteral("LabFactNrHeader"));
    // Both headings must exist. Otherwise the template keeps its own captions.
    if (!header || !number)
        return;
    header->text = DocumentKindSingular(listedType);
    // The number caption follows the document's own type. Other types keep the template's text.
    switch (documentType) {
    case DT_SALESINVOICE:
        number->text = NL("Fact.Nr");
        break;
    case DT_QUOTATION:
        number->text = NL("Offerte.Nr");
        break;
    case DT_CREDITNOTE:
        number->text = NL("Creditnota.Nr");
        break;
    case DT_TEMPLATE:
        number->text = NL("Sjabloon.Nr");
        break;
    default:
        break;
    }
}

FactuurSetup PrintSetup(const Tdm& dm)
{
    FactuurSetup setup = ReadFactuurSetup(OvraIni(), dm.DataFolder());
    // Only "TRUE" (any case, spaces trimmed) turns VAT-inclusive prices on. A missing or other
    // value turns them off.
    setup.vatInclusive = ReadSetting(AdminIniOf(dm), QStringLiteral("VATINC")).trimmed().compare(
                             QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
    return setup;
}

// Everything the layout of one print reads; kept alive until the pages are laid out.
struct PrintData
{
    // The data the layout walks.
    std::unique_ptr<ReportRowSource> rows;
    // Shared, because a DocumentPrintBatch hands the same profile to every document it prints.
    std::shared_ptr<ReportTableSource> profile;
    // Set only for sales documents (list 7). DocumentVars reads it during layout, so it must live
    // as long as this struct.
    std::unique_ptr<TFactuur> document;
    // Null when the print has no VAR values of its own.
    std::unique_ptr<ReportVarProvider> vars;
};

// What VAR(60) to VAR(62) print: the document list window's period and the title of the
// list last prepared.
DocumentVarContext ListVarContext()
{
    DocumentVarContext context;
    context.periodFrom = ListWindowPeriodFrom();
    context.periodTo = ListWindowPeriodTo();
    // Before any list is prepared the number is 0 and the title stays empty.
    const int number = LastPreparedListNumber();
    context.listTitle = number > 0 ? ListTitle(number) : QString();
    return context;
}

void Tell(const QString& translated)
{
    ShowNotice(translated, false);
}

// Why nothing is printed: into *reason when given, otherwise told.
void Refuse(QString* reason, const QString& translated)
{
    if (reason)
        *reason = translated;
    else
        Tell(translated);
}

// Declared ahead because LoadTemplate and RequestedTemplate use it.
std::shared_ptr<ReportTemplate> PlacedLogo(Tdm& dm, std::shared_ptr<ReportTemplate> report);

// The template of the request's kind and name, read, with the administration's logo placed.
std::shared_ptr<ReportTemplate> LoadTemplate(Tdm& dm, int kind, const QString& name, QString* reason)
{
    const QString file = TemplateFile(kind, name);
    // Empty for a kind without a place or for a name IsSafeTemplateName rejects.
    if (file.isEmpty()) {
        Refuse(reason, FillPlaceholders(Translate(NL("De naam van het sjabloon %s is niet toegestaan.")), {name}));
        return nullptr;
    }
    TemplateReadResult read = ReadReportTemplate(file);
    if (!read.ok) {
        Refuse(reason, read.error);
        return nullptr;
    }
    return PlacedLogo(dm, std::make_shared<ReportTemplate>(std::move(read.report)));
}

// The template of a request: the designer's when it hands one, else the named file.
std::shared_ptr<ReportTemplate> RequestedTemplate(Tdm& dm, const PrintRequest& request, QString* reason)
{
    if (request.design)
        return PlacedLogo(dm, std::make_shared<ReportTemplate>(*request.design));
    return LoadTemplate(dm, request.kind, request.templateName, reason);
}

std::shared_ptr<ReportTemplate> PlacedLogo(Tdm& dm, std::shared_ptr<ReportTemplate> report)
{
    ForEachElement(report.get(), [&](ReportElement& element) {
        if (element.kind == ElementKind::Image && element.name.compare(QStringLiteral("LOGO"), Qt::CaseInsensitive) == 0)
            PrepareLogo(&element, OvraIni(), dm.DataFolder(), dm.AdministrationFolder());
    });
    return report;
}

// The pages of the template over the data; nullptr (and the reason) when there are no rows.
std::unique_ptr<PreparedPrint> LayOutPrint(Tdm& dm, std::shared_ptr<ReportTemplate> report, PrintData& data,
                                           const PrintRequest& request, std::unique_ptr<PreparedPrint> prepared,
                                           QString* reason)
{
    // Refuses before RemoveLostFields edits the template.
    if (data.rows->rowCount() == 0) {
        Refuse(reason, Translate(NL("Er is niets geselecteerd!")));
        return nullptr;
    }
    // Edits the template in place. In a batch this is the per-document copy.
    RemoveLostFields(report.get(), data.rows.get(), data.profile.get());
    ExpressionContext context;
    context.data = data.rows.get();
    context.profile = data.profile.get();
    context.vars = data.vars.get();
    LayoutOptions options;
    // Blank labels and copies apply only to label templates.
    if (report->labels.isLabels()) {
        options.blankLabels = request.blankLabels;
        options.copies = request.copies;
    }
    options.pictureFolder = ProgramFolder();
    // pictures lives only in this call. The pictureOf lambda holds a reference to it, so it is
    // used only during LayoutReport.
    ProductPictures pictures(dm.AdministrationFolder(), data.rows.get());
    options.pictureOf = [&pictures](const ReportElement& element) { return pictures.pictureOf(element); };
    ReportDocument document = LayoutReport(report, context, options);
    // Taken after layout, because pictureOf fills the cache while pages are laid out.
    document.images = pictures.images();
    prepared->document = std::make_shared<ReportDocument>(std::move(document));
    return prepared;
}

} // namespace

bool IsSafeTemplateName(const QString& name)
{
    // Rejects blank, rooted and absolute names, and names like "C:x" with a drive letter.
    if (name.trimmed().isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || QDir::isAbsolutePath(name) || (name.size() > 1 && name.at(1) == QLatin1Char(':')))
        return false;
    for (const QChar c : name) {
        // A '|' or any control or format character rejects the name.
        if (c == QLatin1Char('|') || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    // Both separators count, so "a/../b" and "a\..\b" are rejected, while "sub\inv" is allowed.
    const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral("..")) && !parts.contains(QStringLiteral("."));
}

QString TemplateFile(int kind, const QString& name)
{
    const KindPlace* place = PlaceOfKind(kind);
    if (!place || !IsSafeTemplateName(name))
        return QString();
    // For example tkReport with "sub\inv" gives ProgramFolder() + "reports/sub/inv.rep".
    return ProgramFolder() + QLatin1String(place->folder) + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))
           + QLatin1String(place->extension);
}

QStringList TemplateNames(int kind)
{
    const KindPlace* place = PlaceOfKind(kind);
    if (!place)
        return {};
    const QString extension = QLatin1String(place->extension);
    QStringList names;
    const QDir folder(ProgramFolder() + QLatin1String(place->folder));
    // Only files directly in the folder are listed, sorted ignoring case, with the extension cut:
    // "Invoice.rep" gives "Invoice".
    for (const QString& file : folder.entryList({QLatin1Char('*') + extension}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        names.append(file.left(file.size() - extension.size()));
    return names;
}

bool IsPrintableListNumber(int listNumber)
{
    return listNumber == 1 || listNumber == 6 || listNumber == 7 || listNumber == 16 || listNumber == 100
           || IsDocumentListNumber(listNumber);
}

bool IsDocumentListNumber(int listNumber)
{
    // A document list is any number above 50 that has a title key.
    return listNumber > 50 && !ListTitleKey(listNumber).isEmpty();
}

std::unique_ptr<PreparedPrint> PreparePrint(Tdm& dm, const PrintRequest& request, QString* reason)
{
    // Returns nullptr without a reason when there is no database or the list cannot be printed.
    if (!dm.Database() || !IsPrintableListNumber(request.listNumber))
        return nullptr;
    // A one-off batch, so nothing it reads is kept after this call.
    if (request.listNumber == 7)
        return DocumentPrintBatch(dm).Prepare(request, reason);
    std::shared_ptr<ReportTemplate> report = RequestedTemplate(dm, request, reason);
    if (!report)
        return nullptr;

    PrintData data;
    auto prepared = std::make_unique<PreparedPrint>();
    data.profile = ProfileRow(dm);
    QString error;
    if (request.listNumber == 100) {
        // The calendar's print table, filled by its caller; the query types its dates.
        TQuery calendar;
        // The calendar's rows are read through its own query and copied, and the query closes
        // after the copy.
        calendar.SetDatabase(dm.Database());
        calendar.SetSql(CalendarPrintQuery());
        if (!calendar.Open()) {
            Tell(calendar.LastError());
            return nullptr;
        }
        data.rows = CopiedRows(&calendar);
    } else if (IsDocumentListNumber(request.listNumber)) {
        // The list as its window opened it (period, contact, sort); the window keeps showing it.
        if (!dm.queKlaFac->Active()) {
            Refuse(reason, Translate(NL("Er is niets geselecteerd!")));
            return nullptr;
        }
        data.rows = CopiedRows(dm.queKlaFac, true);
        // Document lists print VAR(60) to VAR(62).
        data.vars = std::make_unique<ListVars>(ListVarContext());
    } else {
        auto rows = ListRows(dm, request, &error);
        if (!rows) {
            Refuse(reason, error);
            return nullptr;
        }
        if (request.listNumber == 1) {
            // Collects the contacts for the history, once each in first-seen order: rows for 5, 9,
            // 5 give [5, 9] with parallel names. Without a nummer column none are collected.
            const int key = rows->columnIndex(QStringLiteral("nummer"));
            const int name = rows->columnIndex(QStringLiteral("ComName"));
            QSet<qint64> seen;
            for (int r = 0; key >= 0 && r < rows->rowCount(); ++r) {
                rows->setRow(r);
                const qint64 id = rows->value(key).toLongLong();
                if (!seen.contains(id)) {
                    seen.insert(id);
                    prepared->contacts.append(id);
                    prepared->contactNames.append(name >= 0 ? rows->value(name).toString() : QString());
                }
            }
        }
        data.rows = std::move(rows);
    }
    return LayOutPrint(dm, std::move(report), data, request, std::move(prepared), reason);
}

void AfterRealPrint(Tdm& dm, const PrintRequest& request, const PreparedPrint& prepared, const LockDocument& lock)
{
    // With LBRAP set, each printed contact gets one history entry.
    if (ReadSettingBool(AdminIniOf(dm), QStringLiteral("LBRAP")) && !prepared.contacts.isEmpty()) {
        QList<THistoryEntry> entries;
        entries.reserve(prepared.contacts.size());
        const QString listNote = FillPlaceholders(Translate(NL("Lijst %s afgedrukt")), {request.templateName});
        for (qsizetype i = 0; i < prepared.contacts.size(); ++i) {
            THistoryEntry entry;
            entry.contactId = prepared.contacts.at(i);
            entry.contactName = prepared.contactNames.value(i);
            // A sales document gets an entry with its kind, template name and number. Every other
            // list gets a note naming the template.
            if (request.listNumber == 7) {
                entry.type = htPrintedDocument;
                entry.documentKind = prepared.documentType;
                entry.note = request.templateName;
                entry.data = prepared.documentNumber;
            } else {
                entry.type = htPrintedReport;
                entry.note = listNote;
            }
            entries.append(entry);
        }
        QString error;
        // A failed history write is told, and the lock below still happens.
        if (!AddHistoryEntries(HistoryPlaceOf(dm), entries, &error))
            Tell(Translate(NL("De historiek kon niet worden bijgewerkt.")) + QLatin1Char('\n') + error);
    }
    // LOCKAFTERPRINT locks a printed sales document, preferring the environment's lock callback
    // and else locking it directly.
    if (request.listNumber == 7 && ReadSettingBool(OvraIni(), QStringLiteral("LOCKAFTERPRINT"))) {
        if (lock)
            lock(request.documentId);
        else
            LockDocumentById(dm, request.documentId);
    }
}

namespace {

// The prepared pages previewed or printed, as the request says.
PrintOutcome PrintPrepared(Tdm& dm, const PrintRequest& request, const PrintEnvironment& environment,
                           std::shared_ptr<PreparedPrint> prepared)
{
    if (!prepared)
        return PrintOutcome::NothingDone;
    // FinishPrintJob: a preview does history and lock only once its pages reached a printer.
    const auto afterPrint = [&dm, request, prepared, lock = environment.lockDocument] {
        AfterRealPrint(dm, request, *prepared, lock);
    };
    if (request.preview) {
        ReportPreviewRequest preview;
        preview.document = prepared->document;
        // Uses the template name when the environment gives no title.
        preview.title = environment.previewTitle.isEmpty() ? request.templateName : environment.previewTitle;
        // A sales document's PDF is named by its number. Others use the template's file name:
        // "sub/inv" gives "inv".
        preview.pdfBaseName = request.listNumber == 7 && !prepared->documentNumber.isEmpty()
                                  ? prepared->documentNumber
                                  : QFileInfo(request.templateName).fileName();
        preview.afterRealPrint = afterPrint;
        preview.snapshotFile = environment.snapshotFile;
        // Only a saved sales document (id above 0) can be mailed from the preview.
        if (request.listNumber == 7 && request.documentId > 0)
            preview.mail = MailOfferFor(dm, request.documentId, *prepared);
        // No registered preview means nothing is done.
        if (!OpenReportPreview(preview))
            return PrintOutcome::NothingDone;
        return PrintOutcome::Previewed;
    }
    QString error;
    // Only sales documents print several copies, at least 1. Every other list prints once.
    const int copies = request.listNumber == 7 ? std::max(1, request.copies) : 1;
    // A missing printPages counts as a failure. An error is shown only when one was set.
    if (!environment.printPages || !environment.printPages(*prepared->document, copies, &error)) {
        if (!error.isEmpty())
            Tell(error);
        return PrintOutcome::NothingDone;
    }
    // History and lock follow only a print that succeeded.
    afterPrint();
    return PrintOutcome::Printed;
}

} // namespace

PrintOutcome PrintWithTemplate(Tdm& dm, const PrintRequest& request, const PrintEnvironment& environment)
{
    // No reason pointer is passed, so every refusal is shown to the user.
    return PrintPrepared(dm, request, environment, PreparePrint(dm, request));
}

ReportDocument RepeatedPages(const ReportDocument& document, int copies)
{
    ReportDocument repeated = document;
    // With 3 copies of a 2-page document the pages run 1, 2, 1, 2, 1, 2.
    for (int copy = 1; copy < copies; ++copy)
        repeated.pages += document.pages;
    return repeated;
}

PrintPages PdfPrintPages(const QString& path)
{
    // The path is captured by value, so the callback can be used after this call.
    return [path](const ReportDocument& document, int copies, QString* error) {
        return RenderToPdf(copies > 1 ? RepeatedPages(document, copies) : document, path, error);
    };
}

bool PrintDocumentPdf(Tdm& dm, int documentId, QByteArray* pdf, QString* error)
{
    // Uses a new batch, so nothing is cached between calls.
    return DocumentPrintBatch(dm).Pdf(documentId, pdf, error);
}

DocumentPrintBatch::DocumentPrintBatch(Tdm& dm) : m_dm(dm) {}

DocumentPrintBatch::~DocumentPrintBatch() = default;

const FactuurSetup& DocumentPrintBatch::Setup()
{
    // The setup is read on first use and kept for the whole batch.
    if (!m_setup)
        m_setup = std::make_unique<FactuurSetup>(PrintSetup(m_dm));
    return *m_setup;
}

std::shared_ptr<const ReportTemplate> DocumentPrintBatch::Template(int kind, const QString& name, QString* reason)
{
    const QString file = TemplateFile(kind, name);
    // Cached by file path with a linear search. A failed load is not cached, so it is tried again
    // next time.
    for (const auto& [known, report] : m_templates) {
        if (known == file)
            return report;
    }
    std::shared_ptr<const ReportTemplate> report = LoadTemplate(m_dm, kind, name, reason);
    if (report)
        m_templates.append({file, report});
    return report;
}

DocumentPrintSettings DocumentPrintBatch::SettingsOf(int documentId, int listedType)
{
    DocumentPrintSettings settings;
    // Without a database the settings stay default, with an empty template name that callers
    // refuse.
    if (!m_dm.Database())
        return settings;
    if (!m_catalog)
        m_catalog = std::make_unique<ProductCatalog>(*m_dm.Database(), m_dm.AdministrationFolder());
    // The listed type picks one field of the pattern, and that letter is added to the setting
    // names below.
    const QString letter = FieldOf(QStringLiteral("F|O|C|F|B|L|F|F|F|F|"), listedType);
    const int contact = m_dm.Database()->Scalar(QStringLiteral("SELECT F_CID FROM factuur WHERE F_ID = ?"), {documentId}).toInt();
    QString description = m_catalog->PricingOfContact(contact).descriptionField;
    // P_NAME counts as no description, so such contacts read the plain setting.
    if (description.compare(QStringLiteral("P_NAME"), Qt::CaseInsensitive) == 0)
        description.clear();
    // An empty description and the letter L read the setting "STFACSJABL".
    settings.templateName = ReadSetting(AdminIniOf(m_dm), QStringLiteral("STFACSJAB") + description + letter).trimmed();
    // Reads NOCOPIES plus the letter, with a default of 1 and never below 1.
    settings.copies = std::max(1, ReadSettingInt(AdminIniOf(m_dm), QStringLiteral("NOCOPIES") + letter, 1));
    return settings;
}

std::unique_ptr<PreparedPrint> DocumentPrintBatch::Prepare(const PrintRequest& request, QString* reason)
{
    Tdm& dm = m_dm;
    // Only list 7 is handled here.
    if (!dm.Database() || request.listNumber != 7)
        return nullptr;
    std::shared_ptr<const ReportTemplate> pristine =
        request.design ? RequestedTemplate(m_dm, request, reason) : Template(request.kind, request.templateName, reason);
    if (!pristine)
        return nullptr;
    // Each document gets its own headings on a copy; the parsed template stays as read.
    auto report = std::make_shared<ReportTemplate>(*pristine);

    PrintData data;
    auto prepared = std::make_unique<PreparedPrint>();
    // Read once and shared by every document of the batch.
    if (!m_profile)
        m_profile = ProfileRow(dm);
    data.profile = m_profile;
    // The print tables and the print query are set up once, before the first document of the
    // batch.
    if (!m_queryReady) {
        InstallDocumentPrintTables(dm, OvraIni());
        dm.BuildPrintQuery(OvraIni());
        m_queryReady = true;
    }
    QString error;
    // The parameter must be set before the query opens.
    dm.QueFacturen->ParamByName(QStringLiteral("f_ID"))->SetValue(request.documentId);
    data.document = LoadPrintedDocument(*dm.Database(), Setup(), request.documentId, &error);
    if (!data.document || !dm.QueFacturen->Open()) {
        // The document loader's error takes precedence over the query's own error.
        Refuse(reason, error.isEmpty() ? dm.QueFacturen->LastError() : error);
        return nullptr;
    }
    const DocumentHeader& header = data.document->Header();
    // A listed type of 0 falls back to the document's own type.
    const int listedType = request.listedType != 0 ? request.listedType : header.F_TYPE;
    prepared->contacts = {header.F_CID};
    // The name is empty when the contact's row is missing.
    prepared->contactNames = {dm.Database()->Scalar(QStringLiteral("SELECT ComName FROM Adressen WHERE nummer = ?"),
                                                    {header.F_CID}).toString()};
    prepared->documentNumber = header.F_FACNR;
    prepared->documentType = header.F_TYPE;
    SetDocumentHeadings(report.get(), listedType, header.F_TYPE);
    DocumentVarContext context = ListVarContext();
    context.listedTypeSingular = Translate(DocumentKindSingular(listedType));
    data.vars = std::make_unique<DocumentVars>(
        *data.document, context, CategoryValueOf(*dm.Database(), dm.AdministrationFolder(), *data.document));
    // Copied and then closed, so the next document can bind a new id.
    data.rows = CopiedRows(dm.QueFacturen);
    return LayOutPrint(dm, std::move(report), data, request, std::move(prepared), reason);
}

bool DocumentPrintBatch::Pdf(int documentId, QByteArray* pdf, QString* error)
{
    // Without a database the type is 0, and SettingsOf then gives no template name.
    const int type = m_dm.Database() ? m_dm.Database()->Scalar(QStringLiteral("SELECT F_TYPE FROM factuur WHERE F_ID = ?"),
                                                               {documentId}).toInt()
                                     : 0;
    const DocumentPrintSettings settings = SettingsOf(documentId, type);
    if (settings.templateName.isEmpty()) {
        if (error)
            *error = FillPlaceholders(Translate(NL("Er is geen standaardsjabloon voor %s ingesteld!")),
                                      {Translate(DocumentKindPlural(type))});
        return false;
    }
    PrintRequest request;
    request.templateName = settings.templateName;
    request.listNumber = 7;
    request.documentId = documentId;
    request.listedType = type;
    // error doubles as the reason, so a refusal comes back to the caller instead of being shown.
    const std::unique_ptr<PreparedPrint> prepared = Prepare(request, error);
    return prepared && RenderToPdfData(*prepared->document, pdf, error);
}

bool LockDocumentById(Tdm& dm, int documentId)
{
    TTable& table = *dm.TabFact;
    if (!table.Active() && !table.Open())
        return false;
    QVariant back;
    // Remembers the table's current document so its position can be restored.
    if (!table.IsEmpty() && table.FindField(QStringLiteral("F_ID")))
        back = table.FieldByName(QStringLiteral("F_ID"))->AsVariant();
    if (!table.FindKey(documentId))
        return false;
    SqlDocumentStore store(dm);
    DocumentHeader header;
    QList<LineRow> rows;
    bool ok = store.ReadHeader(&header) && store.ReadLines(documentId, &rows);
    // A document already locked gives true without change.
    if (ok && !header.F_LOCKED) {
        // Locks through a TFactuur with its store and stock update, so locking follows the
        // document's own rules.
        TFactuur document(nullptr, PrintSetup(dm), [](const QString& text) { ShowNotice(text, false); });
        document.SetStore(&store);
        document.SetStockUpdate(StockUpdateOn([&dm] { return dm.Database(); }, [&dm] { return dm.AdministrationFolder(); }));
        document.LoadLines(header, rows);
        ok = document.SetLocked(true);
    }
    // Moves back to the remembered document when the lock moved the table elsewhere.
    if (back.isValid() && back.toInt() != documentId)
        table.FindKey(back);
    return ok;
}

DocumentPrintSettings DocumentPrintSettingsOf(Tdm& dm, int documentId, int listedType)
{
    return DocumentPrintBatch(dm).SettingsOf(documentId, listedType);
}

int PrintSalesDocuments(Tdm& dm, const QList<int>& documentIds, int listedType, bool preview,
                        const PrintEnvironment& environment, const QString& pluralNoun)
{
    int printed = 0;
    // One batch for the whole run, so templates, setup, profile and query are prepared once.
    DocumentPrintBatch batch(dm);
    for (int documentId : documentIds) {
        const DocumentPrintSettings settings = batch.SettingsOf(documentId, listedType);
        if (settings.templateName.isEmpty()) {
            Tell(FillPlaceholders(Translate(NL("Er is geen standaardsjabloon voor %s ingesteld!")), {pluralNoun}));
            // The first document without a template stops the run; the ones after it are not
            // printed.
            break;
        }
        PrintRequest request;
        request.templateName = settings.templateName;
        request.listNumber = 7;
        request.copies = settings.copies;
        request.preview = preview;
        request.documentId = documentId;
        request.listedType = listedType;
        // A document that ends with nothing done stops the run. The return value counts only
        // documents printed or previewed before that.
        if (PrintPrepared(dm, request, environment, batch.Prepare(request)) == PrintOutcome::NothingDone)
            break;
        ++printed;
    }
    return printed;
}
