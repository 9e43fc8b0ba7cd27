#pragma once

#include <QString>

#include <memory>

#include "intake/importsource.h"

// A table file as a source: a Paradox table for ".db", a dBase table otherwise. Null, with a
// translated message in *error, when the file cannot be read as such.
std::unique_ptr<TImportSource> OpenTableSource(const QString& file, QString* error);
