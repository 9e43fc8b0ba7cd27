/*
 * Turns template fonts into QFonts and measures text with them against a fixed in-memory image, so
 * line heights and wrapping come out in report units whatever the output device. ReportQFont
 * scales the point size by report units per inch over the device resolution. ReportTextMeasure
 * keeps one QFont and one line height per template font, both keyed by family, size and style
 * bits. Its wrap lays out each paragraph with QTextLayout at the given width.
 */
#include "reports/reportfont.h"

#include <QFontMetricsF>
#include <QTextLayout>

namespace {

// The key joins family, size and a style bitmask (bold 1, italic 2, underline 4), so fonts that
// differ only in one style get separate cache entries; e.g. a bold italic 10-point font gives
// "family|10|3".
QString FontKey(const ReportFont& font)
{
    return font.family + u'|' + QString::number(font.pointSize) + u'|'
         + QString::number(int(font.bold) | int(font.italic) << 1 | int(font.underline) << 2);
}

} // namespace

QFont ReportQFont(const ReportFont& font, double deviceDpi)
{
    // With the default resolution the factor is one, so measuring fonts keep the template's point
    // size.
    QFont qfont(font.family);
    // A painter scaled from units to device pixels scales the glyphs too.
    qfont.setPointSizeF(font.pointSize * ReportUnitsPerInch / deviceDpi);
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    // Hinting would make widths depend on the device.
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

ReportTextMeasure::ReportTextMeasure() : m_device(1, 1, QImage::Format_RGB32)
{
    constexpr int DotsPerMeter = 3780; // 96 dots per inch
    m_device.setDotsPerMeterX(DotsPerMeter);
    m_device.setDotsPerMeterY(DotsPerMeter);
}

const QFont& ReportTextMeasure::fontOf(const ReportFont& font)
{
    const QString key = FontKey(font);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end())
        it = m_fonts.insert(key, QFont(ReportQFont(font), &m_device));
    return *it;
}

double ReportTextMeasure::lineHeight(const ReportFont& font)
{
    const QString key = FontKey(font);
    auto it = m_lineHeights.find(key);
    if (it == m_lineHeights.end())
        it = m_lineHeights.insert(key, QFontMetricsF(fontOf(font), &m_device).lineSpacing());
    return *it;
}

QStringList ReportTextMeasure::wrap(const QString& text, const ReportFont& font, double width)
{
    QStringList lines;
    const QFont& qfont = fontOf(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QString plain = text;
    // CRLF is replaced first, then a lone CR, so a CRLF pair becomes one newline and not two.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& paragraph : plain.split(u'\n')) {
        // An empty paragraph still yields one empty line, so blank lines count in a memo's height.
        if (paragraph.isEmpty()) {
            lines.append(QString());
            continue;
        }
        QTextLayout layout(paragraph, qfont, &m_device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Each line gets the full width; the layout picks the break, inside a word only when
            // that word alone is too wide.
            line.setLineWidth(width);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // Trailing blanks at a break are dropped from the line's text.
            while (!piece.isEmpty() && piece.back().isSpace())
                piece.chop(1);
            lines.append(piece);
        }
        layout.endLayout();
    }
    return lines;
}
