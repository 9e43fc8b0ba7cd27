#pragma once

#include <QString>

struct ReportDocument;

// The peer of the report benchmarks: the same texts, lines and fonts as the laid-out pages,
// drawn with QPdfWriter directly.
bool PlainPdf(const ReportDocument& document, const QString& path);
