/*
 * Edits an e-mail template: a subject line and a plain-text body into which placeholders of the
 * form %%name%% are inserted from menus. The three menus are built once by the constructor and
 * handed to the main window. The contact-field submenu is rebuilt by ShowDesigner, and the delete
 * submenu is rebuilt there and again each time popRap opens. m_changed tracks unsaved edits;
 * SetContent raises m_loading so that loading text never counts as an edit, and New and Open go
 * through MayReplace before discarding anything. SetFileName keeps the Save item enabled only
 * while a file name is known, and reports every name change through captionChanged.
 */
#include "mailing/windows/emaildesigner.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "data/engine/dataset.h"
#include "data/profiles.h"
#include "foundation/columns.h"
#include "foundation/messages.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "mailing/emailtemplate.h"

namespace {

// Appended by SaveAs when the chosen file name has no suffix.
const QString kExtension = QStringLiteral(".ema");

// The profile entries in the order of the profile's company columns.
const QString kProfileCaptions[] = {
    NL("Naam"), NL("Bedrijf"), NL("Functie"), NL("Postcode"), NL("Adres"), NL("Plaats"), NL("Telefoon Privé"),
    NL("Telefoon Werk"), NL("Fax"), NL("Gsm"), NL("Email"), NL("Web"), NL("BTW"), NL("Rekeningnr"),
    NL("Creditcard"), NL("Hr"), NL("Land"),
};

// Wraps a name in double percent signs: "Email" gives "%%Email%%". Profile entries pass "*" plus
// the column name, so they give "%%*<column>%%".
QString Placeholder(const QString& name)
{
    return QStringLiteral("%%") + name + QStringLiteral("%%");
}

// Compares absolute paths without regard to case. An empty first path is never the same file.
bool SameFile(const QString& a, const QString& b)
{
    return !a.isEmpty() && QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

} // namespace

// Builds a label, the subject edit limited to kMaxSubjectLength, and the body editor, which takes
// all the spare height.
TfrmEmailDes::TfrmEmailDes(TEmailDesignerSetup setup, QWidget* parent)
    : QWidget(parent)
    , m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("frmEmailDes"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* label = new QLabel(Translate(NL("Onderwerp:")), this);
    label->setObjectName(QStringLiteral("lbSubject"));
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("edSubject"));
    m_subject->setMaxLength(kMaxSubjectLength);
    m_body = new QPlainTextEdit(this);
    m_body->setObjectName(QStringLiteral("MemoBody"));
    m_body->document()->setDocumentMargin(2);
    label->setBuddy(m_subject);
    layout->addWidget(label);
    layout->addWidget(m_subject);
    layout->addWidget(m_body, 1);

    // textEdited is emitted only for typing, not for setText, so loading a subject never marks the
    // template changed. The body's textChanged is also emitted for setPlainText, so the body needs
    // the m_loading guard instead.
    connect(m_subject, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_changed = true;
    });
    BuildMenus();
}

// The add helper creates a translated, named action and connects it with the menu as the context
// object, so the connection ends when the menu does.
void TfrmEmailDes::BuildMenus()
{
    m_popRap = new QMenu(this);
    m_popRap->setObjectName(QStringLiteral("popRap"));
    auto add = [](QMenu* menu, const char* name, const QString& caption, auto slot) {
        QAction* action = menu->addAction(Translate(caption));
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, menu, slot);
        return action;
    };
    add(m_popRap, "miNew", NL("Nieuw"), [this] { New(); });
    add(m_popRap, "miOpen", NL("Open"), [this] { Open(); });
    // Kept so that SetFileName can grey Save while the template has no file name.
    m_actSave = add(m_popRap, "miSave", NL("Opslaan"), [this] { Save(); });
    // Ctrl+S also saves a new template (through "Opslaan als"), while the menu item is greyed.
    auto* saveKey = new QAction(this);
    saveKey->setShortcut(QKeySequence::Save);
    // WidgetWithChildrenShortcut makes Ctrl+S work only while the focus is inside the designer.
    saveKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QAction::triggered, this, [this] { Save(); });
    addAction(saveKey);
    add(m_popRap, "miSaveAs", NL("Opslaan als"), [this] { SaveAs(); });
    add(m_popRap, "miImport", NL("Tekst importeren"), [this] { ImportText(); });
    // Filled by RebuildDeleteMenu each time popRap is about to show.
    m_deleteMenu = m_popRap->addMenu(Translate(NL("Verwijderen")));
    m_deleteMenu->setObjectName(QStringLiteral("miDelete"));
    m_popRap->addSeparator();
    add(m_popRap, "miClose", NL("Afsluiten"), [this] { emit closeRequested(); });

    m_popUpVelden = new QMenu(this);
    m_popUpVelden->setObjectName(QStringLiteral("popUpVelden"));
    QMenu* profile = m_popUpVelden->addMenu(Translate(NL("Gebruikersprofiel")));
    profile->setObjectName(QStringLiteral("miProfile"));
    const QStringList columns = ProfileColumns();
    // Captions pair with profile columns by index. The loop stops at the shorter of the two lists,
    // so surplus columns get no entry and surplus captions go unused.
    for (qsizetype i = 0; i < columns.size() && i < qsizetype(std::size(kProfileCaptions)); ++i) {
        // The token is kept as the action's data, and the inserted text is "%%*" + column + "%%".
        const QString token = QStringLiteral("*") + columns.at(i);
        QAction* action = profile->addAction(Translate(kProfileCaptions[i]));
        action->setData(token);
        connect(action, &QAction::triggered, this, [this, token] { InsertPlaceholder(Placeholder(token)); });
    }
    m_contactFields = m_popUpVelden->addMenu(Translate(NL("Contacten")));
    m_contactFields->setObjectName(QStringLiteral("miContacts"));
    QMenu* web = m_popUpVelden->addMenu(Translate(NL("Web")));
    web->setObjectName(QStringLiteral("miWeb"));
    // Each web entry pairs a translated caption with a fixed field name that goes into the
    // placeholder.
    const std::pair<QString, QString> webFields[] = {{NL("Passwoord"), QStringLiteral("WEBPASSWORD")},
                                                     {NL("Gebruikersnaam"), QStringLiteral("WEBUSERNAME")}};
    for (const auto& [caption, field] : webFields) {
        QAction* action = web->addAction(Translate(caption));
        action->setData(field);
        connect(action, &QAction::triggered, this, [this, field] { InsertPlaceholder(Placeholder(field)); });
    }
    m_popUpVelden->addSeparator();
    // Date and time pass bodyOnly, so they land in the body even while the subject has the focus.
    add(m_popUpVelden, "miDate", NL("Datum"), [this] { InsertPlaceholder(QStringLiteral("%%SysteemDatum%%"), true); });
    add(m_popUpVelden, "miTime", NL("Tijd"), [this] { InsertPlaceholder(QStringLiteral("%%SysteemTijd%%"), true); });

    m_popBewerken = new QMenu(this);
    m_popBewerken->setObjectName(QStringLiteral("popBewerken"));
    // Each edit command acts on the subject when it has the focus, and on the body otherwise; see
    // EditTarget.
    m_actUndo = add(m_popBewerken, "miUndo", NL("Ongedaan maken"), [this] {
        if (auto* line = qobject_cast<QLineEdit*>(EditTarget()))
            line->undo();
        else
            m_body->undo();
    });
    m_popBewerken->addSeparator();
    m_actCut = add(m_popBewerken, "miCut", NL("Knippen"), [this] {
        if (auto* line = qobject_cast<QLineEdit*>(EditTarget()))
            line->cut();
        else
            m_body->cut();
        // Cut and paste count as an edit without checking whether the text really changed.
        m_changed = true;
    });
    m_actCopy = add(m_popBewerken, "miCopy", NL("Kopiëren"), [this] {
        if (auto* line = qobject_cast<QLineEdit*>(EditTarget()))
            line->copy();
        else
            m_body->copy();
    });
    m_actPaste = add(m_popBewerken, "miPaste", NL("Plakken"), [this] {
        if (auto* line = qobject_cast<QLineEdit*>(EditTarget()))
            line->paste();
        else
            m_body->paste();
        m_changed = true;
    });
    // Enabled states are refreshed just before the menu opens, because focus, selection and
    // clipboard can change at any time in between.
    connect(m_popBewerken, &QMenu::aboutToShow, this, &TfrmEmailDes::UpdateEditMenu);
    connect(m_popRap, &QMenu::aboutToShow, this, &TfrmEmailDes::RebuildDeleteMenu);
}

// Resets to an unnamed, unchanged template without asking about unsaved edits. m_changed is
// cleared explicitly because an earlier edit would otherwise survive the reset.
void TfrmEmailDes::ShowDesigner()
{
    SetContent({}, {});
    SetFileName({});
    m_changed = false;
    RebuildContactFields();
    RebuildDeleteMenu();
}

// Opens the contacts dataset if it is closed. When there is no dataset, or it is still inactive
// after Open, the Contacten submenu stays empty.
void TfrmEmailDes::RebuildContactFields()
{
    m_contactFields->clear();
    TDataSet* contacts = m_setup.contacts;
    if (contacts && !contacts->Active())
        contacts->Open();
    if (!contacts || !contacts->Active())
        return;
    for (int i = 0; i < contacts->FieldCount(); ++i) {
        const TField* field = contacts->Field(i);
        // Calculated fields and fields that IsListableField rejects get no entry.
        if (field->IsCalculated() || !IsListableField(field->FieldName(), field->DataType()))
            continue;
        const QString name = field->FieldName();
        // Only the caption is upper-cased and translated; the placeholder keeps the field name
        // exactly as the dataset spells it.
        QAction* action = m_contactFields->addAction(Translate(name.toUpper()));
        action->setData(name);
        connect(action, &QAction::triggered, this, [this, name] { InsertPlaceholder(Placeholder(name)); });
    }
}

// One entry per name that EmailTemplateNames returns for the folder. The submenu is disabled when
// there are none.
void TfrmEmailDes::RebuildDeleteMenu()
{
    m_deleteMenu->clear();
    for (const QString& name : EmailTemplateNames(m_setup.folder)) {
        QAction* action = m_deleteMenu->addAction(name);
        action->setData(name);
        connect(action, &QAction::triggered, this, [this, name] { DeleteTemplate(name); });
    }
    m_deleteMenu->setEnabled(!m_deleteMenu->isEmpty());
}

QWidget* TfrmEmailDes::EditTarget() const
{
    // The subject counts only when it is the focus widget; anything else means the body.
    return focusWidget() == m_subject ? static_cast<QWidget*>(m_subject) : m_body;
}

void TfrmEmailDes::UpdateEditMenu()
{
    // Paste depends only on the clipboard holding text, whichever editor is the target.
    const bool canPaste = !QApplication::clipboard()->text().isEmpty();
    if (auto* line = qobject_cast<QLineEdit*>(EditTarget())) {
        m_actUndo->setEnabled(line->isUndoAvailable());
        m_actCut->setEnabled(line->hasSelectedText());
        m_actCopy->setEnabled(line->hasSelectedText());
    } else {
        const bool selected = m_body->textCursor().hasSelection();
        m_actUndo->setEnabled(m_body->document()->isUndoAvailable());
        m_actCut->setEnabled(selected);
        m_actCopy->setEnabled(selected);
    }
    m_actPaste->setEnabled(canPaste);
}

// Both insert calls replace the current selection, or insert at the cursor when nothing is
// selected.
void TfrmEmailDes::InsertPlaceholder(const QString& text, bool bodyOnly)
{
    if (!bodyOnly && EditTarget() == m_subject)
        m_subject->insert(text);
    else
        m_body->insertPlainText(text);
    m_changed = true;
}

QString TfrmEmailDes::Subject() const
{
    return m_subject->text();
}

QString TfrmEmailDes::Body() const
{
    return m_body->toPlainText();
}

// While m_loading is set, the body's textChanged does not mark the template changed. Callers set
// m_changed themselves afterwards.
void TfrmEmailDes::SetContent(const QString& subject, const QString& body)
{
    m_loading = true;
    m_subject->setText(subject);
    m_body->setPlainText(body);
    m_loading = false;
}

// An empty name greys Save, so Save (and Ctrl+S) falls through to SaveAs.
void TfrmEmailDes::SetFileName(const QString& file)
{
    m_fileName = file;
    m_actSave->setEnabled(!file.isEmpty());
    emit captionChanged(file);
}

bool TfrmEmailDes::MayReplace()
{
    if (!m_changed)
        return true;
    switch (Ask(NL("Veranderingen opslaan?"))) {
    // The first answer goes ahead only if the save succeeds; a cancelled SaveAs or a failed write
    // keeps the current template.
    case AskFirst: return Save();
    case AskSecond: return true;
    default: return false;
    }
}

// Unlike MayReplace, leaving cannot be cancelled: any answer but the first discards the changes,
// and the result of Save is ignored.
void TfrmEmailDes::SaveOnLeave()
{
    if (m_changed && Ask(NL("Veranderingen opslaan?")) == AskFirst)
        Save();
}

bool TfrmEmailDes::New()
{
    if (!MayReplace())
        return false;
    SetContent({}, {});
    SetFileName({});
    m_changed = false;
    return true;
}

bool TfrmEmailDes::Open()
{
    if (!MayReplace())
        return false;
    // With no chooseTemplate callback the name stays empty, so Open does nothing.
    // EmailTemplateFile maps the chosen name to a file in the folder.
    const QString name = m_setup.chooseTemplate ? m_setup.chooseTemplate(this, m_setup.folder) : QString();
    if (name.isEmpty())
        return false;
    return OpenFile(EmailTemplateFile(m_setup.folder, name));
}

bool TfrmEmailDes::OpenFile(const QString& file)
{
    TEmailTemplate emailTemplate;
    // An empty path, or any read result other than Ok, shows the same notice and leaves the
    // current content and file name untouched.
    if (file.isEmpty() || ReadEmailTemplate(file, &emailTemplate) != TTemplateRead::Ok) {
        ShowNotice(NL("E-mail sjabloon niet gevonden"));
        return false;
    }
    SetContent(emailTemplate.subject, emailTemplate.body);
    SetFileName(file);
    m_changed = false;
    return true;
}

bool TfrmEmailDes::WriteTo(const QString& file)
{
    // On failure the file name replaces %s in the notice, and m_changed is left as it was, so the
    // text still counts as unsaved. m_fileName is never changed here.
    if (!WriteEmailTemplate(file, {Subject(), Body()})) {
        ShowNotice(FillPlaceholders(Translate(NL("Het sjabloon kan niet opgeslagen worden: %s")), {file}), false);
        return false;
    }
    m_changed = false;
    return true;
}

bool TfrmEmailDes::Save()
{
    if (m_fileName.isEmpty())
        return SaveAs();
    return WriteTo(m_fileName);
}

bool TfrmEmailDes::SaveAs()
{
    QString file;
    // The askSaveFile callback takes precedence over the dialog. For the dialog, the folder is
    // created first so that the dialog can start there.
    if (m_setup.askSaveFile) {
        file = m_setup.askSaveFile(this, m_setup.folder);
    } else {
        QDir().mkpath(m_setup.folder);
        file = QFileDialog::getSaveFileName(this, Translate(NL("Opslaan als")), m_setup.folder,
                                            QStringLiteral("Emails (*.ema)"));
    }
    if (file.isEmpty())
        return false;
    // "letter" becomes "letter.ema"; a name that already has any suffix is kept as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += kExtension;
    if (!WriteTo(file))
        return false;
    // The new name is adopted only after the write succeeded. The delete menu is rebuilt because a
    // new template may now exist.
    SetFileName(file);
    RebuildDeleteMenu();
    return true;
}

bool TfrmEmailDes::ImportText()
{
    // The askTextFile callback takes precedence over the open dialog, which starts in the home
    // directory.
    const QString file = m_setup.askTextFile
                             ? m_setup.askTextFile(this)
                             : QFileDialog::getOpenFileName(this, Translate(NL("Tekst importeren")), QDir::homePath(),
                                                            Translate(NL("Tekst bestanden (*.txt)")));
    if (file.isEmpty())
        return false;
    bool ok = false;
    const QString text = LoadTextFile(file, &ok);
    // A file that cannot be loaded returns false without a notice.
    if (!ok)
        return false;
    // The text goes in at the cursor, replacing any selection, rather than replacing the whole
    // body.
    m_body->insertPlainText(text);
    m_changed = true;
    return true;
}

bool TfrmEmailDes::DeleteTemplate(const QString& name)
{
    const QString file = EmailTemplateFile(m_setup.folder, name);
    // An unknown name or a missing file returns false without asking anything.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false;
    // %s is replaced by "<" plus the name, and the format has ">" after %s, so for "offerte" the
    // question reads "<offerte>".
    if (Ask(FillPlaceholders(Translate(NL("Bent u zeker dat u %s> wil verwijderen?")), {QLatin1Char('<') + name}), false)
        != AskFirst)
        return false;
    // If the removal fails, nothing changes and no notice is shown.
    if (!QFile::remove(file))
        return false;
    if (SameFile(file, m_fileName)) {
        // The text is now nowhere else: leaving asks to save it.
        SetFileName({});
        m_changed = true;
    }
    // Rebuilt at once, so the deleted name leaves the submenu without waiting for popRap to
    // reopen.
    RebuildDeleteMenu();
    return true;
}
