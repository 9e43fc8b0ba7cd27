#pragma once

#include <QString>

#include <functional>

class QWidget;
class TDataSet;
class TDatabase;
class TdlKiezer;

// The supplier field's button of a product card: the contact chooser, captioned for the
// products module, opens at the product's supplier; the rules are ChooseProductSupplier's.
// run stands in for the user in tests (by default the chooser's Choose). True when the
// product was posted with the chosen supplier.
bool ChooseSupplier(TDataSet& products, TDatabase& db, const QString& administrationFolder, QWidget* parent = nullptr,
                    const std::function<qint64(TdlKiezer& chooser)>& run = {});
