// The calendar in the main window: module 5 hosts the calendar form on the "Calender" page,
// the reminder timer and "Lopende afspraken" go through the one reminder dialog, and the
// calendar's menu items (appointments, events, the iCalendar exchange).

#include "shell/windows/mainwindow.h"
#include "shell/windows/mainwindow_calendar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "calendar/calendarstore.h"
#include "calendar/icalendar.h"
#include "calendar/windows/calendarprint.h"
#include "calendar/windows/calform.h"
#include "calendar/windows/daygrid.h"
#include "calendar/windows/monthview.h"
#include "calendar/windows/perioddialog.h"
#include "calendar/windows/reminderdialog.h"
#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "selections/selectionservice.h"
#include "shell/windows/explorer.h"

namespace {

// Index of the "Calender" page in the notebook.
constexpr int kCalendarPage = 3;
// The menu texts used to find the iCalendar items in the File menu.
const QString kImportItem = QStringLiteral("Importeren uit iCalendar (.ics)...");
const QString kExportItem = QStringLiteral("Exporteren naar iCalendar (.ics)...");

// Asks for a file to open or to save. A save name without a suffix gets ".ics", so "agenda"
// becomes "agenda.ics", while "agenda.txt" is kept as it is. A cancelled dialog returns an empty
// string.
QString AskICalendarFile(QWidget* parent, bool forSaving)
{
    const QString filter = QStringLiteral("iCalendar (*.ics)");
    if (!forSaving)
        return QFileDialog::getOpenFileName(parent, Translate(NL("Importeren uit iCalendar (.ics)...")),
                                            QDir::homePath(), filter);
    QString file = QFileDialog::getSaveFileName(parent, Translate(NL("Exporteren naar iCalendar (.ics)...")),
                                                QDir::homePath(), filter);
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".ics");
    return file;
}

} // namespace

// Defined here, where the member types are complete, so the unique_ptr members can be destroyed.
TCalendarParts::TCalendarParts() = default;
TCalendarParts::~TCalendarParts() = default;

// Creates the calendar parts and the store on first use and keeps them until ReleaseCalendar. It
// returns null whenever no administration is open.
TCalendarStore* TfrmMain::CalendarStore()
{
    TDatabase* db = m_admin && m_admin->Status() == asOpen ? m_dm->Database() : nullptr;
    if (!db)
        return nullptr;
    if (!m_calendar)
        m_calendar = std::make_unique<TCalendarParts>();
    if (!m_calendar->store)
        m_calendar->store = std::make_unique<TCalendarStore>(*db, m_admin->Name(), m_admin->AdminIni());
    return m_calendar->store.get();
}

TfrmCal* TfrmMain::CalendarForm() const
{
    return m_calendar ? m_calendar->form.data() : nullptr;
}

bool TfrmMain::CalendarShown() const
{
    // True only in module 5 with a form in place; the form alone can outlive neither.
    return m_module == 5 && CalendarForm();
}

// Creates the ticker and its one reminder dialog on first use. The dialog's hooks and connections
// are set only then, so they are not duplicated on later calls. It returns null without an open
// administration.
TReminderTicker* TfrmMain::ReminderTicker()
{
    TCalendarStore* store = CalendarStore();
    if (!store)
        return nullptr;
    if (!m_calendar->ticker) {
        m_calendar->ticker = std::make_unique<TReminderTicker>(*store, OvraIni(), this);
        TdlAppointments* dialog = m_calendar->ticker->Dialog();
        dialog->appointmentHooks = CalendarHooks();
        dialog->locateContact = [this](qint64 contact) {
            // All contacts, so the contact is there to go to.
            m_selections->Deactivate(1);
            SwitchModule(1, 1, contact);
        };
        // A record of -1 means no record is asked for when the calendar opens.
        dialog->openCalendar = [this] { SwitchModule(5, 1, -1); };
        // Closing marks reminders shown, "Afspraak aanpassen" changes appointments.
        connect(dialog, &QDialog::finished, this, [this] {
            if (TfrmCal* form = CalendarForm())
                form->Rebuild();
        });
    }
    return m_calendar->ticker.get();
}

// The form is deleted before m_calendar is reset, because the form was built on the store that the
// reset destroys.
void TfrmMain::ReleaseCalendar()
{
    if (!m_calendar)
        return;
    // Freed while shown (another administration opens): the form keeps the chosen days in
    // "cal.ini" as it goes, the window looks as outside the calendar.
    if (TfrmCal* form = CalendarForm()) {
        delete form;
        PressModuleButton(m_btnCalendar, false);
        m_explorer->show();
    }
    m_calendar.reset();
}

TAppointmentHooks TfrmMain::CalendarHooks()
{
    TAppointmentHooks hooks;
    hooks.chooseContact = [this](qint64* number, QString* name) { return ChooseAppointmentContact(number, name); };
    hooks.writeHistory = [this](const TAppointmentHistory& entry) { WriteAppointmentHistory(entry); };
    return hooks;
}

// Starts the choice at the appointment's contact or, when it has none, at the last contact. Number
// and name are written only when the chosen contact's row is found; otherwise both stay as they
// were and false is returned.
bool TfrmMain::ChooseAppointmentContact(qint64* number, QString* name)
{
    TDatabase* db = m_dm->Database();
    if (!db)
        return false;
    // A new contact is made in the contacts module, not from inside an appointment.
    const qint64 chosen = ChooseContact(*number > 0 ? *number : m_lastContact, 5, false);
    if (chosen <= 0)
        return false;
    QVariantList row;
    if (ReadFirstRow(*db, QStringLiteral("SELECT ComName FROM Adressen WHERE nummer = ?"), {chosen}, &row)
        != RowRead::Found)
        return false;
    *number = chosen;
    *name = row.value(0).toString();
    return true;
}

// Expects CalendarStore to succeed, which also creates m_calendar for storing the form.
void TfrmMain::EnterCalendar()
{
    TCalendarStore* store = CalendarStore();
    PressModuleButton(m_btnCalendar, true);
    // The calendar has no list of records: the form takes the explorer's room.
    m_explorer->hide();
    // With no data source bound, the explorer widget no longer follows a table while the calendar
    // is shown.
    m_explorerWidget->BindDataSource(nullptr, m_module);
    QWidget* page = m_notebook->widget(kCalendarPage);
    auto* form = new TfrmCal(*store, DataFolder(), page);
    form->appointmentHooks = CalendarHooks();
    page->layout()->addWidget(form);
    m_calendar->form = form;
    // Shown, the form may ask the first entry's question: with the normal cursor.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    m_notebook->setCurrentIndex(kCalendarPage);
    QApplication::restoreOverrideCursor();
    form->Grid()->setFocus();
}

// Returns the record for the next module to locate. When going to module 1 with no record asked
// (-1), the current appointment's own contact is returned instead. For example, contact 42 on the
// chosen appointment gives 42; going to module 7 leaves -1.
qint64 TfrmMain::LeaveCalendar(int newModule, qint64 recordToLocate)
{
    PressModuleButton(m_btnCalendar, false);
    TfrmCal* form = CalendarForm();
    if (!form)
        return recordToLocate;
    // Only a contact of this administration is located, and only among the contacts.
    qint64 contact = 0;
    if (const TGridItem* item = form->Grid()->CurrentItem())
        contact = form->Store().OwnContact(item->appointment);
    delete form;
    m_explorer->show();
    if (newModule == 1 && contact >= 1 && recordToLocate == -1)
        return contact;
    return recordToLocate;
}

// Returns false when no calendar form is shown or the id is not in the store.
bool TfrmMain::JumpToAppointment(qint64 id)
{
    TfrmCal* form = CalendarForm();
    if (!form)
        return false;
    const std::optional<TAppointment> appointment = form->Store().Find(id);
    if (!appointment)
        return false;
    form->JumpTo(appointment->date, appointment->time);
    return true;
}

// Opens the appointment dialog for the current contact at the current date and time, with lead
// index 3. It returns true only when the dialog gives back an appointment. It needs module 1 and a
// non-empty active contact table.
bool TfrmMain::AddAppointmentForContact()
{
    TCalendarStore* store = CalendarStore();
    TTable* contacts = m_dm->tabContacts;
    if (!store || m_module != 1 || !contacts->Active() || contacts->IsEmpty())
        return false;
    // Leaves edit mode before the contact's number and name are read.
    contacts->CheckBrowseMode();
    const QDateTime now = QDateTime::currentDateTime();
    TAppointmentRequest request;
    request.date = now.date();
    request.time = now.time();
    request.leadIndex = 3;
    // The contact's number is read from the table's first field.
    request.contactNumber = contacts->Field(0)->AsVariant().toLongLong();
    request.contactName = contacts->FieldByName(QStringLiteral("ComName"))->AsString();
    return OpenAppointmentDialog(*store, request, CalendarHooks(), this).has_value();
}

bool TfrmMain::ImportICalendarFile()
{
    TfrmCal* form = CalendarForm();
    if (!form)
        return false;
    const QString file = chooseICalendarFile(false);
    if (file.isEmpty())
        return false;
    // The current time is passed to the import along with the store and the file.
    const TICalendarImport result = ImportICalendar(form->Store(), file, QDateTime::currentDateTime());
    if (!result.ok) {
        ShowNotice(result.error, false);
        return false;
    }
    form->MarkRange(form->MonthView()->LastShownDate(), form->MonthView()->FirstShownDate());
    form->Rebuild();
    // A successful import reports its summary after the grid is rebuilt.
    ShowNotice(ICalendarImportSummary(result), false);
    return true;
}

bool TfrmMain::ExportICalendarFile()
{
    TfrmCal* form = CalendarForm();
    if (!form)
        return false;
    // Any answer other than the two buttons ends the export without writing.
    const int choice = Ask(NL("Welke afspraken wilt u exporteren?"), true, NL("Gekozen dagen"), NL("Periode..."));
    std::optional<std::pair<QDate, QDate>> period;
    if (choice == AskSecond) {
        period = ChoosePeriod(this);
        if (!period)
            return false;
    } else if (choice != AskFirst) {
        return false;
    }
    const QString file = chooseICalendarFile(true);
    if (file.isEmpty())
        return false;
    QString error;
    int written = 0;
    // A period exports its date range; otherwise the days chosen in the form are exported.
    const bool ok = period ? ExportICalendar(form->Store(), period->first, period->second, file, &error, &written)
                           : ExportICalendar(form->Store(), form->ChosenDays(), file, &error, &written);
    if (!ok) {
        ShowNotice(error, false);
        return false;
    }
    // The count filled in is the number of appointments the export reported as written.
    ShowNotice(FillPlaceholders(Translate(NL("%d afspraken geëxporteerd naar %s")),
                                {QString::number(written), QDir::toNativeSeparators(file)}),
               false);
    return true;
}

void TfrmMain::ConnectCalendarCommands()
{
    // Kept as members so the file question and the reminder tick can be replaced.
    chooseICalendarFile = [this](bool forSaving) { return AskICalendarFile(this, forSaving); };
    // Each tick passes the current module and whether the window is active, and creates the ticker
    // when none exists yet.
    reminderTick = [this] {
        if (TReminderTicker* ticker = ReminderTicker())
            ticker->Tick(m_module, isActiveWindow());
    };
    // The "Lopende afspraken" menu item triggers this command, so both paths open the same
    // reminder dialog.
    QAction* running = Command("actLopendeAfspraken");
    connect(running, &QAction::triggered, this, [this] {
        if (TReminderTicker* ticker = ReminderTicker())
            ticker->ShowRunning(m_module == 5);
    });
    if (QAction* item = FindMenuAction(m_popExtra, QStringLiteral("Lopende afspraken")))
        connect(item, &QAction::triggered, running, &QAction::trigger);
    if (QAction* item = FindMenuAction(m_popEdit, QStringLiteral("Afspraak toevoegen")))
        connect(item, &QAction::triggered, this, &TfrmMain::AddAppointmentForContact);
    if (QAction* item = FindMenuAction(m_popFile, QStringLiteral("Evenementen")))
        connect(item, &QAction::triggered, this, [this] {
            if (TfrmCal* form = CalendarForm())
                form->ChooseEvents();
        });
    if (QAction* item = FindMenuAction(m_popFile, kImportItem))
        connect(item, &QAction::triggered, this, &TfrmMain::ImportICalendarFile);
    if (QAction* item = FindMenuAction(m_popFile, kExportItem))
        connect(item, &QAction::triggered, this, &TfrmMain::ExportICalendarFile);
    // "Toevoegen" and "Verwijderen" (the edit menu's items too) act on the day grid.
    connect(Command("actToevoegen"), &QAction::triggered, this, [this] {
        if (CalendarShown())
            CalendarForm()->AddAppointment();
    });
    connect(Command("actVerwijderen"), &QAction::triggered, this, [this] {
        if (CalendarShown())
            CalendarForm()->DeleteAppointment();
    });
    // "Afdrukken" (and Ctrl+P) print the chosen days or a period through the report engine.
    const auto printCalendar = [this] {
        // Printing is refused while a print preview is already open.
        if (!CalendarShown() || !m_dm)
            return;
        if (m_previewOpen) {
            ShowNotice(NL("Er is printvoorbeeld open. Sluit dit eerst om verder te gaan."));
            return;
        }
        PrintCalendar(*m_dm, *CalendarForm(), this);
    };
    // The "Afdrukken" item is looked up for module 5, the calendar module.
    if (QAction* item = FindMenuActionOf(m_popFile, QStringLiteral("Afdrukken"), 5))
        connect(item, &QAction::triggered, this, printCalendar);
    connect(Command("actAfdrukken"), &QAction::triggered, this, printCalendar);
}
