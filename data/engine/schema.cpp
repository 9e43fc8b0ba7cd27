/*
 * Translates between the data type codes of schema.h and SQLite declared types, in both
 * directions, and checks names that come from files or users. DeclaredTypeOf gives the type a new
 * column is created with, and DataTypeOfDeclared reads that type back, also accepting common SQL
 * spellings. IsKnownDataType is defined through DeclaredTypeOf, so a code added to that switch
 * becomes known too.
 */
#include "data/engine/schema.h"

#include <QRegularExpression>

QString DeclaredTypeOf(int dataType, int size)
{
    switch (dataType) {
    case dtText:
        // A size of zero or less falls back to 255, so CHAR(0) is never written.
        return QStringLiteral("CHAR(%1)").arg(size > 0 ? size : 255);
    case dtSmallInt:
        return QStringLiteral("SMALLINT");
    case dtInteger:
        return QStringLiteral("INTEGER");
    case dtBoolean:
        return QStringLiteral("BOOLEAN");
    case dtFloat:
        return QStringLiteral("FLOAT");
    case dtMoney:
        return QStringLiteral("MONEY");
    case dtDate:
        return QStringLiteral("DATE");
    case dtTime:
        return QStringLiteral("TIME");
    case dtAutoInc:
        return QStringLiteral("AUTOINC");
    case dtBlob:
        return QStringLiteral("BLOB");
    case dtMemo:
        return QStringLiteral("MEMO_TEXT(%1)").arg(size > 0 ? size : 240);
    case dtGraphic:
        return QStringLiteral("GRAPHIC");
    default:
        return QString();
    }
}

int DataTypeOfDeclared(const QString& declared, int* size)
{
    // Splits a declared type into a name (letters, underscores and inner blanks) and an optional
    // first number in parentheses. "DOUBLE PRECISION" keeps its blank, and "NUMERIC(10,2)" gives
    // NUMERIC and 10, because the text after the first number up to ")" is skipped.
    static const QRegularExpression shape(QStringLiteral("^\\s*([A-Za-z_ ]*?)\\s*(?:\\(\\s*(\\d+)[^)]*\\))?\\s*$"));
    const QRegularExpressionMatch m = shape.match(declared);
    // A declared type of another shape, such as "CHAR(x)", is compared whole and so matches no
    // name below, giving 0.
    const QString name = m.hasMatch() ? m.captured(1).toUpper() : declared.trimmed().toUpper();
    const int n = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (size)
        *size = 0;
    auto sized = [&](int code) {
        if (size)
            *size = n;
        return code;
    };
    // An empty name, as for a column declared without a type, counts as text. Its size is the
    // number in parentheses, or 0 when there is none.
    if (name == u"CHAR" || name == u"VARCHAR" || name == u"CHARACTER" || name == u"NCHAR"
        || name == u"NVARCHAR" || name == u"VARYING CHARACTER" || name == u"TEXT" || name.isEmpty())
        return sized(dtText);
    if (name == u"SMALLINT" || name == u"TINYINT")
        return dtSmallInt;
    if (name == u"INTEGER" || name == u"INT" || name == u"BIGINT" || name == u"MEDIUMINT")
        return dtInteger;
    if (name == u"BOOLEAN" || name == u"BOOL")
        return dtBoolean;
    if (name == u"FLOAT" || name == u"REAL" || name == u"DOUBLE" || name == u"DOUBLE PRECISION"
        || name == u"NUMERIC" || name == u"DECIMAL")
        return dtFloat;
    if (name == u"MONEY")
        return dtMoney;
    if (name == u"DATE")
        return dtDate;
    if (name == u"TIME")
        return dtTime;
    if (name == u"AUTOINC")
        return dtAutoInc;
    if (name == u"BLOB")
        return dtBlob;
    if (name == u"MEMO_TEXT" || name == u"MEMOTEXT" || name == u"MEMO" || name == u"CLOB")
        return sized(dtMemo);
    if (name == u"GRAPHIC")
        return dtGraphic;
    return 0;
}

bool IsKnownDataType(int dataType)
{
    // Any positive size works here, since only whether a type string comes back matters.
    return !DeclaredTypeOf(dataType, 1).isEmpty();
}

bool IsValidColumnName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_ ]{0,63}$"));
    // The pattern itself allows a trailing blank, so that is excluded separately: "Na me" passes,
    // "Name " fails.
    return pattern.match(name).hasMatch() && !name.endsWith(QLatin1Char(' '));
}
