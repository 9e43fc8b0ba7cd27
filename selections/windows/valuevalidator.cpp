/*
 * Checks each edit against the field type read through the stored pointer, and keeps the possibly
 * rewritten text when AcceptValueInput accepts it.
 */
#include "selections/windows/valuevalidator.h"

#include "foundation/numbers.h"
#include "selections/valueinput.h"

QValidator::State TValueValidator::validate(QString& input, int& pos) const
{
    QString text = input;
    if (!AcceptValueInput(*m_type, &text, DecimalSeparator()))
        return Invalid;
    pos = qMin(pos, int(text.size()));
    input = text;
    return Acceptable;
}
