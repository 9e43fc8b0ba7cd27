/*
 * Tests the MIME builder by writing each message to a file and reading it back with Python's
 * e-mail parser through mailparse.py. Headers, encodings and parts are thus checked as an
 * independent reader sees them. The checks cover encoded accented names and subjects, quoted
 * display names, the missing Bcc header, attachment names and contents, line length and ASCII-only
 * output. In the refusal cases BuildMimeMessage reports a problem and the offending value and
 * produces no bytes. The last test pins down the address validity rule and the parsing of single
 * entries and address lists.
 */
#include "mailing/mime.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "common/testfolder.h"
#include "mailtestutil.h"

namespace {

// The date is fixed at UTC+1 so the Date header can be compared exactly. A failed build is still
// written and parsed, and the EXPECT names the culprit.
QJsonObject BuildAndParse(const TestFolder& folder, const OutgoingMail& mail)
{
    const MimeResult built = BuildMimeMessage(mail, QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7), QTimeZone(3600)));
    EXPECT_TRUE(built.ok()) << built.culprit.toStdString();
    folder.write(QStringLiteral("out.eml"), built.bytes);
    return ParseWithPython(folder.file(QStringLiteral("out.eml")));
}

} // namespace

TEST(Mime, PythonReadsHeadersAccentsAttachmentsAndNoBcc)
{
    TestFolder folder;
    // Binary content with a fixed prefix, followed by 5000 bytes of x so the base64 body runs over
    // many lines.
    const QByteArray binary = QByteArray::fromHex("00ff10fe0d0a0d2e0a") + QByteArray(5000, 'x');
    folder.write(QStringLiteral("offerte ë.pdf"), binary);
    // This file name, ending in a non-ASCII letter, is too long to fit on one header line with its
    // parameter name, yet it must come back whole.
    const QString longName = QStringLiteral("kwartaalrapport-2001-met-een-heel-lange-naam-die-blijft-staan-é.xls");
    folder.write(longName, "rapport");
    folder.write(QStringLiteral("quarterly-report-2001.xls"), "q");

    OutgoingMail mail;
    mail.from = {QStringLiteral("Société Générale"), QStringLiteral("info@example.be")};
    mail.to = {{QStringLiteral("José Müller"), QStringLiteral("jose@example.be")},
               {QString(), QStringLiteral("plain@example.be")},
               {QStringLiteral("Smith, \"J\""), QStringLiteral("smith@example.be")}};
    mail.cc = {{QStringLiteral("Ann"), QStringLiteral("ann@example.be")}};
    mail.bcc = {{QStringLiteral("Verborgen"), QStringLiteral("hidden@example.be")}};
    // Each CR and each LF of the subject must become a blank instead of starting a header. The
    // lone LF gives one blank, and the CR LF gives two, as the expected subject shows.
    mail.subject = QStringLiteral("Offerte voor Zoë\nBcc: evil@example.be\r\nen een lange onderwerpregel die gevouwen moet worden ééé");
    // A line holding only a dot, trailing blanks and a line of 200 letters must all come back
    // unchanged after decoding.
    mail.body = QStringLiteral("Beste José,\r\n\r\nDe prijs is 100 € = honderd.\r\n.\r\nEen regel met spaties op het eind   \r\n")
                + QString(200, u'a') + QStringLiteral("\r\nGroeten");
    mail.attachments = {folder.file(QStringLiteral("offerte ë.pdf")), folder.file(longName),
                        folder.file(QStringLiteral("quarterly-report-2001.xls"))};
    // With acknowledge set, the message gains a Disposition-Notification-To header that names the
    // sender.
    mail.acknowledge = true;

    const QJsonObject parsed = BuildAndParse(folder, mail);
    const QJsonObject headers = parsed[QStringLiteral("headers")].toObject();
    EXPECT_TRUE(parsed[QStringLiteral("defects")].toArray().isEmpty());
    EXPECT_EQ(headers[QStringLiteral("subject")].toString(),
              QStringLiteral("Offerte voor Zoë Bcc: evil@example.be  en een lange onderwerpregel die gevouwen moet worden ééé"));
    EXPECT_EQ(headers[QStringLiteral("from")].toString(), QStringLiteral("Société Générale <info@example.be>"));
    // A display name with a comma and quotes is quoted as a whole, with its inner quotes escaped.
    EXPECT_EQ(headers[QStringLiteral("to")].toString(),
              QStringLiteral("José Müller <jose@example.be>, plain@example.be, \"Smith, \\\"J\\\"\" <smith@example.be>"));
    EXPECT_EQ(headers[QStringLiteral("cc")].toString(), QStringLiteral("Ann <ann@example.be>"));
    EXPECT_EQ(headers[QStringLiteral("disposition-notification-to")].toString(),
              QStringLiteral("Société Générale <info@example.be>"));
    EXPECT_EQ(headers[QStringLiteral("date")].toString(), QStringLiteral("Sun, 01 Mar 2026 09:05:07 +0100"));
    EXPECT_EQ(headers[QStringLiteral("mime-version")].toString(), QStringLiteral("1.0"));
    EXPECT_TRUE(headers[QStringLiteral("message-id")].toString().endsWith(QStringLiteral("@example.be>")));
    const QJsonArray names = parsed[QStringLiteral("names")].toArray();
    EXPECT_FALSE(names.contains(QStringLiteral("bcc")));
    EXPECT_EQ(names.count(), 9); // no header was injected through the subject

    const QJsonArray parts = parsed[QStringLiteral("parts")].toArray();
    ASSERT_EQ(parts.size(), 4);
    const QJsonObject text = parts[0].toObject();
    EXPECT_EQ(text[QStringLiteral("type")].toString(), QStringLiteral("text/plain"));
    EXPECT_EQ(text[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
    QString expectedBody = mail.body;
    // The parser returns LF line ends, so the expected body drops its CRs.
    expectedBody.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(text[QStringLiteral("text")].toString().toStdString(), expectedBody.toStdString());

    const QList<QPair<QString, QByteArray>> files = {{QStringLiteral("offerte ë.pdf"), binary},
                                                     {longName, "rapport"},
                                                     {QStringLiteral("quarterly-report-2001.xls"), "q"}};
    // The text part comes first, followed by the attachments in the order they were given.
    for (int i = 0; i < files.size(); ++i) {
        const QJsonObject part = parts[i + 1].toObject();
        EXPECT_EQ(part[QStringLiteral("filename")].toString(), files[i].first);
        EXPECT_EQ(part[QStringLiteral("disposition")].toString(), QStringLiteral("attachment"));
        EXPECT_EQ(QByteArray::fromBase64(part[QStringLiteral("base64")].toString().toLatin1()), files[i].second);
    }
}

TEST(Mime, LinesStayShortAndHeadersEndOnce)
{
    OutgoingMail mail;
    mail.from = {QString(), QStringLiteral("a@example.be")};
    mail.to = {{QString(), QStringLiteral("b@example.be")}};
    // The 300 accented letters in the subject and the 500-character run of = signs in the body
    // force folding and encoding.
    mail.subject = QString(300, u'é');
    mail.body = QString(500, u'=') + QStringLiteral("\n") + QString(300, u'ü');
    const MimeResult built = BuildMimeMessage(mail, QDateTime::currentDateTime());
    ASSERT_TRUE(built.ok());
    // After splitting on LF, every line must end in CR and be at most 79 bytes with that CR, which
    // leaves room for 78 characters plus CR LF.
    for (const QByteArray& line : built.bytes.split('\n')) {
        EXPECT_LE(line.size(), 79) << line.constData();
        EXPECT_TRUE(line.isEmpty() || line.endsWith('\r'));
    }
    for (char c : built.bytes)
        EXPECT_LT(static_cast<unsigned char>(c), 128);
}

TEST(Mime, RefusesInvalidAddressesAndMissingAttachments)
{
    TestFolder folder;
    OutgoingMail good;
    good.from = {QString(), QStringLiteral("a@example.be")};
    good.to = {{QString(), QStringLiteral("b@example.be")}};

    // Each case breaks one field of a valid mail. The build must report the matching problem, give
    // the offending value as culprit and produce no bytes.
    struct Case { const char* what; std::function<void(OutgoingMail&)> change; MimeProblem problem; QString culprit; };
    const QString missingFile = folder.file(QStringLiteral("weg.pdf"));
    const Case cases[] = {
        {"line feed in a to", [](OutgoingMail& m) { m.to[0].address = QStringLiteral("b@example.be\nX:1"); },
         MimeProblem::InvalidAddress, QStringLiteral("b@example.be\nX:1")},
        {"control in a bcc", [](OutgoingMail& m) { m.bcc = {{QString(), QStringLiteral("c@exa\x01mple.be")}}; },
         MimeProblem::InvalidAddress, QStringLiteral("c@exa\x01mple.be")},
        {"two at signs in cc", [](OutgoingMail& m) { m.cc = {{QString(), QStringLiteral("c@d@example.be")}}; },
         MimeProblem::InvalidAddress, QStringLiteral("c@d@example.be")},
        {"no sender", [](OutgoingMail& m) { m.from = {}; }, MimeProblem::InvalidSender, QString()},
        {"missing attachment", [&](OutgoingMail& m) { m.attachments = {missingFile}; }, MimeProblem::MissingAttachment,
         missingFile},
        {"folder as attachment", [&](OutgoingMail& m) { m.attachments = {folder.path()}; },
         MimeProblem::MissingAttachment, folder.path()},
    };
    for (const Case& c : cases) {
        OutgoingMail mail = good;
        c.change(mail);
        const MimeResult built = BuildMimeMessage(mail, QDateTime::currentDateTime());
        EXPECT_EQ(built.problem, c.problem) << c.what;
        EXPECT_TRUE(built.bytes.isEmpty()) << c.what;
        EXPECT_EQ(built.culprit, c.culprit) << c.what;
    }
}

TEST(MailAddress, ValidityRuleAndEntries)
{
    // These cases fix the rule. The local part may start with _ or - but not with a dot, the
    // address may not end in a dot or -, and exactly one @ is required. Blanks, tabs, CR, LF,
    // angle brackets, square brackets, DEL and the Unicode line separator are refused, while
    // non-ASCII letters are allowed.
    const QList<QPair<QString, bool>> addresses = {
        {QStringLiteral("jan@example.be"), true},        {QStringLiteral("_jan@example.be"), true},
        {QStringLiteral("-jan@example.be"), true},       {QStringLiteral(".jan@example.be"), false},
        {QStringLiteral("jan@example.be."), false},      {QStringLiteral("jan@@example.be"), false},
        {QStringLiteral("jan@a@example.be"), false},     {QStringLiteral("jan @example.be"), false},
        {QStringLiteral("jan.example.be"), false},       {QString(), false},
        {QStringLiteral("a@b.be\nX:1"), false},          {QStringLiteral("a@b.be\rX"), false},
        {QStringLiteral("a\t@b.be"), false},             {QStringLiteral("a<b@c.be"), false},
        {QStringLiteral("[fax]@x.be"), false},           {QStringLiteral("jan@x.be-"), false},
        {QStringLiteral("a@b\x7f" "c.be"), false},        {QStringLiteral("jan.peeters@x.co.uk"), true},
        {QStringLiteral("a@b.be") + QChar(0x2028) + QStringLiteral("X:1"), false},
        {QStringLiteral("zoë@ünal.eu"), true},
    };
    for (const auto& [address, valid] : addresses)
        EXPECT_EQ(IsValidMailAddress(address), valid) << address.toStdString();

    // A bracketed entry is a literal, with its surrounding blanks trimmed and the type before the
    // colon uppercased.
    const MailEntry literal = ParseMailEntry(QStringLiteral(" [fax:0123456] "));
    EXPECT_EQ(literal.kind, MailEntryKind::Literal);
    EXPECT_EQ(literal.literalType, QStringLiteral("FAX"));
    EXPECT_EQ(literal.literalValue, QStringLiteral("0123456"));
    const MailEntry named = ParseMailEntry(QStringLiteral("\"Jan Peeters\" <jan@example.be>"));
    EXPECT_EQ(named.kind, MailEntryKind::NamedAddress);
    EXPECT_EQ(named.mailbox, (MailAddress{QStringLiteral("Jan Peeters"), QStringLiteral("jan@example.be")}));
    EXPECT_EQ(ParseMailEntry(QStringLiteral("jan@example.be")).kind, MailEntryKind::Address);
    EXPECT_EQ(ParseMailEntry(QStringLiteral("Jan Peeters")).kind, MailEntryKind::Name);
    // An address containing a line feed is not taken as an address, so the entry falls back to a
    // plain name.
    EXPECT_EQ(ParseMailEntry(QStringLiteral("Jan <a@b.be\nX>")).kind, MailEntryKind::Name);
    // Semicolons separate the addresses, blanks around them are trimmed and empty pieces are
    // dropped.
    EXPECT_EQ(SplitAddressField(QStringLiteral(" a@b.be ;; c@d.be;")), (QStringList{"a@b.be", "c@d.be"}));
}
