#pragma once

#include "foundation/widgets/defaultdialog.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class TFactuur;

// "Factuurbedrag aanpassen": a new net or VAT-inclusive total, reached by a document discount
// or by scaling the line prices. The dialog checks the input; the caller applies the choice.
class TdlChangeInvTotal : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    TdlChangeInvTotal(const TFactuur& document, double net, double gross, double discount, const QString& currency,
                      QWidget* parent = nullptr);

    bool AllowDiscount() const;
    double NewNet() const;
    // The document discount that gives the new net total.
    double Discount() const;

    QLineEdit* NetEdit() const { return m_net; }
    QLineEdit* GrossEdit() const { return m_gross; }
    QRadioButton* LinesChoice() const { return m_lines; }
    QRadioButton* DiscountChoice() const { return m_discount; }
    QLabel* DiscountLabel() const { return m_neededLabel; }

public Q_SLOTS:
    void accept() override;

private:
    void NetEdited(const QString& text);
    void GrossEdited(const QString& text);
    void ShowNeeded(double newNet);

    const TFactuur& m_document;
    double m_oldNet;
    double m_oldGross;
    double m_oldDiscount;
    QLineEdit* m_net = nullptr;
    QLineEdit* m_gross = nullptr;
    QRadioButton* m_lines = nullptr;
    QRadioButton* m_discount = nullptr;
    QLabel* m_neededLabel = nullptr;
};
