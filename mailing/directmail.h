#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "mailing/contactmessage.h"
#include "mailing/emailtemplate.h"
#include "mailing/mergetext.h"
#include "mailing/sendjournal.h"
#include "selections/history.h"

class TDataSet;
class TEmail;



// The contacts a mailing serves: count of them, and a call that puts the contacts data set on
// the index-th (false: that contact is skipped).
struct TMailScope
{
    QString caption;  // the progress window's Dutch caption
    int count = 0;
    std::function<bool(int index)> moveTo;
};
// The data set's current record only.
TMailScope CurrentRecordScope();
// The rows (record numbers from 1) in the order given: the explorer's marks in selection order.
TMailScope RowsScope(TDataSet& contacts, const QList<int>& recNos);
// Every record of the data set's current view, first to last.
TMailScope WholeListScope(TDataSet& contacts);

// What a run sends: the template merged for each contact, the attachments every message gets,
// and whether each sent message goes into the history.
struct TMailRun
{
    TEmailTemplate emailTemplate;
    QString addressField = QStringLiteral("emailaddress");
    TMergeProfile profile;
    QStringList attachments;
    bool logToHistory = false;
};

struct TMailRunResult
{
    int sent = 0;
    int noAddress = 0;
    int failed = 0;     // refused by the server; tried again by a next run
    int skipped = 0;    // served by the run being continued, or left "bezig" by it
    bool complete = false;  // every contact of the scope was tried
    int endingCode = 0;     // the failure that ended the run (0: none)
    QString endingText;     // its message for the user
};

// Sends one prepared message with the journal around it: "bezig" before, "verzonden" with the
// history entry once the server accepted it; a refused message is forgotten, so a next run
// tries it again. Returns the session's code (MailFailure when the journal can't be written:
// then nothing is sent).
int SendJournaled(TEmail& mail, const TContactMessage& message, const TMailRun& run, TSendJournal& journal);

// Sends a fax as mail: its "[FAX:n]" address reaches n at the fax gateway. Once the server
// accepted it and logToHistory is set, the history gets a fax entry (subject, text). Returns the
// session's code.
int SendFaxMessage(TEmail& mail, const TContactMessage& message, const QStringList& attachments, bool logToHistory,
                   const THistoryPlace& history);

// A message of the e-mail window: 0 ready, 1 sent, 2 no address or failed (or left "bezig" by
// the run being continued: its arrival is unknown).
struct TMailRecord
{
    TContactMessage message;
    bool sent = false;
    int state = 0;
};
int InitialMailState(const TContactMessage& message, TJournalState journalState);

// Prepares the messages of the scope for the window, in scope order (the progress window's
// stop ends it early). The contacts data set ends on the record it was on.
QList<TMailRecord> PrepareMailRecords(TDataSet& contacts, const TMailScope& scope, const TMailRun& run,
                                      TSendJournal& journal);

// The attachment and the files named like it with "_1", "_2", ... before the extension, up to
// the first that doesn't exist (the invoice preview's later pages). Empty path: none.
QStringList AttachmentWithSiblings(const QString& path);

// "directmail.log": lines are appended and the file is flushed after each, never rewritten.
class TDirectMailLog
{
public:
    explicit TDirectMailLog(QString file) : m_file(std::move(file)) {}
    bool Add(const QString& line);
    QString file() const { return m_file; }

private:
    QString m_file;
};

// The direct mode: merges and sends each contact of the scope at once, one login for the run,
// writing the log's lines and the journal ("bezig" before, "verzonden" with the history entry
// after). Contacts the journal holds are not mailed again. An unreachable server, a refused
// login or a TLS failure ends the run at once: the contacts not tried stay as they were. The
// progress window's stop is honoured between contacts.
TMailRunResult SendDirect(TEmail& mail, TDataSet& contacts, const TMailScope& scope, const TMailRun& run,
                          TSendJournal& journal, TDirectMailLog& log);
