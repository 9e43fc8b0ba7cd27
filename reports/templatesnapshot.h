#pragma once

#include <QImage>
#include <QString>

struct ReportDocument;

// The picture the template selector shows for a template: its first page, made small.

// The longer side of the picture, in pixels.
constexpr int TemplateSnapshotSide = 220;

// The first page on white, reduced so that its longer side is TemplateSnapshotSide pixels; a
// null image when there is no page.
QImage TemplateSnapshot(const ReportDocument& document);

// Saves TemplateSnapshot as a bitmap: written under a temporary name beside the file and renamed
// over it, so an old picture stays whole when writing fails. False with a translated message
// naming the file.
bool SaveTemplateSnapshot(const ReportDocument& document, const QString& file, QString* error);
