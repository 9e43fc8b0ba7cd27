// newdocument_bench [home folder] [name]
// A new sales invoice in the main window on a generated administration (quillon-generate:
// 100,000 contacts; made in a temporary folder unless a home folder is given), offscreen: from
// the contact chooser's OK (the contact given) until the document grid has the focus with the
// invoice's number and payment reference, beside plain SQL inserting a header row on the same
// connection.
// Target: < 20 ms.

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/benchhome.h"
#include "bench/benchwindow.h"
#include "data/dm.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "documents/windows/documentpage.h"
#include "documents/windows/sgfactuur.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"
#include "foundation/widgets/install.h"
#include "shell/windows/mainwindow.h"

namespace {

// Times making a new sales invoice through the main window, offscreen, on a benchmark
// administration. Twenty times, it picks a contact, calls NewDocument and repaints the document
// grid inside the timed span. It then checks that the invoice got a number, a reference starting
// with +++ and the grid's focus. Last in each round, it times a plain INSERT of a header row on
// the same database. Row prints both medians beside the target and marks the window's median ok
// only when it is below the target.
void Row(const char* what, const std::vector<double>& window, const std::vector<double>& plain, double target)
{
    const double median = Median(window);
    std::printf("%-44s %10.3f %10.3f %10.1f  %s\n", what, median, Median(plain), target, median < target ? "ok" : "SLOW");
}

} // namespace

int main(int argc, char** argv)
{
    // A platform that is already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFoundationWindows();
    // Every message request is answered with a default MessageAnswer.
    SetMessageHook([](const MessageRequest&) { return MessageAnswer{}; });
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "newdocument_bench", &bench))
        return 1;
    UseBenchAdministration(bench);
    const auto w = StartBenchWindow("newdocument_bench");
    if (!w)
        return 1;
    w->SwitchModule(7, 1, -1);
    // Pending events are handled here so they fall outside the first timed round.
    QApplication::processEvents();
    TDatabase& db = *w->DataModule()->Database();
    TTable* documents = w->DataModule()->TabFact;
    const qint64 contacts = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen")).toLongLong();
    const qint64 firstContact = db.Scalar(QStringLiteral("SELECT MIN(nummer) FROM Adressen")).toLongLong();
    std::printf("%lld contacts, %lld documents\n\n", contacts,
                db.Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur")).toLongLong());
    std::printf("%-44s %10s %10s %10s\n", "", "window", "plain SQL", "target");
    std::printf("%-44s %10s %10s %10s\n", "", "ms", "ms", "ms");

    std::vector<double> window, plain;
    for (int i = 0; i < 20; ++i) {
        // Contacts are spread over the table in steps of 4999, wrapped by the contact count. For
        // example, with first number 1 and 100,000 contacts, round 3 takes 14,998. qMax avoids a
        // modulo by zero when the table is empty.
        const qint64 contact = firstContact + (i * 4999) % qMax<qint64>(1, contacts);
        bool made = false;
        window.push_back(TimeMs([&] {
            made = w->NewDocument(1, contact);
            w->DocumentPage()->Grid()->repaint();
        }));
        const QString number = documents->FieldByName(QStringLiteral("F_FACNR"))->AsString();
        const QString reference = documents->FieldByName(QStringLiteral("F_OGM"))->AsString();
        // Any failed check ends the program with exit code 1 at once, before that round's plain
        // insert.
        if (!made || number.isEmpty() || !reference.startsWith(QStringLiteral("+++"))
            || w->focusWidget() != w->DocumentPage()->Grid()) {
            std::fprintf(stderr, "newdocument_bench: invoice %d was not made (%s, %s)\n", i, qPrintable(number),
                         qPrintable(reference));
            return 1;
        }
        plain.push_back(TimeMs([&] {
            // F_ID is the current maximum plus one, and the invoice number is P followed by the
            // round index.
            db.Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_TYPE, F_CID, F_FACNR, F_FACDATE) "
                                   "VALUES ((SELECT COALESCE(MAX(F_ID), 0) + 1 FROM factuur), 1, ?, ?, ?)"),
                    {contact, QStringLiteral("P%1").arg(i), QDate::currentDate()});
        }));
    }
    Row("new invoice: chooser's OK -> grid, numbered", window, plain, 20);
    w->close();
    // The exit code is 0 even when the row is marked SLOW.
    return 0;
}
