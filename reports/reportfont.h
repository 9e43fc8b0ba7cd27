#pragma once

#include "reports/reporttemplate.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QStringList>

// The QFont of a template font, sized for a painter whose coordinates are report units on a
// device of the given resolution: its glyphs then measure the same on every device.
QFont ReportQFont(const ReportFont& font, double deviceDpi = ReportUnitsPerInch);

// Measures text in report units, with one font object per template font.
class ReportTextMeasure
{
public:
    ReportTextMeasure();
    double lineHeight(const ReportFont& font);
    // The text broken into lines that fit the width (its own line breaks kept).
    QStringList wrap(const QString& text, const ReportFont& font, double width);

private:
    const QFont& fontOf(const ReportFont& font);

    QImage m_device; // 96 dots per inch: one pixel is one unit
    QHash<QString, QFont> m_fonts;
    QHash<QString, double> m_lineHeights;
};
