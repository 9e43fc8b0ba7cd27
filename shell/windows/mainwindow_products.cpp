// The products module's commands in the main window: the price calculator and the supplier
// choice.

#include "shell/windows/mainwindow.h"

#include <QAction>

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/table.h"
#include "documents/factuur.h"
#include "documents/windows/productprice.h"
#include "documents/windows/supplierchoice.h"
#include "foundation/homefolder.h"

// Clicking the extra menu's item fires the shared command, so it reaches the same handler as the
// shortcut.
void TfrmMain::ConnectProductCommands()
{
    // The extra menu's "Productprijs" and Ctrl+E are one command, for the products module.
    if (QAction* item = FindMenuAction(m_popExtra, QStringLiteral("Productprijs")))
        connect(item, &QAction::triggered, Command("actProductPrijs"), &QAction::trigger);
    // The module check sits inside the handler, not on the action's enabled state, so outside
    // module 6 the command stays enabled and does nothing.
    connect(Command("actProductPrijs"), &QAction::triggered, this, [this] {
        if (m_module == 6)
            OpenProductPrice(QStringLiteral("P_SPrice"));
    });
}

// Returns false without opening anything when no administration is open or the feature is
// unavailable. Otherwise it returns EditProductPrice's result for the products table, with
// priceField passed on unchanged.
bool TfrmMain::OpenProductPrice(const QString& priceField)
{
    if (!m_admin || m_admin->Status() != asOpen || !IsFeatureAvailable(TFeature::ProductPrice))
        return false;
    ProductPriceSetup setup;
    setup.priceField = priceField;
    // The main currency comes from the invoice setup read from the program ini and the data
    // folder. The same data folder also serves as the currency folder.
    setup.mainCurrency = ReadFactuurSetup(OvraIni(), DataFolder()).mainCurrency;
    setup.currencyFolder = DataFolder();
    setup.ovraIni = OvraIni();
    setup.adminIni = m_admin->AdminIni();
    setup.vatInclusive = m_admin->VatInclusive();
    return EditProductPrice(*m_dm->tabProducts, setup, this, runProductPrice);
}

bool TfrmMain::ChooseProductSupplier()
{
    // m_dm is used before any check, so it must be set even when no administration is open.
    TDatabase* db = m_dm->Database();
    if (!m_admin || m_admin->Status() != asOpen || !db)
        return false;
    // Returns false when there is no open administration or no database; otherwise it returns what
    // ChooseSupplier reports.
    return ChooseSupplier(*m_dm->tabProducts, *db, m_dm->AdministrationFolder(), this, runChooser);
}
