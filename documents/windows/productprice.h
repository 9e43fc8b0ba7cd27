#pragma once

#include "documents/productpricing.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TBlEdit;
class TDataSet;

// Where the price calculator finds its surroundings.
struct ProductPriceSetup
{
    QString priceField = QStringLiteral("P_SPRICE");
    QString mainCurrency;       // MUNT
    QString currencyFolder;     // where "EuroConvert.ini" lives
    QString ovraIni;            // INPUTBTWIP, EUROP
    QString adminIni;           // PRODPRICEPOS
    bool vatInclusive = false;  // VATINC of the administration
};

// "Product prijs": purchase price, VAT, margin and selling price of the current product, in
// the product currency and, for a product not in euro, in euro. The radio buttons above the
// columns and before the selling rows choose where the user types; the rest follows. The
// arithmetic is ProductPriceCalculator's; OK posts the product once.
class TdlProductPrice : public QDialog
{
    Q_OBJECT
public:
    using Side = ProductPriceCalculator::Side;

    // The products data set must be in edit state on the record to price.
    TdlProductPrice(TDataSet& products, const ProductPriceColumns& columns, const ProductPriceCurrency& currency,
                    const ProductPriceSetup& setup, QWidget* parent = nullptr);

    const ProductPriceCalculator& Calculator() const { return m_calculator; }

    TBlEdit* PurchaseEdit(Side side) const { return m_purchase[side]; }
    TBlEdit* VatEdit() const { return m_vat; }
    TBlEdit* MarginEdit() const { return m_margin; }
    TBlEdit* SellingEdit(Side side) const { return m_selling[side]; }
    TBlEdit* SellingInclusiveEdit(Side side) const { return m_sellingInclusive[side]; }
    QLabel* ProfitLabel(Side side) const { return m_profit[side]; }
    QLabel* VatAmountLabel(Side side) const { return m_vatAmount[side]; }
    QLabel* AchievableLabel(Side side) const { return m_achievable[side]; }
    QRadioButton* ColumnChoice(Side side) const { return m_column[side]; }
    QRadioButton* ExcludingChoice() const { return m_excluding; }
    QRadioButton* IncludingChoice() const { return m_including; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

public Q_SLOTS:
    void accept() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildWindow();
    void ShowColumns();
    void RestoreChoices();
    void ConnectEdits();
    TBlEdit* NewEdit(const char* name);
    void ApplyChoices();
    void Connect(TBlEdit* edit, const std::function<void(double value)>& typed);
    void ShowValues(const QLineEdit* typedInto);
    void ClearDependents(const QLineEdit* typedInto);
    void SellingInclusiveTyped(Side side, double value);
    void VatTyped(double value);
    QString Amount(Side side, double x) const;
    QList<TBlEdit*> Edits() const;
    bool SideShown(Side side) const;

    TDataSet& m_products;
    ProductPriceColumns m_columns;
    ProductPriceCurrency m_currency;
    ProductPriceSetup m_setup;
    ProductPriceCalculator m_calculator;

    TBlEdit* m_purchase[2] = {};
    TBlEdit* m_vat = nullptr;
    TBlEdit* m_margin = nullptr;
    TBlEdit* m_selling[2] = {};
    TBlEdit* m_sellingInclusive[2] = {};
    QLabel* m_profit[2] = {};
    QLabel* m_vatAmount[2] = {};
    QLabel* m_achievable[2] = {};
    QRadioButton* m_column[2] = {};
    QRadioButton* m_excluding = nullptr;
    QRadioButton* m_including = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Opens the calculator on the current record of products, in edit state, and runs it (run
// stands in for the user in tests; by default the dialog's exec). True when OK stored the
// prices; otherwise an edit the calculator began is cancelled, so nothing is stored.
bool EditProductPrice(TDataSet& products, const ProductPriceSetup& setup, QWidget* parent = nullptr,
                      const std::function<int(TdlProductPrice& dialog)>& run = {});
