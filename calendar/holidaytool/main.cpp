// quillon-holidays: writes the public holiday event lists of resources/events/.
//   quillon-holidays <events folder> [first year] [last year]
// The lists in the repository are this tool's output for 2026-2031.

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include "calendar/holidays.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 2) {
        err << "usage: quillon-holidays <events folder> [first year] [last year]\n";
        return 2;
    }
    const int first = args.size() > 2 ? args.at(2).toInt() : 2026;
    const int last = args.size() > 3 ? args.at(3).toInt() : first + 5;
    if (first < 1583 || last < first || last - first > 50) {
        err << "the years must be Gregorian and in order\n";
        return 2;
    }
    QString folder = QDir(args.at(1)).absolutePath() + QLatin1Char('/');
    if (!QDir().mkpath(folder) || !WriteHolidayLists(folder, first, last)) {
        err << "cannot write into " << folder << "\n";
        return 1;
    }
    return 0;
}
