#pragma once

#include <QComboBox>

class TDataSource;
class TFieldLink;

// A list field on the card: kind 13 (free text, list kept in the field's list file), 1013
// (choice from the list only) and 14 (currency codes). Typing applies the case mode and
// completes from the list while the record is being edited; leaving it with a new text
// appends that text to the list file. Delete removes an entry only from the dropped-down
// list. Apostrophes are stored as typed.
class TDBComboBoxQx : public QComboBox
{
    Q_OBJECT
public:
    explicit TDBComboBoxQx(int kind, QWidget* parent = nullptr);

    TFieldLink* Bind(TDataSource* source, const QString& fieldName);
    TFieldLink* Link() const { return m_link; }
    int Kind() const { return m_kind; }

    int CaseMode() const { return m_caseMode; }
    void SetCaseMode(int mode) { m_caseMode = (mode >= 0 && mode <= 3) ? mode : 0; }
    // Free text, or a choice from the list only (kind 1013, price and name categories).
    void SetFreeText(bool on);
    bool FreeText() const { return isEditable(); }
    // The list file; the list is read from it now (empty when it does not exist). Kind 14
    // takes its list from the currency file of the data folder instead, each time it drops.
    void SetListFile(const QString& file);
    QString ListFile() const { return m_listFile; }
    QStringList Entries() const;
    // Set while the designer has the card: no completion, no list changes.
    void SetDesigning(bool on) { m_designing = on; }
    bool Typed() const { return m_typed; }

    // Adds the shown text to the list and its file when it is new (leaving, saving). False,
    // with the user told, when the file cannot be written; the field keeps the value.
    bool RememberText();

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowField(class TField* field);
    void LoadList();
    void Complete();
    void RemoveEntry(int row);

    int m_kind;
    int m_caseMode = 0;
    QString m_listFile;
    bool m_designing = false;
    bool m_typed = false;
    bool m_showing = false;
    TFieldLink* m_link = nullptr;
};
