/*
 * Reads and writes report templates as XML. TemplateReader makes one pass over a QXmlStreamReader:
 * the root is checked for its name and version, then its page, labels, band and group children are
 * read. Each attribute goes through a typed helper that applies a fallback and a range, and the
 * first bad value stops the whole read with a single message built by fail(). The name tables map
 * enum values to attribute words in both directions, so the reader and the writers share one
 * vocabulary. ReportTemplateXml writes the same structure, skipping empty, false or default
 * values, and WriteReportTemplate stores the result through QSaveFile.
 */
#include "reports/templatexml.h"

#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QFile>
#include <QLocale>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>
#include <utility>

namespace {

// The root element's name: checked when reading, written when saving, and used as the element name
// in error messages when the reader is not positioned on any element.
const QString RootName = QStringLiteral("quillon-report");
// Far beyond any sheet of paper, so a bad number cannot overflow the layout's arithmetic.
constexpr int MaxLength = 100000;

// Pairs of enum value and attribute word, searched linearly by NameOf and ValueOf. Reading and
// writing use the same table, so a word changed here changes the file format in both directions.
template <typename E, std::size_t N>
using NameTable = std::array<std::pair<E, const char*>, N>;

constexpr NameTable<ElementKind, 11> ElementKindNames{{
    {ElementKind::Text, "text"}, {ElementKind::Field, "field"},
    {ElementKind::Expression, "expression"}, {ElementKind::Memo, "memo"},
    {ElementKind::Image, "image"}, {ElementKind::Line, "line"}, {ElementKind::Frame, "frame"},
    {ElementKind::PageNumber, "page-number"}, {ElementKind::PageCount, "page-count"},
    {ElementKind::Date, "date"}, {ElementKind::QrCode, "qr-code"},
}};
constexpr NameTable<BandKind, 8> BandKindNames{{
    {BandKind::Title, "title"}, {BandKind::PageHeader, "page-header"},
    {BandKind::ColumnHeader, "column-header"}, {BandKind::GroupHeader, "group-header"},
    {BandKind::Detail, "detail"}, {BandKind::GroupFooter, "group-footer"},
    {BandKind::PageFooter, "page-footer"}, {BandKind::Summary, "summary"},
}};
constexpr NameTable<TextAlign, 3> AlignNames{{
    {TextAlign::Left, "left"}, {TextAlign::Center, "center"}, {TextAlign::Right, "right"},
}};
constexpr NameTable<PageOrientation, 2> OrientationNames{{
    {PageOrientation::Portrait, "portrait"}, {PageOrientation::Landscape, "landscape"},
}};
// The words of the four frame sides. Their values are or-ed into an element's int frame on read
// and tested bit by bit on write.
constexpr NameTable<FrameSide, 4> FrameSideNames{{
    {FrameLeft, "left"}, {FrameTop, "top"}, {FrameRight, "right"}, {FrameBottom, "bottom"},
}};

// The word of the first entry holding the value, or an empty string when the value is not in the
// table.
template <typename E, std::size_t N>
QString NameOf(const NameTable<E, N>& table, E value)
{
    for (const auto& [v, name] : table) {
        if (v == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// Compares exactly and with case, so "Left" does not match "left". When nothing matches, *value is
// left untouched and the result is false.
template <typename E, std::size_t N>
bool ValueOf(const NameTable<E, N>& table, QStringView name, E* value)
{
    for (const auto& [v, n] : table) {
        if (name == QLatin1String(n)) {
            *value = v;
            return true;
        }
    }
    return false;
}

// Used once per file. m_error keeps the message of the first failure, and that failure ends the
// read.
class TemplateReader
{
public:
    TemplateReader(const QByteArray& bytes, const QString& fileName)
        : m_xml(bytes), m_fileName(fileName) {}

    // A failed read returns only the error, so the caller never sees a half-filled template.
    TemplateReadResult read()
    {
        // Filled only when the whole file was read: never half a template.
        TemplateReadResult result;
        ReportTemplate report;
        result.ok = readRoot(&report);
        if (result.ok)
            result.report = report;
        else
            result.error = m_error;
        return result;
    }

private:
    // Unknown child elements are skipped, so a file may carry extra elements. Group header and
    // footer bands are refused at this level because they belong only inside a group.
    bool readRoot(ReportTemplate* report)
    {
        if (!m_xml.readNextStartElement())
            return failXml();
        if (m_xml.name() != RootName)
            return fail(Translate(NL("geen rapportsjabloon")));
        int version = 0;
        // The version is required and must be at least 1: a missing attribute or version="0" fails
        // here.
        if (!readInt(QLatin1String("version"), 0, 1, INT_MAX, &version, true))
            return false;
        // A newer version gets its own message, without element and line, because the content was
        // not read.
        if (version > ReportTemplateVersion) {
            m_error = FillPlaceholders(
                Translate(NL("Sjabloon \"%s\" is van een nieuwere versie (%s) en wordt niet gelezen.")),
                {m_fileName, QString::number(version)});
            return false;
        }
        // The loop stops at the root's end tag or at an XML error. hasError() below tells these
        // two cases apart.
        while (m_xml.readNextStartElement()) {
            const QStringView name = m_xml.name();
            bool ok = true;
            if (name == u"page")
                ok = readPage(&report->page);
            else if (name == u"labels")
                ok = readLabels(&report->labels);
            else if (name == u"band") {
                ReportBand band;
                ok = readBand(&band);
                if (ok && (band.kind == BandKind::GroupHeader || band.kind == BandKind::GroupFooter))
                    ok = fail(Translate(NL("groepsband buiten een groep")));
                if (ok)
                    report->bands.append(band);
            } else if (name == u"group") {
                ReportGroup group;
                ok = readGroup(&group);
                if (ok)
                    report->groups.append(group);
            } else
                m_xml.skipCurrentElement();
            if (!ok)
                return false;
        }
        if (m_xml.hasError())
            return failXml();
        // Nothing may follow the root element but comments and white space.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                return fail(Translate(NL("tekst na het einde van het sjabloon")));
        }
        // When there is no error this returns true. Otherwise failXml records the parser's message
        // and returns false. The same pattern closes the other readers.
        return !m_xml.hasError() || failXml();
    }

    // Each fallback is the field's current value, so a missing attribute keeps the ReportPage
    // default. The first bad value stops the chain through ||. Columns must lie between 1 and 50.
    bool readPage(ReportPage* page)
    {
        if (!readInt(QLatin1String("width"), page->width, 1, MaxLength, &page->width)
            || !readInt(QLatin1String("height"), page->height, 1, MaxLength, &page->height)
            || !readEnum(QLatin1String("orientation"), OrientationNames, &page->orientation)
            || !readInt(QLatin1String("left-margin"), page->leftMargin, 0, MaxLength, &page->leftMargin)
            || !readInt(QLatin1String("top-margin"), page->topMargin, 0, MaxLength, &page->topMargin)
            || !readInt(QLatin1String("right-margin"), page->rightMargin, 0, MaxLength, &page->rightMargin)
            || !readInt(QLatin1String("bottom-margin"), page->bottomMargin, 0, MaxLength, &page->bottomMargin)
            || !readInt(QLatin1String("columns"), page->columns, 1, 50, &page->columns)
            || !readInt(QLatin1String("column-gap"), page->columnGap, 0, MaxLength, &page->columnGap))
            return false;
        // Consumes any children and the end tag, so the caller's loop resumes at the next sibling.
        m_xml.skipCurrentElement();
        return true;
    }

    bool readLabels(LabelSheet* labels)
    {
        // Rows and columns may be 0 here, unlike page columns, and may go up to 1000.
        if (!readInt(QLatin1String("rows"), labels->rows, 0, 1000, &labels->rows)
            || !readInt(QLatin1String("columns"), labels->columns, 0, 1000, &labels->columns)
            || !readInt(QLatin1String("label-width"), labels->labelWidth, 0, MaxLength, &labels->labelWidth)
            || !readInt(QLatin1String("label-height"), labels->labelHeight, 0, MaxLength, &labels->labelHeight)
            || !readInt(QLatin1String("horizontal-gap"), labels->horizontalGap, 0, MaxLength, &labels->horizontalGap)
            || !readInt(QLatin1String("vertical-gap"), labels->verticalGap, 0, MaxLength, &labels->verticalGap))
            return false;
        m_xml.skipCurrentElement();
        return true;
    }

    // Name and expression become empty when missing. A second header or footer band replaces the
    // earlier one. Any other band kind refuses the whole file.
    bool readGroup(ReportGroup* group)
    {
        group->name = m_xml.attributes().value(QLatin1String("name")).toString();
        group->expression = m_xml.attributes().value(QLatin1String("expression")).toString();
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"band") {
                m_xml.skipCurrentElement();
                continue;
            }
            ReportBand band;
            if (!readBand(&band))
                return false;
            if (band.kind == BandKind::GroupHeader)
                group->header = band;
            else if (band.kind == BandKind::GroupFooter)
                group->footer = band;
            else
                return fail(Translate(NL("alleen groepsbanden horen in een groep")));
        }
        return !m_xml.hasError() || failXml();
    }

    // The kind is required. A missing height gives 0, not the band's own default.
    bool readBand(ReportBand* band)
    {
        if (!readEnum(QLatin1String("kind"), BandKindNames, &band->kind, true))
            return false;
        band->name = m_xml.attributes().value(QLatin1String("name")).toString();
        if (!readInt(QLatin1String("height"), 0, 0, MaxLength, &band->height)
            || !readBool(QLatin1String("stretch"), &band->stretch)
            || !readBool(QLatin1String("new-page-per-record"), &band->newPagePerRecord))
            return false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"element") {
                m_xml.skipCurrentElement();
                continue;
            }
            ReportElement element;
            if (!readElement(&element))
                return false;
            band->elements.append(element);
        }
        return !m_xml.hasError() || failXml();
    }

    // Position may be negative, down to -MaxLength; width and height must be 0 or more. A missing
    // frame-width gives 1. The font family is replaced only when the attribute is present, so the
    // element's default family is otherwise kept.
    bool readElement(ReportElement* element)
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        int left = 0, top = 0, width = 0, height = 0;
        if (!readEnum(QLatin1String("kind"), ElementKindNames, &element->kind, true)
            || !readInt(QLatin1String("left"), 0, -MaxLength, MaxLength, &left)
            || !readInt(QLatin1String("top"), 0, -MaxLength, MaxLength, &top)
            || !readInt(QLatin1String("width"), 0, 0, MaxLength, &width)
            || !readInt(QLatin1String("height"), 0, 0, MaxLength, &height)
            || !readEnum(QLatin1String("align"), AlignNames, &element->align)
            || !readFrame(&element->frame)
            || !readInt(QLatin1String("frame-width"), 1, 0, 100, &element->frameWidth)
            || !readBool(QLatin1String("bold"), &element->font.bold)
            || !readBool(QLatin1String("italic"), &element->font.italic)
            || !readBool(QLatin1String("underline"), &element->font.underline)
            || !readFontSize(&element->font.pointSize))
            return false;
        // Qt's QRect keeps left and width as given, so left=10 width=50 yields right() 59. The
        // writer stores width() and reads back the same rectangle.
        element->rect = QRect(left, top, width, height);
        element->name = attributes.value(QLatin1String("name")).toString();
        element->text = attributes.value(QLatin1String("text")).toString();
        element->mask = attributes.value(QLatin1String("mask")).toString();
        if (attributes.hasAttribute(QLatin1String("font")))
            element->font.family = attributes.value(QLatin1String("font")).toString();
        m_xml.skipCurrentElement();
        return !m_xml.hasError() || failXml();
    }

    // A missing attribute takes the fallback and fails only when required. A present one must
    // parse as a whole integer within [min, max], so "12mm", "1e3" and "" all fail.
    bool readInt(QLatin1String name, int fallback, int min, int max, int* value, bool required = false)
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!attributes.hasAttribute(name)) {
            *value = fallback;
            return !required || failValue(name);
        }
        bool ok = false;
        const int number = attributes.value(name).toInt(&ok);
        if (!ok || number < min || number > max)
            return failValue(name);
        *value = number;
        return true;
    }

    // A missing size keeps the current point size. The negated range test also refuses NaN,
    // because every comparison with NaN is false.
    bool readFontSize(double* size)
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        if (!attributes.hasAttribute(QLatin1String("size")))
            return true;
        bool ok = false;
        const double number = attributes.value(QLatin1String("size")).toDouble(&ok);
        if (!ok || !(number >= 1 && number <= 500))
            return failValue(QLatin1String("size"));
        *size = number;
        return true;
    }

    // Only the exact words "true" and "false" are accepted; "1" or "True" fails. A missing
    // attribute leaves *value as it was.
    bool readBool(QLatin1String name, bool* value)
    {
        const QStringView text = m_xml.attributes().value(name);
        if (text.isNull())
            return true;
        if (text == u"true" || text == u"false") {
            *value = text == u"true";
            return true;
        }
        return failValue(name);
    }

    // A missing attribute leaves *value as it was unless the attribute is required. An unknown
    // word fails even when the attribute is optional.
    template <typename E, std::size_t N>
    bool readEnum(QLatin1String name, const NameTable<E, N>& table, E* value, bool required = false)
    {
        const QStringView text = m_xml.attributes().value(name);
        if (text.isNull())
            return !required || failValue(name);
        return ValueOf(table, text, value) || failValue(name);
    }

    // Takes space-separated side words in any order: "bottom  left" gives FrameLeft | FrameBottom.
    // A repeated word changes nothing, and an absent or blank attribute gives FrameNone.
    bool readFrame(int* frame)
    {
        const QStringView text = m_xml.attributes().value(QLatin1String("frame"));
        *frame = FrameNone;
        for (QStringView side : text.split(u' ', Qt::SkipEmptyParts)) {
            FrameSide bit = FrameNone;
            if (!ValueOf(FrameSideNames, side, &bit))
                return failValue(QLatin1String("frame"));
            *frame |= bit;
        }
        return true;
    }

    bool failValue(QLatin1String attribute)
    {
        return fail(FillPlaceholders(Translate(NL("ongeldige waarde voor %s")),
                                     {QString(attribute)}));
    }

    bool failXml() { return fail(m_xml.errorString()); }

    // The message names the file, the current element (or the root name when there is none) and
    // the reader's line number. It always returns false, so callers can write return fail(...).
    bool fail(const QString& detail)
    {
        const QString element = m_xml.name().isEmpty() ? RootName : m_xml.name().toString();
        m_error = FillPlaceholders(
            Translate(NL("Sjabloon \"%s\" kan niet gelezen worden: element <%s>, regel %s: %s")),
            {m_fileName, element, QString::number(m_xml.lineNumber()), detail});
        return false;
    }

    QXmlStreamReader m_xml;
    QString m_fileName;
    QString m_error;
};

// Kind, rectangle, font family and size are always written. Name, text and mask are written only
// when non-empty, the font flags only when true, and align and frame width only when they differ
// from a default-constructed ReportElement.
void WriteElement(QXmlStreamWriter& xml, const ReportElement& element)
{
    const ReportElement defaults;
    xml.writeStartElement(QStringLiteral("element"));
    xml.writeAttribute(QStringLiteral("kind"), NameOf(ElementKindNames, element.kind));
    if (!element.name.isEmpty())
        xml.writeAttribute(QStringLiteral("name"), element.name);
    xml.writeAttribute(QStringLiteral("left"), QString::number(element.rect.left()));
    xml.writeAttribute(QStringLiteral("top"), QString::number(element.rect.top()));
    xml.writeAttribute(QStringLiteral("width"), QString::number(element.rect.width()));
    xml.writeAttribute(QStringLiteral("height"), QString::number(element.rect.height()));
    if (!element.text.isEmpty())
        xml.writeAttribute(QStringLiteral("text"), element.text);
    if (!element.mask.isEmpty())
        xml.writeAttribute(QStringLiteral("mask"), element.mask);
    xml.writeAttribute(QStringLiteral("font"), element.font.family);
    // The shortest text that reads back as the same double, so 12.0 becomes "12" and 10.5 becomes
    // "10.5". readFontSize then recovers the exact value.
    xml.writeAttribute(QStringLiteral("size"), QString::number(element.font.pointSize, 'g', QLocale::FloatingPointShortest));
    const auto flag = [&xml](const QString& name, bool on) {
        if (on)
            xml.writeAttribute(name, QStringLiteral("true"));
    };
    flag(QStringLiteral("bold"), element.font.bold);
    flag(QStringLiteral("italic"), element.font.italic);
    flag(QStringLiteral("underline"), element.font.underline);
    if (element.align != defaults.align)
        xml.writeAttribute(QStringLiteral("align"), NameOf(AlignNames, element.align));
    // Sides are written in table order, so a frame of bottom and left is written as "left bottom".
    QStringList sides;
    for (const auto& [side, name] : FrameSideNames) {
        if (element.frame & side)
            sides.append(QString::fromLatin1(name));
    }
    if (!sides.isEmpty())
        xml.writeAttribute(QStringLiteral("frame"), sides.join(u' '));
    if (element.frameWidth != defaults.frameWidth)
        xml.writeAttribute(QStringLiteral("frame-width"), QString::number(element.frameWidth));
    xml.writeEndElement();
}

// Kind and height are always written. The two flags appear only when true.
void WriteBand(QXmlStreamWriter& xml, const ReportBand& band)
{
    xml.writeStartElement(QStringLiteral("band"));
    xml.writeAttribute(QStringLiteral("kind"), NameOf(BandKindNames, band.kind));
    if (!band.name.isEmpty())
        xml.writeAttribute(QStringLiteral("name"), band.name);
    xml.writeAttribute(QStringLiteral("height"), QString::number(band.height));
    if (band.stretch)
        xml.writeAttribute(QStringLiteral("stretch"), QStringLiteral("true"));
    if (band.newPagePerRecord)
        xml.writeAttribute(QStringLiteral("new-page-per-record"), QStringLiteral("true"));
    for (const ReportElement& element : band.elements)
        WriteElement(xml, element);
    xml.writeEndElement();
}

} // namespace

// fileName appears only in error messages.
TemplateReadResult ParseReportTemplate(const QByteArray& xml, const QString& fileName)
{
    return TemplateReader(xml, fileName).read();
}

// Error messages carry only the file's name, not its folder.
TemplateReadResult ReadReportTemplate(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TemplateReadResult result;
        result.error = FillPlaceholders(Translate(NL("Sjabloon \"%s\" kan niet geopend worden.")),
                                        {QFileInfo(path).fileName()});
        return result;
    }
    return ParseReportTemplate(file.readAll(), QFileInfo(path).fileName());
}

// Children are written as page, labels, bands, then groups. The reader accepts any order of these
// children.
QByteArray ReportTemplateXml(const ReportTemplate& report)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(RootName);
    xml.writeAttribute(QStringLiteral("version"), QString::number(ReportTemplateVersion));

    const ReportPage& page = report.page;
    xml.writeStartElement(QStringLiteral("page"));
    xml.writeAttribute(QStringLiteral("width"), QString::number(page.width));
    xml.writeAttribute(QStringLiteral("height"), QString::number(page.height));
    xml.writeAttribute(QStringLiteral("orientation"), NameOf(OrientationNames, page.orientation));
    xml.writeAttribute(QStringLiteral("left-margin"), QString::number(page.leftMargin));
    xml.writeAttribute(QStringLiteral("top-margin"), QString::number(page.topMargin));
    xml.writeAttribute(QStringLiteral("right-margin"), QString::number(page.rightMargin));
    xml.writeAttribute(QStringLiteral("bottom-margin"), QString::number(page.bottomMargin));
    xml.writeAttribute(QStringLiteral("columns"), QString::number(page.columns));
    xml.writeAttribute(QStringLiteral("column-gap"), QString::number(page.columnGap));
    xml.writeEndElement();

    // Labels are written only when they differ from a default LabelSheet. On read a missing labels
    // element leaves that default in place.
    if (report.labels != LabelSheet()) {
        const LabelSheet& labels = report.labels;
        xml.writeStartElement(QStringLiteral("labels"));
        xml.writeAttribute(QStringLiteral("rows"), QString::number(labels.rows));
        xml.writeAttribute(QStringLiteral("columns"), QString::number(labels.columns));
        xml.writeAttribute(QStringLiteral("label-width"), QString::number(labels.labelWidth));
        xml.writeAttribute(QStringLiteral("label-height"), QString::number(labels.labelHeight));
        xml.writeAttribute(QStringLiteral("horizontal-gap"), QString::number(labels.horizontalGap));
        xml.writeAttribute(QStringLiteral("vertical-gap"), QString::number(labels.verticalGap));
        xml.writeEndElement();
    }
    for (const ReportBand& band : report.bands)
        WriteBand(xml, band);
    // The expression is written even when empty. The header is written before the footer, but the
    // reader assigns each band by its kind, not by its position.
    for (const ReportGroup& group : report.groups) {
        xml.writeStartElement(QStringLiteral("group"));
        if (!group.name.isEmpty())
            xml.writeAttribute(QStringLiteral("name"), group.name);
        xml.writeAttribute(QStringLiteral("expression"), group.expression);
        if (group.header)
            WriteBand(xml, *group.header);
        if (group.footer)
            WriteBand(xml, *group.footer);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed write
// leaves the old template intact. The message names only the file, with no cause.
bool WriteReportTemplate(const QString& path, const ReportTemplate& report, QString* error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(ReportTemplateXml(report)) >= 0 && file.commit())
        return true;
    if (error)
        *error = FillPlaceholders(Translate(NL("Sjabloon \"%s\" kan niet bewaard worden.")),
                                  {QFileInfo(path).fileName()});
    return false;
}
