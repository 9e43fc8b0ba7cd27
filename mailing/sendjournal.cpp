/*
 * Records, per template, which contacts a mailing run handed to the server and which ones the
 * server accepted, so an interrupted run can go on without mailing anyone twice. Every journal
 * method first calls Ensure, which creates the two tables once per object. StartRun keeps or
 * clears the contact rows and marks the run unfinished. MarkBusy, MarkSent and MarkNotSent then
 * move each contact between "bezig", "verzonden" and no row, and FinishRun closes the run.
 */
#include "mailing/sendjournal.h"

#include <QDateTime>
#include <QVariant>

#include "data/engine/connection.h"
#include "data/engine/query.h"
#include "foundation/translate.h"

namespace {

// The stored State values; States and StateOf read any value other than kSent as Busy.
const QString kBusy = QStringLiteral("bezig");
const QString kSent = QStringLiteral("verzonden");

// One row per contact a run of a template served or is serving; one row per template for its
// last run.
const QString kCreate = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS MailJournal (Template TEXT NOT NULL COLLATE NOCASE, Contact INTEGER NOT NULL, "
    "State TEXT NOT NULL, Stamp TEXT, PRIMARY KEY (Template, Contact));"
    "CREATE TABLE IF NOT EXISTS MailRuns (Template TEXT PRIMARY KEY COLLATE NOCASE, Started TEXT, "
    "Finished INTEGER NOT NULL DEFAULT 0)");

QString Now()
{
    return QDateTime::currentDateTime().toString(Qt::ISODate);
}

} // namespace

// Lines are joined with CRLF. Body "Hi" with the one attachment "a.pdf" gives "Hi", the translated
// label and "a.pdf", each followed by CRLF. With no attachments the body comes back unchanged.
QString EmailHistoryNote(const QString& body, const QStringList& attachments)
{
    if (attachments.isEmpty())
        return body;
    const QString crlf = QStringLiteral("\r\n");
    QString note = body + crlf + Translate(NL("Bijlage:")) + crlf;
    for (const QString& path : attachments)
        note += path + crlf;
    return note;
}

TSendJournal::TSendJournal(TDatabase& db, const QString& templateName, THistoryPlace place)
    : m_db(db), m_template(templateName), m_place(std::move(place))
{
}

// A failed CREATE is tried again on the next call; once it succeeds, m_ready skips it.
bool TSendJournal::Ensure(QString* error)
{
    if (!m_ready)
        m_ready = m_db.Exec(kCreate, {}, error);
    return m_ready;
}

bool TSendJournal::HasUnfinishedRun()
{
    if (!Ensure(nullptr))
        return false;
    // A run counts only when it is unfinished and has at least one MailJournal row. A run that
    // never served a contact, or whose rows MarkNotSent all removed, does not count.
    const QVariant open = m_db.Scalar(
        QStringLiteral("SELECT COUNT(*) FROM MailRuns r WHERE r.Template = ? AND r.Finished = 0 AND "
                       "EXISTS (SELECT 1 FROM MailJournal j WHERE j.Template = r.Template)"),
        {m_template});
    return open.toInt() > 0;
}

bool TSendJournal::StartRun(bool continueLast, QString* error)
{
    if (!Ensure(error) || !m_db.Transaction())
        return false;
    // Without continueLast the contact rows are deleted first. Either way the run row is replaced
    // with a new start and Finished 0, in one transaction, so a failure leaves the old journal
    // intact.
    const bool ok =
        (continueLast || m_db.Exec(QStringLiteral("DELETE FROM MailJournal WHERE Template = ?"), {m_template}, error))
        && m_db.Exec(QStringLiteral("INSERT OR REPLACE INTO MailRuns (Template, Started, Finished) VALUES (?, ?, 0)"),
                     {m_template, Now()}, error);
    if (!ok) {
        m_db.Rollback();
        return false;
    }
    return m_db.Commit();
}

// An empty hash also stands for a table or query failure.
QHash<qint64, TJournalState> TSendJournal::States()
{
    QHash<qint64, TJournalState> states;
    if (!Ensure(nullptr))
        return states;
    TQuery query;
    query.SetDatabase(&m_db);
    query.SetSql(QStringLiteral("SELECT Contact, State FROM MailJournal WHERE Template = :t"));
    query.ParamByName(QStringLiteral("t"))->SetValue(m_template);
    if (!query.Open())
        return states;
    for (query.First(); !query.Eof(); query.Next()) {
        const bool sent = query.FieldByName(QStringLiteral("State"))->AsString() == kSent;
        states.insert(query.FieldByName(QStringLiteral("Contact"))->AsLargeInt(),
                      sent ? TJournalState::Sent : TJournalState::Busy);
    }
    return states;
}

TJournalState TSendJournal::StateOf(qint64 contact)
{
    if (!Ensure(nullptr))
        return TJournalState::Unknown;
    const QVariant state = m_db.Scalar(QStringLiteral("SELECT State FROM MailJournal WHERE Template = ? AND Contact = ?"),
                                       {m_template, contact});
    if (!state.isValid() || state.isNull())
        return TJournalState::Unknown;
    return state.toString() == kSent ? TJournalState::Sent : TJournalState::Busy;
}

// INSERT OR REPLACE keeps one row per (Template, Contact), so "verzonden" overwrites "bezig" and
// Stamp follows the latest change. Callers run Ensure first.
bool TSendJournal::SetState(qint64 contact, const QString& state, QString* error)
{
    return m_db.Exec(QStringLiteral("INSERT OR REPLACE INTO MailJournal (Template, Contact, State, Stamp) VALUES (?, ?, ?, ?)"),
                     {m_template, contact, state, Now()}, error);
}

bool TSendJournal::MarkBusy(qint64 contact, QString* error)
{
    return Ensure(error) && SetState(contact, kBusy, error);
}

bool TSendJournal::MarkSent(qint64 contact, bool logToHistory, const QString& name, const QString& to,
                            const QString& note, QString* error)
{
    if (!Ensure(error) || !m_db.Transaction())
        return false;
    // The history entry shares the transaction, so if writing it fails the "verzonden" row is
    // rolled back too.
    const bool ok = SetState(contact, kSent, error)
                    && (!logToHistory || AddHistoryEntry(m_place, htEmail, contact, name, 0, note, to, error));
    if (!ok) {
        m_db.Rollback();
        return false;
    }
    return m_db.Commit();
}

// Only a "bezig" row is deleted, so a contact already sent stays sent; afterwards the contact
// reads Unknown.
bool TSendJournal::MarkNotSent(qint64 contact, QString* error)
{
    return Ensure(error)
           && m_db.Exec(QStringLiteral("DELETE FROM MailJournal WHERE Template = ? AND Contact = ? AND State = ?"),
                        {m_template, contact, kBusy}, error);
}

// The contact rows stay, so States still reports them until a StartRun without continueLast.
bool TSendJournal::FinishRun(QString* error)
{
    return Ensure(error)
           && m_db.Exec(QStringLiteral("UPDATE MailRuns SET Finished = 1 WHERE Template = ?"), {m_template}, error);
}
