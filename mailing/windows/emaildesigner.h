#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class TDataSet;

struct TEmailDesignerSetup
{
    QString folder;                   // the e-mail template folder ("emails/")
    TDataSet* contacts = nullptr;     // its fields are offered under "Contacten"
    // "Open": the chosen template's relative name + ".ema"; empty when cancelled (the shell
    // gives the template selector).
    std::function<QString(QWidget* parent, const QString& folder)> chooseTemplate;
    // "Opslaan als" and "Tekst importeren": the chosen file; empty when cancelled. Empty
    // functions use the file dialogs.
    std::function<QString(QWidget* parent, const QString& folder)> askSaveFile;
    std::function<QString(QWidget* parent)> askTextFile;
};

// The e-mail template designer, the work area of module 4: a subject and a body with
// placeholders. Its menus (popRap, popUpVelden, popBewerken) drop down from the main window's
// tool buttons.
class TfrmEmailDes : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmEmailDes(TEmailDesignerSetup setup, QWidget* parent = nullptr);

    // Empty subject and body, a new unchanged template, the field and delete menus rebuilt.
    void ShowDesigner();

    QMenu* popRap() const { return m_popRap; }
    QMenu* popUpVelden() const { return m_popUpVelden; }
    QMenu* popBewerken() const { return m_popBewerken; }

    // The commands of popRap. Each returns whether it was carried out.
    bool New();
    bool Open();
    bool OpenFile(const QString& file);
    bool Save();
    bool SaveAs();
    bool ImportText();
    // Deletes emails/<name>.ema after the "Verwijderen" question.
    bool DeleteTemplate(const QString& name);
    // Leaving the module: a changed template asks "Veranderingen opslaan?"; "Ja" saves.
    void SaveOnLeave();

    // Puts the text in place of the selection of the subject when it has the focus, else of
    // the body; bodyOnly always writes into the body.
    void InsertPlaceholder(const QString& text, bool bodyOnly = false);

    QString FileName() const { return m_fileName; }
    bool Changed() const { return m_changed; }
    QString Subject() const;
    QString Body() const;

signals:
    // The open template's file name (empty while new), for the main window's caption.
    void captionChanged(const QString& fileName);
    void closeRequested();

private:
    void BuildMenus();
    void RebuildContactFields();
    void RebuildDeleteMenu();
    void UpdateEditMenu();
    QWidget* EditTarget() const;
    // New and Open: a changed template asks first; false when the user closed the question.
    bool MayReplace();
    bool WriteTo(const QString& file);
    void SetFileName(const QString& file);
    void SetContent(const QString& subject, const QString& body);

    TEmailDesignerSetup m_setup;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QMenu* m_popRap = nullptr;
    QMenu* m_popUpVelden = nullptr;
    QMenu* m_popBewerken = nullptr;
    QMenu* m_contactFields = nullptr;
    QMenu* m_deleteMenu = nullptr;
    QAction* m_actSave = nullptr;
    QAction* m_actUndo = nullptr;
    QAction* m_actCut = nullptr;
    QAction* m_actCopy = nullptr;
    QAction* m_actPaste = nullptr;
    QString m_fileName;
    bool m_changed = false;
    bool m_loading = false;
};
