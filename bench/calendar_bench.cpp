// The calendar on a generated home folder (quillon-generate: as many appointments as
// contacts, 100,000 by default), beside plain SQL through the same connection: the day grid's
// Rebuild of 7 days (reads and layout), the ring marks of 3 months, a reminder tick, and an
// ".ics" import of 10,000 events.
//   calendar_bench [home] [administration]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include "bench/benchhome.h"
#include "calendar/calendarstore.h"
#include "calendar/calendartime.h"
#include "calendar/daylayout.h"
#include "calendar/icalendar.h"
#include "data/engine/busyretry.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/shareddb.h"
#include "foundation/homefolder.h"

namespace {

// One timer shared by every Times call; it is restarted at the top of each round, so no two
// measurements may run at once.
QElapsedTimer g_timer;

template <typename Work>
std::vector<double> Times(int rounds, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        g_timer.start();
        work();
        times.push_back(g_timer.nsecsElapsed() / 1e6);
    }
    return times;
}

bool Row(const char* what, const std::vector<double>& ours, const std::vector<double>& plain, double target)
{
    const double o = Median(ours);
    // An empty plain list, as for the import, gives 0 here, and the ratio column then prints 0.00
    // rather than dividing by zero.
    const double p = plain.empty() ? 0 : Median(plain);
    const bool met = o < target;
    std::printf("%-44s %10.3f %10.3f %7.2f  < %g ms %s\n", what, o, p, p > 0 ? o / p : 0.0, target, met ? "ok" : "MISSED");
    return met;
}

QByteArray TenThousandEvents(const QDate& from)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//Bench//EN\r\n";
    for (int i = 0; i < 10000; ++i) {
        // The events are spread over 700 days from the given start and their hour cycles from 8 to
        // 17: event 13 falls 13 days on at 8 + 3 = 11, written as T110000, and event 701 falls one
        // day on at 09.
        const QDate day = from.addDays(i % 700);
        text += "BEGIN:VEVENT\r\nUID:bench-" + QByteArray::number(i) + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:"
                + day.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T"
                + QByteArray::number(8 + i % 10).rightJustified(2, '0') + "0000\r\nSUMMARY:Bench event "
                + QByteArray::number(i) + "\r\nDESCRIPTION:Imported\\, for the bench\r\n"
                + (i % 3 == 0 ? "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n" : "")
                + "END:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Every busy question is answered false at once, so no prompt can stall a timed round.
    SetDefaultBusyAsker([](const QString&) { return false; });
    QTemporaryDir temporary;
    BenchHome bench;
    if (!PrepareBenchHome(app.arguments(), temporary, "calendar_bench", &bench))
        return 1;
    SetProgramFolder(bench.home);
    const QString folder = DataFolder() + bench.name + QLatin1Char('/');
    QString error;
    auto db = TDatabase::Open(folder + QStringLiteral("admin.sqlite"), SharedDatabaseFile(DataFolder()), &error);
    if (!db) {
        std::fprintf(stderr, "calendar_bench: %s\n", qPrintable(error));
        return 1;
    }
    TCalendarStore store(*db, bench.name, folder + QStringLiteral("admin.ini"));
    store.Prepare();
    const int count = store.Count();
    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();
    // Each calendar timing below is the median of these 50 rounds, as the table header says.
    const int rounds = 50;

    QList<QDate> week;
    for (int i = 0; i < 7; ++i)
        week << today.addDays(i);
    int shown = 0;
    // Each round reads the seven days through the store and lays them out; shown keeps the item
    // count of the last round for the summary line.
    const auto rebuild = Times(rounds, [&] {
        QList<QList<TAppointment>> perDay;
        for (const QDate& day : week)
            perDay << store.OnDay(day);
        shown = int(LayOutDays(week, perDay, 1280, 1100, 40, true).items.size());
    });
    const QString daySql = QStringLiteral("SELECT * FROM shared.Calendar WHERE cal_date = ? ORDER BY cal_date, cal_time, cal_id");
    // The plain peer reads the same seven days with one statement per day and discards the rows,
    // with no layout.
    const auto rebuildPlain = Times(rounds, [&] {
        for (const QDate& day : week)
            ForEachRow(*db, daySql, {day.toString(Qt::ISODate)}, [](const QVariantList&) {});
    });

    // From the first of last month to the last day of next month: a day in the fifth month gives
    // the first of the fourth month through the last day of the sixth.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate last = first.addMonths(3).addDays(-1);
    const auto rings = Times(rounds, [&] { store.DaysWithAppointments(first, last); });
    const auto ringsPlain = Times(rounds, [&] {
        ForEachRow(*db, QStringLiteral("SELECT DISTINCT cal_date FROM shared.Calendar WHERE cal_date BETWEEN ? AND ?"),
                   {first.toString(Qt::ISODate), last.toString(Qt::ISODate)}, [](const QVariantList&) {});
    });

    int due = 0;
    const auto tick = Times(rounds, [&] { due = int(store.DueReminders(now).size()); });
    // The same statement bare; with an ORDER BY the planner walked the date index through the
    // whole table instead (about 70-100 ms here).
    const auto tickPlain = Times(rounds, [&] {
        ForEachRow(*db, TCalendarStore::DueCheckSql(TDueCheck::Timer), {CalendarDays(now)}, [](const QVariantList&) {});
    });

    const QString ics = temporary.path() + QStringLiteral("/bench.ics");
    QFile out(ics);
    // Both a failed open and a write of no bytes end the run with code 1 before anything is
    // measured.
    if (!out.open(QIODevice::WriteOnly) || out.write(TenThousandEvents(today.addDays(1))) <= 0) {
        std::fprintf(stderr, "calendar_bench: cannot write %s\n", qPrintable(ics));
        return 1;
    }
    out.close();
    TICalendarImport imported;
    // Imported only once, since a second import would add the same 10,000 events again; the result
    // is kept to check the count below.
    const auto import = Times(1, [&] { imported = ImportICalendar(store, ics, now); });
    // Removes the imported events by their summary text, so a given home folder keeps only its
    // generated appointments for the next run.
    db->Exec(QStringLiteral("DELETE FROM shared.Calendar WHERE cal_Subject LIKE '%Bench event %'"));

    std::printf("\nCalendar benchmark on %s (%d appointments; %d in the 7 days, %d reminders due)\n", qPrintable(folder),
                count, shown, due);
    std::printf("%-44s %10s %10s %7s  %s\n", "operation (median of 50)", "calendar", "plain SQL", "ratio", "target");
    bool met = Row("Rebuild of 7 days (reads and layout), ms", rebuild, rebuildPlain, 10);
    // Row is called before && met, so every row is printed even after an earlier target was
    // missed.
    met = Row("ring marks of 3 months, ms", rings, ringsPlain, 5) && met;
    met = Row("reminder tick, ms", tick, tickPlain, 2) && met;
    met = Row("import of 10,000 .ics events (once), ms", import, {}, 2000) && met;
    // A short import is reported but does not change the exit code.
    if (imported.added != 10000)
        std::printf("  the import added %d of 10,000 (%s)\n", imported.added, qPrintable(imported.error));
    // 0 when every target was met, 2 when one was missed, and 1 for a failure before measuring.
    return met ? 0 : 2;
}
