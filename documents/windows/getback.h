#pragma once

#include "foundation/widgets/defaultdialog.h"

class CurrencyBook;
class QComboBox;
class QLineEdit;
class QPushButton;

// Cash change (`TfrmGetBack`): the currency the customer paid in ("Munt") and the amount
// ("Bedrag"); OK shows the change in euro and its notes and coins. A currency without a rate
// or an amount that is no number is told and the dialog stays.
class TfrmGetBack : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    TfrmGetBack(double dueEuro, const CurrencyBook& currencies, const QString& preferredCurrency,
                QWidget* parent = nullptr);

    QComboBox* CurrencyBox() const { return m_currency; }
    QLineEdit* AmountEdit() const { return m_amount; }
    QPushButton* OkButton() const { return m_ok; }

public Q_SLOTS:
    void accept() override;

private:
    double m_dueEuro = 0.0;
    const CurrencyBook& m_currencies;
    QComboBox* m_currency = nullptr;
    QLineEdit* m_amount = nullptr;
    QPushButton* m_ok = nullptr;
};
