/*
 * Reads, writes and locates e-mail template files. Reading splits off the first line as the
 * subject and joins the rest as the body. Writing rebuilds that first line and normalises the
 * body's line ends, and SaveTextLinesKeepingCharacters then picks the encoding. Relative names
 * become files under the template folder through FindFileCaseInsensitive, and the listing
 * functions give the names the template selector shows.
 */
#include "mailing/emailtemplate.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "foundation/files.h"
#include "foundation/textfile.h"

namespace {

const QString kExtension = QStringLiteral(".ema");
const QString kSubjectKey = QStringLiteral("SUBJECT ");

QString SubjectLine(const QString& subject)
{
    return kSubjectKey + SingleLine(subject).left(kMaxSubjectLength);
}

} // namespace

QString SubjectOfFirstLine(const QString& line)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    // "SUBJECT Price list" gives "Price list"; a line without a blank is all subject.
    return (blank < 0 ? line : line.mid(blank + 1)).left(kMaxSubjectLength);
}

TTemplateRead ReadEmailTemplate(const QString& file, TEmailTemplate* out)
{
    *out = {};
    const QString found = FindFileCaseInsensitive(file);
    const QFileInfo info(found);
    // Existence is checked before reading, which tells a missing file apart from a folder or an
    // unreadable file.
    if (!info.exists())
        return TTemplateRead::Missing;
    bool ok = false;
    QStringList lines = LoadTextLines(found, &ok);
    if (!ok || !info.isFile() || lines.isEmpty())
        return TTemplateRead::Unreadable;
    out->subject = SubjectOfFirstLine(lines.takeFirst());
    out->body = lines.join(QStringLiteral("\r\n"));
    return TTemplateRead::Ok;
}

bool SaveTextLinesKeepingCharacters(const QString& file, const QStringList& lines)
{
    // Every line, the last included, ends with CR LF. No lines give an empty file.
    const QString text = lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    const QByteArray narrow = EncodeWindows1252(text);
    // Windows-1252 is used only when decoding gives back the very same text, so no character is
    // lost.
    if (DecodeWindows1252(narrow) == text)
        return SaveBytesAtomically(file, narrow);
    return SaveBytesAtomically(file, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

namespace {

QStringList BodyLines(const QString& body)
{
    QString normal = body;
    // CR LF is replaced before lone CR, or each CR LF would become two breaks: "a\r\nb\rc" gives
    // three lines.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return normal.split(QLatin1Char('\n'));
}

} // namespace

bool WriteEmailTemplate(const QString& file, const TEmailTemplate& emailTemplate)
{
    return SaveTextLinesKeepingCharacters(FindFileCaseInsensitive(file),
                                          QStringList{SubjectLine(emailTemplate.subject)} + BodyLines(emailTemplate.body));
}

bool WriteEmailTemplateBody(const QString& file, const QString& body)
{
    const QString found = FindFileCaseInsensitive(file);
    QStringList lines;
    // A file that exists but cannot be read keeps its content.
    if (!LoadLinesForRewrite(found, &lines))
        return false;
    // A file without lines gets the bare key, so its subject reads empty.
    const QString first = lines.isEmpty() ? kSubjectKey : lines.first();
    return SaveTextLinesKeepingCharacters(found, QStringList{first} + BodyLines(body));
}

QString EmailTemplateFolder(const QString& programFolder)
{
    return FindFileCaseInsensitive(NormaliseFolder(programFolder) + QStringLiteral("emails")) + QLatin1Char('/');
}

QString EmailTemplateFile(const QString& folder, const QString& relativeName)
{
    QStringList parts;
    for (const QString& part : QString(relativeName).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'))) {
        const QString piece = part.trimmed();
        if (piece.isEmpty() || piece == QLatin1String("."))
            continue;
        // A ".." anywhere rejects the whole name: "\KLANTEN\..\x" gives an empty path.
        if (piece == QLatin1String(".."))
            return {};
        parts.append(part);
    }
    if (parts.isEmpty())
        return {};
    // "\KLANTEN\\Januari" yields the parts KLANTEN and Januari, so the file sought is the folder
    // plus "KLANTEN/Januari.ema".
    if (!parts.last().endsWith(kExtension, Qt::CaseInsensitive))
        parts.last() += kExtension;
    return FindFileCaseInsensitive(NormaliseFolder(folder) + parts.join(QLatin1Char('/')));
}

QStringList EmailTemplateNames(const QString& folder)
{
    QStringList names;
    // Only files directly in the folder are listed; sub-folders are not searched.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        if (file.fileName().endsWith(kExtension, Qt::CaseInsensitive))
            names.append(file.fileName().chopped(kExtension.size()));
    }
    return names;
}

namespace {

void CollectRelativeNames(const QDir& dir, const QString& prefix, QStringList* names)
{
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir())
            CollectRelativeNames(QDir(entry.absoluteFilePath()), prefix + QLatin1Char('\\') + entry.fileName().toUpper() + QLatin1Char('\\'), names);
        else if (entry.fileName().endsWith(kExtension, Qt::CaseInsensitive))
            names->append(prefix + entry.fileName().chopped(kExtension.size()));
    }
}

} // namespace

QStringList EmailTemplateRelativeNames(const QString& folder)
{
    QStringList names;
    CollectRelativeNames(QDir(folder), QString(), &names);
    for (QString& name : names)
        name.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}
