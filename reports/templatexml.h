#pragma once

#include "reports/reporttemplate.h"

#include <QByteArray>
#include <QString>

// The template file: XML with a version. A file of a newer version is refused whole; unknown
// elements and attributes of a known version are passed over, so older programs read what
// they understand. Any bad value refuses the file with a message naming file and element.

constexpr int ReportTemplateVersion = 1;

struct TemplateReadResult
{
    bool ok = false;
    ReportTemplate report;
    QString error; // translated, names the file and the element
};

TemplateReadResult ParseReportTemplate(const QByteArray& xml, const QString& fileName);
TemplateReadResult ReadReportTemplate(const QString& path);

QByteArray ReportTemplateXml(const ReportTemplate& report);
// Written atomically; false with a translated message when the file cannot be written.
bool WriteReportTemplate(const QString& path, const ReportTemplate& report, QString* error);
