/*
 * Imports the records of a source into one database table inside a single transaction. Run opens
 * the transaction and calls Prepare, which resolves the plan's links to columns and builds the
 * bulk insert and the update and row SQL. Prepare also fetches the next identifier, the
 * duplicate-key map, the VAT and currency settings and the completion columns. Then, for each
 * source record, HandleRecord fills a row from the links, lets the resolver decide on a duplicate,
 * fills defaults in Complete, and either inserts or updates. Values that are shortened or left
 * empty are logged, and import.log is written after the commit. RunState carries all of this
 * between calls, along with buffers reused from record to record.
 */
#include "intake/importrun.h"

#include "data/counters.h"
#include "data/engine/bulkinsert.h"
#include "data/engine/catalog.h"
#include "data/engine/collation.h"
#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"
#include "data/engine/schema.h"
#include "data/engine/table.h"
#include "documents/currencyrates.h"
#include "foundation/homefolder.h"
#include "foundation/numbers.h"
#include "foundation/progress.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "intake/importvalues.h"

#include <QDateTime>
#include <QScopeGuard>

#include <memory>

namespace {

// columnOf is keyed by these lower-case names, so every lookup must go through Lower.
QString Lower(const QString& name)
{
    return name.toLower();
}

// Every value of a reused record back to null; most of a wide table's columns already are.
void ClearRecord(QVariantList* record, qsizetype columns)
{
    // resize drops surplus values or adds null ones; only the values still set are cleared.
    record->resize(columns);
    for (QVariant& value : *record)
        if (value.isValid())
            value.clear();
}

// Adds a value's text; a text is read in place.
void AppendText(QString* to, const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        to->append(*static_cast<const QString*>(value.constData()));
    else
        to->append(value.toString());
}

// Null or empty text; a text is looked at in place, since this is asked for every value.
bool IsEmptyValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return static_cast<const QString*>(value.constData())->isEmpty();
    // Values that are not text count as empty when null or when their text is empty.
    return value.isNull() || value.toString().isEmpty();
}

} // namespace

QList<TargetField> TargetFieldsOf(TDatabase& db, const QString& table)
{
    QList<TargetField> fields;
    for (const TColumnInfo& column : TableColumnInfo(db, table)) {
        TargetField field;
        field.name = column.name;
        field.type = DataTypeOfDeclared(column.declaredType, &field.size);
        fields.append(field);
    }
    return fields;
}

QList<TargetField> LinkableFields(const QList<TargetField>& fields)
{
    QList<TargetField> linkable;
    // Starts at 1 because the first column is the identifier, which Prepare uses as the key
    // column. lists, inlist and comname are left out because Complete fills them.
    for (int i = 1; i < fields.size(); ++i) {
        const QString name = Lower(fields.at(i).name);
        if (name != u"lists" && name != u"inlist" && name != u"comname")
            linkable.append(fields.at(i));
    }
    return linkable;
}

QString ImportOutcomeMessage(const ImportOutcome& outcome)
{
    // A failed run shows only its error, with no counts.
    if (!outcome.ok)
        return outcome.error;
    QStringList parts;
    if (outcome.stopped)
        parts.append(FillPlaceholders(Translate(NL("De import werd gestopt bij rij %d van het bronbestand.")),
                                      {QString::number(outcome.stoppedAtRow)}));
    parts.append(FillPlaceholders(Translate(NL("Er werden %d records geïmporteerd")),
                                  {QString::number(outcome.imported)}));
    if (outcome.loggedValues > 0)
        parts.append(FillPlaceholders(Translate(NL("%d waarden werden ingekort of leeg gelaten, zie <%s>")),
                                      {QString::number(outcome.loggedValues), outcome.logFile}));
    return parts.join(u'\n');
}

// What one run needs at hand for every record.
struct TImportRun::RunState
{
    ImportPlan plan;
    QStringList sourceNames;
    bool tableSource = false;
    QList<TargetField> fields;
    // Built in Prepare; any name not found maps to -1 through value(..., -1).
    QHash<QString, int> columnOf;          // lower-case name -> column
    QList<int> linkColumns;                // per link of the plan
    int notesColumn = -1;
    std::unique_ptr<TBulkInsert> insert;
    QString updateSql;
    QString rowSql;
    int duplicateLink = -1;                // the plan's link of the duplicate check
    int duplicateColumn = -1;
    // Keys are added as records are written, so a second source record with the same value counts
    // as a duplicate of the first.
    QHash<QString, qint64> keys;           // folded check value -> identifier
    // The record being built and the incoming values per link, reused from record to record.
    QVariantList record;
    QVariantList incoming;
    bool replaceAll = false;
    bool ignoreAll = false;
    bool stop = false;
    TIdentifierSource identifiers;
    qint64 nextId = 0;
    qint64 lastId = 0;
    qint64 row = 0;
    int imported = 0;
    double standardVat = 21.0;
    QString mainCurrency;
    CurrencyRates rates;
    // The completion rules' columns, found once (-1 when the table lacks one).
    enum class Target { Other, Contacts, Products } target = Target::Other;
    struct
    {
        int comName, company, name, givenName, creatingDate;
        int currency, vat, discount, amount, quantity, minimum, price, priceE, sPrice, sPriceE;
        int lists, inList;
    } completion{};
    // The values the completion rules give, made once rather than per record.
    QVariant today;
    QVariant noLists = QStringLiteral("0");
    QVariant zero = 0;
    // ComName is joined in this reused buffer.
    QString joined;
};

TImportRun::TImportRun(TDatabase& db, const QString& administrationFolder)
    : m_db(db), m_folder(administrationFolder)
{
    // The trailing slash lets admin.ini and import.log be joined directly to the folder.
    if (!m_folder.isEmpty() && !m_folder.endsWith(u'/'))
        m_folder += u'/';
}

bool TImportRun::Prepare(RunState& state, TImportSource& source, const ImportPlan& plan, QString* error)
{
    state.plan = plan;
    state.sourceNames = source.FieldNames();
    state.tableSource = source.IsTable();
    state.fields = TargetFieldsOf(m_db, plan.table);
    // No column information means the table does not exist.
    if (state.fields.isEmpty()) {
        *error = FillPlaceholders(Translate(NL("Tabel <%s> niet gevonden")), {plan.table});
        return false;
    }
    QStringList names;
    for (int i = 0; i < state.fields.size(); ++i) {
        // names keeps the original case for the bulk insert's column list.
        state.columnOf.insert(Lower(state.fields.at(i).name), i);
        names.append(state.fields.at(i).name);
    }
    state.notesColumn = state.columnOf.value(QStringLiteral("notes"), -1);
    for (const ImportLink& link : plan.links) {
        const int column = state.columnOf.value(Lower(link.target), -1);
        // A negative a or b means that side is unused, so only the upper bound is checked.
        const bool badSource = link.a >= state.sourceNames.size() || link.b >= state.sourceNames.size();
        // A column of 0 is refused as well, since the identifier column is always assigned by the
        // run.
        if (column <= 0 || badSource) {
            *error = FillPlaceholders(Translate(NL("Veld <%s> niet gevonden")), {link.target});
            return false;
        }
        state.linkColumns.append(column);
        // When several links target the check field, the last one is used.
        if (!plan.duplicateField.isEmpty() && link.target.compare(plan.duplicateField, Qt::CaseInsensitive) == 0)
            state.duplicateLink = int(state.linkColumns.size()) - 1;
    }
    if (!plan.duplicateField.isEmpty() && state.duplicateLink < 0) {
        *error = FillPlaceholders(Translate(NL("Veld <%s> niet gevonden")), {plan.duplicateField});
        return false;
    }

    const QString table = QuoteIdentifier(plan.table);
    const QString idColumn = QuoteIdentifier(state.fields.first().name);
    state.insert = std::make_unique<TBulkInsert>(m_db, plan.table, names);
    if (!state.insert->IsReady()) {
        *error = state.insert->Error();
        return false;
    }
    QStringList sets;
    for (int i = 1; i < state.fields.size(); ++i)
        sets.append(QuoteIdentifier(state.fields.at(i).name) + QStringLiteral(" = ?"));
    // For columns id, name and city this gives "UPDATE t SET name = ?,city = ? WHERE id = ?".
    // HandleRecord binds columns 1 to n-1 and then the identifier at n.
    state.updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(u','), idColumn);
    state.rowSql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, idColumn);

    TTable target;
    target.SetDatabase(&m_db);
    target.SetTableName(plan.table);
    if (!target.Open()) {
        *error = FillPlaceholders(Translate(NL("Tabel <%s> niet gevonden")), {plan.table});
        return false;
    }
    state.identifiers = IdentifierSourceOf(target);
    target.Close();
    state.nextId = NextIdentifier(&m_db, state.identifiers, true, m_folder + QStringLiteral("admin.ini"), error);
    // A non-positive identifier ends Prepare; the message is whatever NextIdentifier left in
    // error.
    if (state.nextId <= 0)
        return false;

    // The check compares as the program's case-insensitive indexes do; one pass over the
    // column keeps it fast whether or not the column has an index.
    if (state.duplicateLink >= 0) {
        state.duplicateColumn = state.linkColumns.at(state.duplicateLink);
        TStatementCache::Lease keys = m_db.statements().Borrow(
            QStringLiteral("SELECT %1, %2 FROM %3")
                .arg(idColumn, QuoteIdentifier(state.fields.at(state.duplicateColumn).name), table));
        if (!keys.ok()) {
            *error = keys.error();
            return false;
        }
        // Room for the existing rows plus one new key per source record.
        state.keys.reserve(qsizetype(source.RecordCount())
                           + m_db.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong());
        while (keys->nextRow()) {
            const QString key = keys->column(1).toString();
            // Empty values are never stored, so an empty check value never matches as a duplicate.
            if (!key.isEmpty())
                state.keys.insert(FoldText(key), keys->columnInt64(0));
        }
    }

    const QString ovra = OvraIni();
    bool found = false;
    const QString vat = ReadSetting(ovra, QStringLiteral("STBTW"), &found);
    const std::optional<double> rate = ReadImportNumber(vat);
    // A missing or unreadable rate falls back to 21, and that value is written back to the
    // settings.
    if (found && rate) {
        state.standardVat = *rate;
    } else {
        state.standardVat = 21.0;
        WriteSetting(ovra, QStringLiteral("STBTW"), QStringLiteral("21"));
    }
    state.mainCurrency = ReadSetting(ovra, QStringLiteral("MUNT"));
    state.rates = CurrencyRates::Load(DataFolder());

    const auto column = [&](const char* name) { return state.columnOf.value(QLatin1String(name), -1); };
    const QString tableName = Lower(plan.table);
    // Only these two table names get completion rules; every other table gets only the lists and
    // inlist defaults.
    state.target = tableName == u"adressen" ? RunState::Target::Contacts
                   : tableName == u"products" ? RunState::Target::Products
                                              : RunState::Target::Other;
    state.completion = {column("comname"),    column("company"),    column("name"),       column("givenname"),
                        column("creatingdate"), column("p_currency"), column("p_vat"),      column("p_discount"),
                        column("p_amount"),   column("p_quantity"), column("p_minimum"),  column("p_price"),
                        column("p_pricee"),   column("p_sprice"),   column("p_spricee"),  column("lists"),
                        column("inlist")};
    // The creating date is filled as ISO text, such as 2024-01-31.
    state.today = QDate::currentDate().toString(Qt::ISODate);
    return true;
}

QVariant TImportRun::Incoming(const RunState& state, const ImportLink& link, const QVariantList& values) const
{
    const auto valueOf = [&](int field) {
        return field >= 0 && field < values.size() ? values.at(field) : QVariant();
    };
    const auto present = [](const QVariant& v) { return !IsEmptyValue(v); };
    // The same field twice counts once.
    if (link.a < 0 || link.a == link.b)
        return valueOf(link.b);
    if (link.b < 0)
        return valueOf(link.a);
    const QVariant a = valueOf(link.a);
    const QVariant b = valueOf(link.b);
    // In the notes variant only a goes to the column, and b goes to the notes in HandleRecord.
    // Otherwise both are joined by a space, so "Jan" and "Smit" give "Jan Smit", and an empty side
    // gives the other side alone.
    if (state.plan.notesVariant || !present(b))
        return a;
    if (!present(a))
        return b;
    return QString(a.toString() + u' ' + b.toString());
}

void TImportRun::Log(RunState& state, const QString& column, const QVariant& value, const QString& reason)
{
    // state.row is the source row that Run set before HandleRecord.
    m_log.append({state.row, column, value.toString(), reason});
}

QString ResolveCurrency(const QString& text, const QStringList& known, QHash<QString, QString>* choices,
                        const CurrencyChooser& chooser)
{
    // A known normalized code is returned as it is. An unknown one reuses an earlier choice.
    // Otherwise the chooser is asked once per code, and an answer that is not a known code becomes
    // "BEF". The choice is cached, and Run clears the cache for each run.
    const QString code = NormalizedCurrencyCode(text);
    if (known.contains(code))
        return code;
    auto choice = choices->constFind(code);
    if (choice != choices->constEnd())
        return *choice;
    QString chosen = chooser ? chooser(code, known) : QString();
    if (!known.contains(chosen))
        chosen = QStringLiteral("BEF");
    choices->insert(code, chosen);
    return chosen;
}

QString TImportRun::Currency(const RunState& state, const QString& text)
{
    return ResolveCurrency(text, state.rates.KnownCodes(), &m_currencyChoices, m_chooser);
}

void TImportRun::Store(RunState& state, QVariantList* row, int column, const QVariant& raw)
{
    const TargetField& field = state.fields.at(column);
    QVariant currency;
    // Only the currency column goes through the resolution; a null value is converted as it is.
    if (column == state.completion.currency && !raw.isNull())
        currency = Currency(state, raw.toString());
    const QVariant& value = currency.isValid() ? currency : raw;
    QString reason;
    (*row)[column] = ConvertImportValue(value, field.type, field.size, &reason);
    if (!reason.isEmpty())
        Log(state, field.name, value, reason);
}

void TImportRun::Complete(RunState& state, QVariantList* row)
{
    const auto& c = state.completion;
    const auto isNull = [&](int column) { return column >= 0 && IsEmptyValue(row->at(column)); };
    const auto setIfNull = [&](int column, const QVariant& value) {
        if (isNull(column))
            (*row)[column] = value;
    };
    if (state.target == RunState::Target::Contacts) {
        if (c.comName >= 0) {
            const int size = state.fields.at(c.comName).size;
            // Size 60 limits the text to 60 characters, while size 0 or any size above 99 gives
            // 99.
            const int limit = size > 0 ? qMin(size, 99) : 99;
            // The last record's ComName was cleared with the record, so the buffer is ours again.
            QString& joined = state.joined;
            joined.resize(0);
            for (const int column : {c.company, c.name, c.givenName}) {
                if (column < 0 || isNull(column))
                    continue;
                if (!joined.isEmpty())
                    joined += u' ';
                AppendText(&joined, row->at(column));
            }
            // Company "ACME" and name "Smit" give "ACME Smit". When trimming and the limit change
            // nothing, the buffer itself is stored and no copy is made.
            const QStringView comName = QStringView(joined).trimmed().left(limit);
            (*row)[c.comName] = comName.size() == joined.size() ? joined : comName.toString();
        }
        setIfNull(c.creatingDate, state.today);
    } else if (state.target == RunState::Target::Products) {
        setIfNull(c.currency, state.mainCurrency);
        setIfNull(c.vat, state.standardVat);
        for (const int column : {c.discount, c.amount, c.quantity, c.minimum})
            setIfNull(column, state.zero);
        // The rate follows the row's currency after the default above, or the main currency when
        // the table has no currency column.
        const QString code = c.currency >= 0 ? row->at(c.currency).toString() : state.mainCurrency;
        const int rateRow = state.rates.IndexOf(code);
        const double rate = rateRow >= 0 ? ReadImportNumber(state.rates.At(rateRow).rate).value_or(0.0) : 0.0;
        for (const auto& [from, to] : {std::pair{c.price, c.priceE}, std::pair{c.sPrice, c.sPriceE}}) {
            if (from < 0 || to < 0 || isNull(from) || !isNull(to))
                continue;
            // Without a usable rate the euro price stays empty: never 0, never infinite.
            if (rate <= 0) {
                Log(state, state.fields.at(to).name, row->at(from),
                    FillPlaceholders(Translate(NL("geen koers voor munt %s")), {code}));
                continue;
            }
            (*row)[to] = row->at(from).toDouble() / rate;
        }
    }
    // These two defaults apply to every target table.
    setIfNull(c.lists, state.noLists);
    setIfNull(c.inList, state.zero);
}

bool TImportRun::HandleRecord(RunState& state, const QVariantList& values, QString* error)
{
    const int columns = int(state.fields.size());
    QVariantList& row = state.record;
    ClearRecord(&row, columns);
    qint64 existing = 0;
    QString key;
    bool replacing = false;

    // The incoming raw values, one per link; the duplicate dialog may change them.
    QVariantList& incoming = state.incoming;
    incoming.resize(state.plan.links.size());
    for (int i = 0; i < state.plan.links.size(); ++i)
        incoming[i] = Incoming(state, state.plan.links.at(i), values);

    if (state.duplicateLink >= 0) {
        const ImportLink& link = state.plan.links.at(state.duplicateLink);
        const int source = link.a >= 0 ? link.a : link.b;
        // The key comes from the raw source field, not the joined value. It is cut to the column's
        // size, so it matches values stored after the same cut.
        key = source < values.size() ? values.at(source).toString() : QString();
        const TargetField& field = state.fields.at(state.duplicateColumn);
        if (field.size > 0)
            key = key.left(field.size);
        existing = key.isEmpty() ? 0 : state.keys.value(FoldText(key), 0);
    }
    if (existing > 0) {
        // Ignore all skips a duplicate without reading the stored row.
        if (state.ignoreAll)
            return true;
        TStatementCache::Lease stored = m_db.statements().Borrow(state.rowSql);
        stored->bind(1, existing);
        if (!stored.ok() || !stored->nextRow()) {
            *error = stored.ok() ? stored->error() : stored.error();
            return false;
        }
        // Filling the row with the stored record lets a replace keep the columns that have no
        // link, and lets the dialog show current values.
        for (int c = 0; c < columns; ++c)
            row[c] = stored->column(c);
        // The reset frees the cached statement for the next duplicate.
        stored->reset();
        DuplicateAction action = DuplicateAction::Replace;
        if (!state.replaceAll) {
            QList<DuplicateRow> grid;
            for (int i = 0; i < state.plan.links.size(); ++i) {
                const int c = state.linkColumns.at(i);
                grid.append({state.fields.at(c).name, state.fields.at(c).type, row.at(c), incoming.at(i).toString()});
            }
            // Without a resolver every duplicate is ignored. Edits the resolver makes in the
            // grid's new values become the incoming values used for a replace or an add.
            action = m_resolver ? m_resolver(&grid) : DuplicateAction::Ignore;
            for (int i = 0; i < grid.size(); ++i)
                incoming[i] = grid.at(i).newValue;
        }
        switch (action) {
        case DuplicateAction::Stop:
            state.stop = true;
            return true;
        case DuplicateAction::IgnoreAll:
            state.ignoreAll = true;
            return true;
        case DuplicateAction::Ignore:
            return true;
        case DuplicateAction::ReplaceAll:
            state.replaceAll = true;
            replacing = true;
            break;
        case DuplicateAction::Replace:
            replacing = true;
            break;
        case DuplicateAction::Add:
            // Add drops the stored values, so the new record gets only the incoming values and a
            // fresh identifier.
            ClearRecord(&row, columns);
            break;
        }
    }

    for (int i = 0; i < state.plan.links.size(); ++i)
        Store(state, &row, state.linkColumns.at(i), incoming.at(i));
    if (state.plan.notesVariant) {
        QString notes;
        for (const ImportLink& link : state.plan.links) {
            const QVariant b = link.b >= 0 && link.b < values.size() ? values.at(link.b) : QVariant();
            // The notes collect one "field name: value" line for each link whose b side is set and
            // differs from a.
            if (link.a >= 0 && link.a != link.b && !b.toString().isEmpty())
                notes += state.sourceNames.at(link.b) + QStringLiteral(": ") + b.toString() + u'\n';
        }
        if (!notes.isEmpty()) {
            // The notes are appended to what the column already holds, which on a replace is the
            // stored record's notes. Without a column they are logged instead.
            if (state.notesColumn > 0)
                row[state.notesColumn] = QString(row.at(state.notesColumn).toString() + notes);
            else
                Log(state, QStringLiteral("Notes"), notes, Translate(NL("veld ontbreekt")));
        }
    }
    Complete(state, &row);

    if (replacing) {
        TStatementCache::Lease update = m_db.statements().Borrow(state.updateSql);
        for (int c = 1; c < columns; ++c)
            update->bind(c, row.at(c));
        // The identifier binds last, at position n, matching the WHERE of updateSql.
        update->bind(columns, existing);
        if (!update.ok() || !update->run()) {
            *error = update.ok() ? update->error() : update.error();
            return false;
        }
    } else {
        // Identifiers are handed out in sequence, and lastId remembers the highest one for the
        // counter at the end.
        existing = state.nextId++;
        row[0] = existing;
        for (int c = 0; c < columns; ++c)
            state.insert->Set(c, row.at(c));
        if (!state.insert->Insert()) {
            *error = state.insert->Error();
            return false;
        }
        state.lastId = existing;
    }
    if (state.duplicateColumn > 0) {
        // The value as finally stored, after conversion and completion, is registered, so later
        // records compare against what the table now holds.
        const QString stored = row.at(state.duplicateColumn).toString();
        if (!stored.isEmpty())
            state.keys.insert(FoldText(stored), existing);
    }
    ++state.imported;
    return true;
}

ImportOutcome TImportRun::Run(TImportSource& source, const ImportPlan& plan)
{
    ImportOutcome outcome;
    m_log.clear();
    m_currencyChoices.clear();
    const QString adminIni = m_folder + QStringLiteral("admin.ini");
    // A transaction that cannot start is reported as the table being in use.
    if (!m_db.Transaction()) {
        outcome.error = Translate(NL("Tabel in gebruik door andere sessie."));
        return outcome;
    }
    RunState state;
    QString error;
    bool written = Prepare(state, source, plan, &error);
    if (written) {
        ProgressRun progress(plan.caption, int(qMin<qint64>(source.RecordCount(), INT_MAX)), false);
        // Row after row into one table: its generation grows once, at the end of the loop.
        m_db.PauseRowCounting();
        // The guard resumes counting however the block is left.
        const auto resume = qScopeGuard([this] { m_db.ResumeRowCounting(); });
        QVariantList values;
        while (source.Next(&values)) {
            state.row = source.SourceRow();
            const bool handled = HandleRecord(state, values, &error);
            // Let go of the record's texts, so the source refills its values in place.
            ClearRecord(&state.record, state.record.size());
            ClearRecord(&state.incoming, state.incoming.size());
            if (!handled) {
                written = false;
                break;
            }
            // A false Advance means the user stopped; the stop row is the source row reached.
            if (state.stop || !progress.Advance()) {
                outcome.stopped = true;
                outcome.stoppedAtRow = source.SourceRow();
                break;
            }
        }
        // A source error counts only when the loop ran to its end.
        if (written && !outcome.stopped && !source.Error().isEmpty()) {
            error = source.Error();
            written = false;
        }
    }
    // The identifier counter is stored only when some record was inserted; updates leave lastId at
    // 0.
    if (written && state.lastId > 0)
        written = StoreIdentifierCounter(&m_db, state.identifiers, state.lastId, adminIni);
    if (!written || !m_db.Commit()) {
        // When the data was written but the commit failed, a save message is given. When the run
        // failed, the transaction is rolled back.
        if (written)
            error = Translate(NL("De gegevens konden niet worden opgeslagen."));
        else
            m_db.Rollback();
        outcome.error = FillPlaceholders(Translate(NL("Er werd niets geïmporteerd: %s")), {error});
        return outcome;
    }
    // The counter mirrors are flushed only after a successful commit.
    FlushCounterMirrors(adminIni);
    outcome.ok = true;
    outcome.imported = state.imported;
    outcome.loggedValues = int(m_log.size());
    if (!m_log.isEmpty()) {
        outcome.logFile = m_folder + QStringLiteral("import.log");
        // import.log is written only when something was logged.
        SaveLog(outcome.logFile);
    }
    return outcome;
}

void TImportRun::SaveLog(const QString& file)
{
    QStringList lines;
    if (!m_logTitle.isEmpty())
        lines.append(m_logTitle);
    const QString format = Translate(NL("rij %d, veld %s, waarde <%s>: %s"));
    for (const LogEntry& entry : m_log)
        lines.append(FillPlaceholders(format, {QString::number(entry.row), entry.column,
                                               SingleLine(entry.value), entry.reason}));
    // Inside a larger run the log is written when that run stands: one rolled back leaves none.
    m_db.AfterCommit([file, lines, append = m_appendLog] {
        // In append mode the existing lines of the log file come first.
        SaveTextLines(file, append ? LoadTextLines(file) + lines : lines);
    });
}
