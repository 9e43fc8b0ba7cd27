/*
 * Keeps the field-edit button actions in a table keyed by control kind, filled with the telephone,
 * web and calculator actions on first use and changed by RegisterFieldButtonAction. RunFieldButton
 * looks up the kind, posts the linked record's pending edit, refuses blank text where
 * ButtonNeedsText requires text, then runs the action.
 */
#include "cards/windows/fieldbuttons.h"

#include "cards/fieldbuttonrules.h"
#include "cards/windows/calculatordialog.h"
#include "cards/windows/dbedits.h"
#include "cards/windows/fieldlink.h"
#include "data/engine/dataset.h"
#include "foundation/messages.h"

#include <QDesktopServices>
#include <QHash>

namespace {

void OpenWebAddress(TDBEditWBtn& edit)
{
    // An address that WebAddressUrl does not accept is only told, never opened.
    const QUrl url = WebAddressUrl(edit.text());
    if (!url.isValid()) {
        ShowNotice(NL("Alleen webadressen (http of https) kunnen geopend worden"));
        return;
    }
    QDesktopServices::openUrl(url);
}

QHash<int, FieldButtonAction>& Actions()
{
    static QHash<int, FieldButtonAction> actions = {
        {KindTelephone, [](TDBEditWBtn& edit) { DialNumber(edit); }},
        {KindMobile, [](TDBEditWBtn& edit) { DialNumber(edit); }},
        {KindWeb, OpenWebAddress},
        {KindCalculator, RunCalculator},
    };
    return actions;
}

} // namespace

bool DialNumber(TDBEditWBtn& edit)
{
    const QUrl url = TelephoneUrl(edit.text());
    if (!url.isValid()) {
        ShowNotice(NL("Nummer is ongeldig"));
        return false;
    }
    // A failed open is told but still returns true, since the number itself was valid.
    if (!QDesktopServices::openUrl(url))
        ShowNotice(NL("Telefoonkiezer is niet geïnstaleerd!"));
    return true;
}

void RegisterFieldButtonAction(int kind, FieldButtonAction action)
{
    if (action)
        Actions().insert(kind, std::move(action));
    else
        Actions().remove(kind);
}

bool HasFieldButtonAction(int kind)
{
    return Actions().contains(kind);
}

void RunFieldButton(TDBEditWBtn& edit)
{
    // A kind without an action does nothing; the posting step runs only while the linked record is
    // in Edit or Insert.
    const FieldButtonAction action = Actions().value(edit.Kind());
    if (!action)
        return;
    if (TFieldLink* link = FieldLinkOf(&edit); link && link->DataSet() && link->Editing()) {
        TDataSet* dataSet = link->DataSet();
        if (!dataSet->CheckBrowseMode()) {
            ShowNotice(dataSet->LastError(), false);
            return;
        }
    }
    if (ButtonNeedsText(edit.Kind()) && edit.text().trimmed().isEmpty()) {
        ShowNotice(NL("Veld is leeg"));
        return;
    }
    action(edit);
}
