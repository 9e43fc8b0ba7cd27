/*
 * Checks the SQLite files of the named administrations and the shared file after an unclean exit,
 * collecting translated lines in a RepairReport. CheckAndRepair picks the distinct, existing
 * administration folders, adds shared.sqlite, and passes each file to CheckFile. CheckFile
 * escalates step by step: integrity check, then REINDEX, then a rebuild into a ".new" file that
 * ReplaceDatabaseFile puts in place, with the name from DamagedFileName passed for the damaged
 * copy. damageFound marks any damage or missing file, and allRepaired turns false once a file
 * stays damaged, busy or missing.
 */
#include "data/repair.h"

#include "data/engine/filerepair.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The translated message with its "%s" and "%d" filled in, in order.
QString Fill(const QString& dutch, const QStringList& values)
{
    // Translates first and fills in afterwards, so the translated text must keep the same
    // placeholders in the same order.
    return FillPlaceholders(Translate(dutch), values);
}

// One database file: check, reindex, rebuild. Adds its lines to the report.
void CheckFile(const QString& file, const QString& shown, RepairReport* report)
{
    // Filled in by Open and IntegrityOk, and used in the messages below.
    QString reason;
    QString problems;
    {
        TRepairConnection c;
        if (c.Open(file, &reason)) {
            if (c.IntegrityOk(&problems)) {
                report->actions.append(Fill(NL("%s: in orde."), {shown}));
                return;
            }
            report->damageFound = true;
            report->actions.append(Fill(NL("%s is beschadigd (%s)."), {shown, problems}));
            // Damaged indexes are the common case; rebuilding them loses nothing.
            if (c.Reindex() && c.IntegrityOk(&problems)) {
                report->actions.append(Fill(NL("%s: de indexen zijn opnieuw opgebouwd; het bestand is weer in orde."), {shown}));
                return;
            }
        } else {
            // A file that cannot even be opened counts as damaged and goes straight to the
            // rebuild, whose own Open may then fail and be reported.
            report->damageFound = true;
            report->actions.append(Fill(NL("%s is beschadigd (%s)."), {shown, reason}));
        }
    }
    TRepairConnection source;
    const QDateTime now = QDateTime::currentDateTime();
    // One timestamp names both the kept copy and the rebuild target; DamagedFileName checks that
    // both names are free.
    const QString kept = DamagedFileName(file, now);
    const QString rebuilt = kept + QStringLiteral(".new");
    TRebuildResult rebuild;
    bool ok = source.Open(file, &reason);
    // The file is replaced only while no other program has it open: the exclusive lock is
    // taken before the first read and held until the connection closes.
    if (ok) {
        switch (source.LockExclusive(&reason)) {
        case TRepairConnection::Lock::Taken:
            break;
        // Another program holds the file, so nothing is touched; damageFound stays set from the
        // check above.
        case TRepairConnection::Lock::Busy:
            report->allRepaired = false;
            report->actions.append(Fill(NL("%s is in gebruik door een ander programma en werd niet hersteld."), {shown}));
            return;
        // The reason comes from LockExclusive and is reported by the failure branch below.
        case TRepairConnection::Lock::Failed:
            ok = false;
            break;
        }
    }
    ok = ok && source.RebuildInto(rebuilt, &rebuild, &reason);
    // Closing releases the exclusive lock and the file handle before the file is replaced.
    source.Close();
    ok = ok && ReplaceDatabaseFile(file, rebuilt, kept, &reason);
    if (!ok) {
        report->allRepaired = false;
        report->actions.append(Fill(NL("%s kon niet hersteld worden: %s"), {shown, reason}));
        // A partly written rebuild is left in place and pointed out to the user.
        if (QFileInfo::exists(rebuilt))
            report->actions.append(Fill(NL("Wat nog te lezen was, staat in %s."), {QFileInfo(rebuilt).fileName()}));
        return;
    }
    report->actions.append(Fill(NL("%s is opnieuw opgebouwd uit alle leesbare gegevens (%d rijen)."),
                                {shown, QString::number(rebuild.rows)}));
    for (const QString& table : rebuild.incompleteTables)
        report->actions.append(Fill(NL("Tabel %s: niet alle rijen konden gelezen worden."), {table}));
    for (const QString& index : rebuild.lostIndexes)
        report->actions.append(Fill(NL("Index %s kon niet opnieuw gemaakt worden."), {index}));
    report->actions.append(Fill(NL("Het beschadigde bestand is bewaard als %s."), {QFileInfo(kept).fileName()}));
}

} // namespace

QString DamagedFileName(const QString& file, const QDateTime& when)
{
    const QString base = file + QStringLiteral(".damaged-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    // The first candidate is the bare dated name. If it, or that name plus ".new", already exists,
    // "-2", "-3" and so on are tried until both names are free.
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + QStringLiteral(".new")); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

RepairReport CheckAndRepair(const QString& dataFolder, const QStringList& administrations,
                            const RepairProgress& progress)
{
    RepairReport report;
    QString data = dataFolder;
    // A trailing slash is added so that folder and file names can be joined directly.
    if (!data.endsWith(u'/'))
        data += u'/';
    QStringList seen;
    QList<QPair<QString, QString>> files;   // file, shown name
    for (const QString& raw : administrations) {
        const QString name = raw.trimmed();
        // Empty names, names containing a slash or starting with a dot, and repeats that differ
        // only in case are all skipped; the first spelling is kept.
        if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.')
            || seen.contains(name, Qt::CaseInsensitive))
            continue;
        seen.append(name);
        // A vanished administration folder is only noted; it sets neither damageFound nor
        // allRepaired.
        if (!QFileInfo(data + name).isDir()) {
            report.actions.append(Fill(NL("Administratie %s bestaat niet meer."), {name}));
            continue;
        }
        files.append({data + name + QStringLiteral("/admin.sqlite"), name + QStringLiteral("/admin.sqlite")});
    }
    // The shared database is always checked last, after every administration.
    files.append({data + QStringLiteral("shared.sqlite"), QStringLiteral("shared.sqlite")});
    for (const auto& [file, shown] : files) {
        if (progress)
            progress(Fill(NL("Controle van %s"), {shown}));
        // A missing file is reported as damage that was not repaired, and it is never created.
        if (!QFileInfo(file).isFile()) {
            report.damageFound = true;
            report.allRepaired = false;
            report.actions.append(Fill(NL("%s ontbreekt."), {shown}));
            continue;
        }
        CheckFile(file, shown, &report);
    }
    if (!report.damageFound)
        report.actions.append(Translate(NL("Niets te herstellen.")));
    return report;
}
