/*
 * Drives the running main window through its calendar module with simulated keys, clicks and menu
 * triggers, then checks the appointment store, the grid, the contacts table and the written files.
 * A shared fixture seeds two contacts, installs a scripted contact chooser and offers helpers to
 * add appointments and send keys. Each test first calls Start, then enters the calendar through
 * its tool button. Dialog handlers are set up with WhenModal before the key or trigger that opens
 * the modal dialog, so they run while the dialog is showing.
 */
#include "mainwindow_fixture.h"

#include "calendar/calendarstore.h"
#include "calendar/windows/appointmentdialog.h"
#include "calendar/windows/calform.h"
#include "calendar/windows/daygrid.h"
#include "calendar/windows/eventsdialog.h"
#include "calendar/windows/messageedit.h"
#include "calendar/windows/monthview.h"
#include "calendar/windows/perioddialog.h"
#include "calendar/windows/reminderdialog.h"
#include "reports/previewhook.h"
#include "reports/printpipeline.h"
#include "reports/reportlayout.h"
#include "reports/templatestore.h"
#include "reports/windows/printcommands.h"
#include "reports/windows/templateselector.h"
#include "foundation/widgets/bledit.h"
#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "documents/windows/kiezer.h"
#include "selections/windows/searchform.h"

#include <QAction>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Looks up a menu item by text as the user would see it when the menu opens.
QAction* MenuItem(QMenu* menu, const QString& source)
{
    // Emitting aboutToShow first lets any handler connected to it set the items' visibility, text
    // and enabled state before the lookup, so the checks see the menu as shown.
    Q_EMIT menu->aboutToShow();
    return FindMenuAction(menu, source);
}

// The user works in the running window with the keyboard and the mouse.
class CalendarWindowTest : public ShownMainWindowTest
{
protected:
    // Seeds the administration with contacts 900 and 901, the two numbers the linking and locating
    // tests rely on.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        // The first entry's question has its own test.
        WriteSetting(OvraIni(), QStringLiteral("CALFIRSTTIME"), QStringLiteral("FALSE"));
        // Inserted after MakeAdministration so the rows go into the administration that the window
        // opens.
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName) VALUES "
                                            "(900, 'Janssens NV'), (901, 'Peeters BV')")));
    }
    // Must run before any test step that can open the contact chooser, because it installs the
    // scripted chooser on the freshly shown window.
    void Start()
    {
        ShowStartedWindow();
        // The scripted chooser records whether a new contact was offered, types "peet" and
        // confirms, so its result is contact 901, the only seeded name containing that text.
        window->runChooser = [this](TdlKiezer& chooser) {
            chooserOfferedNew = chooser.NewButton()->isVisible();
            QTest::keyClicks(chooser.SearchBox(), QStringLiteral("peet"));
            QTest::mouseClick(chooser.OkButton(), Qt::LeftButton);
            return chooser.Result();
        };
    }

    // Clicks the calendar tool button and returns the form the window then holds; the button must
    // be visible and the window must report module 5 afterwards.
    TfrmCal* EnterCalendar()
    {
        auto* button = window->findChild<QToolButton*>(QStringLiteral("btnMenuCalender"));
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(window->CurrentModule(), 5);
        return window->CalendarForm();
    }

    TCalendarStore& Store() { return *window->CalendarStore(); }

    // Stores an appointment with reminding on and returns its new id. The reminder moment is the
    // appointment moment minus leadSeconds: 09:30 with 3600 gives 08:30. The administration is
    // kept only when a contact is linked, otherwise it stays empty. The subject is stored as
    // given, with no time prefix.
    qint64 Add(const QDate& date, const QTime& time, const QString& subject, qint64 leadSeconds = 900,
               qint64 contact = 0, const QString& administration = QStringLiteral("Demo"))
    {
        TAppointment a;
        a.date = date;
        a.time = time;
        a.subject = subject;
        a.remind = true;
        a.SetReminderMoment(a.Moment().addSecs(-leadSeconds));
        a.contactNumber = contact;
        a.administration = contact ? administration : QString();
        // On failure the store's last error is printed with the failed expectation.
        EXPECT_TRUE(Store().Add(a)) << Store().LastError().toStdString();
        // The id is read after Add, so the store is expected to fill it in.
        return a.id;
    }

    // Window shortcuts such as Ctrl+N, Ctrl+M and Ctrl+F are sent to the window, so it must be
    // active first; a fatal assertion stops the test if activation never comes.
    void Activate()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, key, modifiers);
        // Processing events after the key lets queued work finish before the test checks the
        // result.
        QApplication::processEvents();
    }

    // Starts true so a chooser that never runs cannot pass the check that no new contact was
    // offered.
    bool chooserOfferedNew = true;
    // Computed once when the fixture is built, so every expectation in a test compares against the
    // same day.
    const QDate today = QDate::currentDate();
    const QDate tomorrow = today.addDays(1);
};

// Checks the calendar's page, buttons and menus, then leaves the module and comes back to see that
// the chosen days survive.
TEST_F(CalendarWindowTest, TheCalendarModuleShowsTheFormAndLeavingKeepsTheChosenDays)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TfrmCal* form = EnterCalendar();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(window->findChild<QStackedWidget*>(QStringLiteral("NotebookMain"))->currentIndex(), 3);
    EXPECT_TRUE(window->findChild<QToolButton*>(QStringLiteral("btnMenuCalender"))->isChecked());
    EXPECT_FALSE(window->findChild<QToolButton*>(QStringLiteral("btnMenuContacts"))->isChecked());
    EXPECT_FALSE(window->ExplorerPanel()->isVisible()) << "the calendar has no record list";
    EXPECT_EQ(form->ChosenDays(), QList<QDate>{today});
    // Selecting tomorrow adds it to today, so two days are chosen after this line.
    form->MonthView()->SelectDate(tomorrow);
    // The file menu holds the calendar's items, its printing among them.
    EXPECT_TRUE(MenuItem(window->FileMenu(), QStringLiteral("Evenementen"))->isVisible());
    EXPECT_TRUE(MenuItem(window->FileMenu(), QStringLiteral("Importeren uit iCalendar (.ics)..."))->isVisible());
    EXPECT_TRUE(MenuItem(window->FileMenu(), QStringLiteral("Exporteren naar iCalendar (.ics)..."))->isVisible());
    // Two "Afdrukken" items exist; the one looked up with 5 must be shown and the one with 7
    // hidden while the calendar is open.
    QAction* print = FindMenuActionOf(window->FileMenu(), QStringLiteral("Afdrukken"), 5);
    ASSERT_TRUE(print);
    EXPECT_TRUE(print->isVisible());
    EXPECT_FALSE(FindMenuActionOf(window->FileMenu(), QStringLiteral("Afdrukken"), 7)->isVisible());

    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMenuContacts")), Qt::LeftButton);
    EXPECT_EQ(window->CurrentModule(), 1);
    // Leaving the module removes the form, so the chosen days can only come back from stored
    // settings.
    EXPECT_EQ(window->CalendarForm(), nullptr);
    EXPECT_TRUE(window->ExplorerPanel()->isVisible());
    form = EnterCalendar();
    EXPECT_EQ(form->ChosenDays(), (QList<QDate>{today, tomorrow})) << "cal.ini keeps the chosen days";
}

// Adds one appointment through the Insert key on the grid and one through Ctrl+N, both via the
// new-appointment dialog, then removes both by two routes.
TEST_F(CalendarWindowTest, InsertAndToevoegenAddThroughTheDialogAndDeleteRemoves)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TfrmCal* form = EnterCalendar();
    TDayGrid* grid = form->Grid();
    grid->setFocus();
    // Each call sets up a handler for the next dialog only, so it is called again before each
    // command that opens one.
    const auto typeSubject = [](const QString& subject, int hour) {
        WhenModal<TdlNewAppointment>([subject, hour](TdlNewAppointment* dialog) {
            dialog->DateEdit()->setDate(QDate::currentDate().addDays(1));
            dialog->TimeEdit()->setTime(QTime(hour, 0));
            QTest::keyClicks(dialog->SubjectEdit(), subject);
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        });
    };
    typeSubject(QStringLiteral("Tandarts"), 9);
    Key(grid, Qt::Key_Insert);
    typeSubject(QStringLiteral("Kapper"), 10);
    Activate();
    Key(window.get(), Qt::Key_N, Qt::ControlModifier);
    const QList<TAppointment> added = Store().OnDay(tomorrow);
    ASSERT_EQ(added.size(), 2);
    // The dialog prefixes the subject with the chosen time: hour 9 and "Tandarts" are stored as
    // "09:00 Tandarts".
    EXPECT_EQ(added.at(0).subject, QStringLiteral("09:00 Tandarts"));
    EXPECT_EQ(added.at(1).subject, QStringLiteral("10:00 Kapper"));
    EXPECT_TRUE(form->ChosenDays().contains(tomorrow)) << "the dialog's day is shown";

    // Delete on the first one asks and removes it.
    const TGridItem* first = nullptr;
    // The grid's layout is searched by id because the row and column of an appointment depend on
    // its time.
    for (const TGridItem& item : grid->Layout().items)
        if (item.appointment.id == added.at(0).id)
            first = &item;
    ASSERT_TRUE(first);
    grid->SetCurrentCell(first->column, first->row);
    // Cleared so that the next check only sees the confirmation raised by this Delete.
    messages.clear();
    Key(grid, Qt::Key_Delete);
    EXPECT_TRUE(Said(QStringLiteral("wordt verwijderd!")));
    ASSERT_EQ(Store().OnDay(tomorrow).size(), 1);
    // The edit menu's "Verwijderen" is the same command.
    for (const TGridItem& item : grid->Layout().items)
        if (item.appointment.id == added.at(1).id)
            grid->SetCurrentCell(item.column, item.row);
    // The second appointment is made current first, so the menu command acts on it and leaves the
    // day empty.
    QAction* remove = MenuItem(window->EditMenu(), QStringLiteral("Verwijderen"));
    ASSERT_TRUE(remove->isVisible() && remove->isEnabled());
    remove->trigger();
    EXPECT_TRUE(Store().OnDay(tomorrow).isEmpty());
}

// Positions contacts on 900, adds an appointment from the edit menu, switches its contact through
// the chooser and checks both the store and the history log.
TEST_F(CalendarWindowTest, AfspraakToevoegenLinksTheContactAndContactWijzigenChoosesAnother)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    TTable* contacts = window->DataModule()->tabContacts;
    ASSERT_TRUE(contacts->Locate(QStringLiteral("nummer"), 900));
    QAction* item = MenuItem(window->EditMenu(), QStringLiteral("Afspraak toevoegen"));
    ASSERT_TRUE(item && item->isVisible() && item->isEnabled());
    // The menu text carries the current contact's name, which shows the located record feeds the
    // command.
    EXPECT_EQ(item->text(), QStringLiteral("Afspraak toevoegen <Janssens NV...>"));
    QString linkedFirst;
    WhenModal<TdlNewAppointment>([&linkedFirst](TdlNewAppointment* dialog) {
        linkedFirst = dialog->ContactLabel()->text();
        dialog->DateEdit()->setDate(QDate::currentDate().addDays(1));
        dialog->TimeEdit()->setTime(QTime(10, 0));
        QTest::keyClicks(dialog->SubjectEdit(), QStringLiteral("Overleg"));
        // The contact button runs the scripted chooser from Start, which returns contact 901 in
        // place of the first one.
        QTest::mouseClick(dialog->ContactButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    item->trigger();
    EXPECT_EQ(linkedFirst, QStringLiteral("Janssens NV"));
    EXPECT_FALSE(chooserOfferedNew) << "no new contact from inside an appointment";
    const QList<TAppointment> stored = Store().OnDay(tomorrow);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().subject, QStringLiteral("10:00 Overleg"));
    EXPECT_EQ(stored.first().contactNumber, 901);
    EXPECT_EQ(stored.first().contactName, QStringLiteral("Peeters BV"));
    // The appointment takes the open administration's name along with the contact.
    EXPECT_EQ(stored.first().administration, QStringLiteral("Demo"));
    // The appointment is in the contact's history.
    QVariantList entry;
    ASSERT_EQ(ReadFirstRow(*window->DataModule()->Database(), QStringLiteral("SELECT ltype, pnr, BeNaam, ldata FROM Log"),
                           {}, &entry),
              RowRead::Found);
    // The log type is expected to be 7 for an appointment with reminding on and 8 without,
    // matching the stored flag.
    EXPECT_EQ(entry.at(0).toInt(), stored.first().remind ? 7 : 8);
    EXPECT_EQ(entry.at(1).toLongLong(), 901);
    EXPECT_EQ(entry.at(2).toString(), QStringLiteral("Peeters BV"));
    EXPECT_EQ(entry.at(3).toString(), QStringLiteral("10:00 Overleg"));
}

// Ctrl+M opens the reminder dialog with every coming appointment, not only due ones.
TEST_F(CalendarWindowTest, CtrlMShowsEveryRunningAppointment)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Add(today.addDays(20), QTime(9, 0), QStringLiteral("09:00 Later"));
    Add(today.addDays(10), QTime(9, 0), QStringLiteral("09:00 Sooner"));
    Key(window.get(), Qt::Key_M, Qt::ControlModifier);
    TdlAppointments* dialog = window->ReminderTicker()->Dialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->TimerMode());
    ASSERT_EQ(dialog->List()->count(), 2);
    // The appointment added second, ten days ahead, is listed first, so the list is ordered by
    // moment and not by insertion.
    EXPECT_TRUE(dialog->List()->item(0)->text().endsWith(QStringLiteral("Sooner")));
    EXPECT_TRUE(dialog->CalendarButton()->isEnabled());
    dialog->reject();
    EnterCalendar();
    Activate();
    Key(window.get(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog's calendar button is disabled when the calendar is already shown.
    EXPECT_FALSE(dialog->CalendarButton()->isEnabled()) << "inside the calendar";
    dialog->reject();
}

// The first appointment lies ten minutes ahead with a fifteen minute lead, so its reminder moment
// passed five minutes ago and it is due; tomorrow's 11:00 one with the default lead is not yet
// due.
TEST_F(CalendarWindowTest, AReminderTickPopsUpADueReminderInContactsOnlyAndFindsItsContact)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const QDateTime soon = QDateTime::currentDateTime().addSecs(10 * 60);
    Add(soon.date(), soon.time(), QStringLiteral("Bellen"), 15 * 60, 901);
    Add(tomorrow, QTime(11, 0), QStringLiteral("11:00 Not yet"));
    EnterCalendar();
    // The timer's timeout is invoked by hand to run one tick without waiting.
    QMetaObject::invokeMethod(window->ReminderTimer(), "timeout");
    TdlAppointments* dialog = window->ReminderTicker()->Dialog();
    EXPECT_FALSE(dialog->isVisible()) << "not inside the calendar";

    // After switching away from the calendar the same tick shows the due reminder, and only that
    // one.
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMenuProducts")), Qt::LeftButton);
    QMetaObject::invokeMethod(window->ReminderTimer(), "timeout");
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->TimerMode());
    ASSERT_EQ(dialog->List()->count(), 1);
    EXPECT_TRUE(dialog->List()->item(0)->text().endsWith(QStringLiteral("Bellen")));
    // "Contact opzoeken" goes to the contact among all contacts.
    dialog->List()->setCurrentRow(0);
    ASSERT_TRUE(dialog->LocateButton()->isVisible());
    // The locate button switches to module 1 and moves the contacts table onto the appointment's
    // contact, 901.
    QTest::mouseClick(dialog->LocateButton(), Qt::LeftButton);
    EXPECT_EQ(window->CurrentModule(), 1);
    EXPECT_EQ(window->DataModule()->tabContacts->FieldByName(QStringLiteral("nummer"))->AsInteger(), 901);
    // Ticked and closed, it is shown for good: the next tick finds nothing.
    dialog->MarkAll();
    dialog->accept();
    QMetaObject::invokeMethod(window->ReminderTimer(), "timeout");
    EXPECT_FALSE(dialog->isVisible());
}

// Searches the calendar's subjects from the search form and jumps to the hit seventy days ahead.
TEST_F(CalendarWindowTest, CtrlFInTheCalendarFindsAnAppointmentAndJumpsToIt)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const QDate far = today.addDays(70);
    Add(far, QTime(15, 30), QStringLiteral("15:30 Dentist"));
    Add(tomorrow, QTime(9, 0), QStringLiteral("09:00 Baker"));
    TfrmCal* form = EnterCalendar();
    ASSERT_TRUE(window->CanSearch());
    Activate();
    int found = -1;
    WhenModal<TfrmZoeken>([&found](TfrmZoeken* search) {
        auto* field = search->findChild<QComboBox*>(QStringLiteral("cbVeld1"));
        // The field combo's items carry field names as data, so the subject field is picked by its
        // data rather than its visible text.
        field->setCurrentIndex(field->findData(QStringLiteral("cal_Subject"), Qt::UserRole, Qt::MatchFixedString));
        search->findChild<QComboBox*>(QStringLiteral("cbExpr1"))->setCurrentIndex(1);  // "bevat"
        auto* value = search->findChild<QLineEdit*>(QStringLiteral("MaskEdit1"));
        value->setFocus();
        // Lowercase "dentist" still finds "15:30 Dentist", so one hit means the search ignores
        // case.
        QTest::keyClicks(value, QStringLiteral("dentist"));
        QTest::keyClick(value, Qt::Key_Return);
        found = search->ResultCount();
        search->Grid()->setFocus();
        // A result row is made current before Escape, and the form then shows that appointment's
        // day and time.
        search->Grid()->setCurrentIndex(search->Grid()->model()->index(0, 1));
        QTest::keyClick(search, Qt::Key_Escape);
    });
    Key(window.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(form->ChosenDays(), QList<QDate>{far});
    // The current row must be the grid's first row for 15:30, with the found appointment as
    // current item.
    EXPECT_EQ(form->Grid()->CurrentRow(), form->Grid()->Layout().FirstRowOf(QTime(15, 30)));
    ASSERT_TRUE(form->Grid()->CurrentItem());
    EXPECT_EQ(form->Grid()->CurrentItem()->appointment.subject, QStringLiteral("15:30 Dentist"));
}

// Exports the chosen day to an .ics file, removes the appointments, imports them back, imports
// again to see duplicates skipped, exports a period and refuses a file that holds no calendar.
TEST_F(CalendarWindowTest, AnICalendarRoundTripThroughTheFileMenu)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The subject contains a comma and the lead is one hour, so both must survive the file; the
    // import later expects 08:30.
    Add(tomorrow, QTime(9, 30), QStringLiteral("09:30 Dentist, upstairs"), 3600);
    Add(tomorrow, QTime(12, 0), QStringLiteral("Wapenstilstand"));
    Add(today.addDays(3), QTime(8, 0), QStringLiteral("08:00 Elsewhere"));
    TfrmCal* form = EnterCalendar();
    // Only tomorrow is chosen, so the export takes its two appointments and leaves out the one
    // three days ahead.
    form->MonthView()->ClearSelection();
    form->MonthView()->SelectDate(tomorrow);
    const QString file = home.file(QStringLiteral("out.ics"));
    QList<bool> asked;
    // Every file question is answered with the same path; the flag recorded per call tells export
    // (true) from import (false).
    window->chooseICalendarFile = [&](bool forSaving) {
        asked.append(forSaving);
        return file;
    };
    messages.clear();
    MenuItem(window->FileMenu(), QStringLiteral("Exporteren naar iCalendar (.ics)..."))->trigger();
    EXPECT_TRUE(Said(QStringLiteral("Welke afspraken wilt u exporteren?")));
    EXPECT_TRUE(Said(QStringLiteral("2 afspraken geëxporteerd naar"))) << messages.join('|').toStdString();
    ASSERT_TRUE(QFile::exists(file));
    for (const TAppointment& a : Store().OnDay(tomorrow))
        ASSERT_TRUE(Store().Remove(a.id));
    // Rebuilt by hand so the grid no longer shows the appointments removed straight from the
    // store.
    form->Rebuild();

    messages.clear();
    QAction* import = MenuItem(window->FileMenu(), QStringLiteral("Importeren uit iCalendar (.ics)..."));
    import->trigger();
    EXPECT_TRUE(Said(QStringLiteral("Toegevoegd: 2 afspraken. Overgeslagen: 0."))) << messages.join('|').toStdString();
    const QList<TAppointment> back = Store().OnDay(tomorrow);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.at(0).subject, QStringLiteral("09:30 Dentist, upstairs"));
    EXPECT_EQ(back.at(0).ReminderMoment(), QDateTime(tomorrow, QTime(8, 30)));
    EXPECT_EQ(back.at(1).subject, QStringLiteral("Wapenstilstand"));
    EXPECT_EQ(form->Grid()->Layout().items.size(), 2) << "the grid shows them at once";
    messages.clear();
    import->trigger();
    // A second import of the same file adds nothing and counts both entries as skipped.
    EXPECT_TRUE(Said(QStringLiteral("Toegevoegd: 0 afspraken. Overgeslagen: 2.")));
    EXPECT_EQ(asked, (QList<bool>{true, false, false}));

    // "Periode...": a range from the period dialog.
    SetMessageHook([this](const MessageRequest& request) {
        messages.append(request.text);
        return MessageAnswer{AskSecond, QString(), false};
    });
    WhenModal<TdlPeriode>([this](TdlPeriode* period) {
        period->FromEdit()->setDate(tomorrow);
        // From tomorrow to three days ahead covers all three stored appointments, so three are
        // exported.
        period->ToEdit()->setDate(today.addDays(3));
        period->accept();
    });
    messages.clear();
    MenuItem(window->FileMenu(), QStringLiteral("Exporteren naar iCalendar (.ics)..."))->trigger();
    EXPECT_TRUE(Said(QStringLiteral("3 afspraken geëxporteerd naar"))) << messages.join('|').toStdString();
    // A file that is no calendar is refused with a message, nothing imported.
    home.write(QStringLiteral("out.ics"), "hello");
    messages.clear();
    import->trigger();
    EXPECT_TRUE(Said(QStringLiteral("Dit is geen iCalendar bestand!")));
    // Three remain: the two imported back and the one three days ahead that was never removed.
    EXPECT_EQ(Store().Count(), 3);
}

// Turns on the first-entry question, installs the first offered holiday list and checks it is not
// asked again.
TEST_F(CalendarWindowTest, TheFirstEntryOffersTheHolidayListsOnce)
{
    // Written before Start, since the fixture's SetUp turned the question off.
    WriteSetting(OvraIni(), QStringLiteral("CALFIRSTTIME"), QStringLiteral("TRUE"));
    ASSERT_NO_FATAL_FAILURE(Start());
    QStringList offered;
    int installed = 0;
    WhenModal<TdlEvents>([&offered, &installed](TdlEvents* events) {
        for (int i = 0; i < events->AvailableList()->count(); ++i)
            offered.append(events->AvailableList()->item(i)->text());
        // The user clicks the Belgian list and the arrow towards the installed ones.
        QListWidget* available = events->AvailableList();
        // The click lands on the centre of the first item's rectangle, so the first offered list
        // is selected.
        QTest::mouseClick(available->viewport(), Qt::LeftButton, Qt::NoModifier,
                          available->visualItemRect(available->item(0)).center());
        // The move arrow is found by its ">" text among the dialog's buttons.
        for (QPushButton* button : events->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral(">"))
                QTest::mouseClick(button, Qt::LeftButton);
        installed = events->InstalledList()->count();
        events->accept();
    });
    messages.clear();
    TfrmCal* form = EnterCalendar();
    ASSERT_TRUE(form);
    EXPECT_TRUE(Said(QStringLiteral("De kalender kan u op de hoogte houden"))) << messages.join('|').toStdString();
    EXPECT_EQ(offered, (QStringList{QString::fromUtf8("Feestdagen België 2026-2031"),
                                    QStringLiteral("Feestdagen Nederland 2026-2031"),
                                    QStringLiteral("Feestdagen Frankrijk 2026-2031"),
                                    QStringLiteral("Feestdagen Duitsland 2026-2031")}));
    EXPECT_EQ(installed, 1) << "the arrow installs the list";
    // The installed list stores a holiday appointment on the checked day with its subject only.
    const QList<TAppointment> easterMonday = Store().OnDay(QDate(2027, 3, 29));
    ASSERT_EQ(easterMonday.size(), 1);
    EXPECT_EQ(easterMonday.first().subject, QStringLiteral("Paasmaandag"));
    // The setting is turned off after the first entry, which is why re-entering below raises no
    // question.
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("CALFIRSTTIME")), QStringLiteral("FALSE"));
    // Asked once only.
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMenuContacts")), Qt::LeftButton);
    messages.clear();
    EnterCalendar();
    EXPECT_FALSE(Said(QStringLiteral("De kalender kan u op de hoogte houden")));
}

// Leaving the calendar by a module button moves contacts to the current appointment's contact when
// it belongs to this administration, and saves a typed message.
TEST_F(CalendarWindowTest, LeavingTheCalendarGoesToTheAppointmentsOwnContactAndKeepsItsMessage)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const qint64 own = Add(tomorrow, QTime(9, 0), QStringLiteral("09:00 Own"), 900, 901);
    // Number 900 of another administration is someone else.
    Add(tomorrow.addDays(1), QTime(9, 0), QStringLiteral("09:00 Foreign"), 900, 900, QStringLiteral("Other"));
    TTable* contacts = window->DataModule()->tabContacts;
    ASSERT_TRUE(contacts->Locate(QStringLiteral("nummer"), 900));

    TfrmCal* form = EnterCalendar();
    form->JumpTo(tomorrow, QTime(9, 0));
    ASSERT_TRUE(form->Grid()->CurrentItem());
    // A message typed and left by a click on a module button is kept.
    form->MessageBox()->setFocus();
    QTest::keyClicks(form->MessageBox(), QStringLiteral("Bring the plans"));
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMenuContacts")), Qt::LeftButton);
    // The cursor was on 900 and is moved to 901, the own appointment's contact.
    EXPECT_EQ(contacts->FieldByName(QStringLiteral("nummer"))->AsInteger(), 901);
    EXPECT_EQ(Store().Find(own)->message, QStringLiteral("Bring the plans"));

    ASSERT_TRUE(contacts->Locate(QStringLiteral("nummer"), 900));
    // The cursor is put on the first record so the next check can tell whether leaving moved it.
    contacts->First();
    const qint64 first = contacts->FieldByName(QStringLiteral("nummer"))->AsInteger();
    form = EnterCalendar();
    form->JumpTo(tomorrow.addDays(1), QTime(9, 0));
    ASSERT_TRUE(form->Grid()->CurrentItem());
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMenuContacts")), Qt::LeftButton);
    EXPECT_EQ(contacts->FieldByName(QStringLiteral("nummer"))->AsInteger(), first)
        << "another administration's contact is not located";
    // Towards the products nothing is located.
    form = EnterCalendar();
    form->JumpTo(tomorrow, QTime(9, 0));
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMenuProducts")), Qt::LeftButton);
    // Going to the products module still switches, to module 6, without locating anything.
    EXPECT_EQ(window->CurrentModule(), 6);
}

// The window's own shortcuts leave the grid its keys: typing into a slot and Ctrl+H.
TEST_F(CalendarWindowTest, TheDayGridKeepsItsKeysInsideTheWindow)
{
    // An empty 16:00 slot is typed into directly, and Ctrl+H on a filled slot toggles its
    // reminder.
    ASSERT_NO_FATAL_FAILURE(Start());
    const qint64 id = Add(tomorrow, QTime(9, 0), QStringLiteral("09:00 Overleg"));
    TfrmCal* form = EnterCalendar();
    form->JumpTo(tomorrow, QTime(16, 0));
    TDayGrid* grid = form->Grid();
    grid->setFocus();
    Activate();
    // The first key opens the cell's editor, which takes the rest.
    for (const QChar c : QStringLiteral("Nakijken"))
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    Key(QApplication::focusWidget(), Qt::Key_Return);
    const QList<TAppointment> day = Store().OnDay(tomorrow);
    ASSERT_EQ(day.size(), 2);
    // Text typed into the grid is stored as typed, without the time prefix the dialog adds, at the
    // slot's time.
    EXPECT_EQ(day.last().subject, QStringLiteral("Nakijken"));
    EXPECT_EQ(day.last().time, QTime(16, 0));

    form->JumpTo(tomorrow, QTime(9, 0));
    ASSERT_TRUE(Store().Find(id)->remind);
    Key(form->Grid(), Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(Store().Find(id)->remind) << "Ctrl+H stays the grid's: replacing belongs to contacts and products";
}

// Another administration opened while the calendar is shown: the form, the reminder window
// and the store go with the old connection, and the new one's appointments are read.
TEST_F(CalendarWindowTest, AnotherAdministrationTakesTheCalendarAlong)
{
    // A second administration exists before Start so it can be opened while the calendar is shown.
    MakeAdministration(QStringLiteral("Tweede"), false);
    ASSERT_NO_FATAL_FAILURE(Start());
    Add(today.addDays(5), QTime(9, 0), QStringLiteral("09:00 In Demo"));
    EnterCalendar();
    Activate();
    Key(window.get(), Qt::Key_M, Qt::ControlModifier);
    // The reminder dialog is open during the switch, so it has to follow the store to the new
    // connection.
    ASSERT_TRUE(window->ReminderTicker()->Dialog()->isVisible());
    // Opening the other administration leaves the calendar for module 1 and removes the form.
    ASSERT_EQ(window->OpenAdministration(QStringLiteral("Tweede")), asOpen);
    EXPECT_EQ(window->CurrentModule(), 1);
    EXPECT_EQ(window->CalendarForm(), nullptr);
    EXPECT_FALSE(window->findChild<QToolButton*>(QStringLiteral("btnMenuCalender"))->isChecked());
    EXPECT_TRUE(window->ExplorerPanel()->isVisible());
    EXPECT_EQ(Store().Administration(), QStringLiteral("Tweede"));
    // The shared calendar is still there, read through the new connection.
    Activate();
    Key(window.get(), Qt::Key_M, Qt::ControlModifier);
    TdlAppointments* dialog = window->ReminderTicker()->Dialog();
    ASSERT_TRUE(dialog->isVisible());
    // The one appointment added before the switch is still listed after it.
    EXPECT_EQ(dialog->List()->count(), 1);
    dialog->reject();
    EXPECT_TRUE(EnterCalendar());
}

} // namespace

// Prints the chosen day straight to a PDF file and previews a two-day period, both through the
// Agenda template.
TEST_F(CalendarWindowTest, CtrlPPrintsTheChosenDaysOrAPeriodThroughTheAgendaTemplate)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The shipped day-page template in the program's reports folder.
    const QString agenda = TemplateFile(tkReport, QStringLiteral("Agenda"));
    QDir().mkpath(QFileInfo(agenda).path());
    QFile::remove(agenda);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLON_SOURCE_DIR "/resources/reports/Agenda.rep"), agenda));
    // Linked to contact 900, so the printed line is expected to end with that number.
    Add(today, QTime(9, 15), QStringLiteral("Offerte bespreken"), 900, 900);
    Add(tomorrow, QTime(14, 0), QStringLiteral("Tandarts"));
    TestFolder out;
    const QString pdf = out.file(QStringLiteral("agenda.pdf"));
    // The calendar's templates: list number 100 in the reports' index.
    ASSERT_TRUE(SaveIndexRecord(tkReport, QStringLiteral("Agenda"), 100));
    QStringList offered;
    // Called before each print, since each handler serves one selector; it records the offered
    // names and picks Agenda with Return.
    const auto chooseAgenda = [&offered] {
        WhenModal<TTemplateSelector>([&offered](TTemplateSelector* selector) {
            for (QTreeWidgetItemIterator it(selector->Tree()); *it; ++it)
                offered.append((*it)->text(0));
            EXPECT_FALSE(selector->PrintButton()->isVisible());
            EXPECT_TRUE(selector->SelectTemplate(QStringLiteral("Agenda")));
            QTest::keyClick(selector->Tree(), Qt::Key_Return);
        });
    };
    // Returning true with PDF output makes a direct print write to the file instead of a printer.
    SetPrinterChooser([&pdf](QPrinter* printer, QWidget*) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    });
    std::shared_ptr<const ReportDocument> previewed;
    SetReportPreviewHandler([&previewed](const ReportPreviewRequest& request) { previewed = request.document; });
    // The guard resets both hooks when the test ends, even after a failed assertion.
    const auto restore = qScopeGuard([] {
        SetReportPreviewHandler(nullptr);
        SetPrinterChooser(nullptr);
    });
    TfrmCal* form = EnterCalendar();
    ASSERT_TRUE(form);
    ASSERT_EQ(form->ChosenDays(), QList<QDate>{today});

    // "Selectie" and "Afdrukken": the chosen day, at once to the printer.
    WhenModal<TdlPeriode>([](TdlPeriode* dialog) {
        dialog->SelectionBox()->setFocus();
        // Space ticks the selection box so the chosen days are printed, and the dialog's print
        // button bypasses the preview.
        QTest::keyClick(dialog->SelectionBox(), Qt::Key_Space);
        QTest::mouseClick(dialog->PrintButton(), Qt::LeftButton);
    });
    chooseAgenda();
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Kalender"), QStringLiteral("Agenda")}));
    // Still empty, which proves the direct print did not go through the preview.
    EXPECT_EQ(previewed, nullptr);
    QProcess pdftotext;
    // The PDF is turned into text with layout kept, so columns stay on one line for the pattern
    // match below.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // The 09:15 appointment is expected on the 09:00 line, followed by its contact number 900.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("09:00\\s+Offerte bespreken\\s+900"))))
        << qPrintable(text);
    EXPECT_FALSE(text.contains(QStringLiteral("Tandarts")));
    // One form feed in the extracted text means one page for the single chosen day.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1) << "one chosen day, one page";

    // "Ok" over the period from today: the preview, a page per day.
    WhenModal<TdlPeriode>([this](TdlPeriode* dialog) {
        // Only the end date is set; the period starts today, so Ok previews two days.
        dialog->ToEdit()->setDate(tomorrow);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    chooseAgenda();
    // The file menu's print item for 5 runs the same command as Ctrl+P.
    FindMenuActionOf(window->FileMenu(), QStringLiteral("Afdrukken"), 5)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(previewed);
    // Two days in the period give two pages, one per day.
    EXPECT_EQ(previewed->pages.size(), 2);
}
