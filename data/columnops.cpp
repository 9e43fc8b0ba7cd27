/*
 * Changes the structure of an administration's tables, adding, removing and resizing columns and
 * adding or removing single-column indexes, and keeps the side files in step: the .dat field
 * definitions, the price and description lists, list-value files and the grid layout file. Each
 * change reaches its database through FolderDatabase, which uses the data module's connection when
 * that module is bound to the same folder and opens its own connection otherwise. ReopenGuard
 * closes the module's data sets on the table for the change and reopens them afterwards. Column
 * changes run inside a transaction, and side files written before the commit are taken back when
 * it fails. Hooks set by SetFieldDesignHooks let the designer deselect and free card controls.
 */
#include "data/columnops.h"

#include "data/engine/catalog.h"
#include "data/savedsearches.h"
#include "data/engine/connection.h"
#include "data/dm.h"
#include "data/engine/engine_statement.h"
#include "data/fielddefs.h"
#include "data/fieldkinds.h"
#include "data/engine/query.h"
#include "data/engine/schema.h"
#include "data/engine/table.h"
#include "foundation/files.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

namespace {

// Empty until SetFieldDesignHooks is called; each hook is checked before it is used.
TFieldDesignHooks s_hooks;

constexpr int kMaxColumns = 2000;   // SQLite's SQLITE_MAX_COLUMN

// Canonical paths exist only for existing files, so a missing folder never matches anything, not
// even itself.
bool SameFolder(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Drops a '.db' suffix and then a 'main.' prefix, ignoring case, so main.Adressen.db becomes
// Adressen.
QString BareTableName(QString name)
{
    if (name.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive))
        name.chop(3);
    if (name.startsWith(QStringLiteral("main."), Qt::CaseInsensitive))
        name = name.mid(5);
    return name;
}

// The database of an administration folder: the data module's when it is bound there, else a
// connection of its own for the length of the change.
class FolderDatabase
{
public:
    // When the folder matches the bound administration, the module's connection is used and dm()
    // is set so that ReopenGuard can close its data sets; otherwise a connection is owned for this
    // object's lifetime, and a missing admin.sqlite leaves get() as nullptr.
    FolderDatabase(const QString& folder, Tdm* dm)
    {
        const QString normalised = NormaliseFolder(folder);
        if (dm && dm->Database() && SameFolder(dm->AdministrationFolder(), normalised)) {
            m_db = dm->Database();
            m_dm = dm;
            return;
        }
        const QString file = normalised + QStringLiteral("admin.sqlite");
        if (QFileInfo(file).isFile())
            m_own = TDatabase::Open(file, QString());
        m_db = m_own.get();
    }
    TDatabase* get() const { return m_db; }
    // The data module whose data sets read this database, or nullptr.
    Tdm* dm() const { return m_dm; }

private:
    std::unique_ptr<TDatabase> m_own;
    TDatabase* m_db = nullptr;
    Tdm* m_dm = nullptr;
};

// Tables match by bare name; a query matches when the table name appears as a whole word in its
// SQL text, ignoring case.
bool ReadsTable(TDataSet* dataSet, const QString& tableName)
{
    if (auto* table = qobject_cast<TTable*>(dataSet))
        return BareTableName(table->TableName()).compare(tableName, Qt::CaseInsensitive) == 0;
    if (auto* query = qobject_cast<TQuery*>(dataSet)) {
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(tableName)),
                                      QRegularExpression::CaseInsensitiveOption);
        return word.match(query->Sql().join(QLatin1Char('\n'))).hasMatch();
    }
    return false;
}

// Closes the data module's data sets on a table for a change of its structure and opens them
// again afterwards, back on the record they showed, so every one reads the new columns.
class ReopenGuard
{
public:
    // The data sets it closes are reopened only in the destructor, so the guard must outlive the
    // whole transaction.
    ReopenGuard(Tdm* dm, TDatabase* db, const QString& tableName, bool enabled) : m_db(db)
    {
        if (dm && enabled) {
            for (TDataSet* dataSet : dm->DataSets()) {
                if (!dataSet->Active() || !ReadsTable(dataSet, tableName))
                    continue;
                Entry entry{dataSet, QVariant()};
                // Only tables remember a position, the value of the first field, which FindKey
                // seeks after reopening; queries reopen at their start.
                if (qobject_cast<TTable*>(dataSet) && dataSet->FieldCount() > 0 && !dataSet->IsEmpty())
                    entry.key = dataSet->Field(0)->AsVariant();
                // Takes the data set out of any edit state before it is closed.
                dataSet->CheckBrowseMode();
                dataSet->Close();
                m_closed.append(entry);
            }
        }
        // Idle statements keep the schema they were prepared on.
        if (m_db)
            m_db->statements().ClearIdle();
    }
    ~ReopenGuard()
    {
        // Idle statements cached during the change are dropped before the data sets prepare theirs
        // again on the new schema.
        if (m_db)
            m_db->statements().ClearIdle();
        for (const Entry& entry : m_closed) {
            auto* table = qobject_cast<TTable*>(entry.dataSet.data());
            // A data set deleted in the meantime is skipped through its QPointer.
            if (!entry.dataSet)
                continue;
            if (!entry.dataSet->Open() && table) {
                // Its index may be gone with the change.
                table->SetIndexName(QString());
                table->Open();
            }
            if (table && entry.key.isValid())
                table->FindKey(entry.key);
        }
    }

private:
    struct Entry
    {
        QPointer<TDataSet> dataSet;
        QVariant key;
    };
    TDatabase* m_db;
    QList<Entry> m_closed;
};

// Prefers install/leeg.txt in the program folder and falls back to the resource folder's copy; the
// result may name a file that does not exist, which Write checks.
QString LeegFile()
{
    const QString home = FindFileCaseInsensitive(ProgramFolder() + QStringLiteral("install/leeg.txt"));
    if (QFileInfo(home).isFile())
        return home;
    return FindFileCaseInsensitive(ResourceFolder() + QStringLiteral("install/leeg.txt"));
}

QString PriceListFile(const QString& folder)
{
    return NormaliseFolder(folder) + QStringLiteral("C_P_SPRICE.fld");
}

QString DescriptionListFile(const QString& folder)
{
    return NormaliseFolder(folder) + QStringLiteral("C_P_NAME.fld");
}

// A price column brings a companion named with a trailing 'E', so Price gives Price and PriceE;
// every other kind gives just the one name.
QStringList NamesOf(const QString& columnName, int kind)
{
    QStringList names{columnName};
    if (kind == fkPrice)
        names.append(columnName + QLatin1Char('E'));
    return names;
}

// The side files a new column brings, written before the table change commits so that a
// failure can take them back.
class NewColumnFiles
{
public:
    NewColumnFiles(const QString& folder, const QString& columnName, int kind)
        : m_folder(NormaliseFolder(folder)), m_name(columnName), m_kind(kind) {}

    // Only the price, product description and list kinds have side files; any other kind succeeds
    // without writing anything.
    bool Write()
    {
        if (m_kind == fkPrice)
            return Append(PriceListFile(m_folder));
        if (m_kind == fkProductDescription)
            return Append(DescriptionListFile(m_folder));
        if (m_kind == fkList) {
            const QString target = ListValueFile(m_folder, m_name);
            // The old lines of the list file, and whether it existed, are kept so that Undo can
            // restore it exactly.
            m_listBefore = LoadTextLines(target, &m_listExisted);
            const QString leeg = LeegFile();
            // Without leeg.txt the list simply starts empty.
            const bool ok = QFileInfo(leeg).isFile() ? CopyFileIfExists(leeg, target) : SaveTextLines(target, {});
            m_listWritten = ok;
            return ok;
        }
        return true;
    }
    void Undo()
    {
        // m_appendedTo is set only when a name was really appended, so a name that was already
        // present stays.
        if (!m_appendedTo.isEmpty())
            RemoveListValue(m_appendedTo, m_name);
        if (m_listWritten) {
            const QString target = ListValueFile(m_folder, m_name);
            if (m_listExisted)
                SaveTextLines(target, m_listBefore);
            else
                DeleteFileIfExists(target);
        }
    }

private:
    bool Append(const QString& file)
    {
        bool present = false;
        // The name counts as present when any line matches it, ignoring case and surrounding
        // spaces; nothing is appended then, and Undo leaves the file alone.
        for (const QString& line : LoadTextLines(file))
            present = present || line.trimmed().compare(m_name, Qt::CaseInsensitive) == 0;
        if (present)
            return true;
        if (!AppendListValue(file, m_name))
            return false;
        m_appendedTo = file;
        return true;
    }

    QString m_folder;
    QString m_name;
    int m_kind;
    QString m_appendedTo;
    bool m_listWritten = false;
    bool m_listExisted = false;
    QStringList m_listBefore;
};

// Checks everything before touching the database: the SQL type, the table name, each new name,
// that the table exists, the column limit and that no name clashes ignoring case. Then it adds the
// columns, writes the side files and runs beforeCommit within one transaction, and any failure
// rolls back and undoes the side files.
bool AddColumnWith(const QString& tableName, const QString& columnName, bool closeIfCurrent, const QString& folder,
                   int dataType, int size, int kind, Tdm* dm, const std::function<bool()>& beforeCommit,
                   const std::function<void()>& undo)
{
    const QString sqlType = NewColumnSqlType(dataType, size);
    const QStringList names = NamesOf(columnName, kind);
    if (sqlType.isEmpty() || !IsValidColumnName(tableName))
        return false;
    for (const QString& name : names)
        if (!IsValidNewColumnName(name))
            return false;
    FolderDatabase database(folder, dm);
    TDatabase* db = database.get();
    if (!db || !db->TableExists(tableName))
        return false;
    const QList<FieldDefinition> columns = TableColumns(db->sql(), tableName);
    // A price field adds two columns, so a table with 1999 columns already has no room for it.
    if (columns.size() + names.size() > kMaxColumns)
        return false;
    for (const FieldDefinition& column : columns)
        for (const QString& name : names)
            if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                return false;

    // Built before the transaction and destroyed at return, after the commit or rollback, so the
    // data sets reopen on the final schema.
    ReopenGuard reopen(database.dm(), db, tableName, closeIfCurrent);
    if (!db->Transaction())
        return false;
    bool ok = true;
    // The && chain stops at the first statement that fails.
    for (const QString& name : names)
        ok = ok && db->Exec(QStringLiteral("ALTER TABLE main.%1 ADD COLUMN %2 %3")
                                .arg(QuoteIdentifier(tableName), QuoteIdentifier(name), sqlType));
    NewColumnFiles files(folder, columnName, kind);
    ok = ok && files.Write();
    // beforeCommit lets the caller write its own file inside the same all-or-nothing step.
    ok = ok && (!beforeCommit || beforeCommit());
    if (ok && db->Commit())
        return true;
    if (ok) {
        // The commit failed (and rolled back): the files go back too.
        if (undo)
            undo();
    } else {
        // Any earlier failure leaves the transaction open, so it is rolled back here.
        db->Rollback();
    }
    // The side files are taken back on both failure paths.
    files.Undo();
    return false;
}

// Compares ignoring case; the result is the column's index counted from 0, or -1 when the column
// is absent.
int ColumnPosition(const QList<FieldDefinition>& columns, const QString& name)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The index of exactly this column: "Primary" for the primary one; empty when none.
QString IndexOfColumn(TTable& table, const QString& column, TIndexDef* found = nullptr)
{
    // Only single-column indexes count, so a compound index that includes the column gives no
    // name.
    for (const TIndexDef& def : table.IndexDefs()) {
        if (def.fields.size() == 1 && def.fields.first().compare(column, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = def;
            return def.primary ? QStringLiteral("Primary") : def.name;
        }
    }
    return QString();
}

// The table to work on: the data module's on that table, else one of its own.
class TableFor
{
public:
    // Uses the data module's table when the database is the module's and the context's table is
    // one of its tables; otherwise it builds an unopened TTable on the database, freed together
    // with this object.
    explicit TableFor(const TFieldContext& context) : m_database(context.folder, context.DataModule())
    {
        if (m_database.dm())
            m_table = context.CurrentTable();
        if (!m_table && m_database.get()) {
            m_own = std::make_unique<TTable>();
            m_own->SetDatabase(m_database.get());
            m_own->SetTableName(context.tableName);
            m_table = m_own.get();
        }
    }
    TTable* get() const { return m_table; }
    TDatabase* db() const { return m_database.get(); }

private:
    FolderDatabase m_database;
    std::unique_ptr<TTable> m_own;
    TTable* m_table = nullptr;
};

// Takes the first parseable line with the name, ignoring case; *out is left untouched when no line
// matches.
bool FindDefinition(const QStringList& lines, const QString& columnName, FieldDefinition* out)
{
    for (const QString& line : lines) {
        FieldDefinition def;
        if (ParseFieldDefinition(line, &def) && def.name.compare(columnName, Qt::CaseInsensitive) == 0) {
            *out = def;
            return true;
        }
    }
    return false;
}

// The rows of the table copied into a new one whose column has another declared type; the
// indexes and triggers are made again. Text longer than cutTo (when > 0) is cut.
bool ChangeDeclaredType(TDatabase& db, const QString& tableName, const QString& column, const QString& declared,
                        int cutTo)
{
    // Each column keeps its declared type, NOT NULL and default, except the target column, which
    // gets the new declared type.
    const QList<TColumnInfo> columns = TableColumnInfo(db.sql(), tableName);
    QStringList definitions;
    QStringList names;
    QStringList selected;
    QStringList keys;
    bool rowIdAlias = false;
    QString keyType;
    for (const TColumnInfo& info : columns) {
        const bool target = info.name.compare(column, Qt::CaseInsensitive) == 0;
        QString type = target ? declared : info.declaredType;
        QString definition = QuoteIdentifier(info.name) + QLatin1Char(' ') + type;
        if (info.notNull)
            definition += QStringLiteral(" NOT NULL");
        if (info.defaultValue.isValid())
            definition += QStringLiteral(" DEFAULT ") + info.defaultValue.toString();
        // Key columns are collected with their type, so that a single key can be checked below for
        // being a rowid alias.
        if (info.primaryKey > 0) {
            keys.append(QuoteIdentifier(info.name));
            keyType = type;
        }
        definitions.append(definition);
        names.append(QuoteIdentifier(info.name));
        // With cutTo 10 the target column is copied as substr(col, 1, 10), which cuts longer text
        // during the copy.
        selected.append(target && cutTo > 0 ? QStringLiteral("substr(%1, 1, %2)").arg(QuoteIdentifier(info.name)).arg(cutTo)
                                            : QuoteIdentifier(info.name));
    }
    if (names.isEmpty())
        return false;
    // A single key column is declared inline, and only a type of INTEGER, ignoring case and
    // spaces, makes it a rowid alias; several keys become a table constraint such as PRIMARY KEY
    // ("a","b").
    if (keys.size() == 1) {
        const int at = names.indexOf(keys.first());
        definitions[at] += QStringLiteral(" PRIMARY KEY");
        rowIdAlias = keyType.trimmed().compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) == 0;
    } else if (keys.size() > 1) {
        definitions.append(QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(u',')));
    }
    QStringList rebuild;
    // The index and trigger SQL is read before the old table is dropped, since the drop removes
    // them along with it.
    for (const TSchemaObject& object : TableIndexesAndTriggers(db.sql(), tableName))
        rebuild.append(object.createSql);

    const QString scratch = QuoteIdentifier(QStringLiteral("quillon_resize_") + tableName);
    // Without an INTEGER PRIMARY KEY the rowids are carried over by hand: bookmarks hold them.
    const QString rowid = rowIdAlias ? QString() : QStringLiteral("rowid, ");
    // Creates the scratch table, copies the rows, drops the original, renames the scratch table to
    // the original name, then recreates the indexes and triggers; the caller's transaction makes
    // these steps one unit.
    QStringList steps{
        QStringLiteral("CREATE TABLE main.%1 (%2)").arg(scratch, definitions.join(QStringLiteral(", "))),
        QStringLiteral("INSERT INTO main.%1 (%2%3) SELECT %2%4 FROM main.%5")
            .arg(scratch, rowid, names.join(u','), selected.join(u','), QuoteIdentifier(tableName)),
        QStringLiteral("DROP TABLE main.%1").arg(QuoteIdentifier(tableName)),
        QStringLiteral("ALTER TABLE main.%1 RENAME TO %2").arg(scratch, QuoteIdentifier(tableName)),
    };
    steps.append(rebuild);
    // Stops at the first failing step and leaves the rollback to the caller.
    for (const QString& step : steps)
        if (!db.Exec(step))
            return false;
    return true;
}

} // namespace

// Falls back to the program's data module instance when the context names none.
Tdm* TFieldContext::DataModule() const
{
    return dm ? dm : Tdm::Instance();
}

// The data folder is the parent of the administration folder, returned normalised.
QString TFieldContext::DataFolder() const
{
    QDir parent(NormaliseFolder(folder));
    parent.cdUp();
    return NormaliseFolder(parent.absolutePath());
}

// Matches only the module's contacts and products tables, by bare name.
TTable* TFieldContext::CurrentTable() const
{
    Tdm* d = DataModule();
    if (!d)
        return nullptr;
    for (TTable* table : {d->tabContacts, d->tabProducts})
        if (BareTableName(table->TableName()).compare(tableName, Qt::CaseInsensitive) == 0)
            return table;
    return nullptr;
}

TFieldContext FieldContextOf(Tdm* dm, int module)
{
    TFieldContext context;
    context.dm = dm;
    context.module = module;
    context.folder = dm ? dm->AdministrationFolder() : QString();
    // Module 8 works on Products; every other module number maps to Adressen.
    context.tableName = module == 8 ? QStringLiteral("Products") : QStringLiteral("Adressen");
    return context;
}

void SetFieldDesignHooks(TFieldDesignHooks hooks)
{
    s_hooks = std::move(hooks);
}

TFieldNode FieldNodeOf(const QString& columnName, int dataType, int size, bool isProtected, int kind,
                       const QString& indexName)
{
    TFieldNode node;
    node.columnName = columnName;
    node.caption = Translate(columnName);
    // An old-style date kind is shown as a plain date.
    node.kind = kind == fkOldDate ? fkDate : kind;
    node.dataType = dataType;
    node.size = size;
    node.isProtected = isProtected;
    node.icon = TreeIconOfKind(node.kind, dataType);
    node.typeText = TypeDisplayName(dataType, node.kind);
    // Unprotected nodes get the child icon; protected ones get the companion icon unless their
    // kind is fkFixed.
    node.childIcon = !isProtected ? kTreeIconChild : (node.kind != fkFixed ? kTreeIconCompanion : kTreeIconFixed);
    node.indexName = indexName;
    return node;
}

bool AddColumn(const QString& tableName, const QString& columnName, bool closeIfCurrent, const QString& folder,
               int dataType, int size, int kind)
{
    // Passes no beforeCommit or undo, so only the table and the side files of the kind change.
    return AddColumnWith(tableName, columnName, closeIfCurrent, folder, dataType, size, kind, Tdm::Instance(), {}, {});
}

bool CheckNewFieldName(const TFieldContext& context, const QString& name, int kind)
{
    QStringList reserved;
    // A reserved-names file that cannot be loaded blocks every name.
    if (!LoadReservedNames(context.DataFolder(), &reserved))
        return false;
    QStringList existing;
    FolderDatabase database(context.folder, context.DataModule());
    // Without a database the name is checked against the reserved names only.
    if (database.get())
        for (const FieldDefinition& column : TableColumns(database.get()->sql(), context.tableName))
            existing.append(column.name);
    const NewNameProblem problem = CheckNewColumnName(name, kind, existing, reserved);
    ShowNameProblem(problem, name);
    return problem == NewNameProblem::None;
}

QList<TFieldNode> AddNewField(const TFieldContext& context, const QString& typedName, int code, int typedSize)
{
    // Runs before the change, which closes and reopens the table's data sets.
    if (s_hooks.deselectAll)
        s_hooks.deselectAll();
    const QString name = typedName.trimmed();
    const NewFieldChoice choice = NewFieldChoiceOfCode(code);
    const int size = StoredSize(choice.dataType, typedSize);
    const QString datFile = FieldDefinitionFile(context.folder, context.tableName);
    QStringList lines;
    // The .dat file must load and the name must pass the checks before anything is written.
    if (!LoadDefinitionLines(datFile, &lines) || !CheckNewFieldName(context, name, choice.kind))
        return {};

    QList<TFieldNode> nodes;
    FieldDefinition def;
    def.name = name;
    def.dataType = choice.dataType;
    def.size = size;
    def.kind = choice.kind;
    // The new lines go into a copy, so the undo can write the old lines back unchanged.
    QStringList changed = lines;
    changed.append(def.Line());
    nodes.append(FieldNodeOf(name, def.dataType, size, false, def.kind));
    // A price field adds a protected euro companion with a trailing 'E', both to the .dat lines
    // and to the returned nodes.
    if (choice.kind == fkPrice) {
        FieldDefinition companion = def;
        companion.name = name + QLatin1Char('E');
        companion.isProtected = true;
        companion.kind = fkEuroCompanion;
        changed.append(companion.Line());
        nodes.append(FieldNodeOf(companion.name, def.dataType, size, true, fkEuroCompanion));
    }
    // The .dat is written inside the table's transaction by beforeCommit, and if the commit then
    // fails the undo writes the old lines back.
    const bool ok = AddColumnWith(
        context.tableName, name, true, context.folder, choice.dataType, size, choice.kind, context.DataModule(),
        [&] { return SaveTextLines(datFile, changed); }, [&] { SaveTextLines(datFile, lines); });
    if (!ok) {
        ShowNotice(NL("Toevoegen van veld is mislukt, sluit programma en probeer het opnieuw!"), true, NL("OK"));
        return {};
    }
    // The grid layout no longer matches the columns, so it is deleted.
    DeleteFileIfExists(GridLayoutFile(context.folder, context.tableName));
    return nodes;
}

bool RemoveField(const TFieldContext& context, const QString& columnName)
{
    if (columnName.isEmpty()) {
        ShowNotice(NL("Er is geen veld geselecteerd!"), true, NL("OK"));
        return false;
    }
    QStringList lines;
    if (!LoadDefinitionLines(FieldDefinitionFile(context.folder, context.tableName), &lines))
        return false;
    FieldDefinition def;
    if (!FindDefinition(lines, columnName, &def))
        return false;
    TableFor table(context);
    if (!table.get())
        return false;
    // The column, or its price companion, having a single-column index blocks the removal until
    // that index is removed.
    for (const QString& name : NamesOf(def.name, def.kind)) {
        if (!IndexOfColumn(*table.get(), name).isEmpty()) {
            ShowNotice(NL("Dit veld mag niet verwijderd worden - verwijder index voor deze veld eerst!"), true, NL("OK"));
            return false;
        }
    }
    if (def.isProtected) {
        ShowNotice(NL("Dit veld mag niet verwijderd worden"), true, NL("OK"));
        return false;
    }
    QString question = Translate(NL("Veld <%s> wordt verwijderd! Deze wijziging is onomkeerbaar en alle data in dit "
                                    "veld zal verloren gaan! Toch wissen?"));
    question.replace(QStringLiteral("%s"), Translate(def.name.toUpper()));
    // Any answer but the first cancels the removal.
    if (Ask(question, false) != AskFirst)
        return false;
    // The name and kind come from the .dat definition, so the stored kind decides whether a
    // companion is dropped as well.
    return RemoveColumn(context, def.name, def.kind);
}

bool RemoveColumn(const TFieldContext& context, const QString& columnName, int kind)
{
    if (s_hooks.deselectAll)
        s_hooks.deselectAll();
    FolderDatabase database(context.folder, context.DataModule());
    TDatabase* db = database.get();
    auto fail = [] {
        ShowNotice(NL("Verwijderen van veld is mislukt, sluit programma en probeer het opnieuw!"), true, NL("OK"));
        return false;
    };
    // The names are checked because they are placed into SQL as quoted identifiers.
    if (!db || !IsSafeIdentifier(columnName) || !IsValidColumnName(context.tableName))
        return fail();
    const QList<FieldDefinition> columns = TableColumns(db->sql(), context.tableName);
    QStringList names;
    // Only names present in the table are dropped, in the table's own spelling, and the first must
    // be the column itself; a price field whose companion is missing still drops its main column.
    for (const QString& name : NamesOf(columnName, kind)) {
        const int at = ColumnPosition(columns, name);
        if (at >= 0)
            names.append(columns.at(at).name);
    }
    if (names.isEmpty() || names.first().compare(columnName, Qt::CaseInsensitive) != 0)
        return fail();
    {
        // The inner block ends the guard before the grid file and the saved searches are touched,
        // so the data sets have already been reopened by then.
        ReopenGuard reopen(database.dm(), db, context.tableName, true);
        if (!db->Transaction())
            return fail();
        bool ok = true;
        for (const QString& name : names)
            ok = ok && db->Exec(QStringLiteral("ALTER TABLE main.%1 DROP COLUMN %2")
                                    .arg(QuoteIdentifier(context.tableName), QuoteIdentifier(name)));
        if (!ok) {
            db->Rollback();
            return fail();
        }
        if (!db->Commit())
            return fail();
        // The table changed: now the card and the side files follow.
        if (s_hooks.freeCardControls)
            for (const QString& name : names)
                s_hooks.freeCardControls(name);
        // The side lists change only after a successful commit, so a failed drop leaves them
        // intact.
        if (kind == fkPrice)
            RemoveListValue(PriceListFile(context.folder), columnName);
        else if (kind == fkProductDescription)
            RemoveListValue(DescriptionListFile(context.folder), columnName);
        const QString datFile = FieldDefinitionFile(context.folder, context.tableName);
        QStringList lines;
        if (LoadLinesForRewrite(datFile, &lines)) {
            // Both the table's spelling and the given names are removed from the .dat, since they
            // may differ in case.
            QStringList stored = names;
            stored.append(columnName);
            if (kind == fkPrice)
                stored.append(columnName + QLatin1Char('E'));
            SaveTextLines(datFile, WithoutDefinitionsOf(lines, stored));
        }
    }
    DeleteFileIfExists(GridLayoutFile(context.folder, context.tableName));
    // The table's saved searches may name the removed column.
    ClearSavedSearchesOfTable(NormaliseFolder(context.folder) + QStringLiteral("admin.ini"), context.tableName);
    return true;
}

bool ResizeColumn(const TFieldContext& context, const QString& columnName, int newSize)
{
    FolderDatabase database(context.folder, context.DataModule());
    TDatabase* db = database.get();
    if (!db || !IsValidColumnName(context.tableName))
        return false;
    const QList<FieldDefinition> columns = TableColumns(db->sql(), context.tableName);
    const int at = ColumnPosition(columns, columnName);
    if (at < 0)
        return false;
    const FieldDefinition column = columns.at(at);
    // Only text and memo columns can be resized; sizes below 1 are refused for both, and text is
    // capped at 255, so 300 for a text column is refused.
    if ((column.dataType != dtText && column.dataType != dtMemo) || newSize < 1
        || (column.dataType == dtText && newSize > 255))
        return false;
    int cutTo = 0;
    // Shrinking a text column first counts the values longer than newSize; when there are none, no
    // question is asked and nothing is cut.
    if (column.dataType == dtText && newSize < column.size) {
        const QVariant longer = db->Scalar(QStringLiteral("SELECT count(*) FROM main.%1 WHERE length(%2) > ?")
                                               .arg(QuoteIdentifier(context.tableName), QuoteIdentifier(column.name)),
                                           {newSize});
        if (longer.toInt() > 0) {
            QString question = Translate(NL("Veld <%s> bevat %d waarden die langer zijn dan de nieuwe grootte. "
                                            "Deze worden ingekort! Toch wijzigen?"));
            question.replace(QStringLiteral("%s"), Translate(column.name.toUpper()))
                .replace(QStringLiteral("%d"), QString::number(longer.toInt()));
            if (Ask(question, false) != AskFirst)
                return false;
            // cutTo stays 0 unless the user agreed, so ChangeDeclaredType cuts text only after
            // confirmation.
            cutTo = newSize;
        }
    }
    // An unchanged size skips the rebuild, and the .dat is still updated below.
    if (newSize != column.size) {
        ReopenGuard reopen(database.dm(), db, context.tableName, true);
        if (!db->Transaction())
            return false;
        if (!ChangeDeclaredType(*db, context.tableName, column.name, DeclaredTypeOf(column.dataType, newSize), cutTo)) {
            db->Rollback();
            ShowNotice(NL("Wijzigen van veldgrootte is mislukt"), true, NL("OK"));
            return false;
        }
        // A failed commit returns without touching the .dat.
        if (!db->Commit())
            return false;
    }
    const QString datFile = FieldDefinitionFile(context.folder, context.tableName);
    QStringList lines;
    if (LoadLinesForRewrite(datFile, &lines) && SetDefinitionSize(&lines, column.name, newSize))
        SaveTextLines(datFile, lines);
    return true;
}

namespace {

// Position 1 must always keep an index, and so must position 5 of module 2.
bool IsRequiredIndex(int module, int position)
{
    return position == 1 || (module == 2 && position == 5);
}

} // namespace

QString AddColumnIndex(const TFieldContext& context, const QString& columnName)
{
    TableFor table(context);
    TTable* t = table.get();
    auto fail = [] {
        ShowNotice(NL("Index kon niet aangemaakt worden"), true, NL("OK"));
        return QString();
    };
    if (!t)
        return fail();
    const QList<FieldDefinition> columns = TableColumns(table.db()->sql(), context.tableName);
    const int position = ColumnPosition(columns, columnName);
    // Position 0 is refused, and so is a missing column.
    if (position <= 0)
        return fail();
    const QString existing = IndexOfColumn(*t, columnName);
    // An index that already exists on the column is returned instead of a second one being added.
    if (!existing.isEmpty())
        return existing;
    // Named after the column's position, so the fourth column gets iAdr3.
    const QString indexName = QStringLiteral("iAdr%1").arg(position);
    const FieldDefinition& column = columns.at(position);
    const bool wasActive = t->Active();
    // The current index is cleared before AddIndex, and the table switches to the new index only
    // if it was open before.
    t->SetIndexName(QString());
    if (!t->AddIndex(indexName, column.name, column.dataType == dtText || column.dataType == dtMemo))
        return fail();
    if (wasActive)
        t->SetIndexName(indexName);
    return indexName;
}

bool RemoveColumnIndex(const TFieldContext& context, const QString& columnName)
{
    TableFor table(context);
    TTable* t = table.get();
    if (!t)
        return false;
    TIndexDef def;
    const QString indexName = IndexOfColumn(*t, columnName, &def);
    if (indexName.isEmpty() || def.primary)
        return false;
    // The index in use is never removed.
    if (t->IndexName().compare(indexName, Qt::CaseInsensitive) == 0) {
        ShowNotice(NL("Index voor dit veld is actief"), true, NL("OK"));
        return false;
    }
    const QString current = t->IndexName();
    if (!t->DeleteIndex(indexName))
        return false;
    // An open table returns to the index it used before DeleteIndex.
    if (t->Active() && current.compare(indexName, Qt::CaseInsensitive) != 0)
        t->SetIndexName(current);
    const int position = ColumnPosition(TableColumns(table.db()->sql(), context.tableName), columnName);
    // A required index is dropped and then created again under its iAdr name, after the user is
    // told.
    if (IsRequiredIndex(context.module, position)) {
        ShowNotice(NL("Deze index is vereist voor werking van Quillon en zal opnieuw aangemaakt worden"), true, NL("OK"));
        const bool wasActive = t->Active();
        const FieldDefinition column = TableColumns(table.db()->sql(), context.tableName).at(position);
        t->AddIndex(QStringLiteral("iAdr%1").arg(position), column.name,
                    column.dataType == dtText || column.dataType == dtMemo);
        if (wasActive)
            t->SetIndexName(current);
    }
    return true;
}

QList<TFieldNode> FieldNodes(const TFieldContext& context, bool* ok)
{
    QList<TFieldNode> nodes;
    QStringList lines;
    // *ok reports only whether the .dat loaded; without a table, nodes are still built but carry
    // no index names.
    const bool read = LoadDefinitionLines(FieldDefinitionFile(context.folder, context.tableName), &lines);
    if (ok)
        *ok = read;
    if (!read)
        return nodes;
    TableFor table(context);
    QList<TIndexDef> indexes;
    if (table.get())
        indexes = table.get()->IndexDefs();
    for (const QString& line : lines) {
        FieldDefinition def;
        if (!ParseFieldDefinition(line, &def))
            continue;
        QString indexName;
        for (const TIndexDef& index : indexes)
            if (index.fields.size() == 1 && index.fields.first().compare(def.name, Qt::CaseInsensitive) == 0)
                indexName = index.primary ? QStringLiteral("Primary") : index.name;
        nodes.append(FieldNodeOf(def.name, def.dataType, def.size, def.isProtected, def.kind, indexName));
    }
    return nodes;
}

// Checks Adressen and Products where they exist and collects each table whose definitions were
// repaired, with its columns, into one notice such as Adressen.dat (A, B); nothing is shown when
// no repair was needed.
void RepairAdministrationDefinitions(TDatabase& database, const QString& administrationFolder)
{
    QStringList repaired;
    for (const QString& table : {QStringLiteral("Adressen"), QStringLiteral("Products")}) {
        QStringList columns;
        if (database.TableExists(table) && RepairFieldDefinitions(database.sql(), administrationFolder, table, &columns))
            repaired.append(table + QStringLiteral(".dat (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    if (repaired.isEmpty())
        return;
    QString text = Translate(NL("De velddefinities kwamen niet overeen met de tabel en zijn hersteld: %s"));
    ShowNotice(text.replace(QStringLiteral("%s"), repaired.join(QStringLiteral("; "))), false);
}
