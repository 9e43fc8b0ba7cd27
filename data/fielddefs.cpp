/*
 * Reads and edits the per-administration text files that describe a table's fields and hold the
 * value lists of list fields, loads the names a new column may not take, and checks new column
 * names. File names are built from the administration folder, the table or column name and a
 * suffix. Edits load the whole file, change the lines in memory and save them all back.
 * RepairFieldDefinitions rebuilds a table's definition file from the columns the database reports,
 * keeping each column's kind and flag but taking name, type and size from the table.
 */
#include "data/fielddefs.h"

#include "data/engine/catalog.h"
#include "data/engine/engine_statement.h"
#include "data/fieldkinds.h"
#include "data/engine/schema.h"
#include "foundation/files.h"
#include "foundation/messages.h"
#include "foundation/records.h"
#include "foundation/textfile.h"
#include "foundation/translate.h"

#include <QFileInfo>
#include <QRegularExpression>

QString FieldDefinitionFile(const QString& administrationFolder, const QString& tableName)
{
    return NormaliseFolder(administrationFolder) + tableName + QStringLiteral(".dat");
}

QString ListValueFile(const QString& administrationFolder, const QString& columnName)
{
    return NormaliseFolder(administrationFolder) + columnName + QStringLiteral(".fld");
}

QString GridLayoutFile(const QString& administrationFolder, const QString& tableName)
{
    return NormaliseFolder(administrationFolder) + tableName + QStringLiteral(".grw");
}

namespace {

void TellMissing(const QString& file)
{
    QString text = Translate(NL("Bestand <%s> ontbreekt of kan niet gelezen worden"));
    ShowNotice(text.replace(QStringLiteral("%s"), file), false);
}

} // namespace

bool LoadDefinitionLines(const QString& file, QStringList* lines, bool tellUser)
{
    bool ok = false;
    *lines = LoadTextLines(file, &ok);
    // The lines are replaced by what was read even when reading fails; the notice appears only
    // when tellUser asks for it.
    if (!ok && tellUser)
        TellMissing(file);
    return ok;
}

QStringList WithoutDefinitionsOf(const QStringList& lines, const QStringList& names)
{
    QStringList kept;
    // Names are matched on the trimmed first field with case, so Naam in names does not drop a
    // line for naam.
    for (const QString& line : lines)
        if (!names.contains(FieldOf(line, 1).trimmed()))
            kept.append(line);
    return kept;
}

bool SetDefinitionSize(QStringList* lines, const QString& columnName, int size)
{
    for (QString& line : *lines) {
        // Only the first line with this exact name is changed, in its third field; false means no
        // line matched and the lines are untouched.
        if (FieldOf(line, 1).trimmed() == columnName) {
            line = SetFieldOf(line, 3, QString::number(size));
            return true;
        }
    }
    return false;
}

bool AppendListValue(const QString& file, const QString& value)
{
    QStringList lines;
    if (!LoadLinesForRewrite(file, &lines))
        return false;
    // A value already present, ignoring case and surrounding spaces, counts as success and nothing
    // is written.
    for (const QString& line : lines)
        if (line.trimmed().compare(value, Qt::CaseInsensitive) == 0)
            return true;
    lines.append(value);
    return SaveTextLines(file, lines);
}

bool RemoveListValue(const QString& file, const QString& value)
{
    // No file means there is nothing to remove, which counts as success.
    if (!QFileInfo(file).isFile())
        return true;
    QStringList lines;
    if (!LoadLinesForRewrite(file, &lines))
        return false;
    QStringList kept;
    for (int i = 0; i < lines.size(); ++i)
        if (i == 0 || lines.at(i).trimmed().compare(value, Qt::CaseInsensitive) != 0)
            kept.append(lines.at(i));
    // The file is written only when at least one line was removed.
    return kept.size() == lines.size() || SaveTextLines(file, kept);
}

bool LoadReservedNames(const QString& dataFolder, QStringList* names, bool tellUser)
{
    const QString file = FindFileCaseInsensitive(NormaliseFolder(dataFolder) + QStringLiteral("RWSQL.txt"));
    bool ok = false;
    const QStringList lines = LoadTextLines(file, &ok);
    // Cleared before reading, so a failed read leaves no names from an earlier call.
    names->clear();
    if (!ok) {
        if (tellUser)
            TellMissing(file);
        return false;
    }
    // Blank lines are skipped and names are stored trimmed and in upper case, the form
    // CheckNewColumnName looks them up in.
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty())
            names->append(line.trimmed().toUpper());
    return true;
}

bool IsValidNewColumnName(const QString& name)
{
    // An ASCII letter first, then letters, digits or underscores: Stad_2 passes the pattern, while
    // 2Stad and Stad-2 do not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch() && IsValidColumnName(name);
}

NewNameProblem CheckNewColumnName(const QString& name, int kind, const QStringList& existingColumns,
                                  const QStringList& reservedNames)
{
    QStringList names{name};
    // A price column brings a companion named with E appended, so Prijs also checks PrijsE, and
    // both names must pass every check.
    if (kind == fkPrice)
        names.append(name + QLatin1Char('E'));
    // The checks run in this order across both names, so an invalid name is reported before one
    // that exists or is reserved.
    for (const QString& n : names)
        if (!IsValidNewColumnName(n))
            return NewNameProblem::Invalid;
    for (const QString& n : names)
        for (const QString& existing : existingColumns)
            if (existing.compare(n, Qt::CaseInsensitive) == 0)
                return NewNameProblem::Exists;
    for (const QString& n : names)
        if (reservedNames.contains(n.toUpper()))
            return NewNameProblem::Reserved;
    return NewNameProblem::None;
}

void ShowNameProblem(NewNameProblem problem, const QString& name)
{
    switch (problem) {
    case NewNameProblem::Exists:
        ShowNotice(NL("Naam bestaat al!"), true, NL("OK"));
        break;
    case NewNameProblem::Invalid:
    // Invalid and reserved names get the same message; None and NoReservedList show nothing.
    case NewNameProblem::Reserved: {
        QString text = Translate(NL("<%s> mag niet gebruikt worden als veldnaam"));
        ShowNotice(text.replace(QStringLiteral("%s"), name), false, NL("OK"));
        break;
    }
    case NewNameProblem::None:
    case NewNameProblem::NoReservedList:
        break;
    }
}

QList<FieldDefinition> TableColumns(QSqlDatabase db, const QString& tableName)
{
    QList<FieldDefinition> columns;
    // A table name that fails the identifier check yields no columns and never reaches the column
    // query.
    if (!IsSafeIdentifier(tableName))
        return columns;
    for (const TColumnInfo& info : TableColumnInfo(db, tableName)) {
        FieldDefinition def;
        def.name = info.name;
        int size = 0;
        def.dataType = DataTypeOfDeclared(info.declaredType, &size);
        // Sizes survive only for text and memo columns; every other type stores 0.
        def.size = StoredSize(def.dataType, size);
        columns.append(def);
    }
    return columns;
}

namespace {

// Gives the kind for a column that has no definition line yet; every type not listed, such as
// integer, float or money, becomes a number field.
int KindOfDataType(int dataType)
{
    switch (dataType) {
    case dtText:
        return fkText;
    case dtMemo:
        return fkNotes;
    case dtBoolean:
        return fkYesNo;
    case dtDate:
        return fkDate;
    case dtTime:
        return fkTime;
    case dtGraphic:
        return fkPicture;
    default:
        return fkNumber;
    }
}

} // namespace

bool RepairFieldDefinitions(QSqlDatabase db, const QString& administrationFolder, const QString& tableName,
                            QStringList* changedColumns)
{
    const QList<FieldDefinition> columns = TableColumns(db, tableName);
    // No columns, as for a missing or refused table, means nothing is repaired.
    if (columns.isEmpty())
        return false;
    const QString file = FieldDefinitionFile(administrationFolder, tableName);
    QStringList lines;
    if (!QFileInfo(file).isFile() || !LoadLinesForRewrite(file, &lines))
        return false;   // unreadable: never replace what could not be seen
    QStringList repaired;
    QStringList changed;
    for (const FieldDefinition& column : columns) {
        QString found;
        // The first parseable line whose name matches ignoring case is used; later lines with the
        // same name are left out of the result.
        for (const QString& line : lines) {
            FieldDefinition def;
            if (ParseFieldDefinition(line, &def) && def.name.compare(column.name, Qt::CaseInsensitive) == 0) {
                // The kind and flag stay; name, type and size are the table's.
                found = line;
                if (def.name != column.name)
                    found = SetFieldOf(found, 1, column.name);
                if (def.dataType != column.dataType)
                    found = SetFieldOf(found, 2, QString::number(column.dataType));
                // Size is brought in line only for text and memo, since every other type stores 0.
                if (def.size != column.size && (column.dataType == dtText || column.dataType == dtMemo))
                    found = SetFieldOf(found, 3, QString::number(column.size));
                if (found != line)
                    changed.append(column.name);
                break;
            }
        }
        // A table column without a line gets a new one whose kind follows its type, so a date
        // column gets the date kind.
        if (found.isEmpty()) {
            FieldDefinition def = column;
            def.kind = KindOfDataType(column.dataType);
            found = def.Line();
            changed.append(column.name);
        }
        repaired.append(found);
    }
    // Lines for columns the table no longer has, and lines that do not parse, are not carried into
    // the repaired file; a dropped or rewritten line names its column as changed.
    QStringList before;
    for (const QString& line : lines) {
        FieldDefinition def;
        if (ParseFieldDefinition(line, &def)) {
            before.append(line);
            if (!repaired.contains(line))
                changed.append(def.name);
        }
    }
    // The same lines in the same order mean there is nothing to repair, and nothing is written.
    if (before == repaired)
        return false;
    if (changed.isEmpty())
        changed.append(tableName);   // only the order differed
    changed.removeDuplicates();
    if (changedColumns)
        *changedColumns = changed;
    return SaveTextLines(file, repaired);
}
