#pragma once

#include <QDateTime>

#include <functional>

#include "foundation/widgets/defaultdialog.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;
class TCalendarStore;

// The events dialog ("Evenementen"): the available event lists and the installed ones; a
// name moves between them by double-click or the arrow buttons. OK installs and removes lists
// to match; "Ophalen van internet" (shown when EVENTSURL is set) fetches new lists first.
class TdlEvents : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    // eventsFolder: the home folder's events/ (ends with "/"); ovraIni: EVENTSURL and the proxy.
    TdlEvents(TCalendarStore& store, const QString& eventsFolder, const QString& ovraIni, QWidget* parent = nullptr);

    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    QListWidget* AvailableList() const { return m_available; }
    QListWidget* InstalledList() const { return m_installed; }
    QPushButton* DownloadButton() const { return m_download; }
    // Copies ".imp" files into the events folder and offers them (the "import" button's work).
    void ImportFiles(const QStringList& files);

public Q_SLOTS:
    void accept() override;

private:
    void LoadLists();
    void Move(QListWidget* from, QListWidget* to);
    // Installs and removes lists as the boxes say and saves both files; false on a failure.
    bool Synchronize();
    void Download();
    void ChooseFiles();
    QStringList Names(const QListWidget* list) const;

    TCalendarStore& m_store;
    QString m_folder;
    QString m_ovraIni;
    QListWidget* m_available = nullptr;
    QListWidget* m_installed = nullptr;
    QPushButton* m_download = nullptr;
};

// Opens the events dialog on the home folder's events/; true on OK.
bool OpenEventsDialog(TCalendarStore& store, QWidget* parent = nullptr);
