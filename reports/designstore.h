#pragma once

#include "reports/reporttemplate.h"

#include <QString>
#include <QStringList>

// Opening and saving a designed template in the template store: the template file and its
// index record belong together, so a save changes both or neither.

// Where an open template lives and what its index record says.
struct DesignTarget
{
    int kind = 1;          // 1 reports, 2 labels, 5 agendas, 6 label templates
    QString name;          // relative name without extension
    int listNumber = 1;    // field 3
    int labelRows = 0;     // labels: fields 5 and 6, kept as they were
    int labelColumns = 0;
};

// Why a name typed for "Opslaan als" cannot be used (Dutch, to translate), empty when it can:
// a template name stays in its folder, so "..", absolute names, "/", "\", "|" and control
// characters are refused. A name of the kind's index is always accepted: it is already there.
QString TemplateNameProblem(int kind, const QString& name);
// The names of the kind's index (field 1 of each record), as "Opslaan als" offers them.
QStringList TemplateIndexNames(int kind);
// Whether the kind already has a template of that name (its file or its index record).
bool TemplateExists(int kind, const QString& name);

struct DesignLoad
{
    bool ok = false;
    ReportTemplate report;
    DesignTarget target;
    QString error; // translated; names the file and the element
};
// The template with its index record (list number; label rows and columns).
DesignLoad LoadDesignedTemplate(int kind, const QString& name);

// Writes the template file and its index record. The new file is written beside the old one
// and renamed over it; when the index cannot be written the old file is put back (or the new
// one removed), so a failed save leaves the store as it was. False with a translated message.
bool SaveDesignedTemplate(const DesignTarget& target, const ReportTemplate& report, QString* error);
