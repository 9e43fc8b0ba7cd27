#pragma once

#include <QList>
#include <QString>

#include <functional>

class TDatabase;

// Hiding and restoring whole invoicing years. A hidden year lives in
// "Clean-Up/<year>/Factuur.sqlite" of the administration (its `factuur` and `faclijn` rows),
// zipped into "backup/<administration>/<year>.zip" of the program folder.

struct InvoiceYear
{
    int year = 0;
    bool hidden = false;   // in Clean-Up, not in the live tables
};

// The years of the documents (shown) and the four-digit folders of Clean-Up (hidden), by year.
QList<InvoiceYear> InvoiceYears(TDatabase& db, const QString& administrationFolder);

// The year's file in the administration.
QString HiddenYearFile(const QString& administrationFolder, int year);

// Zips a folder into an archive; the shell gives the program's zip routine.
using ZipFolder = std::function<bool(const QString& archive, const QString& folder, QString* error)>;

struct YearMove
{
    QString administrationFolder;
    QString backupFolder;       // "backup/<administration>/" of the program folder
    int currentYear = 0;        // refused: the year the program works in
    ZipFolder zip;
    // Steps of the work (documents copied, lines, ...); false stops before anything is deleted.
    std::function<bool(int done, int total)> progress;
};

// Hides the year: writes its file, reads it back (documents and lines counted) and zips it;
// only then are the year's documents and lines deleted from the live tables, in one
// transaction, without giving numbers back. A failure before that changes nothing live and
// leaves no year file behind. False with the (translated) reason.
bool HideInvoiceYear(TDatabase& db, int year, const YearMove& move, QString* error);

// Restores a hidden year: refused while the live tables hold documents of that year;
// otherwise its rows are appended in one transaction and the year's file is removed after
// the commit. False with the (translated) reason.
bool RestoreInvoiceYear(TDatabase& db, int year, const YearMove& move, QString* error);
