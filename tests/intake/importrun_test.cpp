/*
 * Tests TImportRun through IntakeFixture::Import on the administration "Test". The tests cover how
 * two linked source fields are joined or moved into Notes, and the fields filled in on each new
 * record. They also check that identifiers follow the stored counter and each duplicate answer
 * changes the table as expected. Further tests check that values which do not fit are logged
 * instead of dropped, how currencies become euro prices, and that a stop keeps earlier records
 * while a database error rolls the whole run back.
 */
#include "intake_fixture.h"

#include "data/counters.h"
#include "data/engine/table.h"
#include "foundation/progress.h"
#include "foundation/textfile.h"

namespace {

using ImportRunTest = IntakeFixture;

// Two records. Janssens has no given name and no box, and Peeters has no company, so the empty
// sides of joins are exercised.
const QByteArray kPeople = "naam;voornaam;firma;straat;bus\r\n"
                           "Peeters;Jan;;Main street 1;Box 3\r\n"
                           "Janssens;;Bakkerij Janssens;Markt 2;\r\n";

} // namespace

TEST_F(ImportRunTest, LinksAAndBJoinedOrIntoTheNotes)
{
    const int before = Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt();
    // Address takes two source fields. Both filled gives "Main street 1 Box 3", joined with a
    // space; an empty box leaves just "Markt 2".
    ImportOutcome outcome = Import(kPeople, QStringLiteral("Adressen"),
                                   {{"Name", "naam"}, {"GivenName", "voornaam"}, {"COMPANY", "firma"},
                                    {"Address", "straat", "bus"}});
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.imported, 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt(), before + 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Address FROM Adressen WHERE Name = 'Peeters'")).toString(),
              QStringLiteral("Main street 1 Box 3"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Address FROM Adressen WHERE Name = 'Janssens'")).toString(),
              QStringLiteral("Markt 2"));
    // completion: ComName from company, name and given name; the creation date; selections
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ComName FROM Adressen WHERE Name = 'Peeters'")).toString(),
              QStringLiteral("Peeters Jan"));
    // ComName is built from company, name and given name, skipping empty parts. Peeters has no
    // company, so it gets "Peeters Jan".
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ComName FROM Adressen WHERE Name = 'Janssens'")).toString(),
              QStringLiteral("Bakkerij Janssens Janssens"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CreatingDate FROM Adressen WHERE Name = 'Peeters'")).toString(),
              QDate::currentDate().toString(Qt::ISODate));
    // New contacts start with LISTS and INLIST at 0.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT LISTS || '/' || INLIST FROM Adressen WHERE Name = 'Peeters'")).toString(),
              QStringLiteral("0/0"));

    // In the notes variant, Address keeps only the first field and the second goes into Notes as
    // "bus: Box 3" plus a newline. The DESC LIMIT 1 picks the Peeters record from this second run.
    outcome = Import(kPeople, QStringLiteral("Adressen"), {{"Name", "naam"}, {"Address", "straat", "bus"}}, {}, true);
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(Column(QStringLiteral("SELECT Address || '|' || coalesce(Notes, '') FROM Adressen "
                                    "WHERE Name = 'Peeters' ORDER BY nummer DESC LIMIT 1")),
              QStringList({"Main street 1|bus: Box 3\n"}));
}

TEST_F(ImportRunTest, IdentifiersComeFromTheCounterAndAreStoredWithTheRecords)
{
    // The newest contact, 41, was deleted: its identifier is not handed out again.
    ASSERT_TRUE(db->Transaction());
    TTable contacts;
    contacts.SetDatabase(db.get());
    contacts.SetTableName(QStringLiteral("Adressen"));
    ASSERT_TRUE(contacts.Open());
    // Storing 41 inside a committed transaction sets both the counter in the database and the copy
    // in admin.ini.
    ASSERT_TRUE(StoreCounter(contacts, 41, Folder(QStringLiteral("Test")) + QStringLiteral("admin.ini")));
    ASSERT_TRUE(db->Commit());
    contacts.Close();

    ASSERT_TRUE(Import(kPeople, QStringLiteral("Adressen"), {{"Name", "naam"}}).ok);
    // The two new records get 42 and 43, one past the stored counter and not past the highest
    // existing identifier.
    EXPECT_EQ(Column(QStringLiteral("SELECT nummer FROM Adressen WHERE nummer > 1 ORDER BY nummer")),
              QStringList({"42", "43"}));
    // After the run, both counter copies hold the last identifier handed out.
    EXPECT_EQ(StoredCounter(db.get(), QStringLiteral("AdressenID")), 43);
    EXPECT_EQ(ReadSettingInt(Folder(QStringLiteral("Test")) + QStringLiteral("admin.ini"), QStringLiteral("AdressenID"), 0),
              43);
}

TEST_F(ImportRunTest, EachDuplicateAction)
{
    // Duplicates are found on Name without regard to case or accents.
    const QByteArray csv = "naam;plaats\r\n"
                           "PEETERS;Gent\r\n"     // duplicate of Peeters
                           "Claes;Brugge\r\n"     // new
                           "peeters;Aalst\r\n"    // duplicate again
                           "Élodie;Luik\r\n";     // duplicate of "elodie", accents ignored
    const struct
    {
        const char* name;
        QList<DuplicateAction> answers;
        int imported;
        int asked;
        QStringList rows;   // Name/Place ordered by identifier
    } cases[] = {
        {"replace", {DuplicateAction::Replace, DuplicateAction::Replace, DuplicateAction::Replace}, 4, 3,
         {"peeters/Aalst", "Élodie/Luik", "Claes/Brugge"}},
        {"replace all", {DuplicateAction::ReplaceAll}, 4, 1, {"peeters/Aalst", "Élodie/Luik", "Claes/Brugge"}},
        {"add", {DuplicateAction::Add, DuplicateAction::Ignore, DuplicateAction::Ignore}, 2, 3,
         {"Peeters/Antwerpen", "elodie/Namen", "PEETERS/Gent", "Claes/Brugge"}},
        {"ignore", {DuplicateAction::Ignore, DuplicateAction::Ignore, DuplicateAction::Ignore}, 1, 3,
         {"Peeters/Antwerpen", "elodie/Namen", "Claes/Brugge"}},
        {"ignore all", {DuplicateAction::IgnoreAll}, 1, 1, {"Peeters/Antwerpen", "elodie/Namen", "Claes/Brugge"}},
        {"stop", {DuplicateAction::Ignore, DuplicateAction::Stop}, 1, 2,
         {"Peeters/Antwerpen", "elodie/Namen", "Claes/Brugge"}},
    };
    for (const auto& c : cases) {
        // Each case starts from the same two records, so results do not carry over between cases.
        ASSERT_TRUE(db->Exec(QStringLiteral("DELETE FROM Adressen")));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, Place) VALUES "
                                            "(1, 'Peeters', 'Antwerpen'), (2, 'elodie', 'Namen')")));
        int asked = 0;
        // The resolver is called once per duplicate with one row per link, Name first. When its
        // answers run out, it answers Stop.
        resolver = [&](QList<DuplicateRow>* rows) {
            EXPECT_EQ(rows->size(), 2);
            EXPECT_EQ(rows->at(0).field, QStringLiteral("Name"));
            EXPECT_FALSE(rows->at(0).oldValue.toString().isEmpty());
            return asked < c.answers.size() ? c.answers.at(asked++) : DuplicateAction::Stop;
        };
        const ImportOutcome outcome =
            Import(csv, QStringLiteral("Adressen"), {{"Name", "naam"}, {"Place", "plaats"}}, QStringLiteral("Name"));
        ASSERT_TRUE(outcome.ok) << c.name;
        EXPECT_EQ(outcome.imported, c.imported) << c.name;
        EXPECT_EQ(asked, c.asked) << c.name;
        // Only a Stop answer marks the outcome as stopped; Ignore answers do not.
        EXPECT_EQ(outcome.stopped, QByteArray(c.name) == "stop") << c.name;
        EXPECT_EQ(Column(QStringLiteral("SELECT Name || '/' || Place FROM Adressen ORDER BY nummer")), c.rows) << c.name;
    }
}

TEST_F(ImportRunTest, TheUserMayEditTheIncomingValues)
{
    ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, Place) VALUES (90, 'Peeters', 'Gent')")));
    // Row 1 is the Place link. Editing its newValue makes Replace store the edited text instead of
    // "Aalst".
    resolver = [](QList<DuplicateRow>* rows) {
        (*rows)[1].newValue = QStringLiteral("Sint-Amandsberg");
        return DuplicateAction::Replace;
    };
    const ImportOutcome outcome = Import("naam;plaats\r\nPeeters;Aalst\r\n", QStringLiteral("Adressen"),
                                         {{"Name", "naam"}, {"Place", "plaats"}}, QStringLiteral("Name"));
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Place FROM Adressen WHERE nummer = 90")).toString(),
              QStringLiteral("Sint-Amandsberg"));
    // The inserted record had no ComName; after the replace it is filled from Name, so completion
    // also runs on replaced records.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT ComName FROM Adressen WHERE nummer = 90")).toString(),
              QStringLiteral("Peeters"));
}

TEST_F(ImportRunTest, NoValueIsDroppedSilently)
{
    // "21,5" with a decimal comma is read as 21.5. Both dd/mm/yyyy and ISO dates are accepted.
    // "NLD" is cut to "NL" with its case kept. "veel" and 31 February become null.
    const QByteArray csv = "naam;btw;verjaardag;taal\r\n"
                           "A;21,5;15/03/1980;nl\r\n"
                           "B;6.0;1980-03-16;NLD\r\n"         // language cut to 2 characters
                           "C;veel;31/02/1980;fr\r\n";        // neither a number nor a date
    const ImportOutcome outcome = Import(csv, QStringLiteral("Adressen"),
                                         {{"Name", "naam"}, {"C_VAT", "btw"}, {"Birthday", "verjaardag"},
                                          {"Language", "taal"}});
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.imported, 3);
    EXPECT_EQ(Column(QStringLiteral("SELECT Name || '/' || coalesce(C_VAT, '-') || '/' || coalesce(Birthday, '-') || "
                                    "'/' || Language FROM Adressen WHERE nummer > 1 ORDER BY nummer")),
              QStringList({"A/21.5/1980-03-15/nl", "B/6.0/1980-03-16/NL", "C/-/-/fr"}));
    // Three values are logged: the shortened language, the number that is not a number, and the
    // impossible date.
    EXPECT_EQ(outcome.loggedValues, 3);
    const QStringList log = LoadTextLines(outcome.logFile);
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log.at(0).contains(QStringLiteral("Language")) && log.at(0).contains(QStringLiteral("NLD")))
        << log.at(0).toStdString();
    // Row numbers count the header as row 1, so C, the third data line, is "rij 4".
    EXPECT_TRUE(log.at(1).startsWith(QStringLiteral("rij 4")) && log.at(1).contains(QStringLiteral("veel")));
    EXPECT_TRUE(ImportOutcomeMessage(outcome).contains(QStringLiteral("3 waarden")));
}

TEST_F(ImportRunTest, ProductCurrenciesAndEuroPrices)
{
    // A currency with rate 0 must not give infinite euro prices.
    QString rates = LoadTextFile(DataFolder() + QStringLiteral("EuroConvert.ini"));
    // The added currency line has rate 0.
    SaveTextFile(DataFolder() + QStringLiteral("EuroConvert.ini"), rates + QStringLiteral("ZZZ|0|2|\n"));
    const QByteArray csv = "code;prijs;munt\r\n"
                           "P1;100;BEF\r\n"
                           "P2;10;fl\r\n"
                           "P3;5;XYZ\r\n"
                           "P4;6;xyz\r\n"
                           "P5;7;ZZZ\r\n"
                           "P6;8;\r\n";
    QStringList asked;
    // The chooser is asked about unknown codes with the list of known ones. Returning an empty
    // string means no choice.
    chooser = [&](const QString& code, const QStringList& known) {
        asked.append(code);
        EXPECT_TRUE(known.contains(QStringLiteral("EUR")));
        return QString();   // closed without a choice
    };
    const ImportOutcome outcome =
        Import(csv, QStringLiteral("Products"), {{"P_CODE", "code"}, {"P_SPRICE", "prijs"}, {"P_CURRENCY", "munt"}});
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.imported, 6);
    // "XYZ" and "xyz" give one question, so codes are compared without case and the answer is
    // reused. Both then fall back to BEF, as does the empty code of P6, while "fl" becomes NLG.
    EXPECT_EQ(asked, QStringList({"XYZ"}));
    const QStringList rows = Column(QStringLiteral(
        "SELECT P_CODE || '/' || P_CURRENCY || '/' || coalesce(round(P_SPRICEE, 4), '-') || '/' || P_VAT || '/' || "
        "P_DISCOUNT || '/' || P_AMOUNT FROM Products ORDER BY P_ID"));
    // Only the last six rows are compared, since the table may already hold products. With rate 0,
    // P5 gets a null euro price instead of an infinite one, and that null is the single logged
    // value. New products get VAT 21 and zero discount and amount.
    EXPECT_EQ(rows.mid(rows.size() - 6),
              QStringList({"P1/BEF/2.4789/21.0/0.0/0.0", "P2/NLG/4.5378/21.0/0.0/0.0", "P3/BEF/0.1239/21.0/0.0/0.0",
                           "P4/BEF/0.1487/21.0/0.0/0.0", "P5/ZZZ/-/21.0/0.0/0.0", "P6/BEF/0.1983/21.0/0.0/0.0"}));
    EXPECT_EQ(outcome.loggedValues, 1);
}

namespace {

// The progress window's stop request, after a number of steps.
class StoppingDisplay : public ProgressDisplay
{
public:
    // The stop request turns true once the step count reaches stopAfter. SetPosition overwrites
    // the count and Step adds one.
    explicit StoppingDisplay(int stopAfter) : m_stopAfter(stopAfter) {}
    void Show(const QString&, int) override {}
    void SetPosition(int position) override { m_steps = position; }
    void Step() override { ++m_steps; }
    bool StopRequested() const override { return m_steps >= m_stopAfter; }
    void Hide() override {}

private:
    int m_stopAfter;
    int m_steps = 0;
};

} // namespace

TEST_F(ImportRunTest, AStopKeepsWhatCameBeforeAndAnErrorKeepsNothing)
{
    QByteArray csv = "naam\r\n";
    for (int i = 1; i <= 10; ++i)
        csv += "N" + QByteArray::number(i) + "\r\n";
    const int before = Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt();
    StoppingDisplay display(4);
    // The current display is saved and put back after the run, so later code gets the real window.
    ProgressDisplay* window = CurrentProgressDisplay();
    SetProgressDisplay(&display);
    const ImportOutcome stopped = Import(csv, QStringLiteral("Adressen"), {{"Name", "naam"}});
    SetProgressDisplay(window);
    ASSERT_TRUE(stopped.ok);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.imported, 4);
    // The run stops after four records and reports row 5.
    EXPECT_EQ(stopped.stoppedAtRow, 5);
    EXPECT_TRUE(ImportOutcomeMessage(stopped).contains(QStringLiteral("rij 5")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt(), before + 4);

    // A record the database refuses half way: nothing of the run stays.
    ASSERT_TRUE(db->Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Adressen WHEN NEW.Name = 'N7' "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    const ImportOutcome failed = Import(csv, QStringLiteral("Adressen"), {{"Name", "naam"}});
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("refused"))) << failed.error.toStdString();
    // N1 to N6 of the failed run are rolled back too. Only the four records from the stopped run
    // remain, and no transaction is left open.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt(), before + 4);
    EXPECT_FALSE(db->InTransaction());
}
