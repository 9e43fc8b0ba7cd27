#pragma once

#include <QString>
#include <QStringList>

// The merge templates of docsource/: listing, making a new one from "leeg", and taking the
// field bookmarks out of one.

// The templates a user chooses from: ".ott" and ".odt" files of docsource/, by name without
// extension, sorted, without the combined document "Samengevoegd" and the empty "leeg".
QStringList WordTemplateNames(const QString& programFolder);

// docsource/<name>.ott made from docsource/leeg.ott; refused when the name is no plain file
// name or a template of that name exists. The new file's path, or empty with the reason.
QString CreateWordTemplate(const QString& programFolder, const QString& name, QString* error);

// Takes every field bookmark (X and Y names) out of the template, keeping what the ranges
// held; refused while LibreOffice holds the file. The package keeps its media type.
bool RemoveFieldBookmarks(const QString& templatePath, QString* error);
