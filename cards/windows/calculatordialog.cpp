/*
 * Provides a key-pad dialog over TCalculator and RunCalculator, which opens it under a field's
 * edit. Each button click and each mapped key goes through Press, which feeds the calculator,
 * refreshes the read-only display, emits valueShown and shows the calculator's error if it has
 * one. No button and not the display takes focus, so keyPressEvent sees every key. RunCalculator
 * first puts the record in edit state and mirrors each shown value into the edit and its field. It
 * then posts on OK or cancels the edit otherwise.
 */
#include "cards/windows/calculatordialog.h"

#include "cards/windows/dbedits.h"
#include "cards/windows/fieldlink.h"
#include "data/engine/datasource.h"
#include "data/engine/field.h"
#include "foundation/messages.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The key pad, row by row.
const char* const KeyRows[4][5] = {
    {"7", "8", "9", "/", "<"},
    {"4", "5", "6", "*", nullptr},
    {"1", "2", "3", "-", nullptr},
    {"0", ".", "=", "+", nullptr},
};

// An edit wider than this many pixels stretches the dialog to its own width; a narrower one leaves
// the dialog at its natural size.
constexpr int WideEdit = 107;

} // namespace

TCalculatorDialog::TCalculatorDialog(const QString& start, int decimals, QWidget* parent)
    : QDialog(parent), m_calculator(decimals), m_display(new QLineEdit(this))
{
    setWindowTitle(Translate(NL("Calculator")));
    m_calculator.Start(start);
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    m_display->setFocusPolicy(Qt::NoFocus);
    m_display->setText(m_calculator.Display());

    auto* pad = new QGridLayout;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 5; ++column) {
            const char* caption = KeyRows[row][column];
            // Null entries leave grid cells empty: only the top row has a fifth key, "<".
            if (!caption)
                continue;
            auto* key = new QPushButton(QString::fromLatin1(caption), this);
            key->setFocusPolicy(Qt::NoFocus);
            // With auto-default off, no key becomes the dialog's default button, so Enter reaches
            // keyPressEvent and acts as "=".
            key->setAutoDefault(false);
            // The caption itself is the key string passed to Press, and Key() finds buttons by
            // that same caption.
            connect(key, &QPushButton::clicked, this, [this, key] { Press(key->text()); });
            pad->addWidget(key, row, column);
            m_keys.append(key);
        }
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Translate(NL("OK")), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(Translate(NL("Annuleren")), QDialogButtonBox::RejectRole);
    for (QPushButton* button : {ok, cancel}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_display);
    layout->addLayout(pad);
    layout->addWidget(buttons);
}

QString TCalculatorDialog::Value() const
{
    // Returns the last shown display text, not a fresh result from the calculator.
    return m_display->text();
}

QPushButton* TCalculatorDialog::Key(const QString& caption) const
{
    for (QPushButton* key : m_keys) {
        if (key->text() == caption)
            return key;
    }
    return nullptr;
}

void TCalculatorDialog::Press(const QString& key)
{
    m_calculator.Press(key);
    m_display->setText(m_calculator.Display());
    // The signal is emitted on every press, including a press that ends in an error.
    Q_EMIT valueShown(m_display->text());
    if (m_calculator.HasError())
        ShowNotice(m_calculator.Error());
}

void TCalculatorDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Press(QStringLiteral("=")); return;
    case Qt::Key_Backspace: Press(QStringLiteral("<")); return;
    case Qt::Key_Escape: reject(); return;
    // Both keys go through QDialog's reject and accept, so exec's result tells RunCalculator which
    // one was pressed.
    case Qt::Key_Space: accept(); return;
    default: break;
    }
    QString text = event->text();
    // A typed decimal comma is turned into "." so that it reaches the "." key.
    if (text == QLatin1String(","))
        text = QStringLiteral(".");
    // Only characters that match a button's caption are pressed; any other key gets QDialog's
    // usual handling.
    if (Key(text)) {
        Press(text);
        return;
    }
    QDialog::keyPressEvent(event);
}

void RunCalculator(TDBEditWBtn& edit)
{
    TFieldLink* link = FieldLinkOf(&edit);
    TField* field = link ? link->Field() : nullptr;
    // Nothing happens for an unbound edit or for a field that cannot be modified.
    if (!field || !link->CanModify())
        return;
    edit.setFocus();
    TDataSet* dataSet = link->DataSet();
    // The dialog opens only if the dataset can settle into browse mode and the data source then
    // enters edit state.
    if (!dataSet->CheckBrowseMode() || !link->DataSource()->Edit())
        return;
    if (edit.text().trimmed().isEmpty())
        edit.setText(QStringLiteral("0"));
    // Integer, small-integer and auto-increment fields get 0 decimals; every other type gets 2.
    const bool integer = field->DataType() == ftInteger || field->DataType() == ftSmallint
                      || field->DataType() == ftAutoInc;
    TCalculatorDialog dialog(edit.text(), integer ? 0 : 2, &edit);
    dialog.adjustSize();
    if (edit.width() > WideEdit)
        dialog.resize(edit.width(), dialog.height());
    // The dialog is placed just under the edit's lower edge, 2 pixels to its left.
    dialog.move(edit.mapToGlobal(QPoint(-2, edit.height() - 1)));
    // Each shown value is written into the field at once, so the record already holds it before
    // OK. Cancelling therefore relies on CancelEdit.
    QObject::connect(&dialog, &TCalculatorDialog::valueShown, &edit, [&edit, link](const QString& value) {
        edit.setText(value);
        link->Modify(value);
    });
    if (dialog.exec() == QDialog::Accepted) {
        edit.setText(dialog.Value());
        // Post runs only when Modify succeeds. A failed post shows the dataset's last error.
        if (link->Modify(dialog.Value()) && !dataSet->Post())
            ShowNotice(dataSet->LastError(), false);
    } else {
        link->CancelEdit();
    }
}
