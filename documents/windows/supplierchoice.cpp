/*
 * Opens the chooser over the contacts at the product's current supplier, with its new button
 * hidden, and hands the id it returns to ChooseProductSupplier, which decides what is posted.
 */
#include "documents/windows/supplierchoice.h"

#include "documents/supplierchoice.h"
#include "documents/windows/kiezer.h"

#include <QPushButton>

bool ChooseSupplier(TDataSet& products, TDatabase& db, const QString& administrationFolder, QWidget* parent,
                    const std::function<qint64(TdlKiezer& chooser)>& run)
{
    return ChooseProductSupplier(products, db, [&](qint64 current) -> qint64 {
        TdlKiezer chooser(db, administrationFolder, TdlKiezer::Contacts, 6, parent);
        // A supplier is chosen among the contacts there are.
        chooser.NewButton()->hide();
        // Only a positive current id is located; with zero or less the chooser opens where it
        // would by default.
        if (current > 0)
            chooser.Locate(current);
        return run ? run(chooser) : chooser.Choose();
    });
}
