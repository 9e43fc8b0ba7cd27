/*
 * Declares two dialogs built on TfrmDefaultDialog. TdlInvoiceLine edits one line of a TFactuur
 * document, working from the database and two settings paths. TfrmMeasure turns three dimensions
 * into a quantity. Both keep their child widgets as raw pointers that start as nullptr and expose
 * them through const getters, so outside code can reach each control directly. Each dialog
 * overrides done(), and the line dialog also overrides accept(); private helpers fill the combo
 * boxes, react to a product choice, recompute the amounts and commit the line.
 */
#pragma once

#include "foundation/widgets/defaultdialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDatabase;
class TFactuur;

// "Factuurlijn": one line of the document, typed in full. On the trailing empty line OK reads
// "Toevoegen" and adds a line each time, staying open; on another line it replaces that line.
class TdlInvoiceLine : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    // line is the index of the edited line in document; document and db are kept as references in
    // m_document and m_db, so the caller must keep both alive for as long as the dialog exists.
    TdlInvoiceLine(TFactuur& document, TDatabase& db, const QString& administrationFolder, const QString& ovraIni,
                   int line, QWidget* parent = nullptr);
    ~TdlInvoiceLine() override;

    QComboBox* ProductBox() const { return m_product; }
    QComboBox* CategoryBox() const { return m_category; }
    QComboBox* GroupBox() const { return m_group; }
    QPlainTextEdit* DescriptionEdit() const { return m_description; }
    QLineEdit* QuantityEdit() const { return m_quantity; }
    QLineEdit* VatEdit() const { return m_vat; }
    QLineEdit* DiscountEdit() const { return m_discount; }
    QLineEdit* PriceEdit() const { return m_price; }
    QCheckBox* BlankBox() const { return m_blank; }
    QCheckBox* VatInclusiveBox() const { return m_vatInclusive; }
    QCheckBox* EuroBox() const { return m_euro; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* ProductTextButton() const { return m_productText; }
    QPushButton* MeasureButton() const { return m_measure; }
    QLabel* AmountLabel() const { return m_amount; }
    bool Adding() const { return m_adding; }

public Q_SLOTS:
    void accept() override;

protected:
    void done(int result) override;

private:
    void FillProducts();
    void FillGroups();
    void ProductChosen();
    void UpdateAmounts();
    // Reports through its bool whether the typed line could be written into m_document.
    bool Commit();

    TFactuur& m_document;
    TDatabase& m_db;
    QString m_folder;
    QString m_ovraIni;
    int m_line;
    bool m_adding = false;
    QString m_lineId;
    // Starts at 0.0 until a value is set by the dialog's own code.
    double m_contribution = 0.0;

    QComboBox* m_category = nullptr;
    QComboBox* m_group = nullptr;
    QComboBox* m_product = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QPushButton* m_productText = nullptr;
    QLineEdit* m_quantity = nullptr;
    QPushButton* m_measure = nullptr;
    QLineEdit* m_vat = nullptr;
    QLineEdit* m_discount = nullptr;
    QLineEdit* m_price = nullptr;
    QCheckBox* m_euro = nullptr;
    QCheckBox* m_blank = nullptr;
    QCheckBox* m_vatInclusive = nullptr;
    QLabel* m_amount = nullptr;
    QPushButton* m_ok = nullptr;
};

// "Afmetingen": length, width and height in a unit; the quantity is their product.
class TfrmMeasure : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    // adminIni: where the unit and the "add to the description" choice are kept.
    explicit TfrmMeasure(const QString& adminIni, QWidget* parent = nullptr);

    QLineEdit* LengthEdit() const { return m_length; }
    QLineEdit* WidthEdit() const { return m_width; }
    QLineEdit* HeightEdit() const { return m_height; }
    QComboBox* UnitBox() const { return m_unit; }
    QCheckBox* AddBox() const { return m_add; }
    // Derived from the three edits, as the class comment describes; Description and
    // AddToDescription let the caller put the measurements into the line text when the box is
    // checked.
    double Quantity() const;
    QString Description() const;
    bool AddToDescription() const;

protected:
    void done(int result) override;

private:
    void Update();

    QString m_adminIni;
    QLineEdit* m_length = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QComboBox* m_unit = nullptr;
    QCheckBox* m_add = nullptr;
};
