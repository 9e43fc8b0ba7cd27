/*
 * Streaming rewrites of OpenDocument XML parts with QXmlStreamReader and QXmlStreamWriter; every
 * reader here works without namespace processing, and every reading function refuses a DTD.
 * ScanPart makes a first pass and learns three things: the prefixes the root declares, the
 * bookmark names in order and, for each range end, the elements open around it. BookmarkNames,
 * MergeBookmarks and RemoveBookmarks each start with it. Between passes an element is known by its
 * ordinal, each start element numbered from 1 in document order, which MergeBookmarks and
 * SkipElement count exactly as ScanPart does. MergeBookmarks writes values in place of bookmarks,
 * RemoveBookmarks drops bookmark elements, and AppendableBody prepares a body fragment to be
 * appended as a later copy; CopyXmlToken and WriteOdfText do the writing.
 */
#include "mailing/odfxml.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "foundation/textutil.h"
#include "foundation/translate.h"

namespace {

struct QualifiedName
{
    QStringView prefix;
    QStringView local;
};

// Splits at the first colon: "text:bookmark-start" gives "text" and "bookmark-start", and a name
// without a colon has an empty prefix.
QualifiedName Split(QStringView qualified)
{
    const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {QStringView(), qualified};
    return {qualified.left(colon), qualified.mid(colon + 1)};
}

bool Is(QStringView qualified, const QString& prefix, QLatin1StringView local)
{
    const QualifiedName name = Split(qualified);
    return name.prefix == prefix && name.local == local;
}

QString Qualified(const QString& prefix, const char* local)
{
    return prefix + QLatin1Char(':') + QLatin1String(local);
}

// The prefixes the root element declares for the OpenDocument namespaces.
void ReadPrefixes(const QXmlStreamAttributes& attributes, TOdfPrefixes* prefixes)
{
    // Only declarations of the form xmlns:prefix count; a default namespace declaration has an
    // empty prefix after Split and is passed over. A prefix for a namespace the root does not
    // declare is left as it was.
    const QString base = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:");
    const QList<std::pair<QString, QString*>> known = {
        {base + QStringLiteral("office:1.0"), &prefixes->office},
        {base + QStringLiteral("text:1.0"), &prefixes->text},
        {base + QStringLiteral("style:1.0"), &prefixes->style},
        {base + QStringLiteral("xsl-fo-compatible:1.0"), &prefixes->fo},
        {base + QStringLiteral("drawing:1.0"), &prefixes->draw},
        {base + QStringLiteral("table:1.0"), &prefixes->table},
    };
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QualifiedName name = Split(attribute.qualifiedName());
        if (name.prefix != QLatin1String("xmlns"))
            continue;
        for (const auto& [uri, prefix] : known) {
            if (attribute.value() == uri)
                *prefix = name.local.toString();
        }
    }
}

QString ReaderError(const QXmlStreamReader& reader)
{
    return FillPlaceholders(Translate(NL("Ongeldige XML op regel %d: %s")),
                            {QString::number(reader.lineNumber()), reader.errorString()});
}

QString DtdRefused()
{
    return Translate(NL("Het document bevat een DTD; dat wordt niet aanvaard"));
}

bool IsBookmarkElement(QStringView qualified, const TOdfPrefixes& prefixes)
{
    return Is(qualified, prefixes.text, QLatin1StringView("bookmark"))
        || Is(qualified, prefixes.text, QLatin1StringView("bookmark-start"))
        || Is(qualified, prefixes.text, QLatin1StringView("bookmark-end"));
}

// The text:name attribute under the part's text prefix; empty when the element has none.
QString BookmarkName(const QXmlStreamReader& reader, const TOdfPrefixes& prefixes)
{
    return reader.attributes().value(Qualified(prefixes.text, "name")).toString();
}

// Reads past the current element's subtree; counts the elements it holds.
void SkipElement(QXmlStreamReader& reader, int* ordinal)
{
    // Called on a start element. Skipping <a><b/><c/></a> adds 2 to *ordinal, the same count
    // ScanPart reached, so later ordinals still match.
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            ++*ordinal;
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
}

// What a first pass over a part learns: the bookmarks, and the elements that hold the end of
// each range bookmark (they stay when the range's content is replaced).
struct PartScan
{
    TOdfPrefixes prefixes;
    QStringList names;
    // For each range end, the ordinals of the elements open around it, outermost first; a later
    // end with the same name replaces an earlier one.
    QHash<QString, QList<int>> endAncestors;
};

bool ScanPart(const QByteArray& xml, PartScan* scan, QString* error)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    // Ordinals of the elements now open, as a stack.
    QList<int> open;
    int ordinal = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.tokenType() == QXmlStreamReader::DTD) {
            if (error)
                *error = DtdRefused();
            return false;
        }
        if (reader.isStartElement()) {
            ++ordinal;
            // The root's declarations are read before its own name is tested, so every test uses
            // the declared prefixes.
            if (ordinal == 1)
                ReadPrefixes(reader.attributes(), &scan->prefixes);
            const QStringView name = reader.qualifiedName();
            // A point or start bookmark adds its name each time it occurs, so a name can appear
            // more than once.
            if (Is(name, scan->prefixes.text, QLatin1StringView("bookmark"))
                || Is(name, scan->prefixes.text, QLatin1StringView("bookmark-start")))
                scan->names.append(BookmarkName(reader, scan->prefixes));
            else if (Is(name, scan->prefixes.text, QLatin1StringView("bookmark-end")))
                scan->endAncestors.insert(BookmarkName(reader, scan->prefixes), open);
            // Pushed after the tests, so a bookmark-end's list holds its ancestors and not itself.
            open.append(ordinal);
        } else if (reader.isEndElement()) {
            open.removeLast();
        }
    }
    if (reader.hasError()) {
        if (error)
            *error = ReaderError(reader);
        return false;
    }
    return true;
}

void WritePageBreakStyle(QXmlStreamWriter& writer, const TOdfPrefixes& prefixes)
{
    // Breaks before the next contact's page; the paragraph itself takes next to no room.
    writer.writeStartElement(Qualified(prefixes.style, "style"));
    writer.writeAttribute(Qualified(prefixes.style, "name"), QLatin1String(kPageBreakStyle));
    writer.writeAttribute(Qualified(prefixes.style, "family"), QStringLiteral("paragraph"));
    writer.writeEmptyElement(Qualified(prefixes.style, "paragraph-properties"));
    writer.writeAttribute(Qualified(prefixes.fo, "break-before"), QStringLiteral("page"));
    writer.writeAttribute(Qualified(prefixes.fo, "margin-top"), QStringLiteral("0cm"));
    writer.writeAttribute(Qualified(prefixes.fo, "margin-bottom"), QStringLiteral("0cm"));
    writer.writeAttribute(Qualified(prefixes.fo, "line-height"), QStringLiteral("0.02cm"));
    writer.writeEmptyElement(Qualified(prefixes.style, "text-properties"));
    writer.writeAttribute(Qualified(prefixes.fo, "font-size"), QStringLiteral("1pt"));
    writer.writeEndElement();
}

// The character ranges XML 1.0 allows; surrogates, U+FFFE and U+FFFF fall outside.
bool IsXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

// Copies one read token to the writer with names as written; with namespace processing off,
// namespace declarations arrive among the attributes and are copied with them. DTD,
// end-of-document and other tokens are not written.
void CopyXmlToken(const QXmlStreamReader& reader, QXmlStreamWriter& writer)
{
    switch (reader.tokenType()) {
    case QXmlStreamReader::StartDocument:
        writer.writeStartDocument(reader.documentVersion().isEmpty() ? QStringLiteral("1.0")
                                                                     : reader.documentVersion().toString());
        break;
    case QXmlStreamReader::StartElement:
        writer.writeStartElement(reader.qualifiedName().toString());
        for (const QXmlStreamAttribute& attribute : reader.attributes())
            writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        break;
    case QXmlStreamReader::EndElement:
        writer.writeEndElement();
        break;
    case QXmlStreamReader::Characters:
        if (reader.isCDATA())
            writer.writeCDATA(reader.text().toString());
        else
            writer.writeCharacters(reader.text().toString());
        break;
    case QXmlStreamReader::Comment:
        writer.writeComment(reader.text().toString());
        break;
    case QXmlStreamReader::ProcessingInstruction:
        writer.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                          reader.processingInstructionData().toString());
        break;
    case QXmlStreamReader::EntityReference:
        writer.writeEntityReference(reader.name().toString());
        break;
    default:
        break;
    }
}

void WriteOdfText(QXmlStreamWriter& writer, const QString& textPrefix, const QString& value)
{
    if (value.isEmpty()) {
        writer.writeCharacters(QStringLiteral(" "));
        return;
    }
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            writer.writeCharacters(run);
        run.clear();
    };
    const QList<uint> characters = value.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t c = characters.at(i);
        // CR, LF and a CR LF pair each become one text:line-break.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < characters.size() && characters.at(i + 1) == '\n')
                ++i;
            flush();
            writer.writeEmptyElement(Qualified(textPrefix, "line-break"));
        } else if (c == '\t') {
            flush();
            writer.writeEmptyElement(Qualified(textPrefix, "tab"));
        } else if (c == ' ') {
            // One blank as text; the rest of a run as text:s, which the reader keeps.
            qsizetype blanks = 1;
            while (i + blanks < characters.size() && characters.at(i + blanks) == ' ')
                ++blanks;
            run += QLatin1Char(' ');
            // Four blanks write " " then a text:s with text:c 3; two blanks write " " and a text:s
            // without text:c, which counts one.
            if (blanks > 1) {
                flush();
                writer.writeEmptyElement(Qualified(textPrefix, "s"));
                if (blanks > 2)
                    writer.writeAttribute(Qualified(textPrefix, "c"), QString::number(blanks - 1));
            }
            // Moves past the whole run; the loop's own increment takes the last step.
            i += blanks - 1;
        } else if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && IsXmlCharacter(c)) {
            run += QString::fromUcs4(&c, 1);
        }
    }
    flush();
}

// Names of point and start bookmarks in document order, repeats included; empty when the part
// cannot be read, with *error set if given.
QStringList BookmarkNames(const QByteArray& xml, QString* error)
{
    PartScan scan;
    if (!ScanPart(xml, &scan, error))
        return {};
    return scan.names;
}

bool MergeBookmarks(const QByteArray& xml, const TBookmarkValue& valueOf, bool addPageBreakStyle,
                    TMergedPart* merged, QString* error)
{
    PartScan scan;
    if (!ScanPart(xml, &scan, error))
        return false;
    const TOdfPrefixes& prefixes = scan.prefixes;
    QHash<QString, QString> values;
    QSet<int> keep;  // elements holding a replaced range's end
    // valueOf is asked once per distinct name; a name without a value keeps its bookmark and its
    // content unchanged.
    for (const QString& name : std::as_const(scan.names)) {
        if (values.contains(name))
            continue;
        if (const std::optional<QString> value = valueOf(name)) {
            values.insert(name, *value);
            // The ancestors of a replaced range's end must survive the skipping, so the end is
            // still reached inside them.
            for (int ordinal : scan.endAncestors.value(name))
                keep.insert(ordinal);
        }
    }

    merged->xml.clear();
    merged->xml.reserve(xml.size() + xml.size() / 8);
    merged->prefixes = prefixes;
    // Byte offsets into merged->xml of the first office:text element's content, just after its
    // start tag and just before its end tag; both stay -1 when the part has none.
    merged->bodyStart = merged->bodyEnd = -1;
    QXmlStreamWriter writer(&merged->xml);
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    int ordinal = 0;
    QString replacing;  // the range bookmark whose content is being left out
    bool stylesWritten = !addPageBreakStyle;
    while (!reader.atEnd()) {
        reader.readNext();
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement: {
            ++ordinal;
            const QStringView name = reader.qualifiedName();
            // A bookmark with a value never reaches the output itself. Outside a range being left
            // out, a point or start bookmark is replaced by the value as text, and a start begins
            // leaving out the range's content. Inside such a range, bookmarks with values are
            // dropped, and the range's own end stops the leaving out.
            if (IsBookmarkElement(name, prefixes)) {
                const QString bookmark = BookmarkName(reader, prefixes);
                const auto value = values.constFind(bookmark);
                if (value != values.cend()) {
                    if (replacing.isEmpty() && !Is(name, prefixes.text, QLatin1StringView("bookmark-end"))) {
                        WriteOdfText(writer, prefixes.text, *value);
                        if (Is(name, prefixes.text, QLatin1StringView("bookmark-start")))
                            replacing = bookmark;
                    } else if (replacing == bookmark && Is(name, prefixes.text, QLatin1StringView("bookmark-end"))) {
                        replacing.clear();
                    }
                    SkipElement(reader, &ordinal);
                    continue;
                }
            }
            // While a range is left out, whole elements go unless they hold its end. End tags are
            // always copied, and a skipped element takes its end tag with it, so the output stays
            // balanced. For a range opened in one paragraph and closed two paragraphs later, the
            // paragraph between goes, the last one's start tag stays, and what follows the end is
            // copied.
            if (!replacing.isEmpty() && !keep.contains(ordinal)) {
                SkipElement(reader, &ordinal);
                continue;
            }
            // The page-break style goes at the end of office:automatic-styles when the part has
            // one before the body; otherwise a new office:automatic-styles holding it is written
            // just before office:body.
            if (!stylesWritten && Is(name, prefixes.office, QLatin1StringView("body"))) {
                writer.writeStartElement(Qualified(prefixes.office, "automatic-styles"));
                WritePageBreakStyle(writer, prefixes);
                writer.writeEndElement();
                stylesWritten = true;
            }
            CopyXmlToken(reader, writer);
            if (Is(name, prefixes.office, QLatin1StringView("text")) && merged->bodyStart < 0) {
                writer.writeCharacters(QString());  // closes the start tag
                merged->bodyStart = merged->xml.size();
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QStringView name = reader.qualifiedName();
            if (!stylesWritten && Is(name, prefixes.office, QLatin1StringView("automatic-styles"))) {
                WritePageBreakStyle(writer, prefixes);
                stylesWritten = true;
            }
            if (Is(name, prefixes.office, QLatin1StringView("text")) && merged->bodyStart >= 0 && merged->bodyEnd < 0) {
                // Forces out any tag the writer still holds open, such as an empty element written
                // by WriteOdfText, so the offset falls right before the office:text end tag.
                writer.writeCharacters(QString());
                merged->bodyEnd = merged->xml.size();
            }
            CopyXmlToken(reader, writer);
            break;
        }
        case QXmlStreamReader::DTD:
            if (error)
                *error = DtdRefused();
            return false;
        // Text inside a range being left out is dropped, including text in the ancestors kept for
        // its end.
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (replacing.isEmpty())
                CopyXmlToken(reader, writer);
            break;
        default:
            CopyXmlToken(reader, writer);
            break;
        }
    }
    if (reader.hasError()) {
        if (error)
            *error = ReaderError(reader);
        return false;
    }
    writer.writeEndDocument();
    return true;
}

// The scan supplies the prefixes and refuses a DTD or malformed XML before anything is written.
// Each bookmark element whose name remove accepts is dropped with any content it holds; for a
// range only its markers go, and the text between them stays.
bool RemoveBookmarks(const QByteArray& xml, const std::function<bool(const QString& name)>& remove, QByteArray* out,
                     QString* error)
{
    PartScan scan;
    if (!ScanPart(xml, &scan, error))
        return false;
    out->clear();
    QXmlStreamWriter writer(out);
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    int ordinal = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.tokenType() == QXmlStreamReader::DTD) {
            if (error)
                *error = DtdRefused();
            return false;
        }
        if (reader.isStartElement() && IsBookmarkElement(reader.qualifiedName(), scan.prefixes)
            && remove(BookmarkName(reader, scan.prefixes))) {
            SkipElement(reader, &ordinal);
            continue;
        }
        CopyXmlToken(reader, writer);
    }
    if (reader.hasError()) {
        if (error)
            *error = ReaderError(reader);
        return false;
    }
    return true;
}

// n is the copy's number. From the second copy on, a paragraph in kPageBreakStyle comes first,
// top-level declarations are dropped and names that must be unique get "_n": with n 3, a table
// named Table1 becomes Table1_3. The first copy's elements are written unchanged.
bool AppendableBody(const QByteArray& body, int n, const TOdfPrefixes& prefixes, QByteArray* out,
                    QString* error)
{
    out->clear();
    QXmlStreamWriter writer(out);
    if (n > 1) {
        writer.writeEmptyElement(Qualified(prefixes.text, "p"));
        writer.writeAttribute(Qualified(prefixes.text, "style-name"), QLatin1String(kPageBreakStyle));
    }
    const QString suffix = QLatin1Char('_') + QString::number(n);
    // The attribute that names an element which must be unique in a document, if any.
    const auto uniqueName = [&prefixes](QStringView element) -> QString {
        if (IsBookmarkElement(element, prefixes) || Is(element, prefixes.text, QLatin1StringView("section")))
            return Qualified(prefixes.text, "name");
        if (Is(element, prefixes.text, QLatin1StringView("bookmark-ref")))
            return Qualified(prefixes.text, "ref-name");
        if (Is(element, prefixes.table, QLatin1StringView("table")))
            return Qualified(prefixes.table, "name");
        if (Split(element).prefix == prefixes.draw)
            return Qualified(prefixes.draw, "name");
        return {};
    };
    // A fragment of several elements: read inside a wrapper the output leaves out.
    QXmlStreamReader reader(QByteArrayLiteral("<w>") + body + QByteArrayLiteral("</w>"));
    reader.setNamespaceProcessing(false);
    int depth = 0;
    int ordinal = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            // Depth 1 is the wrapper, whose start and end tags are not written.
            if (depth == 1)
                continue;
            const QStringView name = reader.qualifiedName();
            const QualifiedName parts = Split(name);
            const bool declarations = parts.local.endsWith(QLatin1String("-decls"))
                || Is(name, prefixes.office, QLatin1StringView("forms"))
                || Is(name, prefixes.text, QLatin1StringView("tracked-changes"));
            // Only elements directly in the body fragment are tested; the skipped subtree takes
            // its end tag with it.
            if (depth == 2 && n > 1 && declarations) {
                SkipElement(reader, &ordinal);
                --depth;
                continue;
            }
            writer.writeStartElement(name.toString());
            const QString renamed = n > 1 ? uniqueName(name) : QString();
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                const QString qualified = attribute.qualifiedName().toString();
                QString value = attribute.value().toString();
                if (!renamed.isEmpty() && qualified == renamed && !value.isEmpty())
                    value += suffix;
                writer.writeAttribute(qualified, value);
            }
        } else if (reader.isEndElement()) {
            if (--depth > 0)
                writer.writeEndElement();
        } else if (reader.tokenType() == QXmlStreamReader::DTD) {
            if (error)
                *error = DtdRefused();
            return false;
        } else if (!reader.isStartDocument() && !reader.isEndDocument()) {
            CopyXmlToken(reader, writer);
        }
    }
    if (reader.hasError()) {
        if (error)
            *error = ReaderError(reader);
        return false;
    }
    return true;
}
