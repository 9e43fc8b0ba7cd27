#pragma once

#include <QChar>
#include <QString>

// What a condition row's value edit accepts, by the row's field type: integer types (2, 3,
// 14) digits only; float and money (6, 7) digits and one decimal separator, "," and "."
// becoming the given separator; other types anything. *text is the whole text after an edit
// (typed or pasted); on acceptance it holds the text to show. An empty text is accepted.
bool AcceptValueInput(int type, QString* text, QChar decimalSeparator);
