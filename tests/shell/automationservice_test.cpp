/*
 * Integration tests for TAutomationService. Each test fills an administration with contacts 900 to
 * 902 and three sales documents, opens the main window on a private D-Bus bus and registers the
 * service there. Members are then called through a QtDBus client or the gdbus and dbus-send tools.
 * Calls are asynchronous and waited for with QTest::qWaitFor, because the service answers from
 * this same process's event loop. The tests cover introspection, busy and not-available answers,
 * locating contacts, the calendar, adding registered time, failed saves, vanished callers, a
 * second registrant and activation by service file.
 */
#include "mainwindow_fixture.h"
#include "privatebus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>

#include <signal.h>

#include "data/dm.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "documents/factuur.h"
#include "foundation/numbers.h"
#include "foundation/progress.h"
#include "foundation/textfile.h"
#include "shell/automation.h"
#include "shell/features.h"
#include "shell/windows/automationservice.h"

namespace {

// Serves both as the D-Bus reply timeout and as the wait for the reply, so a call the window never
// answers fails after 20 s instead of hanging.
constexpr int kWaitMs = 20000;

// The methods of the interface in an introspection XML: "Name(in)(out)" by signatures.
QStringList MethodsOf(const QString& xml)
{
    // Only methods inside the interface named Automation::kInterface are collected, so the
    // standard interfaces in the same XML are skipped. An arg without direction="out" counts as
    // input. For example, AddRegTime with args d, i, s and an out b gives "AddRegTime(dis)(b)".
    QStringList methods;
    QXmlStreamReader reader(xml);
    bool inInterface = false;
    QString name, in, out;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("interface"))
            inInterface = reader.attributes().value(QLatin1String("name")) == Automation::kInterface;
        else if (reader.isEndElement() && reader.name() == QLatin1String("interface"))
            inInterface = false;
        else if (inInterface && reader.isStartElement() && reader.name() == QLatin1String("method")) {
            name = reader.attributes().value(QLatin1String("name")).toString();
            // Cleared at each method start so one method's signatures never leak into the next.
            in.clear();
            out.clear();
        } else if (inInterface && reader.isStartElement() && reader.name() == QLatin1String("arg")) {
            const QString type = reader.attributes().value(QLatin1String("type")).toString();
            (reader.attributes().value(QLatin1String("direction")) == QLatin1String("out") ? out : in) += type;
        } else if (inInterface && reader.isEndElement() && reader.name() == QLatin1String("method"))
            methods.append(QStringLiteral("%1(%2)(%3)").arg(name, in, out));
    }
    return methods;
}

// What a call through gdbus gave: its exit code, its output and its error text.
struct GdbusResult
{
    // Stays -1 unless the process finished and reported a code.
    int exitCode = -1;
    QString output;
    QString error;
};

// The window's service on a bus of its own, the administration filled with contacts and
// sales documents before the window opens it.
class AutomationServiceTest : public ShownMainWindowTest
{
protected:
    // The order matters. The rows are written and the database handle released before the window
    // is shown, and the bus is started before the service registers on it.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        // Sets the currency to EUR, which is listed in EuroConvert.ini, and CALFIRSTTIME to FALSE,
        // both before the window reads its settings.
        ASSERT_TRUE(SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"), {QStringLiteral("EUR|1|2|")}));
        WriteSetting(OvraIni(), QStringLiteral("MUNT"), QStringLiteral("EUR"));
        WriteSetting(OvraIni(), QStringLiteral("CALFIRSTTIME"), QStringLiteral("FALSE"));
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        for (const auto& [id, name] : {std::pair{900, "Janssens NV"}, {901, "Peeters BV"}, {902, "Claes en Zonen"}})
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName) VALUES (?, ?)"),
                                 {id, QString::fromLatin1(name)}));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Products (P_ID, P_CODE, P_NAME) VALUES (800, 'W', 'Werk')")));
        const QString header = QStringLiteral(
            "INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_CID, F_CURRENCY, F_PAYED, F_LOCKED, F_DISCOUNT, "
            "F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF, F_PREPAYED) VALUES (?, ?, '2026-12-01', 900, 'EUR', 0, ?, 0, 0, 0, 1, 1, 0)");
        const QString line = QStringLiteral("INSERT INTO faclijn (FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, FL_VAT) "
                                            "VALUES (?, ?, ?, 40, 40, 21)");
        // All three headers belong to contact 900; only kLocked has F_LOCKED set.
        ASSERT_TRUE(db->Exec(header, {kTimed, QStringLiteral("F50"), 0}));
        ASSERT_TRUE(db->Exec(header, {kOther, QStringLiteral("F51"), 0}));
        ASSERT_TRUE(db->Exec(header, {kLocked, QStringLiteral("F52"), 1}));
        // kTimed gets two identical "Werk" lines of 2.0, then one of 1.0. The duplicate lets
        // AddRegTime tests prove that only the first equal line changes.
        for (const auto& [document, amount, text] : {std::tuple{kTimed, 2.0, "Werk"}, {kTimed, 2.0, "Werk"},
                                                     {kTimed, 1.0, "Verplaatsing"}, {kOther, 3.0, "Werk"},
                                                     {kLocked, 2.0, "Werk"}})
            ASSERT_TRUE(db->Exec(line, {document, amount, QString::fromLatin1(text)}));
        db.reset();

        ASSERT_TRUE(bus.Start());
        ShowStartedWindow();
        // The service is built on the shown window. Register reports its failure text through the
        // out-parameter.
        service = std::make_unique<TAutomationService>(*window);
        QString why;
        ASSERT_TRUE(service->Register(bus.Connect(), &why)) << why.toStdString();
        // The client gets a connection of its own on the same private bus.
        client = std::make_unique<QDBusConnection>(bus.Connect());
        ASSERT_TRUE(client->isConnected());
        // Cleared so later checks see only the messages said during the test itself.
        messages.clear();
    }
    void TearDown() override
    {
        // The service holds the window it was built on, so it goes before the window's teardown;
        // the bus stops last.
        service.reset();
        ShownMainWindowTest::TearDown();
        bus.Stop();
    }

    // A call through the QtDBus client; the window's event loop runs meanwhile.
    QDBusMessage Call(const QString& member, const QVariantList& args = {})
    {
        // A blocking call would stop this thread's event loop, which is also the service's, so no
        // answer could ever come.
        QDBusPendingCall pending = client->asyncCall(Message(member, args), kWaitMs);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, kWaitMs));
        return pending.reply();
    }
    QDBusMessage Message(const QString& member, const QVariantList& args) const
    {
        QDBusMessage message = QDBusMessage::createMethodCall(Automation::kServiceName, Automation::kObjectPath,
                                                              Automation::kInterface, member);
        message.setArguments(args);
        return message;
    }

    // A call through gdbus, as a macro or a script makes it.
    GdbusResult Gdbus(const QStringList& arguments)
    {
        QProcess process;
        // Points the tool's --session bus at the private bus instead of the user's.
        process.setProcessEnvironment(bus.ClientEnvironment());
        process.start(QStringLiteral("gdbus"), arguments);
        EXPECT_TRUE(process.waitForStarted(5000));
        // qWaitFor rather than waitForFinished keeps the event loop running so the in-process
        // service can answer the tool.
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kWaitMs));
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(process.readAllStandardError()).trimmed()};
    }
    GdbusResult GdbusCall(const QString& member, const QStringList& args = {})
    {
        // "--" ends gdbus's options, so arguments such as "-5" reach the method instead of being
        // read as flags.
        return Gdbus(QStringList{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                 Automation::kServiceName, QStringLiteral("--object-path"), Automation::kObjectPath,
                                 QStringLiteral("--method"), Automation::kInterface + QLatin1Char('.') + member,
                                 QStringLiteral("--")}
                     + args);
    }

    // Runs work while a modal dialog of the window is up and active.
    void WithModalDialog(const std::function<void(QDialog& dialog)>& work)
    {
        QDialog dialog(window.get());
        // The work runs from a zero-delay timer inside exec()'s nested loop. It first waits until
        // the dialog is the active window, and reject() then ends exec.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, kWaitMs));
            work(dialog);
            dialog.reject();
        });
        dialog.exec();
    }

    int CurrentContact() const { return window->DataModule()->tabContacts->FieldByName(QStringLiteral("nummer"))->AsInteger(); }
    void ShowContact(int id)
    {
        // ShowContact needs the contacts module (1) to be current.
        ASSERT_EQ(window->CurrentModule(), 1);
        ASSERT_TRUE(window->DataModule()->tabContacts->Locate(QStringLiteral("nummer"), id));
    }
    QList<double> Quantities(int document)
    {
        QList<double> amounts;
        // Reads the stored amounts from the database in FL_ID order, not the window's copy of the
        // document.
        EXPECT_TRUE(ForEachRow(*window->DataModule()->Database(),
                               QStringLiteral("SELECT FL_AMOUNT FROM faclijn WHERE FL_FNR = ? ORDER BY FL_ID"), {document},
                               [&](const QVariantList& row) { amounts.append(row.at(0).toDouble()); }));
        return amounts;
    }
    // What a client passes for a line of a document: its record, read from the document as the
    // window loads it, with the line identifier left empty.
    QString ClientLine(int document, int line, const QString& quantity)
    {
        // Locating the document in module 7 loads it into window->Factuur(). The chosen line's
        // compare key is prefixed with the given quantity, and the window goes back to the
        // contacts module.
        window->SwitchModule(7, 1, -1);
        EXPECT_TRUE(window->DataModule()->TabFact->Locate(QStringLiteral("F_ID"), document));
        const QString text = quantity + Automation::LineCompareKey(window->Factuur()->Line(line).Text());
        window->SwitchModule(1, 1, -1);
        return text;
    }

    // These F_IDs are also the FL_FNR of each document's lines.
    static constexpr int kTimed = 50;
    static constexpr int kOther = 51;
    static constexpr int kLocked = 52;
    PrivateBus bus;
    std::unique_ptr<TAutomationService> service;
    std::unique_ptr<QDBusConnection> client;
};

TEST_F(AutomationServiceTest, IntrospectionShowsTheSixMembersWithTheirSignatures)
{
    // Table order is expected from all three sources: gdbus introspection, a QtDBus Introspect
    // call and the shipped XML file.
    const QStringList expected = {
        QStringLiteral("MergeWordDot(s)(i)"), QStringLiteral("GetVeldNamen()(sss)"), QStringLiteral("StartCalender()(i)"),
        QStringLiteral("IsActive()(b)"),      QStringLiteral("AddRegTime(dis)(b)"),  QStringLiteral("LocateContact(i)(b)"),
    };
    const GdbusResult gdbus = Gdbus({QStringLiteral("introspect"), QStringLiteral("--session"), QStringLiteral("--xml"),
                                     QStringLiteral("--dest"), Automation::kServiceName, QStringLiteral("--object-path"),
                                     Automation::kObjectPath});
    ASSERT_EQ(gdbus.exitCode, 0) << gdbus.error.toStdString();
    EXPECT_EQ(MethodsOf(gdbus.output), expected);

    QDBusMessage introspect = QDBusMessage::createMethodCall(Automation::kServiceName, Automation::kObjectPath,
                                                             QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                             QStringLiteral("Introspect"));
    QDBusPendingCall pending = client->asyncCall(introspect, kWaitMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, kWaitMs));
    ASSERT_EQ(pending.reply().type(), QDBusMessage::ReplyMessage) << pending.reply().errorMessage().toStdString();
    EXPECT_EQ(MethodsOf(pending.reply().arguments().value(0).toString()), expected);

    // The shipped description is the one answered.
    QFile shipped(QStringLiteral(QUILLON_SOURCE_DIR "/resources/dbus/org.quillon.ITSelk.xml"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(MethodsOf(QString::fromUtf8(shipped.readAll())), expected);

    // A member the interface lacks and arguments of the wrong types are refused by name.
    EXPECT_EQ(Call(QStringLiteral("Quit")).errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    // A string where the signature wants int32 is refused by the bus layer before the member runs.
    EXPECT_EQ(Call(QStringLiteral("LocateContact"), {QStringLiteral("901")}).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
}

// After the dialog closes, the contact is not 901. This shows that the refused LocateContact was
// not queued and run later.
TEST_F(AutomationServiceTest, IsActiveIsTrueUntilADialogOfTheWindowIsActive)
{
    const GdbusResult active = GdbusCall(QStringLiteral("IsActive"));
    ASSERT_EQ(active.exitCode, 0) << active.error.toStdString();
    EXPECT_EQ(active.output, QStringLiteral("(true,)"));

    WithModalDialog([&](QDialog&) {
        // Asking still works inside the dialog; what would change the window waits.
        const QDBusMessage asked = Call(QStringLiteral("IsActive"));
        ASSERT_EQ(asked.type(), QDBusMessage::ReplyMessage) << asked.errorMessage().toStdString();
        EXPECT_FALSE(asked.arguments().value(0).toBool());
        EXPECT_EQ(GdbusCall(QStringLiteral("IsActive")).output, QStringLiteral("(false,)"));
        const QDBusMessage locate = Call(QStringLiteral("LocateContact"), {901});
        EXPECT_EQ(locate.errorName(), Automation::kErrorBusy);
    });
    EXPECT_NE(CurrentContact(), 901);
}

TEST_F(AutomationServiceTest, LocateContactBringsTheContactIntoView)
{
    struct Case
    {
        int module;        // shown before the call
        int conId;
        bool found;
        int current;       // the current contact afterwards
    };
    const Case cases[] = {
        {1, 901, true, 901},
        {1, 4242, false, 902},   // not found: the current contact stays
        {6, 901, true, 901},     // from the products module: switches first
        {5, 900, true, 900},     // from the calendar
        {1, 0, false, 902},
        {1, -5, false, 902},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conId);
        // The contacts module remembers 900 when it is left; 902 is shown in module 1.
        window->SwitchModule(1, 1, -1);
        ShowContact(900);
        window->SwitchModule(6, 1, -1);
        // For modules other than 1, the call itself must switch to the contacts module, which then
        // shows the contact it remembered.
        window->SwitchModule(c.module, 1, -1);
        ASSERT_EQ(window->CurrentModule(), c.module);
        if (c.module == 1)
            ShowContact(902);
        const qint64 lastContact = window->LastContact();
        // The id goes as decimal text; gdbus types it from the introspected signature, so "-5"
        // becomes an int32.
        const GdbusResult result = GdbusCall(QStringLiteral("LocateContact"), {QString::number(c.conId)});
        ASSERT_EQ(result.exitCode, 0) << result.error.toStdString();
        EXPECT_EQ(result.output, c.found ? QStringLiteral("(true,)") : QStringLiteral("(false,)"));
        // The window ends in the contacts module even when the contact is not found.
        EXPECT_EQ(window->CurrentModule(), 1);
        // In the contacts module no switch happens: a switch would have left the module and
        // remembered its current contact.
        if (c.module == 1) {
            EXPECT_EQ(window->LastContact(), lastContact);
        }
        EXPECT_EQ(CurrentContact(), c.current);
    }
    // The QtDBus client gets the same answer.
    const QDBusMessage reply = Call(QStringLiteral("LocateContact"), {900});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(reply.arguments().value(0).toBool());
    EXPECT_EQ(CurrentContact(), 900);
}

// The loop relies on progress.Step() letting events through; otherwise none of the three calls
// could finish before the timer ran out.
TEST_F(AutomationServiceTest, CallsThatChangeTheWindowAreBusyDuringAProgressRun)
{
    ShowContact(902);
    QDBusMessage locate, calendar, active;
    {
        // The run lasts only for this block's scope, which is why the call after the block is
        // answered normally.
        ProgressRun progress(QStringLiteral("Selectie opbouwen"), 1000000, false);
        QDBusPendingCall first = client->asyncCall(Message(QStringLiteral("LocateContact"), {901}), kWaitMs);
        QDBusPendingCall second = client->asyncCall(Message(QStringLiteral("StartCalender"), {}), kWaitMs);
        QDBusPendingCall third = client->asyncCall(Message(QStringLiteral("IsActive"), {}), kWaitMs);
        QElapsedTimer timer;
        timer.start();
        while (!(first.isFinished() && second.isFinished() && third.isFinished()) && timer.elapsed() < kWaitMs)
            progress.Step();
        locate = first.reply();
        calendar = second.reply();
        active = third.reply();
    }
    EXPECT_EQ(locate.errorName(), Automation::kErrorBusy);
    EXPECT_EQ(calendar.errorName(), Automation::kErrorBusy);
    // IsActive only asks, so it is answered even during the run.
    EXPECT_EQ(active.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(window->CurrentModule(), 1);
    EXPECT_EQ(CurrentContact(), 902);
    // Once the loop is over the same call works.
    EXPECT_TRUE(Call(QStringLiteral("LocateContact"), {901}).arguments().value(0).toBool());
}

TEST_F(AutomationServiceTest, MembersNotBuiltAnswerNotAvailableAndDoNothing)
{
    // The path is in single quotes because gdbus parses arguments as GVariant text. gdbus exits
    // non-zero and prints the error name and message on stderr.
    for (const auto& [member, args] : {std::pair{QStringLiteral("MergeWordDot"), QStringList{QStringLiteral("'/tmp/brief.dot'")}},
                                       {QStringLiteral("GetVeldNamen"), QStringList{}}}) {
        SCOPED_TRACE(member.toStdString());
        const GdbusResult result = GdbusCall(member, args);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_TRUE(result.error.contains(Automation::kErrorNotAvailable)) << result.error.toStdString();
        EXPECT_TRUE(result.error.contains(QLatin1String("word-processor merge"))) << result.error.toStdString();
    }
    // A feature switched off takes its member with it.
    SetFeatureAvailable(TFeature::Calendar, false);
    const QDBusMessage calendar = Call(QStringLiteral("StartCalender"));
    // Switched back on right after the call and before any assertion, so a failing check cannot
    // leave the feature off for later tests.
    SetFeatureAvailable(TFeature::Calendar, true);
    EXPECT_EQ(calendar.errorName(), Automation::kErrorNotAvailable);
    EXPECT_EQ(window->CurrentModule(), 1);
    // Refusing must not show the user anything.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(AutomationServiceTest, StartCalenderShowsTheCalendar)
{

    const GdbusResult result = GdbusCall(QStringLiteral("StartCalender"));
    ASSERT_EQ(result.exitCode, 0) << result.error.toStdString();
    // The reply comes first, so the test waits for the switch to module 5 instead of checking at
    // once.
    EXPECT_EQ(result.output, QStringLiteral("(0,)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->CurrentModule() == 5; }, kWaitMs));
    EXPECT_NE(window->CalendarForm(), nullptr);
}

TEST_F(AutomationServiceTest, AddRegTimeAddsToTheFirstEqualLine)
{
    // The client's line is taken before the window is moved to another document and module. This
    // proves that the call finds its own document.
    const QString pLine = ClientLine(kTimed, 0, QStringLiteral("2.00"));
    // The window shows another document in another module when the call comes.
    window->SwitchModule(7, 1, -1);
    ASSERT_TRUE(window->DataModule()->TabFact->Locate(QStringLiteral("F_ID"), kOther));
    window->SwitchModule(1, 1, -1);
    ShowContact(901);

    const GdbusResult result = GdbusCall(QStringLiteral("AddRegTime"),
                                         {QStringLiteral("0.25"), QString::number(kTimed), QLatin1Char('\'') + pLine + QLatin1Char('\'')});
    ASSERT_EQ(result.exitCode, 0) << result.error.toStdString();
    EXPECT_EQ(result.output, QStringLiteral("(true,)"));
    // Two equal lines: only the first changed, in the engine, the grid and the store.
    EXPECT_EQ(Quantities(kTimed), (QList<double>{2.25, 2.0, 1.0}));
    EXPECT_EQ(window->CurrentModule(), 7);
    TFactuur& factuur = *window->Factuur();
    ASSERT_EQ(factuur.Header().F_ID, kTimed);
    EXPECT_EQ(factuur.Line(0).Field(LF_QUANTITY), QStringLiteral("2.25").replace(QLatin1Char('.'), DecimalSeparator()));
    // Browse state shows the document was saved and not left in editing.
    EXPECT_EQ(factuur.State(), TFactuur::Browse);
    // The totals were written with the lines.
    QVariantList stored;
    ASSERT_EQ(ReadFirstRow(*window->DataModule()->Database(), QStringLiteral("SELECT F_TOTVAL FROM factuur WHERE F_ID = ?"),
                           {kTimed}, &stored),
              RowRead::Found);
    EXPECT_GT(stored.value(0).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(stored.value(0).toDouble(), factuur.LastSave().F_TOTVAL);

    // Again, with a double Delta: 0.1 gives 2.35, not a float's tail.
    EXPECT_TRUE(Call(QStringLiteral("AddRegTime"), {0.1, kTimed, pLine}).arguments().value(0).toBool());
    EXPECT_EQ(factuur.Line(0).Field(LF_QUANTITY), QStringLiteral("2.35").replace(QLatin1Char('.'), DecimalSeparator()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(AutomationServiceTest, AddRegTimeWithBadInputChangesNothing)
{
    const QString pLine = ClientLine(kTimed, 0, QStringLiteral("2.00"));
    const QString lockedLine = ClientLine(kLocked, 0, QStringLiteral("2.00"));
    ShowContact(901);
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* what;
        double delta;
        int facId;
        QString pLine;
        bool switches;   // a well-formed call that only fails in the document
    };
    // The first six are refused before the window is touched. The last two reach the document,
    // which may switch modules, so only the others are checked for no switch.
    const Case cases[] = {
        {"unknown document", 0.25, 9999, pLine, false},
        {"no document", 0.25, 0, pLine, false},
        {"no separator", 0.25, kTimed, QStringLiteral("Werk"), false},
        {"a megabyte", 0.25, kTimed, QString(1024 * 1024, QLatin1Char('|')), false},
        {"not a number", nan, kTimed, pLine, false},
        {"infinite", inf, kTimed, pLine, false},
        {"no such line", 0.25, kTimed, QStringLiteral("2.00|Vakantie|"), true},
        {"locked document", 0.25, kLocked, lockedLine, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->SwitchModule(1, 1, -1);
        ShowContact(901);
        const QDBusMessage reply = Call(QStringLiteral("AddRegTime"), {c.delta, c.facId, c.pLine});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // Bad input is a normal false reply, not a D-Bus error, unlike the failed save below.
        EXPECT_FALSE(reply.arguments().value(0).toBool());
        if (!c.switches) {
            EXPECT_EQ(window->CurrentModule(), 1);
            EXPECT_EQ(CurrentContact(), 901);
        }
    }
    EXPECT_EQ(Quantities(kTimed), (QList<double>{2.0, 2.0, 1.0}));
    EXPECT_EQ(Quantities(kLocked), (QList<double>{2.0}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(AutomationServiceTest, AFailedSaveAnswersFailedWithItsReason)
{
    const QString pLine = ClientLine(kTimed, 0, QStringLiteral("2.00"));
    window->SwitchModule(7, 1, -1);
    ASSERT_TRUE(window->DataModule()->TabFact->Locate(QStringLiteral("F_ID"), kTimed));
    ASSERT_EQ(window->Factuur()->Header().F_ID, kTimed);
    // The lines' table goes away under the window.
    auto db = AdministrationDatabase();
    ASSERT_TRUE(db->Exec(QStringLiteral("ALTER TABLE faclijn RENAME TO faclijn_weg")));

    const QDBusMessage reply = Call(QStringLiteral("AddRegTime"), {0.25, kTimed, pLine});
    EXPECT_EQ(reply.errorName(), Automation::kErrorFailed);
    // The error carries the reason, and the user is told in the window as well.
    EXPECT_TRUE(reply.errorMessage().contains(QLatin1String("not saved"))) << reply.errorMessage().toStdString();
    EXPECT_TRUE(Said(QStringLiteral("Het document is niet opgeslagen")));
    QList<double> stored;
    ASSERT_TRUE(ForEachRow(*db, QStringLiteral("SELECT FL_AMOUNT FROM faclijn_weg WHERE FL_FNR = ? ORDER BY FL_ID"), {kTimed},
                           [&](const QVariantList& row) { stored.append(row.at(0).toDouble()); }));
    // The renamed table still holds the old amounts, so nothing was partly written.
    EXPECT_EQ(stored, (QList<double>{2.0, 2.0, 1.0}));
}

TEST_F(AutomationServiceTest, ACallerThatLeftBeforeTheAnswerChangesNothing)
{
    ShowContact(902);
    // The caller sends while the window is busy elsewhere (no events handled), then is ended.
    QProcess caller;
    caller.setProcessEnvironment(bus.ClientEnvironment());
    caller.start(QStringLiteral("dbus-send"),
                 {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--reply-timeout=20000"),
                  QStringLiteral("--dest=") + Automation::kServiceName, Automation::kObjectPath,
                  Automation::kInterface + QStringLiteral(".LocateContact"), QStringLiteral("int32:901")});
    ASSERT_TRUE(caller.waitForStarted(5000));
    // QThread::msleep does not run the event loop. The call therefore stays queued while the
    // caller is killed, and qWait then lets the service handle it after the caller has gone.
    QThread::msleep(500);
    caller.kill();
    caller.waitForFinished(5000);
    QThread::msleep(300);
    QTest::qWait(500);
    EXPECT_EQ(CurrentContact(), 902);
    EXPECT_EQ(window->CurrentModule(), 1);
    // A caller that stays gets its answer.
    EXPECT_TRUE(Call(QStringLiteral("LocateContact"), {901}).arguments().value(0).toBool());
    EXPECT_EQ(CurrentContact(), 901);
}

TEST_F(AutomationServiceTest, ASecondProgramOnTheBusRunsWithoutTheName)
{
    TAutomationService second(*window);
    QString why;
    // The name is already owned by the fixture's service, so Register fails, gives a reason
    // mentioning "taken" and leaves the service unregistered.
    EXPECT_FALSE(second.Register(bus.Connect(), &why));
    EXPECT_TRUE(why.contains(QLatin1String("taken"))) << why.toStdString();
    EXPECT_FALSE(second.Registered());
    // The first still answers.
    EXPECT_EQ(GdbusCall(QStringLiteral("IsActive")).exitCode, 0);
}

// A call to the name while no Quillon runs starts the program its service file names.
TEST_F(MainWindowTest, AutomationCallStartsTheProgram)
{
    // No service runs in this process. The bus is given the build's service directory and an
    // environment for the program it starts, with the fixture's home and an offscreen platform.
    MakeAdministration();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLON_HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    PrivateBus bus;
    ASSERT_TRUE(bus.Start(QStringLiteral(QUILLON_BINARY_DIR "/share/dbus-1/services"), environment));

    QProcess gdbus;
    gdbus.setProcessEnvironment(bus.ClientEnvironment());
    // The 60-second timeout covers the program's start-up. Contact 4242 does not exist, so the
    // answer is false.
    gdbus.start(QStringLiteral("gdbus"), {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                                          Automation::kServiceName, QStringLiteral("--object-path"), Automation::kObjectPath,
                                          QStringLiteral("--timeout"), QStringLiteral("60"), QStringLiteral("--method"),
                                          QStringLiteral("org.quillon.ITSelk.LocateContact"), QStringLiteral("4242")});
    // A blocking wait is fine here: the answer comes from another process, not this event loop.
    ASSERT_TRUE(gdbus.waitForFinished(70000));
    EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed(), QStringLiteral("(false,)"));

    // The started program is ours to end.
    QDBusConnection client = bus.Connect();
    // The bus daemon reports the name owner's process id. SIGTERM ends that program, and the test
    // waits until the name is released.
    const QDBusReply<uint> pid = client.interface()->servicePid(Automation::kServiceName);
    ASSERT_TRUE(pid.isValid()) << pid.error().message().toStdString();
    ASSERT_EQ(::kill(pid_t(pid.value()), SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !client.interface()->isServiceRegistered(Automation::kServiceName).value(); },
                                kWaitMs));
}

} // namespace
