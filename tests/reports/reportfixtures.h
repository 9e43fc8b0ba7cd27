#pragma once

#include "reports/reporttemplate.h"
#include "reports/rowsource.h"

#include <QString>

#include <memory>

// Small templates and rows the report tests share.

// A page of the given height with 10-unit margins and no footer.
ReportTemplate PlainReport(int pageHeight);

// Rows of (name, city, amount).
std::unique_ptr<ReportTableSource> SalesRows(const QList<std::tuple<QString, QString, double>>& rows);
