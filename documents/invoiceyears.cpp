/*
 * Moves an invoicing year between the live factuur and faclijn tables and a separate database
 * file, which is attached under one alias for each step. Hiding counts the year's rows and copies
 * them into fresh tables in the file. It then reattaches the file to compare the counts and zips
 * its folder; only after that does it delete the live rows, and any failure before the delete
 * removes the file. Restoring copies the columns both sides share back into the live tables and
 * removes the file after the commit. Lines belong to a year through their document's F_FACDATE.
 */
#include "documents/invoiceyears.h"

#include "data/engine/catalog.h"
#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace {

const QString kAlias = QStringLiteral("hiddenyear");
const QStringList kTables = {QStringLiteral("factuur"), QStringLiteral("faclijn")};

// administrationFolder must end with a separator, because the folder name is appended to it
// directly.
QString CleanUpFolder(const QString& administrationFolder)
{
    return administrationFolder + QStringLiteral("Clean-Up/");
}

QVariantList YearRange(int year)
{
    return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

const QString kInYear = QStringLiteral("F_FACDATE >= ? AND F_FACDATE <= ?");
// Lines have no date of their own: they belong to the year of the document FL_FNR points to. %1 is
// the schema that holds that factuur.
const QString kLinesOfYear =
    QStringLiteral("FL_FNR IN (SELECT F_ID FROM %1.factuur WHERE F_FACDATE >= ? AND F_FACDATE <= ?)");

bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

qint64 Count(TDatabase& db, const QString& sql, const QVariantList& binds, QString* error)
{
    const QVariant value = db.Scalar(sql, binds, error);
    // -1 marks a failed read; a real count is never negative, so callers test for a value below 0.
    return value.isValid() ? value.toLongLong() : -1;
}

// The columns both tables have, quoted, in the first table's order.
QString SharedColumns(TDatabase& db, const QString& table, const QString& otherSchema)
{
    // Column names are compared without regard to case.
    QStringList other;
    for (const TColumnInfo& column : TableColumnInfo(db, table, otherSchema))
        other.append(column.name.toLower());
    QStringList shared;
    for (const TColumnInfo& column : TableColumnInfo(db, table)) {
        if (other.contains(column.name.toLower()))
            shared.append(QuoteIdentifier(column.name));
    }
    return shared.join(QStringLiteral(", "));
}

// Attached for the length of one step.
class Attached
{
public:
    // Attaches the file under kAlias. The destructor detaches it on every return path, but only
    // when the attach succeeded.
    Attached(TDatabase& db, const QString& file, QString* error) : m_db(db)
    {
        m_ok = AttachDatabaseFile(db, file, kAlias, error);
    }
    ~Attached()
    {
        if (m_ok)
            DetachDatabaseFile(m_db, kAlias);
    }
    bool ok() const { return m_ok; }

private:
    TDatabase& m_db;
    bool m_ok = false;
};

bool WriteYearFile(TDatabase& db, int year, const QString& file, qint64 documents, qint64 lines, QString* error)
{
    {
        Attached attached(db, file, error);
        if (!attached.ok())
            return false;
        for (const QString& table : kTables) {
            QStringList columns;
            // Each column keeps the live table's name and declared type, plus PRIMARY KEY where
            // primaryKey is 1; no other constraint is copied.
            for (const TColumnInfo& column : TableColumnInfo(db, table))
                columns.append(QuoteIdentifier(column.name) + QLatin1Char(' ') + column.declaredType
                               + (column.primaryKey == 1 ? QStringLiteral(" PRIMARY KEY") : QString()));
            if (!db.Exec(QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(kAlias, table, columns.join(QStringLiteral(", "))), {},
                         error))
                return false;
        }
        if (!db.Transaction())
            return Fail(error, Translate(NL("Het jaar kon niet gekopieerd worden.")));
        // Both tables are filled in one transaction over the same year range. A failure rolls
        // back, leaving only empty tables, which the caller then removes with the file.
        const bool copied =
            db.Exec(QStringLiteral("INSERT INTO %1.factuur SELECT * FROM main.factuur WHERE ").arg(kAlias) + kInYear,
                    YearRange(year), error)
            && db.Exec(QStringLiteral("INSERT INTO %1.faclijn SELECT * FROM main.faclijn WHERE ").arg(kAlias)
                           + kLinesOfYear.arg(QStringLiteral("main")),
                       YearRange(year), error);
        if (!copied) {
            db.Rollback();
            return false;
        }
        if (!db.Commit())
            return Fail(error, Translate(NL("Het jaar kon niet gekopieerd worden.")));
    }
    // Read back from the file itself before anything live goes.
    Attached again(db, file, error);
    if (!again.ok())
        return false;
    // The block above has already ended the first attachment. These counts come from the file
    // itself and must equal the live counts taken before copying.
    const qint64 storedDocuments = Count(db, QStringLiteral("SELECT COUNT(*) FROM %1.factuur").arg(kAlias), {}, error);
    const qint64 storedLines = Count(db, QStringLiteral("SELECT COUNT(*) FROM %1.faclijn").arg(kAlias), {}, error);
    if (storedDocuments != documents || storedLines != lines)
        return Fail(error, Translate(NL("De kopie van het jaar is niet volledig; er is niets verwijderd.")));
    return true;
}

} // namespace

QList<InvoiceYear> InvoiceYears(TDatabase& db, const QString& administrationFolder)
{
    // The QMap keeps the years sorted. A year that is both live and in Clean-Up stays listed as
    // shown, because the live entry goes in first and is not replaced.
    QMap<int, InvoiceYear> years;
    TStatementCache::Lease statement =
        db.statements().Borrow(QStringLiteral("SELECT DISTINCT SUBSTR(F_FACDATE, 1, 4) FROM factuur WHERE F_FACDATE IS NOT NULL"));
    while (statement.ok() && statement->nextRow()) {
        // The first four characters of F_FACDATE; text that does not read as a positive number is
        // dropped.
        const int year = statement->column(0).toString().toInt();
        if (year > 0)
            years.insert(year, {year, false});
    }
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    const QDir cleanUp(CleanUpFolder(administrationFolder));
    for (const QString& name : cleanUp.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Only four-digit folders that hold the year file count as hidden.
        if (!fourDigits.match(name).hasMatch() || !QFile::exists(HiddenYearFile(administrationFolder, name.toInt())))
            continue;
        if (!years.contains(name.toInt()))
            years.insert(name.toInt(), {name.toInt(), true});
    }
    return years.values();
}

QString HiddenYearFile(const QString& administrationFolder, int year)
{
    return CleanUpFolder(administrationFolder) + QString::number(year) + QStringLiteral("/Factuur.sqlite");
}

bool HideInvoiceYear(TDatabase& db, int year, const YearMove& move, QString* error)
{
    if (year == move.currentYear)
        return Fail(error, Translate(NL("Huidig jaar kan niet verborgen worden!")));
    const QString file = HiddenYearFile(move.administrationFolder, year);
    if (QFile::exists(file))
        return Fail(error, FillPlaceholders(Translate(NL("Het jaar %s is al verborgen.")), {QString::number(year)}));
    // Progress is reported out of four: 0 before writing, 1 after the file, 2 after the zip, and 4
    // at the end. A false answer abandons the move.
    const auto step = [&](int done) { return !move.progress || move.progress(done, 4); };
    const qint64 documents = Count(db, QStringLiteral("SELECT COUNT(*) FROM factuur WHERE ") + kInYear, YearRange(year), error);
    const qint64 lines = Count(db, QStringLiteral("SELECT COUNT(*) FROM faclijn WHERE ") + kLinesOfYear.arg(QStringLiteral("main")),
                               YearRange(year), error);
    // A failed count stops before any folder or file is made.
    if (documents < 0 || lines < 0)
        return false;
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        return Fail(error, FillPlaceholders(Translate(NL("De map %s kan niet gemaakt worden.")), {folder}));
    // Removes the year file and its folder; rmdir leaves a folder that is not empty. An empty
    // reason falls back to the message already in *error.
    const auto abandon = [&](const QString& reason) {
        QFile::remove(file);
        QDir().rmdir(folder);
        return Fail(error, reason.isEmpty() && error ? *error : reason);
    };
    if (!step(0))
        return abandon(Translate(NL("Gestopt; er is niets verwijderd.")));
    QString reason;
    if (!WriteYearFile(db, year, file, documents, lines, &reason))
        return abandon(reason);
    if (!step(1))
        return abandon(Translate(NL("Gestopt; er is niets verwijderd.")));
    // backupFolder is created when missing, and the archive <year>.zip inside it holds the year's
    // folder.
    if (!QDir().mkpath(move.backupFolder)
        || !move.zip(move.backupFolder + QString::number(year) + QStringLiteral(".zip"), folder, &reason))
        return abandon(reason.isEmpty() ? Translate(NL("Het jaar kon niet gezipt worden; er is niets verwijderd.")) : reason);
    if (!step(2))
        return abandon(Translate(NL("Gestopt; er is niets verwijderd.")));
    // The copy is safe: the live rows go, together. A direct delete gives no number back.
    if (!db.Transaction())
        return abandon(Translate(NL("Het jaar kon niet verwijderd worden.")));
    // Lines go first because their subquery finds them through the documents' dates; deleting
    // factuur first would leave them unmatched.
    const bool deleted =
        db.Exec(QStringLiteral("DELETE FROM faclijn WHERE ") + kLinesOfYear.arg(QStringLiteral("main")), YearRange(year), &reason)
        && db.Exec(QStringLiteral("DELETE FROM factuur WHERE ") + kInYear, YearRange(year), &reason);
    // A failed delete or commit rolls back and keeps the live rows; the file is then removed, as
    // for any abandoned step.
    if (!deleted || !db.Commit()) {
        db.Rollback();
        return abandon(reason.isEmpty() ? Translate(NL("Het jaar kon niet verwijderd worden.")) : reason);
    }
    step(4);
    return true;
}

bool RestoreInvoiceYear(TDatabase& db, int year, const YearMove& move, QString* error)
{
    // Any live document dated in the year blocks the restore, so rows are never merged into a year
    // that is already present.
    const qint64 live = Count(db, QStringLiteral("SELECT COUNT(*) FROM factuur WHERE ") + kInYear, YearRange(year), error);
    if (live < 0)
        return false;
    if (live > 0) {
        return Fail(error, Translate(NL("Facturatie jaar")) + QLatin1Char(' ') + QString::number(year) + QLatin1Char(' ')
                               + Translate(NL("bestaat al in huidige database en kan niet teogevoegd worden!")));
    }
    const QString file = HiddenYearFile(move.administrationFolder, year);
    if (!QFile::exists(file))
        return Fail(error, FillPlaceholders(Translate(NL("Het bestand %s bestaat niet.")), {file}));
    {
        Attached attached(db, file, error);
        if (!attached.ok())
            return false;
        if (!db.Transaction())
            return Fail(error, Translate(NL("Het jaar kon niet teruggezet worden.")));
        bool ok = true;
        for (const QString& table : kTables) {
            // Only columns in both tables are copied, so live columns missing from the file take
            // their defaults. An empty column list counts as a failure.
            const QString columns = SharedColumns(db, table, kAlias);
            // ok short-circuits, so after a failure the other table is not copied, though progress
            // is still reported.
            ok = ok && !columns.isEmpty()
                 && db.Exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3.%1").arg(table, columns, kAlias), {},
                            error);
            if (move.progress)
                move.progress(table == kTables.first() ? 1 : 2, 3);
        }
        if (!ok || !db.Commit()) {
            db.Rollback();
            // Keeps a reason already in *error; otherwise gives the general message.
            return Fail(error, error && !error->isEmpty() ? *error : Translate(NL("Het jaar kon niet teruggezet worden.")));
        }
    }
    // Only after the commit: the year's file goes.
    QFile::remove(file);
    // rmdir removes the year's folder only when it is empty.
    QDir().rmdir(QFileInfo(file).absolutePath());
    if (move.progress)
        move.progress(3, 3);
    return true;
}
