/*
 * Tdm creates every data set and data source once, in its constructor, and keeps them for the
 * whole run, while the connection under them changes with each administration. Each data set is
 * made through Make, so SetUpDisplay runs after every open. Bind opens admin.sqlite with the data
 * folder's shared.sqlite and points every set at that connection, and Unbind closes them all and
 * drops it. CopyTableRows moves rows between two administrations by attaching the other folder's
 * admin.sqlite for one transaction. The index helpers close and reopen a table around each change
 * of structure.
 */
#include "data/dm.h"

#include "data/postcodes.h"
#include "data/printquery.h"
#include "data/recordrules.h"
#include "data/engine/catalog.h"
#include "data/engine/engine_statement.h"
#include "data/engine/schema.h"
#include "data/engine/scratch.h"
#include "data/fieldlabel.h"
#include "data/shareddb.h"
#include "foundation/files.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/translate.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Held as a QPointer, so it reads null once the module is destroyed; the destructor clears it only
// when it still points here, so destroying an older module leaves a newer module's entry in place.
QPointer<Tdm> s_instance;

const QString kAdminFile = QStringLiteral("admin.sqlite");

} // namespace

// Each data set is a child of the module, so Qt deletes it with the module, and the captured this
// in AfterOpen never outlives the module.
template <typename T> T* Tdm::Make(const char* name)
{
    T* dataSet = new T(this);
    dataSet->setObjectName(QString::fromLatin1(name));
    dataSet->AfterOpen = [this](TDataSet& d) { SetUpDisplay(d); };
    return dataSet;
}

TDataSource* Tdm::Source(const char* name, TDataSet* dataSet)
{
    auto* source = new TDataSource(dataSet, this);
    source->setObjectName(QString::fromLatin1(name));
    return source;
}

Tdm::Tdm(QObject* parent) : QObject(parent)
{
    s_instance = this;

    tabContacts = Make<TTable>("tabContacts");
    tabContacts->SetTableName(QStringLiteral("Adressen"));

    queAdressen = Make<TQuery>("queAdressen");
    // Unidirectional queries are read front to back, as by the export and list code that walks
    // every row once.
    queAdressen->SetUnidirectional(true);
    queAdressen->SetAutoCalcFields(false);
    queAdressen->SetSql(QStringLiteral("SELECT * FROM Adressen"));

    tabProducts = Make<TTable>("tabProducts");
    tabProducts->SetTableName(QStringLiteral("Products"));

    queProducts = Make<TQuery>("queProducts");
    queProducts->SetAutoCalcFields(false);
    queProducts->SetSql(QStringLiteral("SELECT * FROM Products "));

    TabCategorie = Make<TTable>("TabCategorie");
    TabCategorie->SetTableName(QStringLiteral("categorieA"));

    TabLog = Make<TTable>("TabLog");
    TabLog->SetTableName(QStringLiteral("Log"));
    TabLog->SetIndexFieldNames(QStringLiteral("Datum;Tijd"));

    TabFact = Make<TTable>("TabFact");
    TabFact->SetTableName(QStringLiteral("factuur"));

    TabFL = Make<TTable>("TabFL");
    TabFL->SetTableName(QStringLiteral("faclijn"));

    QueFacturen = Make<TQuery>("QueFacturen");
    QueFacturen->SetUnidirectional(true);

    queKlaFac = Make<TQuery>("queKlaFac");
    queKlaFac->SetUnidirectional(true);
    // Totals of the scratch table per label, date, type, currency and payment state, for rows with
    // f_type 1 only, in date order; the scratch table is filled first by FillScratchTable.
    queKlaFac->SetSql(QStringList{
        QStringLiteral("SELECT label,f_facdate,f_type,f_currency, F_payed ,SUM(F_totEuro) as SUMEURO,SUM(F_totVal) as SUMVAL  FROM ")
            + ScratchTableName(),
        QStringLiteral("WHERE f_type = 1"),
        QStringLiteral("GROUP BY label,F_facdate ,f_type, f_currency, f_payed ORDER BY F_facdate")});

    queDatabase2 = Make<TQuery>("queDatabase2");
    queDatabase2->SetUnidirectional(true);

    tabZip = Make<TTable>("tabZip");
    // The "shared." prefix names the attached shared database, so these three tables fail to open
    // when Bind could not attach it.
    tabZip->SetTableName(QStringLiteral("shared.Post"));
    tabCalendar = Make<TTable>("tabCalendar");
    tabCalendar->SetTableName(QStringLiteral("shared.Calendar"));
    Profielen = Make<TTable>("Profielen");
    Profielen->SetTableName(QStringLiteral("shared.profiles"));

    dsPersPerCat = Source("dsPersPerCat", tabContacts);
    dsQueAdressen = Source("dsQueAdressen", queAdressen);
    dsProducts = Source("dsProducts", tabProducts);
    dsQueProducts = Source("dsQueProducts", queProducts);
    dsTabFacturen = Source("dsTabFacturen", TabFact);
    dstabFacLijn = Source("dstabFacLijn", TabFL);
    dsQueFacturen = Source("dsQueFacturen", QueFacturen);
    dsKlaFac = Source("dsKlaFac", queKlaFac);
    dsIni = Source("dsIni", Profielen);

    // Needs QueFacturen, made above. The rules object is made last, once every data set it is
    // given through *this exists.
    BuildPrintQuery(OvraIni());
    m_rules = std::make_unique<TRecordRules>(*this);
}

Tdm::~Tdm()
{
    // Closes and detaches every data set while they still exist, before the children are deleted.
    Unbind();
    if (s_instance == this)
        s_instance = nullptr;
}

Tdm* Tdm::Instance()
{
    return s_instance.data();
}

QList<TDataSet*> Tdm::DataSets() const
{
    return {tabContacts, queDatabase2, queAdressen, TabCategorie, TabLog, tabProducts, TabFact,
            TabFL, QueFacturen, queKlaFac, tabZip, tabCalendar, Profielen, queProducts};
}

bool Tdm::Bind(const QString& administrationFolder, const QString& dataFolder, QString* error)
{
    // Unbinding first means a failed Bind leaves the module with no connection and empty folders,
    // never with the old administration half in place.
    Unbind();
    const QString folder = NormaliseFolder(administrationFolder);
    const QString data = NormaliseFolder(dataFolder);
    const QString adminFile = folder + kAdminFile;
    // Never create an administration database by accident: it is made with the administration.
    if (!QFileInfo(adminFile).isFile()) {
        if (error)
            *error = QStringLiteral("%1 is missing").arg(adminFile);
        return false;
    }
    QString reason;
    // The result is not checked: a failure shows up when the open below cannot attach the shared
    // file.
    EnsureSharedDatabase(data, &reason);
    std::unique_ptr<TDatabase> database = TDatabase::Open(adminFile, SharedDatabaseFile(data), &reason);
    if (!database) {
        // A damaged shared.sqlite must not hide a sound administration: the shared tables
        // then fail on their own (and say which one).
        QString adminReason;
        // Second attempt without the shared file, so only a fault in admin.sqlite itself stops the
        // bind.
        database = TDatabase::Open(adminFile, QString(), &adminReason);
        if (!database) {
            if (error)
                *error = adminReason;
            return false;
        }
    }
    m_database = std::move(database);
    // Raised only on success, so an administration comparing Binding() sees a change only when
    // another bind really took place.
    ++m_binding;
    m_folder = folder;
    m_dataFolder = data;
    for (TDataSet* dataSet : DataSets())
        dataSet->SetDatabase(m_database.get());
    return true;
}

void Tdm::Unbind()
{
    CloseAllTables();
    for (TDataSet* dataSet : DataSets())
        dataSet->SetDatabase(nullptr);
    m_database.reset();
    m_folder.clear();
    m_dataFolder.clear();
}

void Tdm::SetUpDisplay(TDataSet& dataSet)
{
    // Each column gets its label from its upper-cased name, then a format by data type.
    TBeingSetUp settingUp(dataSet);
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField* field = dataSet.Field(i);
        if (!field || field->IsCalculated())
            continue;
        const QString upper = field->FieldName().toUpper();
        field->SetDisplayLabel(FieldDisplayLabel(upper));
        switch (field->DataType()) {
        case ftBoolean:
            field->SetDisplayValues(Translate(NL("Ja;Nee")));
            break;
        case ftFloat:
            field->SetDisplayFormat(QStringLiteral(",#0.00"));
            field->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            break;
        case ftSmallint:
        case ftInteger:
        case ftAutoInc:
        case ftMoney:
            field->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            break;
        case ftDate:
            field->SetEditMask(QStringLiteral("!90/90/0000;1;_"));
            field->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
            break;
        default:
            break;
        }
        // These name checks come after the type switch, so they replace its format. Example: a
        // float column "p_pricee" first gets ",#0.00", then ",#.00 \"EUR\"".
        if (upper == u"P_PRICEE" || upper == u"P_SPRICEE") {
            field->SetDisplayFormat(QStringLiteral(",#.00 \"EUR\""));
        } else if (upper == u"VAT" || upper == u"DISCOUNT" || upper == u"PROFITMARGE") {
            field->SetDisplayFormat(QStringLiteral("0.00 \"%\""));
            field->SetEditFormat(QStringLiteral("0.00"));
        }
    }
}

void Tdm::PointCategoryTable(const QString& tableName)
{
    // Closed first, so the new table name takes effect at the next Open.
    TabCategorie->Close();
    TabCategorie->SetTableName(tableName);
}

namespace {

struct ColumnInfo
{
    QString name;
    int dataType = 0;
};

// Columns in their declared order, with the declared type mapped to the engine's data type;
// CopyTableRows compares them position by position.
QList<ColumnInfo> ColumnsOf(TDatabase& db, const QString& schema, const QString& table)
{
    QList<ColumnInfo> columns;
    for (const TColumnInfo& info : TableColumnInfo(db.sql(), table, schema))
        columns.append({info.name, DataTypeOfDeclared(info.declaredType)});
    return columns;
}

// A missing file has an empty canonical path, so it never matches; CopyTableRows then checks on
// its own that the source exists.
bool SameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

bool Tdm::CopyTableRows(const QString& folder, const QString& tableName, bool update, TTable& table)
{
    TDatabase* database = table.Database();
    if (!database)
        return false;
    QSqlDatabase db = database->sql();
    const bool wasActive = table.Active();
    const QString indexName = table.IndexName();
    if (!table.Exists())
        return false;
    const QString targetSchema = table.SchemaName().isEmpty() ? QStringLiteral("main") : table.SchemaName();
    const QString targetTable = table.ResolvedTableName().isEmpty() ? table.TableName() : table.ResolvedTableName();

    const QString sourceFile = NormaliseFolder(folder) + kAdminFile;
    QString sourceSchema = QStringLiteral("main");
    bool attached = false;
    // When the folder is the bound administration, the rows are read from "main" and nothing is
    // attached.
    if (!SameFile(sourceFile, database->adminFile())) {
        if (!QFileInfo(sourceFile).isFile())
            return false;
        if (!AttachDatabaseFile(*database, sourceFile, QStringLiteral("copysource")))
            return false;
        attached = true;
        sourceSchema = QStringLiteral("copysource");
    }
    // Called on every return path after a successful attach, so "copysource" is never left
    // attached.
    auto detach = [&] {
        if (attached)
            DetachDatabaseFile(*database, QStringLiteral("copysource"));
    };

    const QList<ColumnInfo> target = ColumnsOf(*database, targetSchema, targetTable);
    const QList<ColumnInfo> source = ColumnsOf(*database, sourceSchema, tableName);
    // The source may have extra trailing columns, which are not read. Example: a target (ID int,
    // Naam text) matches a source (id int, naam text, extra), but not a source (Naam text, ID
    // int).
    bool matches = !target.isEmpty() && source.size() >= target.size();
    for (int i = 0; matches && i < target.size(); ++i)
        matches = source.at(i).name.compare(target.at(i).name, Qt::CaseInsensitive) == 0
                  && source.at(i).dataType == target.at(i).dataType;
    if (!matches) {
        detach();
        ShowNotice(NL("Velden van tabelllen zijn niet gelijk! Maak gebruik van import functie"), true, NL("OK"));
        return false;
    }

    // The table is closed while its rows are written through plain queries, and reopened at the
    // end if it was active.
    table.Close();
    QStringList names;
    QStringList marks;
    QStringList sets;
    for (const ColumnInfo& c : target) {
        names.append(QuoteIdentifier(c.name));
        marks.append(QStringLiteral("?"));
        // The first column is the key, so it appears only in the WHERE clause. Example: columns A,
        // B, C give the SET list "B = ?, C = ?".
        if (names.size() > 1)
            sets.append(QuoteIdentifier(c.name) + QStringLiteral(" = ?"));
    }
    const QString into = QuoteIdentifier(targetSchema) + QLatin1Char('.') + QuoteIdentifier(targetTable);
    const QString key = names.first();
    const bool integerKey = target.first().dataType == dtInteger || target.first().dataType == dtSmallInt
                            || target.first().dataType == dtAutoInc;

    // The whole copy is one transaction: a failed step rolls back every row written so far.
    bool ok = database->Transaction();
    if (ok) {
        QSqlQuery read(db);
        read.setForwardOnly(true);
        QSqlQuery insert(db);
        QSqlQuery change(db);
        QSqlQuery exists(db);
        QSqlQuery nextKey(db);
        ok = read.exec(QStringLiteral("SELECT %1 FROM %2.%3").arg(names.join(u','), QuoteIdentifier(sourceSchema),
                                                                  QuoteIdentifier(tableName)))
             && insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(into, names.join(u','), marks.join(u',')))
             && exists.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(into, key))
             && nextKey.prepare(QStringLiteral("SELECT COALESCE(MAX(%2), 0) + 1 FROM %1").arg(into, key))
             && (sets.isEmpty() || change.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(into, sets.join(u','), key)));
        while (ok && read.next()) {
            bool taken = false;
            exists.bindValue(0, read.value(0));
            ok = exists.exec();
            taken = ok && exists.next();
            // Releases the result, so the prepared statement can run again for the next row.
            exists.finish();
            if (!ok)
                break;
            if (taken && update) {
                // A table whose only column is the key has nothing to update, so such rows are
                // skipped.
                if (sets.isEmpty())
                    continue;
                for (int i = 1; i < target.size(); ++i)
                    change.bindValue(i - 1, read.value(i));
                // The key is bound last, to the WHERE placeholder that follows the SET values.
                change.bindValue(target.size() - 1, read.value(0));
                ok = change.exec();
                continue;
            }
            QVariant id = read.value(0);
            if (taken) {
                // Appending keeps every row; a row whose identifier is in use gets a new one.
                if (!integerKey)
                    continue;
                // Run again for each clash, after the inserts made so far in this transaction.
                // Example: with a maximum of 7, the first clashing row gets 8 and the next one 9.
                ok = nextKey.exec() && nextKey.next();
                if (!ok)
                    break;
                id = nextKey.value(0);
                nextKey.finish();
            }
            insert.bindValue(0, id);
            for (int i = 1; i < target.size(); ++i)
                insert.bindValue(i, read.value(i));
            ok = insert.exec();
        }
        if (ok)
            ok = database->Commit();
        else
            database->Rollback();
    }
    detach();
    // The table is reopened only when it was active before, and then its index is restored.
    if (wasActive) {
        table.Open();
        table.SetIndexName(indexName);
    }
    return ok;
}

bool Tdm::FillScratchTable(int rowCount, TQuery& query, int repeat)
{
    // False while no administration is bound.
    return m_database && ::FillScratchTable(*m_database, rowCount, query, repeat);
}

void Tdm::BuildPrintQuery(const QString& ovraIni)
{
    QueFacturen->ClearSql();
    QueFacturen->SetSql(PrintQueryLinesFromSettings(ovraIni));
}

void Tdm::ResetTable(TTable& table)
{
    // The table is opened if needed so that index and filter can be cleared before it closes; if
    // it will not open, nothing is changed.
    if (!table.Active() && !table.Open())
        return;
    table.SetIndexName(QString());
    table.SetFiltered(false);
    table.Close();
}

void Tdm::PackTable(TTable& table)
{
    // The index name is read before Close and set again only when the table reopens.
    const QString indexName = table.IndexName();
    table.Close();
    if (table.Open() && !indexName.isEmpty())
        table.SetIndexName(indexName);
}

bool Tdm::UseSortIndex(TTable& table, const QString& columnName)
{
    QString column = columnName;
    if (column.isEmpty()) {
        if (!table.Active() && !table.Open())
            return false;
        // Without a callback, position 1 is used (the second column).
        const int position = currentSortColumn ? currentSortColumn() : 1;
        if (TField* field = table.Field(position))
            column = field->FieldName();
    }
    if (!column.isEmpty()) {
        for (const TIndexDef& def : table.IndexDefs()) {
            if (def.fields.size() == 1 && def.fields.first().compare(column, Qt::CaseInsensitive) == 0) {
                // The primary index is chosen by its empty name.
                table.SetIndexName(def.primary ? QString() : def.name);
                return true;
            }
        }
    }
    // Fallback when no single-column index matched, or no column was found: if "iadr1" cannot be
    // set, it is built and then set.
    if (!table.SetIndexName(QStringLiteral("iadr1"))) {
        BuildIndex(QStringLiteral("iadr1"), table);
        table.SetIndexName(QStringLiteral("iadr1"));
    }
    return false;
}

void Tdm::BuildIndex(const QString& indexName, TTable& table)
{
    if (!table.Active() && !table.Open())
        return;
    QString field;
    if (indexName.isEmpty()) {
        // The primary index: the engine leaves a table keyed on its first column alone.
        if (table.FieldCount() > 0)
            field = table.Field(0)->FieldName();
    } else {
        // Example: "iadr3" gives column 3, used only when the table has more than three columns
        // and that column is not calculated; otherwise nothing is added.
        const int n = IndexColumnOfName(indexName);
        if (n > 0 && n < table.FieldCount() && !table.Field(n)->IsCalculated())
            field = table.Field(n)->FieldName();
    }
    // The index is added on the closed table, and the table is reopened even when no column was
    // found.
    table.Close();
    if (!field.isEmpty())
        table.AddIndex(indexName, field, !indexName.isEmpty(), indexName.isEmpty());
    table.Open();
}

void Tdm::CloseAllTables()
{
    // Every set is closed before the connection is reset in Unbind.
    queDatabase2->Close();
    for (TDataSet* dataSet : {static_cast<TDataSet*>(tabContacts), static_cast<TDataSet*>(queDatabase2),
                              static_cast<TDataSet*>(queAdressen), static_cast<TDataSet*>(TabCategorie),
                              static_cast<TDataSet*>(TabLog), static_cast<TDataSet*>(tabProducts),
                              static_cast<TDataSet*>(TabFact), static_cast<TDataSet*>(TabFL),
                              static_cast<TDataSet*>(QueFacturen), static_cast<TDataSet*>(queKlaFac),
                              static_cast<TDataSet*>(tabZip), static_cast<TDataSet*>(tabCalendar),
                              static_cast<TDataSet*>(Profielen), static_cast<TDataSet*>(TabCategorie),
                              static_cast<TDataSet*>(queProducts)})
        dataSet->Close();
}

QStringList Tdm::PlacesOfPostcode(const QString& postcode) const
{
    // Empty while unbound; otherwise looked up through the bound connection.
    return m_database ? ::PlacesOfPostcode(m_database->sql(), postcode) : QStringList();
}

QString Tdm::PostcodeOfPlace(const QString& place) const
{
    return m_database ? ::PostcodeOfPlace(m_database->sql(), place) : QString();
}
