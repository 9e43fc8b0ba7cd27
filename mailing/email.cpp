/*
 * Runs the mail session: recipient entries become mailboxes, the message is built, and an
 * SmtpSession sends it. Each transfer (login, building, sending, closing) goes through OffThread
 * on a one-thread pool while a nested event loop waits. m_busy turns any call made during that
 * wait into MailBusy. Failures go through Fail, which keeps a translated text for ErrorText and
 * emits OnMapiError. SendMail resolves and builds first, then logs on only if no session is open,
 * and logs off again afterwards.
 */
#include "mailing/email.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "mailing/mime.h"

namespace {

// Translates the Dutch text before filling in the value, so the translation has to keep the
// placeholder.
QString Filled(const QString& dutch, const QString& value)
{
    return FillPlaceholders(Translate(dutch), {value});
}

} // namespace

// Only these five codes end a run. Refused recipients, refused messages and missing attachments
// concern one message, so a run goes on after them.
bool MailFailureEndsRun(int code)
{
    return code == MailNoServer || code == MailNoSender || code == MailNetworkFailure || code == MailLoginFailure
           || code == MailTlsFailure;
}

TEmail::TEmail(QObject* parent) : QObject(parent)
{
    // One transfer at a time, in order: the session's handle is never shared between threads.
    m_worker.setMaxThreadCount(1);
}

TEmail::~TEmail()
{
    // Waits for any queued transfer first, so Close never runs while the worker still uses the
    // session.
    m_worker.waitForDone();
    if (m_session) {
        // The member is cleared before Close, so LoggedOn is already false while the session
        // closes on the calling thread.
        auto session = m_session;
        m_session.reset();
        session->Close();
    }
}

void TEmail::SetAccount(const MailSettings& settings, const QString& password, const MailAddress& sender)
{
    m_settings = settings;
    m_password = password;
    m_sender = sender;
}

void TEmail::SetTimeouts(int connectSeconds, int replySeconds)
{
    m_connectTimeout = connectSeconds;
    m_replyTimeout = replySeconds;
}

template <typename Result, typename Work>
Result TEmail::OffThread(Work work)
{
    // m_busy stays set while the nested loop below processes events, so a slot that calls Logon,
    // Logoff, SendMail or Address meanwhile gets MailBusy instead of starting a second transfer.
    m_busy = true;
    QFuture<Result> future = QtConcurrent::run(&m_worker, std::move(work));
    QFutureWatcher<Result> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    // When the work has already finished, the loop is skipped and the result is read at once.
    if (!future.isFinished())
        loop.exec();
    m_busy = false;
    return future.result();
}

int TEmail::Fail(int code, const QString& text)
{
    // Returns the code so callers can write return Fail(...). The text stays until the next
    // failure replaces it.
    m_errorText = text;
    Q_EMIT OnMapiError(this, code);
    return code;
}

int TEmail::FromOutcome(const SmtpOutcome& outcome)
{
    const QString server = m_settings.host + u':' + QString::number(m_settings.port);
    switch (outcome.failure) {
    case SmtpFailure::None:
        return MailSuccess;
    case SmtpFailure::Unreachable:
        return Fail(MailNetworkFailure, Filled(NL("De mailserver %s is niet bereikbaar"), server));
    case SmtpFailure::Tls:
        return Fail(MailTlsFailure, Filled(NL("Geen beveiligde verbinding met de mailserver %s: het certificaat wordt niet vertrouwd of de server biedt geen versleuteling"), server));
    case SmtpFailure::Login:
        return Fail(MailLoginFailure, Filled(NL("De mailserver %s weigert de aanmelding: kijk gebruikersnaam en wachtwoord na"), server));
    case SmtpFailure::RecipientsRefused:
        // Only the first refused recipient is named; with an empty list the placeholder gets an
        // empty text.
        return Fail(MailUnknownRecipient, Filled(NL("De mailserver weigert de ontvanger %s"),
                                                 outcome.refused.isEmpty() ? QString() : outcome.refused.first().address));
    case SmtpFailure::SenderRefused:
        return Fail(MailNoSender, Filled(NL("De mailserver weigert de afzender %s"), m_sender.address));
    case SmtpFailure::MessageRefused:
        return Fail(MailMessageRefused, Filled(NL("De mailserver weigert het bericht: %s"), outcome.detail));
    case SmtpFailure::Other:
        break;
    }
    // SmtpFailure::Other is reported as a network failure carrying the server's detail.
    return Fail(MailNetworkFailure, Filled(NL("Verzenden mislukt: %s"), outcome.detail));
}

int TEmail::Logon()
{
    if (m_busy)
        return MailBusy;
    if (!MapiAvail())
        return Fail(MailNoServer, Translate(NL("Er is geen mailserver ingesteld")));
    // An open session returns success before any signal, so the logon signals fire only for a real
    // login.
    if (m_session)
        return MailSuccess;
    Q_EMIT OnBeforeLogon();
    SmtpServer server{m_settings.host, m_settings.port, m_settings.security, m_settings.userName, m_password,
                      m_settings.caFile, m_connectTimeout, m_replyTimeout};
    auto session = std::make_shared<SmtpSession>(server);
    const SmtpOutcome outcome = OffThread<SmtpOutcome>([session] { return session->Login(); });
    if (!outcome.ok())
        return FromOutcome(outcome);
    // The session is stored only after a successful login, so a refused login leaves LoggedOn
    // false and the next call tries again.
    m_session = session;
    Q_EMIT OnAfterLogon();
    return MailSuccess;
}

int TEmail::Logoff()
{
    if (m_busy)
        return MailBusy;
    if (!m_session)
        return MailSuccess;
    Q_EMIT OnBeforeLogoff();
    // Moved out before closing, so LoggedOn is false at once while the worker closes its own copy
    // of the pointer.
    auto session = std::move(m_session);
    OffThread<bool>([session] {
        session->Close();
        return true;
    });
    Q_EMIT OnAfterLogoff();
    return MailSuccess;
}

int TEmail::ResolveEntry(const QString& entry, MailAddress* mailbox)
{
    const MailEntry parsed = ParseMailEntry(entry);
    switch (parsed.kind) {
    case MailEntryKind::Address:
    case MailEntryKind::NamedAddress:
        *mailbox = parsed.mailbox;
        return MailSuccess;
    case MailEntryKind::Literal:
        // A fax number loses its blanks, dots, slashes, parentheses and hyphens and goes to the
        // gateway: "[FAX:020 12-34]" is sent to 0201234 at the gateway, shown as "FAX:020 12-34".
        if (parsed.literalType == QLatin1String("FAX")) {
            if (m_settings.faxGateway.isEmpty())
                return Fail(MailInvalidRecipient, Filled(NL("Er is geen FAXGATEWAY ingesteld voor %s"), parsed.text));
            QString number = parsed.literalValue;
            number.remove(QRegularExpression(QStringLiteral("[\\s./()-]")));
            *mailbox = {QStringLiteral("FAX:") + parsed.literalValue, number + u'@' + m_settings.faxGateway};
        } else {
            *mailbox = {parsed.literalType + u':' + parsed.literalValue, parsed.literalValue};
        }
        if (!IsValidMailAddress(mailbox->address))
            return Fail(MailInvalidRecipient, Filled(NL("Ongeldig e-mail adres: %s"), parsed.text));
        return MailSuccess;
    case MailEntryKind::Name:
        break;
    }
    // A name containing an at sign did not parse as an address, so it is rejected rather than
    // looked up. Without a lookup, every name is rejected.
    if (parsed.text.contains(u'@') || !m_nameLookup)
        return Fail(MailInvalidRecipient, Filled(NL("Ongeldig e-mail adres: %s"), parsed.text));
    QStringList found = m_nameLookup(parsed.text);
    // Invalid addresses are dropped before counting. Two contacts with the name, of which only one
    // has a valid address, resolve to that one.
    found.removeIf([](const QString& address) { return !IsValidMailAddress(address); });
    if (found.size() > 1)
        return Fail(MailAmbiguousRecipient, Filled(NL("Meer dan één contact heet %s"), parsed.text));
    if (found.isEmpty())
        return Fail(MailUnknownRecipient, Filled(NL("Geen contact met een geldig e-mail adres heet %s"), parsed.text));
    *mailbox = {parsed.text, found.first()};
    return MailSuccess;
}

TEmail::Resolved TEmail::ResolveList(const QStringList& entries)
{
    Resolved resolved;
    for (const QString& entry : entries) {
        // Blank entries are skipped silently. A failing entry goes into m_refused with reply code
        // 0, the other entries are still resolved, and failure keeps the last code.
        if (entry.trimmed().isEmpty())
            continue;
        MailAddress mailbox;
        const int code = ResolveEntry(entry, &mailbox);
        if (code == MailSuccess) {
            resolved.mailboxes << mailbox;
        } else {
            resolved.failure = code;
            m_refused.append({entry.trimmed(), 0});
        }
    }
    return resolved;
}

int TEmail::Address()
{
    if (m_busy)
        return MailBusy;
    int result = MailSuccess;
    // Only Name entries are looked up; addresses and literals keep their parsed text. A failing
    // name is kept as well, and result carries the last failure code.
    for (QStringList* list : {&Recipient, &CC, &Bcc}) {
        QStringList resolvedList;
        for (const QString& entry : std::as_const(*list)) {
            MailAddress mailbox;
            const MailEntry parsed = ParseMailEntry(entry);
            if (parsed.kind != MailEntryKind::Name) {
                resolvedList << parsed.text;
            } else if (const int code = ResolveEntry(entry, &mailbox); code == MailSuccess) {
                resolvedList << mailbox.name + QStringLiteral(" <") + mailbox.address + u'>';
            } else {
                resolvedList << parsed.text;
                result = code;
            }
        }
        *list = resolvedList;
    }
    return result;
}

int TEmail::SendMail()
{
    if (m_busy)
        return MailBusy;
    // Cleared first, so RefusedRecipients covers only this call, including when it fails below.
    m_refused.clear();
    if (!MapiAvail())
        return Fail(MailNoServer, Translate(NL("Er is geen mailserver ingesteld")));
    if (!IsValidMailAddress(m_sender.address))
        return Fail(MailNoSender, Translate(NL("Er is geen geldig afzenderadres ingesteld (MAILEMAIL of het e-mail adres van uw profiel)")));

    OutgoingMail mail;
    mail.from = m_sender;
    // Entries that fail drop out here, recorded in m_refused, and the message still goes to the
    // others.
    mail.to = ResolveList(Recipient).mailboxes;
    mail.cc = ResolveList(CC).mailboxes;
    mail.bcc = ResolveList(Bcc).mailboxes;
    if (mail.to.isEmpty() && mail.cc.isEmpty() && mail.bcc.isEmpty())
        return Fail(MailUnknownRecipient, Translate(NL("Dit bericht heeft geen geldige ontvanger")));
    mail.subject = Subject;
    mail.body = m_longText.isEmpty() ? Text : m_longText;
    mail.attachments = Attachment;
    mail.acknowledge = Acknowledge;

    // Read and encoded on the worker: attachments can be large.
    const MimeResult built = OffThread<MimeResult>([mail] { return BuildMimeMessage(mail, QDateTime::currentDateTime()); });
    // Built before logging on, so a missing attachment or a bad address fails without contacting
    // the server.
    if (built.problem == MimeProblem::MissingAttachment)
        return Fail(MailAttachmentNotFound, Filled(NL("Bijlage niet gevonden: %s"), built.culprit));
    if (!built.ok())
        return Fail(MailInvalidRecipient, Filled(NL("Ongeldig e-mail adres: %s"), built.culprit));

    // Noted before Logon, so this call closes only a session it opened itself.
    const bool hadSession = LoggedOn();
    if (const int logon = Logon(); logon != MailSuccess)
        return logon;
    QStringList envelope;
    // The envelope takes every mailbox of To, CC and Bcc, so Bcc recipients are delivered too.
    for (const auto* list : {&mail.to, &mail.cc, &mail.bcc})
        for (const MailAddress& mailbox : *list)
            envelope << mailbox.address;
    Q_EMIT OnBeforeSendMail();
    // Copies are captured so the worker never reads the members while the event loop runs.
    auto session = m_session;
    const QString sender = m_sender.address;
    const QByteArray bytes = built.bytes;
    const SmtpOutcome outcome = OffThread<SmtpOutcome>([session, sender, envelope, bytes] {
        return session->Send(sender, envelope, bytes);
    });
    // Refusals of a recipient, the sender or the message leave the link usable, so the session is
    // kept for them.
    if (outcome.failure == SmtpFailure::Unreachable || outcome.failure == SmtpFailure::Tls
        || outcome.failure == SmtpFailure::Login || outcome.failure == SmtpFailure::Other)
        m_session.reset(); // the link is gone; the next message logs on again
    const int result = FromOutcome(outcome);
    if (result == MailSuccess) {
        // Refusals are reported only when the message went out. Server-refused recipients join the
        // unresolved ones, and each is announced through OnRecipientRefused.
        m_refused += outcome.refused;
        for (const SmtpRefusal& refusal : std::as_const(m_refused))
            Q_EMIT OnRecipientRefused(refusal.address, refusal.replyCode);
        Q_EMIT OnAfterSendMail();
    }
    // If a link failure above reset the session, Logoff finds none and returns at once.
    if (!hadSession)
        Logoff();
    return result;
}

TEmail::NameLookup ContactAddressLookup(TDatabase& db, const QString& table, const QString& addressField)
{
    // The identifiers are checked before they go into the SQL text. Otherwise an empty lookup is
    // returned, which makes TEmail reject every name.
    if (!IsSafeIdentifier(table) || !IsSafeIdentifier(addressField))
        return {};
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(QuoteIdentifier(addressField), QuoteIdentifier(table), CaseBlindEquals(QStringLiteral("ComName")));
    // The name is bound as a parameter, not put into the text. db is captured by reference and
    // must outlive the lookup.
    return [&db, sql](const QString& name) {
        QStringList addresses;
        ForEachRow(db, sql, {name}, [&](const QVariantList& row) { addresses << row.value(0).toString().trimmed(); });
        return addresses;
    };
}

void LoadMailAccount(TEmail& mail, const QString& ovraIni, TDatabase& db, const QString& administration)
{
    const MailSettings settings = ReadMailSettings(ovraIni);
    // The sender gets no display name; its address comes from SenderAddress for the
    // administration.
    mail.SetAccount(settings, ReadMailPassword(ovraIni), {QString(), SenderAddress(settings, db, administration)});
}
