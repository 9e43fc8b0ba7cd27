/*
 * Builds and runs the dialog that makes a new selection or changes an existing one. The
 * constructor fills in default icon and condition callbacks, reads the stored selection in change
 * mode, and lays out the widgets; the conditions widgets exist only for a dynamic selection.
 * ChooseIcon and EditConditions keep the shown icon and filter in m_icon and m_filter, and redraw
 * them through ShowIcon and ShowConditions. OK runs Confirm, which calls Change in change mode and
 * Create otherwise, and accepts only when that returns true, so a refused OK leaves the dialog
 * open with what was entered.
 */
#include "selections/windows/newselection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "selections/filterstring.h"
#include "selections/selectionicon.h"
#include "selections/selectionrules.h"
#include "selections/selections.h"
#include "selections/windows/iconchooser.h"
#include "selections/windows/searchform.h"

namespace {

// Auto-default is off so that a focused button never takes Enter from OK, which the constructor
// makes the default.
QPushButton* Button(const char* name, const QString& caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

TdlNewSelection::TdlNewSelection(const TNewSelectionSetup& setup, QWidget* parent)
    : QDialog(parent),
      m_setup(setup)
{
    setObjectName(QStringLiteral("dlNewSelection"));
    // A default editor is made only when the caller gave none; it captures this and reads the
    // condition fields when called.
    if (!m_setup.editConditions) {
        m_setup.editConditions = [this](QWidget* owner, const QString& name, const QString& filter) {
            return EditSelectionConditions(owner, name, filter, m_setup.selections.ConditionFields());
        };
    }
    if (!m_setup.chooseIcon) {
        const QString folder = m_setup.programFolder;
        m_setup.chooseIcon = [folder](QWidget* owner) { return ChooseSelectionIcon(owner, folder); };
    }
    // Find runs only in change mode. When it finds nothing, the dialog looks like a new one, but
    // IsChangeMode stays true, so OK goes to Change, which rejects.
    const std::optional<TSelectionInfo> existing =
        IsChangeMode() ? m_setup.selections.Find(m_setup.number) : std::nullopt;
    if (existing) {
        // The stored kind overrides setup.dynamic before the layout below reads it. m_storedFilter
        // keeps the stored conditions so Change can tell whether they were edited.
        m_setup.dynamic = existing->dynamic;
        m_filter = m_storedFilter = existing->filter;
        m_icon = existing->icon;
    }
    setWindowTitle(Translate(IsChangeMode() ? NL("Selectie wijzigen") : NL("Nieuwe selectie")));

    auto* layout = new QVBoxLayout(this);
    m_explanation = new QLabel(Translate(m_setup.dynamic
                                             ? NL("Aan dynamische selectie worden items automatisch toegevoegd als ze aan door u bepaalde voorwaarden voldoen")
                                             : NL("In een statische selectie moet u zelf items toevoegen of verwijderen")),
                               this);
    m_explanation->setObjectName(QStringLiteral("labUitleg"));
    m_explanation->setWordWrap(true);
    layout->addWidget(m_explanation);

    auto* grid = new QGridLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("edSelNaam"));
    m_name->setPlaceholderText(Translate(NL("[Kies naam]")));
    m_name->setMaxLength(60);
    if (existing) {
        m_name->setText(SelectionDisplayName(*existing));
        m_name->setReadOnly(true);
    }
    grid->addWidget(m_name, 0, 0, 1, 2);
    m_iconImage = new QLabel(this);
    m_iconImage->setObjectName(QStringLiteral("imaSelIcoon"));
    m_iconImage->setFixedSize(kSelectionIconSize, kSelectionIconSize);
    m_iconImage->setStyleSheet(QStringLiteral("background: rgb(128,128,128);"));
    grid->addWidget(m_iconImage, 1, 0);
    m_iconButton = Button("btnIcoon", Translate(NL("Icoon kiezen")), this);
    grid->addWidget(m_iconButton, 1, 1);
    layout->addLayout(grid);

    if (m_setup.dynamic) {
        m_conditions = new QLabel(this);
        m_conditions->setObjectName(QStringLiteral("labDynaVoorw"));
        m_conditions->setWordWrap(true);
        m_conditions->setFrameShape(QFrame::StyledPanel);
        m_conditions->setMinimumHeight(60);
        m_conditions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addWidget(m_conditions);
        m_conditionsButton = Button("btnWijzigen", Translate(NL("Wijzigen")), this);
        layout->addWidget(m_conditionsButton, 0, Qt::AlignLeft);
        connect(m_conditionsButton, &QPushButton::clicked, this, &TdlNewSelection::EditConditions);
        ShowConditions();
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = Button("btnOK", Translate(NL("OK")), this);
    m_ok->setDefault(true);
    m_cancel = Button("btnCancel", Translate(NL("Annuleren")), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    connect(m_iconButton, &QPushButton::clicked, this, &TdlNewSelection::ChooseIcon);
    connect(m_ok, &QPushButton::clicked, this, &TdlNewSelection::Confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // This runs after m_iconImage exists. It shows the stored icon in change mode and an empty
    // grey square for a new selection.
    ShowIcon(m_icon);
    setMinimumWidth(360);
}

void TdlNewSelection::ShowIcon(const QByteArray& icon)
{
    QImage shown;
    // Empty or unreadable bytes leave shown null and clear the pixmap, so the grey background
    // shows through.
    if (!icon.isEmpty())
        shown.loadFromData(icon);
    m_iconImage->setPixmap(shown.isNull() ? QPixmap() : QPixmap::fromImage(shown));
}

void TdlNewSelection::ShowConditions()
{
    if (!m_conditions)
        return;
    const TSearchConditions conditions = ParseFilterString(m_filter, m_setup.selections.ConditionFields());
    m_conditions->setText(ConditionsSummary(conditions, m_setup.selections.ConditionFields()).join(QLatin1Char('\n')));
}

void TdlNewSelection::ChooseIcon()
{
    const QByteArray icon = m_setup.chooseIcon(this);
    // Empty bytes mean the chooser was cancelled, so the previous icon and m_iconChosen stay as
    // they were.
    if (icon.isEmpty())
        return;
    m_icon = icon;
    m_iconChosen = true;
    ShowIcon(m_icon);
}

void TdlNewSelection::EditConditions()
{
    // The editor hands back the given filter when cancelled, so cancelling leaves m_filter
    // unchanged.
    m_filter = m_setup.editConditions(this, m_name->text().trimmed(), m_filter);
    ShowConditions();
}

void TdlNewSelection::Confirm()
{
    if (IsChangeMode() ? Change() : Create())
        accept();
}

bool TdlNewSelection::Create()
{
    const QList<TSelectionInfo> existing = m_setup.selections.List();
    // Conditions count only when the filter parses to at least one row. The refusal check also
    // gets the existing selections, the untrimmed name, the kind and whether an icon was chosen
    // here.
    const bool hasConditions = ParseFilterString(m_filter, m_setup.selections.ConditionFields()).HasRows();
    const QString refusal = NewSelectionDialogRefusal(existing, m_name->text(), m_setup.dynamic, hasConditions, m_iconChosen);
    if (!refusal.isEmpty()) {
        ShowNotice(refusal, false);
        return false;
    }
    QString error;
    // A static selection is stored with an empty filter. A returned number of 0 means failure: the
    // error Create filled in is shown, or the store's LastError when it filled in none.
    m_number = m_setup.selections.Create(m_name->text().trimmed(), m_icon, m_setup.dynamic ? m_filter : QString(),
                                         m_setup.dynamic, &error);
    if (m_number == 0) {
        ShowNotice(error.isEmpty() ? m_setup.selections.LastError() : error, false);
        return false;
    }
    return true;
}

bool TdlNewSelection::Change()
{
    // The selection may have gone since the dialog opened. reject closes the dialog, and false
    // stops Confirm from accepting it as well.
    if (!m_setup.selections.Find(m_setup.number)) {
        reject();
        return false;
    }
    // Conditions count as changed only for a dynamic selection whose filter text differs from the
    // stored one, so a static selection never sends a filter.
    const bool conditionsChanged = m_setup.dynamic && m_filter != m_storedFilter;
    if (conditionsChanged && !ParseFilterString(m_filter, m_setup.selections.ConditionFields()).HasRows()) {
        ShowNotice(NL("Selectievoorwaarden zijn niet gedefinieerd!"));
        return false;
    }
    // Any answer other than 1 rejects the whole dialog, which drops a newly chosen icon too.
    if (conditionsChanged
        && Ask(NL("U wilt selectievoorwaarden wijzigen. Alle records die niet aan door u gestelde voorwaarden voldoen worden uit deze selectie verwijderd! Doorgaan?"))
               != 1) {
        reject();
        return false;
    }
    // The icon goes along only when one was chosen in this dialog, otherwise as empty bytes. The
    // filter goes along only when the conditions changed, otherwise as a null pointer.
    if (!ChangeSelection(m_setup.selections, m_setup.number, m_iconChosen ? m_icon : QByteArray(),
                         conditionsChanged ? &m_filter : nullptr)) {
        ShowNotice(m_setup.selections.LastError(), false);
        return false;
    }
    m_number = m_setup.number;
    return true;
}
