/*
 * Builds small OpenDocument text packages for the tests and reads packages back. OdfContent,
 * OdfStyles and OdfManifest produce the XML of content.xml, styles.xml and META-INF/manifest.xml.
 * WriteOdfTemplate puts them, with a mimetype entry and a thumbnail, into an entry list that
 * WriteZip writes in order with libzip, keeping mimetype uncompressed. ReadZip and ZipEntry return
 * the entries of a written package with their data and compression method. BodyOf cuts the body
 * out of a content.xml, so tests can compare only the paragraphs.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <utility>

#include <zip.h>

// Small OpenDocument text packages for the tests, written with libzip as a word processor
// would: "mimetype" first and stored, the parts given.

inline QByteArray OdfContent(const QByteArray& body)
{
    // The body is spliced between a fixed head and the closing tags. The head declares the
    // namespaces, a paragraph style P1 and the sequence declarations. The body is not checked, so
    // malformed XML goes through as given. BodyOf undoes this: BodyOf(OdfContent(b)) gives b back.
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
               "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
               "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.3\">"
               "<office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\"/></office:automatic-styles>"
               "<office:body><office:text><text:sequence-decls><text:sequence-decl text:display-outline-level=\"0\" "
               "text:name=\"Table\"/></text:sequence-decls>")
         + body + QByteArrayLiteral("</office:text></office:body></office:document-content>");
}

// With an empty header the master page "Standard" stays empty. Otherwise the header is wrapped in
// style:header inside that master page, whose page layout is 21 cm by 29.7 cm.
inline QByteArray OdfStyles(const QByteArray& header = {})
{
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.3\">"
               "<office:styles/><office:automatic-styles><style:page-layout style:name=\"pm1\">"
               "<style:page-layout-properties fo:page-width=\"21cm\" fo:page-height=\"29.7cm\"/></style:page-layout>"
               "</office:automatic-styles><office:master-styles>"
               "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">")
         + (header.isEmpty() ? QByteArray() : QByteArrayLiteral("<style:header>") + header + QByteArrayLiteral("</style:header>"))
         + QByteArrayLiteral("</style:master-page></office:master-styles></office:document-styles>");
}

// The root entry carries mediaType, then content.xml and styles.xml are listed, and the thumbnail
// only when withThumbnail is set. Other entries a package holds, such as pictures, are never
// listed.
inline QByteArray OdfManifest(const QByteArray& mediaType, bool withThumbnail)
{
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
               "manifest:version=\"1.3\"><manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.3\" "
               "manifest:media-type=\"")
         + mediaType
         + QByteArrayLiteral("\"/><manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                             "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>")
         + (withThumbnail ? QByteArrayLiteral("<manifest:file-entry manifest:full-path=\"Thumbnails/thumbnail.png\" "
                                              "manifest:media-type=\"image/png\"/>")
                          : QByteArray())
         + QByteArrayLiteral("</manifest:manifest>");
}

using OdfEntries = QList<std::pair<QString, QByteArray>>;

// Writes the entries in order; false when libzip refused.
inline bool WriteZip(const QString& path, const OdfEntries& entries)
{
    int code = 0;
    // ZIP_TRUNCATE empties an existing file at path, so every call writes a new package.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return false;
    for (const auto& [name, data] : entries) {
        // With freep 0, libzip does not take ownership of the buffer and reads it only when
        // zip_close writes the archive. The entries must therefore stay alive for the whole call,
        // which the caller's reference ensures.
        zip_source_t* source = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // When zip_file_add fails, the source still belongs to the caller and must be freed here.
        // zip_discard then drops the archive without writing anything.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        // The OpenDocument package format wants mimetype uncompressed; every other entry keeps
        // libzip's default compression.
        if (name == QLatin1String("mimetype"))
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    // The archive is only written at this point, so a failure to write the data shows up in this
    // result.
    return zip_close(zip) == 0;
}

// A text template with the body in content.xml and the header in styles.xml.
inline bool WriteOdfTemplate(const QString& path, const QByteArray& body, const QByteArray& header = {},
                             const OdfEntries& extra = {})
{
    const QByteArray mediaType("application/vnd.oasis.opendocument.text-template");
    // The thumbnail holds a few bytes that are not a real image, and the manifest lists it, so
    // tests can check that a written document drops both. Extra entries come after the manifest,
    // in the order given.
    OdfEntries entries = {{QStringLiteral("mimetype"), mediaType},
                          {QStringLiteral("content.xml"), OdfContent(body)},
                          {QStringLiteral("styles.xml"), OdfStyles(header)},
                          {QStringLiteral("Thumbnails/thumbnail.png"), QByteArrayLiteral("\x89PNG stale")},
                          {QStringLiteral("META-INF/manifest.xml"), OdfManifest(mediaType, true)}};
    entries += extra;
    return WriteZip(path, entries);
}

// One entry as ReadZip found it; stored is true when the entry was kept uncompressed.
struct ZipEntryInfo
{
    QString name;
    QByteArray data;
    bool stored = false;
};

// The entries of a package in order, with their data.
inline QList<ZipEntryInfo> ReadZip(const QString& path)
{
    QList<ZipEntryInfo> entries;
    int code = 0;
    // A file that cannot be opened as an archive gives an empty list, the same result as an
    // archive with no entries.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(zip, zip_uint64_t(i), 0, &stat);
        ZipEntryInfo entry;
        entry.name = QString::fromUtf8(stat.name);
        entry.stored = stat.comp_method == ZIP_CM_STORE;
        // The buffer is sized from the uncompressed size in the stat, and zip_fread fills it with
        // the uncompressed data.
        entry.data.resize(qsizetype(stat.size));
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (file) {
            zip_fread(file, entry.data.data(), stat.size);
            zip_fclose(file);
        }
        entries.append(entry);
    }
    // The archive was opened read-only, so it is discarded rather than closed and nothing is
    // written back.
    zip_discard(zip);
    return entries;
}

// Reads the whole package on each call and returns the data of the first entry with that name. A
// missing entry and an empty entry both give an empty array.
inline QByteArray ZipEntry(const QString& path, const QString& name)
{
    for (const ZipEntryInfo& entry : ReadZip(path)) {
        if (entry.name == name)
            return entry.data;
    }
    return {};
}

// The children of office:text of a content.xml, without the sequence declarations.
inline QByteArray BodyOf(const QByteArray& content)
{
    const QByteArray open("<office:text>");
    // The first <office:text> and the first </office:text> bound the body; if either is missing
    // the result is empty.
    qsizetype start = content.indexOf(open);
    const qsizetype end = content.indexOf("</office:text>");
    if (start < 0 || end < 0)
        return {};
    start += open.size();
    // The sequence declarations are skipped only when their closing tag lies inside the body. For
    // OdfContent("<text:p>x</text:p>"), start moves past </text:sequence-decls> and the result is
    // <text:p>x</text:p>.
    const qsizetype decls = content.indexOf("</text:sequence-decls>", start);
    if (decls >= 0 && decls < end)
        start = decls + qsizetype(sizeof("</text:sequence-decls>") - 1);
    return content.mid(start, end - start);
}
