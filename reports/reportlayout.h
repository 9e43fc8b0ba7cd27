#pragma once

#include "reports/reportexpression.h"
#include "reports/reporttemplate.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Pagination, apart from painting: the rows are read once (twice when PAGECOUNT is printed,
// so every page knows the count) and the result is pages of positioned texts and shapes that
// can be painted in any order, on any device.

struct LaidItem
{
    const ReportElement* element = nullptr; // kind, font, alignment, frame
    QRectF rect;                            // on the page, in units
    QString text;                           // shown text; memo lines joined by "\n"; picture path
};

struct LaidPage
{
    QList<LaidItem> items;
};

struct ReportDocument
{
    std::shared_ptr<const ReportTemplate> report;
    QList<LaidPage> pages;
    QStringList problems; // expressions that did not parse, columns that do not exist
    // Pictures made in memory for this print, by the name the items carry; the painter looks
    // here before it reads a file.
    QHash<QString, QImage> images;
};

struct LayoutOptions
{
    QDate today = QDate::currentDate();
    // Labels: positions of the first sheet left blank (already used), and how many labels each
    // row gets, side by side.
    int blankLabels = 0;
    int copies = 1;
    // Relative picture names are found here.
    QString pictureFolder;
    // The picture of an image element on the current row (a file or a name of the document's
    // images); empty keeps the element's own picture.
    std::function<QString(const ReportElement& element)> pictureOf;
};

// The context's data source is moved over its rows; profile and VAR provider are read.
ReportDocument LayoutReport(std::shared_ptr<const ReportTemplate> report,
                            const ExpressionContext& context, const LayoutOptions& options);
