#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class TDatabase;
class Tdm;

// The contact history: the "Log" table of the administration, one entry per thing that
// happened with a contact. Entries are appended with bound INSERTs (the table is never read
// to append), so callers may add them inside their own transaction.

// Entry types.
enum THistoryType {
    htTelephone = 1,
    htFax = 2,
    htEmail = 3,
    htWordDocument = 5,
    htPrintedReport = 6,
    htAppointment = 7,
    htNote = 8,
    htPrintedDocument = 9,
};

// A type of the history window's type list: its number, the icon in the small image list and
// its Dutch text.
struct THistoryTypeInfo
{
    int type = 0;
    int icon = -1;
    QString text;
};
const QList<THistoryTypeInfo>& HistoryTypes();
// The small image list's icon of a type, -1 for an unknown one.
int HistoryTypeIcon(int type);

// The most characters `ldata` takes.
constexpr int kHistoryDataLength = 60;

// Where the history lives: the administration's connection and folder (ending in '/'), with
// the table's identifier column and counter, found once.
struct THistoryPlace
{
    TDatabase* database = nullptr;
    QString folder;
    QString idColumn;
    QString counterKey;
};
THistoryPlace HistoryPlaceAt(TDatabase* database, const QString& folder);
THistoryPlace HistoryPlaceOf(const Tdm& dm);

// The note an entry gets: for types 6 and 9 with a document kind a heading ("Factuur nr: D
// afgedrukt"), a line break and the note in parentheses; otherwise the note.
QString HistoryNote(int type, int documentKind, const QString& note, const QString& data);
// The data as stored: its first 60 characters (a character pair is never split).
QString HistoryData(const QString& data);

// Appends one entry; `Datum` and `Tijd` come from the table's defaults. Inside a transaction
// of the caller it becomes part of it. False with the reason when it could not be stored.
bool AddHistoryEntry(const THistoryPlace& place, int type, qint64 contactId, const QString& contactName,
                     int documentKind, const QString& note, const QString& data, QString* error = nullptr);

// One entry of AddHistoryEntries.
struct THistoryEntry
{
    int type = 0;
    qint64 contactId = 0;
    QString contactName;
    int documentKind = 0;
    QString note;
    QString data;
};
// Appends the entries as AddHistoryEntry does, all or none: the identifiers are taken once and
// the counter stored once, so a long printed list is logged at the speed of its inserts.
bool AddHistoryEntries(const THistoryPlace& place, const QList<THistoryEntry>& entries, QString* error = nullptr);

// The file of a Word document entry: folder + contact + "/" + data, only when the data is a
// plain file name (no "/", "\", "..", no leading dot) and the contact a real identifier;
// otherwise empty, so the entry never reaches a file outside the contact's folder.
QString HistoryDocumentPath(const QString& folder, qint64 contactId, const QString& data);

// Which entries a history window shows. type 0: every type; contact 0: every contact; a
// period compares dates only, both days included.
struct THistoryFilter
{
    int type = 0;
    qint64 contact = 0;
    bool period = false;
    QDate from;
    QDate to;
};
// The filter as a table filter text (empty: every entry).
QString HistoryFilterText(const THistoryFilter& filter);
// The history window's caption for the filter (translated): "Alle historiekfiches" or
// "Historiekfiches (type)", "voor " and the contact's name, and the period.
QString HistoryCaption(const THistoryFilter& filter, const QString& contactName);

// What a deletion did.
struct THistoryDeletion
{
    int deleted = 0;
    int failed = 0;
    int filesRemoved = 0;
    bool committed = false;
};
// Removes a file; true when it is gone. Replaceable for tests.
using THistoryFileRemover = std::function<bool(const QString& path)>;
// Deletes the entries in one transaction, each failure told once with the reason (the others
// are still deleted). Only once the deletion committed are the Word documents of the deleted
// type-5 entries removed, and each contact folder left empty; a failed entry keeps its file.
THistoryDeletion DeleteHistoryEntryIds(const THistoryPlace& place, const QList<qint64>& ids,
                                       const THistoryFileRemover& removeFile = {});
// The user's command: nothing marked is told, otherwise asks "Geselecteerde fiche(s) wordt
// verwijderd? Doorgaan?" and deletes on "Ja".
THistoryDeletion DeleteHistoryEntries(const THistoryPlace& place, const QList<qint64>& ids,
                                      const THistoryFileRemover& removeFile = {});
