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

// What poppler reads back from a PDF file: its text (pages split by form feeds, laid out as
// printed) and its page count (-1 when unreadable).
QString PdfText(const QString& path);
int PdfPages(const QString& path);
// Page (from 1) of a PDF as a PNG file beside it, at the resolution; the PNG's path.
QString PdfPagePng(const QString& pdfPath, int page, int dpi);
// The text zbarimg reads from the QR code in a picture; empty when it finds none.
QString ScannedQrCode(const QString& picturePath);
