#pragma once

#include "documents/turnover.h"
#include "foundation/widgets/defaultdialog.h"

class QComboBox;
class QDateEdit;
class TDatabase;
class TfrmGraph;

// "Omzetgrafiek": turnover of the sales invoices and credit notes per day, week, month or
// year over a period (default this year), in all currencies or one, shown as a chart.
class TdlOmzet : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    TdlOmzet(TDatabase& db, const QString& administrationFolder, const QString& dataFolder, QWidget* parent = nullptr);
    ~TdlOmzet() override;

    // Builds the turnover and opens the chart (not modal); nullptr when the period is refused
    // or the rows cannot be built (the user was told).
    TfrmGraph* ShowGraph();

    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QComboBox* groupingBox() const { return m_grouping; }
    QComboBox* currencyBox() const { return m_currency; }

private:
    TDatabase& m_db;
    QString m_adminIni;
    QString m_dataFolder;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QComboBox* m_grouping = nullptr;
    QComboBox* m_currency = nullptr;
};
