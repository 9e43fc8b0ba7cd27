#include "cards/windows/cardbehaviour.h"

#include "cards/fieldbuttonrules.h"
#include "cards/imagelist.h"
#include "cards/windows/cardlookups.h"
#include "cards/windows/cardmenus.h"
#include "cards/windows/dbcomboboxqx.h"
#include "cards/windows/dbcontrols.h"
#include "cards/windows/dbdatetimepicker.h"
#include "cards/windows/dbedits.h"
#include "cards/windows/dbpictures.h"
#include "data/fielddefs.h"

#include <QToolButton>

namespace {

constexpr int KindIcon = 80;
constexpr int KindPostcode = 20;
constexpr int KindStoredPicture = 6;
constexpr int KindExternalPicture = 10;

// Price and name categories are chosen, never typed.
bool ChoiceOnly(int kind, const QString& fieldName)
{
    return kind == 1013 || fieldName.compare(QLatin1String("C_P_NAME"), Qt::CaseInsensitive) == 0
        || fieldName.compare(QLatin1String("C_P_SPRICE"), Qt::CaseInsensitive) == 0;
}

void AttachEdit(TBlDBEdit* edit, int kind, const QString& fieldName, const CardContext& context)
{
    edit->SetFieldName(fieldName);
    BindDBEdit(edit, context.source);
    AttachPopEdits(edit);
    if (kind == KindPostcode && context.contactsModule)
        AttachPostcodeLookup(edit, context.postcodes);
    auto* withButton = qobject_cast<TDBEditWBtn*>(edit);
    if (!withButton)
        return;
    withButton->Button()->setIcon(SmallImage(FieldButtonGlyph(kind)));
    if (kind == KindPlaceChooser && context.contactsModule)
        AttachPlaceLookup(edit, context.postcodes);
    if (kind == KindPrice || kind == KindEuroPrice)
        AttachEuroTwin(edit, kind, context.dataFolder);
}

} // namespace

bool AttachControlBehaviour(QWidget* control, int kind, const QString& fieldName, const CardContext& context)
{
    if (kind == KindIcon)
        return true;
    if (auto* edit = qobject_cast<TBlDBEdit*>(control)) {
        AttachEdit(edit, kind, fieldName, context);
    } else if (auto* memo = qobject_cast<TDBMemo*>(control)) {
        memo->Bind(context.source, fieldName);
        AttachPopEdits(memo);
    } else if (auto* text = qobject_cast<TDBText*>(control)) {
        text->Bind(context.source, fieldName);
    } else if (auto* check = qobject_cast<TDBCheckBox*>(control)) {
        check->Bind(context.source, fieldName);
    } else if (auto* external = qobject_cast<TDBStringImage*>(control)) {
        external->Bind(context.source, fieldName);
        AttachPopDBimage(external, KindExternalPicture, context.administrationFolder);
    } else if (auto* stored = qobject_cast<TDBImage*>(control)) {
        stored->Bind(context.source, fieldName);
        AttachPopDBimage(stored, KindStoredPicture, context.administrationFolder);
    } else if (auto* picker = qobject_cast<TDBDateTimePicker*>(control)) {
        picker->Bind(context.source, fieldName);
    } else if (auto* combo = qobject_cast<TDBComboBoxQx*>(control)) {
        combo->SetFreeText(!ChoiceOnly(kind, fieldName));
        // Kind 14 lists the currency codes instead, read again whenever it drops down.
        combo->SetListFile(combo->Kind() == 14 ? QString() : ListValueFile(context.administrationFolder, fieldName));
        combo->Bind(context.source, fieldName);
    } else {
        return false;
    }
    return true;
}
