/*
 * Builds the new-field dialog: a name edit, an icon list of the module's new-field choices that
 * each carry their code under kCodeRole, a size spin box, and OK and Cancel. Each change of the
 * name or the current type reruns UpdateOk. Choosing a type also sets the size box from that
 * choice's size-box state. accept repeats OK's rule and, outside size-change mode, asks the
 * optional nameCheck before closing. SetSizeChangeMode reuses the same widgets with the name and
 * type locked, and SizeChangeMode reads that state back from the name edit.
 */
#include "cards/windows/addnewfield.h"

#include "cards/imagelist.h"
#include "data/fieldkinds.h"
#include "foundation/widgets/bledit.h"
#include "foundation/translate.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The item data role that holds a choice's code. Qt::UserRole + 1 keeps it clear of Qt's own
// roles.
constexpr int kCodeRole = Qt::UserRole + 1;

} // namespace

TdlAddNewField::TdlAddNewField(int module, QWidget* parent) : TfrmDefaultDialog(parent)
{
    setObjectName(QStringLiteral("dlAddNewField"));
    setWindowTitle(NL("Nieuw veld"));

    auto* nameLabel = new QLabel(NL("Veldnaam"), this);
    m_name = new TBlEdit(this);
    m_name->setObjectName(QStringLiteral("EditName"));
    m_name->setToolTip(NL("Naam voor een nieuw veld"));
    m_name->setMaxLength(64);
    nameLabel->setBuddy(m_name);

    auto* typeLabel = new QLabel(NL("Veldtype"), this);
    m_types = new QListWidget(this);
    m_types->setObjectName(QStringLiteral("ListTypes"));
    m_types->setIconSize(QSize(16, 16));
    m_types->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const NewFieldChoice& choice : NewFieldChoices(module)) {
        auto* item = new QListWidgetItem(SmallImage(choice.code), choice.text, m_types);
        item->setData(kCodeRole, choice.code);
    }
    // With no current row, Code() is 0, so OK stays disabled until the user picks a type.
    m_types->setCurrentRow(-1);
    typeLabel->setBuddy(m_types);

    auto* sizeLabel = new QLabel(NL("Veldgrootte"), this);
    m_size = new QSpinBox(this);
    m_size->setObjectName(QStringLiteral("SpinSize"));
    // Sizes run from 1 to 255. The value 30 holds only until a chosen type sets its own size.
    m_size->setRange(1, 255);
    m_size->setValue(30);
    sizeLabel->setBuddy(m_size);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(NL("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(NL("Annuleren"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlAddNewField::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TdlAddNewField::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(typeLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(m_types, 1, 1);
    grid->addWidget(sizeLabel, 2, 0);
    grid->addWidget(m_size, 2, 1, Qt::AlignLeft);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    setTabOrder(m_name, m_types);
    setTabOrder(m_types, m_size);
    setTabOrder(m_size, m_ok);
    setTabOrder(m_ok, m_cancel);

    // These handlers are connected only after the list has been filled and its row cleared, so
    // building the dialog fires none of them; the UpdateOk call below sets the first state
    // instead.
    connect(m_name, &QLineEdit::textChanged, this, &TdlAddNewField::UpdateOk);
    connect(m_types, &QListWidget::currentRowChanged, this, &TdlAddNewField::OnTypeChosen);
    // A double click on a type is the same as choosing it and pressing OK.
    connect(m_types, &QListWidget::itemDoubleClicked, this, [this] {
        // With an empty name, OK is disabled, so a double-click only makes the type current.
        if (m_ok->isEnabled())
            accept();
    });
    UpdateOk();
    resize(340, 420);
}

// The name edit is disabled before row 0 is made current, so the OnTypeChosen that the row change
// triggers already sees size-change mode and leaves the size box alone. Row 0 still makes Code()
// non-zero, so OK can be enabled.
void TdlAddNewField::SetSizeChangeMode(const QString& shownName, int currentSize)
{
    m_name->setText(shownName);
    m_name->setEnabled(false);
    m_types->setCurrentRow(0);
    m_types->setEnabled(false);
    m_size->setEnabled(true);
    m_size->setValue(currentSize);
    m_size->setFocus();
    UpdateOk();
}

bool TdlAddNewField::SizeChangeMode() const
{
    // Size-change mode is inferred only from the name edit being disabled, so nothing else may
    // disable that edit.
    return !m_name->isEnabled();
}

QString TdlAddNewField::FieldName() const
{
    return m_name->text().trimmed();
}

int TdlAddNewField::Code() const
{
    const QListWidgetItem* item = m_types->currentItem();
    // Returns 0 when no row is current; otherwise it returns the code stored on the item under
    // kCodeRole.
    return item && m_types->currentRow() >= 0 ? item->data(kCodeRole).toInt() : 0;
}

int TdlAddNewField::FieldSize() const
{
    return m_size->value();
}

void TdlAddNewField::OnTypeChosen()
{
    // In size-change mode the size box keeps the value that SetSizeChangeMode gave it. Otherwise,
    // Enabled sets the choice's size and leaves the box editable, Fixed sets that size and locks
    // it, and Disabled locks the box at whatever value it holds.
    if (!SizeChangeMode() && Code() != 0) {
        const NewFieldChoice choice = NewFieldChoiceOfCode(Code());
        switch (choice.sizeBox) {
        case SizeBoxState::Enabled:
            m_size->setEnabled(true);
            m_size->setValue(choice.size);
            break;
        case SizeBoxState::Fixed:
            m_size->setValue(choice.size);
            m_size->setEnabled(false);
            break;
        case SizeBoxState::Disabled:
            m_size->setEnabled(false);
            break;
        }
    }
    UpdateOk();
}

void TdlAddNewField::UpdateOk()
{
    // For example, a name of only spaces trims to empty, so OK stays disabled even with a type
    // chosen.
    m_ok->setEnabled(!FieldName().isEmpty() && Code() != 0);
}

void TdlAddNewField::accept()
{
    // accept is a public slot and is also called by the double-click handler, so it checks OK's
    // enabled rule again itself.
    if (!m_ok->isEnabled())
        return;
    // The check gets the kind of the chosen code, not the code itself. On a refusal the name is
    // selected so the user can type over it. Without a nameCheck, or in size-change mode, the
    // dialog closes at once.
    if (!SizeChangeMode() && nameCheck && !nameCheck(FieldName(), NewFieldChoiceOfCode(Code()).kind)) {
        m_name->setFocus();
        m_name->selectAll();
        return;
    }
    TfrmDefaultDialog::accept();
}
