#pragma once

#include "shell/windows/settingsdialog.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class TfrmSettings;

// The administrations of the data folder, on the settings dialog's page "algemeen": new,
// switch (closes the dialog), copy, rename and delete (never the open one; only with two or
// more).
class TAdministrationsPage : public TSettingsPage
{
    Q_OBJECT
public:
    explicit TAdministrationsPage(TfrmSettings& dialog);

    void Load() override;
    QListWidget* List() const { return m_list; }
    QString Chosen() const;

    void NewAdministration();
    void SwitchToChosen();
    void CopyChosen();
    void RenameChosen();
    void DeleteChosen();

private:
    void UpdateButtons();
    void Select(const QString& name);

    TfrmSettings& m_dialog;
    QListWidget* m_list = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_switch = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_delete = nullptr;
};

// The page "back-up": the archive folder with "Wijzigen", the open administration's archives
// (and the template archives) with multi-selection, restore and delete, and
// BACKUPTEMPLATES. OK runs the archive folder check and saves BACKUPDIR and BACKUPTEMPLATES.
class TBackupPage : public TSettingsPage
{
    Q_OBJECT
public:
    explicit TBackupPage(TfrmSettings& dialog);

    void Load() override;
    bool Save() override;
    void Shown() override { ListArchives(); }

    void ListArchives();
    void ChangeFolder();
    void RestoreChosen();
    void DeleteChosen();

    QListWidget* List() const { return m_list; }
    QLabel* FolderLabel() const { return m_folder; }

private:
    QStringList ChosenNames() const;

    TfrmSettings& m_dialog;
    QLabel* m_folder = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_deleteArchives = nullptr;
    QCheckBox* m_templates = nullptr;
    QString m_listedFolder;
    QString m_templateFolder;
    int m_administrationArchives = 0;   // the list's first rows; the template archives follow
};
