#pragma once

#include "foundation/widgets/defaultdialog.h"

class QLineEdit;
class QPushButton;

// The rate dialog (`TdlChangeRates`, "Wisselkoers wijzigen"): a currency's code ("Munt"), its
// rate ("Euro waarde": units worth one euro, digits with one decimal separator) and decimals
// ("Aantal Decimalen", digits). OK needs all three, else "Niet alle gegevens zijn ingevoerd".
class TdlChangeRates : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    // codeEditable false: the code is shown read-only (changing an existing currency).
    TdlChangeRates(const QString& code, const QString& rate, const QString& decimals, bool codeEditable,
                   QWidget* parent = nullptr);

    QString Code() const;
    QString Rate() const;
    QString Decimals() const;

    QLineEdit* CodeEdit() const { return m_code; }
    QLineEdit* RateEdit() const { return m_rate; }
    QLineEdit* DecimalsEdit() const { return m_decimals; }
    QPushButton* OkButton() const { return m_ok; }

public Q_SLOTS:
    void accept() override;

private:
    QLineEdit* m_code = nullptr;
    QLineEdit* m_rate = nullptr;
    QLineEdit* m_decimals = nullptr;
    QPushButton* m_ok = nullptr;
};
