/*
 * Keeps the contact history in the administration's Log table and builds the texts the history
 * window shows. A THistoryPlace is resolved once: the connection, the folder, the table's first
 * column as identifier and the counter key. Both appending and deleting depend on it and refuse
 * without it. Appending takes a block of identifiers from the counter under a transaction lock,
 * inserts each entry with its composed note and stores the counter once. Deleting removes entries
 * in groups and collects the Word document files of the deleted rows. It removes those files and
 * any emptied contact folders only after the commit. Filter text and caption turn a THistoryFilter
 * into the window's table filter and title.
 */
#include "selections/history.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <memory>

#include "data/counters.h"
#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "data/engine/table.h"
#include "foundation/dates.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

namespace {

// Every statement here names this table, and HistoryPlaceAt derives the counter key from it.
const QString kTable = QStringLiteral("Log");

// No folder means no counter file: never an admin.ini in whatever the current directory is.
QString AdminIniOf(const THistoryPlace& place)
{
    // HistoryPlaceAt already gave a non-empty folder its trailing '/', so plain concatenation
    // yields a path inside the folder.
    return place.folder.isEmpty() ? QString() : place.folder + QStringLiteral("admin.ini");
}

// NextIdentifier and StoreIdentifierCounter both get this same source, so the identifiers handed
// out and the counter stored afterwards refer to one table, column and key.
TIdentifierSource IdentifierSourceOf(const THistoryPlace& place)
{
    return {QStringLiteral("main"), kTable, place.idColumn, place.counterKey};
}

// The heading of a printed document's entry, empty for another kind.
QString DocumentHeading(int documentKind, const QString& data)
{
    // Kinds 1 to 4 put the translated label before the data, e.g. kind 1 with data "42" gives the
    // label, a space and "42". Kinds 70 to 75 ignore the data.
    const auto numbered = [&](const QString& label) -> QString { return Translate(label) + QLatin1Char(' ') + data; };
    switch (documentKind) {
    case 1: return numbered(NL("Factuur nr:"));
    case 2: return numbered(NL("Offerte nr:"));
    case 3: return numbered(NL("Creditnota nr:"));
    case 4: return numbered(NL("Aankoopsfactuur nr:"));
    case 70: return Translate(NL("Overzicht verkoopsdocumenten"));
    case 71: return Translate(NL("Overzicht facturen"));
    case 72: return Translate(NL("Overzicht offertes"));
    case 73: return Translate(NL("Overzicht creditnotas"));
    case 74: return Translate(NL("Overzicht onbetaalde facturen"));
    case 75: return Translate(NL("Overzicht aankoopsfacturen"));
    default: return {};
    }
}

// Rejecting separators of both platforms, any "..", and a leading dot (which also covers "." and
// "..") keeps the name a single entry of the contact's folder. "brief.doc" passes; "a/../b" and
// ".x" do not.
bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && !name.contains(QStringLiteral(".."));
}

// Year-month-day text, so the filter's string comparison against stored dates follows calendar
// order.
QString IsoDate(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

} // namespace

const QList<THistoryTypeInfo>& HistoryTypes()
{
    // Built once on first use. Order of this list is the window's order; lookups scan it for the
    // type number.
    static const QList<THistoryTypeInfo> types = {
        {htTelephone, 14, NL("Telefoon")},
        {htFax, 16, NL("Fax")},
        {htEmail, 17, NL("E-mail")},
        {htWordDocument, 28, NL("Word documenten")},
        {htPrintedReport, 33, NL("Afgedrukte documenten")},
        {htAppointment, 36, NL("Afspraken")},
        {htNote, 35, NL("Nota's")},
        {htPrintedDocument, 34, NL("Afgedrukte Facturen")},
    };
    return types;
}

int HistoryTypeIcon(int type)
{
    // Linear scan of the eight types; the first match gives the icon.
    for (const THistoryTypeInfo& info : HistoryTypes())
        if (info.type == type)
            return info.icon;
    return -1;
}

THistoryPlace HistoryPlaceAt(TDatabase* database, const QString& folder)
{
    THistoryPlace place;
    place.database = database;
    place.folder = folder;
    // An empty folder stays empty, so AdminIniOf and HistoryDocumentPath can tell "no folder"
    // apart.
    if (!place.folder.isEmpty() && !place.folder.endsWith(QLatin1Char('/')))
        place.folder += QLatin1Char('/');
    if (database)
        place.idColumn = TableColumnNames(*database, kTable).value(0);
    // The counter key comes from a table object that only carries the name; nothing is opened.
    TTable log;
    log.SetTableName(kTable);
    place.counterKey = CounterKey(log);
    return place;
}

THistoryPlace HistoryPlaceOf(const Tdm& dm)
{
    return HistoryPlaceAt(dm.Database(), dm.AdministrationFolder());
}

QString HistoryNote(int type, int documentKind, const QString& note, const QString& data)
{
    // Only printed types with a nonzero kind get a heading; an unknown kind gives an empty
    // heading, so the text starts with a space.
    if ((type == htPrintedReport || type == htPrintedDocument) && documentKind != 0) {
        const QString heading = DocumentHeading(documentKind, data) + QLatin1Char(' ') + Translate(NL("afgedrukt"));
        // E.g. kind 1, data "42", note "x": the translated "Factuur nr: 42 afgedrukt", a CR LF,
        // then "(x)".
        return FillPlaceholders(QStringLiteral("%s%s(%s)"), {heading, QStringLiteral("\r\n"), note});
    }
    return note;
}

QString HistoryData(const QString& data)
{
    // Only a truncated text is checked. With 61 characters whose 60th is a high surrogate, length
    // drops to 59, so the pair stays out whole rather than half stored.
    int length = qMin<int>(data.size(), kHistoryDataLength);
    if (length < data.size() && length > 0 && data.at(length - 1).isHighSurrogate())
        --length;
    return data.left(length);
}

bool AddHistoryEntry(const THistoryPlace& place, int type, qint64 contactId, const QString& contactName,
                     int documentKind, const QString& note, const QString& data, QString* error)
{
    return AddHistoryEntries(place, {THistoryEntry{type, contactId, contactName, documentKind, note, data}}, error);
}

bool AddHistoryEntries(const THistoryPlace& place, const QList<THistoryEntry>& entries, QString* error)
{
    TDatabase* db = place.database;
    // Without a connection or identifier column nothing can be stored or counted.
    if (!db || place.idColumn.isEmpty()) {
        if (error)
            *error = QStringLiteral("the history table is missing");
        return false;
    }
    // An empty list succeeds without touching the transaction or the counter.
    if (entries.isEmpty())
        return true;
    // Inside the caller's transaction the entries are simply part of it; alone, they take the
    // lock for the identifiers and the append.
    const bool own = !db->InTransaction();
    if (own && !db->Transaction()) {
        if (error)
            *error = QStringLiteral("the administration is busy");
        return false;
    }
    // Under this transaction's lock the identifiers from the first one up are free.
    const TIdentifierSource source = IdentifierSourceOf(place);
    const QString adminIni = AdminIniOf(place);
    // A result of zero or less is treated as failure at the next step, so nothing is inserted.
    const qint64 first = NextIdentifier(db, source, true, adminIni, error);
    const QString sql = QStringLiteral("INSERT INTO %1 (%2, ltype, pnr, BeNaam, ldata, Notitie) VALUES (?, ?, ?, ?, ?, ?)")
                            .arg(QuoteIdentifier(kTable), QuoteIdentifier(place.idColumn));
    // Entries get consecutive identifiers: first 100 and three entries give 100, 101 and 102, and
    // the counter is stored as 102.
    bool stored = first > 0;
    for (qsizetype i = 0; stored && i < entries.size(); ++i) {
        const THistoryEntry& e = entries.at(i);
        // The note is composed from the full data, while the stored data is cut to the column
        // length.
        const QString text = HistoryNote(e.type, e.documentKind, e.note, e.data);
        // An empty composed note is stored as NULL rather than as an empty string.
        stored = db->Exec(sql, {first + i, e.type, e.contactId, e.contactName, HistoryData(e.data),
                                text.isEmpty() ? QVariant() : QVariant(text)},
                          error);
    }
    // A counter that cannot be written leaves the identifiers sound (the highest + 1 under the lock).
    if (stored)
        StoreIdentifierCounter(db, source, first + entries.size() - 1, adminIni);
    // In the caller's transaction a failure is only reported; rolling back is left to the caller.
    if (!own)
        return stored;
    if (!stored) {
        db->Rollback();
        return false;
    }
    return db->Commit();
}

QString HistoryDocumentPath(const QString& folder, qint64 contactId, const QString& data)
{
    // A non-positive contact, an empty folder or a data text that is not a plain name gives no
    // path, and the deletion then removes no file for the entry.
    if (contactId <= 0 || !IsPlainFileName(data) || folder.isEmpty())
        return {};
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // E.g. folder "/adm", contact 12, data "brief.doc" give "/adm/12/brief.doc".
    return base + QString::number(contactId) + QLatin1Char('/') + data;
}

QString HistoryFilterText(const THistoryFilter& filter)
{
    QStringList parts;
    // Type and contact are numbers, so they go into the text unquoted.
    if (filter.type != 0)
        parts.append(QStringLiteral("ltype = %1").arg(filter.type));
    if (filter.contact != 0)
        parts.append(QStringLiteral("pnr = %1").arg(filter.contact));
    // Dates only, both days included: a stored date with a time of day still counts.
    if (filter.period && filter.from.isValid())
        parts.append(QStringLiteral("Datum >= '%1'").arg(IsoDate(filter.from)));
    if (filter.period && filter.to.isValid())
        parts.append(QStringLiteral("Datum < '%1'").arg(IsoDate(filter.to.addDays(1))));
    return parts.join(QStringLiteral(" AND "));
}

QString HistoryCaption(const THistoryFilter& filter, const QString& contactName)
{
    QString caption;
    // Type 0 means every type.
    if (filter.type == 0) {
        caption = Translate(NL("Alle historiekfiches")) + QLatin1Char(' ');
    } else {
        QString typeText;
        // An unknown type leaves the parentheses empty; with duplicates the last match would win.
        for (const THistoryTypeInfo& info : HistoryTypes())
            if (info.type == filter.type)
                typeText = Translate(info.text);
        caption = Translate(NL("Historiekfiches")) + QStringLiteral(" (") + typeText + QStringLiteral(") ");
    }
    if (filter.contact != 0)
        caption += Translate(NL("voor ")) + contactName;
    if (filter.period)
        caption += QLatin1Char(' ')
                   + FillPlaceholders(Translate(NL("voor de periode van %s tot %s")),
                                      {DateTextOf(filter.from), DateTextOf(filter.to)});
    return caption;
}

THistoryDeletion DeleteHistoryEntryIds(const THistoryPlace& place, const QList<qint64>& ids,
                                       const THistoryFileRemover& removeFile)
{
    THistoryDeletion result;
    TDatabase* db = place.database;
    // A missing place, an empty list or a refused transaction returns all zeros with committed
    // false and shows nothing.
    if (!db || place.idColumn.isEmpty() || ids.isEmpty() || !db->Transaction())
        return result;
    struct Document
    {
        qint64 contact = 0;
        QString path;
    };
    // Shared because the after-commit callback outlives this function and must still own the
    // collected paths.
    auto documents = std::make_shared<QList<Document>>();
    QStringList reasons;
    // Every row the DELETE returns counts as deleted. Only Word document rows with a valid path
    // add a file.
    const auto onRow = [&](const QVariantList& row) {
        ++result.deleted;
        if (row.value(0).toInt() != htWordDocument)
            return;
        const qint64 contact = row.value(1).toLongLong();
        const QString path = HistoryDocumentPath(place.folder, contact, row.value(2).toString());
        if (!path.isEmpty())
            documents->append({contact, path});
    };
    // A failed DELETE changes nothing and returns no row, so a group may be tried again.
    const auto deleteGroup = [&](const QList<qint64>& group, QString* error) {
        // One placeholder per identifier: a group of three gives "IN (?,?,?)".
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3) RETURNING ltype, pnr, ldata")
                                .arg(QuoteIdentifier(kTable), QuoteIdentifier(place.idColumn),
                                     QStringList(group.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        return ForEachRow(*db, sql, QVariantList(group.cbegin(), group.cend()), onRow, error);
    };
    // In groups, one statement each; a group that fails is tried entry by entry, so only the
    // entries that cannot go stay.
    constexpr qsizetype kGroup = 500;
    for (qsizetype start = 0; start < ids.size(); start += kGroup) {
        const QList<qint64> group = ids.mid(start, kGroup);
        QString error;
        if (deleteGroup(group, &error))
            continue;
        for (qint64 id : group) {
            if (deleteGroup({id}, &error))
                continue;
            // Each distinct reason is kept once, to be shown after the transaction ends.
            ++result.failed;
            if (!reasons.contains(error))
                reasons.append(error);
        }
    }
    // Files go only once the entries are gone for good; a rollback keeps every one.
    const QString folder = place.folder;
    // Without a given remover files are deleted with QFile::remove; its result is not looked at.
    const THistoryFileRemover remove = removeFile ? removeFile : [](const QString& path) { return QFile::remove(path); };
    // The callback captures copies and the shared list, so it is independent of this call's locals
    // when it runs.
    db->AfterCommit([documents, folder, remove] {
        QSet<qint64> contacts;
        for (const Document& document : *documents) {
            remove(document.path);
            contacts.insert(document.contact);
        }
        // rmdir removes a folder only when it is empty.
        for (qint64 contact : contacts)
            QDir(folder).rmdir(QString::number(contact));
    });
    result.committed = db->Commit();
    // A failed commit undoes everything, so every identifier is counted failed and none deleted.
    if (!result.committed) {
        reasons.append(QStringLiteral("commit failed"));
        result.failed = ids.size();
        result.deleted = 0;
    }
    // Notices are shown only after commit or rollback, so no window appears while the write lock
    // is held.
    for (const QString& reason : reasons)
        ShowNotice(Translate(NL("Record kan niet verwijderd worden")) + QStringLiteral(": ") + reason, false);
    return result;
}

THistoryDeletion DeleteHistoryEntries(const THistoryPlace& place, const QList<qint64>& ids,
                                      const THistoryFileRemover& removeFile)
{
    // An empty selection is told and returns an empty result without asking.
    if (ids.isEmpty()) {
        ShowNotice(NL("Er is niets geselecteerd!"));
        return {};
    }
    // Any answer other than the first button cancels with an empty result.
    if (Ask(NL("Geselecteerde fiche(s) wordt verwijderd? Doorgaan?")) != AskFirst)
        return {};
    return DeleteHistoryEntryIds(place, ids, removeFile);
}
