/*
 * Packs a flat OpenDocument text into a zip package. PackFlatOdf reads the flat XML once. The
 * first start element is the root: its prefix and attributes are kept, and its attribute ending in
 * ":mimetype" gives the media type. Each child of the root is re-serialised whole and stored by
 * its local name. Part then builds each package part as a root element of its own that carries the
 * flat root's attributes, followed by the stored children it needs in a fixed order;
 * WriteOdfPackage writes these with a hand-built manifest after the "mimetype" entry.
 */
#include "mailing/odfflat.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "mailing/odfpackage.h"
#include "mailing/odfxml.h"

namespace {

// The root's attributes (namespaces, version) written on a part's root element.
QByteArray Part(const QString& prefix, const char* root, const QXmlStreamAttributes& attributes,
                const QHash<QString, QByteArray>& children, std::initializer_list<const char*> order)
{
    // The writer lives only inside this block: it writes the XML declaration and the start tag,
    // and the children and the end tag are then appended to the bytes by hand.
    QByteArray out;
    {
        QXmlStreamWriter writer(&out);
        writer.writeStartDocument();
        writer.writeStartElement(prefix + QLatin1Char(':') + QLatin1String(root));
        for (const QXmlStreamAttribute& attribute : attributes) {
            // The media-type attribute is kept out of every part; in the package the type lives in
            // the "mimetype" entry and the manifest instead.
            if (!attribute.qualifiedName().endsWith(QLatin1String(":mimetype")))
                writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
        }
        // Writing empty text closes the start tag, so its ">" is in out before the children are
        // appended after it.
        writer.writeCharacters(QString());
    }
    // A child the flat file lacks adds nothing, since value() returns an empty array for a missing
    // key.
    for (const char* child : order)
        out += children.value(QLatin1String(child));
    return out + "</" + prefix.toUtf8() + ':' + root + '>';
}

}  // namespace

bool PackFlatOdf(const QByteArray& flat, const QString& packagePath, QString* error)
{
    QXmlStreamReader reader(flat);
    // Without namespace processing, names are compared as written, with the prefixes the file
    // uses, and the root's xmlns declarations come among its attributes.
    reader.setNamespaceProcessing(false);
    QXmlStreamAttributes rootAttributes;
    QString prefix;
    QByteArray mediaType;
    QHash<QString, QByteArray> children;  // by local name: the serialised child of the root
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.tokenType() == QXmlStreamReader::DTD) {
            *error = QStringLiteral("a DTD is not accepted");
            return false;
        }
        if (!reader.isStartElement())
            continue;
        // An empty prefix means the root has not been seen yet; a root name without a colon yields
        // its whole name, so the prefix is set either way.
        if (prefix.isEmpty()) {
            prefix = reader.qualifiedName().toString().section(QLatin1Char(':'), 0, 0);
            rootAttributes = reader.attributes();
            for (const QXmlStreamAttribute& attribute : rootAttributes) {
                if (attribute.qualifiedName().endsWith(QLatin1String(":mimetype")))
                    mediaType = attribute.value().toUtf8();
            }
            continue;
        }
        // A child of the root: copied whole.
        const QString local = reader.qualifiedName().toString().section(QLatin1Char(':'), 1);
        QByteArray& bytes = children[local];
        QXmlStreamWriter writer(&bytes);
        // Starts on the child's start element and copies every token up to its matching end
        // element, leaving the reader there so the outer loop goes on with the next sibling; text
        // between the root's children is skipped.
        int depth = 0;
        do {
            if (reader.isStartElement())
                ++depth;
            else if (reader.isEndElement())
                --depth;
            CopyXmlToken(reader, writer);
            if (depth == 0)
                break;
            reader.readNext();
        } while (!reader.atEnd());
    }
    if (reader.hasError()) {
        *error = QStringLiteral("line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
        return false;
    }
    if (mediaType.isEmpty() || !children.contains(QStringLiteral("body"))) {
        *error = QStringLiteral("no flat OpenDocument text (office:mimetype and office:body expected)");
        return false;
    }
    // The automatic styles go into both parts: the body's and the page styles' share them.
    const QByteArray content = Part(prefix, "document-content", rootAttributes, children,
                                    {"scripts", "font-face-decls", "automatic-styles", "body"});
    const QByteArray styles = Part(prefix, "document-styles", rootAttributes, children,
                                   {"font-face-decls", "styles", "automatic-styles", "master-styles"});
    const QByteArray meta = Part(prefix, "document-meta", rootAttributes, children, {"meta"});
    const QByteArray settings = Part(prefix, "document-settings", rootAttributes, children, {"settings"});
    QByteArray manifest(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" manifest:media-type=\"");
    manifest += mediaType + "\"/>";
    for (const char* part : {"content.xml", "styles.xml", "meta.xml", "settings.xml"})
        manifest += QByteArray("<manifest:file-entry manifest:full-path=\"") + part
                    + "\" manifest:media-type=\"text/xml\"/>";
    manifest += "</manifest:manifest>";
    return WriteOdfPackage(packagePath, mediaType,
                           {{QStringLiteral("content.xml"), {content, {}}},
                            {QStringLiteral("styles.xml"), {styles, {}}},
                            {QStringLiteral("meta.xml"), {meta, {}}},
                            {QStringLiteral("settings.xml"), {settings, {}}},
                            {QStringLiteral("META-INF/manifest.xml"), {manifest, {}}}},
                           error);
}
