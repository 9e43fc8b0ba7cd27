/*
 * Runs the record chooser for two of the card's field buttons and writes the chosen row back
 * through the edit's field link. Each function opens a TdlKiezer on one table kind and positions
 * it from the edit or from the current record. It then lets the user, or the test hook run,
 * answer, and reads named fields of the chosen row. ChoosePlaceOfField also sets Zip on the edit's
 * data set. ChooseLinkedProduct appends a code and posts the product data set, showing the
 * engine's error when posting fails.
 */
#include "shell/windows/cardchoosers.h"

#include "cards/windows/dbedits.h"
#include "cards/windows/fieldlink.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "documents/windows/kiezer.h"
#include "foundation/messages.h"

namespace {

// When run is given, it answers in place of the dialog's own Choose.
bool Answered(TdlKiezer& chooser, const ChooserRun& run)
{
    const qint64 chosen = run ? run(chooser) : chooser.Choose();
    // A postcode that is no number reads as identifier 0: the dialog's answer decides.
    return chosen != 0 || chooser.result() == QDialog::Accepted;
}

QString ChosenValue(const TdlKiezer& chooser, const QString& field)
{
    const TField* value = chooser.Table()->FindField(field);
    return value ? value->AsString() : QString();
}

// Writes the value into the edit's field as if typed (the record put in edit) and shows it.
bool WriteIntoField(TDBEditWBtn& edit, const QString& value)
{
    // False when the edit has no field link or Modify refuses the value; the callers then give up
    // the choice.
    TFieldLink* link = FieldLinkOf(&edit);
    if (!link || !link->Modify(value))
        return false;
    link->Show();
    return true;
}

} // namespace

bool ChoosePlaceOfField(TDBEditWBtn& edit, TDatabase& db, const QString& administrationFolder, QWidget* parent,
                        const ChooserRun& run)
{
    TdlKiezer chooser(db, administrationFolder, TdlKiezer::Postcodes, 1, parent);
    const QString typed = edit.text().trimmed();
    // An empty edit leaves the chooser on its own starting row.
    if (!typed.isEmpty() && chooser.IsOpen())
        chooser.Table()->Locate(QStringLiteral("gemeente"), typed, TLocateOptions{true, true});
    // An accepted chooser on an empty table still counts as no choice, because there is no row to
    // read the fields from.
    if (!Answered(chooser, run) || chooser.Table()->IsEmpty())
        return false;
    const QString place = ChosenValue(chooser, QStringLiteral("gemeente"));
    const QString code = ChosenValue(chooser, QStringLiteral("code"));
    if (!WriteIntoField(edit, place))
        return false;
    // Zip is looked up on the edit's own data set; a data set without it keeps only the place. The
    // link is not checked again because WriteIntoField has just succeeded with it.
    if (TField* zip = FieldLinkOf(&edit)->DataSet()->FindField(QStringLiteral("Zip")))
        zip->SetValue(code);
    return true;
}

bool ChooseLinkedProduct(TDBEditWBtn& edit, TDatabase& db, const QString& administrationFolder, QWidget* parent,
                         const ChooserRun& run)
{
    TFieldLink* link = FieldLinkOf(&edit);
    TDataSet* product = link ? link->DataSet() : nullptr;
    // Without an active data set behind the edit, there is no product to position on or to post.
    if (!product || !product->Active())
        return false;
    TdlKiezer chooser(db, administrationFolder, TdlKiezer::Products, 6, parent);
    // Positions the chooser by the current product's first field; an empty data set leaves it
    // unpositioned.
    if (!product->IsEmpty())
        chooser.Locate(product->Field(0)->AsVariant().toLongLong());
    if (!Answered(chooser, run) || chooser.Table()->IsEmpty())
        return false;
    const QString code = ChosenValue(chooser, QStringLiteral("P_CODE"));
    const QString codes = edit.text();
    // Example: edit "A1" and chosen "B2" give "A1|B2", while an empty edit gives "B2". An empty
    // chosen code writes nothing.
    if (code.isEmpty() || !WriteIntoField(edit, codes.isEmpty() ? code : codes + QLatin1Char('|') + code))
        return false;
    // The written text is stored only by Post; on failure the engine's last error is shown and
    // false returned.
    if (product->Post())
        return true;
    ShowNotice(product->LastError(), false);
    return false;
}
