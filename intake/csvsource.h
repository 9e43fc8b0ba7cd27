#pragma once

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include "intake/importsource.h"

// Delimited text files. A field that starts with the qualifier runs to its closing qualifier,
// separators and line breaks included; a doubled qualifier inside it is one literal qualifier.
// Counting fields, splitting records and finding where a record ends all follow that rule.

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Windows1252 };

struct CsvOptions
{
    QChar separator = u';';
    QChar qualifier = u'"';   // QChar() for "geen"
    bool headerRow = false;
};

// The separators the wizard offers, in the order the guess tries them (the blank last).
QList<QChar> CsvSeparators();

// The guess from the file's first lines (a missing line counts as empty): the single quote when
// line 1 has one and no double quote, else the double quote; the first separator that occurs
// (outside qualified fields) more than once in line 1 and equally often in lines 2 and 3, else
// the blank.
CsvOptions GuessCsvOptions(const QStringList& firstLines);

// The pieces of one record, qualifiers removed and doubled ones made single; "<br>" is left
// as it is (see CsvValue).
QStringList SplitCsvRecord(QStringView record, QChar separator, QChar qualifier);
// A piece as a value: every "<br>" a line break.
QString CsvValue(const QString& piece);
// The field count of a header line (blanks trimmed): its separators outside qualified text
// plus one, or just their number when the line ends with one.
int CsvFieldCount(QStringView firstLine, QChar separator, QChar qualifier);
// The field names: the header's pieces when it has names, else "Veld1", "Veld2", ... (translated).
QStringList CsvFieldNames(QStringView firstLine, const CsvOptions& options);

// The encoding a file's first bytes announce through a byte order mark; Utf8 when none does.
// bomLength gets the mark's size (0 without one).
TextEncoding EncodingOfBom(const QByteArray& head, int* bomLength);

// The first lines of a file decoded for the preview, read from its start only: a byte order
// mark decides, else UTF-8 when those bytes are valid UTF-8, else Windows-1252.
QStringList PreviewCsvLines(const QString& file, int count = 3);

// A CSV file as a source of records. Open() scans the whole file once: it counts the records
// (the progress bar's maximum) and settles the encoding: a byte order mark decides, else UTF-8
// when every byte sequence is valid UTF-8, else Windows-1252. Memory stays flat with file size.
class TCsvSource : public TImportSource
{
public:
    explicit TCsvSource(const QString& file, const CsvOptions& options);

    // False with a translated message when the file cannot be read, holds no fields, is
    // binary, or has a record longer than MaxRecordLength.
    bool Open(QString* error);
    TextEncoding Encoding() const { return m_encoding; }

    QStringList FieldNames() const override { return m_names; }
    QList<int> FieldTypes() const override;
    bool IsTable() const override { return false; }
    qint64 RecordCount() const override { return m_records; }
    bool Next(QVariantList* values) override;
    qint64 SourceRow() const override { return m_recordLine; }
    QString Error() const override { return m_error; }

    // The limit of one record, so a file of one endless line is refused, not loaded whole.
    static constexpr qsizetype MaxRecordLength = 16 * 1024 * 1024;

private:
    bool Rewind();
    // The next record without its line end; the view holds until the next call.
    bool ReadRecord(QStringView* record);
    bool Refill();

    QString m_fileName;
    CsvOptions m_options;
    QFile m_file;
    TextEncoding m_encoding = TextEncoding::Utf8;
    int m_bomLength = 0;
    QStringDecoder m_decoder;
    QByteArray m_tail;         // the last bytes read, to tell a character cut off at the end
    bool m_cutOff = false;     // the file ended inside a UTF-8 character
    QString m_buffer;
    qsizetype m_start = 0;
    bool m_eof = false;
    qint64 m_line = 1;         // line of the file at m_start
    qint64 m_recordLine = 0;   // line where the record last read starts
    qint64 m_records = 0;      // data records (the header not counted)
    QStringList m_names;
    QString m_error;
};
