#pragma once

#include <QFile>
#include <QList>
#include <QStringList>

#include <shapefil.h>

// Writes dBase tables with shapelib for the tests.
struct DbfField
{
    const char* name;
    DBFFieldType type;
    int width;
    int decimals;
};

// A dBase table of text fields (numbers written as the text they hold).
inline void WriteDbf(const QString& file, const QList<DbfField>& fields, const QList<QStringList>& records)
{
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(file).constData(), "LDID/87");
    for (const DbfField& field : fields)
        DBFAddField(dbf, field.name, field.type, field.width, field.decimals);
    for (int r = 0; r < records.size(); ++r)
        for (int f = 0; f < fields.size(); ++f) {
            QByteArray value = records.at(r).value(f).toLatin1();
            if (fields.at(f).type == FTString) {
                DBFWriteStringAttribute(dbf, r, f, value.constData());
            } else {
                // Right-aligned as dBase keeps numbers; "abc" stands for a damaged one.
                value = value.rightJustified(fields.at(f).width, ' ');
                DBFWriteAttributeDirectly(dbf, r, f, value.data());
            }
        }
    DBFClose(dbf);
}
