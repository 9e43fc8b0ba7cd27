#pragma once

#include <QString>

class QTextDocument;

// Rich-text files for a formatted body, through LibreOffice: the document goes out as
// OpenDocument text and comes back as HTML, so bold, italic, underline, alignment, font and
// size survive both ways.

// Writes the document as a rich-text file (replacing one that is there). False with the reason.
bool SaveRichTextFile(const QTextDocument& document, const QString& rtfFile, QString* error);

// Reads a rich-text file (or, by its ".txt" ending, a plain-text one) into the document.
// False with the reason; the document is then unchanged.
bool LoadRichTextFile(const QString& file, QTextDocument* document, QString* error);
