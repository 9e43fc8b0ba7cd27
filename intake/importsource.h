#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Where imported records come from: a delimited text file or a table file. Values come as the
// source holds them (text for a delimited file); the run converts them to the target's types.
class TImportSource
{
public:
    virtual ~TImportSource() = default;

    virtual QStringList FieldNames() const = 0;
    // The fields' data type codes (1 text, 3 integer, 5 yes/no, 6 number, 7 money, 9 date,
    // 10 time, 16 memo, 17 picture): the link list offers fields by them.
    virtual QList<int> FieldTypes() const = 0;
    virtual bool IsTable() const = 0;
    // The records still to come from the start (the progress bar's maximum).
    virtual qint64 RecordCount() const = 0;
    // The next record, one value per field; false at the end or on an error (Error() not empty).
    virtual bool Next(QVariantList* values) = 0;
    // Where the record last read starts in the source (a line of a text file, a record number
    // of a table), for the messages.
    virtual qint64 SourceRow() const = 0;
    virtual QString Error() const = 0;
};
