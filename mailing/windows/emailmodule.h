#pragma once

#include <QList>
#include <QStringList>

#include "foundation/widgets/defaultdialog.h"
#include "mailing/directmail.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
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
    int ShownRecord() const;

    TEmailModuleSetup m_setup;
    QList<TMailRecord> m_records;
    bool m_loading = false;

    QWidget* PanelRecip = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* edEmail = nullptr;
    QLineEdit* editCC = nullptr;
    QLineEdit* editBCC = nullptr;
    QLineEdit* edSubject = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QListWidget* lvMailAttach = nullptr;
    QCheckBox* chLogIt = nullptr;
    QPushButton* btnSendOne = nullptr;
    QPushButton* btnSendAll = nullptr;
};
