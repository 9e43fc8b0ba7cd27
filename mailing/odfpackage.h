#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <utility>

// An OpenDocument text package (".ott" template or ".odt" document) read into memory with
// libzip, and written back as a text document. Reading refuses what is no ODF text, a damaged
// archive, entries whose names leave the package's folder and packages over
// kOdfUnpackedLimit unpacked, each with a message naming the file.

constexpr quint64 kOdfUnpackedLimit = 100ull * 1024 * 1024;

inline constexpr char kOdfTextMediaType[] = "application/vnd.oasis.opendocument.text";
inline constexpr char kOdfTextTemplateMediaType[] = "application/vnd.oasis.opendocument.text-template";

// What an entry is written from: bytes, or a file on disk (a large part written as it grew).
struct TOdfPart
{
    QByteArray data;
    QString file;
};

class TOdfPackage
{
public:
    // False with a translated reason naming the file.
    bool Read(const QString& path, QString* error);

    bool HasEntry(const QString& name) const;
    QByteArray Entry(const QString& name) const;
    QStringList EntryNames() const;
    QString MediaType() const { return m_mediaType; }
    bool IsTemplate() const { return m_mediaType == QLatin1String(kOdfTextTemplateMediaType); }

    // Writes the package to path as an ODF text document: "mimetype" first and stored with the
    // text media type, the manifest saying the same, no thumbnail (it would show the
    // template), the entries of `replaced` in place of the package's own. An existing file at
    // path is replaced only once the new package is complete. False with the reason.
    bool WriteDocument(const QString& path, const QMap<QString, TOdfPart>& replaced, QString* error) const;

private:
    struct Item
    {
        QString name;
        QByteArray data;
    };
    QList<Item> m_items;
    QString m_mediaType;
};

// Writes an ODF package: "mimetype" first and stored with mediaType, then the parts in order
// (pictures stored, the rest compressed). An existing file at path is replaced only once the
// new package is complete. False with the reason.
bool WriteOdfPackage(const QString& path, const QByteArray& mediaType, const QList<std::pair<QString, TOdfPart>>& parts,
                     QString* error);

// The manifest of a document made from the template: the package's media type the text
// document's, entries of removed parts (thumbnails) left out. Empty when it cannot be read.
QByteArray DocumentManifest(const QByteArray& manifest);

// Whether LibreOffice holds the file open: its lock file ".~lock.<name>#" beside it.
bool IsHeldByLibreOffice(const QString& path);
