/*
 * Base dialog that, each time the program shows it, translates its texts when needed and restores
 * its stored position and size, and each time the program hides it, writes them back. showEvent
 * translates first and then calls RestorePlacement, which sets m_placed. hideEvent saves only once
 * that flag is set, so a dialog hidden before it was ever placed writes no entry. Both directions
 * use ComponentName as the key in the data folder's "screen.ini".
 */
#include "foundation/widgets/defaultdialog.h"

#include <QDialogButtonBox>
#include <QHideEvent>
#include <QLayout>
#include <QPushButton>
#include <QShowEvent>

#include "foundation/homefolder.h"
#include "foundation/pairfile.h"
#include "foundation/translate.h"
#include "foundation/widgets/translatewindow.h"

namespace {

QString ScreenIni()
{
    return DataFolder() + QStringLiteral("screen.ini");
}

}  // namespace

TfrmDefaultDialog::TfrmDefaultDialog(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
}

QString TfrmDefaultDialog::ComponentName() const
{
    const QString name = objectName();
    return name.isEmpty() ? QString::fromLatin1(metaObject()->className()) : name;
}

bool TfrmDefaultDialog::IsSizeable() const
{
    if (layout() && layout()->sizeConstraint() == QLayout::SetFixedSize)
        return false;
    return minimumSize() != maximumSize();
}

void TfrmDefaultDialog::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example on restoring from
    // minimised, so only a show by the program translates and places again.
    if (!event->spontaneous()) {
        // When the language index is 1 both now and at the last translation, the texts are already
        // right and TranslateWindow is skipped.
        if (LanguageIndex() != 1 || m_shownLanguage != 1) {
            TranslateWindow(this);
            m_shownLanguage = LanguageIndex();
        }
        RestorePlacement();
    }
    QDialog::showEvent(event);
}

void TfrmDefaultDialog::hideEvent(QHideEvent* event)
{
    // accept(), reject() and the close box all hide the dialog; minimising does not count.
    if (!event->spontaneous() && m_placed)
        SavePlacement();
    QDialog::hideEvent(event);
}

void TfrmDefaultDialog::RestorePlacement()
{
    const WindowPlacement placement = LoadWindowPlacement(ComponentName(), ScreenIni());
    if (placement.found && IsSizeable())
        resize(placement.width, placement.height);
    move(placement.left, placement.top);
    m_placed = true;
}

void TfrmDefaultDialog::SavePlacement() const
{
    SaveWindowPlacement(x(), y(), width(), height(), QString(), ComponentName(), ScreenIni());
}

QDialogButtonBox* OkCancelButtons(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Translate(NL("OK")));
    buttons->button(QDialogButtonBox::Cancel)->setText(Translate(NL("Annuleren")));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
