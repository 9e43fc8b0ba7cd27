/*
 * Reads an OpenDocument text package into memory with libzip, and writes packages.
 * TOdfPackage::Read checks every entry's name and size before unpacking any. It then loads every
 * entry that is not a folder into m_items in archive order and checks the media type and the
 * required parts; HasEntry, Entry and EntryNames answer from those items. WriteDocument builds the
 * new manifest with DocumentManifest, lets replaced parts stand in for the package's own and drops
 * thumbnails and folders. It hands the list to WriteOdfPackage, which writes "mimetype" first and
 * the rest in the order given.
 */
#include "mailing/odfpackage.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "foundation/zipentryname.h"
#include "mailing/odfxml.h"

namespace {

const QString kMimetype = QStringLiteral("mimetype");
const QString kManifest = QStringLiteral("META-INF/manifest.xml");

QString PackageError(const QString& path, const QString& reason)
{
    return FillPlaceholders(Translate(NL("%s is geen bruikbaar OpenDocument-tekstdocument: %s")),
                            {QFileInfo(path).fileName(), reason});
}

// Turns a libzip error code, as zip_open reports it, into text; the temporary zip_error_t must be
// finished after use.
QString ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Thumbnails show the template; a document made from it gets none rather than a wrong one.
bool IsLeftOut(const QString& name)
{
    return name.startsWith(QLatin1String("Thumbnails/"));
}

// Reads exactly size bytes: a read returning zero or less before that fails the entry, and
// afterwards a one-byte read must find the end. size is at most kOdfUnpackedLimit, checked in
// Read, so it fits qsizetype.
bool ReadEntry(zip_t* zip, zip_uint64_t index, quint64 size, QByteArray* data)
{
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    if (!file)
        return false;
    data->resize(qsizetype(size));
    quint64 done = 0;
    bool ok = true;
    while (done < size) {
        const zip_int64_t got = zip_fread(file, data->data() + done, size - done);
        if (got <= 0) {
            ok = false;
            break;
        }
        done += quint64(got);
    }
    // An entry longer than its header says is damaged too.
    char extra;
    if (ok && zip_fread(file, &extra, 1) != 0)
        ok = false;
    zip_fclose(file);
    return ok;
}

}  // namespace

bool TOdfPackage::Read(const QString& path, QString* error)
{
    // State is cleared first, so a failed read leaves an empty package with no media type.
    m_items.clear();
    m_mediaType.clear();
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip) {
        *error = PackageError(path, ZipErrorText(code));
        return false;
    }
    // Gives up the archive and drops the items read so far; every failure while the archive is
    // open goes through here.
    const auto fail = [&](const QString& reason) {
        zip_discard(zip);
        m_items.clear();
        *error = PackageError(path, reason);
        return false;
    };
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    // Sizes first: nothing is unpacked from a package that would be too large.
    QList<quint64> sizes;
    quint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
            || !(stat.valid & ZIP_STAT_NAME))
            return fail(QString::fromLocal8Bit(zip_strerror(zip)));
        const QString name = QString::fromUtf8(stat.name);
        // Any name IsSafeZipEntryName refuses stops the read before anything is unpacked.
        if (!IsSafeZipEntryName(name))
            return fail(FillPlaceholders(Translate(NL("Ongeldige naam in het archief: %s")), {name}));
        // Both the entry alone and the running total are capped: entries of 60 MB and 50 MB fail
        // on the second, at 110 MB. Because stat.size is tested on its own, a size large enough to
        // wrap total still fails.
        total += stat.size;
        if (stat.size > kOdfUnpackedLimit || total > kOdfUnpackedLimit)
            return fail(Translate(NL("het document is uitgepakt groter dan 100 MB")));
        sizes.append(stat.size);
        // Items start with their name only; the second pass fills their data by index, so index i
        // in m_items, in sizes and in the archive is the same entry.
        m_items.append({name, {}});
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        Item& item = m_items[int(i)];
        if (item.name.endsWith(QLatin1Char('/')))
            continue;
        if (!ReadEntry(zip, zip_uint64_t(i), sizes.at(int(i)), &item.data))
            return fail(item.name + QStringLiteral(": ") + QString::fromLocal8Bit(zip_strerror(zip)));
    }
    zip_discard(zip);

    m_mediaType = QString::fromUtf8(Entry(kMimetype)).trimmed();
    if (m_mediaType != QLatin1String(kOdfTextMediaType) && m_mediaType != QLatin1String(kOdfTextTemplateMediaType)) {
        m_items.clear();
        *error = PackageError(path, Translate(NL("geen tekstdocument of -sjabloon")));
        return false;
    }
    if (!HasEntry(QStringLiteral("content.xml")) || !HasEntry(QStringLiteral("styles.xml")) || !HasEntry(kManifest)) {
        m_items.clear();
        *error = PackageError(path, Translate(NL("onderdelen ontbreken")));
        return false;
    }
    return true;
}

bool TOdfPackage::HasEntry(const QString& name) const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [&name](const Item& item) { return item.name == name; });
}

// The first item with that name. An absent entry and an empty one both give an empty array, which
// HasEntry tells apart.
QByteArray TOdfPackage::Entry(const QString& name) const
{
    for (const Item& item : m_items) {
        if (item.name == name)
            return item.data;
    }
    return {};
}

QStringList TOdfPackage::EntryNames() const
{
    QStringList names;
    for (const Item& item : m_items)
        names.append(item.name);
    return names;
}

bool TOdfPackage::WriteDocument(const QString& path, const QMap<QString, TOdfPart>& replaced, QString* error) const
{
    // A manifest in replaced wins over the package's own; DocumentManifest returns empty for one
    // it cannot read or that carries a DTD.
    const QByteArray manifest = DocumentManifest(replaced.contains(kManifest) ? replaced.value(kManifest).data
                                                                              : Entry(kManifest));
    if (manifest.isEmpty()) {
        *error = PackageError(path, Translate(NL("het manifest is onleesbaar")));
        return false;
    }
    QList<std::pair<QString, TOdfPart>> parts = {{kManifest, {manifest, {}}}};
    for (const Item& item : m_items) {
        // The package's own mimetype and manifest are left out because they are written
        // separately, the mimetype by WriteOdfPackage; folders and thumbnails are dropped.
        if (item.name == kMimetype || item.name == kManifest || IsLeftOut(item.name) || item.name.endsWith(QLatin1Char('/')))
            continue;
        // Only names the package already holds are written, so an entry of replaced that the
        // package lacks, other than the manifest, is not added.
        const auto own = replaced.constFind(item.name);
        parts.append({item.name, own != replaced.cend() ? *own : TOdfPart{item.data, {}}});
    }
    // Always the text media type, also when the package read was a template.
    return WriteOdfPackage(path, QByteArray(kOdfTextMediaType), parts, error);
}

bool WriteOdfPackage(const QString& path, const QByteArray& mediaType, const QList<std::pair<QString, TOdfPart>>& parts,
                     QString* error)
{
    int code = 0;
    // zip_close writes beside the file and renames over it once the package is complete.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip) {
        *error = FillPlaceholders(Translate(NL("%s kan niet geschreven worden: %s")), {path, ZipErrorText(code)});
        return false;
    }
    // Builds the message from the archive's last error before zip_discard, which gives up the
    // archive without writing it.
    const auto fail = [&]() {
        *error = FillPlaceholders(Translate(NL("%s kan niet geschreven worden: %s")),
                                  {path, QString::fromLocal8Bit(zip_strerror(zip))});
        zip_discard(zip);
        return false;
    };
    const auto add = [&](const QString& name, const TOdfPart& part, bool compress) {
        // A part with a file name is read from that file on disk to its end (length -1); otherwise
        // it is read from its bytes.
        zip_source_t* source = part.file.isEmpty()
                                   ? zip_source_buffer(zip, part.data.constData(), zip_uint64_t(part.data.size()), 0)
                                   : zip_source_file(zip, QFile::encodeName(part.file).constData(), 0, -1);
        if (!source)
            return false;
        const zip_int64_t index = zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // When zip_file_add fails, the source is still the caller's to free.
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        // The media type must be readable at a fixed place: first entry, never compressed. The
        // fastest deflate: the parts are small text, and a merge writes thousands of them.
        return zip_set_file_compression(zip, zip_uint64_t(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, compress ? 1 : 0) == 0;
    };
    if (!add(kMimetype, {mediaType, {}}, false))
        return fail();
    for (const auto& [name, part] : parts) {
        // Pictures are compressed already.
        if (!add(name, part, !name.startsWith(QLatin1String("Pictures/"))))
            return fail();
    }
    if (zip_close(zip) < 0)
        return fail();
    return true;
}

QByteArray DocumentManifest(const QByteArray& manifest)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    QXmlStreamReader reader(manifest);
    reader.setNamespaceProcessing(false);
    // Depth 1 is the manifest root and depth 2 its file entries; only a file entry is tested
    // against IsLeftOut.
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.tokenType() == QXmlStreamReader::DTD)
            return {};
        if (reader.isStartElement()) {
            ++depth;
            const QXmlStreamAttributes attributes = reader.attributes();
            QString path;
            for (const QXmlStreamAttribute& attribute : attributes) {
                if (attribute.qualifiedName().endsWith(QLatin1String(":full-path")))
                    path = attribute.value().toString();
            }
            if (depth == 2 && IsLeftOut(path)) {
                // skipCurrentElement reads through the entry's end element, which the loop would
                // otherwise have counted, hence the decrement here.
                reader.skipCurrentElement();
                --depth;
                continue;
            }
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& attribute : attributes) {
                QString value = attribute.value().toString();
                // The entry for the package root, full path "/", gets the text media type so it
                // matches the "mimetype" entry that WriteDocument writes.
                if (path == QLatin1String("/") && attribute.qualifiedName().endsWith(QLatin1String(":media-type")))
                    value = QLatin1String(kOdfTextMediaType);
                writer.writeAttribute(attribute.qualifiedName().toString(), value);
            }
        } else {
            if (reader.isEndElement())
                --depth;
            CopyXmlToken(reader, writer);
        }
    }
    // Malformed XML also gives an empty result, which WriteDocument reports as an unreadable
    // manifest.
    return reader.hasError() ? QByteArray() : out;
}

bool IsHeldByLibreOffice(const QString& path)
{
    const QFileInfo info(path);
    return QFileInfo::exists(info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + QLatin1Char('#'));
}
