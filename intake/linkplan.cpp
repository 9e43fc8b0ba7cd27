/*
 * Builds the link grid's contents without any window. It proposes source fields for target fields
 * by name, or by the predecessor's fixed mapping, and filters the drop-down choices by type. It
 * picks duplicate-check candidates and turns the grid rows into the run's index-based ImportLinks.
 * It also words the confirmation question and the type captions. The rows pass through these
 * functions in order: an initial or predecessor set, user edits checked by AcceptsLinkB and
 * LinkChoices, then DuplicateCandidates and LinksOfRows.
 */
#include "intake/linkplan.h"

#include "data/engine/collation.h"
#include "data/engine/schema.h"
#include "data/fieldlabel.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

QList<LinkRow> InitialLinkRows(const QList<TargetField>& linkable, const QStringList& sourceNames)
{
    QStringList folded;
    for (const QString& name : sourceNames)
        folded.append(FoldText(name.trimmed()));
    // taken marks source fields already linked, so a heading feeds at most one target field across
    // both passes.
    QList<bool> taken(sourceNames.size(), false);
    QList<LinkRow> rows;
    for (const TargetField& field : linkable)
        rows.append({field, {}, {}});
    // Field names first, so a heading that is a field's own name never goes to another field
    // whose shown label reads the same.
    const auto linkBy = [&](const auto& textOf) {
        for (LinkRow& row : rows) {
            const QString text = FoldText(textOf(row.field.name));
            // A row linked in the first pass is skipped in the second, and a label that folds to
            // nothing never matches.
            if (!row.a.isEmpty() || text.isEmpty())
                continue;
            // indexOf finds the first heading with that folded text; a later duplicate heading is
            // never proposed.
            const qsizetype at = folded.indexOf(text);
            if (at >= 0 && !taken.at(at)) {
                row.a = sourceNames.at(at);
                taken[at] = true;
            }
        }
    };
    linkBy([](const QString& name) { return name; });
    linkBy([](const QString& name) { return FieldDisplayLabel(name); });
    return rows;
}

bool IsPredecessorClientFile(const QStringList& sourceNames)
{
    // Only the third heading is compared, case-insensitively; a source with fewer than three
    // fields is never taken for the client file.
    return sourceNames.size() >= 3 && sourceNames.at(2).compare(QStringLiteral("CONADRESS"), Qt::CaseInsensitive) == 0;
}

QList<LinkRow> PredecessorLinkRows(const QList<TargetField>& linkable, const QStringList& sourceNames)
{
    static const struct
    {
        const char* target;
        const char* a;
        const char* b;
    } mapping[] = {
        {"company", "FIRMNAME", ""},     {"name", "CONNAME", ""},
        {"address", "FIRMADRESS", "CONADRESS"}, {"zip", "FIRMZIP", "CONZIP"},
        {"place", "FIRMCITY", "CONCITY"}, {"telephone private", "TELEPHONE", ""},
        {"fax", "FAX", ""},              {"vatnumber", "VATNUMBER", ""},
        {"creatingdate", "FIRMDATE", ""}, {"COMMENT1", "COMMENT1", ""},
        {"COMMENT2", "COMMENT2", ""},    {"EXTRA1", "EXTRA1", ""},
        {"EXTRA2", "EXTRA2", ""},        {"C_DISCOUNT", "KORTING", ""},
        {"oldnumber", "NUMBER", ""},     {"P_CODE", "PROCODE", ""},
        {"P_name", "PRODESCRIP", ""},    {"P_Amount", "PROAMOUNT", ""},
        {"P_VAT", "PROVAT", ""},         {"P_QUANTITY", "PROINSTOCK", ""},
        {"P_MINIMUM", "PROMINIMUM", ""}, {"P_DISCOUNT", "PROREDUCT", ""},
        {"P_SUPPLIER", "PROLEVER", ""},  {"P_SPRICE", "PROPRICE", ""},
    };
    // The source's own spelling of a mapped name, empty when it lacks the field.
    const auto sourceName = [&](const char* name) {
        for (const QString& candidate : sourceNames)
            if (candidate.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return candidate;
        return QString();
    };
    QList<LinkRow> rows;
    for (const TargetField& field : linkable) {
        LinkRow row{field, {}, {}};
        // Target names are compared case-insensitively and the first matching entry wins; a target
        // not in the table keeps empty links.
        for (const auto& m : mapping)
            if (field.name.compare(QLatin1String(m.target), Qt::CaseInsensitive) == 0) {
                // sourceName returns the source's own spelling, which LinksOfRows needs because
                // its indexOf matches names exactly.
                row.a = sourceName(m.a);
                // An entry with an empty B name leaves link B empty instead of searching for it.
                row.b = *m.b ? sourceName(m.b) : QString();
                break;
            }
        rows.append(row);
    }
    return rows;
}

bool AcceptsLinkB(const LinkRow& row)
{
    return row.field.type == dtText || row.field.type == dtMemo;
}

QStringList LinkChoices(const LinkRow& row, bool linkB, const QStringList& sourceNames,
                        const QList<int>& sourceTypes, bool tableSource)
{
    const QString other = linkB ? row.a : row.b;
    QStringList choices;
    for (int i = 0; i < sourceNames.size(); ++i) {
        const QString& name = sourceNames.at(i);
        // The field already chosen in the row's other link is left out, so A and B can never name
        // the same source field.
        if (!other.isEmpty() && name == other)
            continue;
        if (tableSource) {
            const int type = i < sourceTypes.size() ? sourceTypes.at(i) : 0;
            // A table field is offered when its type equals the target's, when it is text, or when
            // the two codes add up to text plus memo: a memo field (16) into a text row (1) gives
            // 17 and is offered.
            if (type != row.field.type && type + row.field.type != dtText + dtMemo && type != dtText)
                continue;
        }
        choices.append(name);
    }
    return choices;
}

QStringList DuplicateCandidates(const QList<LinkRow>& rows)
{
    QStringList candidates;
    for (const LinkRow& row : rows)
        if (row.field.type == dtText && (row.a.isEmpty() != row.b.isEmpty()))
            candidates.append(row.field.name);
    return candidates;
}

QList<ImportLink> LinksOfRows(const QList<LinkRow>& rows, const QStringList& sourceNames)
{
    QList<ImportLink> links;
    for (const LinkRow& row : rows) {
        if (row.a.isEmpty() && row.b.isEmpty())
            continue;
        // Names become positions in sourceNames by exact match, and an empty link becomes -1; rows
        // with no link at all produce no ImportLink.
        links.append({row.field.name, row.a.isEmpty() ? -1 : int(sourceNames.indexOf(row.a)),
                      row.b.isEmpty() ? -1 : int(sourceNames.indexOf(row.b))});
    }
    return links;
}

// A text source has no known record count, so only a table source mentions one; the list gives the
// values in the order of the message's placeholders.
QString ImportConfirmation(const QString& file, const QString& checkField, bool tableSource, qint64 records)
{
    if (tableSource) {
        const QString count = QString::number(records);
        if (checkField.isEmpty())
            return FillPlaceholders(Translate(NL("Er zullen %d records van het bestand <%s> worden ingelezen zonder controle")),
                                    {count, file});
        return FillPlaceholders(
            Translate(NL("Er zullen %d records van het bestand <%s> worden ingelezen met controle op het veld <%s>")),
            {count, file, checkField});
    }
    if (checkField.isEmpty())
        return FillPlaceholders(Translate(NL("Er zullen records van het bestand <%s> worden ingelezen zonder controle")),
                                {file});
    return FillPlaceholders(
        Translate(NL("Er zullen records van het bestand <%s> worden ingelezen met controle op het veld <%s>")),
        {file, checkField});
}

QString TypeCaption(int type)
{
    // The three integer kinds share one caption, and so do pictures and blobs; an unknown code is
    // shown as its number.
    switch (type) {
    case dtText:
        return Translate(NL("Tekst"));
    case dtInteger:
    case dtSmallInt:
    case dtAutoInc:
        return Translate(NL("Integer"));
    case dtBoolean:
        return Translate(NL("Ja/nee"));
    case dtFloat:
        return Translate(NL("Numeriek"));
    case dtMoney:
        return Translate(NL("Valuta"));
    case dtDate:
        return Translate(NL("Datum"));
    case dtTime:
        return Translate(NL("Tijd"));
    case dtMemo:
        return Translate(NL("Notities"));
    case dtGraphic:
    case dtBlob:
        return Translate(NL("Afbeelding"));
    default:
        return QString::number(type);
    }
}
