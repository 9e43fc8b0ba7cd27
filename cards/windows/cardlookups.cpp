/*
 * Hooks handlers on card edits that react to the user's typing. Each handler runs on textEdited,
 * which fires for user edits and not for setText. Each is owned by the edit's behaviour anchor and
 * acts only when EditedField finds the target field while the edit's record is in edit state. A
 * typed postcode fills the place field, a typed place fills the zip field, and a typed price fills
 * its euro twin. ChoosePlace shows a frameless popup list when a postcode has several places.
 */
#include "cards/windows/cardlookups.h"

#include "cards/eurotwin.h"
#include "cards/placelookup.h"
#include "cards/windows/cardbehaviour.h"
#include "cards/windows/dbedits.h"
#include "cards/windows/fieldlink.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "data/postcodes.h"
#include "documents/currency.h"

#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The popup's height is estimated at 14 pixels per row plus 5, so 3 places give 47 pixels; its
// width is the edit's width, but at least 100 pixels.
constexpr int RowHeight = 14;
constexpr int MinimumListWidth = 100;

// The field of the edit's record, when the edit is bound and its record is being edited.
TField* EditedField(TBlDBEdit* edit, const QString& name)
{
    TFieldLink* link = FieldLinkOf(edit);
    if (!link || !link->Editing())
        return nullptr;
    return link->DataSet()->FindField(name);
}

} // namespace

QString ChoosePlace(QWidget* edit, const QStringList& places)
{
    QDialog popup(edit, Qt::Popup | Qt::FramelessWindowHint);
    auto* list = new QListWidget(&popup);
    list->addItems(places);
    list->setCurrentRow(0);
    auto* layout = new QVBoxLayout(&popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    QObject::connect(list, &QListWidget::itemActivated, &popup, &QDialog::accept);
    const int height = RowHeight * int(places.size()) + 5;
    const int width = std::max(edit->width(), MinimumListWidth);
    QPoint topLeft = edit->mapToGlobal(QPoint(-2, edit->height() - 2));
    const QScreen* screen = edit->screen();
    // If the list would run past the bottom of the screen's available area, it is placed above the
    // edit instead.
    if (screen && topLeft.y() + height > screen->availableGeometry().bottom())
        topLeft = edit->mapToGlobal(QPoint(-2, -height - 2));
    popup.setGeometry(QRect(topLeft, QSize(width, height)));
    list->setFocus();
    // A cancelled popup, or one with no current item, returns an empty string, which callers treat
    // as no choice.
    if (popup.exec() != QDialog::Accepted || !list->currentItem())
        return QString();
    return list->currentItem()->text();
}

void AttachPostcodeLookup(TBlDBEdit* edit, QSqlDatabase db, const QString& placeField, const QString& table)
{
    // The lambda captures the edit, the connection, the field name and the table by value. Its
    // context is the anchor, so DetachControlBehaviour ends the connection.
    QObject::connect(edit, &QLineEdit::textEdited, BehaviourAnchor(edit), [=](const QString& text) {
        TField* place = EditedField(edit, placeField);
        if (!place)
            return;
        const QStringList places = PlacesOfPostcode(db, text, table);
        if (places.isEmpty())
            return;
        // A single matching place is set directly, without the popup.
        const QString chosen = places.size() == 1 ? places.first() : ChoosePlace(edit, places);
        if (!chosen.isEmpty())
            place->SetValue(chosen);
    });
}

void AttachPlaceLookup(TBlDBEdit* edit, QSqlDatabase db, const QString& zipField, const QString& table)
{
    QObject::connect(edit, &QLineEdit::textEdited, BehaviourAnchor(edit), [=](const QString& text) {
        TField* zip = EditedField(edit, zipField);
        if (!zip)
            return;
        // The current zip value is passed along too, and an empty result leaves the zip field
        // unchanged.
        const QString code = ZipForTypedPlace(db, text, zip->AsString(), table);
        if (!code.isEmpty())
            zip->SetValue(code);
    });
}

void AttachEuroTwin(TBlDBEdit* edit, int kind, const QString& dataFolder, const QString& currencyField)
{
    // The twin's name is worked out once, when the lookup is attached. An edit without a twin gets
    // no handler at all.
    const QString twinName = EuroTwinField(edit->FieldName(), kind);
    if (twinName.isEmpty())
        return;
    QObject::connect(edit, &QLineEdit::textEdited, BehaviourAnchor(edit), [=](const QString& text) {
        TField* twin = EditedField(edit, twinName);
        if (!twin)
            return;
        const TField* currency = twin->DataSet()->FindField(currencyField);
        // A CurrencyBook is built for each typed change. If the currency field is missing, an
        // empty currency string is passed on.
        const CurrencyBook book(dataFolder);
        twin->SetValue(EuroTwinValue(book, currency ? currency->AsString() : QString(), kind, text));
    });
}
