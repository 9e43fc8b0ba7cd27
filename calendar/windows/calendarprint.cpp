/*
 * Prints the calendar through the report engine. PrintCalendar first lets the user choose a report
 * template and then a period. It fills the print table from the calendar form and hands over to
 * PrintWithReport. PrintWithReport builds the print request for the calendar's report list and
 * runs it inside a print session.
 */
#include "calendar/windows/calendarprint.h"

#include "calendar/windows/calform.h"
#include "calendar/windows/perioddialog.h"
#include "foundation/messages.h"
#include "foundation/translate.h"
#include "reports/previewhook.h"
#include "reports/windows/printcommands.h"
#include "reports/windows/templateselector.h"

namespace {

constexpr int kCalendarListNumber = 100;

} // namespace

PrintOutcome PrintWithReport(Tdm& dm, const QString& reportName, bool printAtOnce, QWidget* parent)
{
    PrintRequest request;
    request.templateName = reportName;
    request.listNumber = kCalendarListNumber;
    request.kind = tkReport;
    // A preview is only used when printing at once was not asked for and a preview is available;
    // otherwise the report prints directly.
    request.preview = !printAtOnce && HasReportPreview();
    // The session lives around the whole print, and its Finish result is reported separately from
    // the print outcome.
    DialogPrintSession session(parent);
    PrintEnvironment environment;
    environment.printPages = session.Pages();
    environment.previewTitle = Translate(NL("Afdrukvoorbeeld"));
    const PrintOutcome outcome = PrintWithTemplate(dm, request, environment);
    QString error;
    if (!session.Finish(&error))
        ShowNotice(error, false);
    return outcome;
}

PrintOutcome PrintCalendar(Tdm& dm, TfrmCal& form, QWidget* parent)
{
    QString report;
    // The calendar asks its period itself, so the selector only chooses.
    if (!ChooseTemplate(tkReport, kCalendarListNumber, false, &report, Translate(NL("Afdrukken"))))
        return PrintOutcome::NothingDone;
    const std::optional<TPrintPeriod> period = ChoosePrintPeriod(parent);
    if (!period)
        return PrintOutcome::NothingDone;
    QString error;
    // A Selection period uses the days chosen in the month view, whatever the from and to dates
    // say.
    const bool filled = period->selection ? form.FillPrintTable(&error) : form.FillPrintTable(period->from, period->to, &error);
    if (!filled) {
        ShowNotice(error, false);
        return PrintOutcome::NothingDone;
    }
    return PrintWithReport(dm, report, period->printAtOnce, parent);
}
