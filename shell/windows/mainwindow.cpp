/*
 * Builds the program's main window and runs its start-up. The constructor lays out the widget tree
 * (top band, button bar, page book, explorer and designer panels) and then runs the creation
 * steps: read the start-up settings, repair an unclean previous run, make a data module if none
 * was given, and wire the selection, document and record hooks. StartUp then opens the default
 * administration or hands over to the first-run service. A failed start is reported, and a failed
 * start or a cancelled first run frees the administration, runs the close steps and closes the
 * window. BuildWindow must come before CreationSteps, because the creation steps write into the
 * explorer, the scroll box, the page book and the reminder timer.
 */
#include "shell/windows/mainwindow.h"

#include "shell/restore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "cards/imagelist.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/modules.h"
#include "data/recordrules.h"
#include "foundation/files.h"
#include "foundation/homefolder.h"
#include "foundation/widgets/msgdlg.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "selections/selectionservice.h"
#include "shell/windows/explorer.h"
#include "shell/windows/mainwindow_calendar.h"
#include "shell/windows/mainwindow_documents.h"
#include "shell/windows/mainwindow_selections.h"
#include "shell/messagesink.h"
#include "foundation/pictures.h"
#include "foundation/widgets/translatewindow.h"
#include "reports/windows/mypreview.h"

namespace {

constexpr int kTitleBarHeight = 21;
// Index used by DrawRecordIcon at creation and as the fallback into the small icon list.
constexpr int kDefaultRecordIcon = 13;

} // namespace

TfrmMain::TfrmMain(TStartupServices services, Tdm* dm, QWidget* parent)
    : QMainWindow(parent)
    , m_services(std::move(services))
    , m_dm(dm)
{
    setObjectName(QStringLiteral("frmMain"));
    // The default reads the live keyboard state; tests replace this function to simulate a held
    // modifier.
    keyboardModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    BuildWindow();
    // Runs after BuildWindow, because it uses widgets made there (m_explorerWidget, m_scrollBox,
    // m_notebook, m_reminderTimer).
    CreationSteps();
}

TfrmMain::~TfrmMain()
{
    EndSteps();
}

void TfrmMain::CreationSteps()
{
    // Run phase 0 lasts through creation; StartUp moves it to 1 on success or 3 on failure.
    SetRunPhase(0);
    m_settings = ReadStartupSettings(OvraIni());
    SetLanguageIndex(m_settings.languageIndex);
    // A maximised placement ignores the stored bounds.
    if (m_settings.placement.maximised) {
        setWindowState(Qt::WindowMaximized);
    } else {
        // A placement from another screen is kept inside a sensible size.
        const QRect bounds = m_settings.placement.Bounds();
        // The stored size is never smaller than the minimum set in BuildWindow: for example, a
        // stored 600x300 becomes 758x390.
        resize(bounds.size().expandedTo(minimumSize()));
        move(bounds.topLeft());
    }

    // An unclean previous run gets the repair before any table is opened.
    if (m_settings.HasDefaultAdministration()) {
        // The repair runs only when a default administration exists, the previous exit was not
        // clean and a repair service was given.
        if (!WasCleanExit() && m_services.repair) {
            QStringList names;
            for (const QString& line : LoadExitMarker()) {
                // Blank lines, "OK" and duplicates are dropped. For example, marker lines "A",
                // "OK", "A" and "" with default "B" give the names A and B.
                if (!line.trimmed().isEmpty() && line != QLatin1String("OK") && !names.contains(line))
                    names.append(line);
            }
            if (!names.contains(m_settings.defaultAdministration))
                names.append(m_settings.defaultAdministration);
            m_services.repair(names);
        }
        // Comes after LoadExitMarker has read the previous run's lines, and also runs when no
        // repair was needed.
        MarkRunStarted(m_settings.defaultAdministration);
    }

    // Without a data module from the caller, the window makes one; m_ownDm keeps it alive and m_dm
    // points into it.
    if (!m_dm) {
        m_ownDm = std::make_unique<Tdm>();
        m_dm = m_ownDm.get();
    }
    // Needs m_dm, so it follows the check above; the explorer's list hooks come from this service.
    m_selections = std::make_unique<TSelectionService>(*m_dm);
    m_explorerWidget->SetListHooks(m_selections->ListHooks());
    BuildSelections();
    CreateDocumentEngine();
    InstallRecordHooks();
    // The QPointer turns the callback into a no-op if the preview reports after the window is
    // gone.
    InstallReportPreview([window = QPointer<TfrmMain>(this)](bool open) {
        if (window)
            window->SetPrintPreviewOpen(open);
    });
    LoadImageLists();
    // Needs the image lists loaded on the line before. Because the value is passed as the icon,
    // contact icon 13 is drawn when that list is long enough, otherwise small icon 13.
    DrawRecordIcon(kDefaultRecordIcon);
    // Page 0 is the card page built by BuildCardPage.
    m_notebook->setCurrentIndex(0);
    const QColor panel = m_settings.CardPanelColor();
    // No panel colour in the settings gives an invalid colour, and then the card keeps its default
    // palette.
    if (panel.isValid()) {
        QPalette palette = m_scrollBox->widget()->palette();
        palette.setColor(QPalette::Window, panel);
        m_scrollBox->widget()->setPalette(palette);
    }
    // Only the interval is set here; StartUp starts the timer.
    m_reminderTimer->setInterval(m_settings.reminderIntervalMs);
    UpdateCaption();
    UpdateCardCaption();
}

void TfrmMain::BuildWindow()
{
    setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    // This size is replaced by the stored placement in CreationSteps.
    resize(922, 605);
    setMinimumSize(758, 390);
    setWindowTitle(ApplicationTitle());

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("panelMain"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildTopBand());

    auto* body = m_body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    column->addLayout(body, 1);

    m_lookOut = new QToolBox(central);
    m_lookOut->setObjectName(QStringLiteral("LookOut1"));
    m_lookOut->setFixedWidth(104);
    m_lookOut->setAutoFillBackground(true);
    QPalette bar = m_lookOut->palette();
    bar.setColor(QPalette::Window, QColor(0xDC, 0xE3, 0xEB));
    m_lookOut->setPalette(bar);
    body->addWidget(m_lookOut);

    m_notebook = new QStackedWidget(central);
    m_notebook->setObjectName(QStringLiteral("NotebookMain"));
    m_notebook->addWidget(BuildCardPage());
    // Each call appends one page with a zero-margin column, and optionally a named empty panel in
    // it. The calls below fix the page indexes: 0 card, 1 RapportLayout, 2 Facturen, 3 Calender.
    auto addHost = [this](const char* page, const char* host) {
        auto* w = new QWidget(m_notebook);
        w->setObjectName(QString::fromLatin1(page));
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        if (host) {
            auto* panel = new QWidget(w);
            panel->setObjectName(QString::fromLatin1(host));
            new QVBoxLayout(panel);
            layout->addWidget(panel);
        }
        m_notebook->addWidget(w);
    };
    addHost("RapportLayout", "PanelRapDesigner");
    addHost("Facturen", nullptr);
    addHost("Calender", nullptr);   // the calendar window lives here while module 5 is current
    // Index 2 is the "Facturen" page, so the order of the addHost calls above decides where the
    // document page lands.
    BuildDocumentPage(m_notebook->widget(2));
    body->addWidget(m_notebook, 1);

    // The explorer grid docks here; the card designer's panel beside it.
    m_explorer = new QWidget(central);
    m_explorer->setObjectName(QStringLiteral("panel_explorer"));
    m_explorerLayout = new QVBoxLayout(m_explorer);
    m_explorerLayout->setContentsMargins(0, 0, 0, 0);
    m_explorerLayout->setSpacing(0);
    // The explorer sets its own width: 194 narrow, the whole window open.
    m_explorerWidget = new TExplorer(m_explorer);
    m_explorerLayout->addWidget(m_explorerWidget);
    // The explorer starts narrow.
    m_explorer->setFixedWidth(TExplorer::kNarrowWidth);
    body->addWidget(m_explorer);
    m_screenDesigner = new QWidget(central);
    m_screenDesigner->setObjectName(QStringLiteral("PanelScreenDesigner"));
    new QVBoxLayout(m_screenDesigner);
    // Stays hidden until a designer module shows it.
    m_screenDesigner->hide();
    body->addWidget(m_screenDesigner);

    setCentralWidget(central);

    m_reminderTimer = new QTimer(this);
    m_reminderTimer->setObjectName(QStringLiteral("Timer1"));
    connect(m_reminderTimer, &QTimer::timeout, this, &TfrmMain::OnReminderTimer);

    // These steps fill and wire the widgets made above, so they come last.
    BuildMenus();
    BuildButtonBar();
    BuildActions();
    ConnectMenuCommands();
    InstallExplorer();
    InstallCard();
    InstallCardDesigner();
    InstallAdministrationParts();
}

QWidget* TfrmMain::BuildTopBand()
{
    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("panelTop"));
    band->setFixedHeight(56);
    band->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(8);
    m_image1 = new QLabel(band);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setFixedSize(48, 48);
    m_image1->setScaledContents(true);
    // The window's eventFilter sees this label's events.
    m_image1->installEventFilter(this);
    row->addWidget(m_image1);
    // Sets m_toolbar, which the next line adds, so it must come first.
    BuildToolBar(band);
    row->addWidget(m_toolbar);
    row->addStretch(1);
    return band;
}

QWidget* TfrmMain::BuildCardPage()
{
    auto* page = new QWidget(m_notebook);
    page->setObjectName(QStringLiteral("BasisScherm"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleBar = new QWidget(page);
    m_titleBar->setObjectName(QStringLiteral("panelMainTitelbalk"));
    m_titleBar->setFixedHeight(kTitleBarHeight);
    m_titleBar->setAutoFillBackground(true);
    QPalette bar = m_titleBar->palette();
    bar.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    bar.setColor(QPalette::WindowText, Qt::white);
    m_titleBar->setPalette(bar);
    auto* row = new QHBoxLayout(m_titleBar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(6);
    m_imaPersIco = new QLabel(m_titleBar);
    m_imaPersIco->setObjectName(QStringLiteral("imaPersIco"));
    m_imaPersIco->setFixedSize(16, 16);
    row->addWidget(m_imaPersIco);
    m_labMainCap = new QLabel(m_titleBar);
    m_labMainCap->setObjectName(QStringLiteral("labMainCap"));
    QFont bold = m_labMainCap->font();
    bold.setBold(true);
    m_labMainCap->setFont(bold);
    row->addWidget(m_labMainCap, 1);
    column->addWidget(m_titleBar);

    m_scrollBox = new QScrollArea(page);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBoxKla"));
    m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    // Made without a parent; setWidget hands it to the scroll area, and widgetResizable makes it
    // follow the viewport size.
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("ScrollBoxKlaContents"));
    card->setAutoFillBackground(true);
    m_scrollBox->setWidget(card);
    m_scrollBox->setWidgetResizable(true);
    column->addWidget(m_scrollBox, 1);
    return page;
}

void TfrmMain::LoadImageLists()
{
    // Each strip is cut with its own icon size: 24 pixels for the tool icons, 16 for the other
    // two.
    m_toolIcons = LoadImageList(PictureFile(QStringLiteral("IL265.bmp")), 24);
    m_smallIcons = LoadImageList(PictureFile(QStringLiteral("ILsmall.bmp")), 16);
    m_contactIcons = LoadImageList(PictureFile(QStringLiteral("conIcons.gmp")), 16);
    // Needs m_toolIcons, so it follows the loads; it starts with the contacts module's tool bar.
    ApplyModuleToolbar(1);
    auto setIcon = [this](QToolButton* button, int index) {
        // Skips buttons that the button bar did not make.
        if (button)
            button->setIcon(ToolIcon(index));
    };
    setIcon(m_btnContacts, 9);
    setIcon(m_btnCalendar, 10);
    setIcon(m_btnProducts, 11);
    setIcon(m_btnDocuments, 12);
    setIcon(m_btnLists, 24);
    setIcon(m_btnEmails, 14);
    setIcon(m_btnWord, 45);
    setIcon(m_btnDesignClose, 37);
}

QIcon TfrmMain::ToolIcon(int index) const
{
    // An index outside the list gives an empty icon instead of failing in at().
    return index >= 0 && index < m_toolIcons.size() ? m_toolIcons.at(index) : QIcon();
}

void TfrmMain::InstallRecordHooks()
{
    m_selections->Install();
    TRecordHooks& hooks = m_dm->Rules().Hooks();
    // The record rules call back into the window to draw the icon and to refresh the card caption
    // and explorer heading.
    hooks.drawRecordIcon = [this](int icon) { DrawRecordIcon(icon); };
    hooks.refreshRecordCounter = [this] {
        UpdateCardCaption();
        m_explorerWidget->UpdateHeading();
    };
    InstallDocumentHooks();
}

void TfrmMain::DrawRecordIcon(int icon)
{
    QIcon picture;
    // Icon 0, a negative icon or one past the contact list falls back to small icon 13. For
    // example, icon 0 draws small icon 13, and icon 5 with 20 contact icons draws contact icon 5.
    // If both lists are too short, an empty pixmap is drawn.
    if (icon > 0 && icon < m_contactIcons.size())
        picture = m_contactIcons.at(icon);
    else if (kDefaultRecordIcon < m_smallIcons.size())
        picture = m_smallIcons.at(kDefaultRecordIcon);
    m_imaPersIco->setPixmap(picture.pixmap(16, 16));
    // Records the requested number even when the fallback was drawn.
    m_lastIcon = icon;
}

void TfrmMain::Progress(const QString& text)
{
    // Each service is optional; an empty one is skipped.
    if (m_services.progress)
        m_services.progress(text);
}

void TfrmMain::CloseSplash()
{
    if (m_services.closeSplash)
        m_services.closeSplash();
}

bool TfrmMain::StartUp()
{
    bool running = false;
    if (m_settings.HasDefaultAdministration()) {
        running = OpenDefaultAdministration();
    } else {
        CloseSplash();
        // A first run counts as started only if the service exists, returns true and leaves an
        // open administration.
        running = m_services.firstRun && m_services.firstRun(*this) && m_admin && m_admin->Status() == asOpen;
        if (running) {
            SetRunPhase(1);
        } else {
            // A cancelled first run ends at phase 3 without a message, unlike FailStart.
            m_outcome = RunOutcome::FirstRunCancelled;
            SetRunPhase(3);
            FreeAdministration();
            CloseSteps();
            close();
        }
    }
    // Reached by every path, so the splash is gone whether or not the start succeeded.
    CloseSplash();
    if (!running)
        return false;
    // Reminders also need a positive interval from the settings.
    if (m_settings.reminderOn && m_reminderTimer->interval() > 0)
        m_reminderTimer->start();
    // Language index 1 skips the translation; both branches set the access keys.
    if (LanguageIndex() != 1)
        TranslateAll();
    else
        SetAccelerators();
    return true;
}

bool TfrmMain::OpenDefaultAdministration()
{
    const QString name = m_settings.defaultAdministration;
    // For example, name "demo" gives DataFolder() + "demo/".
    const QString folder = DataFolder() + name + QLatin1Char('/');
    Progress(NL("Laden van database"));
    // A restore that was killed halfway leaves the administration whole, once tidied.
    FinishInterruptedRestores(DataFolder());
    const QFileInfo info(folder);
    // A read-only folder is only reported; opening goes on.
    if (info.isDir() && !info.isWritable()) {
        SendMessage({}, QStringLiteral("directory: \"") + DataFolder() + name + QStringLiteral("/\"  is READ-ONLY"));
    }
    int status = OpenAdministration(name);
    if (status == asOpen)
        Progress(NL("Laden van interface"));
    // The first-run set-up is offered only when the folder is missing and no "standaard/" folder
    // exists. If it fails, the status stays asFolderMissing and the start fails.
    if (status == asFolderMissing && !FolderExists(DataFolder() + QStringLiteral("standaard/"))) {
        CloseSplash();
        if (m_services.firstRun && m_services.firstRun(*this) && m_admin)
            status = m_admin->Status();
    }
    if (status != asOpen) {
        FailStart(status);
        return false;
    }
    SetRunPhase(1);
    return true;
}

void TfrmMain::FailStart(int status)
{
    QString reason;
    // An unknown status leaves the reason empty, so the message ends in "()".
    switch (status) {
    case asFolderMissing: reason = QStringLiteral("Administration not found"); break;
    case asTablesFailed: reason = QStringLiteral("Cannot open database"); break;
    case asPostFailed: reason = QStringLiteral("Corrupt Zip"); break;
    case asCalendarFailed: reason = QStringLiteral("Corrupt Calender"); break;
    case asProfilesFailed:
        reason = QStringLiteral("Corrupt Profile");
        // Besides the report, the profile file is deleted.
        DeleteFileIfExists(DataFolder() + QStringLiteral("profiles.val"));
        break;
    case asBindingFailed: reason = QStringLiteral("Active database error"); break;
    case asScreenMissing: reason = QStringLiteral("Misssing screen lay-out"); break;
    default: break;
    }
    SetRunPhase(3);
    m_outcome = RunOutcome::StartFailed;
    CloseSplash();
    // The %s takes the application title, and the reason is appended inside the parentheses on the
    // next line.
    const QString text = FillPlaceholders(
        Translate(NL("Een van de bestanden die nodig zijn voor opstarten is beschadigd of onbreekt. "
                     "%s kan niet opgestart worden! (")),
        {ApplicationTitle()});
    ShowNotice(text + reason + QLatin1Char(')'), false);
    MarkFailedStart();
    FreeAdministration();
    CloseSteps();
    close();
}

void TfrmMain::UpdateCaption()
{
    // The administration's name and VAT mode appear only while it is open.
    if (m_admin && m_admin->Status() == asOpen)
        setWindowTitle(MainWindowCaption(m_admin->Name(), m_admin->VatInclusive()));
    else
        setWindowTitle(ApplicationTitle());
}

void TfrmMain::TranslateAll()
{
    TranslateWindow(this);
    // The six drop-down menus are translated one by one, besides the window itself.
    for (QMenu* menu : {m_popFile, m_popEdit, m_popSearch, m_popExtra, m_popSel, m_popHelp})
        TranslateMenu(menu);
    // Texts that follow the module are set again from their sources.
    ApplyModuleToolbar(m_module > 0 ? m_module : 1);
    for (int i = 0; i < m_lookOut->count(); ++i) {
        // Toolbox positions can differ from m_lookOutPages, which also lists hidden pages, so each
        // page is looked up. Pages not in the list keep their text.
        const int at = m_lookOutPages.indexOf(m_lookOut->widget(i));
        if (at >= 0)
            m_lookOut->setItemText(i, Translate(m_lookOutCaptions.at(at)));
    }
    UpdateCaption();
    UpdateCardCaption();
    SetAccelerators();
}
