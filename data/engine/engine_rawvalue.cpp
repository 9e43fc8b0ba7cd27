/*
 * Reads one result column straight from the SQLite statement into a TRawValue. Text and blobs stay
 * views into the statement's own buffer, and toVariant copies them out on request.
 */
#include "data/engine/engine_rawvalue.h"

#include "data/engine/engine_statement.h"

#include <sqlite3.h>

#include <algorithm>

QVariant TRawValue::toVariant() const
{
    switch (kind) {
    case Integer:
        return QVariant(integer);
    case Real:
        return QVariant(real);
    case Text:
        // Decodes the viewed bytes into a new QString, so the variant outlives the statement's
        // next step.
        return QVariant(QString::fromUtf8(bytes));
    case Blob:
        return QVariant(bytes.toByteArray());
    case Null:
        break;
    }
    return QVariant();
}

bool TRawValue::isAsciiText() const
{
    // A byte of 0x80 or above belongs to a UTF-8 multi-byte sequence; an empty text counts as
    // ASCII.
    return kind == Text
           && std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

TRawValue RawColumn(const TStatement& statement, int column)
{
    TRawValue value;
    ReadRawColumn(statement, column, &value);
    return value;
}

void ReadRawColumn(const TStatement& statement, int column, TRawValue* value)
{
    sqlite3_stmt* stmt = statement.raw();
    *value = TRawValue();
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        value->kind = TRawValue::Integer;
        value->integer = sqlite3_column_int64(stmt, column);
        break;
    case SQLITE_FLOAT:
        value->kind = TRawValue::Real;
        value->real = sqlite3_column_double(stmt, column);
        break;
    case SQLITE_TEXT: {
        // The text first, then its length: asking in that order keeps the bytes in place.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        value->kind = TRawValue::Text;
        value->bytes = QByteArrayView(text, sqlite3_column_bytes(stmt, column));
        break;
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        value->kind = TRawValue::Blob;
        // A zero-length blob gives a null pointer from SQLite; the view is then empty.
        value->bytes = QByteArrayView(data, sqlite3_column_bytes(stmt, column));
        break;
    }
    default:
        break;
    }
}
