#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "foundation/widgets/defaultdialog.h"
#include "shell/administrations.h"
#include "shell/settingskeys.h"

class QColor;
class QTabWidget;
class TDatabase;
class TTable;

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
    // Called when the dialog closes, with OK (after Save) or without.
    virtual void Finish(bool /*accepted*/) {}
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

    // The files and folders the pages edit (data folder and administration folder end in "/").
    QString ovraIni;
    QString adminIni;
    QString dataFolder;
    QString administrationFolder;
    QString programFolder;
    int module = 0;                                     // the current module
    TDatabase* database = nullptr;                      // the open administration's connection
    TTable* profiles = nullptr;                         // "Profielen"
    // A file chooser (caption, folder, Qt name filter); empty when cancelled.
    std::function<QString(QWidget* parent, const QString& caption, const QString& folder, const QString& filter)>
        chooseFile;
    // The colour chooser; an invalid colour when cancelled.
    std::function<QColor(QWidget* parent, const QColor& current)> chooseColour;
    // The template selector for report templates, with a caption; the chosen name, empty when
    // cancelled.
    std::function<QString(const QString& caption)> chooseReportTemplate;
    // The numbering dialog over "admin.ini".
    std::function<void(QWidget* parent)> openNumbering;
    // Picture scaling for the logo: the scaled file's name (empty when nothing was written).
    std::function<QString(const QString& folder, const QString& file, bool gif)> scaleLogo;
    // The document grid's colours while module 7 is current (even rows, odd rows, background).
    std::function<void(const QColor& even, const QColor& odd, const QColor& back)> documentColours;
    // What OK saved, before the dialog closes: the effects at once.
    std::function<void(const TSettingValues& before, const TSettingValues& after, double standardVat)> applied;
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

    // Both settings files as they were read when the dialog was made; pages load from and save
    // into these values, OK writes each file once.
    TSettingsFiles& Files() { return m_files; }
    // The value of a key of either file, and its change (kept until OK).
    QVariant Value(const QString& key) const;
    void SetValue(const QString& key, const QVariant& value);
    // The standard VAT rate OK applies (the page "facturen" sets it).
    void SetStandardVat(double rate) { m_standardVat = rate; }

    void accept() override;
    void done(int result) override;

private:
    TSettingsServices m_services;
    TSettingsFiles m_files;
    TSettingValues m_before;
    double m_standardVat = 21.0;
    QTabWidget* m_pages = nullptr;
    QList<std::pair<QString, TSettingsPage*>> m_added;
};
