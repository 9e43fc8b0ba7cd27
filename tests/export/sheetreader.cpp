/*
 * Reads the first worksheet of a spreadsheet zip archive into a SheetContents so export tests can
 * check what was written. ReadSheet opens the archive with libzip and copies out the sheet, styles
 * and workbook parts through Part. ReadStyles turns the styles part into per-style lists, so each
 * cell's "s" index gives its number format and boldness. The sheet name comes from the first sheet
 * element of the workbook part. In the sheet part, text of v and t elements is appended to the
 * cell opened last. CellName builds the "A1" references that the cells map is keyed by.
 */
#include "sheetreader.h"

#include <QHash>
#include <QList>
#include <QXmlStreamReader>

#include <zip.h>

namespace {

// Returns the whole uncompressed entry, or an empty array when the entry cannot be opened.
// zip_fread returns 0 at the end and -1 on error, and either ends the loop, keeping what was read
// so far.
QByteArray Part(zip_t* archive, const char* name)
{
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file)
        return {};
    QByteArray bytes;
    char buffer[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, qsizetype(got));
    zip_fclose(file);
    return bytes;
}

// Number format code and boldness of every cell style.
struct Styles
{
    QList<QString> formats;
    QList<bool> bold;
};

// Builds one format and one boldness entry per xf of cellXfs, in document order, so a cell's "s"
// attribute indexes both lists at the same position. numFmt elements add to or replace the
// built-in codes. Fonts are counted in order, and a b child marks the font opened last as bold.
Styles ReadStyles(const QByteArray& xml)
{
    // Built-in format codes the writer may use by number.
    QHash<int, QString> codes = {{0, QString()}, {14, QStringLiteral("m/d/yy")}, {49, QStringLiteral("@")}};
    QList<bool> fontBold;
    Styles styles;
    QXmlStreamReader reader(xml);
    // The section flags stop font or xf elements from other sections, such as cellStyleXfs, from
    // being counted.
    bool inFonts = false;
    bool inCellXfs = false;
    while (!reader.atEnd()) {
        reader.readNext();
        const QStringView name = reader.name();
        if (reader.isEndElement()) {
            if (name == u"fonts")
                inFonts = false;
            if (name == u"cellXfs")
                inCellXfs = false;
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == u"numFmt")
            codes.insert(attributes.value(QLatin1String("numFmtId")).toInt(), attributes.value(QLatin1String("formatCode")).toString());
        else if (name == u"fonts")
            inFonts = true;
        else if (name == u"cellXfs")
            inCellXfs = true;
        else if (inFonts && name == u"font")
            fontBold.append(false);
        else if (inFonts && name == u"b" && !fontBold.isEmpty())
            fontBold.last() = true;
        else if (inCellXfs && name == u"xf") {
            // A numFmtId missing from the table gives an empty code, which reads as the general
            // format.
            styles.formats.append(codes.value(attributes.value(QLatin1String("numFmtId")).toInt()));
            // A missing or out-of-range fontId gives false: value() returns the default, and a
            // missing attribute reads as index 0.
            styles.bold.append(fontBold.value(attributes.value(QLatin1String("fontId")).toInt()));
        }
    }
    return styles;
}

} // namespace

// Bijective base 26 with no zero digit. For column 27, c starts at 28: (28-1)%26 = 1 gives 'B',
// then c = 27/26 = 1 gives 'A', so the result is "AB". Row 0 becomes "1".
QString CellName(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

SheetContents ReadSheet(const QString& path)
{
    SheetContents contents;
    int failure = 0;
    // The path is passed in the local 8-bit encoding that libzip expects for file names.
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &failure);
    if (!archive) {
        contents.error = QStringLiteral("not a zip file");
        return contents;
    }
    const QByteArray sheet = Part(archive, "xl/worksheets/sheet1.xml");
    const Styles styles = ReadStyles(Part(archive, "xl/styles.xml"));
    const QByteArray book = Part(archive, "xl/workbook.xml");
    // The archive can be closed once the three parts are copied. A missing styles part leaves
    // empty lists, so every cell reads as general and not bold. A missing workbook leaves
    // sheetName empty.
    zip_close(archive);
    if (sheet.isEmpty()) {
        contents.error = QStringLiteral("no first sheet");
        return contents;
    }
    QXmlStreamReader bookReader(book);
    while (!bookReader.atEnd()) {
        // Only the first sheet element is taken, matching the sheet1 part read above.
        if (bookReader.readNext() == QXmlStreamReader::StartElement && bookReader.name() == u"sheet") {
            contents.sheetName = bookReader.attributes().value(QLatin1String("name")).toString();
            break;
        }
    }
    QXmlStreamReader reader(sheet);
    // Holds the reference of the last c element, so that its v or t children, which come after it,
    // land in that cell. It stays empty until the first cell, so stray text before it is dropped.
    QString reference;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QStringView name = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == u"pane" && attributes.value(QLatin1String("state")) == u"frozen") {
            contents.frozenRows = attributes.value(QLatin1String("ySplit")).toInt();
        } else if (name == u"row") {
            // Each row overwrites this value, so it ends as the "r" of the last row element.
            contents.lastRow = attributes.value(QLatin1String("r")).toInt();
        } else if (name == u"c") {
            reference = attributes.value(QLatin1String("r")).toString();
            SheetCell& cell = contents.cells[reference];
            // A cell with no "t" attribute is numeric, so it gets "n".
            cell.type = attributes.hasAttribute(QLatin1String("t")) ? attributes.value(QLatin1String("t")).toString() : QStringLiteral("n");
            // A missing "s" reads as 0, the first xf.
            const int style = attributes.value(QLatin1String("s")).toInt();
            cell.numberFormat = styles.formats.value(style);
            cell.bold = styles.bold.value(style);
        } else if ((name == u"v" || name == u"t") && !reference.isEmpty()) {
            // Appending joins several t runs of one inline or rich string into one value.
            contents.cells[reference].value += reader.readElementText();
        }
    }
    // read is set only when the sheet XML parsed to its end. Parse errors in the styles and
    // workbook parts are not reported here.
    if (reader.hasError())
        contents.error = reader.errorString();
    else
        contents.read = true;
    return contents;
}
