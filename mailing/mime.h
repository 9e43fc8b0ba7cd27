#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "mailing/mailaddress.h"

// One message as it goes out. The blind copies only reach the envelope, never a header.
struct OutgoingMail
{
    MailAddress from;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> bcc;
    QString subject;
    QString body;
    QStringList attachments;  // full paths
    bool acknowledge = false; // asks for a read receipt (Disposition-Notification-To)
};

enum class MimeProblem { None, InvalidSender, InvalidAddress, MissingAttachment };
struct MimeResult
{
    QByteArray bytes;  // the message, CR LF line ends
    MimeProblem problem = MimeProblem::None;
    QString culprit;   // the invalid address or the attachment that could not be read
    bool ok() const { return problem == MimeProblem::None; }
};

// The whole message: Date, Message-ID, MIME-Version, From, To, Cc, Subject and, asked for,
// Disposition-Notification-To; UTF-8 quoted-printable text; attachments in base64 with their
// file names per RFC 2231. Nothing is built when an address is invalid or an attachment is
// missing or unreadable.
MimeResult BuildMimeMessage(const OutgoingMail& mail, const QDateTime& date);

// The pieces, each in one place.
// Quoted-printable of UTF-8 text with CR LF line ends and lines of at most 76 characters; ends
// with a line end only when the text does.
QByteArray QuotedPrintable(const QString& text);
// A header text without its line breaks: CR, LF and tabs become blanks.
QString HeaderText(const QString& text);
// An unstructured header ("Subject: ..."): plain when short ASCII, else RFC 2047 encoded
// words, folded; the header name is included.
QByteArray UnstructuredHeader(const QByteArray& name, const QString& value);
// "Name <address>" with the name quoted or encoded as needed.
QByteArray MailboxText(const MailAddress& mailbox);
// Date header value: "Tue, 01 Dec 2026 10:00:00 +0100".
QByteArray MailDate(const QDateTime& date);
