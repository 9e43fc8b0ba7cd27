/*
 * Maintains the text index of template documents. RebuildTemplateIndex selects every template
 * record and writes each as a '|'-separated line of escaped fields ending in '|'. It then sorts
 * the lines and saves them. ReadTemplateMenu reads the file back and uses only the first two
 * fields, the name and the ID. EscapeTemplateField and UnescapeTemplateField share the kEscapes
 * table, so a field round-trips and never holds a raw separator or line break. TemplateNames
 * queries the records directly and does not depend on the file.
 */
#include "documents/templateindex.h"

#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "documents/documentheader.h"
#include "foundation/numbers.h"
#include "foundation/textfile.h"

#include <algorithm>

namespace {

// Escapes: "\" itself, "|" the separator, CR and LF, and "î", which older indexes used to
// stand for a line break.
constexpr struct
{
    // The character as it appears in field text; code is the letter written after a backslash in
    // its place.
    QChar plain;
    QChar code;
} kEscapes[] = {{u'\\', u'\\'}, {u'|', u'v'}, {u'\r', u'r'}, {u'\n', u'n'}, {QChar(0xEE), u'i'}};

} // namespace

QString TemplateIndexFile(const QString& administrationFolder)
{
    // The folder is joined without adding a separator, so it must already end in one.
    return administrationFolder + QStringLiteral("factemplates.dat");
}

QString EscapeTemplateField(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Looks the character up in the table, so "a|b" becomes "a\vb" and a lone backslash
        // becomes "\\".
        const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes), [c](const auto& e) { return e.plain == c; });
        if (escape != std::end(kEscapes)) {
            out += QLatin1Char('\\');
            out += escape->code;
        } else {
            out += c;
        }
    }
    return out;
}

QString UnescapeTemplateField(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // A backslash as the very last character has nothing after it to decode, so it is kept as
        // is.
        if (text.at(i) != QLatin1Char('\\') || i + 1 == text.size()) {
            out += text.at(i);
            continue;
        }
        const QChar code = text.at(++i);
        const auto* escape =
            std::find_if(std::begin(kEscapes), std::end(kEscapes), [code](const auto& e) { return e.code == code; });
        // A code not in the table gives the code character itself and drops the backslash: "\x"
        // becomes "x", while "a\vb" becomes "a|b".
        out += escape != std::end(kEscapes) ? escape->plain : code;
    }
    return out;
}

bool RebuildTemplateIndex(TDatabase& db, const QString& administrationFolder, QString* error)
{
    QStringList lines;
    const auto text = [](const QVariant& v) { return EscapeTemplateField(v.toString()); };
    // Amounts are formatted with two decimals; the VAT coefficient (r[10]) is formatted with six.
    const auto number = [](const QVariant& v, int decimals) { return FormatFloat(FieldFloatOr(v, 0.0), decimals); };
    const bool read = ForEachRow(
        db,
        QStringLiteral("SELECT F_FACNR, F_ID, F_CURRENCY, F_NOTES, F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_HERCOUNT, F_VNR, "
                       "F_FREE, F_VATCOEF FROM factuur WHERE F_TYPE = ?"),
        {int(DT_TEMPLATE)},
        [&](const QVariantList& r) {
            // The reader takes the name from index 0 and the ID from index 1, so these two must
            // stay first.
            const QStringList fields = {text(r[0]),       QString::number(r[1].toLongLong()), text(r[2]),
                                        text(r[3]),       number(r[4], 2),                    number(r[5], 2),
                                        number(r[6], 2),  QString::number(r[7].toLongLong()), QString::number(r[8].toLongLong()),
                                        text(r[9]),       number(r[10], 6)};
            // With the trailing separator, a line splits into twelve parts, the last one empty.
            lines.append(fields.join(QLatin1Char('|')) + QLatin1Char('|'));
        },
        error);
    if (!read)
        return false;
    // Sorting whole lines orders first by the escaped name, and that is the order the submenu
    // shows.
    std::sort(lines.begin(), lines.end());
    if (!SaveTextLines(TemplateIndexFile(administrationFolder), lines)) {
        // On a save failure, the error text is the file's path.
        if (error)
            *error = TemplateIndexFile(administrationFolder);
        return false;
    }
    return true;
}

QList<TemplateMenuItem> ReadTemplateMenu(const QString& administrationFolder)
{
    const QString file = TemplateIndexFile(administrationFolder);
    const QStringList lines = LoadTextLines(file);
    // An oversized file is overwritten with no lines, so the menu stays empty until the next
    // rebuild.
    if (lines.size() > kMaxTemplateMenuItems) {
        SaveTextLines(file, {});
        return {};
    }
    QList<TemplateMenuItem> items;
    items.reserve(lines.size());
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('|'));
        bool ok = false;
        // A line without '|' gives an empty second field, which fails toInt and is skipped, as is
        // any ID of zero or less.
        const int id = fields.value(1).toInt(&ok);
        if (ok && id > 0)
            items.append({UnescapeTemplateField(fields.value(0)), id});
    }
    return items;
}

QStringList TemplateNames(TDatabase& db)
{
    QStringList names;
    ForEachRow(db, QStringLiteral("SELECT F_FACNR FROM factuur WHERE F_TYPE = ? ORDER BY F_FACNR"), {int(DT_TEMPLATE)},
               [&](const QVariantList& r) { names.append(r.value(0).toString()); });
    return names;
}
