/*
 * Writes exported rows to a file in one of five formats. WriteExport chooses text, dBase, Paradox
 * or spreadsheet by the format in the options. Each writer builds a temporary file beside the
 * target and feeds rows to it through a callback from EachExportRow or EachRawExportRow; the
 * callback returns false with a reason to stop the export. On failure the temporary is removed,
 * and on success it is renamed over the target. The file also builds the export's SQL for a table
 * or a query, counts values that would be lost (characters outside Windows-1252, texts too long
 * for their field), clears change marks in one transaction, and derives unique short field names
 * for dBase and Paradox.
 */
#include "export/exportwriter.h"

#include "export/exportrows.h"
#include "export/pagedfile.h"
#include "export/exportsheet.h"
#include "export/exporttext.h"

#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"
#include "data/engine/field.h"
#include "data/engine/query.h"
#include "foundation/files.h"
#include "foundation/progress.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "selections/selections.h"

// pxlib declares its functions without C linkage for C++.
extern "C" {
#include <paradox.h>
}
#include <shapefil.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A dBase character column is given at most 254 bytes, and a Paradox alpha column at most 255.
constexpr int kDbaseTextWidth = 254;
constexpr int kParadoxTextWidth = 255;
// Text files are written in blocks of this many bytes.
constexpr qsizetype kTextBlock = 1 << 16;
// The serial day number of 1 January of the year 0, where Paradox counts dates from.
constexpr long kSdnOfYearZero = 1721425;

// A text that comes back changed after encoding and decoding holds characters Windows-1252 lacks.
bool FitsWindows1252(const QString& text)
{
    return DecodeWindows1252(EncodeWindows1252(text)) == text;
}

// Written like the other formats, under a temporary name renamed when complete, and like
// them without waiting for the disk (QSaveFile's fdatasync): the export is a copy of what the
// administration keeps.
bool WriteText(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields,
               const ExportOptions& options, const QString& path, ExportOutcome* outcome, QString* error)
{
    // The temporary file gets a "txt" extension and is truncated if it already exists.
    const QString temporary = TemporaryBeside(path, QStringLiteral("txt"));
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ExportFailure(error, CannotWriteExport(path, file.errorString()));
    const TextExportLines lines(fields, options);
    QByteArray buffer;
    // The extra 4 KiB gives room for the line that crosses the block's end, so the buffer rarely
    // grows.
    buffer.reserve(kTextBlock + (1 << 12));
    // UTF-8 files begin with a byte order mark. Lines end in "\r\n".
    if (options.encoding == ExportEncoding::Utf8)
        buffer += "\xEF\xBB\xBF";
    const QString header = lines.HeaderLine();
    if (!header.isEmpty())
        buffer += lines.Encoded(header) + "\r\n";
    const auto flush = [&](QString* reason) {
        if (file.write(buffer) != buffer.size())
            return ExportFailure(reason, CannotWriteExport(path, file.errorString()));
        buffer.resize(0);   // keeps the block's room
        return true;
    };
    const bool written = EachRawExportRow(db, source, fields, outcome, [&](std::span<const TRawValue> values, QString* reason) {
        lines.AppendRecordBytes(values, &buffer);
        buffer += "\r\n";
        // The buffer is written out only once it reaches a block. The || means flush runs only in
        // that case.
        return buffer.size() < kTextBlock || flush(reason);
    }, error);
    // The remaining bytes are flushed only if every row was written.
    bool complete = written && flush(error);
    file.close();   // writes what QFile still holds
    // Closing writes QFile's own buffer, so its error is checked afterwards.
    if (complete && file.error() != QFileDevice::NoError)
        complete = ExportFailure(error, CannotWriteExport(path, file.errorString()));
    if (!complete) {
        QFile::remove(temporary);
        return false;
    }
    return RenameOver(temporary, path, error);
}

// The column's dBase type letter, its width in characters and its number of decimals.
struct DbaseColumn
{
    char type;
    int width;
    int decimals;
};

DbaseColumn DbaseColumnOf(const ExportField& field)
{
    switch (field.dataType) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        return {'N', 11, 0};
    case ftFloat:
        return {'N', 19, 6};
    case ftMoney:
        return {'N', 18, 2};
    case ftBoolean:
        return {'L', 1, 0};
    case ftDate:
        return {'D', 8, 0};
    case ftTime:
        return {'C', 8, 0};
    case ftText:
        // A text field's width is capped at 254 and uses 254 when the field has no positive size.
        return {'C', field.size > 0 && field.size < kDbaseTextWidth ? field.size : kDbaseTextWidth, 0};
    default:
        return {'C', kDbaseTextWidth, 0};
    }
}

bool WriteDbase(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields, const QString& path,
                ExportOutcome* outcome, QString* error)
{
    const QString temporary = TemporaryBeside(path, QStringLiteral("dbf"));
    // Windows-1252 is language driver 3.
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(temporary).constData(), "LDID/3");
    if (!dbf)
        return ExportFailure(error, CannotWriteExport(path, QString::fromLocal8Bit(std::strerror(errno))));
    // Names are cut to 10 characters and made unique by DbaseFieldNames.
    const QStringList names = DbaseFieldNames(fields);
    QList<TField*> converters;
    std::vector<std::unique_ptr<TField>> owned;
    bool ok = true;
    // Columns are added until the first failure. Each field also gets a converter that types its
    // values.
    for (int i = 0; ok && i < fields.size(); ++i) {
        const DbaseColumn column = DbaseColumnOf(fields.at(i));
        ok = DBFAddNativeFieldType(dbf, names.at(i).toLatin1().constData(), column.type, column.width, column.decimals) >= 0;
        owned.push_back(std::make_unique<TField>(nullptr, fields.at(i).name, fields.at(i).dataType, fields.at(i).size,
                                                 TFieldKind::Data));
    }
    if (!ok) {
        DBFClose(dbf);
        QFile::remove(temporary);
        return ExportFailure(error, CannotWriteExport(path, QString()));
    }
    // row is the next record number, counted up only after a whole row has been written.
    int row = 0;
    const auto put = [&](const QVariantList& values, QString* reason) {
        for (int i = 0; i < fields.size(); ++i) {
            // A value the converter cannot type is written as a dBase null.
            const QVariant typed = owned.at(i)->TypedOf(values.value(i));
            int written = 0;
            if (!typed.isValid()) {
                written = DBFWriteNULLAttribute(dbf, row, i);
            } else {
                switch (DbaseColumnOf(fields.at(i)).type) {
                case 'N':
                    written = DBFWriteDoubleAttribute(dbf, row, i, typed.toDouble());
                    break;
                case 'L':
                    written = DBFWriteLogicalAttribute(dbf, row, i, typed.toBool() ? 'T' : 'F');
                    break;
                case 'D': {
                    // shapelib formats a date field as a number: YYYYMMDD.
                    const QDate date = typed.toDate();
                    written = DBFWriteDoubleAttribute(dbf, row, i, date.year() * 10000.0 + date.month() * 100 + date.day());
                    break;
                }
                default: {
                    // A time is written as text in HH:mm:ss, and any other value as its text in
                    // Windows-1252.
                    const QString text = fields.at(i).dataType == ftTime ? typed.toTime().toString(QStringLiteral("HH:mm:ss"))
                                                                         : typed.toString();
                    // A text longer than its field is cut (and was counted beforehand).
                    DBFWriteStringAttribute(dbf, row, i, EncodeWindows1252(text).constData());
                    written = 1;
                }
                }
            }
            if (!written)
                return ExportFailure(reason, CannotWriteExport(path, QString()));
        }
        ++row;
        return true;
    };
    // The handle is closed whether or not the rows were written, before the temporary is removed
    // or renamed.
    ok = EachExportRow(db, source, fields, outcome, put, error);
    DBFClose(dbf);
    if (!ok) {
        QFile::remove(temporary);
        return false;
    }
    return RenameOver(temporary, path, error);
}

struct ParadoxColumn
{
    char type;
    int length;
};

ParadoxColumn ParadoxColumnOf(const ExportField& field)
{
    switch (field.dataType) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
        // Whole numbers become 4-byte longs, floating and money values 8-byte doubles, and dates
        // and times 4-byte longs.
        return {pxfLong, 4};
    case ftFloat:
        return {pxfNumber, 8};
    case ftMoney:
        return {pxfCurrency, 8};
    case ftBoolean:
        return {pxfLogical, 1};
    case ftDate:
        return {pxfDate, 4};
    case ftTime:
        return {pxfTime, 4};
    case ftMemo:
        // The first 40 characters in the table, the whole text in the ".mb" file.
        return {pxfMemoBLOb, 50};
    default:
        // Alpha columns use the field's size, capped at 255 and defaulting to 255 when the size is
        // not positive.
        return {pxfAlpha, field.size > 0 && field.size < kParadoxTextWidth ? field.size : kParadoxTextWidth};
    }
}

// Puts the value into its place in the record in pxlib's form (dates as days since the year
// 0, times as milliseconds); a null value stays all zero bytes, as Paradox marks it. False
// when pxlib can't store a memo.
bool PutParadoxValue(pxdoc_t* px, const ExportField& field, const TField& converter, const QVariant& stored,
                     char* place)
{
    const QVariant typed = converter.TypedOf(stored);
    // An untyped value leaves the zero bytes of the cleared record, which is how Paradox marks a
    // null.
    if (!typed.isValid())
        return true;
    const ParadoxColumn column = ParadoxColumnOf(field);
    switch (column.type) {
    case pxfLong:
        PX_put_data_long(px, place, column.length, int(typed.toLongLong()));
        return true;
    case pxfNumber:
    case pxfCurrency:
        PX_put_data_double(px, place, column.length, typed.toDouble());
        return true;
    case pxfLogical:
        PX_put_data_byte(px, place, column.length, typed.toBool() ? 1 : 0);
        return true;
    case pxfDate: {
        const QDate date = typed.toDate();
        // The serial day number minus that of the year 0 gives days counted from the year 0.
        PX_put_data_long(px, place, column.length,
                         int(PX_GregorianToSdn(date.year(), date.month(), date.day()) - kSdnOfYearZero));
        return true;
    }
    case pxfTime:
        // A time is stored as milliseconds since midnight.
        PX_put_data_long(px, place, column.length, typed.toTime().msecsSinceStartOfDay());
        return true;
    case pxfMemoBLOb: {
        QByteArray bytes = EncodeWindows1252(typed.toString());
        // An empty memo leaves its place zeroed. pxlib refusing the blob makes the row fail.
        return bytes.isEmpty() || PX_put_data_blob(px, place, column.length, bytes.data(), int(bytes.size())) >= 0;
    }
    default: {
        QByteArray bytes = EncodeWindows1252(typed.toString());
        // The text is cut to the column's length. QByteArray's data ends in a terminator, which
        // PX_put_data_alpha can rely on.
        bytes.truncate(column.length);
        if (!bytes.isEmpty())
            PX_put_data_alpha(px, place, column.length, bytes.data());
        return true;
    }
    }
}

// The same from the value as the database holds it: numbers and ASCII texts go in without
// a conversion, other values as above.
bool PutParadoxRaw(pxdoc_t* px, const ExportField& field, const TField& converter, const TRawValue& stored, char* place)
{
    const ParadoxColumn column = ParadoxColumnOf(field);
    const bool number = column.type == pxfNumber || column.type == pxfCurrency;
    // A null stays zero bytes, as in PutParadoxValue.
    if (stored.kind == TRawValue::Null)
        return true;
    if (stored.kind == TRawValue::Integer && column.type == pxfLong) {
        PX_put_data_long(px, place, column.length, int(stored.integer));
        return true;
    }
    // A real or an integer stored for a number or currency column goes in as a double without
    // conversion.
    if ((stored.kind == TRawValue::Integer || stored.kind == TRawValue::Real) && number) {
        PX_put_data_double(px, place, column.length, stored.kind == TRawValue::Real ? stored.real : double(stored.integer));
        return true;
    }
    // ASCII bytes are the same in Windows-1252, so a text field's stored bytes are copied as they
    // are.
    if (column.type == pxfAlpha && field.dataType == ftText && stored.isAsciiText()) {
        // The buffer holds up to 255 bytes plus the terminator.
        char text[kParadoxTextWidth + 1];
        const qsizetype length = std::min<qsizetype>(stored.bytes.size(), column.length);
        std::memcpy(text, stored.bytes.data(), size_t(length));
        text[length] = '\0';
        if (length > 0)
            PX_put_data_alpha(px, place, column.length, text);
        return true;
    }
    // Every other value goes through the converter.
    return PutParadoxValue(px, field, converter, stored.toVariant(), place);
}

// pxlib's table stream: straight to the paged file, past stdio, since pxlib seeks, asks the
// position and reads back around every record, which through a stream costs more than the
// record itself. pxlib also writes the whole table header again after every record, field by
// field; while heldHeader is set those writes are passed over, and the header is written once
// when the rows are in.
struct ParadoxStream
{
    // file is the paged file behind the table. While heldHeader is set, writes that fall inside
    // the first headerSize bytes are skipped.
    PagedFile* file = nullptr;
    bool heldHeader = false;
    off64_t headerSize = 0;
};

// The stream must be flushed first; the FILE stays open for closing.
void WriteParadoxThrough(pxdoc_t* px, ParadoxStream* target)
{
    // pxlib's stream callbacks are replaced with ones working on the PagedFile. They reach target
    // through s.stream, so target must live until the document is closed.
    pxstream_t* stream = px->px_stream;
    // The header size is taken now, before any row is written.
    target->headerSize = px->px_head->px_headersize;
    stream->s.stream = target;
    stream->read = [](pxdoc_t*, pxstream_t* s, size_t count, void* buffer) -> size_t {
        const ssize_t read = static_cast<ParadoxStream*>(s->s.stream)->file->Read(static_cast<char*>(buffer), count);
        // A failed read is reported to pxlib as zero bytes read.
        return read < 0 ? 0 : size_t(read);
    };
    stream->write = [](pxdoc_t*, pxstream_t* s, size_t count, void* buffer) -> size_t {
        const ParadoxStream& target = *static_cast<ParadoxStream*>(s->s.stream);
        // While the header is held, a write ending within the header is passed over by seeking
        // past it, and reports every byte as written.
        if (target.heldHeader && target.file->Position() + off64_t(count) <= target.headerSize) {
            off64_t past = off64_t(count);
            return target.file->Seek(&past, SEEK_CUR) == 0 ? count : 0;
        }
        const ssize_t written = target.file->Write(static_cast<const char*>(buffer), count);
        return written < 0 ? 0 : size_t(written);
    };
    stream->seek = [](pxdoc_t*, pxstream_t* s, long offset, int whence) {
        off64_t position = offset;
        return static_cast<ParadoxStream*>(s->s.stream)->file->Seek(&position, whence);
    };
    stream->tell = [](pxdoc_t*, pxstream_t* s) {
        return long(static_cast<ParadoxStream*>(s->s.stream)->file->Position());
    };
}

// Paradox field names: at most 25 characters, unique (case ignored).
QStringList ParadoxFieldNames(const QList<ExportField>& fields)
{
    QStringList names;
    QSet<QString> taken;
    for (const ExportField& field : fields) {
        // On a clash, ignoring case, the end of the name gives way to a number: "Name" then "name"
        // gives "Name" and "name1". The number grows until the name is free.
        QString name = field.name.left(25);
        for (int n = 1; taken.contains(name.toUpper()); ++n)
            name = field.name.left(25 - QString::number(n).size()) + QString::number(n);
        taken.insert(name.toUpper());
        names.append(name);
    }
    return names;
}

bool WriteParadox(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields, const QString& path,
                  ExportOutcome* outcome, QString* error)
{
    const QString temporary = TemporaryBeside(path, QStringLiteral("db"));
    // The memo file is built beside the temporary table and renamed to sit beside the target.
    const QString temporaryMemos = StripExtension(temporary) + QStringLiteral(".mb");
    const QString memos = StripExtension(path) + QStringLiteral(".mb");
    bool hasMemo = false;
    pxdoc_t* px = PX_new();
    if (!px)
        return ExportFailure(error, CannotWriteExport(path, QString()));
    // pxlib owns the field list and frees it with the document.
    auto* columns = static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * size_t(fields.size()), "export fields"));
    const QStringList names = ParadoxFieldNames(fields);
    std::vector<std::unique_ptr<TField>> converters;
    for (int i = 0; i < fields.size(); ++i) {
        const QByteArray name = EncodeWindows1252(names.at(i));
        // Names are allocated with pxlib's allocator, so they are freed together with the
        // document.
        columns[i].px_fname = static_cast<char*>(px->malloc(px, size_t(name.size()) + 1, "export field name"));
        std::memcpy(columns[i].px_fname, name.constData(), size_t(name.size()) + 1);
        const ParadoxColumn column = ParadoxColumnOf(fields.at(i));
        columns[i].px_ftype = column.type;
        columns[i].px_flen = column.length;
        columns[i].px_fdc = 0;
        hasMemo = hasMemo || column.type == pxfMemoBLOb;
        converters.push_back(std::make_unique<TField>(nullptr, fields.at(i).name, fields.at(i).dataType,
                                                      fields.at(i).size, TFieldKind::Data));
    }
    // finish and abandon can run at any point after this; finish also closes the FILE when there
    // is one.
    FILE* stream = nullptr;
    // Closes the table; false when its file could not be completed.
    const auto finish = [&] {
        PX_close(px);
        PX_delete(px);
        const bool closed = !stream || std::fclose(stream) == 0;
        stream = nullptr;
        return closed;
    };
    const auto abandon = [&](const QString& reason) {
        finish();
        QFile::remove(temporary);
        QFile::remove(temporaryMemos);
        return ExportFailure(error, reason);
    };
    ParadoxStream target;
    // OpenPagedFile returns a FILE for pxlib's creation step and sets target.file to the paged
    // file behind it.
    stream = OpenPagedFile(temporary, &target.file);
    if (!stream)
        return abandon(CannotWriteExport(path, QString::fromLocal8Bit(std::strerror(errno))));
    // Creating the table writes its header through stdio. Flushing puts those bytes in the file
    // before the callbacks switch to the paged file directly.
    if (PX_create_fp(px, columns, int(fields.size()), stream, pxfFileTypNonIndexDB) < 0 || std::fflush(stream) != 0)
        return abandon(CannotWriteExport(path, QString()));
    WriteParadoxThrough(px, &target);
    // The table name is the target's base name.
    const QByteArray tableName = QFile::encodeName(QFileInfo(path).completeBaseName());
    PX_set_tablename(px, tableName.constData());
    PX_set_value(px, "codepage", 1252);
    if (hasMemo && PX_set_blob_file(px, QFile::encodeName(temporaryMemos).constData()) < 0)
        return abandon(CannotWriteExport(memos, QString()));
    // Each row is put in place and appended: pxlib's insert would search the whole file for
    // a free slot before every row, which grows with the square of the rows.
    std::vector<int> offsets;
    // The offsets are running sums of the column lengths: a long (4), an alpha of 20 and a date
    // (4) give offsets 0, 4 and 24, and a size of 28.
    int recordSize = 0;
    for (int i = 0; i < fields.size(); ++i) {
        offsets.push_back(recordSize);
        recordSize += ParadoxColumnOf(fields.at(i)).length;
    }
    // The record buffer is at least the record size pxlib reports.
    QByteArray record(std::max(recordSize, PX_get_recordsize(px)), '\0');
    const auto put = [&](std::span<const TRawValue> row, QString* reason) {
        // The record is cleared for every row, so a null field stays all zero bytes.
        record.fill('\0');
        for (int i = 0; i < fields.size(); ++i) {
            // A failed put can only come from a memo, so the error names the memo file.
            if (!PutParadoxRaw(px, fields.at(i), *converters.at(size_t(i)), row[size_t(i)], record.data() + offsets.at(size_t(i))))
                return ExportFailure(reason, CannotWriteExport(memos, QString()));
        }
        return PX_put_record(px, record.data()) >= 0 || ExportFailure(reason, CannotWriteExport(path, QString()));
    };
    QString reason;
    // pxlib's header rewrites are skipped while the rows go in.
    target.heldHeader = true;
    if (!EachRawExportRow(db, source, fields, outcome, put, &reason))
        return abandon(reason);
    // Setting the name writes the header as it now stands.
    target.heldHeader = false;
    if (PX_set_tablename(px, tableName.constData()) < 0)
        return abandon(CannotWriteExport(path, QString()));
    // Closing may still write, so a failed close removes both temporaries.
    if (!finish()) {
        QFile::remove(temporary);
        QFile::remove(temporaryMemos);
        return ExportFailure(error, CannotWriteExport(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The memo file is renamed first. If that fails, the table's temporary is removed and the
    // target is left as it was.
    if (hasMemo && !RenameOver(temporaryMemos, memos, error)) {
        QFile::remove(temporary);
        return false;
    }
    return RenameOver(temporary, path, error);
}

} // namespace

ExportSource TableExportQuery(TDatabase& db, const QString& table, int activeList, const QString& sortColumn,
                              bool changedOnly)
{
    ExportSource source;
    // column finds a table column by name, ignoring case, and returns its exact spelling, or an
    // empty string when there is none.
    const QStringList columns = TableColumnNames(db, table);
    const auto column = [&columns](const QString& name) {
        for (const QString& known : columns) {
            if (known.compare(name, Qt::CaseInsensitive) == 0)
                return known;
        }
        return QString();
    };
    source.sql = QStringLiteral("SELECT * FROM ") + QuoteIdentifier(table) + QStringLiteral(" a");
    QStringList conditions;
    // The list filter applies only when a list is active and the table has a LISTS column.
    if (activeList > 0 && !column(QStringLiteral("LISTS")).isEmpty()) {
        const TSqlCondition members =
            MembersOfSelectionSql(QStringLiteral("a.") + QuoteIdentifier(column(QStringLiteral("LISTS"))), activeList);
        conditions.append(members.sql);
        source.values += members.values;
    }
    if (changedOnly) {
        const QString changed = column(QStringLiteral("C_CHANGED"));
        // Without a C_CHANGED column, asking for changed rows only gives the condition 0 = 1,
        // which selects nothing.
        conditions.append(changed.isEmpty() ? QStringLiteral("0 = 1")
                                            : QStringLiteral("a.") + QuoteIdentifier(changed) + QStringLiteral(" = 1"));
    }
    if (!conditions.isEmpty())
        source.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // A sort column the table lacks is ignored.
    const QString sort = sortColumn.isEmpty() ? QString() : column(sortColumn);
    if (!sort.isEmpty())
        source.sql += QStringLiteral(" ORDER BY a.") + QuoteIdentifier(sort);
    // The key column is "nummer" if the table has it, otherwise "P_ID", otherwise empty.
    source.keyColumn = column(QStringLiteral("nummer"));
    if (source.keyColumn.isEmpty())
        source.keyColumn = column(QStringLiteral("P_ID"));
    return source;
}

ExportSource QueryExportSource(TQuery& list)
{
    ExportSource source;
    // The statement's lines are joined and trimmed, and trailing semicolons are removed.
    source.sql = list.Sql().join(QLatin1Char('\n')).trimmed();
    while (source.sql.endsWith(QLatin1Char(';')))
        source.sql.chop(1);
    TDatabase* db = list.Database();
    // Without a database, the source has SQL but no values.
    if (!db)
        return source;
    // The values in the statement's own order: a name used twice is one parameter.
    TStatement statement(db->statements(), source.sql);
    // Parameters are numbered from 1. A parameter the query does not know gets an invalid
    // QVariant.
    for (int i = 1; statement.ok() && i <= statement.parameterCount(); ++i) {
        const TParam* param = list.FindParam(statement.parameterName(i));
        source.values.append(param ? param->Value() : QVariant());
    }
    return source;
}

bool CountExportLosses(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields,
                       const ExportOptions& options, ExportLosses* losses, QString* error)
{
    *losses = ExportLosses();
    // dBase is always Windows-1252, and text files are when chosen.
    const bool windows1252 = options.format == ExportFormat::DBase
                             || (options.isText() && options.encoding == ExportEncoding::Windows1252);
    // The longest text each field holds (in bytes for dBase, characters for a sheet); -1: any.
    QList<int> widths;
    // dBase limits character columns in bytes and a spreadsheet limits every cell in characters.
    // -1 means the field has no limit.
    for (const ExportField& field : fields) {
        if (options.format == ExportFormat::DBase)
            widths.append(DbaseColumnOf(field).type == 'C' ? DbaseColumnOf(field).width : -1);
        else
            widths.append(options.format == ExportFormat::Spreadsheet ? kSpreadsheetCellLimit : -1);
    }
    // With no encoding to check and no length limit, such as UTF-8 text or Paradox, no rows are
    // read.
    if (!windows1252 && !widths.contains(kSpreadsheetCellLimit))
        return true;
    ExportRows rows(db, source, fields);
    if (!rows.ok(error))
        return false;
    QVariantList values;
    while (rows.next(&values, nullptr)) {
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& value = values.at(i);
            // Only string values are counted. One value can count both as unencodable and as cut.
            if (value.metaType().id() != QMetaType::QString)
                continue;
            const QString text = value.toString();
            if (windows1252 && !FitsWindows1252(text))
                ++losses->unencodable;
            if (widths.at(i) < 0)
                continue;
            // A dBase width counts encoded bytes, and a sheet's limit counts QString characters.
            const qsizetype length = options.format == ExportFormat::DBase ? EncodeWindows1252(text).size() : text.size();
            if (length > widths.at(i))
                ++losses->cut;
        }
    }
    return rows.ok(error);
}

bool WriteExport(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields,
                 const ExportOptions& options, const QString& path, ExportOutcome* outcome, QString* error)
{
    *outcome = ExportOutcome();
    // With no field selected, nothing is exported.
    if (fields.isEmpty())
        return ExportFailure(error, Translate(NL("Er is niets geselecteerd!")));
    switch (options.format) {
    case ExportFormat::Delimited:
    case ExportFormat::FixedWidth:
        return WriteText(db, source, fields, options, path, outcome, error);
    case ExportFormat::DBase:
        return WriteDbase(db, source, fields, path, outcome, error);
    case ExportFormat::Paradox:
        return WriteParadox(db, source, fields, path, outcome, error);
    case ExportFormat::Spreadsheet:
        return WriteSpreadsheet(db, source, fields, path, outcome, error);
    }
    // This is reached only for a format value outside those handled above.
    return ExportFailure(error, CannotWriteExport(path, QString()));
}

bool ClearChangeMarks(TDatabase& db, const QString& table, const QString& keyColumn, const QVariantList& keys,
                      QString* error)
{
    // No keys means nothing to change, and no transaction is started.
    if (keys.isEmpty())
        return true;
    // All updates run in one transaction, so a single failure rolls back every mark.
    if (!db.Transaction())
        return ExportFailure(error, Translate(NL("De wijzigingen konden niet worden opgeslagen.")));
    const QString sql = QStringLiteral("UPDATE ") + QuoteIdentifier(table) + QStringLiteral(" SET C_CHANGED = 0 WHERE ")
                        + QuoteIdentifier(keyColumn) + QStringLiteral(" = ?");
    for (const QVariant& key : keys) {
        if (!db.Exec(sql, {key}, error)) {
            db.Rollback();
            return false;
        }
    }
    // A failed commit reports the same message as a failed start.
    return db.Commit() || ExportFailure(error, Translate(NL("De wijzigingen konden niet worden opgeslagen.")));
}

QStringList DbaseFieldNames(const QList<ExportField>& fields)
{
    QStringList names;
    QSet<QString> taken;
    for (const ExportField& field : fields) {
        // Names are cut to 10 characters. On a clash, ignoring case, a number takes the last
        // places: "Telephone_home" then "Telephone_work" gives "Telephone_" and "Telephone1".
        QString name = field.name.left(10);
        for (int n = 1; taken.contains(name.toUpper()); ++n) {
            const QString suffix = QString::number(n);
            name = field.name.left(10 - suffix.size()) + suffix;
        }
        taken.insert(name.toUpper());
        names.append(name);
    }
    return names;
}
