/*
 * A combo box bound to one field through a TFieldLink. Its entries come from a list file, or from
 * the currency book for the currency kind. Choosing or typing writes to the field with Modify,
 * while ShowField, LoadList and the other programmatic changes set m_showing so the signals they
 * cause do not write back. In free-text mode each typed character is cased by m_caseMode and,
 * while the link is editing, completed from the list. Leaving the box adds new text to the list
 * and its file, and Delete in the open list removes an entry.
 */
#include "cards/windows/dbcomboboxqx.h"

#include "cards/listfield.h"
#include "cards/windows/fieldlink.h"
#include "data/engine/field.h"
#include "data/fielddefs.h"
#include "documents/currency.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

namespace {

constexpr int KindCurrency = 14;

QString CasedCharacter(const QString& typed, const QString& before, int caseMode)
{
    switch (caseMode) {
    case 1:
        // Mode 1 capitalises the first character and every character after a space; for example,
        // typing j after "van " gives J. Mode 2 lowercases, mode 3 uppercases, and any other mode
        // leaves the character as typed.
        return before.isEmpty() || before.endsWith(QLatin1Char(' ')) ? typed.toUpper() : typed;
    case 2: return typed.toLower();
    case 3: return typed.toUpper();
    default: return typed;
    }
}

} // namespace

TDBComboBoxQx::TDBComboBoxQx(int kind, QWidget* parent) : QComboBox(parent), m_kind(kind)
{
    // Every kind except 1013 starts in free-text mode. The list view is filtered for Delete.
    // activated writes the chosen text unless the change is programmatic.
    SetFreeText(kind != 1013);
    setInsertPolicy(QComboBox::NoInsert);
    view()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this] {
        if (m_link && !m_showing)
            m_link->Modify(currentText());
    });
}

void TDBComboBoxQx::SetFreeText(bool on)
{
    // Returns early when the mode already matches, so the textEdited connection is made once per
    // line edit.
    if (on == isEditable())
        return;
    setEditable(on);
    if (on) {
        // Completion is the card's own rule (first entry in list order).
        setCompleter(nullptr);
        connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
            if (m_link && !m_showing)
                m_link->Modify(text);
        });
    }
}

TFieldLink* TDBComboBoxQx::Bind(TDataSource* source, const QString& fieldName)
{
    // The link is created once and reused by later binds. Its callback shows each field value the
    // link delivers.
    if (!m_link)
        m_link = new TFieldLink(this, [this](TField* field) { ShowField(field); });
    m_link->SetFieldName(fieldName);
    m_link->SetDataSource(source);
    return m_link;
}

void TDBComboBoxQx::ShowField(TField* field)
{
    // m_showing stays true for the whole body and is restored on return, so setEditText and
    // setCurrentIndex do not write back. In list mode, a value that is not an entry gives index
    // -1, an empty box. Matching ignores case.
    QScopedValueRollback<bool> guard(m_showing, true);
    const QString value = field ? field->AsString() : QString();
    m_typed = false;
    if (isEditable()) {
        setEditText(value);
    } else {
        const int row = findText(value, Qt::MatchFixedString);
        setCurrentIndex(row);
    }
}

void TDBComboBoxQx::SetListFile(const QString& file)
{
    m_listFile = file;
    LoadList();
}

void TDBComboBoxQx::LoadList()
{
    QScopedValueRollback<bool> guard(m_showing, true);
    // The shown text survives the reload. In list mode, a text that is no longer an entry leaves
    // the box empty.
    const QString shown = currentText();
    clear();
    addItems(m_kind == KindCurrency ? CurrencyChoices(CurrencyBook(DataFolder())) : ListFieldEntries(m_listFile));
    if (isEditable())
        setEditText(shown);
    else
        setCurrentIndex(findText(shown, Qt::MatchFixedString));
}

QStringList TDBComboBoxQx::Entries() const
{
    QStringList entries;
    for (int i = 0; i < count(); ++i)
        entries.append(itemText(i));
    return entries;
}

void TDBComboBoxQx::showPopup()
{
    // The currency list is reloaded on every opening, so changes to the currency book appear.
    if (m_kind == KindCurrency)
        LoadList();
    QComboBox::showPopup();
}

void TDBComboBoxQx::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    // Only printable keys, with no modifier other than Shift, in free-text mode and outside
    // design, are recased. Everything else goes straight to QComboBox. Casing looks at the text
    // before the selection start, or before the cursor when nothing is selected.
    if (m_designing || !isEditable() || !printable || (event->modifiers() & ~Qt::ShiftModifier)) {
        QComboBox::keyPressEvent(event);
        return;
    }
    QLineEdit* edit = lineEdit();
    const QString cased = CasedCharacter(text, edit->text().left(edit->selectionStart() >= 0 ? edit->selectionStart() : edit->cursorPosition()), m_caseMode);
    QKeyEvent casedEvent(event->type(), event->key(), event->modifiers(), cased, event->isAutoRepeat(), event->count());
    QComboBox::keyPressEvent(&casedEvent);
    m_typed = true;
    if (m_link && m_link->Editing())
        Complete();
}

void TDBComboBoxQx::Complete()
{
    QLineEdit* edit = lineEdit();
    // Only at the end of the text, where the completed tail can be selected.
    if (edit->cursorPosition() != edit->text().size())
        return;
    const QString typed = edit->text();
    const QString completed = CompleteFromList(Entries(), typed, m_caseMode);
    if (completed.isEmpty())
        return;
    edit->setText(completed);
    // The completed tail is selected backwards from the end, so the next key replaces it. For
    // example, typing Ams completed to Amsterdam selects from position 9 back to 3.
    edit->setSelection(completed.size(), typed.size() - completed.size());
    m_link->Modify(completed);
}

bool TDBComboBoxQx::RememberText()
{
    const QString text = currentText().trimmed();
    // Returns true when there is nothing to remember: while designing, for the currency kind, in
    // list mode, for empty text, or for text already listed (case ignored). New text joins the box
    // at once. With a list file it is also appended there, and a failed append is reported and
    // returns false while the entry stays in the box.
    if (m_designing || m_kind == KindCurrency || !isEditable() || text.isEmpty()
        || findText(text, Qt::MatchFixedString) >= 0)
        return true;
    {
        QScopedValueRollback<bool> guard(m_showing, true);
        addItem(text);
    }
    if (m_listFile.isEmpty() || AppendListValue(m_listFile, text))
        return true;
    ShowNotice(FillPlaceholders(Translate(NL("De lijst %s kan niet bewaard worden")), {m_listFile}), false);
    return false;
}

void TDBComboBoxQx::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Dropping the own list down is no leaving.
    if (event->reason() != Qt::PopupFocusReason && !view()->isVisible())
        RememberText();
}

void TDBComboBoxQx::RemoveEntry(int row)
{
    const QString entry = itemText(row);
    // The file is changed first. If that fails, the entry stays in the box.
    if (!m_listFile.isEmpty() && !RemoveListValue(m_listFile, entry)) {
        ShowNotice(FillPlaceholders(Translate(NL("De lijst %s kan niet bewaard worden")), {m_listFile}), false);
        return;
    }
    if (m_listFile.isEmpty()) {
        QScopedValueRollback<bool> guard(m_showing, true);
        removeItem(row);
    } else {
        // The file decides what remains (its first line, the default, stays).
        LoadList();
    }
}

bool TDBComboBoxQx::eventFilter(QObject* watched, QEvent* event)
{
    // Delete in the open list removes the current entry only in free-text mode and not for the
    // currency kind. The event is then consumed, so the view does not handle it.
    if (watched == view() && event->type() == QEvent::KeyPress && !m_designing
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && isEditable()
        && m_kind != KindCurrency && view()->currentIndex().isValid()) {
        RemoveEntry(view()->currentIndex().row());
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}
