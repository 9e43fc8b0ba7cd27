#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "intake/importrun.h"

// The link grid's rules, window-free: one row per linkable target field with its two links
// (source field names, empty for none).
struct LinkRow
{
    TargetField field;
    QString a;
    QString b;
};

// The rows for the target's fields, link A set wherever a source field has the target field's
// name or, failing that, the label the program shows for it ("Naam", "Postcode"); case, accents
// and surrounding blanks ignored.
QList<LinkRow> InitialLinkRows(const QList<TargetField>& linkable, const QStringList& sourceNames);

// Whether a table is the predecessor's client file: its third field is CONADRESS.
bool IsPredecessorClientFile(const QStringList& sourceNames);

// The rows with the predecessor's client and product mappings as their links (rows of target
// fields the mapping does not name stay empty; a source field the table lacks is left out).
QList<LinkRow> PredecessorLinkRows(const QList<TargetField>& linkable, const QStringList& sourceNames);

// Whether column 3 (link B) can be edited in a row: text and memo rows only.
bool AcceptsLinkB(const LinkRow& row);

// What the drop-down offers for a link cell: every source field for a text file; for a table,
// the fields whose type equals the target's, or makes 17 with it (text and memo), or is text.
// The field chosen in the row's other link is left out.
QStringList LinkChoices(const LinkRow& row, bool linkB, const QStringList& sourceNames,
                        const QList<int>& sourceTypes, bool tableSource);

// The candidates of the duplicate check: text rows with exactly one of their links set.
QStringList DuplicateCandidates(const QList<LinkRow>& rows);

// The run's links from the rows that have one; source names become indexes.
QList<ImportLink> LinksOfRows(const QList<LinkRow>& rows, const QStringList& sourceNames);

// The question before a run: with or without the check field; a table source tells its count.
QString ImportConfirmation(const QString& file, const QString& checkField, bool tableSource, qint64 records);

// The type names of the link grid's second column ("Tekst", "Integer", ...), translated.
QString TypeCaption(int type);
