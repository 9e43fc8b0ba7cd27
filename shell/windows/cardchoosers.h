#pragma once

#include <QString>

#include <functional>

class QWidget;
class TDBEditWBtn;
class TDatabase;
class TdlKiezer;

// The card's field buttons that choose a record with the record chooser. run stands in for
// the user in tests (by default the chooser's Choose); the chooser counts as answered when it
// was accepted.
using ChooserRun = std::function<qint64(TdlKiezer& chooser)>;

// Kind 112: the postcodes chooser, on the first place that begins with the edit's text (case
// and accents ignored). OK writes the chosen place into the field and its postcode into the
// contact's Zip, the record left in edit. True when a place was chosen and written.
bool ChoosePlaceOfField(TDBEditWBtn& edit, TDatabase& db, const QString& administrationFolder, QWidget* parent,
                        const ChooserRun& run = {});

// Kind 125: the products chooser, on the current product. OK appends the chosen product's code
// to the field's codes ("|" between them) and posts the product. True when it was posted.
bool ChooseLinkedProduct(TDBEditWBtn& edit, TDatabase& db, const QString& administrationFolder, QWidget* parent,
                         const ChooserRun& run = {});
