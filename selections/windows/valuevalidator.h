#pragma once

#include <QValidator>

// A value edit's input rule (AcceptValueInput) for the field type an int holds, read at each
// edit: integers take digits, numbers digits and one decimal separator.
class TValueValidator : public QValidator
{
public:
    TValueValidator(const int* type, QObject* parent) : QValidator(parent), m_type(type) {}
    State validate(QString& input, int& pos) const override;

private:
    const int* m_type;
};
