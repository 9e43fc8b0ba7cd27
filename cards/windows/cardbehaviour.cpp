/*
 * Turns a card control into a bound, working control and back again. AttachControlBehaviour finds
 * the control's class with qobject_cast, binds it to its field on the context's data source, and
 * adds kind-specific extras: menus, lookups, address drops, list files, euro twins and display
 * formats. Helpers hang their filters and connections on a per-control anchor object that is found
 * by name. DetachControlBehaviour deletes that anchor, unbinds the field link and puts the
 * designer state back.
 */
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
#include "cards/windows/fieldlink.h"
#include "data/engine/dataset.h"
#include "data/fielddefs.h"
#include "foundation/messages.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QToolButton>

namespace {

// These are the kind numbers this file handles itself; a kind-80 control is reported as handled
// without being bound.
constexpr int KindIcon = 80;
constexpr int KindPostcode = 20;
constexpr int KindStoredPicture = 6;
constexpr int KindExternalPicture = 10;

// This object name is how BehaviourAnchor and DetachControlBehaviour find the anchor among the
// control's direct children.
const QString AnchorName = QStringLiteral("cardBehaviour");

// Kind 105: a web address dropped on the edit becomes the field's value, posted. Only what the
// web button would open is taken; anything else is not accepted, so the field keeps its value.
class WebAddressDrop : public QObject
{
public:
    // The filter is parented to the anchor, so deleting the anchor also removes the filter from
    // the edit.
    explicit WebAddressDrop(TBlDBEdit* edit) : QObject(BehaviourAnchor(edit)), m_edit(edit)
    {
        edit->setAcceptDrops(true);
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter acts only on its own edit; events of any other object pass on.
        if (watched != m_edit)
            return false;
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Returning true on drag events keeps the edit's own text-drop handling from running,
            // so a drag that is not an address is refused outright.
            if (DroppedAddress(drag->mimeData()).isEmpty())
                drag->ignore();
            else
                drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString address = DroppedAddress(drop->mimeData());
            if (!address.isEmpty() && Store(address))
                drop->acceptProposedAction();
            else
                drop->ignore();
            return true;
        }
        default:
            return false;
        }
    }

private:
    static QString DroppedAddress(const QMimeData* data)
    {
        QString text;
        // A URL is preferred over plain text, and only the first URL is looked at.
        if (data->hasUrls() && !data->urls().isEmpty())
            text = data->urls().first().toString();
        else if (data->hasText())
            text = data->text().trimmed();
        // An empty result means the text is refused, both while dragging and on the drop.
        return WebAddressUrl(text).isValid() ? text : QString();
    }

    bool Store(const QString& address)
    {
        TFieldLink* link = FieldLinkOf(m_edit);
        // If the edit is unbound or the value cannot be set, the drop is refused.
        if (!link || !link->Modify(address))
            return false;
        TDataSet* dataSet = link->DataSet();
        if (dataSet->Post())
            return true;
        // The stored value stays; the user learns why the address was not kept.
        const QString error = dataSet->LastError();
        // The error is taken before CancelEdit, and the notice appears only when that error is
        // non-empty.
        link->CancelEdit();
        if (!error.isEmpty())
            ShowNotice(error, false);
        return false;
    }

    TBlDBEdit* m_edit;
};

// Price and name categories are chosen, never typed.
bool ChoiceOnly(int kind, const QString& fieldName)
{
    // Kind 1013, or the field C_P_NAME or C_P_SPRICE (matched case-insensitively), makes the combo
    // choice-only.
    return kind == 1013 || fieldName.compare(QLatin1String("C_P_NAME"), Qt::CaseInsensitive) == 0
        || fieldName.compare(QLatin1String("C_P_SPRICE"), Qt::CaseInsensitive) == 0;
}

// Every edit is bound and gets the pop edits, and in the contacts module a kind-20 edit also gets
// the postcode lookup. The button glyph, address drop, place lookup, euro twin and EUR format are
// given only to a TDBEditWBtn, so a plain TBlDBEdit of those kinds gets none of them.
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
    withButton->SetButtonActive(true);
    if (kind == KindWeb)
        new WebAddressDrop(withButton);
    if (kind == KindPlaceChooser && context.contactsModule)
        AttachPlaceLookup(edit, context.postcodes);
    if (kind == KindPrice || kind == KindEuroPrice)
        AttachEuroTwin(edit, kind, context.dataFolder);
    // The euro price is shown with four decimals and a trailing "EUR".
    if (kind == KindEuroPrice)
        SetDisplayFormat(edit, QStringLiteral(",#.0000 \"EUR\""));
}

} // namespace

bool AttachControlBehaviour(QWidget* control, int kind, const QString& fieldName, const CardContext& context)
{
    // A kind-80 control counts as handled without being bound.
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
        // Free text is allowed unless ChoiceOnly applies. SetDesigning(false) comes last,
        // mirroring DetachControlBehaviour, which sets it back to true.
        combo->SetFreeText(!ChoiceOnly(kind, fieldName));
        // Kind 14 lists the currency codes instead, read again whenever it drops down.
        combo->SetListFile(combo->Kind() == 14 ? QString() : ListValueFile(context.administrationFolder, fieldName));
        combo->Bind(context.source, fieldName);
        combo->SetDesigning(false);
    } else {
        // Any other class is left untouched and reported as not handled.
        return false;
    }
    return true;
}

void DetachControlBehaviour(QWidget* control)
{
    // Deleting the anchor removes, in one step, every connection and filter parented to it. For a
    // control that was never attached, findChild returns null and the delete does nothing.
    delete control->findChild<QObject*>(AnchorName, Qt::FindDirectChildrenOnly);
    if (TFieldLink* link = FieldLinkOf(control))
        link->SetDataSource(nullptr);
    // A custom context-menu policy is set back to the default one.
    if (control->contextMenuPolicy() == Qt::CustomContextMenu)
        control->setContextMenuPolicy(Qt::DefaultContextMenu);
    if (auto* picture = qobject_cast<TCardPicture*>(control))
        picture->setAcceptDrops(false);
    if (auto* withButton = qobject_cast<TDBEditWBtn*>(control))
        withButton->SetButtonActive(false);
    if (auto* combo = qobject_cast<TDBComboBoxQx*>(control))
        combo->SetDesigning(true);
}

QObject* BehaviourAnchor(QWidget* control)
{
    // The search looks only at direct children, so an anchor belonging to a child widget is never
    // reused.
    if (auto* anchor = control->findChild<QObject*>(AnchorName, Qt::FindDirectChildrenOnly))
        return anchor;
    // The anchor is created on the first call, and later calls return it.
    auto* anchor = new QObject(control);
    anchor->setObjectName(AnchorName);
    return anchor;
}
