#pragma once

#include "documents/invoiceyears.h"
#include "foundation/widgets/defaultdialog.h"

class QListWidget;
class QListWidgetItem;
class TDatabase;

// "Facturatiejaren": the years of the documents (checked) and the hidden ones (unchecked).
// Unchecking hides a year, checking restores it; a refused or failed move puts the check back.
class TdlInvoiceYears : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    // move: the administration, the backup folder, the current year and the zip routine.
    TdlInvoiceYears(TDatabase& db, YearMove move, QWidget* parent = nullptr);

    QListWidget* yearList() const { return m_years; }
    // Fills the list again from the tables and the Clean-Up folder.
    void Reload();

private:
    void Toggled(QListWidgetItem* item);

    TDatabase& m_db;
    YearMove m_move;
    QListWidget* m_years = nullptr;
    bool m_loading = false;
};
