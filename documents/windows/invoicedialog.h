#pragma once

#include "foundation/widgets/defaultdialog.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFactuur;
class TTable;
class TDatabase;

// "Verkoopdocument": the header values of the current document. The header record is put into
// edit on showing and posted on OK; Cancel drops the edit.
class TdlInvoice : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    struct Surroundings
    {
        TTable* header = nullptr;            // the document table on its current record
        TFactuur* factuur = nullptr;
        TDatabase* database = nullptr;
        QString administrationFolder;
        QString dataFolder;                  // "facMessage.txt"
        QString ovraIni;                     // FACOMSCHR
        int listedType = 1;
    };

    explicit TdlInvoice(const Surroundings& surroundings, QWidget* parent = nullptr);

    QLineEdit* NumberEdit() const { return m_number; }
    // The structured payment reference of a sales invoice, read-only (nullptr for other types
    // and tables without the column).
    QLineEdit* ReferenceEdit() const { return m_reference; }
    QDateEdit* DateEdit() const { return m_date; }
    QDateEdit* DueDateEdit() const { return m_due; }
    QLineEdit* DiscountEdit() const { return m_discount; }
    QLineEdit* FreeEdit() const { return m_free; }
    QLineEdit* PrepaymentEdit() const { return m_prepaid; }
    QComboBox* CurrencyBox() const { return m_currency; }
    QPlainTextEdit* NotesEdit() const { return m_notes; }
    QComboBox* StandardTextBox() const { return m_texts; }
    QPushButton* AddTextButton() const { return m_addText; }
    QPushButton* StoreTextButton() const { return m_storeText; }

public Q_SLOTS:
    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadHeader();
    bool WriteHeader();
    void AppendStandardText();
    void StoreStandardText();
    void DeleteStandardText();
    void FillStandardTexts(int select);

    Surroundings m_at;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_reference = nullptr;
    QDateEdit* m_date = nullptr;
    QDateEdit* m_due = nullptr;
    QLineEdit* m_discount = nullptr;
    QLineEdit* m_free = nullptr;
    QLineEdit* m_prepaid = nullptr;
    QComboBox* m_currency = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QComboBox* m_texts = nullptr;
    QPushButton* m_addText = nullptr;
    QPushButton* m_storeText = nullptr;
};
