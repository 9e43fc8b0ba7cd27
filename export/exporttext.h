#pragma once

#include "export/exportfields.h"
#include "export/exportoptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <array>
#include <memory>
#include <span>
#include <vector>

class LineCursor;
class TField;
struct TRawValue;

// The width a field takes in a fixed-width line, before the one blank that follows it: text
// its size, whole numbers 10, floating and money 16, dates 10, times 8, yes/no its longest
// caption.
int FixedWidthOf(const ExportField& field);

// A short stored value as a hash key that costs no allocation: its kind, size and bytes
// (an integer's 8, a text's up to 24).
struct StoredKey
{
    quint64 words[3] = {0, 0, 0};
    quint32 kindAndSize = 0;
    bool operator==(const StoredKey& other) const = default;
};
size_t qHash(const StoredKey& key, size_t seed = 0) noexcept;

// The lines of a text export for the checked fields in their order; values come in stored
// form (as the engine reads them), one per field.
class TextExportLines
{
public:
    TextExportLines(QList<ExportField> fields, const ExportOptions& options);
    ~TextExportLines();

    // The line of field names; empty when none is written (fixed width, or not asked for).
    QString HeaderLine() const;
    // One record's line: money "%2.2f", floating values with 2 to 6 decimals, other values as
    // their display text, a value that can't be read as a blank, line breaks as "<br>".
    QString RecordLine(const QVariantList& values) const;
    // The same line in the file's encoding, appended to *bytes, from values as the database
    // holds them: texts that need no conversion go from the database's bytes to the file's
    // without a QString, and each date, time and yes/no cell is converted once.
    void AppendRecordBytes(std::span<const TRawValue> values, QByteArray* bytes) const;
    // Text in the file's encoding (UTF-8 or Windows-1252).
    QByteArray Encoded(const QString& text) const;
    // The preview of one record: values as their display text, line breaks kept; delimited
    // text keeps its trailing separator and comes after the header line when there is one.
    QString Preview(const QVariantList& values) const;

    // The value as written to the file (unqualified), and as shown.
    QString FileText(int field, const QVariant& value) const;
    QString DisplayText(int field, const QVariant& value) const;

private:
    static QString ConvertedText(const TField& converter, const QVariant& value);
    QString Cell(const QString& text) const;
    // The cell appended to the line, without copying a value that needs no quoting.
    void AppendCell(QString* line, const QString& text) const;
    // The value's cell in a record line: fitted to its width, or delimited.
    void AppendRecordCell(QString* line, int field, const QVariant& value) const;
    // The cell straight from the value's bytes; false when it needs the conversions.
    bool AppendRawCell(LineCursor& line, int field, const TRawValue& value) const;
    // The cell of a text given as UTF-8 bytes, written as they are (or as Windows-1252 from
    // the Latin-1 range) when the file takes them; false when it needs the conversions.
    bool AppendTextBytes(LineCursor& line, int field, QByteArrayView utf8) const;
    // The encoded cell of a stored date, time or yes/no value, converted the first time;
    // false when the value can't be a key.
    bool AppendKnownCell(LineCursor& line, int field, const TRawValue& value) const;
    // A file text's cell in a record line.
    void AppendRecordText(QString* line, int field, const QString& text) const;
    // The value's cell through the conversions, in the file's encoding.
    QByteArray EncodedCell(int field, const QVariant& value) const;
    QString Fixed(int field, const QString& text) const;

    QList<ExportField> m_fields;
    std::vector<std::unique_ptr<TField>> m_converters;
    // The file text of each stored date, time and yes/no value met so far, per field: these
    // repeat, and reading and formatting a date costs more than looking it up.
    mutable std::vector<QHash<QString, QString>> m_known;
    // The same for the byte lines: each stored date, time and yes/no value's encoded cell.
    mutable std::vector<QHash<StoredKey, QByteArray>> m_knownCells;
    // Each field's cell for a null value, encoded.
    std::vector<QByteArray> m_nullCells;
    QList<int> m_widths;
    ExportOptions m_options;
    QString m_separator;
    QString m_qualifier;
    char m_separatorByte = ' ';
    char m_qualifierByte = 0;   // 0: none
    bool m_utf8 = false;
    // Per byte value: whether the cell rules change it (a line break, the separator, a
    // qualifier or double quote), and whether it lies past ASCII.
    std::array<quint8, 256> m_byteKinds{};
    // A text's Windows-1252 bytes, and a cell the rules change, reused from cell to cell.
    mutable QByteArray m_windows1252;
    mutable QByteArray m_ruledCell;
    // The longest line so far: each line is reserved that long at once.
    mutable qsizetype m_lineCapacity = 0;
};

// Every line break ("\r\n", "\n" or "\r") as "<br>".
QString WithBreakTags(QString text);
