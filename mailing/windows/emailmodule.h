#pragma once

#include <QList>
#include <QStringList>

#include "foundation/widgets/defaultdialog.h"
#include "mailing/directmail.h"
#include "selections/history.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TEmail;
class TSendJournal;

// What the e-mail window works with: the session (with or without a server), the template's
// journal, the run's settings ("Historiek" starts from logToHistory) and its messages.
struct TEmailModuleSetup
{
    TEmail* mail = nullptr;
    TSendJournal* journal = nullptr;
    TMailRun run;
    QList<TMailRecord> records;
    // One contact from the card: no recipient panel, "Versturen", no Send all, 464 wide.
    bool singleRecipient = false;
    // Fax mode (one record, "[FAX:n]" as its address): with useFaxPrinter the body is printed
    // on faxPrinter; otherwise it is mailed to n@FAXGATEWAY. A sent fax goes into the history
    // when logFax is set.
    bool fax = false;
    bool useFaxPrinter = false;
    QString faxPrinter;
    bool logFax = false;
    THistoryPlace history;
    // "To:", "CC:", "BCC:": a contact the user chooses, as "Name <address>"; empty when none.
    std::function<QString(QWidget* parent)> chooseContact;
    // Opens the mail server settings; true when a server is set afterwards (the session then
    // has the new account).
    std::function<bool()> openMailSettings;
    // The fax body's "Openen" and "Opslaan als RTF" (with a fax printer, when LibreOffice is
    // installed): the file the user chooses, empty when cancelled; by default a file dialog.
    std::function<QString(QWidget* parent, bool save)> chooseBodyFile;
};

// The e-mail window: the recipients with their states (0 ready, 1 sent, 2 no address or
// failed), the shown record's addresses, subject and body (edits go into the record), the
// attachments every message gets, Send one and Send all (one login for the run). Esc closes.
class TfrmEmailModule : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    explicit TfrmEmailModule(TEmailModuleSetup setup, QWidget* parent = nullptr);

    const QList<TMailRecord>& Records() const { return m_records; }
    int State(int record) const { return m_records.at(record).state; }
    void AddAttachment(const QString& path);
    QStringList Attachments() const;

    // Sends the shown record; without a server it goes to the desktop's mail program.
    void SendOne();
    // Sends every ready record (every record when the recipient panel is hidden).
    void SendAll();
    // "To:", "CC:" or "BCC:" (0, 1, 2): adds a chosen contact to that field and resolves the
    // names typed there.
    void ChooseAddress(int field);
    // Prints the body as formatted on the printer; false when the printer reports an error.
    bool PrintBody(QPrinter& printer) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildWindow();
    void ShowRecord(int record);
    void RecordEdited();
    void SetState(int record, int state);
    int SendRecord(int record);
    void SendToDesktop(int record);
    void ChooseAttachment();
    void SendFax(int record);
    QString ChooseBodyFile(bool save);
    void LoadBody();
    void SaveBody();
    bool PrintFax(int record);
    // Without a server: says so, naming the settings, and offers to open them. True when a
    // server is set afterwards.
    bool AskForServer(const QString& dutch);
    int ShownRecord() const;

    TEmailModuleSetup m_setup;
    QList<TMailRecord> m_records;
    bool m_loading = false;

    QWidget* PanelRecip = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* edEmail = nullptr;
    QLineEdit* editCC = nullptr;
    QLineEdit* editBCC = nullptr;
    QPushButton* sbTo = nullptr;
    QPushButton* sbCC = nullptr;
    QPushButton* sbBCC = nullptr;
    QLineEdit* edSubject = nullptr;
    QTextEdit* Memo1 = nullptr;
    QListWidget* lvMailAttach = nullptr;
    QCheckBox* chLogIt = nullptr;
    QPushButton* btnSendOne = nullptr;
    QPushButton* btnSendAll = nullptr;
    QWidget* PanelREButtons = nullptr;
    QList<QPushButton*> m_bodyFileButtons;
};
