#pragma once

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

#include "data/engine/datasource.h"
#include "shell/administrations.h"
#include "shell/exitmarker.h"
#include "shell/features.h"
#include "shell/menurules.h"
#include "shell/startupsettings.h"

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolBox;
class QToolButton;
class QVBoxLayout;
class TAdministration;
class TExplorer;
class TDocumentPage;
enum class DocumentAction;
class TdlKiezer;
class TdlNewAdmin;
class TfrmSettings;
struct TSettingsServices;
class TdlProductPrice;
class TCalendarStore;
class TFactuur;
class TfrmCal;
class THistoriekII;
class TfrmWordFields;
class TTable;
struct TAppointmentHistory;
class TReminderTicker;
class Tdm;
struct TAppointmentHooks;
struct TCalendarParts;
class TfrmEmailDes;
class TReportDesignerForm;
struct DesignTarget;
struct ReportTemplate;
class TDesigner;
struct CardContext;
struct TMailScope;
struct TEmailModuleSetup;
struct ReportMailRequest;
struct TDocumentParts;

// The first action of a menu whose Dutch source caption is this one (sub-menus included).
QAction* FindMenuAction(QMenu* menu, const QString& source);
// The same for an item of these modules (the file menu holds "Afdrukken" twice).
QAction* FindMenuActionOf(QMenu* menu, const QString& source, int modules);

// What the start-up asks of units outside the main window. Each may stay empty: no splash,
// no repair, no first-run set-up (which then counts as cancelled).
struct TStartupServices
{
    // A progress text on the splash window (a Dutch source text, translated when shown).
    std::function<void(const QString& text)> progress;
    // The splash window goes away (step 6 of the show, and before the first-run set-up).
    std::function<void()> closeSplash;
    // The built-in repair after an unclean exit, before any table is opened. administrations:
    // the names the exit marker lists (and DEFADMIN). It shows its own report.
    std::function<void(const QStringList& administrations)> repair;
    // The first-run set-up: asks the user and creates the administration through
    // TfrmMain::CreateAdministration. True when an administration is open afterwards.
    std::function<bool(class TfrmMain& window)> firstRun;
    // The help menu's "Info": the splash window again, modal. Empty: the item stays hidden.
    std::function<void(QWidget* parent)> showInfo;
};

// The main window: tool bar with its drop-down menus, the left button bar, the page book with
// the card page, the explorer and designer panels. It owns the open administration and the
// current module; SwitchModule is the one place where the module, the data source and the
// visible page change.
//
// Life cycle: the constructor runs the creation steps (settings, exit marker and repair, image
// lists); StartUp() the show steps (the default administration or the first-run set-up);
// closing leaves the module and frees the administration; the destructor deletes temp/, makes
// the exit backups and marks the clean exit.
class TSelectionService;
class TSelectionsPage;
class TdlNewSelection;
class TfrmLijsten;
struct TRecordsChoice;
struct TSearchResult;
struct TSelectionParts;
struct TemplateChoice;
struct PrintScope;

class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // dm: the data module; when empty the window makes and owns one. services are used from
    // the constructor on (the repair runs there).
    explicit TfrmMain(TStartupServices services = {}, Tdm* dm = nullptr, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The show steps. False when the program ends: the start failed (reported) or the first
    // run was cancelled; the window is closed then.
    bool StartUp();
    RunOutcome Outcome() const { return m_outcome; }

    // Modules: 1 contacts, 2 contact card designer, 3 list designer, 4 e-mail designer,
    // 5 calendar, 6 products, 7 sales documents, 8 product card designer; 100 while closing.
    void SwitchModule(int module, int documentKind = 1, qint64 recordToLocate = -1);
    qint64 LeaveModule(int newModule, qint64 recordToLocate, bool forced = false);
    bool BindDataSource(TDataSource* dataSource);
    int CurrentModule() const { return m_module; }
    TDataSource* CurrentDataSource() const { return m_dataSource; }
    qint64 LastContact() const { return m_lastContact; }

    TAdministration* Administration() const { return m_admin.get(); }
    Tdm* DataModule() const { return m_dm; }
    TSelectionService* Selections() const { return m_selections.get(); }
    // "Zoeken" (Ctrl+F): the search form over the current module.
    bool CanSearch() const;
    void OnSearch();
    // The wizard that keeps a search result in a selection; true when it closed with OK.
    bool OpenSearchWizard(const TSearchResult& result);
    // "Vervangen" (Ctrl+H): modules 1 and 6, never while a dynamic selection is active.
    bool CanReplace() const;
    void OnReplace();
    const StartupSettings& Settings() const { return m_settings; }

    // The selections of contacts and products (mainwindow_selections.cpp): the page
    // LOPSelecties, the menu popSEL, the explorer's Delete and F2, the record icon's chooser.
    TSelectionsPage* SelectionsPage() const;
    void RebuildSelectionsPage();
    // Shows only the selection's members and presses its button; false when it does not exist.
    bool ActivateSelection(int number);
    // Shows all records again ("Alles").
    void DeactivateSelection();
    // "Nieuw": the dialog in creation mode; "Selectie wijzigen": in change mode for the
    // selection of that number. True when OK made or changed one.
    bool NewSelection(bool dynamic);
    bool ChangeSelection(int number);
    // "Verwijderen" after the question; true when it was deleted.
    bool DeleteSelection(int number);
    // "Aan selectie toevoegen": the explorer's marked rows, or the whole view when it has all
    // rows selected; the number of records added.
    int AddRecordsToSelection(int number);
    // "Uit de selectie verwijderen" (and Delete in the explorer) after the question; the
    // number of records taken out.
    int RemoveFromActiveSelection();
    // F2: the current record's selections; nullptr when the module has none.
    TfrmLijsten* ShowRecordSelections();
    // Runs the new/change selection dialog (tests stand in for the user here).
    std::function<int(TdlNewSelection& dialog)> runNewSelection;
    // Runs the history window the telephone button opens (tests stand in for the user here).
    std::function<void(THistoriekII& window)> runTelephoneHistory;

    // Frees the open administration and opens data folder + name; the status tells the rest.
    // With an open one the contacts module is switched to.
    int OpenAdministration(const QString& name);
    // The window's side of creating an administration: run phase 2, free the open one,
    // createFiles (folder, tables, profile), DEFADMIN, open it, contacts module, run phase 1,
    // caption. False (with the message shown) when the files could not be made or the new
    // administration does not open; the run phase is back to 1 either way.
    bool CreateAdministration(const QString& name, const std::function<bool(QString* error)>& createFiles);

    // Another administration (mainwindow_admins.cpp): the open one is freed, name opened in the
    // contacts module; only then DEFADMIN and the exit marker name it. When name does not
    // open, the previous one is opened again and the user told why; false then.
    bool SwitchAdministration(const QString& name);
    // "Instellingen" (Ctrl+S) on the named page (Dutch caption), else the module's own.
    void OpenSettings(const QString& page = {});
    // What OK in the settings changes at once (mainwindow_settings.cpp): the document engine,
    // the currencies, the reminder timer, the calendar, the print query and the record rules.
    void ApplySettings(const QMap<QString, QVariant>& before, const QMap<QString, QVariant>& after,
                       double standardVat);
    // Runs the settings dialog once its pages are made (tests stand in for the user here).
    std::function<void(TfrmSettings& dialog)> runSettings;
    // Runs the new-administration dialog (tests stand in for the user here).
    std::function<int(TdlNewAdmin& dialog)> runNewAdministration;
    // The restore of the open administration from an archive: its tables closed, restored,
    // opened again.
    AdministrationResult RestoreOpenAdministration(const QString& archive);
    // "%s   Administratie: %s " with the title and the open administration.
    void UpdateCaption();
    // The title bar of the card page: the module title and the current record.
    void UpdateCardCaption();
    QString CardCaption() const;
    // The caption's first part: the active selection's name, else the module's title.
    QString CaptionTitle(const QString& moduleTitle) const;
    // Translates the whole window into the current language and sets the access keys.
    void TranslateAll();

    // Shows the items of a menu by the module rule and what is built.
    void ApplyMenuRule(QMenu* menu, int module);

    // While a print preview is open the window refuses to close (message 13).
    void SetPrintPreviewOpen(bool open) { m_previewOpen = open; }
    bool PrintPreviewOpen() const { return m_previewOpen; }

    QMenu* FileMenu() const { return m_popFile; }
    QMenu* EditMenu() const { return m_popEdit; }
    QMenu* SearchMenu() const { return m_popSearch; }
    QMenu* ExtraMenu() const { return m_popExtra; }
    QMenu* SelectionsMenu() const { return m_popSel; }
    QMenu* HelpMenu() const { return m_popHelp; }
    QWidget* ExplorerPanel() const { return m_explorer; }
    TExplorer* Explorer() const { return m_explorerWidget; }
    QTimer* ReminderTimer() const { return m_reminderTimer; }

    // The sales documents: the page, the one engine, the type listed in module 7.
    TDocumentPage* DocumentPage() const { return m_documentPage; }
    TFactuur* Factuur() const;
    int ListedDocumentKind() const;
    // A new document of the type for a contact (0: the contact chooser asks), as "Toevoegen"
    // in module 7 and "Document opmaken" in the contacts module make it. False when none was made.
    bool NewDocument(int type, qint64 contactId = 0);
    // The contact chooser; the chosen contact, TdlKiezer::kNewRecord for "Nieuw", 0 when cancelled.
    // Without offerNew the chooser has no "Nieuw".
    qint64 ChooseContact(qint64 current, int callerModule, bool offerNew = true);
    // Runs a chooser that is set up and positioned (tests stand in for the user here).
    std::function<qint64(TdlKiezer& chooser)> runChooser;
    // "Product prijs" on the current product for the price field; true when OK stored it.
    bool OpenProductPrice(const QString& priceField);
    // The price the price dialog edits for a price field's button (122, 123).
    QString PriceFieldOfButton(const QString& field) const;
    // The product card's supplier button: the contact chooser, then the question; true when
    // the current product was posted with the chosen supplier.
    bool ChooseProductSupplier();
    // Runs the price calculator (tests stand in for the user here).
    std::function<int(TdlProductPrice& dialog)> runProductPrice;

    // The calendar: its form while module 5 is current, the store over the open
    // administration's connection (nullptr without one), the reminder timer's work.
    TfrmCal* CalendarForm() const;
    TCalendarStore* CalendarStore();
    TReminderTicker* ReminderTicker();
    // "Logboek" (Ctrl+L): the one history window, shown and filtered again.
    void OpenHistory();
    THistoriekII* HistoryWindow() const;
    // "Afspraak toevoegen": the appointment dialog for the current contact, now.
    bool AddAppointmentForContact();
    // The file menu's iCalendar exchange in module 5; false when nothing was done.
    bool ImportICalendarFile();
    bool ExportICalendarFile();
    // Asks for an iCalendar file to read (forSaving false) or write; empty when cancelled.
    // Tests stand in for the user here.
    std::function<QString(bool forSaving)> chooseICalendarFile;

    // The e-invoices of module 7 (mainwindow_einvoice.cpp): "E-factuur opslaan" writes the
    // marked documents (all listed ones in all-selected mode, else the current one) into a
    // chosen folder; "E-factuur inlezen" reads files as purchase invoices. Tests stand in for
    // the user's choice of folder and files. The number of files written or read.
    int SaveEInvoices();
    int ReadEInvoices();
    std::function<QString()> chooseEInvoiceFolder;
    std::function<QStringList()> chooseEInvoiceFiles;

    // The word-processor merge (mainwindow_word.cpp): "Word-documenten" merges a template of
    // docsource/ over the current contact, the marked ones or all; "Word" (btnLayoutWord) makes
    // a new template from leeg.ott and EditWordTemplate opens one ("Aanpassen"), each in
    // LibreOffice with the field palette beside it. OpenWordDocument opens a merged letter.
    void MergeWordTemplate(const QString& templatePath, bool fromWordProcessor);
    void EditWordTemplate(const QString& name);
    std::array<QString, 3> WordFieldLists() const;
    bool OpenWordDocument(const QString& path);
    TfrmWordFields* WordFieldsPalette() const;
    // Tests stand in for LibreOffice here.
    std::function<bool(const QStringList& files, bool asTemplate, QString* error)> openInLibreOffice;

    // The timer's work: the reminder window asks about due appointments.
    std::function<void()> reminderTick;
    // The keyboard state at the end; tests stand in for a held Shift key.
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;

    // "Rekeninguittreksel inlezen" in module 7 (mainwindow_bankstatement.cpp): the file, then
    // the statement window; true when payments were booked.
    bool ReadBankStatement();
    // File > Importeren (mainwindow_intake.cpp): the import wizard of libintake.so on the current
    // table, refreshed when records came in; the records imported, -1 when nothing ran.
    int mi_File_ImportClick();
    // Asks for the statement file; empty when cancelled. Tests stand in for the user here.
    std::function<QString()> chooseStatementFile;
    // Runs the statement window once its file is read (tests stand in for the user here).
    std::function<int(class TdlBankStatement& window)> runBankStatement;
    // The e-mail module for the template selector's choice (relative name, ".ema" or not): the
    // explorer's scope in the e-mail window, or sent at once in direct mode. runEmailModule
    // replaces the window's modal showing (tests, screenshots).
    void OpenEmailModule(const QString& chosenTemplate, const QString& attachment, bool direct);
    std::function<int(class TfrmEmailModule& window)> runEmailModule;
    // The preview's "Factuur via e-mail versturen" (mainwindow_invoicemail.cpp): the template
    // selector for e-mail, whose choice mails the sales document's own contact with the saved
    // pages and, when asked and the customer can receive one, the e-invoice beside them.
    void MailDocument(const ReportMailRequest& request);
    // The card's fax button: the e-mail window in fax mode for the current contact.
    void FaxOneContact(const QString& number);
    // The settings dialog on its mail server page; true when a mail server is set afterwards.
    bool OpenMailSettings();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // mainwindow.cpp: creation and show
    void CreationSteps();
    void BuildWindow();
    QWidget* BuildTopBand();
    QWidget* BuildCardPage();
    void LoadImageLists();
    void InstallRecordHooks();
    void InstallExplorer();
    void InstallAdministrationParts();
    // Unbinds the explorer and the data source, then frees the open administration.
    void FreeAdministration();
    void DrawRecordIcon(int icon);
    bool OpenDefaultAdministration();
    void FailStart(int status);
    void Progress(const QString& text);
    void CloseSplash();

    // mainwindow_menus.cpp: tool bar, button bar, menus and keyboard commands
    void BuildToolBar(QWidget* band);
    void BuildButtonBar();
    void BuildMenus();
    void BuildActions();
    QMenu* BuildMenu(const QList<MenuItemDef>& items, const QString& name);
    void PopupMenu(QToolButton* button, QMenu* menu, int offset = 0);
    void OnMenuAboutToShow(QMenu* menu);
    void UpdateExplorerCommands();
    // Open, the explorer fills the window in place of the page book; narrow, it docks right.
    void ShowExplorerOpen(bool open);
    QAction* Command(const char* name) const;
    void ConnectMenuCommands();
    void ApplyModuleToolbar(int module);
    void SetAccelerators();
    void SetLookOutPageVisible(QWidget* page, bool visible);
    void PressModuleButton(QToolButton* button, bool pressed);
    void RefreshButtonBar();
    void OnHelp();
    void OnCharacterMap();
    void ShowIndexName();
    QIcon ToolIcon(int index) const;

    // mainwindow_modules.cpp: the module switch
    // The record card (mainwindow_card.cpp).
    QWidget* CardPanel() const;
    void InstallCard();
    void ShowCard(int module);
    // The field buttons whose actions belong to other parts: the history after dialling, the
    // checks of VAT numbers, credit cards and bank accounts.
    void RegisterFieldButtons();
    void FitCardArea();
    void ClearCardPanel();
    void FillScreenMenu(QMenu* menu);
    void ChooseScreen(const QString& screenName);
    void EnterContacts(int previous);
    void EnterProducts(int previous);
    void EnterDocuments(int documentKind);
    void LocateRecord(qint64 id);

    // mainwindow_calendar.cpp: the calendar module, the reminders and the calendar commands
    void ConnectCalendarCommands();
    void EnterCalendar();
    qint64 LeaveCalendar(int newModule, qint64 recordToLocate);
    // Frees the form, the reminder window and the store (before the administration goes).
    void ReleaseCalendar();
    bool CalendarShown() const;
    bool JumpToAppointment(qint64 id);
    TAppointmentHooks CalendarHooks();
    bool ChooseAppointmentContact(qint64* number, QString* name);
    // mainwindow_history.cpp: the history window and the entries the shell writes
    void ConnectHistoryCommands();
    // mainwindow_print.cpp: printing sales documents, and the lists, labels and organisers
    void ConnectPrintCommands();
    void PrintCurrentDocuments(bool preview);
    void PrintModuleList(int kind);
    QList<int> CoveredDocumentIds() const;
    // mainwindow_emailmodule.cpp: the template selector's e-mail action and the card's e-mail button
    void ConnectEmailModule();
    TMailScope EmailScope();
    void MailOneContact(const QString& addressField);
    // What the e-mail window needs of the main window: the contact chooser, the settings page.
    void ConnectMailWindowServices(TEmailModuleSetup& setup);
    QString ChooseMailContact(QWidget* parent);
    // The sales document being mailed from the preview: its contact (0: none) and the files
    // every message takes besides the pages.
    qint64 m_mailedDocumentContact = 0;
    QStringList m_mailedDocumentExtras;
    // mainwindow_templates.cpp: the template selector's print actions and what it asks of the window
    void ConnectTemplateSelector();
    void PrintChosenTemplate(const TemplateChoice& choice);
    PrintScope CurrentPrintScope();
    // The delete command deletes history entries while the history window is active.
    bool HistoryTakesDelete();
    void ReleaseHistory();
    void SearchHistory(TTable& log);
    void WriteAppointmentHistory(const TAppointmentHistory& entry);
    // After the card's telephone button dialled: a telephone entry for the current contact and
    // the history window on it, modal, unless the administration's LBTEL is off.
    void LogTelephoneCall(const QString& number);
    // The search form's data set of the current module.
    TDataSet* SearchView() const;
    // mainwindow_email.cpp: the e-mail template designer (module 4) on page 1
    void EnterEmailDesigner();
    void LeaveEmailDesigner();
    // The menu a tool button drops down: the designer's own in module 4, else standard.
    QMenu* ToolMenu(QToolButton* button, QMenu* standard) const;
    void EnableEmailDesignerTools();

    // mainwindow_documents.cpp: the document page, its engine and the document commands
    void BuildDocumentPage(QWidget* host);
    void CreateDocumentEngine();
    void InstallDocumentHooks();
    void ConnectDocumentCommands();
    void ConnectEInvoiceCommands();
    QList<int> EInvoiceDocuments();
    void EnterDocumentPage(int documentKind);
    void LeaveDocumentPage();
    void ReleaseDocuments();
    void ReleaseDocumentEngine();
    bool CanAddDocument() const;
    void MakeDocumentForCurrentContact(int type);
    // The contact of a new document: the chooser, with "Nieuw" making one in the contacts
    // module first; 0 when cancelled.
    qint64 ChooseDocumentContact(int type);
    // Documents made from documents (documents/documentcopy): the edit menu's items by the
    // listed type, and what each does with the current document.
    void ConnectDocumentActions();
    void UpdateDocumentActions();
    void RunDocumentAction(DocumentAction action);
    void MakeDocumentFromTemplate(int templateId);
    void AppendToLastInvoice(int sourceId);
    void CloseConsolidated();

    // mainwindow_selections.cpp: the selections page and menu
    void BuildSelections();
    // The module switch: the module's remembered selection again, with its button pressed.
    void ReapplySelection();
    bool StaticSelectionActive() const;
    TRecordsChoice ChosenRecords() const;
    bool AcceptsDroppedRecords(const class QMimeData* data) const;
    void DropRecords(int number, const class QMimeData* data);
    void SelectionShown();
    void RefreshSelectionView();
    void ChooseRecordIcon();

    // mainwindow_products.cpp: the products module's commands
    void ConnectProductCommands();
    void ConnectReplaceCommands();
    void UpdateReplaceCommand();

    // mainwindow_close.cpp: closing and the end
    void CloseSteps();
    void EndSteps();
    // mainwindow_settings.cpp: the settings dialog's files, folders and choosers.
    void FillSettingsServices(TSettingsServices& services);
    void OnReminderTimer();

    // mainwindow_bankstatement.cpp: the bank statement command
    void ConnectBankStatementCommands();
    // mainwindow_addressblock.cpp: Extra > "Adresblok"
    void ConnectAddressBlockCommands();
    void AddressBlockToClipboard();
    // mainwindow_word.cpp: the word-processor merge's commands
    void ConnectWordCommands();
    void ChooseWordTemplate();
    // mainwindow_intake.cpp: "&Importeren" through the import library
    void ConnectImportCommands();
    // A contact's account through the contact table and its rules.
    bool StoreContactAccount(qint64 contactId, const QString& account, QString* error);

    // mainwindow_doclists.cpp: the document lists, the period summary and the reorder list
    void ConnectDocumentListCommands();
    void ShowDocumentList(int listNumber);
    void OpenListedDocument(qint64 documentId);

    TStartupServices m_services;
    StartupSettings m_settings;
    Tdm* m_dm = nullptr;
    std::unique_ptr<Tdm> m_ownDm;
    std::unique_ptr<TAdministration> m_admin;
    // The selections of contacts and products over the data module (active one, hooks).
    std::unique_ptr<TSelectionService> m_selections;
    QPointer<TDataSource> m_dataSource;
    int m_module = 0;
    qint64 m_lastContact = 0;
    RunOutcome m_outcome = RunOutcome::Running;
    bool m_previewOpen = false;
    bool m_closed = false;
    bool m_ended = false;
    int m_lastIcon = -1;

    QList<QIcon> m_toolIcons;    // bmp/IL265.bmp
    QList<QIcon> m_smallIcons;   // bmp/ILsmall.bmp
    QList<QIcon> m_contactIcons; // bmp/conIcons.gmp

    QLabel* m_image1 = nullptr;
    QWidget* m_toolbar = nullptr;
    QToolButton* m_btnFile = nullptr;
    QToolButton* m_btnEdit = nullptr;
    QToolButton* m_btnSearch = nullptr;
    QToolButton* m_btnExtra = nullptr;
    QToolButton* m_btnSelections = nullptr;
    QToolButton* m_btnHelp = nullptr;
    QMenu* m_popFile = nullptr;
    QMenu* m_popEdit = nullptr;
    QMenu* m_popSearch = nullptr;
    QMenu* m_popExtra = nullptr;
    QMenu* m_popSel = nullptr;
    QMenu* m_popHelp = nullptr;
    QAction* m_actHelp = nullptr;
    QAction* m_actInfo = nullptr;

    QToolBox* m_lookOut = nullptr;
    QList<QWidget*> m_lookOutPages;      // in their order, also the hidden ones
    QStringList m_lookOutCaptions;       // Dutch sources
    QWidget* m_pageMenu = nullptr;
    QWidget* m_pageLayout = nullptr;
    QWidget* m_pageSelections = nullptr;
    QWidget* m_pageDesign = nullptr;
    QToolButton* m_btnContacts = nullptr;
    QToolButton* m_btnCalendar = nullptr;
    QToolButton* m_btnProducts = nullptr;
    QToolButton* m_btnDocuments = nullptr;
    QToolButton* m_btnLists = nullptr;
    QToolButton* m_btnEmails = nullptr;
    QToolButton* m_btnWord = nullptr;
    QToolButton* m_btnDesignClose = nullptr;

    QStackedWidget* m_notebook = nullptr;
    QWidget* m_titleBar = nullptr;
    QLabel* m_labMainCap = nullptr;
    QLabel* m_imaPersIco = nullptr;
    QScrollArea* m_scrollBox = nullptr;
    QWidget* m_explorer = nullptr;
    QVBoxLayout* m_explorerLayout = nullptr;
    class QHBoxLayout* m_body = nullptr;   // button bar, page book, explorer, designer
    TExplorer* m_explorerWidget = nullptr;
    QWidget* m_screenDesigner = nullptr;
    QTimer* m_reminderTimer = nullptr;
    TDocumentPage* m_documentPage = nullptr;
    std::unique_ptr<TDocumentParts> m_documents;
    std::unique_ptr<TCalendarParts> m_calendar;
    QPointer<THistoriekII> m_history;
    std::unique_ptr<TSelectionParts> m_selectionParts;
    QPointer<TfrmWordFields> m_wordFields;
    QPointer<TfrmEmailDes> m_emailDesigner;

    // mainwindow_reportdesigner.cpp: the report designer (module 3) on page 1
    void EnterReportDesigner();
    void LeaveReportDesigner();
    // A changed design asks first; false keeps the designer (and the module).
    bool MayLeaveReportDesigner();
    QMenu* ReportDesignerMenu(QToolButton* button, QMenu* standard) const;
    void EnableReportDesignerTools();
    void PreviewDesign(const ReportTemplate& report, const DesignTarget& target);
    QPointer<TReportDesignerForm> m_reportDesigner;
    // mainwindow_carddesigner.cpp: the card layout designer (modules 2 and 8)
    void InstallCardDesigner();
    void OpenDesigner();
    void CloseDesigner();
    void EnterCardDesigner(int module);
    void LeaveCardDesigner(int newModule);
    // The designer's save question before it goes; false keeps it (and the module).
    bool CardDesignerAgrees();
    // Both designers' save questions, before the open administration goes; false keeps it.
    bool DesignsMayGo();
    // What the card's controls of a module work with.
    CardContext MakeCardContext(int module) const;
    QPointer<TDesigner> m_cardDesigner;
    QAction* m_actUndo = nullptr;
    QAction* m_actRedo = nullptr;
};
