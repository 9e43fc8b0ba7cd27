// quillon-generate [--contacts N] <home folder> [name]
// Makes a large administration for benchmarks and trials: by default 100,000 contacts, 20,000
// products and 10,000 documents with 100,000 lines (another N scales them in proportion), with
// Dutch, French and German names, streets and the Belgian postcodes, and as many appointments
// as contacts in the data folder's calendar (when it is empty). The same run always gives the
// same data.

#include "calendar/calendarstore.h"
#include "calendar/sampleappointments.h"
#include "cards/screenbuild.h"
#include "data/engine/connection.h"
#include "data/newadministration.h"
#include "data/sampledata.h"
#include "data/shareddb.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

namespace {

// The owner of the benchmark administration: its first contact.
QMap<QString, QString> DemoProfile()
{
    return {{QStringLiteral("Name"), QStringLiteral("Peeters Jan")},
            {QStringLiteral("company"), QStringLiteral("Quillon Demo BV")},
            {QStringLiteral("Zip"), QStringLiteral("9000")},
            {QStringLiteral("Address"), QStringLiteral("Kouter 12")},
            {QStringLiteral("Place"), QStringLiteral("Gent")},
            {QStringLiteral("Telephone Private"), QString()},
            {QStringLiteral("Telephone office"), QStringLiteral("09 223 45 67")},
            {QStringLiteral("Fax"), QStringLiteral("09 223 45 68")},
            {QStringLiteral("Gsm"), QStringLiteral("0475 12 34 56")},
            {QStringLiteral("Email"), QStringLiteral("info@quillon-demo.be")},
            {QStringLiteral("Website"), QStringLiteral("www.quillon-demo.be")},
            {QStringLiteral("vatnr"), QStringLiteral("BE 0123.456.749")},
            {QStringLiteral("Accountnr"), QStringLiteral("BE68 5390 0754 7034")}};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    int contacts = 100000;
    // --contacts is recognised only as the first argument with its value right after it. Both are
    // removed, so the positional arguments parse as without the option. A value that is not a
    // number, or is below 10, exits with 2.
    if (args.size() > 2 && args.at(1) == QStringLiteral("--contacts")) {
        bool ok = false;
        contacts = args.at(2).toInt(&ok);
        if (!ok || contacts < 10) {
            std::fprintf(stderr, "quillon-generate: --contacts takes a number of 10 or more\n");
            return 2;
        }
        args.remove(1, 2);
    }
    // What remains must be the program, the home folder and an optional name, which defaults to
    // Groot. Any other count prints the usage and exits with 2.
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: quillon-generate [--contacts N] <home folder> [name]\n");
        return 2;
    }
    // Messages of the library go to the terminal; nobody is there to click them away.
    SetMessageHook([](const MessageRequest& request) {
        std::fprintf(stderr, "%s\n", qPrintable(request.text));
        return MessageAnswer{};
    });
    SetDefaultBusyAsker([](const QString& question) {
        std::fprintf(stderr, "%s\n", qPrintable(question));
        return false;
    });
    const QString home = QDir(args.at(1)).absolutePath();
    const QString name = args.size() > 2 ? args.at(2).trimmed() : QStringLiteral("Groot");
    SetProgramFolder(home);
    const QString folder = DataFolder() + name + QLatin1Char('/');
    // An existing admin.sqlite is never overwritten; the run exits with 1. An empty name skips
    // this check and is then refused by CheckNewAdministrationName.
    if (!name.isEmpty() && QFileInfo::exists(folder + QStringLiteral("admin.sqlite"))) {
        std::fprintf(stderr, "quillon-generate: the administration %s exists already; nothing was changed\n",
                     qPrintable(folder));
        return 1;
    }
    QString error;
    if (!CheckNewAdministrationName(name, &error)) {
        std::fprintf(stderr, "quillon-generate: \"%s\" is no administration name: %s\n", qPrintable(name),
                     qPrintable(error));
        return 2;
    }
    if (!EnsureHomeFolder()) {
        std::fprintf(stderr, "quillon-generate: cannot set up the home folder %s\n", qPrintable(home));
        return 1;
    }
    // MUNT and DEFADMIN are written only when the read reports them missing, so an existing home
    // folder keeps its own currency and default administration.
    bool found = false;
    ReadSetting(OvraIni(), QStringLiteral("MUNT"), &found);
    if (!found)
        WriteSetting(OvraIni(), QStringLiteral("MUNT"), QStringLiteral("EUR"));
    ReadSetting(OvraIni(), QStringLiteral("DEFADMIN"), &found);
    if (!found)
        WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), name);

    NewAdministration request;
    request.name = name;
    request.profile = DemoProfile();
    request.mainCurrency = QStringLiteral("EUR");
    request.buildScreen = BuildScreenFromTemplate;
    // The administration's files are created first; on failure the reason is printed and the run
    // exits with 1.
    if (!CreateAdministrationFiles(request, &error)) {
        std::fprintf(stderr, "quillon-generate: %s\n", qPrintable(error));
        return 1;
    }
    // The new admin.sqlite is opened together with the shared database file from the data folder.
    // Sample data and appointments are filled through this connection.
    std::unique_ptr<TDatabase> db = TDatabase::Open(folder + QStringLiteral("admin.sqlite"),
                                                    SharedDatabaseFile(DataFolder()), &error);
    if (!db) {
        std::fprintf(stderr, "quillon-generate: %s\n", qPrintable(error));
        return 1;
    }
    // LargeSampleSize scales every table from the contact count. The callback prints each step
    // with its duration as it finishes.
    const bool ok = FillSampleData(*db, folder, LargeSampleSize(contacts), &error, [](const QString& step, qint64 ms) {
        std::printf("%-22s %6lld ms\n", qPrintable(step), static_cast<long long>(ms));
    });
    if (!ok) {
        std::fprintf(stderr, "quillon-generate: %s failed\n", qPrintable(error));
        return 1;
    }
    // The appointments are timed separately here, in the same format as the steps above.
    QElapsedTimer timer;
    timer.start();
    TCalendarStore calendar(*db, name, folder + QStringLiteral("admin.ini"));
    // The calendar store on the new database and its admin.ini is filled with appointments. A
    // failure exits with 1 and the reason.
    if (!FillSampleAppointments(calendar, contacts, QDate::currentDate(), contacts, &error)) {
        std::fprintf(stderr, "quillon-generate: appointments: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%-22s %6lld ms\n", "appointments", static_cast<long long>(timer.elapsed()));
    std::printf("administration %s ready\n", qPrintable(folder));
    return 0;
}
