#pragma once

#include <QList>
#include <QString>

class TDatabase;

// "factemplates.dat", the index of the template documents (type 10) in the administration
// folder: one line per template, sorted as text, from which the "Document van Sjabloon"
// submenu is built. A document made from a template takes the template's own record; the
// index only names them. Every field is written escaped, so a "|", a line break or an "î" in
// a name or note can never shift or change a field.

constexpr int kMaxTemplateMenuItems = 300;

QString TemplateIndexFile(const QString& administrationFolder);

// One item of the submenu: the template's name (F_FACNR) and its F_ID.
struct TemplateMenuItem
{
    QString name;
    int id = 0;

    bool operator==(const TemplateMenuItem& other) const = default;
};

// A field as the index writes it, and back.
QString EscapeTemplateField(const QString& text);
QString UnescapeTemplateField(const QString& text);

// Writes the index from every template record. False with *error when the records cannot be
// read or the file cannot be written (the old file then stays).
bool RebuildTemplateIndex(TDatabase& db, const QString& administrationFolder, QString* error = nullptr);

// The submenu's items, in the file's order; lines without a number are skipped. A file of
// more than kMaxTemplateMenuItems lines is emptied and gives none (the next rebuild makes it
// again).
QList<TemplateMenuItem> ReadTemplateMenu(const QString& administrationFolder);

// The names of the existing templates, for the question that names a new one.
QStringList TemplateNames(TDatabase& db);
