#pragma once

#include "reports/printpipeline.h"

#include <QString>

class QWidget;
class Tdm;
class TfrmCal;

// The calendar's printing through the report engine: a report of the program's reports folder
// over the print table "calprint".

// PrintWithReport: prints the filled print table with the report at once (the print dialog),
// or shows it in the print preview (printed at once when there is no preview).
PrintOutcome PrintWithReport(Tdm& dm, const QString& reportName, bool printAtOnce, QWidget* parent);

// "Afdrukken" of the calendar: a report, the period ("Selectie": the form's chosen days, else
// the range), the print table, then PrintWithReport; "Ok" previews, "Afdrukken" prints.
PrintOutcome PrintCalendar(Tdm& dm, TfrmCal& form, QWidget* parent);
