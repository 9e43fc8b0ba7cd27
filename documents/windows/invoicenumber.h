#pragma once

#include "data/numberingsettings.h"
#include "foundation/widgets/defaultdialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The numbering dialog (`TdlInvoiceNumber`, "Factuurnummer"): the number pattern of admin.ini
// (free text "Vrije text", type letter "Code", year "Jaartal") and, per numbered document type,
// its counter ("Nummer"), with the next number shown as it would be issued. The free text is
// cut to what keeps the shown type's next number within F_FACNR; OK refuses a pattern that
// would make any type's next number wider, and writes admin.ini.
class TdlInvoiceNumber : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    // documentType: the type shown first (sales invoices when it is not numbered).
    TdlInvoiceNumber(const QString& adminIni, int documentType, QWidget* parent = nullptr);

    const TNumbering& Numbering() const { return m_numbering; }

    QLineEdit* TextEdit() const { return m_text; }
    QCheckBox* LetterBox() const { return m_letter; }
    QCheckBox* YearBox() const { return m_year; }
    QComboBox* TypeBox() const { return m_type; }
    QLineEdit* CounterEdit() const { return m_counter; }
    QLabel* NextNumberLabel() const { return m_next; }
    QPushButton* StandardButton() const { return m_standard; }
    QPushButton* OkButton() const { return m_ok; }

public Q_SLOTS:
    void accept() override;

private:
    int CurrentType() const;
    void ShowCounter();
    void PatternChanged();
    void Refresh();

    QString m_adminIni;
    TNumbering m_numbering;
    int m_yearNow = 0;
    QLineEdit* m_text = nullptr;
    QCheckBox* m_letter = nullptr;
    QCheckBox* m_year = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_counter = nullptr;
    QLabel* m_next = nullptr;
    QPushButton* m_standard = nullptr;
    QPushButton* m_ok = nullptr;
};

// Opens the numbering dialog on the administration's admin.ini; whether it was saved.
bool OpenNumberingDialog(QWidget* parent, const QString& adminIni, int documentType);
