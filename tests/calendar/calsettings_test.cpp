/*
 * Checks the calendar settings kept in the ini file and the texts shown for days and cells.
 * TCalendarLook is read with defaults when keys are missing, the first-entry flag flips once, and
 * the chosen days round-trip through cal.ini. DayHeadingOf shortens its parts as the column
 * narrows, and DayHeaderText formats a date for a locale. CellDetailsOf builds the panel title,
 * the message and the tooltip for an appointment or for an empty cell.
 */
#include "calendar/calsettings.h"
#include "calendar/daydetails.h"

#include <gtest/gtest.h>

#include "common/testfolder.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"

TEST(CalendarSettings, LookDefaultsAndStoredColours)
{
    TestFolder folder;
    const QString ini = folder.path() + QStringLiteral("ovra.ini");
    // An ini file that does not exist yet gives the defaults.
    TCalendarLook look = ReadCalendarLook(ini);
    EXPECT_TRUE(look.rings);
    EXPECT_EQ(look.background, QColor(Qt::white));
    EXPECT_EQ(look.text, QColor(0, 81, 98));
    EXPECT_EQ(look.headerText, QColor(0, 81, 98));
    EXPECT_FALSE(look.messagePanel);   // off unless set
    // Blue * 65536 + green * 256 + red.
    WriteSetting(ini, QStringLiteral("CALBACKCOLOR"), QString::number(1 * 65536 + 2 * 256 + 3));
    WriteSetting(ini, QStringLiteral("SHOWRINGS"), QStringLiteral("FALSE"));
    WriteSetting(ini, QStringLiteral("CALBOODSVENSTER"), QStringLiteral("FALSE or TRUE"));
    look = ReadCalendarLook(ini);
    // 1 × 65536 + 2 × 256 + 3 decodes to red 3, green 2, blue 1.
    EXPECT_EQ(look.background, QColor(3, 2, 1));
    EXPECT_FALSE(look.rings);
    // This mixed value still switches the panel on.
    EXPECT_TRUE(look.messagePanel);
}

TEST(CalendarSettings, FirstEntryOnlyOnce)
{
    TestFolder folder;
    const QString ini = folder.path() + QStringLiteral("ovra.ini");
    EXPECT_TRUE(IsFirstCalendarEntry(ini));
    // Marking writes CALFIRSTTIME as FALSE, after which the next entry is no longer the first.
    ASSERT_TRUE(MarkCalendarEntered(ini));
    EXPECT_FALSE(IsFirstCalendarEntry(ini));
    EXPECT_EQ(ReadSetting(ini, QStringLiteral("CALFIRSTTIME")), QStringLiteral("FALSE"));
}

TEST(CalendarSettings, ChosenDaysRoundTripAndAnUnreadableFileIsEmptied)
{
    TestFolder folder;
    const QString file = ChosenDaysFile(folder.path());
    EXPECT_TRUE(file.endsWith(QStringLiteral("cal.ini")));
    EXPECT_TRUE(ReadChosenDays(file).isEmpty());   // missing
    const QList<QDate> days{QDate(2026, 12, 14), QDate(2027, 1, 2)};
    ASSERT_TRUE(WriteChosenDays(file, days));
    EXPECT_EQ(ReadChosenDays(file), days);
    // A single line that is not a date makes the whole file unreadable: nothing is returned and
    // the file is emptied.
    ASSERT_TRUE(SaveTextLines(file, {QStringLiteral("14/12/2026 00:00:00"), QStringLiteral("no date")}));
    EXPECT_TRUE(ReadChosenDays(file).isEmpty());
    EXPECT_TRUE(LoadTextLines(file).isEmpty());
}

TEST(DayDetails, HeadingsNarrowWithTheColumnAndWeeksAreIso)
{
    // Monday 4 January 2027: ISO week 1 (the old count said 2).
    const QDate day(2027, 1, 4);
    // At 200 pixels every part is present: the full weekday, the full month, the ISO week and the
    // day number.
    TDayHeading wide = DayHeadingOf(day, 200);
    EXPECT_EQ(wide.weekday, QStringLiteral("MAANDAG"));
    EXPECT_EQ(wide.monthYear, QStringLiteral("januari 2027"));
    EXPECT_EQ(wide.week, QStringLiteral("week 1"));
    EXPECT_EQ(wide.day, QStringLiteral("4"));
    // At 139 pixels the week is gone, at 130 the weekday is still in full, and at 119 both the
    // weekday and the month are abbreviated.
    EXPECT_TRUE(DayHeadingOf(day, 139).week.isEmpty());
    EXPECT_EQ(DayHeadingOf(day, 130).weekday, QStringLiteral("MAANDAG"));
    const TDayHeading narrow = DayHeadingOf(day, 119);
    EXPECT_EQ(narrow.weekday, QStringLiteral("MA"));
    EXPECT_EQ(narrow.monthYear, QStringLiteral("jan 2027"));
    EXPECT_EQ(DayHeadingOf(QDate(2026, 12, 13), 200).weekday, QStringLiteral("ZONDAG"));
}

TEST(DayDetails, HeaderTextHasANumericMonthAndAFourDigitYear)
{
    struct Case
    {
        QLocale locale;
        QString text;
    };
    const Case cases[] = {
        {QLocale(QLocale::Dutch, QLocale::Belgium), QStringLiteral("4/01/2027")},
        {QLocale(QLocale::Dutch, QLocale::Netherlands), QStringLiteral("04-01-2027")},
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("1/4/2027")},
    };
    for (const Case& c : cases) {
        // Only the shape is checked, a four-digit year and no month name, whatever order the
        // locale uses.
        const QString text = DayHeaderText(QDate(2027, 1, 4), c.locale);
        EXPECT_TRUE(text.contains(QStringLiteral("2027"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("jan"), Qt::CaseInsensitive)) << text.toStdString();
    }
}

TEST(DayDetails, AppointmentAndEmptyCell)
{
    TAppointment a;
    a.date = QDate(2026, 12, 14);
    a.time = QTime(9, 30);
    a.subject = QStringLiteral("09:30 Tandarts");
    a.message = QStringLiteral("Kaart meenemen");
    a.remind = true;
    // The reminder is set 15 minutes before the appointment.
    a.SetReminderMoment(QDateTime(a.date, QTime(9, 15)));
    TCellDetails details = CellDetailsOf(&a);
    EXPECT_EQ(details.title, QStringLiteral("Boodschap"));
    EXPECT_EQ(details.message, a.message);
    // The tooltip lists subject, date, time and reminder, then a blank line and the message.
    EXPECT_EQ(details.hint, QStringLiteral("Onderwerp: 09:30 Tandarts\nDatum: 14/12/2026\nTijd: 09:30\n"
                                           "Herinnering: 14/12/2026 09:15\n\nBoodschap:\nKaart meenemen"));
    // Shown already: no reminder line; a linked contact names itself.
    a.displayed = true;
    a.contactNumber = 4;
    a.contactName = QStringLiteral("Jan Peeters");
    details = CellDetailsOf(&a);
    EXPECT_EQ(details.title, QStringLiteral("Gekoppeld aan: Jan Peeters"));
    EXPECT_FALSE(details.hint.contains(QStringLiteral("Herinnering")));
    EXPECT_TRUE(details.hint.contains(QStringLiteral("Gekoppeld aan: Jan Peeters")));
    // A null appointment, meaning an empty cell, gives the default title with an empty message and
    // hint.
    details = CellDetailsOf(nullptr);
    EXPECT_EQ(details.title, QStringLiteral("Boodschap"));
    EXPECT_TRUE(details.message.isEmpty());
    EXPECT_TRUE(details.hint.isEmpty());
}
