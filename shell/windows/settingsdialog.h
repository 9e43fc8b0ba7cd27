#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "foundation/widgets/defaultdialog.h"
#include "shell/administrations.h"

class QTabWidget;

// One page of the settings dialog. Load fills it when the dialog opens; Save writes what OK
// keeps and may refuse (the dialog then stays open on that page).
class TSettingsPage : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void Load() {}
    virtual bool Save() { return true; }
    // Called when the page comes to the front.
    virtual void Shown() {}
};

// What the dialog asks of the main window.
struct TSettingsServices
{
    std::function<QString()> openAdministration;                       // the open one's name
    // A switch to another administration; false when it failed (the window said why).
    std::function<bool(const QString& name)> switchAdministration;
    // The new-administration dialog and the creation; true when one was made (and opened).
    std::function<bool()> newAdministration;
    // The restore of the open administration from an archive (tables closed and reopened).
    std::function<AdministrationResult(const QString& archive)> restoreAdministration;
    // The folder chooser of the back-up page ("Kies Back-Up folder"); empty when cancelled.
    std::function<QString(QWidget* parent, const QString& current)> chooseFolder;
};

// "Instellingen": the program's settings on pages; modal. Pages are added by their Dutch
// caption ("algemeen", "back-up", ...) and shown translated. OK saves every page in the order
// they were added.
class TfrmSettings : public TfrmDefaultDialog
{
    Q_OBJECT
public:
    explicit TfrmSettings(TSettingsServices services, QWidget* parent = nullptr);

    // The standard pages of the administrations and the back-ups.
    void AddStandardPages();
    void AddPage(TSettingsPage* page, const QString& dutchCaption);
    // Brings the page of that caption to the front (nothing when there is none).
    void ShowPage(const QString& dutchCaption);
    TSettingsPage* Page(const QString& dutchCaption) const;
    QTabWidget* Pages() const { return m_pages; }
    const TSettingsServices& Services() const { return m_services; }

    void accept() override;

private:
    TSettingsServices m_services;
    QTabWidget* m_pages = nullptr;
    QList<std::pair<QString, TSettingsPage*>> m_added;
};
