/*
 * Writes an export's checked fields as an .xlsx workbook through libxlsxwriter: one sheet named
 * after the file, a bold header row frozen in place and one row per record. Each column gets a
 * TField that only converts stored values and a cell format built from the field's display format;
 * both are set up before any row is read. Rows arrive through EachRawExportRow, and the first
 * write error stops the export. The workbook goes to a temporary file, which is renamed over the
 * target only after a successful close.
 */
#include "export/exportsheet.h"

#include "export/exportrows.h"
#include "export/exporttext.h"

#include "data/engine/field.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Dividing by this turns milliseconds since midnight into the fraction of a day that a spreadsheet
// time is.
constexpr double kMillisecondsPerDay = 86400000.0;
// Excel counts dates from 1900 and can't show earlier ones.
constexpr int kFirstSpreadsheetYear = 1900;

// The pattern with its quoted literals in double quotes and the rest passed to change.
QString MapOutsideQuotes(const QString& pattern, const std::function<QString(const QString&)>& change)
{
    // For the pattern 0.00 'kg', change receives "0.00 " and "", and the literal comes out as "kg"
    // in double quotes.
    QString result;
    QString plain;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('"') && c != QLatin1Char('\'')) {
            plain += c;
            continue;
        }
        result += change(plain);
        plain.clear();
        // A quote with no closing partner runs to the end of the pattern.
        const qsizetype end = pattern.indexOf(c, i + 1);
        const QString literal = pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
        // Double quotes inside a single-quoted literal are dropped, since the result wraps every
        // literal in double quotes.
        result += QLatin1Char('"') + QString(literal).remove(QLatin1Char('"')) + QLatin1Char('"');
        i = end < 0 ? pattern.size() : end;
    }
    // The text after the last literal is passed to change too; a pattern without quotes goes to
    // change whole.
    return result + change(plain);
}

QString NumberPattern(const QString& pattern)
{
    // One comma anywhere asks for thousands separators; a spreadsheet wants them in place.
    return MapOutsideQuotes(pattern, [](const QString& plain) -> QString {
        if (!plain.contains(QLatin1Char(',')))
            return plain;
        QString withoutCommas = plain;
        withoutCommas.remove(QLatin1Char(','));
        // Example: "0.00," loses its comma to become "0.00"; the first digit run is "0", so the
        // result is "#,##0.00", and "#,###.00" gives the same.
        const qsizetype first = withoutCommas.indexOf(QRegularExpression(QStringLiteral("[#0]")));
        qsizetype end = first;
        while (end >= 0 && end < withoutCommas.size()
               && (withoutCommas.at(end) == QLatin1Char('#') || withoutCommas.at(end) == QLatin1Char('0')))
            ++end;
        // A comma with no # or 0 in the text is simply removed.
        if (first < 0)
            return withoutCommas;
        return withoutCommas.left(first) + QStringLiteral("#,##0") + withoutCommas.mid(end);
    });
}

QString DateTimePattern(const QString& pattern)
{
    return MapOutsideQuotes(pattern, [](QString plain) -> QString {
        // Minutes are "n" where a spreadsheet reads "m" after hours.
        plain.replace(QLatin1Char('n'), QLatin1Char('m'));
        plain.replace(QLatin1Char('N'), QLatin1Char('m'));
        return plain;
    });
}

// Cell formats made once per distinct look.
class SheetFormats
{
public:
    explicit SheetFormats(lxw_workbook* book) : m_book(book) {}

    // The bold format is made on first use and shared by every header cell.
    lxw_format* Bold()
    {
        if (!m_bold) {
            m_bold = workbook_add_format(m_book);
            format_set_bold(m_bold);
        }
        return m_bold;
    }

    // The number format, wrapped text for memos; nullptr for the general look.
    lxw_format* Of(const QString& numberFormat, bool wrap)
    {
        // nullptr makes libxlsxwriter use its default format.
        if (numberFormat.isEmpty() && !wrap)
            return nullptr;
        // The \x01 suffix keeps a wrapped format apart from an unwrapped one with the same
        // pattern, so "@" for text and "@" for memos are two formats.
        const QString key = numberFormat + (wrap ? QStringLiteral("\x01") : QString());
        if (lxw_format* known = m_formats.value(key))
            return known;
        // The workbook owns every format it adds; the hash only caches the pointers, which are
        // freed with the workbook.
        lxw_format* format = workbook_add_format(m_book);
        if (!numberFormat.isEmpty())
            format_set_num_format(format, numberFormat.toUtf8().constData());
        if (wrap)
            format_set_text_wrap(format);
        m_formats.insert(key, format);
        return format;
    }

private:
    lxw_workbook* m_book;
    lxw_format* m_bold = nullptr;
    QHash<QString, lxw_format*> m_formats;
};

// A sheet name Excel accepts: at most 31 characters, none of []:*?/\ and no leading or
// trailing apostrophe.
QString SheetNameFor(const QString& path)
{
    QString name = QFileInfo(path).completeBaseName();
    // Example: "Q1:report?.xlsx" has the base name "Q1:report?", which becomes "Q1_report_".
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        name.replace(c, QLatin1Char('_'));
    // The name is cut to 31 characters before the apostrophes are trimmed, so the trimming can
    // only shorten it further.
    name = name.left(31);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    // A name that ends up empty, for example from "'''.xlsx", becomes Export.
    return name.isEmpty() ? QStringLiteral("Export") : name;
}

QString CellText(QString text)
{
    // CRLF is replaced first so it becomes a single newline; lone carriage returns follow.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The limit is counted here in UTF-16 units.
    if (text.size() > kSpreadsheetCellLimit) {
        text.truncate(kSpreadsheetCellLimit);
        // A cut between the two halves of a surrogate pair would leave half a character, so the
        // high half is dropped.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// One column: how its stored values become cells.
struct SheetColumn
{
    std::unique_ptr<TField> converter;
    lxw_format* format = nullptr;

    lxw_error Write(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const QVariant& stored) const
    {
        // Null and invalid values leave the cell empty.
        if (!stored.isValid() || stored.isNull())
            return LXW_NO_ERROR;
        // TypedOf gives the value in the column's type; an invalid result also leaves the cell
        // empty.
        const QVariant typed = converter->TypedOf(stored);
        if (!typed.isValid())
            return LXW_NO_ERROR;
        switch (converter->DataType()) {
        case ftSmallint:
        case ftInteger:
        case ftAutoInc:
        case ftFloat:
        case ftMoney:
            return worksheet_write_number(sheet, row, col, typed.toDouble(), format);
        case ftBoolean:
            return worksheet_write_boolean(sheet, row, col, typed.toBool() ? 1 : 0, format);
        case ftDate: {
            const QDate date = typed.toDate();
            // Dates before 1900 go in as ISO text, for example "1899-12-31", without the date
            // format.
            if (date.year() < kFirstSpreadsheetYear)
                return WriteText(sheet, row, col, date.toString(Qt::ISODate));
            // The fields are year, month, day, hour, minute and seconds; a date has a zero time.
            lxw_datetime when = {date.year(), date.month(), date.day(), 0, 0, 0.0};
            return worksheet_write_datetime(sheet, row, col, &when, format);
        }
        case ftTime:
            // For example, 06:00:00 is 21600000 ms, written as 0.25 with the time format.
            return worksheet_write_number(sheet, row, col, typed.toTime().msecsSinceStartOfDay() / kMillisecondsPerDay,
                                          format);
        default:
            return WriteText(sheet, row, col, CellText(typed.toString()));
        }
    }

    // The same from the value as the database holds it: numbers, yes/no and texts that need
    // no change go in without a conversion, other values as above.
    lxw_error WriteRaw(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const TRawValue& stored) const
    {
        const int type = converter->DataType();
        const bool number = type == ftSmallint || type == ftInteger || type == ftAutoInc || type == ftFloat || type == ftMoney;
        switch (stored.kind) {
        case TRawValue::Null:
            return LXW_NO_ERROR;
        case TRawValue::Integer:
            // Integers in a numeric column go straight in as doubles; in a yes/no column, 0 is
            // false and any other value true.
            if (number)
                return worksheet_write_number(sheet, row, col, double(stored.integer), format);
            if (type == ftBoolean)
                return worksheet_write_boolean(sheet, row, col, stored.integer != 0 ? 1 : 0, format);
            // break falls through to the converting path below, for example for an integer stored
            // in a date column.
            break;
        case TRawValue::Real:
            if (number)
                return worksheet_write_number(sheet, row, col, stored.real, format);
            break;
        case TRawValue::Text:
            // A text within the cell limit in bytes, without carriage returns, is its own cell.
            if ((type == ftText || type == ftMemo) && stored.bytes.size() <= kSpreadsheetCellLimit
                && !stored.bytes.contains('\r') && stored.bytes.isValidUtf8()) {
                // An empty text leaves the cell empty, as WriteText does.
                return stored.bytes.isEmpty() ? LXW_NO_ERROR
                                              : worksheet_write_string(sheet, row, col, stored.bytes.data(), format);
            }
            break;
        case TRawValue::Blob:
            break;
        }
        // Everything else goes through the variant and Write, which converts the value and cleans
        // texts with CellText.
        return Write(sheet, row, col, stored.toVariant());
    }

    lxw_error WriteText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const QString& text) const
    {
        if (text.isEmpty())
            return LXW_NO_ERROR;
        return worksheet_write_string(sheet, row, col, text.toUtf8().constData(), format);
    }
};

double ColumnWidth(const ExportField& field)
{
    // Example: a field with a fixed width of 10 named DESCRIPTION (11 characters) gives max(10,
    // 11) + 2 = 13; memos count as 50 and so reach the cap of 50.
    const int content = field.dataType == ftMemo ? 50 : FixedWidthOf(field);
    return std::clamp(std::max<int>(content, int(field.name.size())) + 2, 8, 50);
}

} // namespace

QString SpreadsheetNumberFormat(const ExportField& field)
{
    switch (field.dataType) {
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftFloat:
        // With no display format, integers and floats keep the general look, since NumberPattern
        // of an empty pattern is empty.
        return NumberPattern(field.displayFormat);
    case ftMoney:
        // Money without a display format gets two decimals with thousands separators.
        return field.displayFormat.isEmpty() ? QStringLiteral("#,##0.00") : NumberPattern(field.displayFormat);
    case ftDate:
        return field.displayFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy") : DateTimePattern(field.displayFormat);
    case ftTime:
        return field.displayFormat.isEmpty() ? QStringLiteral("hh:mm:ss") : DateTimePattern(field.displayFormat);
    case ftText:
    case ftMemo:
        // "@": a cell typed into later stays text too.
        return QStringLiteral("@");
    default:
        return QString();
    }
}

bool WriteSpreadsheet(TDatabase& db, const ExportSource& source, const QList<ExportField>& fields,
                      const QString& path, ExportOutcome* outcome, QString* error)
{
    const QString temporary = TemporaryBeside(path, QStringLiteral("xlsx"));
    lxw_workbook_options settings = {};
    // In constant_memory mode only the current row is kept in memory, and cells must be written in
    // row order; row increases once per record, which keeps that order.
    settings.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(temporary).constData(), &settings);
    // No reason text is available here, so the message names only the file.
    if (!book)
        return ExportFailure(error, CannotWriteExport(path, QString()));
    lxw_worksheet* sheet = workbook_add_worksheet(book, SheetNameFor(path).toUtf8().constData());
    if (!sheet) {
        // The book must be freed on this path, since workbook_close never runs.
        lxw_workbook_free(book);
        return ExportFailure(error, CannotWriteExport(path, QString()));
    }
    SheetFormats formats(book);
    std::vector<SheetColumn> columns;
    lxw_error failure = LXW_NO_ERROR;
    for (int i = 0; i < fields.size(); ++i) {
        const ExportField& field = fields.at(i);
        SheetColumn column;
        // Built from the field's name, type and size with nullptr as its first argument; it is
        // used only for DataType and TypedOf.
        column.converter = std::make_unique<TField>(nullptr, field.name, field.dataType, field.size, TFieldKind::Data);
        column.converter->SetDisplayValues(field.displayValues);
        // Memos get wrapped text on top of the "@" format.
        column.format = formats.Of(SpreadsheetNumberFormat(field), field.dataType == ftMemo);
        columns.push_back(std::move(column));
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), ColumnWidth(field), nullptr);
        // Only the first header failure is kept, and headers after it are not written.
        if (failure == LXW_NO_ERROR)
            failure = worksheet_write_string(sheet, 0, lxw_col_t(i), field.name.toUtf8().constData(), formats.Bold());
    }
    // Freezes row 0, the header, so it stays in view while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);
    lxw_row_t row = 0;
    // row starts at 0, the header, so the first record lands on row 1.
    const auto put = [&](std::span<const TRawValue> values, QString* reason) {
        ++row;
        // A failure skips the row's remaining cells and, by returning false, stops
        // EachRawExportRow.
        for (int i = 0; i < fields.size() && failure == LXW_NO_ERROR; ++i)
            failure = columns.at(size_t(i)).WriteRaw(sheet, row, lxw_col_t(i), values[size_t(i)]);
        return failure == LXW_NO_ERROR
               || ExportFailure(reason, CannotWriteExport(path, QString::fromUtf8(lxw_strerror(failure))));
    };
    // A header failure skips reading the rows altogether.
    if (failure != LXW_NO_ERROR || !EachRawExportRow(db, source, fields, outcome, put, error)) {
        // A cell or header failure sets its text here, while a user's stop keeps the empty reason
        // and a query failure keeps EachRawExportRow's reason.
        if (failure != LXW_NO_ERROR && !outcome->stopped)
            ExportFailure(error, CannotWriteExport(path, QString::fromUtf8(lxw_strerror(failure))));
        // Nothing has reached the disk yet: the workbook is written only when closed.
        lxw_workbook_free(book);
        QFile::remove(temporary);
        return false;
    }
    // workbook_close writes the file and frees the book whether or not it succeeds, so the book is
    // not freed again on failure.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR) {
        QFile::remove(temporary);
        return ExportFailure(error, CannotWriteExport(path, QString::fromUtf8(lxw_strerror(closed))));
    }
    // Only a complete, closed file replaces the target.
    return RenameOver(temporary, path, error);
}
