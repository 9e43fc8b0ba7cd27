#include "export/exporttext.h"

#include "data/engine/field.h"
#include "foundation/numbers.h"

#include <algorithm>

namespace {

// Floating values keep what they hold, up to 6 decimals and at least 2.
QString FloatingText(double value)
{
    QString text = FormatFloat(value, 6);
    const QChar point = DecimalSeparator();
    const qsizetype dot = text.indexOf(point);
    if (dot < 0)
        return text;
    qsizetype end = text.size();
    while (end > dot + 3 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    return text.left(end);
}

// Enough for every date of a century; beyond it values are converted each time.
constexpr qsizetype kMostKnownValues = 40000;

bool IsUnreadable(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

} // namespace

QString WithBreakTags(QString text)
{
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'\n' || c == u'\r'; }))
        return text;
    text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    text.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return text;
}

int FixedWidthOf(const ExportField& field)
{
    switch (field.dataType) {
    case ftText:
        return field.size > 0 ? field.size : 255;
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        return 10;
    case ftBoolean: {
        const QStringList captions = field.displayValues.isEmpty()
                                         ? QStringList{QStringLiteral("True"), QStringLiteral("False")}
                                         : field.displayValues.split(QLatin1Char(';'));
        qsizetype longest = 1;
        for (const QString& caption : captions)
            longest = std::max(longest, caption.size());
        return int(longest);
    }
    case ftFloat:
    case ftMoney:
        return 16;
    case ftDate:
        return 10;
    case ftTime:
        return 8;
    default:
        return 1;
    }
}

TextExportLines::TextExportLines(QList<ExportField> fields, const ExportOptions& options)
    : m_fields(std::move(fields)), m_options(options)
{
    for (const ExportField& field : m_fields) {
        auto converter = std::make_unique<TField>(nullptr, field.name, field.dataType, field.size, TFieldKind::Data);
        converter->SetDisplayFormat(field.displayFormat);
        converter->SetDisplayValues(field.displayValues);
        m_converters.push_back(std::move(converter));
        m_widths.append(FixedWidthOf(field));
    }
    m_known.resize(m_converters.size());
    m_separator = SeparatorText(options.separator);
    m_qualifier = QualifierText(options.qualifier);
}

TextExportLines::~TextExportLines() = default;

QString TextExportLines::FileText(int field, const QVariant& value) const
{
    if (IsUnreadable(value))
        return QStringLiteral(" ");
    const TField& converter = *m_converters.at(field);
    switch (converter.DataType()) {
    case ftText:
    case ftMemo:
        // A text's display text is the text itself.
        return value.toString();
    case ftDate:
    case ftTime:
    case ftBoolean:
        if (value.metaType().id() == QMetaType::QString) {
            QHash<QString, QString>& known = m_known.at(size_t(field));
            const QString stored = value.toString();
            const auto found = known.constFind(stored);
            if (found != known.constEnd())
                return found.value();
            const QString text = ConvertedText(converter, value);
            if (known.size() < kMostKnownValues)
                known.insert(stored, text);
            return text;
        }
        return ConvertedText(converter, value);
    default:
        return ConvertedText(converter, value);
    }
}

QString TextExportLines::ConvertedText(const TField& converter, const QVariant& value)
{
    const QVariant typed = converter.TypedOf(value);
    if (!typed.isValid())
        return QStringLiteral(" ");
    if (converter.DataType() == ftMoney)
        return FormatFloat(typed.toDouble(), 2);
    if (converter.DataType() == ftFloat)
        return FloatingText(typed.toDouble());
    return converter.DisplayTextOf(value);
}

QString TextExportLines::DisplayText(int field, const QVariant& value) const
{
    if (IsUnreadable(value))
        return QStringLiteral(" ");
    return m_converters.at(field)->DisplayTextOf(value);
}

QString TextExportLines::Cell(const QString& text) const
{
    QString cell;
    AppendCell(&cell, text);
    return cell;
}

void TextExportLines::AppendCell(QString* line, const QString& text) const
{
    // Separator and qualifier are single characters.
    const QChar separator = m_separator.at(0);
    if (m_qualifier.isEmpty() && separator == QLatin1Char(' ') && text.contains(separator)) {
        AppendCell(line, QString(text).replace(QLatin1Char(' '), QLatin1Char('_')));
        return;
    }
    if (!m_qualifier.isEmpty()) {
        const QChar qualifier = m_qualifier.at(0);
        *line += qualifier;
        if (text.contains(qualifier))
            *line += QString(text).replace(qualifier, m_qualifier + m_qualifier);
        else
            *line += text;
        *line += qualifier;
        return;
    }
    // Without a qualifier a value holding the separator or a double quote would shift the
    // columns: it is enclosed in double quotes, as RFC 4180 does.
    if (text.contains(separator) || text.contains(QLatin1Char('"'))) {
        *line += QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
        return;
    }
    *line += text;
}

QString TextExportLines::Fixed(int field, const QString& text) const
{
    return text.leftJustified(m_widths.at(field) + 1, QLatin1Char(' '), true);
}

QString TextExportLines::HeaderLine() const
{
    if (m_options.format != ExportFormat::Delimited || !m_options.fieldNames)
        return QString();
    QStringList cells;
    for (int i = 0; i < m_fields.size(); ++i)
        cells.append(Cell(m_fields.at(i).name));
    return WithBreakTags(cells.join(m_separator));
}

QString TextExportLines::RecordLine(const QVariantList& values) const
{
    QString line;
    line.reserve(m_lineCapacity);
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString text = FileText(i, values.value(i));
        if (m_options.format == ExportFormat::FixedWidth) {
            const QString fitted = WithBreakTags(text);
            const qsizetype width = m_widths.at(i) + 1;
            line += QStringView(fitted).left(width);
            if (fitted.size() < width)
                line.resize(line.size() + width - fitted.size(), QLatin1Char(' '));
        } else {
            if (i > 0)
                line += m_separator;
            AppendCell(&line, WithBreakTags(text));
        }
    }
    m_lineCapacity = std::max(m_lineCapacity, line.size());
    return line;
}

QString TextExportLines::Preview(const QVariantList& values) const
{
    QString text;
    if (m_options.format == ExportFormat::FixedWidth) {
        for (int i = 0; i < m_fields.size(); ++i)
            text += Fixed(i, DisplayText(i, values.value(i)));
        return text + QLatin1Char('\n');
    }
    const QString header = HeaderLine();
    if (!header.isEmpty())
        text = header + QLatin1Char('\n');
    for (int i = 0; i < m_fields.size(); ++i)
        text += Cell(DisplayText(i, values.value(i))) + m_separator;
    return text + QLatin1Char('\n');
}
