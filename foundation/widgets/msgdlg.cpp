/*
 * Widget presenter for the foundation's messages. ShowMessageWindow turns a MessageRequest into a
 * TmyMsgDlg, optionally adds the edit box, a combo of choices and the check box, runs the dialog
 * modally and copies the answer, text and check state back. TmyMsgDlg builds a label above a
 * button row; ShowEditBox and ShowCheckBox insert their widgets between the two by layout index,
 * so the edit box must be added before the check box. The first button and Enter check the text
 * against the forbidden names before the dialog accepts.
 */
#include "foundation/widgets/msgdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/askchoice.h"
#include "foundation/widgets/bledit.h"
#include "foundation/textutil.h"

namespace {

QWidget* DialogParent()
{
    // A modal dialog that is already open takes precedence over the active window, so the message
    // stacks on top of it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// The edit box becomes the typing part of a list of the names, in its place; the text stays as
// it was until a name is picked.
void OfferChoices(TmyMsgDlg& dialog, const QStringList& choices)
{
    QLineEdit* edit = dialog.EditBox();
    auto* layout = static_cast<QVBoxLayout*>(dialog.layout());
    const int at = layout->indexOf(edit);
    const QString text = edit->text();
    auto* list = new QComboBox(&dialog);
    list->setObjectName(QStringLiteral("cbChoices"));
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(choices);
    layout->removeWidget(edit);
    // The edit moves into the combo box instead of being replaced, so m_edit, its event filter and
    // EditText keep working inside the combo.
    list->setLineEdit(edit);
    // No item is selected, and the saved text is written back over whatever the combo put into the
    // edit.
    list->setCurrentIndex(-1);
    edit->setText(text);
    edit->selectAll();
    layout->insertWidget(at, list);
    edit->setFocus();
}

MessageAnswer ShowMessageWindow(const MessageRequest& request)
{
    const QString first = request.buttons.value(0);
    const QString second = request.buttons.value(1);
    TmyMsgDlg dialog(request.text, first, second, DialogParent());
    if (request.asksText) {
        dialog.setWindowTitle(request.text);
        dialog.ShowEditBox(request.initialText, request.forbiddenNames, request.numbersOnly);
        if (const QStringList choices = OfferedChoices(request); !choices.isEmpty())
            OfferChoices(dialog, choices);
        if (!request.checkCaption.isEmpty())
            dialog.ShowCheckBox(request.checkCaption, request.checked);
    }
    dialog.exec();
    MessageAnswer answer;
    answer.result = dialog.Answer();
    answer.text = dialog.EditText();
    // Without a check box, the request's own value passes through rather than false.
    answer.checked = request.checkCaption.isEmpty() ? request.checked : dialog.Checked();
    return answer;
}

}  // namespace

TmyMsgDlg::TmyMsgDlg(const QString& text, const QString& firstCaption,
                     const QString& secondCaption, QWidget* parent)
    : QDialog(parent), m_prompt(text)
{
    setWindowTitle(QApplication::applicationDisplayName());

    m_text = new QLabel(text, this);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setMinimumWidth(280);

    m_first = new QPushButton(firstCaption, this);
    m_first->setDefault(true);
    connect(m_first, &QPushButton::clicked, this, &TmyMsgDlg::OnFirst);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_first);
    if (!secondCaption.isEmpty()) {
        m_second = new QPushButton(secondCaption, this);
        // The second button skips OnFirst's refusal check and answers AskSecond at once.
        connect(m_second, &QPushButton::clicked, this, [this] {
            m_answer = AskSecond;
            accept();
        });
        buttons->addWidget(m_second);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    // The window follows the size of its contents, including inserted widgets and the refusal
    // text, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_first->setFocus();
}

void TmyMsgDlg::ShowEditBox(const QString& initialText, const QStringList& forbiddenNames,
                            bool numbersOnly)
{
    m_forbidden = forbiddenNames;
    auto* edit = new TBlEdit(this);
    edit->SetEnterLikeTab(false);  // Enter answers the dialog here
    edit->SetAllowOnlyNumbers(numbersOnly);
    edit->setText(initialText);
    edit->selectAll();
    edit->installEventFilter(this);
    m_edit = edit;
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Index 1 lies between the label and the button row.
    layout->insertWidget(1, m_edit);
    m_edit->setFocus();
}

void TmyMsgDlg::ShowCheckBox(const QString& caption, bool checked)
{
    m_check = new QCheckBox(caption, this);
    m_check->setChecked(checked);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Placed after the edit box when there is one, otherwise right under the label.
    layout->insertWidget(m_edit ? 2 : 1, m_check);
}

QString TmyMsgDlg::EditText() const
{
    return m_edit ? m_edit->text() : QString();
}

bool TmyMsgDlg::Checked() const
{
    return m_check && m_check->isChecked();
}

QString TmyMsgDlg::MessageText() const
{
    return m_text->text();
}

bool TmyMsgDlg::IsRefused() const
{
    return m_edit && IsRefusedName(m_edit->text(), m_forbidden);
}

void TmyMsgDlg::OnFirst()
{
    if (IsRefused()) {
        // With no forbidden names, the label stays as it is and only the focus goes back to the
        // edit.
        if (!m_forbidden.isEmpty()) {
            const QString refusal = Translate(NL("Deze naam mag niet gebruikt worden:"));
            // Built from m_prompt rather than the label's current text, so repeated refusals do
            // not stack the list.
            m_text->setText(m_prompt + QLatin1String("\n\n") + refusal + QLatin1Char('\n')
                            + m_forbidden.join(QLatin1Char('\n')));
        }
        m_edit->setFocus();
        return;
    }
    m_answer = AskFirst;
    accept();
}

bool TmyMsgDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on a forbidden name is swallowed with a notice, so the default first button is not
        // triggered; every other key passes on.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)
            && IsForbiddenName(m_edit->text(), m_forbidden)) {
            ShowNotice(NL("Lijst met zelfde naam bestaat al"), true, NL("OK"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InstallMessageWindows()
{
    SetMessagePresenter(ShowMessageWindow);
}
