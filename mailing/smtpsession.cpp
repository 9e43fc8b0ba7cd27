/*
 * Sends mail over SMTP through one libcurl easy handle that is kept between calls, so later
 * transfers can reuse its connection. EnsureHandle creates the handle lazily with the server's
 * address, security, credentials and timeouts. Login sends only a NOOP, while Send sets the
 * sender, the recipients and an upload of the message bytes. Both run through Perform, which uses
 * libcurl's debug callback to follow the dialogue. Perform then turns the result into an
 * SmtpOutcome and drops the handle after failures that leave the link unusable.
 */
#include "mailing/smtpsession.h"

#include <QLoggingCategory>

#include <curl/curl.h>

Q_LOGGING_CATEGORY(lcMail, "quillon.mail")

namespace {

// libcurl's global set-up is not thread-safe: done once, on the thread that makes the first
// session, before any handle exists.
void EnsureCurlInitialised()
{
    // A function-local static is initialised exactly once, even when threads race, so
    // curl_global_init runs a single time.
    static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Q_UNUSED(done);
}

QByteArray ServerUrl(const SmtpServer& server)
{
    QString host = server.host;
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    // Only Tls uses the smtps scheme; for other settings, encryption is requested through
    // CURLOPT_USE_SSL in EnsureHandle.
    const QString scheme = server.security == MailSecurity::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return (scheme + QStringLiteral("://") + host + u':' + QString::number(server.port)).toUtf8();
}

// Returning the full size tells libcurl the reply data was consumed; a smaller value would abort
// the transfer.
size_t DiscardReply(char*, size_t size, size_t count, void*)
{
    return size * count;
}

struct Upload
{
    const QByteArray* bytes = nullptr;
    qsizetype position = 0;
};

// Each call hands over at most size*count bytes and returns 0 at the end, which ends the upload. A
// 100-byte message with a 64-byte buffer goes as 64, then 36, then 0.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    const qsizetype n = qMin<qsizetype>(qsizetype(size * count), upload->bytes->size() - upload->position);
    memcpy(buffer, upload->bytes->constData() + upload->position, size_t(n));
    upload->position += n;
    return size_t(n);
}

SmtpFailure Classify(CURLcode code, const QByteArray& lastCommand)
{
    switch (code) {
    case CURLE_OK:
        return SmtpFailure::None;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
        // Connection-level errors before any command was sent mean the server was unreachable;
        // after a command was sent, they count as Other.
        return lastCommand.isEmpty() ? SmtpFailure::Unreachable : SmtpFailure::Other;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return SmtpFailure::Tls;
    case CURLE_LOGIN_DENIED:
        return SmtpFailure::Login;
    default:
        break;
    }
    // The remaining codes are classified by the command that was last in flight.
    if (lastCommand.startsWith("RCPT"))
        return SmtpFailure::RecipientsRefused;
    if (lastCommand.startsWith("MAIL"))
        return SmtpFailure::SenderRefused;
    if (lastCommand.startsWith("DATA") || lastCommand.startsWith("."))
        return SmtpFailure::MessageRefused;
    if (lastCommand.startsWith("AUTH"))
        return SmtpFailure::Login;
    return SmtpFailure::Other;
}

} // namespace

struct SmtpSession::Private
{
    SmtpServer server;
    CURL* curl = nullptr;
    // Perform empties this before each transfer, so a message left from an earlier transfer is
    // never reported.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Read from the dialogue: the command last sent (its verb only for AUTH) and the
    // recipients refused by the server.
    QByteArray lastCommand;
    // Set by an outgoing "RCPT TO:<...>" line and consumed by the next incoming line, which
    // carries the reply to that recipient.
    QString pendingRecipient;
    QList<SmtpRefusal> refused;

    // libcurl calls this for verbose output; only outgoing and incoming header lines are used.
    // "RCPT TO:<a@b>" answered by "550 ..." adds {"a@b", 550}, while a 250 reply just clears the
    // pending recipient.
    static int Dialogue(CURL*, curl_infotype type, char* data, size_t size, void* user)
    {
        auto* self = static_cast<Private*>(user);
        const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
        // QUIT follows a failure when libcurl closes the link: the failing command stays.
        if (type == CURLINFO_HEADER_OUT && !line.startsWith("QUIT")) {
            // The login lines carry the password: only their verb is kept, nothing is logged.
            self->lastCommand = line.startsWith("AUTH") ? QByteArray("AUTH") : line.left(4).toUpper();
            self->pendingRecipient.clear();
            if (line.startsWith("RCPT TO:<"))
                self->pendingRecipient = QString::fromUtf8(line.mid(9, line.indexOf('>') - 9));
        } else if (type == CURLINFO_HEADER_IN && !self->pendingRecipient.isEmpty() && line.size() >= 3) {
            const int code = line.left(3).toInt();
            if (code >= 400)
                self->refused.append({self->pendingRecipient, code});
            self->pendingRecipient.clear();
        }
        return 0;
    }

    bool EnsureHandle()
    {
        if (curl)
            return true;
        curl = curl_easy_init();
        if (!curl)
            return false;
        curl_easy_setopt(curl, CURLOPT_URL, ServerUrl(server).constData());
        // Any security other than None requires encryption for the whole session, so libcurl fails
        // rather than falling back to plain text.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(server.security == MailSecurity::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // With no caFile, libcurl's default certificate store is used.
        if (!server.caFile.isEmpty())
            curl_easy_setopt(curl, CURLOPT_CAINFO, server.caFile.toLocal8Bit().constData());
        if (!server.userName.isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_USERNAME, server.userName.toUtf8().constData());
            curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.toUtf8().constData());
        }
        // Stops libcurl from using signals for timeouts, which matters when sessions run outside
        // the main thread.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(server.connectTimeoutSeconds));
        curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(server.replyTimeoutSeconds));
        // A transfer slower than 1 byte per second for replyTimeoutSeconds is aborted, so a
        // stalled server cannot hold the session forever.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(server.replyTimeoutSeconds));
        // When some recipients are refused, the message still goes to the accepted ones instead of
        // the whole send failing; Dialogue records the refused ones.
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardReply);
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, Dialogue);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
        // The debug function is called only while verbose output is on.
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
        return true;
    }

    SmtpOutcome Perform(const char* what)
    {
        // The dialogue state is reset so that Classify and the refusals reflect this transfer
        // alone.
        errorBuffer[0] = 0;
        lastCommand.clear();
        pendingRecipient.clear();
        refused.clear();
        const CURLcode code = curl_easy_perform(curl);
        SmtpOutcome outcome;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.replyCode);
        outcome.failure = Classify(code, lastCommand);
        outcome.refused = refused;
        if (code != CURLE_OK)
            outcome.detail = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        qCInfo(lcMail, "%s: server reply %ld%s%s", what, outcome.replyCode, outcome.ok() ? "" : ", ",
               qUtf8Printable(outcome.detail));
        for (const SmtpRefusal& refusal : std::as_const(outcome.refused))
            qCInfo(lcMail, "recipient %s refused: %d", qUtf8Printable(refusal.address), refusal.replyCode);
        // A refused message leaves the link usable; a failed login or a broken link is not reused.
        if (outcome.failure == SmtpFailure::Unreachable || outcome.failure == SmtpFailure::Tls
            || outcome.failure == SmtpFailure::Login || outcome.failure == SmtpFailure::Other)
            Drop();
        return outcome;
    }

    void Drop()
    {
        if (curl)
            curl_easy_cleanup(curl);
        curl = nullptr;
    }
};

SmtpSession::SmtpSession(const SmtpServer& server) : d(std::make_unique<Private>())
{
    EnsureCurlInitialised();
    d->server = server;
}

SmtpSession::~SmtpSession()
{
    Close();
}

SmtpOutcome SmtpSession::Login()
{
    if (!d->EnsureHandle())
        return {SmtpFailure::Other, 0, {}, QStringLiteral("libcurl")};
    // The handle may still hold Send's settings, so the upload, sender and recipients are cleared.
    // The transfer then connects, logs in if credentials are set and sends NOOP without mailing
    // anything.
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(d->curl, CURLOPT_MAIL_FROM, nullptr);
    curl_easy_setopt(d->curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(d->curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    return d->Perform("login");
}

SmtpOutcome SmtpSession::Send(const QString& sender, const QStringList& recipients, const QByteArray& message)
{
    if (!d->EnsureHandle())
        return {SmtpFailure::Other, 0, {}, QStringLiteral("libcurl")};
    // Each recipient is wrapped in angle brackets; curl_slist_append copies every string, so the
    // temporary QByteArray may go away.
    const QByteArray from = '<' + sender.toUtf8() + '>';
    curl_slist* list = nullptr;
    for (const QString& recipient : recipients)
        list = curl_slist_append(list, QByteArray('<' + recipient.toUtf8() + '>').constData());
    Upload upload{&message, 0};
    // Clears Login's NOOP so the normal MAIL/RCPT/DATA sequence runs.
    curl_easy_setopt(d->curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(d->curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(d->curl, CURLOPT_MAIL_RCPT, list);
    curl_easy_setopt(d->curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(d->curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(d->curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(d->curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    const SmtpOutcome outcome = d->Perform("send");
    // Perform may have dropped the handle. While it exists, the pointers to the local list and
    // upload are cleared before the list is freed, so the handle keeps none of them for the next
    // call.
    if (d->curl) {
        curl_easy_setopt(d->curl, CURLOPT_MAIL_RCPT, nullptr);
        curl_easy_setopt(d->curl, CURLOPT_READDATA, nullptr);
    }
    curl_slist_free_all(list);
    return outcome;
}

// A later Login or Send makes a fresh handle and connection.
void SmtpSession::Close()
{
    d->Drop();
}
