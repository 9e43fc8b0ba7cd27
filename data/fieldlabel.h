#pragma once

#include <QString>

#include "foundation/translate.h"

// The label the program shows for a table's field: its upper-case name translated.
inline QString FieldDisplayLabel(const QString& fieldName)
{
    return Translate(fieldName.toUpper());
}
