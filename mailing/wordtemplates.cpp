/*
 * Keeps the merge templates of docsource/: lists them by base name, makes a new .ott by copying
 * leeg.ott, and strips field bookmarks out of a template's package. Listing and creating both
 * leave out the combined document and the empty template through IsOwnFile. Bookmark removal reads
 * the whole package and rewrites only content.xml and styles.xml, keeping every bookmark that
 * FieldOfBookmark does not recognise. Every other entry is written back unchanged under the
 * package's own media type.
 */
#include "mailing/wordtemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "mailing/odfpackage.h"
#include "mailing/odfxml.h"
#include "mailing/wordfields.h"
#include "mailing/wordmerge.h"

namespace {

// The match ignores case, so "SAMENGEVOEGD" or "Leeg" are left out of the list and refused as new
// names too.
bool IsOwnFile(const QString& baseName)
{
    return baseName.compare(QLatin1String("Samengevoegd"), Qt::CaseInsensitive) == 0
        || baseName.compare(QLatin1String("leeg"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QStringList WordTemplateNames(const QString& programFolder)
{
    QStringList names;
    const QFileInfoList files = QDir(WordTemplateFolder(programFolder))
                                    .entryInfoList({QStringLiteral("*.ott"), QStringLiteral("*.odt")}, QDir::Files,
                                                   QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        const QString name = file.completeBaseName();
        // completeBaseName drops the extension, so a template present as both brief.ott and
        // brief.odt is listed once.
        if (!IsOwnFile(name) && !names.contains(name))
            names.append(name);
    }
    return names;
}

QString CreateWordTemplate(const QString& programFolder, const QString& name, QString* error)
{
    const QString trimmed = name.trimmed();
    // A slash, a backslash or a leading dot would make the name a path or a hidden file rather
    // than a plain name in docsource/, so these are refused before any path is built.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('\\'))
        || trimmed.startsWith(QLatin1Char('.')) || IsOwnFile(trimmed)) {
        *error = FillPlaceholders(Translate(NL("%s is geen geldige naam voor een sjabloon")), {trimmed});
        return {};
    }
    const QString folder = WordTemplateFolder(programFolder);
    const QString target = folder + trimmed + QStringLiteral(".ott");
    // Either extension counts as taken: a new brief.ott beside an existing brief.odt would be the
    // file ResolveWordTemplate picks for "brief".
    if (QFileInfo::exists(target) || QFileInfo::exists(folder + trimmed + QStringLiteral(".odt"))) {
        *error = FillPlaceholders(Translate(NL("Er bestaat al een sjabloon %s")), {trimmed});
        return {};
    }
    const QString empty = folder + QStringLiteral("leeg.ott");
    if (!QFile::copy(empty, target)) {
        *error = FillPlaceholders(Translate(NL("%s kan niet geschreven worden: %s")),
                                  {QDir::toNativeSeparators(target), Translate(NL("leeg.ott ontbreekt"))});
        return {};
    }
    // A copy of a read-only shipped file stays writable for the user.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}

bool RemoveFieldBookmarks(const QString& templatePath, QString* error)
{
    if (IsHeldByLibreOffice(templatePath)) {
        *error = FillPlaceholders(Translate(NL("%s is geopend in LibreOffice: sla het op en sluit het eerst.")),
                                  {QFileInfo(templatePath).fileName()});
        return false;
    }
    TOdfPackage package;
    if (!package.Read(templatePath, error))
        return false;
    const auto isField = [](const QString& name) { return FieldOfBookmark(name).source != TBookmarkSource::None; };
    QList<std::pair<QString, TOdfPart>> parts;
    for (const QString& entry : package.EntryNames()) {
        // mimetype is not copied as a part, because the media type goes to WriteOdfPackage as its
        // own argument; folder entries carry no data.
        if (entry == QLatin1String("mimetype") || entry.endsWith(QLatin1Char('/')))
            continue;
        QByteArray data = package.Entry(entry);
        if (entry == QLatin1String("content.xml") || entry == QLatin1String("styles.xml")) {
            QByteArray cleaned;
            if (!RemoveBookmarks(data, isField, &cleaned, error))
                return false;
            data = cleaned;
        }
        // Parts keep the package's entry order; only the two XML parts differ from what was read.
        parts.append({entry, {data, {}}});
    }
    return WriteOdfPackage(templatePath, package.MediaType().toUtf8(), parts, error);
}
