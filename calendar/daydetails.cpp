/*
 * Builds the texts the day grid shows without touching any window. These are the header cell's
 * date, the heading of a day column, which shortens as the column narrows, and the hint, title and
 * message of the current cell. Every user-visible word passes through Translate.
 */
#include "calendar/daydetails.h"

#include "foundation/translate.h"

QString DayHeaderText(const QDate& day, const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Spelled-out months become numbers. MMMM is replaced first, because replacing MMM inside it
    // would leave MM plus a stray M. For example, "d MMM yy" becomes "d MM yyyy" once the year
    // step below has run.
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MM")).replace(QStringLiteral("MMM"), QStringLiteral("MM"));
    // Only a two-digit year is widened, because replacing "yy" inside "yyyy" would give eight
    // digits.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return locale.toString(day, format);
}

TDayHeading DayHeadingOf(const QDate& day, int columnWidth)
{
    // The platform counts Monday 1 .. Sunday 7, the day names Sunday 1 .. Saturday 7.
    const int weekday = day.dayOfWeek() % 7 + 1;
    const bool narrow = columnWidth < 120;
    TDayHeading heading;
    heading.weekday = (narrow ? ShortDayName(weekday) : DayName(weekday)).toUpper();
    const QString month = MonthName(day.month());
    heading.monthYear = (narrow ? month.left(3) : month) + QLatin1Char(' ') + QString::number(day.year());
    // Between 120 and 139 pixels the full names show, but the week line stays empty.
    if (columnWidth > 139)
        heading.week = Translate(NL("week")) + QLatin1Char(' ') + QString::number(day.weekNumber());
    heading.day = QString::number(day.day());
    return heading;
}

TCellDetails CellDetailsOf(const TAppointment* appointment)
{
    TCellDetails details;
    if (!appointment) {
        details.title = Translate(NL("Boodschap"));
        return details;
    }
    const TAppointment& a = *appointment;
    QStringList lines;
    lines << Translate(NL("Onderwerp:")) + QLatin1Char(' ') + a.subject
          << Translate(NL("Datum:")) + QLatin1Char(' ') + a.date.toString(QStringLiteral("dd/MM/yyyy"))
          << Translate(NL("Tijd:")) + QLatin1Char(' ') + a.time.toString(QStringLiteral("HH:mm"));
    // The reminder line appears only while the appointment's reminder is pending.
    if (a.Pending())
        lines << Translate(NL("Herinnering:")) + QLatin1Char(' ')
                     + a.ReminderMoment().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // A contact counts as linked by either its number or its name, and the title line is repeated
    // inside the hint.
    const bool linked = a.contactNumber != 0 || !a.contactName.isEmpty();
    if (linked) {
        details.title = Translate(NL("Gekoppeld aan:")) + QLatin1Char(' ') + a.contactName;
        lines << details.title;
    } else {
        details.title = Translate(NL("Boodschap"));
    }
    // A blank line separates the facts from the message in the hint.
    lines << QString() << Translate(NL("Boodschap:")) << a.message;
    details.hint = lines.join(QLatin1Char('\n'));
    details.message = a.message;
    return details;
}
