#pragma once

#include "foundation/widgets/defaultdialog.h"

class QDateEdit;
class QPlainTextEdit;
class TDatabase;

// "Overzicht": the period summary of sales invoices, credit notes and purchase invoices, the
// "Recupel bijdrage" and the IVK amount, for the period dtp1..dtp2.
class TdlInvoiceSummary : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    TdlInvoiceSummary(TDatabase& db, const QString& administrationFolder, const QString& dataFolder,
                      QWidget* parent = nullptr);

    // Computes the summary of the period into the memo; false when the period is refused or
    // the sums cannot be read (the user was told).
    bool Calculate();
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QPlainTextEdit* memo() const { return m_memo; }

private:
    TDatabase& m_db;
    QString m_adminIni;
    QString m_dataFolder;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QPlainTextEdit* m_memo = nullptr;
};
