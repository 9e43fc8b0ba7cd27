// startup_bench [home folder] [name]
// The main window on a generated administration (quillon-generate: 100,000 contacts; made in
// a temporary folder unless a home folder is given): the cold start to the first contact's
// caption on screen (create TfrmMain, open DEFADMIN, show), and the switch contacts ->
// products -> contacts, beside the plain SQL that reads the same first rows.
// Targets: start < 1500 ms, switch < 200 ms.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "bench/benchwindow.h"
#include "data/engine/busyretry.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"
#include "shell/windows/mainwindow.h"
#include "foundation/widgets/install.h"

namespace {

// Returns 0 on an empty vector, matching how Row prints an empty first column.
double Max(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// Prints the first, median and maximum values; the caller chooses the target text, including the
// ok or SLOW verdict.
void Row(const char* what, const std::vector<double>& ms, const char* target)
{
    std::printf("%-44s %10.1f %10.1f %10.1f  %s\n", what, ms.empty() ? 0 : ms.front(), Median(ms), Max(ms), target);
}

// Shown and painted: the events of the show are handled.
void Settle(QWidget& w)
{
    // Events posted while one pass is handled are handled by the next pass; the repaint then draws
    // synchronously.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    w.repaint();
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
        return MessageAnswer{};
    });
    SetDefaultBusyAsker([](const QString&) { return false; });
    const QStringList args = app.arguments();
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(args, temporary, "startup_bench", &bench))
        return 1;
    const QString name = bench.name;
    UseBenchAdministration(bench);

    const int rounds = 5;
    std::vector<double> start;
    std::vector<double> toProducts;
    std::vector<double> toContacts;
    std::vector<double> roundTrip;
    QString firstCaption;
    QElapsedTimer timer;
    // Every round creates, shows and destroys its own window, and the "first" column shows round
    // one apart from the rest.
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        auto w = StartBenchWindow("startup_bench");
        if (!w)
            return 1;
        Settle(*w);
        start.push_back(timer.nsecsElapsed() / 1e6);
        // The last round's caption is printed at the end to show which contact the start
        // displayed.
        firstCaption = w->findChild<QLabel*>(QStringLiteral("labMainCap"))->text();

        // Four switches per round over five rounds give 20 samples for each switch column.
        for (int i = 0; i < 4; ++i) {
            timer.start();
            w->SwitchModule(6);
            Settle(*w);
            // The products leg is read before the back timer starts, while timer keeps running, so
            // roundTrip covers both legs.
            const double products = timer.nsecsElapsed() / 1e6;
            QElapsedTimer back;
            back.start();
            w->SwitchModule(1);
            Settle(*w);
            toProducts.push_back(products);
            toContacts.push_back(back.nsecsElapsed() / 1e6);
            roundTrip.push_back(timer.nsecsElapsed() / 1e6);
        }
        w->close();
        // The window is destroyed before the next round starts, so two windows never exist
        // together.
        w.reset();
    }

    // The same first rows in plain SQL.
    std::vector<double> plainStart;
    std::vector<double> plainSwitch;
    {
        // A separately named connection keeps the plain reads apart from other connections. Its
        // removal comes after the block, once db and its queries are gone, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        for (int round = 0; round < rounds; ++round) {
            timer.start();
            // The open is inside the timing, as the window start includes opening the
            // administration.
            db.setDatabaseName(DataFolder() + name + QStringLiteral("/admin.sqlite"));
            db.open();
            QSqlQuery q(db);
            // Every contact id is read in ComName order; rows only drives the walk through the
            // result.
            q.exec(QStringLiteral("SELECT nummer FROM Adressen ORDER BY ComName"));
            int rows = 0;
            while (q.next())
                ++rows;
            q.exec(QStringLiteral("SELECT * FROM Adressen ORDER BY ComName LIMIT 1"));
            q.next();
            plainStart.push_back(timer.nsecsElapsed() / 1e6);
            timer.start();
            // Product ids, then the first product and the first contact again, mirror a switch
            // there and back.
            q.exec(QStringLiteral("SELECT P_ID FROM Products ORDER BY P_ID"));
            while (q.next())
                ++rows;
            q.exec(QStringLiteral("SELECT * FROM Products ORDER BY P_ID LIMIT 1"));
            q.next();
            q.exec(QStringLiteral("SELECT * FROM Adressen ORDER BY ComName LIMIT 1"));
            q.next();
            plainSwitch.push_back(timer.nsecsElapsed() / 1e6);
            // Each round finishes its query and closes, so the next round opens the file again.
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));

    std::printf("\nfirst contact shown: %s\n\n", qPrintable(firstCaption));
    std::printf("%-44s %10s %10s %10s  %s\n", "ms", "first", "median", "max", "target");
    // The verdict uses the maximum, so one slow round is enough for SLOW.
    Row("cold start to the first contact", start, Max(start) < 1500 ? "< 1500 ok" : "< 1500 SLOW");
    Row("  plain SQL: id list + first contact", plainStart, "");
    Row("switch contacts -> products", toProducts, "");
    Row("switch products -> contacts", toContacts, "");
    Row("switch contacts -> products -> contacts", roundTrip, Max(roundTrip) < 200 ? "< 200 ok" : "< 200 SLOW");
    Row("  plain SQL: product ids + both first rows", plainSwitch, "");
    return 0;
}
