#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>

#include "mailing/mailaddress.h"
#include "mailing/mailsettings.h"
#include "mailing/smtpsession.h"

// The codes TEmail returns and OnMapiError carries; the direct-mail log writes them.
enum MailCode : int {
    MailSuccess = 0,
    MailFailure = 2,
    MailLoginFailure = 3,
    MailAttachmentNotFound = 11,
    MailUnknownRecipient = 14,
    MailAmbiguousRecipient = 21,
    MailBusy = 22,
    MailNetworkFailure = 23,
    MailInvalidRecipient = 25,
    MailNoServer = 26,
    MailTlsFailure = 30,
    MailNoSender = 31,
    MailMessageRefused = 32,
};

// True for the failures no next message can escape (no server, no sender, unreachable, refused
// login, TLS): a run ends at the first of them with one message.
bool MailFailureEndsRun(int code);

// The mail session: the message's lists and texts, log on once, send, log off. Each transfer
// runs on a worker thread; the calls wait for it while the caller's event loop keeps running,
// so a window stays responsive. Not re-entrant: a call during a transfer returns MailBusy.
class TEmail : public QObject
{
    Q_OBJECT
public:
    explicit TEmail(QObject* parent = nullptr);
    ~TEmail() override;

    // The account the session uses; takes effect at the next Logon.
    void SetAccount(const MailSettings& settings, const QString& password, const MailAddress& sender);
    // Looks up the addresses of the contacts whose ComName is the name (see ContactAddressLookup).
    using NameLookup = std::function<QStringList(const QString& name)>;
    void SetNameLookup(NameLookup lookup) { m_nameLookup = std::move(lookup); }
    // Only for tests: shorter waits for an unreachable server.
    void SetTimeouts(int connectSeconds, int replySeconds);

    // A server is set (the transport is available).
    bool MapiAvail() const { return m_settings.HasServer(); }
    const MailSettings& Settings() const { return m_settings; }

    bool Acknowledge = false;
    QStringList Attachment;
    QStringList Bcc;
    QStringList CC;
    QStringList Recipient;
    QString Subject;
    QString Text;
    // A long body; takes precedence over Text. An empty text clears it.
    void SetLongText(const QString& text) { m_longText = text; }

    int Logon();
    int Logoff();
    bool LoggedOn() const { return m_session != nullptr; }
    // Sends the message the lists describe. Logs on and off around it unless a session is open.
    int SendMail();
    // Resolves the three lists in place: names of contacts to "Name <address>", "[TYPE:x]"
    // literals kept. Entries that fail are reported through OnMapiError and left as they are.
    int Address();

    // The last failure for the user (translated; names the attachment, address or server).
    QString ErrorText() const { return m_errorText; }
    // The recipients of the last SendMail that did not get it while the others did: entries
    // that could not be resolved (reply code 0) and those the server refused.
    QList<SmtpRefusal> RefusedRecipients() const { return m_refused; }

Q_SIGNALS:
    void OnBeforeLogon();
    void OnAfterLogon();
    void OnBeforeLogoff();
    void OnAfterLogoff();
    void OnBeforeSendMail();
    void OnAfterSendMail();
    void OnMapiError(TEmail* sender, int errorCode);
    void OnRecipientRefused(const QString& address, int replyCode);

private:
    struct Resolved
    {
        QList<MailAddress> mailboxes;
        int failure = MailSuccess;
    };
    Resolved ResolveList(const QStringList& entries);
    int ResolveEntry(const QString& entry, MailAddress* mailbox);
    int Fail(int code, const QString& text);
    int FromOutcome(const SmtpOutcome& outcome);
    template <typename Result, typename Work>
    Result OffThread(Work work);

    MailSettings m_settings;
    QString m_password;
    MailAddress m_sender;
    NameLookup m_nameLookup;
    int m_connectTimeout = 15;
    int m_replyTimeout = 60;
    QString m_longText;
    QString m_errorText;
    QList<SmtpRefusal> m_refused;
    std::shared_ptr<SmtpSession> m_session;
    QThreadPool m_worker;
    bool m_busy = false;
};

class TDatabase;
// Gives the session the account of "ovra.ini": the server settings, the password
// (ReadMailPassword) and the sender (SenderAddress for the open administration).
void LoadMailAccount(TEmail& mail, const QString& ovraIni, TDatabase& db, const QString& administration);

// The name lookup over the contacts: the addresses (field addressField) of the rows of table
// whose ComName equals the name, case and accents ignored.
TEmail::NameLookup ContactAddressLookup(TDatabase& db, const QString& table = QStringLiteral("Adressen"),
                                        const QString& addressField = QStringLiteral("emailaddress"));
