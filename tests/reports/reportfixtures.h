#pragma once

#include "reports/reporttemplate.h"
#include "reports/rowsource.h"

#include <QString>

#include <memory>

// Small templates and rows the report tests share.

ReportElement MakeElement(ElementKind kind, const QString& text, QRect rect);
ReportBand MakeBand(BandKind kind, int height, QList<ReportElement> elements);

// A page of the given height with 10-unit margins and no footer.
ReportTemplate PlainReport(int pageHeight);

// Rows of (name, city, amount).
std::unique_ptr<ReportTableSource> SalesRows(const QList<std::tuple<QString, QString, double>>& rows);
