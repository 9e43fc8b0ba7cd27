#include "intake/csvsource.h"

#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <algorithm>

namespace {

constexpr qint64 kChunkSize = 256 * 1024;
constexpr qsizetype kCompactAfter = 1024 * 1024;
constexpr qint64 kPreviewBytes = 64 * 1024;

QStringDecoder DecoderFor(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE);
    case TextEncoding::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE);
    case TextEncoding::Windows1252:
        return QStringDecoder("windows-1252");
    case TextEncoding::Utf8:
        break;
    }
    return QStringDecoder(QStringConverter::Utf8);
}

// Walks a text by the qualifier rule and calls onSeparator for every separator outside a
// qualified field.
template <typename OnSeparator>
void WalkFields(QStringView text, QChar separator, QChar qualifier, OnSeparator onSeparator)
{
    bool quoted = false;
    bool fieldStart = true;
    const bool hasQualifier = !qualifier.isNull();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == qualifier) {
                if (i + 1 < text.size() && text[i + 1] == qualifier)
                    ++i;
                else
                    quoted = false;
            }
            continue;
        }
        if (c == separator) {
            onSeparator(i);
            fieldStart = true;
            continue;
        }
        if (fieldStart && hasQualifier && c == qualifier)
            quoted = true;
        fieldStart = false;
    }
}

// Whether UTF-8 bytes end inside a character: a decoder keeps such a start back, waiting for
// the rest, and would drop it silently at the end of the file.
bool EndsInsideUtf8Character(const QByteArray& bytes)
{
    for (qsizetype back = 1; back <= qMin<qsizetype>(4, bytes.size()); ++back) {
        const auto c = uchar(bytes.at(bytes.size() - back));
        if ((c & 0xC0) == 0x80)
            continue;                       // a continuation byte: look further back
        const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back;
    }
    return false;
}

// The first position from `from` that holds a or b, else the end: the plain characters a field
// is mostly made of are passed over in one go.
qsizetype NextOf(QStringView text, qsizetype from, QChar a, QChar b)
{
    const QChar* data = text.data();
    const qsizetype size = text.size();
    while (from < size && data[from] != a && data[from] != b)
        ++from;
    return from;
}

// Blank lines hold no record. Only ASCII blanks count, so the test gives the same answer
// whichever encoding the file is read in.
bool IsBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\f' || c == u'\v'; });
}

// Calls onPiece with every raw piece of a record, qualifiers still on.
template <typename OnPiece>
void ForEachCsvPiece(QStringView record, QChar separator, QChar qualifier, OnPiece onPiece)
{
    qsizetype start = 0;
    WalkFields(record, separator, qualifier, [&](qsizetype at) {
        onPiece(record.mid(start, at - start));
        start = at + 1;
    });
    onPiece(record.mid(start));
}

// A raw piece without its qualifiers, doubled ones single; what follows the closing qualifier
// up to the separator is kept as it stands. Written over value, whose buffer is reused when
// no one else holds it.
void CsvPiece(QStringView raw, QChar qualifier, QString& value)
{
    value.resize(0);
    if (qualifier.isNull() || !raw.startsWith(qualifier)) {
        value.append(raw);
        return;
    }
    value.reserve(raw.size());
    qsizetype i = 1;
    for (; i < raw.size(); ++i) {
        if (raw[i] == qualifier) {
            if (i + 1 < raw.size() && raw[i + 1] == qualifier) {
                value.append(qualifier);
                ++i;
                continue;
            }
            ++i;
            break;
        }
        value.append(raw[i]);
    }
    value.append(raw.mid(i));
}

QString CsvPiece(QStringView raw, QChar qualifier)
{
    QString value;
    CsvPiece(raw, qualifier, value);
    return value;
}

// The text a value slot holds, made a text first when it holds something else.
QString& TextSlot(QVariant& slot)
{
    if (slot.typeId() != QMetaType::QString)
        slot = QString();
    return *static_cast<QString*>(slot.data());
}

} // namespace

QList<QChar> CsvSeparators()
{
    return {u';', u',', u'|', u'#', u'@', u'/', u'\\', u'*', u'-', u'.', u' '};
}

CsvOptions GuessCsvOptions(const QStringList& firstLines)
{
    const auto line = [&](int i) { return i < firstLines.size() ? firstLines.at(i) : QString(); };
    CsvOptions options;
    const QString first = line(0);
    // A spreadsheet quotes only the fields that need it, often none on the header line: the
    // double quote unless line 1 speaks for the single one. Only a field that starts with the
    // qualifier is qualified, so a file without any reads the same.
    options.qualifier = !first.contains(u'"') && first.contains(u'\'') ? QChar(u'\'') : QChar(u'"');
    // Separators inside qualified fields do not count, as when the records are split.
    const auto count = [&](QChar separator, const QString& text) {
        int n = 0;
        WalkFields(text, separator, options.qualifier, [&n](qsizetype) { ++n; });
        return n;
    };
    options.separator = u' ';
    for (const QChar candidate : CsvSeparators()) {
        if (candidate == u' ')
            break;
        const int n = count(candidate, first);
        if (n > 1 && count(candidate, line(1)) == n && count(candidate, line(2)) == n) {
            options.separator = candidate;
            break;
        }
    }
    return options;
}

QStringList SplitCsvRecord(QStringView record, QChar separator, QChar qualifier)
{
    QStringList pieces;
    ForEachCsvPiece(record, separator, qualifier, [&](QStringView raw) { pieces.append(CsvPiece(raw, qualifier)); });
    return pieces;
}

QString CsvValue(const QString& piece)
{
    if (!piece.contains(u'<'))
        return piece;
    QString value = piece;
    value.replace(QStringLiteral("<br>"), QStringLiteral("\n"), Qt::CaseInsensitive);
    return value;
}

int CsvFieldCount(QStringView firstLine, QChar separator, QChar qualifier)
{
    const QStringView line = firstLine.trimmed();
    if (line.isEmpty())
        return 0;
    int separators = 0;
    qsizetype last = -1;
    WalkFields(line, separator, qualifier, [&](qsizetype at) {
        ++separators;
        last = at;
    });
    return last == line.size() - 1 ? separators : separators + 1;
}

QStringList CsvFieldNames(QStringView firstLine, const CsvOptions& options)
{
    const int count = CsvFieldCount(firstLine, options.separator, options.qualifier);
    const QStringList pieces = options.headerRow
        ? SplitCsvRecord(firstLine.trimmed(), options.separator, options.qualifier)
        : QStringList();
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = i < pieces.size() ? pieces.at(i).trimmed() : QString();
        names.append(name.isEmpty() ? Translate(NL("Veld")) + QString::number(i + 1) : name);
    }
    return names;
}

TextEncoding EncodingOfBom(const QByteArray& head, int* bomLength)
{
    *bomLength = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        *bomLength = 3;
        return TextEncoding::Utf8;
    }
    if (head.startsWith("\xFF\xFE")) {
        *bomLength = 2;
        return TextEncoding::Utf16LE;
    }
    if (head.startsWith("\xFE\xFF")) {
        *bomLength = 2;
        return TextEncoding::Utf16BE;
    }
    return TextEncoding::Utf8;
}

QStringList PreviewCsvLines(const QString& file, int count)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = in.read(kPreviewBytes);
    int bom = 0;
    TextEncoding encoding = EncodingOfBom(head, &bom);
    QStringDecoder decoder = DecoderFor(encoding);
    QString text = decoder.decode(QByteArrayView(head).sliced(bom));
    if (bom == 0 && decoder.hasError())
        text = DecoderFor(TextEncoding::Windows1252).decode(head);
    QStringList lines;
    qsizetype start = 0;
    while (lines.size() < count && start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    return lines;
}

TCsvSource::TCsvSource(const QString& file, const CsvOptions& options)
    : m_fileName(file), m_options(options), m_file(file)
{
}

QList<int> TCsvSource::FieldTypes() const
{
    return QList<int>(m_names.size(), 1);
}

bool TCsvSource::Open(QString* error)
{
    const auto fail = [&](const QString& message) {
        m_error = message;
        if (error)
            *error = message;
        return false;
    };
    const QString noFields = Translate(NL("Er zijn geen velden gevonden in geselecteerde bestand"));
    if (!m_file.open(QIODevice::ReadOnly))
        return fail(FillPlaceholders(Translate(NL("Kan <%s> niet lezen")), {m_fileName}));
    const QByteArray head = m_file.read(kPreviewBytes);
    m_encoding = EncodingOfBom(head, &m_bomLength);
    // Text files hold no zero bytes outside UTF-16.
    if (m_bomLength == 0 && head.contains('\0'))
        return fail(FillPlaceholders(Translate(NL("<%s> is geen tekstbestand")), {m_fileName}));

    // The counting pass, reading without a byte order mark as UTF-8: separators, qualifiers
    // and line ends are ASCII, so the count holds for Windows-1252 as well.
    if (!Rewind())
        return fail(noFields);
    QStringView record;
    qint64 records = 0;
    while (ReadRecord(nullptr))
        ++records;
    if (!m_error.isEmpty())
        return fail(m_error);
    if (m_bomLength == 0 && (m_decoder.hasError() || m_cutOff))
        m_encoding = TextEncoding::Windows1252;

    if (!Rewind() || !ReadRecord(&record))
        return fail(noFields);
    m_names = CsvFieldNames(record, m_options);
    if (m_names.isEmpty())
        return fail(noFields);
    m_records = m_options.headerRow ? records - 1 : records;
    if (!m_options.headerRow && !Rewind())
        return fail(noFields);
    return true;
}

bool TCsvSource::Rewind()
{
    m_decoder = DecoderFor(m_encoding);
    m_buffer.clear();
    m_tail.clear();
    m_cutOff = false;
    m_start = 0;
    m_eof = false;
    m_line = 1;
    m_recordLine = 0;
    return m_file.seek(m_bomLength);
}

bool TCsvSource::Refill()
{
    while (!m_eof) {
        const QByteArray chunk = m_file.read(kChunkSize);
        if (chunk.isEmpty()) {
            m_eof = true;
            // What a cut-off character leaves counts as one character, as in every other
            // encoding, so the records counted are the records read.
            if (m_encoding == TextEncoding::Utf8 && EndsInsideUtf8Character(m_tail)) {
                m_cutOff = true;
                m_buffer.append(QChar(QChar::ReplacementCharacter));
                return true;
            }
            return false;
        }
        m_tail = QByteArray(m_tail + chunk).right(4);
        const QString text = m_decoder.decode(chunk);
        if (!text.isEmpty()) {
            m_buffer.append(text);
            return true;
        }
    }
    return false;
}

bool TCsvSource::ReadRecord(QStringView* record)
{
    const QChar separator = m_options.separator;
    const QChar qualifier = m_options.qualifier;
    const bool hasQualifier = !qualifier.isNull();
    for (;;) {
        // What was read is let go here, not after handing out a record, so the record's view
        // holds until the next call; blank lines are let go as they pass.
        if (m_start > kCompactAfter) {
            m_buffer.remove(0, m_start);
            m_start = 0;
        }
        qsizetype pos = m_start;
        bool quoted = false;
        bool fieldStart = true;
        qint64 breaks = 0;
        qsizetype end = -1;
        qsizetype next = -1;
        while (end < 0) {
            if (pos >= m_buffer.size()) {
                if (pos - m_start > MaxRecordLength) {
                    m_error = FillPlaceholders(Translate(NL("Regel %d van <%s> is te lang")),
                                               {QString::number(m_line), m_fileName});
                    return false;
                }
                if (!Refill()) {
                    if (pos == m_start)
                        return false;
                    end = next = pos;
                }
                continue;
            }
            const QChar c = m_buffer.at(pos);
            if (quoted) {
                if (c == qualifier) {
                    if (pos + 1 >= m_buffer.size() && Refill())
                        continue;
                    if (pos + 1 < m_buffer.size() && m_buffer.at(pos + 1) == qualifier) {
                        pos += 2;
                        continue;
                    }
                    quoted = false;
                    ++pos;
                } else if (c == u'\n') {
                    ++breaks;
                    ++pos;
                } else {
                    pos = NextOf(m_buffer, pos + 1, qualifier, u'\n');
                }
                continue;
            }
            if (c == u'\n') {
                end = pos;
                next = pos + 1;
                ++breaks;
                break;
            }
            if (c == separator) {
                fieldStart = true;
                ++pos;
                continue;
            }
            const bool opens = fieldStart && hasQualifier && c == qualifier;
            quoted = opens;
            fieldStart = false;
            pos = opens ? pos + 1 : NextOf(m_buffer, pos + 1, separator, u'\n');
        }
        const qsizetype start = m_start;
        m_recordLine = m_line;
        m_line += breaks;
        m_start = next;
        qsizetype length = end - start;
        if (length > 0 && m_buffer.at(start + length - 1) == u'\r')
            --length;
        const QStringView text = QStringView(m_buffer).mid(start, length);
        // Blank lines hold no record.
        if (!IsBlank(text)) {
            if (record)
                *record = text;
            return true;
        }
    }
}

bool TCsvSource::Next(QVariantList* values)
{
    QStringView record;
    if (!ReadRecord(&record))
        return false;
    // The caller's list is filled in place: one record's values replace the last one's.
    const qsizetype count = m_names.size();
    values->resize(count);
    // Most records hold no "<br>": looked for once per record, not per piece.
    const bool mayBreak = record.contains(u'<');
    qsizetype i = 0;
    ForEachCsvPiece(record, m_options.separator, m_options.qualifier, [&](QStringView raw) {
        if (i < count) {
            QString& piece = TextSlot((*values)[i++]);
            CsvPiece(raw, m_options.qualifier, piece);
            if (mayBreak)
                piece = CsvValue(piece);
        }
    });
    for (; i < count; ++i)
        (*values)[i] = QString();
    return true;
}
