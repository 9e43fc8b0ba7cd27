/*
 * Sends the merged template to contacts, one contact per index of a TMailScope, which pairs a
 * progress caption, a count and a moveTo function that positions the contacts dataset. SendDirect
 * logs on once, skips contacts the send journal already knows and those without an address, and
 * records each outcome in the journal and in a text log file. PrepareMailRecords builds the same
 * messages without sending, each with a start state for a list. The journal's FinishRun is called
 * only after a run that went through every index without a stop or an ending error.
 */
#include "mailing/directmail.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "data/engine/dataset.h"
#include "foundation/progress.h"
#include "foundation/translate.h"
#include "mailing/contactmessage.h"
#include "mailing/email.h"
#include "mailing/sendjournal.h"

namespace {

// Date and time in the system locale's short format, for the session lines of the log.
QString Stamp()
{
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

// The message's lists and texts for one contact; a list entry per ";"-separated piece.
void Address(TEmail& mail, const TContactMessage& message, const QStringList& attachments)
{
    // "a; ;b;" gives "a" and "b": empty and blank pieces are dropped and the rest trimmed.
    const auto pieces = [](const QString& text) {
        QStringList out;
        for (const QString& piece : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!piece.trimmed().isEmpty())
                out << piece.trimmed();
        return out;
    };
    mail.Attachment = attachments;
    mail.Recipient = pieces(message.to);
    mail.CC = pieces(message.cc);
    mail.Bcc = pieces(message.bcc);
    mail.Subject = message.subject;
    mail.SetLongText(message.body);
}

} // namespace

int SendJournaled(TEmail& mail, const TContactMessage& message, const TMailRun& run, TSendJournal& journal)
{
    // When MarkBusy returns false nothing is sent and MailFailure is returned.
    if (!journal.MarkBusy(message.contactNumber))
        return MailFailure;
    Address(mail, message, run.attachments);
    const int code = mail.SendMail();
    if (code == MailSuccess)
        journal.MarkSent(message.contactNumber, run.logToHistory, message.name, message.to,
                         EmailHistoryNote(message.body, run.attachments));
    else
        journal.MarkNotSent(message.contactNumber);
    return code;
}

int SendFaxMessage(TEmail& mail, const TContactMessage& message, const QStringList& attachments, bool logToHistory,
                   const THistoryPlace& history)
{
    Address(mail, message, attachments);
    const int code = mail.SendMail();
    // Fax messages do not touch the journal; only a successful send is logged, as an htFax history
    // entry.
    if (code == MailSuccess && logToHistory)
        AddHistoryEntry(history, htFax, message.contactNumber, message.name, 0, message.body, message.subject);
    return code;
}

// 1 means already sent, 2 busy in the journal or no "to" address, 0 ready; Sent is tested first,
// so a sent contact without address still gets 1.
int InitialMailState(const TContactMessage& message, TJournalState journalState)
{
    if (journalState == TJournalState::Sent)
        return 1;
    if (journalState == TJournalState::Busy || message.to.trimmed().isEmpty())
        return 2;
    return 0;
}

QList<TMailRecord> PrepareMailRecords(TDataSet& contacts, const TMailScope& scope, const TMailRun& run,
                                      TSendJournal& journal)
{
    QList<TMailRecord> records;
    records.reserve(scope.count);
    // The journal states are read once before the loop; a number not in them counts as Unknown.
    const QHash<qint64, TJournalState> served = journal.States();
    const int current = contacts.RecNo();
    contacts.DisableControls();
    {
        ProgressRun progress(scope.caption, scope.count);
        for (int index = 0; index < scope.count; ++index) {
            // A stop by the user ends the loop and keeps the records made so far; a failing moveTo
            // skips only that index.
            if (!progress.Step())
                break;
            if (!scope.moveTo(index))
                continue;
            TMailRecord record;
            record.message = PrepareContactMessage(contacts, run.emailTemplate, run.addressField, run.profile);
            const TJournalState state = served.value(record.message.contactNumber, TJournalState::Unknown);
            record.state = InitialMailState(record.message, state);
            record.sent = state == TJournalState::Sent;
            records.append(std::move(record));
        }
    }
    // The record position is restored only when it was positive before the loop.
    if (current > 0)
        contacts.SetRecNo(current);
    contacts.EnableControls();
    return records;
}

QStringList AttachmentWithSiblings(const QString& path)
{
    if (path.isEmpty())
        return {};
    QStringList files{path};
    const QFileInfo info(path);
    // For "report.pdf" it looks for "report_1.pdf", "report_2.pdf" and so on, stopping at the
    // first missing number, so files after a gap are not found; a name without a dot gets "_1" and
    // no extension.
    const int dot = info.fileName().lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? info.fileName() : info.fileName().left(dot);
    const QString extension = dot < 0 ? QString() : info.fileName().mid(dot);
    for (int n = 1;; ++n) {
        const QString sibling = info.dir().filePath(stem + QLatin1Char('_') + QString::number(n) + extension);
        if (!QFileInfo::exists(sibling))
            break;
        files << sibling;
    }
    return files;
}

TMailScope CurrentRecordScope()
{
    // A count of 1 and a moveTo that always succeeds leave the dataset on its current record.
    return {NL("Opmaken van e-mails"), 1, [](int) { return true; }};
}

TMailScope RowsScope(TDataSet& contacts, const QList<int>& recNos)
{
    return {NL("Opmaken van e-mails"), int(recNos.size()),
            [&contacts, recNos](int index) { return contacts.SetRecNo(recNos.at(index)); }};
}

TMailScope WholeListScope(TDataSet& contacts)
{
    // Index 0 moves to the first record and every later index one step on, so moveTo must be
    // called in order from 0; past the end it returns false and that index is skipped.
    return {NL("Direct versturen van e-mails"), contacts.RecordCount(), [&contacts](int index) {
                if (index == 0)
                    contacts.First();
                else
                    contacts.Next();
                return !contacts.Eof();
            }};
}

bool TDirectMailLog::Add(const QString& line)
{
    QFile file(m_file);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // write returns -1 on failure; any other count is a success.
    return file.write((line + QLatin1Char('\n')).toUtf8()) >= 0;
}

TMailRunResult SendDirect(TEmail& mail, TDataSet& contacts, const TMailScope& scope, const TMailRun& run,
                          TSendJournal& journal, TDirectMailLog& log)
{
    TMailRunResult result;
    // Log results are ignored throughout; a failing log never stops the sending.
    log.Add(QStringLiteral("Begin session: ") + Stamp());
    contacts.DisableControls();
    {
        ProgressRun progress(scope.caption, scope.count);
        bool loggedOn = false;
        int index = 0;
        for (; index < scope.count; ++index) {
            if (!progress.Step())
                break;
            if (!scope.moveTo(index))
                continue;
            const TContactMessage message =
                PrepareContactMessage(contacts, run.emailTemplate, run.addressField, run.profile);
            const qint64 number = message.contactNumber;
            log.Add(QStringLiteral("  PARSING DATA FOR:") + QString::number(number));
            // Any known state, such as sent or busy, skips the contact, so a run after an
            // interrupted one goes on with contacts not yet tried.
            if (journal.StateOf(number) != TJournalState::Unknown) {
                ++result.skipped;
                continue;
            }
            if (message.to.isEmpty()) {
                log.Add(QStringLiteral("  %1 NO E-MAIL ADRESS").arg(number));
                ++result.noAddress;
                continue;
            }
            // One login for the run: a server that cannot be reached ends it before anyone is
            // marked.
            if (!loggedOn) {
                // Logon waits for the first contact with an address, so a run with nobody to mail
                // never reaches the server.
                const int code = mail.Logon();
                if (code != MailSuccess) {
                    log.Add(QStringLiteral("  %1 SEND FAILED ERROR %2").arg(number).arg(code));
                    result.endingCode = code;
                    result.endingText = mail.ErrorText();
                    break;
                }
                loggedOn = true;
            }
            const int code = SendJournaled(mail, message, run, journal);
            if (code == MailSuccess) {
                log.Add(QStringLiteral("  %1 SEND OK").arg(number));
                ++result.sent;
                continue;
            }
            log.Add(QStringLiteral("  %1 SEND FAILED ERROR %2").arg(number).arg(code));
            ++result.failed;
            // MailFailureEndsRun decides whether a failed send stops the run; other failures are
            // only counted.
            if (MailFailureEndsRun(code)) {
                result.endingCode = code;
                result.endingText = mail.ErrorText();
                break;
            }
        }
        // Logoff follows only a successful Logon.
        if (loggedOn)
            mail.Logoff();
        // index reaches count only when no break happened; with count 3 and all contacts sent,
        // skipped or without address, index is 3 and the run is complete.
        result.complete = index == scope.count && result.endingCode == 0 && !progress.Stopped();
    }
    contacts.EnableControls();
    // After an incomplete run the journal is left as it is, so the skip test above applies to the
    // next run.
    if (result.complete)
        journal.FinishRun();
    log.Add(QStringLiteral("End Session ") + Stamp());
    return result;
}
