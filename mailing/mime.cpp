/*
 * Builds a complete mail message as CRLF-terminated bytes from an OutgoingMail. BuildMimeMessage
 * first checks every address and reads every attachment; at the first problem it returns without
 * building anything. It then writes the headers, using RFC 2047 encoded words for non-ASCII text
 * and folding lines near 76 characters. A message without attachments is a single quoted-printable
 * text part. With attachments it becomes multipart/mixed, with a random boundary and each file
 * base64-encoded under a detected MIME type.
 */
#include "mailing/mime.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QTimeZone>

namespace {

// The line length used for header folding, quoted-printable and base64 lines, not counting CRLF.
constexpr int MaxLine = 76;

bool IsPlainAscii(const QString& text)
{
    // Only printable ASCII 32-126 counts as plain; tabs and line breaks do not.
    for (const QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

// RFC 2047 B-encoded words of at most 75 characters, never splitting a UTF-8 sequence.
// The first word may be given less room, so it fits on the header's own line.
QList<QByteArray> EncodedWords(const QString& text, int firstWordRoom = MaxLine - 4)
{
    static const QByteArray prefix = "=?UTF-8?B?";
    static const QByteArray suffix = "?=";
    // Each encoded word spends 12 characters on prefix and suffix, and base64 takes 4 characters
    // per 3 bytes, with at least 3 bytes per word. With room 72: (72-12)/4*3 = 45 bytes, which is
    // 60 base64 characters and a 72-character word.
    const auto rawBytesFor = [](int room) { return qMax(3, (room - 12) / 4 * 3); };
    QList<QByteArray> words;
    const QByteArray utf8 = text.toUtf8();
    int start = 0;
    while (start < utf8.size()) {
        const int maxRawBytes = rawBytesFor(words.isEmpty() ? firstWordRoom : MaxLine - 4);
        int end = qMin<int>(start + maxRawBytes, utf8.size());
        // Moves the cut back while the byte there is a UTF-8 continuation byte (10xxxxxx), so a
        // multi-byte character stays within one word.
        while (end < utf8.size() && end > start && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        words << prefix + utf8.mid(start, end - start).toBase64() + suffix;
        start = end;
    }
    return words;
}

QByteArray Fold(const QByteArray& head, const QList<QByteArray>& pieces, const QByteArray& separator)
{
    QByteArray out = head;
    int lineLength = out.size();
    for (int i = 0; i < pieces.size(); ++i) {
        // Every piece except the last carries the separator, so each comma ends up before any
        // fold.
        const QByteArray piece = pieces[i] + (i + 1 < pieces.size() ? separator : QByteArray());
        // A piece moves to a continuation line (CRLF plus one space) when it would take the line
        // past 78 characters. The first piece stays on the header line whatever its length.
        if (i > 0 && lineLength + 1 + piece.size() > MaxLine + 2) {
            out += "\r\n ";
            lineLength = 1;
        } else {
            out += ' ';
            ++lineLength;
        }
        out += piece;
        lineLength += piece.size();
    }
    return out + "\r\n";
}

QByteArray AddressHeader(const QByteArray& name, const QList<MailAddress>& mailboxes)
{
    QList<QByteArray> pieces;
    for (const MailAddress& mailbox : mailboxes)
        pieces << MailboxText(mailbox);
    return Fold(name + ':', pieces, ",");
}

QByteArray Base64Lines(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / MaxLine * 2 + 2);
    // The base64 text is cut into lines of 76 characters, each ending in CRLF.
    for (int i = 0; i < encoded.size(); i += MaxLine)
        out += encoded.mid(i, MaxLine) + "\r\n";
    return out;
}

// filename="x" for plain names, else filename*=UTF-8''%.. (continued in pieces when long).
QByteArray FileNameParameter(const QString& fileName)
{
    const QByteArray utf8 = fileName.toUtf8();
    // The quoted plain form is used only for printable ASCII of at most 60 bytes with no quote or
    // backslash.
    if (IsPlainAscii(fileName) && !fileName.contains(u'"') && !fileName.contains(u'\\') && utf8.size() <= 60)
        return "filename=\"" + utf8 + '"';
    // Every byte except letters, digits and -._~ becomes %XX; the listed characters are included
    // explicitly as well.
    const QByteArray encoded = utf8.toPercentEncoding(QByteArray(), "\"'()*,/:;<=>?@[\\]{}% ");
    constexpr int piece = 60;
    if (encoded.size() <= piece)
        return "filename*=UTF-8''" + encoded;
    QByteArray out;
    int index = 0;
    for (int start = 0; start < encoded.size(); ++index) {
        int end = qMin<int>(start + piece, encoded.size());
        // never cut a "%XX" triple
        if (end < encoded.size() && encoded.lastIndexOf('%', end - 1) >= end - 2)
            end = encoded.lastIndexOf('%', end - 1);
        // Continuations are numbered filename*0*, filename*1* and so on, joined by ";" and a fold.
        // Only the first carries the UTF-8'' charset prefix.
        out += QByteArray(index ? ";\r\n " : "") + "filename*" + QByteArray::number(index) + "*="
               + (index ? QByteArray() : QByteArray("UTF-8''")) + encoded.mid(start, end - start);
        start = end;
    }
    return out;
}

QByteArray NewBoundary()
{
    // Two random 64-bit numbers in base 36 make it unlikely that the boundary also appears in the
    // content.
    return "=_quillon_" + QByteArray::number(QRandomGenerator::global()->generate64(), 36)
           + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

QByteArray MessageId(const MailAddress& from)
{
    QString domain = from.address.section(u'@', 1);
    // Uses the sender's domain after '@'; an empty or non-ASCII domain is replaced by one under
    // .invalid.
    if (domain.isEmpty() || !IsPlainAscii(domain))
        domain = QStringLiteral("quillon.invalid");
    // The millisecond time and a random number, both in base 36, form the unique part of the ID.
    return '<' + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '.'
           + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '@' + domain.toLatin1() + '>';
}

// The first mailbox that is no valid address, the sender first.
const MailAddress* FirstInvalid(const OutgoingMail& mail)
{
    // The sender is checked before to, cc and bcc, so InvalidSender wins when both the sender and
    // a recipient are wrong.
    if (!IsValidMailAddress(mail.from.address))
        return &mail.from;
    for (const auto* list : {&mail.to, &mail.cc, &mail.bcc})
        for (const MailAddress& mailbox : *list)
            if (!IsValidMailAddress(mailbox.address))
                return &mailbox;
    return nullptr;
}

} // namespace

QString HeaderText(const QString& text)
{
    QString flat = text;
    // Each CR, LF, tab, line or paragraph separator becomes one space, so the value cannot start a
    // new header line.
    for (QChar& c : flat)
        if (c == u'\r' || c == u'\n' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return flat;
}

QByteArray UnstructuredHeader(const QByteArray& name, const QString& value)
{
    const QString flat = HeaderText(value);
    const QByteArray head = name + ':';
    // Short printable text is written raw when the whole line fits in 78 characters. Text
    // containing "=?" is encoded instead, so it is not read as an encoded word.
    if (IsPlainAscii(flat) && head.size() + 1 + flat.size() <= MaxLine + 2 && !flat.contains(QStringLiteral("=?")))
        return head + ' ' + flat.toLatin1() + "\r\n";
    // The first word gets the room left after the name, colon and space: "Subject:" is 8
    // characters, leaving 78-8-1 = 69.
    return Fold(head, EncodedWords(flat, MaxLine + 2 - head.size() - 1), {});
}

QByteArray MailboxText(const MailAddress& mailbox)
{
    const QByteArray address = mailbox.address.toUtf8();
    const QString name = HeaderText(mailbox.name).trimmed();
    if (name.isEmpty())
        return address;
    // Non-ASCII names become space-joined encoded words. Plain names are quoted, with backslash
    // and double quote escaped.
    if (!IsPlainAscii(name) || name.contains(QStringLiteral("=?")))
        return EncodedWords(name).join(' ') + " <" + address + '>';
    QByteArray quoted = name.toLatin1();
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + quoted + "\" <" + address + '>';
}

QByteArray MailDate(const QDateTime& date)
{
    const QLocale c = QLocale::c();
    // offsetFromUtc is in seconds and is split into hours and minutes: 5400 s gives +0130, and
    // -3600 s gives -0100.
    const int offset = date.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps English day and month names, as the Date header format requires.
    return (c.toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

QByteArray QuotedPrintable(const QString& text)
{
    QString normalised = text;
    // CRLF and lone CR are turned into LF first, so each line is encoded on its own and the lines
    // are rejoined with CRLF.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QByteArray out;
    const QList<QString> lines = normalised.split(u'\n');
    for (int l = 0; l < lines.size(); ++l) {
        const QByteArray utf8 = lines[l].toUtf8();
        int lineLength = 0;
        for (int i = 0; i < utf8.size(); ++i) {
            const auto byte = static_cast<unsigned char>(utf8[i]);
            const bool last = i + 1 == utf8.size();
            // Printable ASCII other than '=' stays literal, and space or tab only when not last on
            // the line. Everything else becomes =XX in upper-case hex: é, UTF-8 C3 A9, gives
            // =C3=A9.
            const bool literal = (byte >= 33 && byte <= 126 && byte != '=') || ((byte == ' ' || byte == '\t') && !last);
            const QByteArray piece = literal ? QByteArray(1, char(byte))
                                             : '=' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
            // A soft break "=" CRLF comes before any piece that would take the line past 75
            // characters, leaving room for the '='; a =XX triple is never split.
            if (lineLength + piece.size() > MaxLine - 1) {
                out += "=\r\n";
                lineLength = 0;
            }
            out += piece;
            lineLength += piece.size();
        }
        if (l + 1 < lines.size())
            out += "\r\n";
    }
    return out;
}

MimeResult BuildMimeMessage(const OutgoingMail& mail, const QDateTime& date)
{
    MimeResult result;
    // If any address is invalid nothing is built; culprit names the address.
    if (const MailAddress* invalid = FirstInvalid(mail)) {
        result.problem = invalid == &mail.from ? MimeProblem::InvalidSender : MimeProblem::InvalidAddress;
        result.culprit = invalid->address;
        return result;
    }

    QList<QPair<QString, QByteArray>> files;
    for (const QString& path : mail.attachments) {
        QFile file(path);
        // Every attachment is read before any output is written, so a missing or unreadable file
        // returns MissingAttachment with its path.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            result.problem = MimeProblem::MissingAttachment;
            result.culprit = path;
            return result;
        }
        files.append({path, file.readAll()});
    }

    QByteArray& out = result.bytes;
    out += "Date: " + MailDate(date) + "\r\n";
    out += "Message-ID: " + MessageId(mail.from) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += AddressHeader("From", {mail.from});
    // Bcc recipients get no header.
    if (!mail.to.isEmpty())
        out += AddressHeader("To", mail.to);
    if (!mail.cc.isEmpty())
        out += AddressHeader("Cc", mail.cc);
    out += UnstructuredHeader("Subject", mail.subject);
    if (mail.acknowledge)
        out += AddressHeader("Disposition-Notification-To", {mail.from});

    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                                + QuotedPrintable(mail.body);
    if (files.isEmpty()) {
        // The quoted-printable text has no final CRLF, so one is added to end the message.
        out += textPart.endsWith("\r\n") ? textPart : textPart + "\r\n";
        return result;
    }
    const QByteArray boundary = NewBoundary();
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    // The line end before a boundary belongs to the boundary: the text keeps its own last line end.
    out += "--" + boundary + "\r\n" + textPart + "\r\n";
    const QMimeDatabase types;
    for (const auto& [path, bytes] : files) {
        const QString fileName = QFileInfo(path).fileName();
        out += "--" + boundary + "\r\n";
        // The MIME type is chosen from both the file name and the file's content.
        out += "Content-Type: " + types.mimeTypeForFileNameAndData(fileName, bytes).name().toLatin1() + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        // The filename parameter goes on a folded continuation line after "attachment;".
        out += "Content-Disposition: attachment;\r\n " + FileNameParameter(fileName) + "\r\n\r\n";
        out += Base64Lines(bytes);
    }
    // The closing delimiter, ending in "--", ends the multipart body.
    out += "--" + boundary + "--\r\n";
    return result;
}
