// selections_bench [home folder] [name]
// Condition search and selection membership on a generated administration (quillon-generate;
// made in a temporary home folder when none is given). The searches stand beside the same
// bound SQL stepped with plain sqlite3 calls in the same run; the membership operations are
// shown against their targets. Every tenth contact gets a note first, so a memo row has
// something to find. The administration is changed: selections are created and deleted.

#include "bench/benchhome.h"
#include "bench/plainsqlite.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/engine_pagedquery.h"
#include "data/engine/engine_statement.h"
#include "data/engine/table.h"
#include "selections/searchquery.h"
#include "selections/selections.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// How many timed runs each median is taken over.
const int kRuns = 5;

struct Row
{
    const char* what;
    double engine;
    // A negative plain time makes Print show "-" and no ratio.
    double plain;  // < 0: no plain counterpart
    const char* target;
};

void Print(const Row& row)
{
    // The ratio is engine over plain: 12 ms against 4 ms prints 3.00; a plain time of exactly 0
    // prints 0.00 instead of dividing.
    if (row.plain >= 0)
        std::printf("%-52s %9.2f %9.2f %6.2f  %s\n", row.what, row.engine, row.plain,
                    row.plain > 0 ? row.engine / row.plain : 0.0, row.target);
    else
        std::printf("%-52s %9.2f %9s %6s  %s\n", row.what, row.engine, "-", "", row.target);
}

// The median of kRuns runs, in milliseconds.
double MedianMs(const std::function<void()>& work)
{
    // The qualified call reaches the two-argument MedianMs outside this namespace, which the local
    // one-argument name would otherwise hide.
    return ::MedianMs(work, kRuns);
}

// Binds the values to the statement's parameters in order, starting at 1; anything neither a
// string nor a double is bound through toLongLong.
void PlainBind(sqlite3_stmt* st, const QVariantList& binds)
{
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& v = binds.at(i);
        if (v.typeId() == QMetaType::QString) {
            const QByteArray text = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes sqlite copy the text, because the UTF-8 buffer is destroyed
            // at the end of this branch.
            sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, i + 1, v.toDouble());
        } else {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        }
    }
}

// The count and the first 50 rows of a query, through plain sqlite3.
int PlainCountAndScreen(sqlite3* db, const TSearchQuery& query)
{
    int count = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, query.countSql.toUtf8().constData(), -1, &st, nullptr);
    PlainBind(st, query.where.values);
    // The count statement yields a single row; its first column is the count.
    if (sqlite3_step(st) == SQLITE_ROW)
        count = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, query.sql.toUtf8().constData(), -1, &st, nullptr);
    PlainBind(st, query.where.values);
    // Reads at most 50 rows and stops earlier when the result is shorter; every column is turned
    // into a QString so the work matches the engine's column reads.
    for (int row = 0; row < 50 && sqlite3_step(st) == SQLITE_ROW; ++row)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            (void)QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    sqlite3_finalize(st);
    return count;
}

// The same through the engine, the query built from the conditions each time.
int EngineCountAndScreen(TDatabase& db, const TSearchRequest& request)
{
    // The query is built from the conditions on every call, so the engine time includes building
    // it, while the plain side reuses a query built once.
    TSearchQuery query;
    QString error;
    if (!BuildSearchQuery(request, &query, &error)) {
        std::fprintf(stderr, "selections_bench: %s\n", qPrintable(error));
        // Returns -1 when the conditions cannot be turned into SQL.
        return -1;
    }
    const int count = db.Scalar(query.countSql, query.where.values).toInt();
    TStatementCache::Lease st = db.statements().Borrow(query.sql);
    st->bindAll(query.where.values);
    for (int row = 0; row < 50 && st->step() == SQLITE_ROW; ++row)
        for (int c = 0; c < st->columnCount(); ++c)
            (void)st->column(c);
    return count;
}

// The search form's path: the result's ordered rows through TPagedQuery, then the first
// screen as the grid shows it.
int PagedCountAndScreen(TDatabase& db, const TSearchRequest& request)
{
    TSearchQuery query;
    QString error;
    if (!BuildSearchQuery(request, &query, &error))
        return -1;
    TPagedQuery result;
    result.SetDatabase(&db);
    result.SetTableName(request.table);
    // The identifier column comes first, ahead of the query's own columns.
    result.SetColumns(QStringList{request.identifier} + query.columns);
    result.SetCondition(query.where);
    if (!result.Open())
        return -1;
    // Reads display text of at most the first 50 rows, fewer when the result is smaller.
    for (int row = 0; row < 50 && row < result.RecordCount(); ++row)
        for (int c = 0; c < result.FieldCount(); ++c)
            (void)result.DisplayTextAt(row, c);
    return result.RecordCount();
}

// Fills only the first condition row, leaving the others as a default TSearchConditions has them.
TSearchConditions One(const QString& field, int op, const QString& value)
{
    TSearchConditions conditions;
    conditions.rows[0] = {field, op, value};
    return conditions;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The busy asker answers false, so a busy database is not retried by waiting for a person.
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "selections_bench", &bench))
        return 1;
    const QString admin = QDir(bench.home).absoluteFilePath(QStringLiteral("data/") + bench.name + QStringLiteral("/admin.sqlite"));
    QString error;
    std::unique_ptr<TDatabase> db = TDatabase::Open(admin, QString(), &error);
    // The plain connection gets WAL, a cache of 16,384 KiB (a negative cache_size counts KiB) and
    // a 256 MiB memory map, so it works with settings of its own rather than the defaults.
    sqlite3* plain = OpenPlainSqlite(admin, "PRAGMA journal_mode=WAL; PRAGMA cache_size=-16384; PRAGMA mmap_size=268435456");
    if (!db || !plain) {
        std::fprintf(stderr, "selections_bench: cannot open %s: %s\n", qPrintable(admin), qPrintable(error));
        return 1;
    }
    // Only empty notes are filled, on every tenth number, so a memo search for "offerte" has rows
    // to find.
    db->Exec(QStringLiteral("UPDATE Adressen SET Notes = 'Belt liever na de middag, vraagt naar de offerte' "
                            "WHERE Notes IS NULL AND nummer % 10 = 0"));
    TSelections selections(*db, 1);
    const int contacts = db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt();
    // The number at position contacts/2 in number order splits the contacts in halves: with
    // 100,000 contacts, OFFSET 50000 gives the 50,001st number.
    const int half = db->Scalar(QStringLiteral("SELECT nummer FROM Adressen ORDER BY nummer LIMIT 1 OFFSET ?"), {contacts / 2}).toInt();

    TSearchRequest request;
    request.context = 1;
    request.table = QStringLiteral("Adressen");
    request.identifier = selections.KeyColumn();
    request.fields = SearchFieldListOf({{QStringLiteral("nummer"), sfInteger}, {QStringLiteral("ComName"), sfText},
                                        {QStringLiteral("Place"), sfText}, {QStringLiteral("Emailaddress"), sfText},
                                        {QStringLiteral("Notes"), sfMemo}, {QStringLiteral("Language"), sfText}},
                                       true);
    std::vector<Row> rows;
    // Builds the query once for the plain side, times both, and returns the count from one more
    // engine run.
    auto search = [&](const char* what, const TSearchConditions& conditions, const char* target) {
        request.conditions = conditions;
        TSearchQuery query;
        BuildSearchQuery(request, &query, &error);
        const double engine = MedianMs([&] { EngineCountAndScreen(*db, request); });
        const double direct = MedianMs([&] { PlainCountAndScreen(plain, query); });
        rows.push_back({what, engine, direct, target});
        return EngineCountAndScreen(*db, request);
    };
    search("\"bevat\" on Place, count + first screen", One(QStringLiteral("Place"), toContains, QStringLiteral("ge")), "< 250 ms");
    // Set again here so the paged comparison does not depend on what the search lambda left in the
    // request.
    request.conditions = One(QStringLiteral("Place"), toContains, QStringLiteral("ge"));
    {
        TSearchQuery query;
        BuildSearchQuery(request, &query, &error);
        rows.push_back({"the same through the search form's result set", MedianMs([&] { PagedCountAndScreen(*db, request); }),
                        MedianMs([&] { PlainCountAndScreen(plain, query); }), "< 250 ms"});
    }
    search("\"begint met\" on ComName, count + first screen", One(QStringLiteral("ComName"), toStartsWith, QStringLiteral("jan")),
           "< 30 ms");
    TSearchConditions five;
    five.rows[0] = {QStringLiteral("Place"), toContains, QStringLiteral("e")};
    five.rows[1] = {QStringLiteral("ComName"), toNotContains, QStringLiteral("x")};
    five.rows[2] = {QStringLiteral("Emailaddress"), toContains, QStringLiteral("@")};
    five.rows[3] = {QStringLiteral("nummer"), coGreater, QStringLiteral("10")};
    // An empty value with "not equal" asks for contacts whose Language is not empty.
    five.rows[4] = {QStringLiteral("Language"), toNotEqual, QString()};
    search("five rows, count + first screen", five, "< 400 ms");
    search("a memo row (\"bevat\" on Notes)", One(QStringLiteral("Notes"), toContains, QStringLiteral("offerte")), "< 400 ms");

    // Membership: a 50,000-record result stored in a selection, activated, counted, left.
    const TSqlCondition upperHalf{QStringLiteral("(\"nummer\" > ?)"), {half}};
    int number = 0;
    // Create with false, unlike the dynamic selection made with true further down; AddWhere then
    // stores the members matching the upper half.
    rows.push_back({"new selection: store a 50,000-row result", TimeMs([&] {
                        number = selections.Create(QStringLiteral("Bench"), {}, {}, false);
                        selections.AddWhere(number, upperHalf);
                    }),
                    -1, "< 1 s"});
    // The members become the contacts at or below half, the other side of the split.
    rows.push_back({"replace its members by the lower half", TimeMs([&] {
                        selections.ReplaceWhere(number, {QStringLiteral("(\"nummer\" <= ?)"), {half}});
                    }),
                    -1, "< 1 s"});
    TTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("Adressen"));
    // The table is opened in iAdr5 order; the same table serves the activation runs and the timed
    // posts below.
    table.SetIndexName(QStringLiteral("iAdr5"));
    table.Open();
    std::vector<double> activating, leaving;
    for (int run = 0; run < kRuns; ++run) {
        activating.push_back(TimeMs([&] {
            // The membership filter is set on every run, and reading 50 rows' display text stands
            // for the first page.
            table.SetFilter(MembersOfSelectionFilter(number));
            table.SetFiltered(true);
            for (int row = 0; row < 50; ++row)
                (void)table.DisplayTextAt(row, 1);
        }));
        // Leaving the selection also puts the table back unfiltered for the next run.
        leaving.push_back(TimeMs([&] { table.SetFiltered(false); }));
    }
    rows.push_back({"activate it to its first page (writes nothing)", Median(activating), -1, "< 150 ms"});
    rows.push_back({"leave it (show all records)", Median(leaving), -1, "< 100 ms"});
    int members = 0;
    // The plain count uses the same membership SQL, with the selection number bound as its first
    // parameter.
    const TSqlCondition count = MembersOfSelectionSql(QStringLiteral("LISTS"), number);
    const QString countSql = QStringLiteral("SELECT count(*) FROM Adressen WHERE ") + count.sql;
    // The member count from the last run goes into the heading.
    const double engineCount = MedianMs([&] { members = selections.MemberCount(number); });
    const double plainCount = MedianMs([&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(plain, countSql.toUtf8().constData(), -1, &st, nullptr);
        sqlite3_bind_int(st, 1, number);
        sqlite3_step(st);
        sqlite3_finalize(st);
    });
    rows.push_back({"count its members", engineCount, plainCount, "< 30 ms"});

    QVariantList ids;
    // Numbers counting up from half+1 until 50,000 are collected, whether or not each belongs to a
    // contact.
    for (int id = half + 1; ids.size() < 50000; ++id)
        ids << id;
    rows.push_back({"add 50,000 marked rows", TimeMs([&] { selections.AddRecords(number, ids); }), -1, "< 1 s"});
    // The same numbers as were just added.
    rows.push_back({"remove 50,000 marked rows", TimeMs([&] { selections.RemoveRecords(number, ids); }), -1, "< 1 s"});
    rows.push_back({"delete a 50,000-member selection", TimeMs([&] { selections.Delete(number); }), -1, "< 1 s"});

    // A dynamic selection on the upper half, built from one "nummer greater than" condition.
    const QString dynamicFilter = FilterStringOf(One(QStringLiteral("nummer"), coGreater, QString::number(half)));
    rows.push_back({"new dynamic selection (RebuildDynamicSelection)", TimeMs([&] {
                        number = selections.Create(QStringLiteral("Dynamisch"), {}, dynamicFilter, true);
                    }),
                    -1, "< 1 s"});
    // Deleted untimed; only its creation is measured.
    selections.Delete(number);

    // A post with 50 dynamic selections against one with none.
    table.SetFiltered(false);
    // Every post runs the membership update first, so its cost shows in the post times.
    table.BeforePost = [&](TDataSet& record) { selections.UpdateMembershipBeforePost(record); };
    auto posts = [&] {
        std::vector<double> times;
        for (int i = 0; i < 200; ++i) {
            // Steps through the first 1,000 records with stride 37: i = 3 edits record 112.
            table.SetRecNo(1 + (i * 37) % 1000);
            table.Edit();
            // Alternating values make every post a real change to Place.
            table.FieldByName(QStringLiteral("Place"))->SetValue(i % 2 ? QStringLiteral("Gent") : QStringLiteral("Brugge"));
            times.push_back(TimeMs([&] { table.Post(); }));
        }
        return Median(times);
    };
    const double without = posts();
    QList<int> dynamic;
    for (int i = 0; i < 50; ++i)
        dynamic << selections.Create(QStringLiteral("D%1").arg(i), {},
                                     FilterStringOf(One(QStringLiteral("Place"), toEqual, QStringLiteral("Gent%1").arg(i))), true);
    const double with = posts();
    // The difference of the two medians, in ms, is the extra cost of the 50 dynamic selections per
    // post.
    rows.push_back({"a post with 50 dynamic selections (ms more)", with - without, -1, "< 0.5 ms more"});
    for (int n : dynamic)
        selections.Delete(n);

    std::printf("\nSelections benchmark on %s (%d contacts, %d members)\n", qPrintable(admin), contacts, members);
    std::printf("%-52s %9s %9s %6s  %s\n", "operation (ms)", "engine", "sqlite3", "ratio", "target");
    for (const Row& row : rows)
        Print(row);
    sqlite3_close(plain);
    return 0;
}
