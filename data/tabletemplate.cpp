/*
 * Reads and writes the bar-separated column definitions of a table (its .dat file and the table
 * templates) and creates SQLite tables from them. A template holds a first line that is skipped,
 * then column lines, an [INDEXES] section and a [CONTROLS] section. CreateTableFromTemplate checks
 * the names and creates the table, its indexes and, for modules 1 and 6, a first row inside one
 * savepoint; only then does it copy the list files and write the .dat file. An administration's
 * fixed tables are defined in code and go through CreateTableIfMissing. Nested savepoints take
 * distinct names from one depth counter.
 */
#include "data/tabletemplate.h"

#include "data/engine/engine_statement.h"
#include "data/engine/sqlcondition.h"
#include "data/engine/schema.h"
#include "documents/statementbooking.h"
#include "foundation/files.h"
#include "foundation/records.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

QString FieldDefinition::Line() const
{
    // Writes the five fields in the order ParseFieldDefinition reads them, each followed by a bar.
    // For example, name "Price", dataType 2, size 0, protected, kind 0 gives "Price|2|0|TRUE|0|".
    return QStringLiteral("%1|%2|%3|%4|%5|")
        .arg(name)
        .arg(dataType)
        .arg(size)
        .arg(isProtected ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
        .arg(kind);
}

bool ParseFieldDefinition(const QString& line, FieldDefinition* out)
{
    // A line needs at least two separators before it is read at all. After that only the name and
    // a numeric type are required; a size or kind that is not a number becomes 0 through toInt.
    if (line.trimmed().isEmpty() || SeparatorCount(line) < 2)
        return false;
    FieldDefinition def;
    def.name = FieldOf(line, 1).trimmed();
    bool typeOk = false;
    def.dataType = FieldOf(line, 2).trimmed().toInt(&typeOk);
    def.size = FieldOf(line, 3).trimmed().toInt();
    def.isProtected = EvalBool(FieldOf(line, 4).trimmed());
    def.kind = FieldOf(line, 5).trimmed().toInt();
    if (def.kind == 106)
        def.kind = 11;   // older files stored dates as 106
    // Checked only after every field is read, and *out is written only on success, so a rejected
    // line leaves the caller's value untouched.
    if (def.name.isEmpty() || !typeOk)
        return false;
    *out = def;
    return true;
}

// Lines that do not parse are skipped rather than failing the load. *ok only reports whether the
// file could be read, so a readable file with no valid line gives an empty list with ok true.
QList<FieldDefinition> LoadFieldDefinitions(const QString& file, bool* ok)
{
    QList<FieldDefinition> result;
    bool read = false;
    const QStringList lines = LoadTextLines(file, &read);
    for (const QString& line : lines) {
        FieldDefinition def;
        if (ParseFieldDefinition(line, &def))
            result.append(def);
    }
    if (ok)
        *ok = read;
    return result;
}

// Writes one Line() per field in list order, the form ParseFieldDefinition reads back.
bool SaveFieldDefinitions(const QString& file, const QList<FieldDefinition>& fields)
{
    QStringList lines;
    for (const FieldDefinition& def : fields)
        lines.append(def.Line());
    return SaveTextLines(file, lines);
}

bool ReadTableTemplate(const QString& file, TableTemplate* out, QString* error)
{
    bool ok = false;
    const QStringList lines = LoadTextLines(FindFileCaseInsensitive(file), &ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(file);
        return false;
    }
    TableTemplate result;
    enum { Columns, Indexes, Controls } section = Columns;
    // Starts at 1 because the template's first line belongs to no section.
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const QString bare = line.trimmed();
        // Sections only move forward. [INDEXES] is recognised only while the columns are being
        // read, and [CONTROLS] from either earlier section. A repeated marker, or [INDEXES] after
        // [CONTROLS], is handled as an ordinary line of the current section.
        if (bare.compare(u"[INDEXES]", Qt::CaseInsensitive) == 0 && section == Columns) {
            section = Indexes;
            continue;
        }
        if (bare.compare(u"[CONTROLS]", Qt::CaseInsensitive) == 0 && section != Controls) {
            section = Controls;
            continue;
        }
        // Blank lines are dropped in every section, controls included.
        if (bare.isEmpty())
            continue;
        switch (section) {
        case Columns: {
            FieldDefinition def;
            if (ParseFieldDefinition(line, &def))
                result.fields.append(def);
            break;
        }
        case Indexes: {
            TemplateIndex index;
            // An index line reads name|field;field. An index with an empty name marks the primary
            // key (see PrimaryFields), so "|ID|" keys the table on ID; an index that lists no
            // fields is dropped.
            index.name = FieldOf(line, 1).trimmed();
            for (const QString& f : FieldOf(line, 2).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                index.fields.append(f.trimmed());
            if (!index.fields.isEmpty())
                result.indexes.append(index);
            break;
        }
        case Controls:
            // Control lines are kept exactly as written, neither trimmed nor parsed.
            result.controls.append(line);
            break;
        }
    }
    // A template with no valid column fails even when it has indexes or controls.
    if (result.fields.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 defines no columns").arg(file);
        return false;
    }
    *out = result;
    return true;
}

namespace {

// Finds a column by name with case ignored; with duplicate names the first one wins. The pointer
// points into the list and stays valid only while that list is unchanged.
const FieldDefinition* FindField(const QList<FieldDefinition>& fields, const QString& name)
{
    for (const FieldDefinition& def : fields)
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

bool IsTextType(int dataType)
{
    return dataType == dtText || dataType == dtMemo;
}

// Runs one statement. On failure the error text ends with the SQL in brackets, so the message
// shows which statement failed.
bool Run(QSqlDatabase db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']');
    return false;
}

// A savepoint works both inside and outside the caller's transaction.
class Savepoint
{
public:
    // The name comes from the depth counter: the outermost savepoint is create_tables_1 and one
    // opened inside it is create_tables_2, so nested savepoints never share a name.
    Savepoint(QSqlDatabase db, QString* error) : m_db(db), m_name(QStringLiteral("create_tables_%1").arg(++s_depth))
    {
        m_open = Run(m_db, QStringLiteral("SAVEPOINT ") + m_name, error);
    }
    // Destroyed while still open, it rolls back to its savepoint and then releases it, so every
    // early return discards all that was done since it opened. The depth is lowered even when
    // opening failed, matching the constructor's increment.
    ~Savepoint()
    {
        if (m_open) {
            Run(m_db, QStringLiteral("ROLLBACK TO ") + m_name, nullptr);
            Run(m_db, QStringLiteral("RELEASE ") + m_name, nullptr);
        }
        --s_depth;
    }
    bool IsOpen() const { return m_open; }
    bool Release(QString* error)
    {
        // Marked closed before RELEASE runs, so the destructor never rolls back after a release,
        // even one that failed.
        m_open = false;
        return Run(m_db, QStringLiteral("RELEASE ") + m_name, error);
    }

private:
    // Raised by every constructor and lowered by every destructor, so it counts the savepoints
    // alive at that moment; scoped use keeps the names in stack order.
    static inline int s_depth = 0;
    QSqlDatabase m_db;
    QString m_name;
    bool m_open = false;
};

// Names are checked before any SQL is built because they are placed in the statements as quoted
// text, not bound. Each column's type must also be one IsKnownDataType accepts.
bool CheckNames(const QString& tableName, const QList<FieldDefinition>& fields, QString* error)
{
    if (!IsValidColumnName(tableName)) {
        if (error)
            *error = QStringLiteral("invalid table name %1").arg(tableName);
        return false;
    }
    for (const FieldDefinition& def : fields) {
        if (!IsValidColumnName(def.name) || !IsKnownDataType(def.dataType)) {
            if (error)
                *error = QStringLiteral("invalid column %1").arg(def.Line());
            return false;
        }
    }
    return true;
}

QString ProfileText(const QSqlRecord& profile, const QString& column)
{
    const int i = profile.indexOf(column);
    // A column the profile lacks gives empty text, not an invalid value.
    return i < 0 ? QString() : profile.value(i).toString().trimmed();
}

// The first contact carries the user's own company data; its display name follows the
// composition every later post applies.
QList<QPair<QString, QVariant>> FirstContactValues(const NewTableContext& context)
{
    const QSqlRecord& p = context.profile;
    const QString company = ProfileText(p, QStringLiteral("company"));
    const QString name = ProfileText(p, QStringLiteral("Name"));
    // ComName is the company followed by the name: "North" and "Smith" give "North Smith". With no
    // company it is just the name, and it is cut to 99 characters below.
    const QString comName = company.isEmpty() ? name : QString(company + QLatin1Char(' ') + name).trimmed();
    return {
        {QStringLiteral("Name"), name},
        {QStringLiteral("COMPANY"), company},
        {QStringLiteral("ComName"), comName.left(99)},
        {QStringLiteral("Zip"), ProfileText(p, QStringLiteral("Zip"))},
        {QStringLiteral("Address"), ProfileText(p, QStringLiteral("Address"))},
        {QStringLiteral("Place"), ProfileText(p, QStringLiteral("Place"))},
        {QStringLiteral("Telephone private"), ProfileText(p, QStringLiteral("Telephone Private"))},
        {QStringLiteral("Telephone Office"), ProfileText(p, QStringLiteral("Telephone office"))},
        {QStringLiteral("fax"), ProfileText(p, QStringLiteral("Fax"))},
        {QStringLiteral("Gsm"), ProfileText(p, QStringLiteral("Gsm"))},
        {QStringLiteral("Emailaddress"), ProfileText(p, QStringLiteral("Email"))},
        {QStringLiteral("Website"), ProfileText(p, QStringLiteral("Website"))},
        {QStringLiteral("vatNumber"), ProfileText(p, QStringLiteral("vatnr"))},
        {QStringLiteral("AccountNr"), ProfileText(p, QStringLiteral("Accountnr"))},
        {QStringLiteral("CreatingDate"), QDate::currentDate().toString(Qt::ISODate)},
    };
}

bool InsertFirstRecord(int module, const QString& tableName, const QList<FieldDefinition>& fields,
                       QSqlDatabase db, const NewTableContext& context, QString* error)
{
    QList<QPair<QString, QVariant>> wanted;
    // Module 1 takes the contact values from the profile. Every other module, and only module 6
    // reaches this call, gets a creation date and the main currency.
    if (module == 1) {
        wanted = FirstContactValues(context);
    } else {
        wanted = {{QStringLiteral("P_CREATINGDATE"), QDate::currentDate().toString(Qt::ISODate)},
                  {QStringLiteral("P_CURRENCY"), context.mainCurrency}};
    }
    // LISTS and INLIST are added for every module; like every wanted pair, each is used only when
    // the template has that column.
    wanted.append({QStringLiteral("LISTS"), QStringLiteral("0")});
    wanted.append({QStringLiteral("INLIST"), 0});

    // The first column always receives 1, whatever its name. A wanted value that names the first
    // column is skipped, so it cannot replace that 1.
    QStringList columns{QuoteIdentifier(fields.first().name)};
    QVariantList values{1};
    for (const auto& [name, value] : wanted) {
        const FieldDefinition* def = FindField(fields, name);
        if (!def || def == &fields.first())
            continue;
        QVariant v = value;
        // Text values are cut to the declared size: a size of 5 turns "ABCDEFG" into "ABCDE". A
        // size of 0 or less, and memo columns, are not cut.
        if (def->dataType == dtText && def->size > 0)
            v = v.toString().left(def->size);
        columns.append(QuoteIdentifier(def->name));
        values.append(v);
    }
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks.append(QStringLiteral("?"));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(QuoteIdentifier(tableName), columns.join(u','), marks.join(u',')));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// For each column, the list file named after it with ".fld" is copied from the install folder
// unless the administration already has one. A kind 13 column with no such file gets a copy of
// leeg.txt under that name. Copy failures are not reported.
void CopyListFiles(const QList<FieldDefinition>& fields, const QString& installFolder,
                   const QString& administrationFolder)
{
    for (const FieldDefinition& def : fields) {
        const QString target = administrationFolder + def.name + QStringLiteral(".fld");
        if (QFile::exists(target))
            continue;
        const QString source = FindFileCaseInsensitive(installFolder + def.name + QStringLiteral(".fld"));
        if (QFile::exists(source))
            CopyFileIfExists(source, target);
        else if (def.kind == 13)
            CopyFileIfExists(installFolder + QStringLiteral("leeg.txt"), target);
    }
}

} // namespace

// With exactly one primary field, that column gets NOT NULL PRIMARY KEY inline. With several, a
// table-level PRIMARY KEY clause is appended, and with none the table has no key. Names are
// compared with case ignored.
QString CreateTableSql(const QString& tableName, const QList<FieldDefinition>& fields,
                       const QStringList& primaryFields, const QStringList& defaults)
{
    const bool inlinePrimary = primaryFields.size() == 1;
    QStringList columns;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDefinition& def = fields.at(i);
        QString column = QuoteIdentifier(def.name) + QLatin1Char(' ') + DeclaredTypeOf(def.dataType, def.size);
        // defaults line up with fields by position and may be shorter. An empty entry adds
        // nothing, and the text is inserted as SQL, as in the parenthesised date and time
        // expressions of the Log table.
        if (i < defaults.size() && !defaults.at(i).isEmpty())
            column += QStringLiteral(" DEFAULT ") + defaults.at(i);
        if (inlinePrimary && def.name.compare(primaryFields.first(), Qt::CaseInsensitive) == 0)
            column += QStringLiteral(" NOT NULL PRIMARY KEY");
        columns.append(column);
    }
    if (primaryFields.size() > 1) {
        QStringList keys;
        for (const QString& f : primaryFields)
            keys.append(QuoteIdentifier(f));
        columns.append(QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(u',')));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteIdentifier(tableName), columns.join(QStringLiteral(", ")));
}

// The index is named table_index, so indexes with the same name on different tables do not clash
// in the database. With caseInsensitive every key goes through TextOrder instead of plain quoting.
QString CreateIndexSql(const QString& tableName, const QString& indexName, const QStringList& fields,
                       bool caseInsensitive)
{
    QStringList keys;
    for (const QString& f : fields)
        keys.append(caseInsensitive ? TextOrder(f) : QuoteIdentifier(f));
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
        .arg(QuoteIdentifier(tableName + QLatin1Char('_') + indexName), QuoteIdentifier(tableName),
             keys.join(u','));
}

namespace {

bool CreateIndexes(QSqlDatabase db, const QString& tableName, const QList<FieldDefinition>& fields,
                   const QList<TemplateIndex>& indexes, QString* error)
{
    for (const TemplateIndex& index : indexes) {
        // An index with an empty name is the primary key, which CreateTableSql already declared,
        // so it is skipped here.
        if (index.name.isEmpty())
            continue;
        if (!IsValidColumnName(index.name)) {
            if (error)
                *error = QStringLiteral("invalid index name %1").arg(index.name);
            return false;
        }
        bool text = false;
        for (const QString& f : index.fields) {
            const FieldDefinition* def = FindField(fields, f);
            if (!def) {
                if (error)
                    *error = QStringLiteral("index %1 names the unknown column %2").arg(index.name, f);
                return false;
            }
            // One text or memo column is enough to make the whole index case-insensitive; all of
            // its keys then go through TextOrder.
            text = text || IsTextType(def->dataType);
        }
        // Numbers and dates keep their natural order, so the planner can use the index for
        // plain comparisons on them.
        if (!Run(db, CreateIndexSql(tableName, index.name, index.fields, text), error))
            return false;
    }
    return true;
}

// The first index with an empty name gives the primary key fields; when there is none, the table
// gets no key.
QStringList PrimaryFields(const QList<TemplateIndex>& indexes)
{
    for (const TemplateIndex& index : indexes)
        if (index.name.isEmpty())
            return index.fields;
    return {};
}

} // namespace

bool CreateTableFromTemplate(int module, const QString& templateFile, const QString& tableName,
                             const QString& administrationFolder, QSqlDatabase db,
                             const NewTableContext& context, QString* error)
{
    // An existing table is left as it is: no template is read, no list files are copied and no
    // .dat file is written.
    if (TableExists(db, tableName))
        return true;
    TableTemplate tpl;
    if (!ReadTableTemplate(templateFile, &tpl, error) || !CheckNames(tableName, tpl.fields, error))
        return false;
    const QString folder = NormaliseFolder(administrationFolder);
    {
        // The table, its indexes and its first row share one savepoint. Any early return leaves
        // the block, and the destructor then rolls all of them back.
        Savepoint savepoint(db, error);
        if (!savepoint.IsOpen())
            return false;
        if (!Run(db, CreateTableSql(tableName, tpl.fields, PrimaryFields(tpl.indexes)), error)
            || !CreateIndexes(db, tableName, tpl.fields, tpl.indexes, error))
            return false;
        if ((module == 1 || module == 6) && !InsertFirstRecord(module, tableName, tpl.fields, db, context, error))
            return false;
        // The file steps run only after the release. If writing the .dat file fails, the function
        // returns false, but the created table is not rolled back by this function.
        if (!savepoint.Release(error))
            return false;
    }
    CopyListFiles(tpl.fields, NormaliseFolder(context.installFolder), folder);
    if (!SaveFieldDefinitions(folder + tableName + QStringLiteral(".dat"), tpl.fields)) {
        if (error)
            *error = QStringLiteral("cannot write %1.dat").arg(tableName);
        return false;
    }
    return true;
}

namespace {

// Short builder for the fixed tables; isProtected and kind keep FieldDefinition's defaults.
FieldDefinition Col(const char* name, int type, int size = 0)
{
    FieldDefinition def;
    def.name = QString::fromLatin1(name);
    def.dataType = type;
    def.size = size;
    return def;
}

// categorieA and categorieP are built from this same column list.
QList<FieldDefinition> CategoryColumns()
{
    return {Col("cnr", dtInteger), Col("categorie", dtText, 60), Col("aantal", dtInteger),
            Col("ima", dtGraphic), Col("dyna", dtBoolean), Col("dynax", dtMemo, 240)};
}

// Each entry gives the name, the columns, the defaults by column position and the indexes. Log's
// defaults fill Datum and Tijd, leaving lognr without one.
QList<TableDefinition> AdministrationTables()
{
    return {
        {QStringLiteral("categorieA"), CategoryColumns(), {}, {}},
        {QStringLiteral("categorieP"), CategoryColumns(), {}, {}},
        {QStringLiteral("Log"),
         {Col("lognr", dtInteger), Col("Datum", dtDate), Col("Tijd", dtTime), Col("ltype", dtInteger),
          Col("pnr", dtInteger), Col("BeNaam", dtText, 100), Col("ldata", dtText, 60), Col("Notitie", dtMemo, 240)},
         // Entries get the moment they are written unless the caller gives one.
         {QString(), QStringLiteral("(date('now','localtime'))"), QStringLiteral("(time('now','localtime'))")},
         {{QStringLiteral("iDatumTijd"), {QStringLiteral("Datum"), QStringLiteral("Tijd")}, false},
          {QStringLiteral("ipnr"), {QStringLiteral("pnr")}, false}}},
        {QStringLiteral("factuur"),
         {Col("F_ID", dtInteger), Col("F_FACNR", dtText, 12), Col("F_FACDATE", dtDate), Col("F_EXPDATE", dtDate),
          Col("F_CID", dtInteger), Col("F_CURRENCY", dtText, 5), Col("F_NOTES", dtText, 255),
          Col("F_PAYED", dtBoolean), Col("F_LOCKED", dtBoolean), Col("F_DISCOUNT", dtFloat),
          Col("F_TOTVAL", dtFloat), Col("F_TOTEURO", dtFloat), Col("F_TYPE", dtInteger),
          Col("F_HERCOUNT", dtInteger), Col("F_VNR", dtInteger), Col("F_FREE", dtText, 30),
          Col("F_VATCOEF", dtFloat), Col("F_PREPAYED", dtFloat), Col("F_OGM", dtText, 20)},
         {},
         {{QStringLiteral("iAdr1"), {QStringLiteral("F_FACNR")}, true},
          {QStringLiteral("iAdr2"), {QStringLiteral("F_FACDATE")}, false},
          {QStringLiteral("iAdr4"), {QStringLiteral("F_CID")}, false},
          {QStringLiteral("iAdr12"), {QStringLiteral("F_TYPE")}, false}}},
        {QStringLiteral("faclijn"),
         {Col("FL_ID", dtInteger), Col("FL_FNR", dtInteger), Col("FL_AMOUNT", dtFloat), Col("FL_PRODUCT", dtText, 255),
          Col("FL_PRICE", dtFloat), Col("FL_EURO", dtFloat), Col("FL_VAT", dtFloat), Col("FL_Discount", dtFloat),
          Col("FL_PID", dtInteger), Col("FL_IVK", dtFloat), Col("FL_Afkoef", dtFloat), Col("FL_Afsoort", dtInteger)},
         {},
         {{QStringLiteral("indFNR"), {QStringLiteral("FL_FNR")}, false},
          {QStringLiteral("iAdr8"), {QStringLiteral("FL_PID")}, false}}},
        {kBookedLinesTable,
         {Col("BB_ID", dtInteger), Col("BB_ACCOUNT", dtText, 34), Col("BB_STATEMENT", dtText, 35),
          Col("BB_SEQUENCE", dtInteger), Col("BB_DETAIL", dtInteger), Col("BB_FID", dtInteger), Col("BB_CENTS", dtInteger),
          Col("BB_OVERPAID", dtInteger), Col("BB_DATE", dtDate)},
         {},
         {{QStringLiteral("iBB1"), {QStringLiteral("BB_ACCOUNT"), QStringLiteral("BB_STATEMENT"), QStringLiteral("BB_SEQUENCE"),
                                    QStringLiteral("BB_DETAIL")}, false},
          {QStringLiteral("iBB2"), {QStringLiteral("BB_FID")}, false}}},
    };
}

} // namespace

// The QString counterpart of Col, used for the shared tables.
FieldDefinition ColumnDefinition(const QString& name, int dataType, int size)
{
    FieldDefinition def;
    def.name = name;
    def.dataType = dataType;
    def.size = size;
    return def;
}

// Does nothing when the table already exists, even if its columns differ. With firstColumnIsKey
// the first field becomes the only primary key; otherwise the table has none. The table and its
// indexes share a savepoint, so an index that fails also removes the table.
bool CreateTableIfMissing(QSqlDatabase db, const TableDefinition& table, QString* error)
{
    if (TableExists(db, table.name))
        return true;
    if (!CheckNames(table.name, table.fields, error))
        return false;
    Savepoint savepoint(db, error);
    if (!savepoint.IsOpen())
        return false;
    const QStringList key = table.firstColumnIsKey ? QStringList{table.fields.first().name} : QStringList();
    if (!Run(db, CreateTableSql(table.name, table.fields, key, table.defaults), error))
        return false;
    for (const TableIndexDefinition& index : table.indexes)
        if (!Run(db, CreateIndexSql(table.name, index.name, index.fields, index.caseInsensitive), error))
            return false;
    return savepoint.Release(error);
}

// Looks up one fixed table by name with case significant, unlike the other name lookups in this
// file. An unknown name is an error.
bool CreateAdministrationTable(QSqlDatabase db, const QString& name, QString* error)
{
    for (const TableDefinition& table : AdministrationTables())
        if (table.name == name)
            return CreateTableIfMissing(db, table, error);
    if (error)
        *error = QStringLiteral("no administration table %1").arg(name);
    return false;
}

// Creates all fixed tables under one savepoint, and each CreateTableIfMissing nests its own
// savepoint inside it. If any table fails, the tables already created in this call are rolled back
// as well.
bool CreateAdministrationTables(QSqlDatabase db, QString* error)
{
    Savepoint savepoint(db, error);
    if (!savepoint.IsOpen())
        return false;
    for (const TableDefinition& table : AdministrationTables())
        if (!CreateTableIfMissing(db, table, error))
            return false;
    return savepoint.Release(error);
}

bool CopyNewAdministrationFiles(const QString& installFolder, const QString& administrationFolder)
{
    const QString install = NormaliseFolder(installFolder);
    const QString target = NormaliseFolder(administrationFolder);
    bool ok = true;
    bool read = false;
    // Each line of makenewadmin.ini gives a source file in field 2 and a target name in field 3.
    const QStringList lines = LoadTextLines(install + QStringLiteral("makenewadmin.ini"), &read);
    for (const QString& line : lines) {
        const QString source = FieldOf(line, 2).trimmed();
        const QString name = FieldOf(line, 3).trimmed();
        // The names come from a text file: keep every copy inside the two folders.
        if (source.isEmpty() || name.isEmpty() || source.contains(u'/') || name.contains(u'/')
            || source.contains(QStringLiteral("..")) || name.contains(QStringLiteral("..")))
            continue;
        // A file already in the administration is never overwritten.
        if (QFile::exists(target + name))
            continue;
        // The copy comes first in the && so it still runs after an earlier failure; a missing
        // source or failed copy only makes the result false. An unreadable ini copies nothing and
        // also returns false.
        ok = CopyFileIfExists(FindFileCaseInsensitive(install + source), target + name) && ok;
    }
    return ok && read;
}
