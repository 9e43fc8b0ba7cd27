// automation_bench [home folder] [name]
// The automation interface on a bus of its own (a dbus-daemon the bench starts), called by a
// QtDBus client in another thread while the main window serves on the main thread, on the
// generated administration (100,000 contacts): the IsActive round trip, LocateContact beside
// the indexed lookup of the same contact in plain SQL, and AddRegTime on a 1,000-line
// document beside the document store's own save of that document.
// Targets: IsActive < 1 ms, LocateContact < 10 ms, AddRegTime < 60 ms (medians).

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/benchhome.h"
#include "bench/benchwindow.h"
#include "bench/plainsqlite.h"
#include "data/dm.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "documents/factuur.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"
#include "foundation/widgets/install.h"
#include "shell/automation.h"
#include "shell/windows/automationservice.h"
#include "shell/windows/mainwindow.h"

namespace {

// kLines is the number of lines in the long document. kTimedLine is the index of the line whose
// text the client sends with AddRegTime.
constexpr int kLines = 1000;
constexpr int kTimedLine = 500;

void Row(const char* what, const std::vector<double>& ms, const char* target = "")
{
    std::printf("%-52s %9.3f %9.3f  %s\n", what, ms.empty() ? 0.0 : ms.front(), Median(ms), target);
}

const char* Verdict(const std::vector<double>& ms, double limit)
{
    return Median(ms) < limit ? "ok" : "SLOW";
}

// A document of 1,000 lines for the administration's first contact; its identifier.
int AddLongDocument(const QString& adminFile)
{
    QString error;
    auto db = TDatabase::Open(adminFile, QString(), &error);
    if (!db) {
        std::fprintf(stderr, "automation_bench: %s\n", qPrintable(error));
        return 0;
    }
    QVariantList row;
    // One query gives both the next F_ID (the largest plus one, or 1 on an empty table) and the
    // lowest contact number. A zero return makes main stop as "could not be prepared".
    if (ReadFirstRow(*db, QStringLiteral("SELECT COALESCE(MAX(F_ID), 0) + 1, (SELECT MIN(nummer) FROM Adressen) FROM factuur"),
                     {}, &row) != RowRead::Found)
        return 0;
    const int id = row.value(0).toInt();
    // The header and all lines go in one transaction. ok short-circuits, so after the first failed
    // statement no further statement runs and 0 is returned.
    bool ok = db->Exec(QStringLiteral("BEGIN"));
    ok = ok && db->Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_CID, F_CURRENCY, F_PAYED, F_LOCKED, "
                                       "F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF, F_PREPAYED) "
                                       "VALUES (?, 'UREN', '2026-12-01', ?, 'EUR', 0, 0, 0, 0, 0, 1, 1, 0)"),
                        {id, row.value(1)});
    // Each line gets its own product text ("Uren week 0" up to "Uren week 999").
    for (int line = 0; ok && line < kLines; ++line)
        ok = db->Exec(QStringLiteral("INSERT INTO faclijn (FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT) "
                                     "VALUES (?, 2, ?, 40, 40, 21)"),
                      {id, QStringLiteral("Uren week %1").arg(line)});
    ok = ok && db->Exec(QStringLiteral("COMMIT"));
    return ok ? id : 0;
}

// The contact numbers to look up, in random order.
std::vector<int> SomeContacts(const QString& adminFile, int count)
{
    // Draws count numbers with replacement, so a contact may appear more than once. The result is
    // empty when the file cannot be opened or has no contacts, and main rejects that.
    QString error;
    auto db = TDatabase::Open(adminFile, QString(), &error);
    std::vector<int> all;
    if (db)
        ForEachRow(*db, QStringLiteral("SELECT nummer FROM Adressen"), {},
                   [&](const QVariantList& row) { all.push_back(row.at(0).toInt()); });
    std::vector<int> chosen;
    for (int i = 0; i < count && !all.empty(); ++i)
        chosen.push_back(all.at(QRandomGenerator::global()->bounded(int(all.size()))));
    return chosen;
}

// The indexed lookup of the same contacts in plain SQL: the whole record by its number.
std::vector<double> PlainLookups(const QString& adminFile, const std::vector<int>& ids)
{
    std::vector<double> ms;
    // Opens the same file with plain sqlite3 in WAL mode. The statement is prepared once and reset
    // for each id, so each time covers bind, step and column reads but not the preparation.
    sqlite3* db = OpenPlainSqlite(adminFile, "PRAGMA journal_mode=WAL");
    if (!db)
        return ms;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Adressen WHERE nummer = ?", -1, &select, nullptr);
    for (int id : ids) {
        QElapsedTimer timer;
        timer.start();
        sqlite3_reset(select);
        sqlite3_bind_int(select, 1, id);
        while (sqlite3_step(select) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(select); ++c)
                sqlite3_column_value(select, c);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return ms;
}

// Builds a method call to the automation service's name, object path and interface. The arguments
// are set in the order given.
QDBusMessage Method(const char* member, const QVariantList& args = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(Automation::kServiceName, Automation::kObjectPath,
                                                          Automation::kInterface, QString::fromLatin1(member));
    message.setArguments(args);
    return message;
}

// Filled only by the client thread. main reads it after client->wait(). failure keeps only the
// first error seen.
struct ClientTimes
{
    std::vector<double> active;
    std::vector<double> locate;
    std::vector<double> regTimeFirst;
    std::vector<double> regTime;
    QString failure;
};

// The client's side: blocking calls from its own thread and connection.
void RunClient(const QString& address, const std::vector<int>& contacts, int document, const QString& line,
               ClientTimes* times)
{
    // A named connection of its own to the bench's private bus. The service uses a different
    // connection name, so every call passes through the daemon.
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("automation-bench-client"));
    auto timed = [&](const QDBusMessage& message, std::vector<double>* into) {
        QElapsedTimer timer;
        timer.start();
        // Blocks for the reply for up to 60,000 ms. The time covers the round trip and the main
        // thread serving the call.
        const QDBusMessage reply = bus.call(message, QDBus::Block, 60000);
        into->push_back(timer.nsecsElapsed() / 1e6);
        // An error reply or a timeout is still timed. Only the first such message is kept.
        if (reply.type() != QDBusMessage::ReplyMessage && times->failure.isEmpty())
            times->failure = message.member() + QStringLiteral(": ") + reply.errorMessage();
        return reply;
    };
    for (int i = 0; i < 2000; ++i)
        timed(Method("IsActive"), &times->active);
    for (int id : contacts) {
        // The first reply argument, read as a bool, tells whether the contact was found. A false
        // marks a failure.
        if (!timed(Method("LocateContact", {id}), &times->locate).arguments().value(0).toBool() && times->failure.isEmpty())
            times->failure = QStringLiteral("contact %1 not found").arg(id);
    }
    // The first call switches to the documents module and loads the document.
    timed(Method("AddRegTime", {0.25, document, line}), &times->regTimeFirst);
    // The first call adds 0.25. The 40 timed calls then alternate -0.25 (even i) and +0.25 (odd
    // i), so they cancel out and the line ends 0.25 above where it started.
    for (int i = 0; i < 40; ++i) {
        const QDBusMessage reply = timed(Method("AddRegTime", {i % 2 ? 0.25 : -0.25, document, line}), &times->regTime);
        if (!reply.arguments().value(0).toBool() && times->failure.isEmpty())
            times->failure = QStringLiteral("AddRegTime found no line");
    }
    // The local handle is replaced by an empty connection before disconnectFromBus, so this thread
    // holds no copy of the named connection when it is removed.
    bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(QStringLiteral("automation-bench-client"));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFoundationWindows();
    SetMessageHook([](const MessageRequest& request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        // Prints each message and returns the default answer, so no dialog waits.
        return MessageAnswer{};
    });
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "automation_bench", &bench))
        return 1;
    UseBenchAdministration(bench);
    const QString adminFile = DataFolder() + bench.name + QStringLiteral("/admin.sqlite");
    const int document = AddLongDocument(adminFile);
    // Two hundred random contact numbers, shared by the bus lookups and the plain SQL lookups.
    const std::vector<int> contacts = SomeContacts(adminFile, 200);
    if (document == 0 || contacts.empty()) {
        std::fprintf(stderr, "automation_bench: the administration could not be prepared\n");
        return 1;
    }

    QProcess daemon;
    // A private bus daemon. --nofork keeps it the child that QProcess can terminate, and
    // --print-address writes the bus address as the first line of output, which is read below.
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address")});
    // Waits up to 5 s for the start and another 5 s for the address line.
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) {
        std::fprintf(stderr, "automation_bench: dbus-daemon did not start\n");
        return 1;
    }
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();

    auto window = StartBenchWindow("automation_bench");
    if (!window)
        return 1;
    window->activateWindow();
    // The service registers on its own connection to the same daemon. On failure the reason is in
    // why.
    TAutomationService service(*window);
    QString why;
    if (!service.Register(QDBusConnection::connectToBus(address, QStringLiteral("automation-bench-service")), &why)) {
        std::fprintf(stderr, "automation_bench: %s\n", qPrintable(why));
        return 1;
    }

    // The line a client passes: the record of line 500 without its line identifier.
    window->SwitchModule(7, 1, -1);
    window->DataModule()->TabFact->Locate(QStringLiteral("F_ID"), document);
    TFactuur& factuur = *window->Factuur();
    // Stops unless the shown document is the one just added and it has at least kLines lines.
    if (factuur.Header().F_ID != document || factuur.LineCount() < kLines) {
        std::fprintf(stderr, "automation_bench: the document of %d lines did not load\n", kLines);
        return 1;
    }
    // The client sends the LineCompareKey of that line's text with "2" put in front.
    const QString line = Automation::LineCompareKey(factuur.Line(kTimedLine).Text()).prepend(QStringLiteral("2"));
    window->SwitchModule(1, 1, -1);

    ClientTimes times;
    // QThread::create copies address, contacts, document and line into the thread. times is passed
    // by pointer and written only there.
    QThread* client = QThread::create(RunClient, address, contacts, document, line, &times);
    // A loop of its own: quitting the application would close the window.
    QEventLoop serving;
    QObject::connect(client, &QThread::finished, &serving, &QEventLoop::quit);
    client->start();
    // The nested loop keeps the main thread serving bus calls until the client thread finishes and
    // quits it.
    serving.exec();
    // Waiting first makes sure the thread has ended before times is read and the thread is
    // deleted.
    client->wait();
    delete client;

    // The same change called directly (no bus), and the store's own save of the same
    // document, taken in turns so both meet the same load.
    std::vector<double> direct;
    std::vector<double> storeSave;
    TFactuur& shown = *window->Factuur();
    for (int i = 0; i < 20; ++i) {
        bool changed = false;
        // The same alternating change, but made through the service object without the bus.
        direct.push_back(TimeMs([&] { changed = service.AddRegTime(i % 2 ? 0.25 : -0.25, document, line); }));
        if (!changed && times.failure.isEmpty())
            times.failure = QStringLiteral("AddRegTime called directly found no line (module %1, document %2)")
                                .arg(window->CurrentModule())
                                .arg(window->Factuur() ? window->Factuur()->Header().F_ID : -1);
        // BeginLineChanges is called before each save, and only SaveLines itself is timed.
        shown.BeginLineChanges();
        storeSave.push_back(TimeMs([&] { shown.SaveLines(); }));
    }
    const std::vector<double> plain = PlainLookups(adminFile, contacts);
    // Teardown in order: the service leaves the bus, the window closes and is released, and then
    // the daemon is stopped.
    service.Unregister();
    window->close();
    window.reset();
    daemon.terminate();
    daemon.waitForFinished(5000);

    if (!times.failure.isEmpty())
        std::printf("failure: %s\n", qPrintable(times.failure));
    std::printf("\n%-52s %9s %9s  %s\n", "ms", "first", "median", "target");
    Row("IsActive round trip", times.active, Verdict(times.active, 1.0));
    Row("LocateContact (100,000 contacts)", times.locate, Verdict(times.locate, 10.0));
    Row("  plain SQL: the contact by its number", plain);
    Row("AddRegTime, 1,000 lines, document already shown", times.regTime, Verdict(times.regTime, 60.0));
    Row("  first call: switch to documents and load", times.regTimeFirst);
    Row("  the same called directly, without the bus", direct);
    Row("  the document store's own save of it", storeSave);
    // The exit status is 1 whenever any failure was recorded, even though all timings were
    // printed.
    return times.failure.isEmpty() ? 0 : 1;
}
