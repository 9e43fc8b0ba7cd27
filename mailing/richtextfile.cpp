/*
 * Saves a QTextDocument as rich text by writing it as OpenDocument text into a temporary folder,
 * having LibreOffice convert that to RTF, and copying the result over the target. Loading goes the
 * other way: LibreOffice turns the file into HTML, which the document then reads. A ".txt" file is
 * read straight as plain text instead. Each temporary folder is removed when its QTemporaryDir
 * goes out of scope.
 */
#include "mailing/richtextfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "mailing/libreoffice.h"

namespace {

// Two minutes for each conversion, given in milliseconds.
constexpr int kConvertTimeoutMs = 120000;

QString Unreadable(const QString& file)
{
    return FillPlaceholders(Translate(NL("Bestand <%s> ontbreekt of kan niet gelezen worden")), {file});
}

QString Unwritable(const QString& file)
{
    return FillPlaceholders(Translate(NL("Bestand <%s> kan niet geschreven worden")), {file});
}

} // namespace

bool SaveRichTextFile(const QTextDocument& document, const QString& rtfFile, QString* error)
{
    QTemporaryDir work;
    // The converter names its output after the input's base name. For "letter.v2.rtf" the .odt is
    // "letter.v2.odt", and the result is looked for as "letter.v2.rtf" in outFolder.
    const QString base = QFileInfo(rtfFile).completeBaseName();
    const QString odt = work.filePath(base + QStringLiteral(".odt"));
    QTextDocumentWriter writer(odt, "odf");
    if (!work.isValid() || !writer.write(&document)) {
        *error = Unwritable(rtfFile);
        return false;
    }
    const QString outFolder = work.filePath(QStringLiteral("rtf/"));
    if (!ConvertWithLibreOffice({odt}, QStringLiteral("rtf"), outFolder, QString(), kConvertTimeoutMs, error))
        return false;
    // QFile::copy does not overwrite an existing file, so an existing target is removed first.
    if ((QFile::exists(rtfFile) && !QFile::remove(rtfFile))
        || !QFile::copy(outFolder + base + QStringLiteral(".rtf"), rtfFile)) {
        *error = Unwritable(rtfFile);
        return false;
    }
    return true;
}

bool LoadRichTextFile(const QString& file, QTextDocument* document, QString* error)
{
    if (file.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        bool ok = true;
        QString text = LoadTextFile(file, &ok);
        if (!ok) {
            *error = Unreadable(file);
            return false;
        }
        // A leading byte order mark would otherwise become the first character of the text.
        if (text.startsWith(QChar(0xfeff)))
            text.remove(0, 1);
        document->setPlainText(text);
        return true;
    }
    if (!QFileInfo(file).isFile()) {
        *error = Unreadable(file);
        return false;
    }
    QTemporaryDir out;
    if (!ConvertWithLibreOffice({file}, QStringLiteral("html"), out.path() + u'/', QString(), kConvertTimeoutMs, error))
        return false;
    QFile html(out.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".html")));
    if (!html.open(QIODevice::ReadOnly)) {
        *error = Unreadable(file);
        return false;
    }
    const QByteArray bytes = html.readAll();
    // The encoding comes from a byte order mark or the HTML's charset declaration; without a valid
    // decoder the bytes are read as UTF-8.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    document->setHtml(decoder.isValid() ? decoder.decode(bytes) : QString::fromUtf8(bytes));
    return true;
}
