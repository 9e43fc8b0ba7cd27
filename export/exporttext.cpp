/*
 * Turns exported records into the lines of a delimited or fixed-width text file. TextExportLines
 * builds one TField converter per field when constructed, along with each field's width, the
 * separator and qualifier bytes, a table of which bytes the cell rules act on, and each field's
 * encoded null cell. RecordLine takes the QString route: FileText converts the value,
 * AppendRecordText tags line breaks, then fits or delimits the cell. AppendRecordBytes first tries
 * AppendRawCell on the stored value, writing text bytes straight through a LineCursor, and falls
 * back to EncodedCell when that returns false. Converted date, time and yes/no cells are cached
 * per field, up to kMostKnownValues entries.
 */
#include "export/exporttext.h"

#include "data/engine/engine_rawvalue.h"
#include "data/engine/field.h"
#include "foundation/numbers.h"
#include "foundation/textfile.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Floating values keep what they hold, up to 6 decimals and at least 2.
QString FloatingText(double value)
{
    // Trailing zeros are cut but two decimals are always kept: "3.140000" becomes "3.14" and
    // "2.500000" becomes "2.50". Text without the locale's decimal separator is returned as it is.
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

// FileText and DisplayText write a single blank for an invalid or null value.
bool IsUnreadable(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// The cell rules below build a line as text or as the file's bytes (UTF-8 or ASCII, where
// every character they look at is a single byte and never part of a longer one).
template <typename Text>
struct Chars;

// Each specialisation gives a character or a literal in the element type of its Text, so the same
// templates build both QString and QByteArray cells.
template <>
struct Chars<QString>
{
    static QChar of(char c) { return QLatin1Char(c); }
    static QString text(const char* latin1) { return QString::fromLatin1(latin1); }
};

template <>
struct Chars<QByteArray>
{
    static char of(char c) { return c; }
    static QByteArray text(const char* latin1) { return QByteArray(latin1); }
};

// Every line break ("\r\n", "\n" or "\r") as "<br>".
template <typename Text>
Text BreaksTagged(Text text)
{
    using C = Chars<Text>;
    // A text without breaks returns at once, without being copied or modified.
    if (!text.contains(C::of('\n')) && !text.contains(C::of('\r')))
        return text;
    // "\r\n" must be replaced first so the pair becomes one tag: "a\r\nb" gives "a<br>b", whereas
    // doing "\n" first would give "a<br><br>b".
    text.replace(C::text("\r\n"), C::text("<br>"));
    text.replace(C::of('\n'), C::text("<br>"));
    text.replace(C::of('\r'), C::text("<br>"));
    return text;
}

// A delimited cell; qualifier 0: none.
template <typename Text>
void AppendDelimited(Text* line, const Text& text, char separator, char qualifier)
{
    using C = Chars<Text>;
    // With a blank as separator and no qualifier, a blank inside a value would split the column,
    // so blanks become underscores ("New York" gives "New_York"). The recursive call then meets no
    // blank and ends.
    if (qualifier == 0 && separator == ' ' && text.contains(C::of(' '))) {
        AppendDelimited(line, Text(text).replace(C::of(' '), C::of('_')), separator, qualifier);
        return;
    }
    // Inside qualifiers, each qualifier in the value is doubled: with '"' as qualifier, a"b is
    // written as "a""b".
    if (qualifier != 0) {
        line->append(C::of(qualifier));
        if (text.contains(C::of(qualifier)))
            line->append(Text(text).replace(C::of(qualifier), Text(2, C::of(qualifier))));
        else
            line->append(text);
        line->append(C::of(qualifier));
        return;
    }
    // Without a qualifier a value holding the separator or a double quote would shift the
    // columns: it is enclosed in double quotes, as RFC 4180 does.
    if (text.contains(C::of(separator)) || text.contains(C::of('"'))) {
        line->append(C::of('"'));
        line->append(Text(text).replace(C::of('"'), C::text("\"\"")));
        line->append(C::of('"'));
        return;
    }
    line->append(text);
}

// A fixed-width cell: cut to its width or filled with blanks.
template <typename Text>
void AppendFitted(Text* line, const Text& text, qsizetype width)
{
    // A value is cut to the width or padded with blanks to reach it: at width 5, "abcdefg" gives
    // "abcde" and "abc" gives "abc  ".
    if (text.size() <= width)
        line->append(text);
    else
        line->append(text.left(width));
    if (text.size() < width)
        line->resize(line->size() + width - text.size(), Chars<Text>::of(' '));
}

// Windows-1252 is Latin-1 but for 0x80 to 0x9F: a text without those or wider characters
// goes through Qt's fast Latin-1 conversion.
QByteArray Windows1252Bytes(const QString& text)
{
    // Windows-1252 and Latin-1 give the same bytes for characters below 0x80 and from 0xA0 to
    // 0xFF. Any other character goes through EncodeWindows1252.
    const bool latin1 = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x80 || (u >= 0xA0 && u <= 0xFF);
    });
    return latin1 ? text.toLatin1() : EncodeWindows1252(text);
}

// What a byte is to the cell rules (TextExportLines::m_byteKinds).
enum ByteKind : quint8 {
    // These are bit flags, ORed together in m_byteKinds and again across every byte of a cell, so
    // one byte can carry both kinds.
    kRuleByte = 1,   // a character the rules look at
    kHighByte = 2,   // part of a character past ASCII
};

// The UTF-8 text in Windows-1252 when all its characters are ASCII or lie from U+00A0 to
// U+00FF, where the two share their codes (Windows1252Bytes gives the same); false otherwise.
bool Latin1RangeBytes(QByteArrayView utf8, QByteArray* out)
{
    // Each character writes at most as many bytes as it reads, so the output fits in the input's
    // size and is shrunk at the end.
    out->resize(utf8.size());   // never longer than the UTF-8
    char* to = out->data();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            *to++ = char(lead);
            continue;
        }
        // Only the lead bytes 0xC2 and 0xC3 encode U+0080 to U+00FF. Any other non-ASCII lead
        // byte, or a lead byte at the end with no continuation, makes the function fail.
        if ((lead != 0xC2 && lead != 0xC3) || i + 1 == utf8.size())
            return false;
        const auto next = static_cast<unsigned char>(utf8[++i]);
        // The code point is the low 5 bits of the lead byte followed by 6 bits of the continuation
        // byte: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        const unsigned code = (unsigned(lead & 0x1F) << 6) | (next & 0x3F);
        // A byte that is not a continuation byte is rejected, and so are U+0080 to U+009F, where
        // Windows-1252 differs from Latin-1.
        if ((next & 0xC0) != 0x80 || code < 0xA0)
            return false;
        *to++ = char(code);
    }
    out->resize(to - out->data());
    return true;
}

} // namespace

// The end of a byte line filled through a cursor: room is made ahead and what is left unused
// cut off when the cursor goes, so a cell costs no call into QByteArray.
class LineCursor
{
public:
    // m_size is the length of the line filled so far. Room of at least kAhead bytes beyond it is
    // allocated at once, so the QByteArray holds unfilled bytes past the line until the cursor is
    // destroyed.
    explicit LineCursor(QByteArray* bytes) : m_bytes(bytes), m_size(bytes->size()) { MakeRoom(0); }
    LineCursor(const LineCursor&) = delete;
    LineCursor& operator=(const LineCursor&) = delete;
    // Destroying the cursor trims the array back to the bytes that were actually filled.
    ~LineCursor() { m_bytes->resize(m_size); }

    // The next count bytes, to be filled in.
    char* Take(qsizetype count)
    {
        // The free room is m_room - m_size. A pointer returned by Take is valid only until the
        // next Take, because MakeRoom may move the data.
        if (count > m_room - m_size)
            MakeRoom(count);
        char* at = m_data + m_size;
        m_size += count;
        return at;
    }
    void Put(char c) { *Take(1) = c; }
    void Put(QByteArrayView bytes)
    {
        if (!bytes.isEmpty())
            std::memcpy(Take(bytes.size()), bytes.data(), size_t(bytes.size()));
    }

private:
    static constexpr qsizetype kAhead = 4096;

    void MakeRoom(qsizetype count)
    {
        // The array grows by at least 4096 bytes, so many small cells cost one resize per block.
        // m_data is read again afterwards because the buffer may have moved.
        m_bytes->resize(m_size + std::max(count, kAhead));   // keeps the bytes so far
        m_data = m_bytes->data();
        m_room = m_bytes->size();
    }

    QByteArray* m_bytes;
    char* m_data = nullptr;
    qsizetype m_size;
    qsizetype m_room = 0;
};

// The hash covers every member that operator== compares. Keys start zeroed, so unused words are
// equal for equal values.
size_t qHash(const StoredKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.words[0], key.words[1], key.words[2], key.kindAndSize);
}

QString WithBreakTags(QString text)
{
    return BreaksTagged(std::move(text));
}

int FixedWidthOf(const ExportField& field)
{
    switch (field.dataType) {
    case ftText:
        // A text field without a positive size is given 255 columns.
        return field.size > 0 ? field.size : 255;
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        return 10;
    case ftBoolean: {
        // Captions are separated by ';': "Ja;Nee" gives a width of 3, and the default True/False
        // gives 5. The width is never below 1.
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
        // Every other type, memo included, gets a width of 1.
        return 1;
    }
}

TextExportLines::TextExportLines(QList<ExportField> fields, const ExportOptions& options)
    : m_fields(std::move(fields)), m_options(options)
{
    for (const ExportField& field : m_fields) {
        // Each field gets its own converter carrying the field's display format and display
        // values, and FileText, DisplayText and the caches use it.
        auto converter = std::make_unique<TField>(nullptr, field.name, field.dataType, field.size, TFieldKind::Data);
        converter->SetDisplayFormat(field.displayFormat);
        converter->SetDisplayValues(field.displayValues);
        m_converters.push_back(std::move(converter));
        m_widths.append(FixedWidthOf(field));
    }
    // Both caches hold one map per field, indexed by field number.
    m_known.resize(m_converters.size());
    m_knownCells.resize(m_converters.size());
    m_separator = SeparatorText(options.separator);
    m_qualifier = QualifierText(options.qualifier);
    // Only the first character of the separator is used as its byte, so SeparatorText must return
    // at least one character.
    m_separatorByte = m_separator.at(0).toLatin1();
    m_qualifierByte = m_qualifier.isEmpty() ? 0 : m_qualifier.at(0).toLatin1();
    m_utf8 = options.encoding == ExportEncoding::Utf8;
    // Every byte from 0x80 up is marked as belonging to a character past ASCII.
    for (int c = 0x80; c < 0x100; ++c)
        m_byteKinds[size_t(c)] = kHighByte;
    // The characters the cell rules look at: line breaks, and in delimited text what
    // AppendDelimited looks for.
    m_byteKinds['\r'] = m_byteKinds['\n'] = kRuleByte;
    // In fixed-width output only line breaks are rule bytes. In delimited output the separator,
    // the qualifier and '"' are too, because AppendDelimited quotes a value holding '"' when there
    // is no qualifier.
    if (options.format != ExportFormat::FixedWidth) {
        for (const char c : {m_separatorByte, m_qualifierByte, '"'}) {
            if (c != 0)
                m_byteKinds[static_cast<unsigned char>(c)] |= kRuleByte;
        }
    }
    // The null cells are built through the full conversion path, which reads the separator, the
    // qualifier, the widths and the encoding set above, so this must come last.
    for (int i = 0; i < m_fields.size(); ++i)
        m_nullCells.push_back(EncodedCell(i, QVariant()));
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
        // Only values stored as text are cached, keyed by their stored text. Above the cap, values
        // are still converted and returned but no longer stored.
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
    // A value the converter cannot type becomes a single blank.
    const QVariant typed = converter.TypedOf(value);
    if (!typed.isValid())
        return QStringLiteral(" ");
    // Money is written with two decimals and floating values through FloatingText. Every other
    // type uses the converter's display text of the original stored value.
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
    AppendDelimited(line, text, m_separatorByte, m_qualifierByte);
}

void TextExportLines::AppendRecordCell(QString* line, int field, const QVariant& value) const
{
    AppendRecordText(line, field, FileText(field, value));
}

void TextExportLines::AppendRecordText(QString* line, int field, const QString& fileText) const
{
    const QString text = BreaksTagged(fileText);
    // A fixed cell gets width + 1 columns, the extra one for the blank after the field. A text
    // longer than the width fills that blank too.
    if (m_options.format == ExportFormat::FixedWidth)
        AppendFitted(line, text, m_widths.at(field) + 1);
    else
        AppendCell(line, text);
}

QByteArray TextExportLines::Encoded(const QString& text) const
{
    return m_utf8 ? text.toUtf8() : Windows1252Bytes(text);
}

QByteArray TextExportLines::EncodedCell(int field, const QVariant& value) const
{
    QString cell;
    AppendRecordCell(&cell, field, value);
    return Encoded(cell);
}

bool TextExportLines::AppendKnownCell(LineCursor& line, int field, const TRawValue& value) const
{
    StoredKey key;
    // The key holds an integer's 8 bytes, or a text of up to 24 bytes, with the kind in the second
    // byte of kindAndSize and the length in the low byte. So "ab" and "ab\0" differ, and an
    // integer never matches a text with the same bytes.
    if (value.kind == TRawValue::Integer) {
        std::memcpy(key.words, &value.integer, sizeof value.integer);
        key.kindAndSize = quint32(TRawValue::Integer) << 8;
    } else if (value.kind == TRawValue::Text && value.bytes.size() <= qsizetype(sizeof key.words)) {
        std::memcpy(key.words, value.bytes.data(), size_t(value.bytes.size()));
        key.kindAndSize = quint32(TRawValue::Text) << 8 | quint32(value.bytes.size());
    } else {
        // Longer texts and other kinds cannot form a key, so the caller falls back to the full
        // conversion.
        return false;
    }
    QHash<StoredKey, QByteArray>& known = m_knownCells.at(size_t(field));
    auto found = known.constFind(key);
    if (found == known.constEnd()) {
        // Straight to the conversion: the text cache of FileText would only repeat this one.
        const QVariant stored = value.toVariant();
        QString cell;
        AppendRecordText(&cell, field, ConvertedText(*m_converters.at(field), stored));
        // Once the map is full, new values are still encoded and written, but not stored.
        if (known.size() >= kMostKnownValues) {
            line.Put(Encoded(cell));
            return true;
        }
        found = known.insert(key, Encoded(cell));
    }
    line.Put(found.value());
    return true;
}

bool TextExportLines::AppendRawCell(LineCursor& line, int field, const TRawValue& value) const
{
    // A qint64 needs at most 20 characters, so 24 is enough. The digits go through AppendTextBytes
    // so they are fitted or qualified like any other text.
    const auto appendNumber = [&](qint64 number) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return AppendTextBytes(line, field, QByteArrayView(digits, end - digits));
    };
    // A null uses the cell prepared in the constructor.
    if (value.kind == TRawValue::Null) {
        line.Put(m_nullCells.at(size_t(field)));
        return true;
    }
    const ExportField& exported = m_fields.at(field);
    switch (exported.dataType) {
    case ftText:
    case ftMemo:
        // A text field that holds an integer is written as its digits.
        if (value.kind == TRawValue::Integer)
            return appendNumber(value.integer);
        return value.kind == TRawValue::Text && AppendTextBytes(line, field, value.bytes);
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        // An integer with a display format needs its converter, so the fast path declines it.
        if (value.kind != TRawValue::Integer || !exported.displayFormat.isEmpty())
            return false;
        return appendNumber(value.integer);
    case ftDate:
    case ftTime:
    case ftBoolean:
        return AppendKnownCell(line, field, value);
    default:
        return false;
    }
}

bool TextExportLines::AppendTextBytes(LineCursor& line, int field, QByteArrayView utf8) const
{
    // A single pass ORs the kinds of every byte, which shows whether any rule byte or any
    // non-ASCII byte is present.
    quint8 kinds = 0;
    for (const char c : utf8)
        kinds |= m_byteKinds[static_cast<unsigned char>(c)];
    const bool fixed = m_options.format == ExportFormat::FixedWidth;
    QByteArrayView text = utf8;
    if (kinds & kHighByte) {
        // A fixed width counts characters: in UTF-8 only ASCII ones are one byte each.
        if (m_utf8 && (fixed || !utf8.isValidUtf8()))
            return false;
        // For a Windows-1252 file, only text in the shared Latin-1 range is converted here, into
        // the reused m_windows1252.
        if (!m_utf8) {
            if (!Latin1RangeBytes(utf8, &m_windows1252))
                return false;
            text = m_windows1252;
        }
    }
    const qsizetype width = m_widths.at(field) + 1;
    if (kinds & kRuleByte) {
        // fromRawData wraps the bytes without copying them. The cell is built in m_ruledCell,
        // which resize(0) empties while keeping its capacity.
        const QByteArray tagged = BreaksTagged(QByteArray::fromRawData(text.data(), text.size()));
        m_ruledCell.resize(0);
        if (fixed)
            AppendFitted(&m_ruledCell, tagged, width);
        else
            AppendDelimited(&m_ruledCell, tagged, m_separatorByte, m_qualifierByte);
        line.Put(m_ruledCell);
        return true;
    }
    // Nothing the rules change: the bytes as they are, fitted or between the qualifiers.
    if (fixed) {
        // Width bytes are taken at once, filled with up to width bytes of text, then padded with
        // blanks: at width 11, "abc" is followed by 8 blanks.
        const qsizetype kept = std::min(text.size(), width);
        char* to = line.Take(width);
        std::memcpy(to, text.data(), size_t(kept));
        std::memset(to + kept, ' ', size_t(width - kept));
    } else if (m_qualifierByte != 0) {
        char* to = line.Take(text.size() + 2);
        to[0] = m_qualifierByte;
        std::memcpy(to + 1, text.data(), size_t(text.size()));
        to[text.size() + 1] = m_qualifierByte;
    } else {
        line.Put(text);
    }
    return true;
}

QString TextExportLines::Fixed(int field, const QString& text) const
{
    // The text is left-justified and truncated to width + 1, matching AppendFitted.
    return text.leftJustified(m_widths.at(field) + 1, QLatin1Char(' '), true);
}

QString TextExportLines::HeaderLine() const
{
    // Only delimited output asked to show field names gets a header line.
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
    // Reserving the longest line seen so far saves repeated growth on the lines that follow.
    line.reserve(m_lineCapacity);
    for (int i = 0; i < m_fields.size(); ++i) {
        if (i > 0 && m_options.format != ExportFormat::FixedWidth)
            line += m_separator;
        // values.value(i) gives an invalid QVariant for a missing value, which FileText writes as
        // a blank.
        AppendRecordCell(&line, i, values.value(i));
    }
    m_lineCapacity = std::max(m_lineCapacity, line.size());
    return line;
}

void TextExportLines::AppendRecordBytes(std::span<const TRawValue> values, QByteArray* bytes) const
{
    // This default value stands for any field beyond the end of the span.
    static const TRawValue missing;
    LineCursor line(bytes);
    for (int i = 0; i < m_fields.size(); ++i) {
        if (i > 0 && m_options.format != ExportFormat::FixedWidth)
            line.Put(m_separatorByte);
        const TRawValue& value = size_t(i) < values.size() ? values[size_t(i)] : missing;
        // Cells the fast path declines go through the full conversion and are encoded. The cursor
        // trims the array when the function returns.
        if (!AppendRawCell(line, i, value))
            line.Put(EncodedCell(i, value.toVariant()));
    }
}

QString TextExportLines::Preview(const QVariantList& values) const
{
    QString text;
    // The preview uses the converter's display text rather than the file text, and leaves line
    // breaks untagged.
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
