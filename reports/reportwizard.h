#pragma once

#include "reports/reporttemplate.h"

#include <QList>
#include <QString>

// The layouts the new-report wizard generates, window-free.

enum class WizardStyle {
    Empty,   // "Nieuw leeg lijst": a detail band only
    List,    // "Lijst stijl": all records in columns
    Form,    // "Formulier stijl": a page per record
    Single,  // "Enkelvoudig": the fields once, on the page below the title
    Columns, // "Kolommen": each field on its own line
    Labels,  // a sheet of labels, each field on its own line
};

struct WizardField
{
    QString name;       // the column
    QString label;      // its display label; empty: the name
    int displayWidth = 10; // characters
};

struct WizardOptions
{
    WizardStyle style = WizardStyle::List;
    QList<WizardField> fields;
    // Bands.
    bool title = false;
    bool pageHeader = true;
    bool pageFooter = false;
    bool summary = false;
    bool detail = true;
    // Special options.
    bool landscape = false;
    int columns = 1;           // columns on every page, at least 1
    double columnSpacing = 0;  // units
    QString titleText;
    // Fonts and lines.
    ReportFont labelFont{QStringLiteral("Liberation Sans"), 10, true};
    ReportFont dataFont{QStringLiteral("Liberation Sans"), 10, false};
    bool horizontalLines = false;
    bool verticalLines = false;
    bool box = false;          // "kolomlijnen": the outer edges and a frame around title and header
    // Labels: the sheet.
    int labelRows = 8;
    int labelColumns = 3;
};

// At most this many fields go into a list.
constexpr int MaximumWizardListFields = 200;

// The report the options describe, on an A4 page.
ReportTemplate GenerateReport(const WizardOptions& options);

// The column widths of a list: display width x s + 5 each, narrowed in turn by 10 % (those
// wider than s + 5) until they fit the band or a full round changes nothing.
QList<int> ListColumnWidths(const QList<WizardField>& fields, int dataFontSize, int bandWidth);
