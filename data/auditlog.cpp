/*
 * Writes and reads the audit log of a table: a text file with one line per record state, made of a
 * time stamp followed by the record's non-calculated field values, each escaped and closed by '|'.
 * The escaping keeps separators and line breaks out of the values, and UnescapeAuditValue reverses
 * it. Appending reads only the file's last line so that a state equal to the latest one is
 * skipped, then writes the new lines in one Windows-1252 block. Inside a database transaction it
 * also registers a rollback action that cuts the file back to its old length or removes it.
 */
#include "data/auditlog.h"

#include "data/engine/connection.h"
#include "data/engine/dataset.h"
#include "foundation/dates.h"
#include "foundation/textfile.h"

#include <QFile>

// A literal backslash is doubled, so the sequences \p, \r and \n that this function produces never
// clash with text that was already there; for example a|b becomes a\pb.
QString EscapeAuditValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '|': out += QLatin1String("\\p"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        default: out += c; break;
        }
    }
    return out;
}

QString UnescapeAuditValue(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A backslash at the very end has nothing to pair with and is kept; any other escaped
        // character, including a second backslash, is taken literally.
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        switch (next.unicode()) {
        case 'p': out += u'|'; break;
        case 'r': out += u'\r'; break;
        case 'n': out += u'\n'; break;
        default: out += next; break;
        }
    }
    return out;
}

namespace {

// The one place the record text is built.
template <typename TextOf> QString RecordText(TDataSet& dataSet, TextOf&& textOf)
{
    // The text both starts and ends with '|', so a record with values A and B gives |A|B|, and a
    // record without fields gives a single |.
    QString text = QStringLiteral("|");
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField* field = dataSet.Field(i);
        if (!field || field->IsCalculated())
            continue;
        text += EscapeAuditValue(textOf(*field));
        text += u'|';
    }
    return text;
}

} // namespace

QString AuditRecordText(TDataSet& dataSet)
{
    return RecordText(dataSet, [](TField& field) { return field.AsString(); });
}

QString AuditRecordText(TDataSet& layout, const QHash<QString, QVariant>& storedByColumn)
{
    // Each field's value is looked up under its upper-cased name; a name that is not stored gives
    // an invalid QVariant to TextOf.
    return RecordText(layout, [&](TField& field) { return field.TextOf(storedByColumn.value(field.FieldName().toUpper())); });
}

QString AuditTimeText(const QDateTime& when)
{
    return DateTextOf(when.date()) + QLatin1Char(' ') + when.time().toString(QStringLiteral("hh:mm:ss"));
}

QString AuditLogFile(const QString& administrationFolder, const QString& tableName)
{
    // The folder must already end with a separator, because the table name is appended to it
    // directly.
    return administrationFolder + tableName + QStringLiteral(".bup");
}

namespace {

// The last line of the file, read from its end (logs grow all day; only the tail matters).
QString LastLine(QFile& file)
{
    const qint64 size = file.size();
    qint64 chunk = 4096;
    for (;;) {
        // Starts with a 4096-byte tail and grows it fourfold until a break appears before the
        // trailing ones or the whole file has been read; a 10000-byte file with no break is read
        // from 5904, then from 0.
        const qint64 start = qMax<qint64>(0, size - chunk);
        if (!file.seek(start))
            return {};
        QByteArray tail = file.read(size - start);
        // Trailing breaks are dropped first, so the break that ends the last line is not mistaken
        // for its start.
        while (tail.endsWith('\n') || tail.endsWith('\r'))
            tail.chop(1);
        // Both \n and \r count as line ends; end is -1 when the tail holds a single line, and
        // mid(0) then returns that line whole.
        const int end = int(qMax(tail.lastIndexOf('\n'), tail.lastIndexOf('\r')));
        if (end >= 0 || start == 0)
            return DecodeWindows1252(tail.mid(end + 1));
        chunk *= 4;
    }
}

} // namespace

QString LastAuditState(const QString& file)
{
    QFile log(file);
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QString line = LastLine(log);
    // Only the part from the first '|' is returned, without the time stamp, so the result compares
    // directly with a record text.
    const int bar = line.indexOf(u'|');
    return bar < 0 ? QString() : line.mid(bar);
}

bool AppendAuditLine(TDatabase* db, const QString& file, const QString& recordText, const QDateTime& when)
{
    return AppendAuditLines(db, file, {recordText}, when) > 0;
}

int AppendAuditLines(TDatabase* db, const QString& file, const QStringList& recordTexts, const QDateTime& when)
{
    if (recordTexts.isEmpty())
        return 0;
    QFile log(file);
    const bool existed = log.exists();
    // ReadWrite creates a missing file; existed tells the rollback action whether to delete the
    // file or cut it back.
    if (!log.open(QIODevice::ReadWrite))
        return 0;
    const qint64 size = log.size();
    QString previous;
    if (size > 0) {
        const QString line = LastLine(log);
        const int bar = line.indexOf(u'|');
        if (bar >= 0)
            previous = line.mid(bar);
    }
    const QString time = AuditTimeText(when);
    QByteArray bytes;
    int written = 0;
    for (const QString& text : recordTexts) {
        // A text equal to the previous state is skipped, both against the file's last line and
        // within this batch; after a last line A, the texts A, A, B write only B.
        if (text == previous)
            continue;
        bytes += EncodeWindows1252(time + text);
        bytes += "\r\n";
        previous = text;
        ++written;
    }
    // When every text is a repeat, nothing is written, not even a missing line break.
    if (written == 0)
        return 0;
    if (size > 0) {
        // A line cut short (a crash while appending) must not swallow the new one.
        log.seek(size - 1);
        if (log.read(1) != "\n")
            bytes.prepend("\r\n");
    }
    // On a failed or short write the file is cut back to its old size, so no partial line remains.
    if (!log.seek(size) || log.write(bytes) != bytes.size()) {
        log.resize(size);
        return 0;
    }
    log.close();
    // Ties the file change to the open transaction: a rollback returns the log to the size it had
    // before this call.
    if (db && db->TransactionDepth() > 0) {
        db->OnRollback([file, size, existed] {
            if (!existed)
                QFile::remove(file);
            else
                QFile(file).resize(size);
        });
    }
    return written;
}
