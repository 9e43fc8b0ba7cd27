#pragma once

#include <QByteArrayView>
#include <QVariant>

class TStatement;

// One column of a statement's current row as the database holds it, without a QVariant or
// QString per value: for loops over many rows that turn values straight into bytes. The
// bytes point into the statement and stay valid until it steps, resets or reads the column
// in another form.
struct TRawValue
{
    enum Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Null;
    qint64 integer = 0;    // Integer
    double real = 0;       // Real
    QByteArrayView bytes;  // Text: its UTF-8 bytes, a NUL after them; Blob: its bytes

    // The value in the form the engine reads elsewhere (TStatement::column).
    QVariant toVariant() const;
    // A text of ASCII characters only: its bytes are the same in every encoding a file takes.
    bool isAsciiText() const;
};

// The column (from 0) of the statement's current row.
TRawValue RawColumn(const TStatement& statement, int column);
// The same read into *value: a loop over many columns fills its values in place rather than
// copying each one out of a returned value.
void ReadRawColumn(const TStatement& statement, int column, TRawValue* value);
