/*
 * Checks FillPrintTable, which fills a calprint table on each connection with one row per printed
 * line of the chosen days. An empty day gets three empty lines for hour 0 and for each hour from 8
 * to 19, 39 rows in all. Appointments take those lines first and overflow into extra rows, and an
 * appointment outside those hours gets rows of its own. Rows reads the table back in print order,
 * and CountOf counts the rows of one hour, split by whether they hold an appointment.
 */
#include "calendarfixture.h"

#include "calendar/calprint.h"
#include "data/engine/engine_rows.h"
#include "data/engine/query.h"

namespace {

const QDate kDay(2026, 12, 14);

struct PrintRow
{
    QString date;
    QString time;
    QString subject;
    qint64 contact;
    bool full;
};

} // namespace

class CalendarPrint : public CalendarTest
{
protected:
    // Rows are ordered by date, then time, then filled before empty, then insertion order, so list
    // positions follow the printed order.
    QList<PrintRow> Rows(TDatabase& db)
    {
        QList<PrintRow> rows;
        QString error;
        EXPECT_TRUE(ForEachRow(db,
                               QStringLiteral("SELECT cal_date, cal_time, cal_Subject, cal_cnr, CAL_FULL FROM calprint "
                                              "ORDER BY cal_date, cal_time, CAL_FULL DESC, rowid"),
                               {},
                               [&](const QVariantList& r) {
                                   rows.append({r.at(0).toString(), r.at(1).toString(), r.at(2).toString(),
                                                r.at(3).toLongLong(), r.at(4).toLongLong() != 0});
                               },
                               &error))
            << error.toStdString();
        return rows;
    }
    static int CountOf(const QList<PrintRow>& rows, const QString& time, bool full)
    {
        int n = 0;
        for (const PrintRow& r : rows)
            n += r.time == time && r.full == full;
        return n;
    }
};

TEST_F(CalendarPrint, AnEmptyDayHasThreeRowsPerPrintedHour)
{
    QString error;
    // The same day given twice still yields only one day's 39 rows.
    ASSERT_TRUE(FillPrintTable(*storeA, QList<QDate>{kDay, kDay}, &error)) << error.toStdString();
    const QList<PrintRow> rows = Rows(*dbA);
    ASSERT_EQ(rows.size(), 39);
    EXPECT_EQ(rows.first().time, QStringLiteral("00:00"));
    EXPECT_EQ(CountOf(rows, QStringLiteral("08:00"), false), 3);
    EXPECT_EQ(CountOf(rows, QStringLiteral("19:00"), false), 3);
    EXPECT_EQ(CountOf(rows, QStringLiteral("20:00"), false), 0);
    EXPECT_EQ(rows.last().date, QStringLiteral("2026-12-14"));
}

// The old table left out appointments outside hour 0 and 8 to 19, and any beyond three in an
// hour, without a word.
TEST_F(CalendarPrint, EveryAppointmentIsPrintedUnderItsHour)
{
    for (int i = 0; i < 4; ++i)
        Add(*storeA, Appointment(kDay, QTime(9, 10 * i), QStringLiteral("nine %1").arg(i)));
    Add(*storeA, Appointment(kDay, QTime(10, 30), QStringLiteral("ten")));
    Add(*storeA, Appointment(kDay, QTime(21, 30), QStringLiteral("evening")));
    TAppointment linked = Appointment(kDay, QTime(12, 0), QStringLiteral("own contact"));
    linked.contactNumber = 5;
    linked.administration = QStringLiteral("A");
    Add(*storeA, linked);
    TAppointment foreign = Appointment(kDay, QTime(12, 0), QStringLiteral("foreign contact"));
    foreign.contactNumber = 6;
    foreign.administration = QStringLiteral("B");
    Add(*storeA, foreign);
    Add(*storeA, Appointment(kDay.addDays(1), QTime(9, 0), QStringLiteral("not chosen")));

    QString error;
    ASSERT_TRUE(FillPrintTable(*storeA, QList<QDate>{kDay}, &error)) << error.toStdString();
    const QList<PrintRow> rows = Rows(*dbA);
    // Nine o'clock has four appointments for three lines, giving one extra row. 21:30 lies outside
    // the printed hours and gets a row of its own. 10:30 fills one of the three 10:00 lines,
    // leaving two empty.
    EXPECT_EQ(rows.size(), 39 + 1 + 1);   // a fourth at nine, one at 21:00
    EXPECT_EQ(CountOf(rows, QStringLiteral("09:00"), true), 4);
    EXPECT_EQ(CountOf(rows, QStringLiteral("09:00"), false), 0);
    EXPECT_EQ(CountOf(rows, QStringLiteral("10:00"), true), 1);
    EXPECT_EQ(CountOf(rows, QStringLiteral("10:00"), false), 2);
    EXPECT_EQ(CountOf(rows, QStringLiteral("21:00"), true), 1);
    QStringList nine;
    for (const PrintRow& r : rows) {
        if (r.time == QStringLiteral("09:00"))
            nine << r.subject;
        // A contact number is kept only when the appointment's administration is A, the store's
        // own; the contact from B prints as 0.
        if (r.subject == QStringLiteral("own contact")) {
            EXPECT_EQ(r.contact, 5);
        }
        if (r.subject == QStringLiteral("foreign contact")) {
            EXPECT_EQ(r.contact, 0);
        }
        EXPECT_NE(r.subject, QStringLiteral("not chosen"));
    }
    // Appointments within one hour keep their time order, 09:00 up to 09:30.
    EXPECT_EQ(nine, (QStringList{QStringLiteral("nine 0"), QStringLiteral("nine 1"), QStringLiteral("nine 2"),
                                 QStringLiteral("nine 3")}));
}

TEST_F(CalendarPrint, ARangeAndTwoProgramsPrintingAtOnce)
{
    Add(*storeA, Appointment(kDay.addDays(1), QTime(8, 0), QStringLiteral("in range")));
    QString error;
    // The range is inclusive: the 14th to the 16th is three days, 3 × 39 rows.
    ASSERT_TRUE(FillPrintTable(*storeA, kDay, kDay.addDays(2), &error)) << error.toStdString();
    ASSERT_TRUE(FillPrintTable(*storeB, QList<QDate>{kDay}, &error)) << error.toStdString();
    const QList<PrintRow> a = Rows(*dbA);
    EXPECT_EQ(a.size(), 3 * 39);
    EXPECT_EQ(CountOf(a, QStringLiteral("08:00"), true), 1);
    // Each connection has its own print table.
    EXPECT_EQ(Rows(*dbB).size(), 39);

    // The report's own query reads it.
    TQuery report;
    report.SetDatabase(dbA.get());
    // The report query is opened against this adressen table, created with these columns just
    // before it.
    ASSERT_TRUE(dbA->Exec(QStringLiteral("CREATE TABLE adressen (nummer INTEGER PRIMARY KEY, ComName CHAR(99))")));
    report.SetSql(CalendarPrintQuery());
    ASSERT_TRUE(report.Open()) << report.LastError().toStdString();
    EXPECT_EQ(report.RecordCount(), 3 * 39);
}
