// quillon-screenshot <home folder> <png> [NL|F|UK|DE] [administration] [typed text]
// The main window over the home folder's administration (default "Demo", made with sample data
// when the home folder has none), maximised on the screen, saved as a picture. With a typed
// text it is typed key by key into the explorer's quick-search box first, and the time each
// key took until the list was painted is printed. Run it under a virtual screen:
// xvfb-run -s "-screen 0 1280x800x24" quillon-screenshot ...
// With QUILLON_SCREENSHOT_INVOICE=1 the picture shows a new invoice for the first contact with a
// few products typed into it; with QUILLON_SCREENSHOT_INVOICE=2 its document dialog
// ("Verkoopdocument") is open over it. With QUILLON_SCREENSHOT_SEARCH=<text> it shows the search form
// having found the contacts whose place holds the text. With QUILLON_SCREENSHOT_REPLACE=1 it
// shows the replace dialog set to replace "straat" by "laan" in the addresses. With
// QUILLON_SCREENSHOT_HISTORY=1 it shows the history window of the current contact, with its
// filters, over a few entries of each kind. With QUILLON_SCREENSHOT_SELECTIONS=page it shows the
// selections page with a few selections, one of them active; with =new the new dynamic selection
// dialog filled in (name, icon, a condition).
// QUILLON_SCREENSHOT_MODULE=6 shows the products module.
// QUILLON_SCREENSHOT_STATEMENT=<file> reads that bank statement in the sales invoices (the
// profile's account set to QUILLON_SCREENSHOT_ACCOUNT first, as the first-run set-up asks it):
// the picture shows the statement window; its rows, and with QUILLON_SCREENSHOT_CONFIRM=1 the
// messages after "Bevestigen" and the invoices' paid state, are printed.
// QUILLON_SCREENSHOT_SELECTOR=<kind> shows the template selector of that kind (2: labels, with
// the sheet and a start position).
// QUILLON_SCREENSHOT_WORD=1 shows the field palette of the word-processor merge for Brief.ott.
// QUILLON_SCREENSHOT_SETTINGS=<page>
// ("algemeen", "back-up") shows that page of the settings dialog, beside a second
// administration and an archive of the first.
// QUILLON_SCREENSHOT_EMAIL=1 shows the e-mail designer on the shipped Default template with
// its field menu dropped down from the "Veld" button.
// QUILLON_SCREENSHOT_DESIGNER=1 shows the contact card designer with three edits selected.
// QUILLON_SCREENSHOT_MAILWINDOW=1 shows the e-mail window for the Default template over every
// contact of the list (no mail server set), the second contact chosen.
// QUILLON_SCREENSHOT_EXPORT=1 shows the export dialog over the contacts, a few fields checked,
// with the preview of the current contact; with QUILLON_SCREENSHOT_EXPORT_TO=<folder> it then
// exports them there through the dialog to contacts.xlsx, .csv, .txt (fixed width), .dbf and .db.
// QUILLON_SCREENSHOT_REPDESIGNER=1 shows the report designer (module 3) on the shipped invoice
// template with its heading selected; =2 its new-report wizard on the fields page, three
// contact fields chosen.

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QPushButton>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QSpinBox>

#include <cstdio>
#include <iterator>
#include <functional>

#include "calendar/calendarstore.h"
#include "calendar/windows/calform.h"
#include "calendar/windows/daygrid.h"
#include "calendar/windows/monthview.h"
#include "calendar/windows/reminderdialog.h"
#include "cards/screenbuild.h"
#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/field.h"
#include "data/engine/table.h"
#include "data/newadministration.h"
#include "data/profiles.h"
#include "documents/windows/bankstatementdialog.h"
#include "documents/windows/invdocs.h"
#include "documents/windows/graph.h"
#include "documents/windows/turnoverdialog.h"
#include "foundation/messages.h"
#include "documents/factuur.h"
#include "documents/windows/documentpage.h"
#include "foundation/homefolder.h"
#include "foundation/textutil.h"
#include "cards/windows/cardscreen.h"
#include "cards/windows/designer.h"
#include "shell/features.h"
#include <QMenu>
#include "reports/windows/templateselector.h"
#include "reports/windows/designcanvas.h"
#include "reports/windows/newrapexpert.h"
#include "reports/windows/reportdesigner.h"
#include "shell/features.h"
#include "foundation/widgets/msgdlg.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"
#include "shell/windows/explorer.h"
#include "shell/windows/mainwindow.h"
#include "foundation/widgets/install.h"
#include "mailing/windows/wordfieldspalette.h"
#include "mailing/windows/emaildesigner.h"
#include "mailing/windows/emailmodule.h"
#include "shell/windows/explorergrid.h"
#include "selections/windows/replacedialog.h"
#include "selections/history.h"
#include "selections/windows/historywindow.h"
#include "foundation/imagestrip.h"
#include "selections/filterstring.h"
#include "selections/selectionicon.h"
#include "selections/selections.h"
#include "selections/selectionservice.h"
#include "selections/windows/iconchooser.h"
#include "selections/windows/newselection.h"
#include "selections/windows/searchform.h"
#include "selections/windows/selectionspage.h"
#include "shell/exitbackup.h"
#include "shell/exitmarker.h"
#include "shell/windows/settingsdialog.h"
#include "shell/windows/mainwindow_export.h"
#include "export/windows/exportdialog.h"

#include <QTableWidget>
#include <QToolBox>

namespace {

struct DemoAppointment
{
    int day;        // 0 Monday ... 4 Friday of this week
    QTime time;
    const char* subject;
    const char* message;
    int leadMinutes;
};

void AddDemoAppointment(TCalendarStore& store, const QDate& date, const QTime& time, const QString& subject,
                        const QString& message, int leadMinutes, qint64 contact = 0, const QString& contactName = {})
{
    TAppointment a;
    a.contactNumber = contact;
    a.contactName = contactName;
    a.administration = contact ? store.Administration() : QString();
    a.date = date;
    a.time = time;
    a.subject = subject;
    a.message = message;
    a.remind = leadMinutes >= 0;
    a.SetReminderMoment(a.Moment().addSecs(-60 * qMax(0, leadMinutes)));
    a.displayed = a.ReminderMoment() <= QDateTime::currentDateTime().addSecs(-3600);
    if (!store.Add(a))
        std::fprintf(stderr, "quillon-screenshot: %s\n", qPrintable(store.LastError()));
}

// The calendar on this week's working days, or the reminder dialog over the contacts.
void ShowCalendar(TfrmMain& window, bool reminder)
{
    TCalendarStore* store = window.CalendarStore();
    if (!store)
        return;
    if (reminder) {
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime soon = now.addSecs(20 * 60);
        const QDateTime later = now.addSecs(75 * 60);
        QVariantList contact;
        ReadFirstRow(*window.DataModule()->Database(), QStringLiteral("SELECT nummer, ComName FROM Adressen ORDER BY ComName"),
                     {}, &contact);
        AddDemoAppointment(*store, soon.date(), QTime(soon.time().hour(), soon.time().minute()),
                           soon.toString(QStringLiteral("HH:mm ")) + QStringLiteral("Drukproef nakijken"),
                           QStringLiteral("Kleurproef van de folder meebrengen."), 30, contact.value(0).toLongLong(),
                           contact.value(1).toString());
        AddDemoAppointment(*store, later.date(), QTime(later.time().hour(), later.time().minute()),
                           later.toString(QStringLiteral("HH:mm ")) + QStringLiteral("Levering papier"),
                           QStringLiteral("200 riemen 80 g, magazijn achteraan."), 120);
        TReminderTicker* ticker = window.ReminderTicker();
        ticker->playSound = [](const QString&) { return true; };
        ticker->Tick(1, true);
        ticker->Dialog()->List()->setCurrentRow(0);
        return;
    }
    // The working week under way, or the coming one at the weekend.
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(today.dayOfWeek() >= 6 ? 8 - today.dayOfWeek() : 1 - today.dayOfWeek());
    const DemoAppointment week[] = {
        {0, QTime(9, 0), "09:00 Overleg drukproef", "Proeven van de brochure meebrengen.", 15},
        {0, QTime(9, 30), "09:30 Telefoon Peeters", "", 5},
        {0, QTime(14, 30), "14:30 Klant Janssens NV", "Offerte 2026/014 bespreken.", 30},
        {1, QTime(10, 0), "10:00 Tandarts", "", 60},
        {1, QTime(16, 0), "16:00 Levering papier", "200 riemen 80 g.", 15},
        {2, QTime(12, 0), "Verjaardag Els", "", -1},
        {2, QTime(8, 30), "08:30 Onderhoud drukpers", "Technieker van Heidelberg.", 15},
        {3, QTime(11, 0), "11:00 Boekhouder", "BTW-aangifte.", 1440},
        {4, QTime(15, 0), "15:00 Teamvergadering", "", 15},
    };
    for (const DemoAppointment& a : week)
        AddDemoAppointment(*store, monday.addDays(a.day), a.time, QString::fromUtf8(a.subject),
                           QString::fromUtf8(a.message), a.leadMinutes);
    WriteSetting(OvraIni(), QStringLiteral("CALFIRSTTIME"), QStringLiteral("FALSE"));
    window.SwitchModule(5, 1, -1);
    TfrmCal* form = window.CalendarForm();
    if (!form)
        return;
    form->MonthView()->ClearSelection();
    for (int day = 0; day < 5; ++day)
        form->MonthView()->SelectDate(monday.addDays(day));
    form->MarkRange(form->MonthView()->LastShownDate(), form->MonthView()->FirstShownDate());
    form->Rebuild();
    form->Grid()->SetCurrentCell(1, form->Grid()->Layout().FirstRowOf(QTime(9, 0)));
}

// A few entries of every kind for the current contact, spread over the last weeks, and the
// history window on them with its filters shown.
void ShowHistory(TfrmMain& window)
{
    Tdm& dm = *window.DataModule();
    TTable& contacts = *dm.tabContacts;
    if (!contacts.Active() || contacts.IsEmpty())
        return;
    const qint64 contact = contacts.Field(0)->AsVariant().toLongLong();
    const QString name = contacts.FieldByName(QStringLiteral("ComName"))->AsString();
    const THistoryPlace place = HistoryPlaceOf(dm);
    const struct
    {
        int type;
        int kind;
        const char* note;
        const char* data;
    } entries[] = {
        {htTelephone, 0, "", "09 223 45 67"},
        {htEmail, 0, "Graag een offerte voor 500 folders.", "Offerte folders"},
        {htPrintedDocument, 2, "Verzonden per post", "2026/0042"},
        {htAppointment, 0, "Afspraak\r\nOnderwerp : Proefdruk bespreken", "10:00 Proefdruk bespreken"},
        {htWordDocument, 0, "Word document", "Begeleidende brief.odt"},
        {htPrintedDocument, 1, "", "2026/0107"},
        {htNote, 0, "Klant wil levering voor eind van de maand.", "Notitie"},
        {htPrintedReport, 0, "Lijst Klanten Gent afgedrukt", "Klanten Gent"},
    };
    const int count = int(std::size(entries));
    for (int i = 0; i < count; ++i) {
        const auto& e = entries[i];
        AddHistoryEntry(place, e.type, contact, name, e.kind, QString::fromUtf8(e.note), QString::fromUtf8(e.data));
        dm.Database()->Exec(QStringLiteral("UPDATE Log SET Datum = ?, Tijd = ? WHERE lognr = (SELECT MAX(lognr) FROM Log)"),
                            {QDate::currentDate().addDays(3 * (i - count)).toString(Qt::ISODate),
                             QTime(9 + i % 8, 5 * i % 60).toString(QStringLiteral("HH:mm:ss"))});
    }
    window.OpenHistory();
    if (THistoriekII* history = window.HistoryWindow()) {
        history->findChild<QToolButton*>(QStringLiteral("sbResizeGrid"))->click();
        history->resize(1000, 560);
        history->move(140, 120);
    }
}

// Runs the action on the next modal window that shows (polling, as a user would wait for it).
void WhenModalShown(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

// A few selections of the contacts with icons of the strip, the page shown, "Klanten" active.
void ShowSelections(TfrmMain& window)
{
    TSelections* selections = window.Selections()->Of(1);
    if (!selections)
        return;
    const QList<QImage> icons = ReadImageStrip(SelectionIconStripFile(ProgramFolder()), kSelectionIconSize);
    const auto icon = [&](int i) { return SelectionIconBitmap(icons.value(i)); };
    const QString key = selections->KeyColumn();
    int klanten = 0;
    if (selections->List().size() <= 1) {
        klanten = selections->Create(QStringLiteral("Klanten"), icon(3), QString(), false);
        selections->AddWhere(klanten, {QStringLiteral("(%1 % 3) = 0").arg(key), {}});
        const int suppliers = selections->Create(QStringLiteral("Leveranciers"), icon(12), QString(), false);
        selections->AddWhere(suppliers, {QStringLiteral("(%1 % 5) = 1").arg(key), {}});
        TSearchConditions gent;
        gent.rows[0] = {QStringLiteral("Place"), 0, QStringLiteral("Gent")};
        selections->Create(QStringLiteral("Gent"), icon(20), FilterStringOf(gent), true);
        selections->Create(QStringLiteral("Kerstkaart"), icon(27), QString(), false);
    }
    window.RebuildSelectionsPage();
    if (auto* lookOut = window.findChild<QToolBox*>(QStringLiteral("LookOut1")))
        lookOut->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("LOPSelecties")));
    if (klanten > 0)
        window.ActivateSelection(klanten);
}

// The statement window over the sales invoices: its rows printed, the picture taken, then
// optionally confirmed with every question answered "Ja" and the outcome printed.
void ShowStatement(TfrmMain& window, const QString& file, const std::function<bool()>& grab)
{
    window.SwitchModule(7, 1, -1);
    window.chooseStatementFile = [file] { return file; };
    SetMessageHook([](const MessageRequest& request) {
        std::printf("message: %s\n", qPrintable(request.text));
        return MessageAnswer{AskFirst, {}, false};
    });
    window.runBankStatement = [&grab](TdlBankStatement& dialog) {
        dialog.show();
        dialog.raise();
        QTableWidget* grid = dialog.Grid();
        grid->setFocus();
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < grid->columnCount(); ++column)
                cells.append(column == 0 ? (grid->item(row, 0)->checkState() == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]"))
                                         : grid->item(row, column)->text());
            std::printf("row %d: %s\n", row + 1, qPrintable(cells.join(QStringLiteral(" | "))));
        }
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 800)
            QApplication::processEvents();
        grab();
        if (qEnvironmentVariableIntValue("QUILLON_SCREENSHOT_CONFIRM") == 1)
            dialog.ConfirmButton()->click();
        return dialog.result();
    };
    window.ReadBankStatement();
    ForEachRow(*window.DataModule()->Database(),
               QStringLiteral("SELECT F_FACNR, F_PAYED, F_PREPAYED, F_TOTVAL FROM factuur WHERE F_ID IN "
                              "(SELECT BB_FID FROM bankboeking) ORDER BY F_FACNR"),
               {}, [](const QVariantList& row) {
                   std::printf("booked: %s paid=%s prepaid=%s total=%s\n", qPrintable(row.value(0).toString()),
                               qPrintable(row.value(1).toString()), qPrintable(row.value(2).toString()),
                               qPrintable(row.value(3).toString()));
               });
    SetMessageHook(nullptr);
}

} // namespace

namespace {

// The contact card designer with three edits selected (the last one primary).
void ShowCardDesigner(TfrmMain& window)
{
    auto* file = window.findChild<QMenu*>(QStringLiteral("pop_File"));
    for (QAction* item : file ? file->actions() : QList<QAction*>()) {
        if (item->property("quillonSource").toString() == QLatin1String("Scherm en database aanpassen"))
            item->trigger();
    }
    auto* designer = window.findChild<TDesigner*>(QStringLiteral("CardDesigner"));
    if (!designer)
        return;
    int picked = 0;
    for (QWidget* control : designer->CardControls()) {
        if (picked < 3 && CardControlOf(control).kind == 2) {
            designer->SelectControl(control, picked == 0 ? Qt::NoModifier : Qt::ShiftModifier);
            ++picked;
        }
    }
    designer->SetModified(false);   // the picture changes nothing worth a question
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallFoundationWindows();
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: quillon-screenshot <home folder> <png> [NL|F|UK|DE]\n");
        return 2;
    }
    SetMessageHook([](const MessageRequest& request) {
        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
        return MessageAnswer{};
    });
    SetProgramFolder(QDir(args.at(1)).absolutePath() + QStringLiteral("/"));
    if (!EnsureHomeFolder())
        return 1;
    const QString name = args.size() > 4 ? args.at(4) : QStringLiteral("Demo");
    // A Demo made here gets its card in the picture's language, captions translated.
    SetLanguageIndex(LanguageIndexOf(args.size() > 3 ? args.at(3) : QStringLiteral("NL")));
    LoadTranslations(ProgramFolder() + QStringLiteral("dll/Strings.DAT"));
    if (name == QLatin1String("Demo") && !QFile::exists(DataFolder() + name + QStringLiteral("/admin.ini"))) {
        NewAdministration request;
        request.name = name;
        request.sampleData = true;
        request.buildScreen = BuildScreenFromTemplate;
        request.mainCurrency = QStringLiteral("EUR");
        request.profile = {{QStringLiteral("company"), QStringLiteral("Drukkerij Vermeulen")},
                           {QStringLiteral("Name"), QStringLiteral("Vermeulen")},
                           {QStringLiteral("Address"), QStringLiteral("Kouter 12")},
                           {QStringLiteral("Zip"), QStringLiteral("9000")},
                           {QStringLiteral("Place"), QStringLiteral("Gent")}};
        QString error;
        if (!CreateAdministrationFiles(request, &error)) {
            std::fprintf(stderr, "quillon-screenshot: %s\n", qPrintable(error));
            return 1;
        }
    }
    const QString settingsShot = qEnvironmentVariable("QUILLON_SCREENSHOT_SETTINGS");
    if (!settingsShot.isEmpty() && !QFile::exists(DataFolder() + QStringLiteral("Filiaal/admin.ini"))) {
        NewAdministration second;
        second.name = QStringLiteral("Filiaal");
        second.buildScreen = BuildScreenFromTemplate;
        second.copyProfileFrom = name;
        QString error;
        CreateAdministrationFiles(second, &error);
        ExitBackupOptions backup;
        backup.showProgress = false;
        backup.templates = false;
        SaveExitMarker({name});
        WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), name);
        MakeExitBackups(backup);
        backup.today = QDate::currentDate().addDays(-1);
        backup.prefix = QStringLiteral("update_");
        MakeExitBackups(backup);
    }
    WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), name);
    WriteSetting(OvraIni(), QStringLiteral("MUNT"), QStringLiteral("EUR"));
    WriteSetting(OvraIni(), QStringLiteral("MAINPOS"), QStringLiteral("MAX|"));
    WriteSetting(OvraIni(), QStringLiteral("LANGUAGE"), args.size() > 3 ? args.at(3) : QStringLiteral("NL"));
    if (const QString account = qEnvironmentVariable("QUILLON_SCREENSHOT_ACCOUNT"); !account.isEmpty()) {
        QString error;
        auto db = TDatabase::Open(DataFolder() + name + QStringLiteral("/admin.sqlite"),
                                  DataFolder() + QStringLiteral("shared.sqlite"), &error);
        if (!db || !StoreProfile(db->sql(), name, {{QStringLiteral("AccountNr"), account}}, &error))
            std::fprintf(stderr, "quillon-screenshot: %s\n", qPrintable(error));
    }

    TfrmMain window;
    window.keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
    if (!window.StartUp())
        return 1;
    window.show();
    // A virtual screen has no window manager to maximise the window.
    window.setGeometry(window.screen()->availableGeometry());
    const int invoiceShot = qEnvironmentVariableIntValue("QUILLON_SCREENSHOT_INVOICE");
    if (invoiceShot == 1 || invoiceShot == 2) {
        TDatabase& db = *window.DataModule()->Database();
        QVariantList contact;
        ReadFirstRow(db, QStringLiteral("SELECT nummer FROM Adressen ORDER BY ComName"), {}, &contact);
        if (window.NewDocument(1, contact.value(0).toLongLong())) {
            TFactuur& invoice = *window.Factuur();
            int line = 1;
            ForEachRow(db, QStringLiteral("SELECT P_CODE FROM Products ORDER BY P_ID LIMIT 5"), {},
                       [&](const QVariantList& row) {
                           invoice.ApplyCellEdit(LF_QUANTITY, QString::number(line + 1), line);
                           invoice.ApplyCellEdit(LF_DESCRIPTION, row.value(0).toString(), line);
                           invoice.AppendEmptyLine();
                           line = invoice.LineCount();
                       });
        }
    }
    if (const int module = qEnvironmentVariableIntValue("QUILLON_SCREENSHOT_MODULE"); module > 0)
        window.SwitchModule(module);
    if (qEnvironmentVariableIntValue("QUILLON_SCREENSHOT_DESIGNER") == 1)
        ShowCardDesigner(window);
    if (qEnvironmentVariableIntValue("QUILLON_SCREENSHOT_EMAIL") == 1) {
        window.SwitchModule(4);
        if (auto* designer = window.findChild<TfrmEmailDes*>()) {
            designer->OpenFile(ProgramFolder() + QStringLiteral("emails/Default.ema"));
            auto* subject = designer->findChild<QLineEdit*>(QStringLiteral("edSubject"));
            subject->setText(QStringLiteral("Nieuwe prijzen voor "));
            subject->setFocus();
            designer->InsertPlaceholder(QStringLiteral("%%ComName%%"));
            QTimer::singleShot(800, &app, [&window] {
                if (auto* veld = window.findChild<QToolButton*>(QStringLiteral("btnMMZoeken")))
                    veld->click();
            });
        }
    }
    if (qEnvironmentVariableIntValue("QUILLON_SCREENSHOT_HISTORY") == 1)
        ShowHistory(window);
    if (const QString calendar = qEnvironmentVariable("QUILLON_SCREENSHOT_CALENDAR"); !calendar.isEmpty())
        ShowCalendar(window, calendar == QLatin1String("reminder"));
    const QString selectionShot = qEnvironmentVariable("QUILLON_SCREENSHOT_SELECTIONS");
    if (!selectionShot.isEmpty())
        ShowSelections(window);
    QTimer::singleShot(1500, &app, [&] {
        if (args.size() > 5) {
            QLineEdit* box = window.Explorer()->SearchBox();
            box->setFocus();
            for (const QChar c : args.at(5)) {
                QElapsedTimer timer;
                timer.start();
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(box, &press);
                window.Explorer()->repaint();
                std::printf("key '%s': %.2f ms\n", qPrintable(QString(c)), timer.nsecsElapsed() / 1e6);
            }
        }
        const auto grab = [&] {
            const QPixmap shot = window.screen()->grabWindow(0);
            const bool saved = shot.save(args.at(2), "PNG");
            std::printf("%s %dx%d\n", saved ? "saved" : "NOT saved", shot.width(), shot.height());
            return saved;
        };
        bool saved = false;
        const QString searched = qEnvironmentVariable("QUILLON_SCREENSHOT_SEARCH");
        const QString statement = qEnvironmentVariable("QUILLON_SCREENSHOT_STATEMENT");
        if (!statement.isEmpty()) {
            ShowStatement(window, statement, [&] { return saved = grab(); });
        } else if (invoiceShot == 2) {
            QTimer::singleShot(500, &app, [&] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    saved = grab();
                    dialog->reject();
                }
            });
            window.DocumentPage()->DocumentButton()->click();
        } else if (qEnvironmentVariable("QUILLON_SCREENSHOT_REPLACE") == QLatin1String("1")) {
            QTimer::singleShot(500, &app, [&] {
                auto* dialog = qobject_cast<TdlReplace*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                auto* columns = dialog->findChild<QComboBox*>(QStringLiteral("cbAvailableFields"));
                columns->setCurrentIndex(columns->findData(QStringLiteral("Address"), Qt::UserRole, Qt::MatchFixedString));
                dialog->findChild<QLineEdit*>(QStringLiteral("edMask"))->setText(QStringLiteral("straat"));
                dialog->findChild<QLineEdit*>(QStringLiteral("edReplaceWith"))->setText(QStringLiteral("laan"));
                dialog->findChild<QRadioButton*>(QStringLiteral("chbSearchstringReplace"))->setChecked(true);
                QTimer::singleShot(500, dialog, [&, dialog] {
                    saved = grab();
                    dialog->reject();
                });
            });
            window.OnReplace();
        } else if (selectionShot == QLatin1String("new")) {
            window.runNewSelection = [&](TdlNewSelection& dialog) {
                dialog.NameEdit()->setText(QStringLiteral("Klanten in Gent"));
                // The icon chooser takes the icon under the keys, the search form one condition.
                WhenModalShown([](QWidget* modal) {
                    if (auto* chooser = qobject_cast<Tfrm_Icoon*>(modal)) {
                        chooser->Grid()->setCurrentCell(0, 5);
                        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                        QCoreApplication::sendEvent(chooser->Grid(), &enter);
                    }
                });
                QTimer::singleShot(0, &dialog, [&dialog] {
                    dialog.ChooseIcon();
                    WhenModalShown([](QWidget* modal) {
                        auto* form = qobject_cast<TfrmZoeken*>(modal);
                        if (!form)
                            return;
                        auto* field = form->findChild<QComboBox*>(QStringLiteral("cbVeld1"));
                        field->setCurrentIndex(field->findData(QStringLiteral("Place"), Qt::UserRole, Qt::MatchFixedString));
                        form->findChild<QComboBox*>(QStringLiteral("cbExpr1"))->setCurrentIndex(0);
                        form->findChild<QLineEdit*>(QStringLiteral("MaskEdit1"))->setText(QStringLiteral("Gent"));
                        form->accept();
                    });
                    dialog.EditConditions();
                });
                QTimer::singleShot(1500, &dialog, [&] {
                    saved = grab();
                    dialog.reject();
                });
                return dialog.exec();
            };
            window.NewSelection(true);
        } else if (!settingsShot.isEmpty()) {
            window.runSettings = [&](TfrmSettings& dialog) {
                dialog.ShowPage(settingsShot);
                QTimer::singleShot(800, &dialog, [&] {
                    saved = grab();
                    dialog.reject();
                });
                dialog.exec();
            };
            window.OpenSettings(settingsShot);
        } else if (const int selectorKind = qEnvironmentVariableIntValue("QUILLON_SCREENSHOT_SELECTOR"); selectorKind > 0) {
            // The template selector of that kind over the contacts: the first template chosen;
            // for labels a start position further down the sheet.
            QTimer::singleShot(500, &app, [&] {
                auto* selector = qobject_cast<TTemplateSelector*>(QApplication::activeModalWidget());
                if (!selector)
                    return;
                QTreeWidgetItemIterator it(selector->Tree());
                while (*it && !(*it)->data(0, Qt::UserRole + 1).toBool())
                    ++it;
                if (*it)
                    selector->Tree()->setCurrentItem(*it);
                selector->RowBox()->setValue(3);
                selector->ColumnBox()->setValue(2);
                QTimer::singleShot(500, selector, [&, selector] {
                    saved = grab();
                    selector->reject();
                });
            });
            ChooseTemplate(selectorKind, 1, false, nullptr,
                           FillPlaceholders(Translate(NL("Etiketten sjablonen. Aantal geselecteerde %s is: <%d>")),
                                            {QStringLiteral("Contacten"), QStringLiteral("12")}));
        } else if (qEnvironmentVariableIntValue("QUILLON_SCREENSHOT_MAILWINDOW") == 1) {
            window.runEmailModule = [&](TfrmEmailModule& mail) {
                mail.show();
                mail.move(window.geometry().center() - QPoint(mail.width() / 2, mail.height() / 2));
                if (auto* tree = mail.findChild<QTreeWidget*>(QStringLiteral("TreeView1")); tree && tree->topLevelItemCount() > 1)
                    tree->setCurrentItem(tree->topLevelItem(1));
                QEventLoop settle;
                QTimer::singleShot(800, &settle, &QEventLoop::quit);
                settle.exec();
                saved = grab();
                return 0;
            };
            if (auto* grid = window.findChild<TDBGridwListX*>())
                grid->SetAllSelected(true);
            window.OpenEmailModule(QStringLiteral("Default.ema"), QString(), false);
        } else if (qEnvironmentVariableIntValue("QUILLON_SCREENSHOT_WORD") == 1) {
            // The field palette for the shipped letter, a field just chosen (LibreOffice itself
            // is not started for the picture).
            window.openInLibreOffice = [](const QStringList&, bool, QString*) { return true; };
            window.EditWordTemplate(QStringLiteral("Brief"));
            if (TfrmWordFields* palette = window.WordFieldsPalette()) {
                palette->move(window.geometry().center() - QPoint(palette->width() / 2, palette->height() / 2));
                palette->ContactFields()->setFocus();
                for (int i = 0; i < 6; ++i) {
                    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                    QCoreApplication::sendEvent(palette->ContactFields(), &down);
                }
            }
            QEventLoop settle;
            QTimer::singleShot(800, &settle, &QEventLoop::quit);
            settle.exec();
            saved = grab();
        } else if (const QString list = qEnvironmentVariable("QUILLON_SCREENSHOT_DOCLIST"); !list.isEmpty()) {
            // The document list with its totals: "list" the unpaid invoices and credit notes of all
            // contacts, "balance" all of them; "pie" the sales invoices per contact as a pie.
            Tdm& dm = *window.DataModule();
            const auto settle = [] {
                QEventLoop loop;
                QTimer::singleShot(800, &loop, &QEventLoop::quit);
                loop.exec();
            };
            TdlInvDocs::Options options;
            options.listNumber = list == QLatin1String("balance") ? 190 : list == QLatin1String("pie") ? 81 : 94;
            TdlInvDocs documents(dm, options, &window);
            documents.show();
            documents.setGeometry(window.geometry().adjusted(40, 40, -40, -40));
            settle();
            if (TfrmGraph* graph = list == QLatin1String("pie") ? documents.ShowGraph() : nullptr) {
                graph->resize(1000, 600);
                settle();
                saved = graph->grab().save(args.at(2), "PNG");
            } else {
                saved = grab();
            }
        } else if (const QString grouping = qEnvironmentVariable("QUILLON_SCREENSHOT_TURNOVER"); !grouping.isEmpty()) {
            // The turnover chart of last year per "day", "week" or "month" (the chart window alone).
            TdlOmzet turnover(*window.DataModule()->Database(), window.DataModule()->AdministrationFolder(),
                              window.DataModule()->DataFolder(), &window);
            const int year = QDate::currentDate().year() - 1;
            turnover.fromEdit()->setDate(QDate(year, 1, 1));
            turnover.toEdit()->setDate(QDate(year, 12, 31));
            turnover.groupingBox()->setCurrentIndex(grouping == QLatin1String("day") ? 0 : grouping == QLatin1String("week") ? 1 : 2);
            if (TfrmGraph* graph = turnover.ShowGraph()) {
                graph->resize(1000, 600);
                QEventLoop settle;
                QTimer::singleShot(800, &settle, &QEventLoop::quit);
                settle.exec();
                saved = graph->grab().save(args.at(2), "PNG");
                std::printf("%s\n", saved ? "saved" : "NOT saved");
            }
        } else if (qEnvironmentVariableIntValue("QUILLON_SCREENSHOT_EXPORT") == 1) {
            // The export dialog over the contacts: a few fields checked, the preview of the
            // current contact below them.
            ShowExportDialog(window, [&](TdlExport& exporter) {
                const QStringList shown = {QStringLiteral("Name"), QStringLiteral("GivenName"), QStringLiteral("Address"),
                                           QStringLiteral("Zip"), QStringLiteral("Place"), QStringLiteral("Birthday")};
                QListWidget* fields = exporter.fieldList();
                for (int i = 0; i < fields->count(); ++i) {
                    if (shown.contains(fields->item(i)->data(Qt::UserRole).toString(), Qt::CaseInsensitive))
                        fields->item(i)->setCheckState(Qt::Checked);
                }
                QTimer::singleShot(800, &exporter, [&] {
                    saved = grab();
                    // Then every field of every contact to each format there,
                    // each confirmation answered yes.
                    if (const QString folder = qEnvironmentVariable("QUILLON_SCREENSHOT_EXPORT_TO"); !folder.isEmpty()) {
                        SetMessageHook([](const MessageRequest& request) {
                            std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
                            return MessageAnswer{AskFirst, QString(), false};
                        });
                        for (const auto& [format, file] : {std::pair{"rbXlsx", "contacts.xlsx"}, std::pair{"rbCsv", "contacts.csv"},
                                                                std::pair{"rbFixed", "contacts.txt"}, std::pair{"rbDbase", "contacts.dbf"},
                                                                std::pair{"rbParadox", "contacts.db"}}) {
                            exporter.findChild<QRadioButton*>(QLatin1String(format))->click();
                            exporter.findChild<QPushButton*>(QStringLiteral("btnAll"))->click();
                            const QString target = folder + QLatin1Char('/') + QLatin1String(file);
                            exporter.chooseFile = [target](const QString&) { return target; };
                            std::printf("%s: %s\n", file, exporter.ExportNow(false) ? "exported" : "NOT exported");
                        }
                    }
                    exporter.reject();
                });
            });
        } else if (const int designerShot = qEnvironmentVariableIntValue("QUILLON_SCREENSHOT_REPDESIGNER"); designerShot > 0) {
            SetFeatureAvailable(TFeature::ListDesigner, true);
            window.SwitchModule(3);
            const auto settle = [] {
                QEventLoop loop;
                QTimer::singleShot(800, &loop, &QEventLoop::quit);
                loop.exec();
            };
            if (auto* designer = window.findChild<TReportDesignerForm*>(); designer && designerShot == 1) {
                designer->OpenTemplate(1, QStringLiteral("Factuur"));
                const QList<BandSlot> bands = designer->Design()->Slots();
                const ReportBand& title = BandAt(designer->Design()->Template(), bands.value(0));
                for (int i = 0; i < title.elements.size(); ++i) {
                    if (title.elements.at(i).name == QLatin1String("LabFactHeader"))
                        designer->Canvas()->SetSelection({ElementRef{0, i}});
                }
                settle();
                saved = grab();
            } else if (designer) {
                TNewRapExpertSetup setup;
                setup.dm = window.DataModule();
                TfrmNewRapExpert wizard(setup, &window);
                wizard.show();
                wizard.move(window.geometry().center() - QPoint(wizard.width() / 2, wizard.height() / 2));
                wizard.Next();
                wizard.Next();
                for (int i = 0; i < 3 && wizard.Available()->count() > 0; ++i) {
                    wizard.Available()->setCurrentRow(i == 0 ? 0 : 1);
                    if (auto* add = wizard.findChild<QPushButton*>(QStringLiteral("btnAdd")))
                        add->click();
                }
                settle();
                saved = grab();
            }
        } else if (searched.isEmpty()) {
            saved = grab();
        } else {
            QTimer::singleShot(500, &app, [&] {
                auto* form = qobject_cast<TfrmZoeken*>(QApplication::activeModalWidget());
                if (!form)
                    return;
                auto* field = form->findChild<QComboBox*>(QStringLiteral("cbVeld1"));
                field->setCurrentIndex(field->findData(QStringLiteral("Place"), Qt::UserRole, Qt::MatchFixedString));
                form->findChild<QComboBox*>(QStringLiteral("cbExpr1"))->setCurrentIndex(1);
                form->findChild<QLineEdit*>(QStringLiteral("MaskEdit1"))->setText(searched);
                std::printf("found %d\n", form->Search());
                QTimer::singleShot(500, form, [&, form] {
                    saved = grab();
                    form->reject();
                });
            });
            window.OnSearch();
        }
        window.close();
        app.exit(saved ? 0 : 1);
    });
    return app.exec();
}
