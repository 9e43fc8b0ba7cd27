/*
 * Applies the one-time update that the program folder's update.ini describes to one
 * administration. ApplyAdministrationUpdate returns early unless an identifier is present, not yet
 * marked in admin.ini, safe as a folder name, and every block in the file is closed. It then
 * writes an archive of the administration before changing anything. Next it adds columns and
 * indexes to the Adressen and Products tables, builds card layouts through the caller's builder,
 * writes settings and copies report and word-processor templates. A failed step is collected in
 * result.failures without stopping the later ones, and the identifier is marked TRUE at the end,
 * so the update runs once.
 */
#include "shell/adminupdate.h"

#include "data/columnops.h"
#include "data/engine/catalog.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "data/tabletemplate.h"
#include "foundation/files.h"
#include "foundation/homefolder.h"
#include "foundation/pairfile.h"
#include "foundation/progress.h"
#include "foundation/records.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "shell/exitbackup.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// Used when REPPORTSUPDATEDATE is missing or not a dd-MM-yyyy date. Templates dated on or before
// the limit are not copied.
const QString kDefaultDateLimit = QStringLiteral("24-03-2000");

// The lines of a block: its first line (the rest of the marker line) is never one.
QStringList BlockLines(const QString& updateIni, const QString& name)
{
    // A section's text starts with whatever follows the marker on the marker's own line, so that
    // first piece is dropped. Blank lines then go and the rest are trimmed: the text "\n  a
    // \n\nb" splits into "", "  a  ", "", "b" and yields {"a", "b"}.
    QStringList lines = ReadSection(updateIni, name).split(QLatin1Char('\n'));
    if (!lines.isEmpty())
        lines.removeFirst();
    QStringList kept;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            kept.append(line.trimmed());
    return kept;
}

bool IsTrue(const QString& updateIni, const QString& key)
{
    // Only TRUE counts, in any case and with surrounding spaces ignored; every other value, empty
    // included, is false.
    return ReadPair(updateIni, key).trimmed().compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
}

// An identifier names folders and a settings key: letters, digits, "_", "-" and "." only.
bool IsSafeIdentifier(const QString& id)
{
    // The first character is a letter, digit or underscore, then up to 63 more that may also be
    // "." or "-", so 64 at most. A ".." anywhere is refused as well. "v2.1-beta" passes;
    // ".hidden", "a/b" and "a..b" do not.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,63}$"));
    return safe.match(id).hasMatch() && !id.contains(QStringLiteral(".."));
}

// Adds the block's columns to the table, each line that was added appended to its ".dat".
void AddColumns(const QString& folder, const QString& table, const QStringList& lines, ProgressRun* progress,
                QStringList* failures)
{
    // The table's definition lines are loaded once, appended to in memory, and saved at most once
    // after the loop.
    const QString datFile = folder + table + QStringLiteral(".dat");
    QStringList definitions = LoadTextLines(datFile);
    bool changed = false;
    for (const QString& line : lines) {
        FieldDefinition field;
        // An existing column or a refused name is skipped, as is a line that reads as none.
        if (ParseFieldDefinition(line, &field)
            && AddColumn(table, field.name, false, folder, field.dataType, field.size, field.kind)) {
            // Only lines whose column AddColumn actually created are appended, so a column that
            // already existed is not listed again.
            definitions.append(line);
            changed = true;
        }
        // Every line advances the progress, whether it was added or skipped.
        if (progress)
            progress->Step();
    }
    // The .dat is rewritten only when a column was added; a failed save is reported by the file's
    // path.
    if (changed && !SaveTextLines(datFile, definitions))
        failures->append(datFile);
}

// Builds the block's indexes ("iadr" + column position; an empty name is the primary key,
// which every table has). The first error ends the block.
void BuildIndexes(const QString& folder, const QString& table, const QStringList& lines, ProgressRun* progress,
                  QStringList* failures)
{
    // An empty block opens no database and reports nothing.
    if (lines.isEmpty())
        return;
    QString error;
    // One connection to the administration's own database serves the whole block.
    auto db = TDatabase::Open(folder + QStringLiteral("admin.sqlite"), QString(), &error);
    if (!db) {
        failures->append(table + QStringLiteral(": ") + error);
        return;
    }
    // The column list is read once; each index name is turned into a position in it through
    // IndexColumnOfName.
    const QList<TColumnInfo> columns = TableColumnInfo(*db, table);
    for (const QString& line : lines) {
        // The index name is the line's first field. An empty name stands for the primary key,
        // which needs no building, but still counts one progress step.
        const QString name = FieldOf(line, 1).trimmed();
        if (!name.isEmpty()) {
            const int position = IndexColumnOfName(name);
            // A position of 0 or less, one past the last column, and a failed CREATE INDEX are all
            // failures. The entry names the table and the index, plus the database error when
            // there is one, and the rest of the block is not built.
            if (position <= 0 || position >= columns.size()
                || !db->Exec(CreateIndexSql(table, name, {columns.at(position).name}), {}, &error)) {
                failures->append(table + QStringLiteral(" ") + name + (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
                return;
            }
        }
        if (progress)
            progress->Step();
    }
}

bool NewerThan(const QString& file, const QDate& limit)
{
    // A file whose date cannot be read is never newer. A file dated on the limit day is not newer
    // either; only a later day counts.
    const QDateTime changed = FileDate(file);
    return changed.isValid() && changed.date() > limit;
}

// Copies file and its same-named pictures into folder.
bool CopyWithPictures(const QString& file, const QString& folder)
{
    // QFile::copy does not overwrite, so a file of that name already in folder makes this copy
    // fail. Each copy is still attempted after an earlier one fails, and the result is false when
    // any of them failed.
    bool ok = QFile::copy(file, folder + QFileInfo(file).fileName());
    for (const char* picture : {".bmp", ".gif"}) {
        // A companion has the file's name with the extension swapped: "factuur.rep" brings
        // "factuur.bmp" and "factuur.gif" when they exist.
        const QString companion = StripExtension(file) + QLatin1String(picture);
        if (QFileInfo::exists(companion))
            ok = QFile::copy(companion, folder + QFileInfo(companion).fileName()) && ok;
    }
    return ok;
}

// Fills a fresh temporary folder beside target through fill and renames it to target when
// complete, so a kill never leaves a half-filled target that would pass for a finished one.
bool FillThenRename(const QString& target, const std::function<bool(const QString& folder)>& fill)
{
    // target ends in "/", which chopped(1) drops: ".../reports/v2/" is built in
    // ".../reports/v2.partial/". A leftover from an earlier interrupted run is removed first, so
    // fill always starts from an empty folder.
    const QString building = target.chopped(1) + QStringLiteral(".partial/");
    QDir(building).removeRecursively();
    if (!QDir().mkpath(building) || !fill(building)) {
        QDir(building).removeRecursively();
        return false;
    }
    // rename(2) gets both paths without their trailing slash. When it fails, the built folder is
    // removed and false is returned.
    if (std::rename(QFile::encodeName(building.chopped(1)).constData(),
                    QFile::encodeName(target.chopped(1)).constData()) != 0) {
        QDir(building).removeRecursively();
        return false;
    }
    return true;
}

// The report templates of reports_<id>/ newer than the limit, into reports/<id>/, and their
// lines in the main catalogue (added after the copy, each once).
bool CopyReports(const QString& id, const QDate& limit)
{
    const QString source = ProgramFolder() + QStringLiteral("reports_") + id + QLatin1Char('/');
    const QString target = ProgramFolder() + QStringLiteral("reports/") + id + QLatin1Char('/');
    // With no reports_<id>/ folder there is nothing to copy, and that is not a failure.
    if (!FolderExists(source))
        return true;
    const QStringList sourceLines = LoadTextLines(source + QStringLiteral("reports.dat"));
    // The templates are copied only when reports/<id>/ does not exist yet. A target left by an
    // earlier run is kept as it stands, and only the catalogue is brought up to date from it.
    if (!FolderExists(target)) {
        const bool copied = FillThenRename(target, [&](const QString& folder) {
            for (const QString& line : sourceLines) {
                if (line.isEmpty())
                    continue;
                // Catalogue lines are stored shifted; UnshiftText gives the plain line, whose
                // first field is the report's name without ".rep".
                const QString report = source + FieldOf(UnshiftText(line), 1).trimmed() + QStringLiteral(".rep");
                // Missing reports and reports not newer than the limit are skipped. Only a failed
                // copy stops the fill, and FillThenRename then removes the partial folder.
                if (QFileInfo(report).isFile() && NewerThan(report, limit) && !CopyWithPictures(report, folder))
                    return false;
            }
            return true;
        });
        if (!copied)
            return false;
    }
    // The catalogue names what the target holds; a line already there is not added again.
    const QString catalogue = ProgramFolder() + QStringLiteral("reports/reports.dat");
    QStringList lines = LoadTextLines(catalogue);
    QStringList known;
    // Entries are compared lower-cased, so "v2/Factuur" and "v2/factuur" count as one.
    for (const QString& line : lines)
        known.append(FieldOf(UnshiftText(line), 1).trimmed().toLower());
    bool changed = false;
    for (const QString& line : sourceLines) {
        if (line.isEmpty())
            continue;
        const QString plain = UnshiftText(line);
        const QString report = FieldOf(plain, 1).trimmed();
        // Only reports that are actually in the target folder get a catalogue line, so skipped or
        // older ones stay out.
        if (!QFileInfo(target + report + QStringLiteral(".rep")).isFile())
            continue;
        // The entry is the identifier, a slash and the report's base name, e.g. "v2/Factuur". It
        // is written into field 1 of the source line, and the line is shifted back before it is
        // stored.
        const QString entry = id + QLatin1Char('/') + FileBaseName(report);
        if (known.contains(entry.toLower()))
            continue;
        lines.append(ShiftText(SetFieldOf(plain, 1, entry)));
        // Added to the known entries at once, so a source that lists the same report twice adds
        // one line.
        known.append(entry.toLower());
        changed = true;
    }
    // Saved only when a line was added; with nothing new the result is true without writing.
    return !changed || SaveTextLines(catalogue, lines);
}

// The word-processor templates of docsource_<id>/ and its sub-folders newer than the limit,
// all into docsource/<id>/.
bool CopyWordDocuments(const QString& id, const QDate& limit)
{
    const QString source = ProgramFolder() + QStringLiteral("docsource_") + id + QLatin1Char('/');
    const QString target = ProgramFolder() + QStringLiteral("docsource/") + id + QLatin1Char('/');
    // Both a missing source and an existing target return true: word-processor templates are
    // copied only into a docsource/<id>/ that does not exist yet.
    if (!FolderExists(source) || FolderExists(target))
        return true;
    return FillThenRename(target, [&](const QString& folder) {
        // Sub-folders are walked, but every file found lands directly in the one target folder,
        // without its sub-folder path.
        QDirIterator it(source, {QStringLiteral("*.ott"), QStringLiteral("*.odt"), QStringLiteral("*.dot")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (NewerThan(file, limit) && !CopyWithPictures(file, folder))
                return false;
        }
        return true;
    });
}

void WriteSettings(const QString& file, const QStringList& lines)
{
    // Field 1, trimmed, is the setting's key and field 2, as it stands, its value; the lines are
    // written in block order, so a key listed twice keeps its last value.
    for (const QString& line : lines)
        WriteSetting(file, FieldOf(line, 1).trimmed(), FieldOf(line, 2));
}

} // namespace

AdministrationUpdateResult ApplyAdministrationUpdate(const QString& folderPath, const QString& name,
                                                     const AdministrationUpdateOptions& options)
{
    AdministrationUpdateResult result;
    const QString folder = NormaliseFolder(folderPath);
    const QString updateIni = ProgramFolder() + QStringLiteral("update.ini");
    // No update.ini means nothing to apply; applied stays false and nothing is told.
    if (!QFileInfo(updateIni).isFile())
        return result;
    const QString id = ReadPair(updateIni, QStringLiteral("UPDATEID")).trimmed();
    if (id.isEmpty())
        return result;
    const QString adminIni = folder + QStringLiteral("admin.ini");
    // The administration already carries this identifier's mark, so the update ran before.
    if (ReadSetting(adminIni, id).compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0)
        return result;
    // The identifier is checked only after the mark test, so an administration already marked
    // never reports it. An unsafe one is told and nothing is applied or marked.
    if (!IsSafeIdentifier(id)) {
        SendMessage(options.messages, FillPlaceholders(Translate(NL("Ongeldige update: %s")), {id}));
        return result;
    }
    // Every block must end; a cut-off file is not half applied.
    const QString text = LoadTextLines(updateIni).join(QLatin1Char('\n'));
    // A block start is a line beginning with a bracketed name other than END, and each needs its
    // own [END] line. A file with [CONTACTFIELDS] … [END] and then [SETMAINSETTINGS] cut off
    // before its [END] counts 2 opened and 1 closed, and the update is refused.
    const int opened = int(text.count(QRegularExpression(QStringLiteral("^\\[(?!END\\])[^\\]]+\\]"),
                                                           QRegularExpression::MultilineOption)));
    const int closed = int(text.count(QRegularExpression(QStringLiteral("^\\[END\\]"), QRegularExpression::MultilineOption)));
    if (opened != closed) {
        SendMessage(options.messages, FillPlaceholders(Translate(NL("Ongeldige update: %s")), {updateIni}));
        return result;
    }

    // The administration being updated is archived first; without that archive, no update.
    ExitBackupOptions backup = ExitBackupOptionsFromSettings(QStringLiteral("update_"));
    backup.showProgress = options.showProgress;
    backup.messages = options.messages;
    // An empty result means no archive was written. The function returns with applied false and no
    // mark, so the next opening tries again.
    if (BackupOneAdministration(name, backup).isEmpty())
        return result;

    // A missing or unreadable date falls back to kDefaultDateLimit.
    QDate limit = QDate::fromString(ReadPair(updateIni, QStringLiteral("REPPORTSUPDATEDATE")).trimmed(),
                                    QStringLiteral("dd-MM-yyyy"));
    if (!limit.isValid())
        limit = QDate::fromString(kDefaultDateLimit, QStringLiteral("dd-MM-yyyy"));
    // The progress window is created only when asked for; its scale runs from 0 to 100.
    std::unique_ptr<ProgressRun> progress;
    if (options.showProgress)
        progress = std::make_unique<ProgressRun>(NL("Update"), 100);
    // Moves the bar to the fixed checkpoints 3, 20, 50, 60, 70, 80 and 100; AddColumns and
    // BuildIndexes also Step it between them.
    const auto at = [&](int position) {
        if (progress)
            progress->SetPosition(position);
    };

    at(3);
    // The two field lists are copied from install/ only when the administration lacks them; an
    // existing list is kept.
    for (const char* list : {"C_P_NAME.fld", "C_P_SPRICE.fld"}) {
        const QString file = folder + QLatin1String(list);
        if (!QFileInfo::exists(file))
            CopyFileIfExists(ProgramFolder() + QStringLiteral("install/") + QLatin1String(list), file);
    }
    AddColumns(folder, QStringLiteral("Adressen"), BlockLines(updateIni, QStringLiteral("CONTACTFIELDS")), progress.get(),
               &result.failures);
    BuildIndexes(folder, QStringLiteral("Adressen"), BlockLines(updateIni, QStringLiteral("CONTACTINDEX")), progress.get(),
                 &result.failures);
    at(20);
    AddColumns(folder, QStringLiteral("Products"), BlockLines(updateIni, QStringLiteral("PRODUCTTFIELDS")), progress.get(),
               &result.failures);
    BuildIndexes(folder, QStringLiteral("Products"), BlockLines(updateIni, QStringLiteral("PRODUCTINDEX")), progress.get(),
                 &result.failures);
    at(50);
    // A width of 800 or less appends "8" to the template name, e.g. "standaard.pb8" instead of
    // "standaard.pb".
    const QString suffix = options.screenWidth > 800 ? QString() : QStringLiteral("8");
    const struct
    {
        const char* key;
        const char* templateFile;
        const char* table;
        int module;
    } layouts[] = {{"UPDATE_SCREEN_PRODUCTS", "standaard.pb", "Products", 6},
                   {"UPDATE_SCREEN_CONTACTS", "standaard.cb", "Adressen", 1}};
    for (const auto& layout : layouts) {
        // Nothing is built when the caller gave no builder, or when the layout's key is not TRUE.
        if (!options.buildScreen || !IsTrue(updateIni, QString::fromLatin1(layout.key)))
            continue;
        ScreenBuildRequest request;
        request.templateFile = ProgramFolder() + QStringLiteral("datadefs/") + QLatin1String(layout.templateFile) + suffix;
        request.tableName = QString::fromLatin1(layout.table);
        request.screenName = QStringLiteral("New");
        request.module = layout.module;
        request.administrationFolder = folder;
        request.administrationName = name;
        QString error;
        // A failed build is reported as the table name, " New: " and the builder's error, and the
        // next layout is still tried.
        if (!options.buildScreen(request, &error))
            result.failures.append(request.tableName + QStringLiteral(" New: ") + error);
    }
    at(60);
    // SETMAINSETTINGS goes to OvraIni(), SETADMINSETTINGS to this administration's own admin.ini.
    WriteSettings(OvraIni(), BlockLines(updateIni, QStringLiteral("SETMAINSETTINGS")));
    at(70);
    WriteSettings(adminIni, BlockLines(updateIni, QStringLiteral("SETADMINSETTINGS")));
    at(80);
    // A failed copy is reported by its target folder, e.g. "reports/v2".
    if (IsTrue(updateIni, QStringLiteral("COPYREPPORTS")) && !CopyReports(id, limit))
        result.failures.append(QStringLiteral("reports/") + id);
    if (IsTrue(updateIni, QStringLiteral("COPYWORDDOCS")) && !CopyWordDocuments(id, limit))
        result.failures.append(QStringLiteral("docsource/") + id);
    at(100);
    // With a progress window, the full bar stays on screen for half a second before it closes.
    if (progress)
        QThread::msleep(500);
    // The window is closed before the failure message is sent.
    progress.reset();
    // Marked even when steps failed: they are told once, not at every opening.
    WriteSetting(adminIni, id, QStringLiteral("TRUE"));
    // applied is true from here on even when failures were collected.
    result.applied = true;
    // All failures are told together in one message, joined with commas.
    if (!result.failures.isEmpty())
        SendMessage(options.messages, FillPlaceholders(Translate(NL("Update: deze stappen zijn mislukt: %s")),
                                                       {result.failures.join(QStringLiteral(", "))}));
    return result;
}
