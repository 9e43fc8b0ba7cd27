#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "selections/history.h"

class TDatabase;

// What the journal knows of one contact of a template's run.
enum class TJournalState {
    Unknown,  // not in the journal: not tried, or tried and refused
    Busy,     // "bezig": handed to the server, no answer recorded (arrival unknown)
    Sent,     // "verzonden": the server accepted it
};

// The history entry a sent e-mail gets: the body, and when there are attachments a line
// "Bijlage:" followed by each attachment's path on a line of its own.
QString EmailHistoryNote(const QString& body, const QStringList& attachments);

// The send journal of the e-mail module, a small table in admin.sqlite made on first use. A
// contact is written "bezig" before its message goes out and "verzonden", in one transaction
// with its history entry, once the server accepted it; so a stop or a crash never leads to
// mailing a contact twice. A run stays unfinished until every contact of it was tried; starting
// the template again may then continue it.
class TSendJournal
{
public:
    // templateName is the template's relative name; case is ignored. The history is written to
    // place (which must use the same database).
    TSendJournal(TDatabase& db, const QString& templateName, THistoryPlace place = {});

    // True when the template's last run did not finish and served at least one contact.
    bool HasUnfinishedRun();
    // Starts a run: continuing keeps what the last run served, otherwise it is forgotten.
    bool StartRun(bool continueLast, QString* error = nullptr);
    // The state of every contact the journal holds for the template.
    QHash<qint64, TJournalState> States();
    TJournalState StateOf(qint64 contact);

    // Before handing the message to the server.
    bool MarkBusy(qint64 contact, QString* error = nullptr);
    // After the server accepted it: "verzonden" and, when logToHistory, the history entry
    // (type e-mail, the name, the to address as data and the note), all or none.
    bool MarkSent(qint64 contact, bool logToHistory, const QString& name, const QString& to, const QString& note,
                  QString* error = nullptr);
    // The server refused it, so it did not arrive: the contact may be tried again.
    bool MarkNotSent(qint64 contact, QString* error = nullptr);
    // Every contact of the run was tried.
    bool FinishRun(QString* error = nullptr);

private:
    bool Ensure(QString* error);
    bool SetState(qint64 contact, const QString& state, QString* error);

    TDatabase& m_db;
    QString m_template;
    THistoryPlace m_place;
    bool m_ready = false;
};
