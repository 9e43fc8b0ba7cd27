// The record card on a generated administration: the Default contacts screen loaded onto the
// card with its behaviour, beside making the same widgets from records in memory with nothing
// bound; the next contact's values on the card, beside plain SQL reading that row; a postcode
// lookup, beside plain SQL on the postcodes; holding Down in the main window (explorer and
// card painted at each step), beside plain SQL reading each row. Both Default screens built:
// layoutfiles_bench.
//   card_bench [home] [administration]

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sqlite3.h>

#include "bench/benchhome.h"
#include "bench/benchwindow.h"
#include "bench/plainsqlite.h"
#include "cards/screenbuild.h"
#include "cards/screenfile.h"
#include "cards/windows/cardscreen.h"
#include "data/engine/connection.h"
#include "data/engine/datasource.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "data/postcodes.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"
#include "foundation/widgets/install.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"
#include "shell/windows/mainwindow.h"

namespace {

constexpr int kRounds = 30;

// Prints one table line with the median of each list and their ratio; plain is never empty in this
// file, and the result is true only when our median is under target.
bool Row(const char* what, const std::vector<double>& ours, const std::vector<double>& plain, double target)
{
    const double o = Median(ours);
    const double p = Median(plain);
    const bool met = o < target;
    std::printf("%-46s %10.3f %10.3f %7.2f  < %g ms %s\n", what, o, p, p > 0 ? o / p : 0.0, target, met ? "ok" : "MISSED");
    return met;
}

// Reads every column of the statement's rows as the program would show them.
void DrainRow(sqlite3_stmt* statement)
{
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            if (sqlite3_column_type(statement, i) == SQLITE_TEXT)
                (void)QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                                        sqlite3_column_bytes(statement, i));
            else
                (void)sqlite3_column_int64(statement, i);
        }
    }
    // Resetting lets the next timing bind a new value and step the same prepared statement again.
    sqlite3_reset(statement);
}

// Timings paired by kind: ours from the program's own code, plain from bare SQLite for the same
// work.
struct Measured
{
    std::vector<double> ours;
    std::vector<double> plain;
};

// A postcode typed on the card: its places, for codes with one and with several places and
// for one that has none.
Measured PostcodeLookups(TDatabase& db, sqlite3* plainShared)
{
    // Each code is looked up 50 times, giving 300 timings on each side; 9999 is the code with no
    // place.
    const QStringList codes = {QStringLiteral("9000"), QStringLiteral("2040"), QStringLiteral("1000"),
                               QStringLiteral("3500"), QStringLiteral("8400"), QStringLiteral("9999")};
    sqlite3_stmt* statement = nullptr;
    // Prepared once outside the timings, so only binding and stepping are measured on the plain
    // side.
    sqlite3_prepare_v2(plainShared, "SELECT gemeente FROM Post WHERE code = ? ORDER BY rowid", -1, &statement, nullptr);
    Measured m;
    for (int round = 0; round < 50; ++round) {
        for (const QString& code : codes) {
            m.ours.push_back(TimeMs([&] { PlacesOfPostcode(db.sql(), code); }));
            const QByteArray text = code.toUtf8();
            m.plain.push_back(TimeMs([&] {
                // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding does
                // not depend on the QByteArray staying alive.
                sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                DrainRow(statement);
            }));
        }
    }
    sqlite3_finalize(statement);
    return m;
}

// Down held in the main window's explorer: each step moves the record, and the explorer and
// the card are painted; beside plain SQL reading the rows the steps landed on.
bool HoldingDown(const BenchHome& bench, sqlite3* plainAdmin, Measured* out)
{
    // The main window reads its settings from the bench home, so they are written before it
    // starts.
    UseBenchAdministration(bench);
    const auto started = StartBenchWindow("card_bench");
    if (!started)
        return false;
    TfrmMain& window = *started;
    // Startup events and the first paint are handled before timing, so the first Down step is not
    // charged with them.
    QApplication::processEvents();
    window.repaint();
    TExplorer* explorer = window.Explorer();
    TDataSet* contacts = explorer->DataSet();
    // The card's scroll area is found by its object name; without it, or without a data set under
    // the explorer, the measurement is given up.
    auto* card = window.findChild<QScrollArea*>(QStringLiteral("ScrollBoxKla"));
    if (!contacts || !card)
        return false;
    // Focus is on the grid as during real use; the key event is still sent to the grid directly.
    explorer->Grid()->setFocus();
    contacts->First();
    QList<qint64> visited;
    // At most 300 steps, ending early at the last contact.
    for (int i = 0; i < 300 && !contacts->Eof(); ++i) {
        out->ours.push_back(TimeMs([&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(explorer->Grid(), &press);
            explorer->repaint();
            card->viewport()->repaint();
        }));
        // The first field's value after each step is kept as the nummer used by the plain reads
        // below.
        visited.append(contacts->Field(0)->AsVariant().toLongLong());
    }
    sqlite3_stmt* statement = nullptr;
    // The plain side reads the rows the steps reached, one prepared lookup per row, after the
    // window work is done.
    sqlite3_prepare_v2(plainAdmin, "SELECT * FROM Adressen WHERE nummer = ?", -1, &statement, nullptr);
    for (qint64 id : visited) {
        out->plain.push_back(TimeMs([&] {
            sqlite3_bind_int64(statement, 1, id);
            DrainRow(statement);
        }));
    }
    sqlite3_finalize(statement);
    window.close();
    // Fewer than 101 steps counts as failure, which also keeps down.ours non-empty for the
    // slowest-step line in main.
    return visited.size() > 100;
}

} // namespace

int main(int argc, char** argv)
{
    // Runs without a display unless a platform is already chosen in the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFoundationWindows();
    // Every message is printed to stderr and given a default answer, so no dialog waits for a
    // user.
    SetMessageHook([](const MessageRequest& request) {
        std::fprintf(stderr, "card_bench: %s\n", qPrintable(request.text));
        return MessageAnswer{};
    });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "card_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    const QString folder = DataFolder() + bench.name + QLatin1Char('/');
    QString error;
    // Only a Failed result stops the run; the Default screen file of module 1 must exist before it
    // can be loaded.
    if (EnsureScreenFile(folder, bench.name, 1, QStringLiteral("Default"), &error) == ScreenRepair::Failed) {
        std::fprintf(stderr, "card_bench: %s\n", qPrintable(error));
        return 1;
    }
    auto db = TDatabase::Open(folder + QStringLiteral("admin.sqlite"), DataFolder() + QStringLiteral("shared.sqlite"), &error);
    if (!db) {
        std::fprintf(stderr, "card_bench: %s\n", qPrintable(error));
        return 1;
    }
    TTable contacts;
    contacts.SetDatabase(db.get());
    contacts.SetTableName(QStringLiteral("Adressen"));
    if (!contacts.Open()) {
        std::fprintf(stderr, "card_bench: %s\n", qPrintable(contacts.LastError()));
        return 1;
    }
    TDataSource source(&contacts);
    // The column names of Adressen, in field order, are what LoadScreen is given to bind the
    // controls to.
    QStringList columns;
    for (int i = 0; i < contacts.FieldCount(); ++i)
        columns.append(contacts.Field(i)->FieldName());
    CardContext context;
    context.source = &source;
    context.administrationFolder = folder;
    context.dataFolder = DataFolder();
    // Postcode lookups on the card go through the same connection as the data.
    context.postcodes = db->sql();

    QWidget card;
    card.resize(900, 700);
    // Shown so that loading the screen makes real, laid-out widgets.
    card.show();
    const QString screen = ScreenFilePath(folder, QStringLiteral("Default"), 1);
    std::vector<double> load;
    for (int i = 0; i < kRounds; ++i) {
        // Only the load is timed; the card is cleared after each round so every load starts from
        // an empty widget.
        load.push_back(TimeMs([&] { LoadScreen(&card, screen, columns, context); }));
        ClearCard(&card);
    }
    // The nearest plain work: the same widgets made from records in memory, nothing bound.
    QList<CardControl> records = ReadScreenFile(screen).controls;
    // Clearing each control's field leaves nothing to bind, so the peer times widget creation
    // alone.
    for (CardControl& control : records)
        control.field.clear();
    std::vector<double> plainMake;
    for (int i = 0; i < kRounds; ++i) {
        plainMake.push_back(TimeMs([&] {
            for (const CardControl& control : records)
                CreateCardControl(&card, control, CardContext{});
        }));
        ClearCard(&card);
    }

    // The screen is loaded once more and left bound, so each Next below also puts that contact's
    // values on the card.
    LoadScreen(&card, screen, columns, context);
    QApplication::processEvents();
    contacts.First();
    std::vector<double> next;
    // At most 200 steps, stopping at the last contact.
    for (int i = 0; i < 200 && !contacts.Eof(); ++i)
        next.push_back(TimeMs([&] { contacts.Next(); }));
    QSqlQuery row(db->sql());
    row.prepare(QStringLiteral("SELECT * FROM Adressen WHERE rowid = ?"));
    std::vector<double> plainRow;
    // The plain side reads rows 1 to 200 by rowid and turns every column into text, as the card
    // would show them.
    for (int i = 1; i <= 200; ++i) {
        plainRow.push_back(TimeMs([&] {
            row.addBindValue(i);
            if (row.exec() && row.next()) {
                const QSqlRecord values = row.record();
                for (int c = 0; c < values.count(); ++c)
                    values.value(c).toString();
            }
        }));
    }

    // Separate plain connections in WAL mode, one on the shared file for postcodes and one on the
    // administration for contacts.
    sqlite3* plainShared = OpenPlainSqlite(DataFolder() + QStringLiteral("shared.sqlite"), "PRAGMA journal_mode=WAL");
    sqlite3* plainAdmin = OpenPlainSqlite(folder + QStringLiteral("admin.sqlite"), "PRAGMA journal_mode=WAL");
    if (!plainShared || !plainAdmin) {
        std::fprintf(stderr, "card_bench: the files did not open for plain SQL\n");
        return 1;
    }
    const Measured postcodes = PostcodeLookups(*db, plainShared);
    // The bench card is emptied and hidden before the main window opens its own.
    ClearCard(&card);
    card.hide();
    Measured down;
    if (!HoldingDown(bench, plainAdmin, &down)) {
        std::fprintf(stderr, "card_bench: the main window did not open on %s\n", qPrintable(bench.name));
        return 1;
    }
    sqlite3_close(plainShared);
    sqlite3_close(plainAdmin);

    std::printf("the card on %s (%lld controls, %d contacts); median, ms\n", qPrintable(bench.name),
                static_cast<long long>(records.size()), contacts.RecordCount());
    std::printf("%-46s %10s %10s %7s\n", "", "ours", "plain", "ratio");
    bool met = Row("Default contacts screen loaded, bound", load, plainMake, 30);
    met = Row("next contact's values on the card", next, plainRow, 5) && met;
    met = Row("postcode lookup", postcodes.ours, postcodes.plain, 1) && met;
    met = Row("Down held: step painted (explorer + card)", down.ours, down.plain, 16) && met;
    // The single worst step is printed too, since one slow step is a visible stutter even when the
    // median is met.
    std::printf("%-46s %10.3f\n", "  slowest step", *std::max_element(down.ours.begin(), down.ours.end()));
    // Any missed target or failure ends with code 1.
    return met ? 0 : 1;
}
