#pragma once

#include "documents/currencyrates.h"

#include <QWidget>

class QPushButton;
class QTableWidget;

// The currency grid ("Munt", "Koers", "Precisie", "Datum") with its actions "Munt toevoegen",
// "Munt wijzigen", "Munt verwijderen" and "Ophalen van internet", over the folder's
// "EuroConvert.ini". Changes stay in the panel until Save, which the owner calls on OK.
class TRatesPanel : public QWidget
{
    Q_OBJECT
public:
    // mainCurrency can never be removed; downloads use ovra.ini of the data folder.
    TRatesPanel(const QString& dataFolder, const QString& mainCurrency, QWidget* parent = nullptr);

    const CurrencyRates& Rates() const { return m_rates; }
    // Writes the file; false (and told) when it could not be written.
    bool Save();

    QTableWidget* Grid() const { return m_grid; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* ChangeButton() const { return m_change; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* DownloadButton() const { return m_download; }

public Q_SLOTS:
    void AddCurrency();
    void ChangeCurrency();
    void RemoveCurrency();
    void FetchRates();

private:
    void ShowRows(int current);
    void UpdateButtons();
    int CurrentRow() const;

    QString m_dataFolder;
    QString m_mainCurrency;
    CurrencyRates m_rates;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_download = nullptr;
};
