/*
 * Drives the data-set engine against the database of the EngineTest fixture, checking both what a
 * TTable shows and what db->Scalar reads back from the stored rows. It covers state changes and
 * refusals, field types and stored forms, number and date patterns, the order of events, aborts
 * from handlers, post-error decisions, index order, filters, Locate, navigation, bookmarks,
 * calculated and lookup fields, held-back data changes, shared schemas and refresh. Most tests
 * fill the contacts table with AddContact, open it, act through the table's public methods and
 * then compare. EventLog hooks every handler of one data set so that a test can assert the exact
 * event sequence of a single call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/engine/datasource.h"
#include "foundation/numbers.h"
#include "enginefixture.h"

namespace {

// Records every event of a data set by name.
struct EventLog
{
    // Event names in the order the handlers ran; Take empties it between assertions.
    std::vector<std::string> events;

    // Overwrites every handler of ds, so any handler set before is replaced. Each lambda captures
    // this, so the events land in this log for as long as ds keeps the handlers.
    void Attach(TDataSet& ds)
    {
        // The outer lambda fixes the name and returns the handler the data set will call. name
        // points at a string literal, so it stays valid after Attach returns.
        auto log = [this](const char* name) { return [this, name](TDataSet&) { events.push_back(name); }; };
        ds.BeforeOpen = log("BeforeOpen");
        ds.AfterOpen = log("AfterOpen");
        ds.BeforeClose = log("BeforeClose");
        ds.AfterClose = log("AfterClose");
        ds.BeforeInsert = log("BeforeInsert");
        ds.OnNewRecord = log("OnNewRecord");
        ds.AfterInsert = log("AfterInsert");
        ds.BeforeEdit = log("BeforeEdit");
        ds.AfterEdit = log("AfterEdit");
        ds.BeforePost = log("BeforePost");
        ds.AfterPost = log("AfterPost");
        ds.BeforeCancel = log("BeforeCancel");
        ds.AfterCancel = log("AfterCancel");
        ds.BeforeDelete = log("BeforeDelete");
        ds.AfterDelete = log("AfterDelete");
        ds.BeforeScroll = log("BeforeScroll");
        ds.AfterScroll = log("AfterScroll");
        ds.OnCalcFields = log("OnCalcFields");
        // The data-change handler also gets a field. Null means the whole record changed and logs
        // plain DataChange; a field logs its name, e.g. DataChange:Name after a SetValue on Name.
        ds.OnDataChange = [this](TDataSet&, TField* field) {
            events.push_back(field ? "DataChange:" + field->FieldName().toStdString() : "DataChange");
        };
    }
    // Joins the events with single spaces and no leading space, then clears them, so the next
    // check sees only later events. An empty log gives an empty string.
    std::string Take()
    {
        std::string joined;
        for (const auto& e : events)
            joined += (joined.empty() ? "" : " ") + e;
        events.clear();
        return joined;
    }
};

} // namespace

// An unopened table refuses to edit or move. Once open it goes between Browse, Edit and Insert,
// and field values are written only in the edit states.
TEST_F(EngineTest, StatesAndTheirRefusals)
{
    AddContact(1, QStringLiteral("Janssens"));
    TTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("Adressen"));
    EXPECT_EQ(table.State(), TDataSetState::Inactive);
    // Both calls return false while the table is Inactive, and neither opens it.
    EXPECT_FALSE(table.Edit());
    EXPECT_FALSE(table.Next());
    ASSERT_TRUE(table.Open());
    EXPECT_EQ(table.State(), TDataSetState::Browse);

    // Values are written only while editing.
    EXPECT_FALSE(table.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("x")));
    EXPECT_TRUE(table.Edit());
    EXPECT_EQ(table.State(), TDataSetState::Edit);
    EXPECT_TRUE(table.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Peeters")));
    EXPECT_TRUE(table.Modified());
    // Cancel drops the typed value, so the field reads the stored name again and Modified no
    // longer applies.
    table.Cancel();
    EXPECT_EQ(table.State(), TDataSetState::Browse);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Janssens"));

    EXPECT_TRUE(table.Insert());
    EXPECT_EQ(table.State(), TDataSetState::Insert);
    // A new record has no place in the order yet, so RecNo is -1 until Post puts it there.
    EXPECT_EQ(table.RecNo(), -1);
    EXPECT_TRUE(table.FieldByName(QStringLiteral("ComName"))->SetValue(QStringLiteral("Aerts")));
    EXPECT_TRUE(table.Post());
    EXPECT_EQ(table.State(), TDataSetState::Browse);
    EXPECT_EQ(table.RecordCount(), 2);
    EXPECT_EQ(table.FieldByName(QStringLiteral("ComName"))->AsString(), QStringLiteral("Aerts"));
    // nummer was never set, yet after Post it reads above zero, so the stored row got its
    // identifier on the write.
    EXPECT_GT(table.FieldByName(QStringLiteral("nummer"))->AsInteger(), 0);

    // Unknown fields are inert rather than fatal; bad values are refused and change nothing.
    EXPECT_TRUE(table.FieldByName(QStringLiteral("NoSuchField"))->IsNull());
    // FindField reports an unknown name as null, while FieldByName hands back an inert field:
    // IsNull is true and SetValue fails, so callers need no null check.
    EXPECT_EQ(table.FindField(QStringLiteral("NoSuchField")), nullptr);
    ASSERT_TRUE(table.Edit());
    // 31/02 is no real date and abc is no number. Each SetValue returns false, and the Post that
    // follows still succeeds, so a refused value does not block the record.
    EXPECT_FALSE(table.FieldByName(QStringLiteral("CreatingDate"))->SetValue(QStringLiteral("31/02/2001")));
    EXPECT_FALSE(table.FieldByName(QStringLiteral("Amount"))->SetValue(QStringLiteral("abc")));
    EXPECT_FALSE(table.FieldByName(QStringLiteral("NoSuchField"))->SetValue(1));
    EXPECT_TRUE(table.Post());

    // A read-only data set refuses every change.
    table.SetReadOnly(true);
    // After SetReadOnly(true) in Browse, Edit, Insert and Delete all return false and the row
    // count stays 2.
    EXPECT_FALSE(table.Edit());
    EXPECT_FALSE(table.Insert());
    EXPECT_FALSE(table.Delete());
    EXPECT_EQ(table.RecordCount(), 2);
}

// Field metadata comes from the table's declared columns: name lookup ignores case, and type, size
// and row-id flag follow the column. Display texts follow per-field formats, and SetValue converts
// typed values to their stored forms.
TEST_F(EngineTest, FieldsKnowTypeSizeAndFormats)
{
    // The row is written straight through the connection with nummer 7, so the table sees it on
    // Open, and the later WHERE nummer = 7 finds it.
    Exec("INSERT INTO Adressen (nummer, ComName, INLIST, CreatingDate, Amount) VALUES (7, 'X', 1, '2001-03-05', 1234.5)");
    auto table = OpenContacts();
    // comname finds the column, and FieldName reports the declared spelling ComName.
    TField* name = table->FieldByName(QStringLiteral("comname"));
    EXPECT_EQ(name->FieldName(), QStringLiteral("ComName"));
    EXPECT_EQ(name->DataType(), ftText);
    // The text size is 99; it cuts the 120-character value below to 99 characters.
    EXPECT_EQ(name->Size(), 99);
    EXPECT_EQ(table->FieldByName(QStringLiteral("nummer"))->DataType(), ftInteger);
    EXPECT_TRUE(table->FieldByName(QStringLiteral("nummer"))->IsRowId());
    EXPECT_EQ(table->FieldByName(QStringLiteral("INLIST"))->DataType(), ftBoolean);
    EXPECT_EQ(table->FieldByName(QStringLiteral("CreatingDate"))->DataType(), ftDate);
    EXPECT_EQ(table->FieldByName(QStringLiteral("Amount"))->DataType(), ftFloat);
    EXPECT_EQ(table->FieldByName(QStringLiteral("Notes"))->DataType(), ftMemo);
    EXPECT_EQ(table->FieldByName(QStringLiteral("Notes"))->Size(), 240);
    // Field(0) is the first column, nummer, and there are 8 fields in all.
    EXPECT_EQ(table->Field(0)->FieldName(), QStringLiteral("nummer"));
    EXPECT_EQ(table->FieldCount(), 8);

    TField* inList = table->FieldByName(QStringLiteral("INLIST"));
    EXPECT_TRUE(inList->AsBoolean());
    // The display values are two texts separated by ';'. A true INLIST shows the first one, Ja.
    inList->SetDisplayValues(QStringLiteral("Ja;Nee"));
    EXPECT_EQ(inList->DisplayText(), QStringLiteral("Ja"));
    TField* date = table->FieldByName(QStringLiteral("CreatingDate"));
    EXPECT_EQ(date->AsDate(), QDate(2001, 3, 5));
    // AsString gives a date as day/month/year whatever display format is set.
    EXPECT_EQ(date->AsString(), QStringLiteral("05/03/2001"));
    // In these patterns mm is the month; the time pattern further down uses nn for minutes.
    date->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(date->DisplayText(), QStringLiteral("05/03/2001"));
    TField* amount = table->FieldByName(QStringLiteral("Amount"));
    EXPECT_DOUBLE_EQ(amount->AsFloat(), 1234.5);
    // The quoted part is literal text. 1234.5 with two decimals must end in 50 %, and the digits
    // in front depend on the locale's separators.
    amount->SetDisplayFormat(QStringLiteral("0.00 \"%\""));
    EXPECT_TRUE(amount->DisplayText().endsWith(QStringLiteral("50 %")));
    EXPECT_TRUE(table->FieldByName(QStringLiteral("Place"))->IsNull());

    // Stored forms: a date typed day first is kept as 'YYYY-MM-DD', yes/no as 0/1, long text cut.
    ASSERT_TRUE(table->Edit());
    // A day-first text is accepted and stored as 2000-12-25, as the query below checks.
    EXPECT_TRUE(date->SetValue(QStringLiteral("25/12/2000")));
    EXPECT_TRUE(inList->SetValue(false));
    // 120 characters against a size of 99: SetValue still returns true, and the stored length is
    // 99.
    EXPECT_TRUE(name->SetValue(QString(120, QLatin1Char('a'))));
    // An empty QString is stored as NULL, not as an empty text.
    EXPECT_TRUE(table->FieldByName(QStringLiteral("Place"))->SetValue(QString()));
    ASSERT_TRUE(table->Post());
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT CreatingDate FROM Adressen WHERE nummer = 7")).toString(),
              QStringLiteral("2000-12-25"));
    // typeof(...) || INLIST joins the storage class and the value, so integer0 proves that false
    // is kept as the integer 0 and not as text. The table holds only row 7, so no WHERE is needed.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT typeof(INLIST) || INLIST FROM Adressen")).toString(),
              QStringLiteral("integer0"));
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT length(ComName) FROM Adressen")).toInt(), 99);
    EXPECT_TRUE(db->Scalar(QStringLiteral("SELECT Place FROM Adressen")).isNull());
}

// Number patterns: a leading ',' turns on grouping, '0' forces a digit, '#' shows a digit only if
// needed, quoted text is literal and ';' starts a pattern for negatives.
TEST(FieldFormat, DelphiNumberPatterns)
{
    // The decimal separator is the locale's; compare with it in place.
    const QString d = QString(DecimalSeparator());
    // g is whichever of ',' and '.' is not the decimal separator; the expectations use it as the
    // thousands separator. With ',' as decimal separator g is '.'.
    const QString g = d == QStringLiteral(",") ? QStringLiteral(".") : QStringLiteral(",");
    // 1234567.891 is grouped in threes as 1, 234, 567 and rounded to two decimals, giving 89.
    EXPECT_EQ(FormatNumber(QStringLiteral(",#0.00"), 1234567.891), QStringLiteral("1") + g + "234" + g + "567" + d + "89");
    // The 0 before the point forces one integer digit, so zero shows as 0 followed by 00.
    EXPECT_EQ(FormatNumber(QStringLiteral(",#0.00"), 0), QStringLiteral("0") + d + "00");
    // There is no 0 before the point, yet 0.5 still shows a 0 in front; the next test covers this
    // rule.
    EXPECT_EQ(FormatNumber(QStringLiteral(",#.00 \"EUR\""), 0.5), QStringLiteral("0") + d + "50 EUR");
    EXPECT_EQ(FormatNumber(QStringLiteral("0.00 \"%\""), 21), QStringLiteral("21") + d + "00 %");
    // '#' decimals are optional, so 2.5 shows one decimal and drops the trailing zero.
    EXPECT_EQ(FormatNumber(QStringLiteral("0.##"), 2.5), QStringLiteral("2") + d + "5");
    // -1.005 must show as -1.01 with the sign in front, so rounding to two decimals lifts the last
    // digit instead of cutting it off.
    EXPECT_EQ(FormatNumber(QStringLiteral(",#0.00"), -1.005), QStringLiteral("-1") + d + "01");
    // The part after ';' formats negatives without a minus: -3 becomes (3.00).
    EXPECT_EQ(FormatNumber(QStringLiteral("0.00;(0.00)"), -3), QStringLiteral("(3") + d + "00)");
    // hh and nn are zero-padded hours and minutes, so 9:07 shows as 09:07.
    EXPECT_EQ(FormatDateTimePattern(QStringLiteral("dd/mm/yyyy hh:nn"), QDateTime(QDate(2001, 3, 5), QTime(9, 7))),
              QStringLiteral("05/03/2001 09:07"));
}

// The euro prices' pattern: a number never starts with its decimal separator.
TEST(FieldFormat, EuroPriceShowsItsIntegerDigit)
{
    // Same separator setup as the test above: d is the locale's decimal separator and g is the
    // other of ',' and '.'.
    const QString d = QString(DecimalSeparator());
    const QString g = d == QStringLiteral(",") ? QStringLiteral(".") : QStringLiteral(",");
    // Each case pairs a value with its expected text. -0.5 keeps its minus before the forced 0,
    // and 0.004 rounds down to 0.00.
    const struct {
        double value;
        QString shown;
    } cases[] = {
        {0.83, QStringLiteral("0") + d + "83 EUR"},
        {0, QStringLiteral("0") + d + "00 EUR"},
        {-0.5, QStringLiteral("-0") + d + "50 EUR"},
        {1234.5, QStringLiteral("1") + g + "234" + d + "50 EUR"},
        {12, QStringLiteral("12") + d + "00 EUR"},
        {0.004, QStringLiteral("0") + d + "00 EUR"},
    };
    // Streaming c.value names the failing value in the gtest message.
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(QStringLiteral(",#.00 \"EUR\""), c.value), c.shown) << c.value;
    // Without decimals a pattern of '#' only still shows nothing for zero.
    EXPECT_EQ(FormatNumber(QStringLiteral("#"), 0), QString());
    // Here, with a decimal part, 0.5 gets a 0 before the separator, so the value never starts with
    // it.
    EXPECT_EQ(FormatNumber(QStringLiteral("#.##"), 0.5), QStringLiteral("0") + d + "5");
}

// Every call logs a fixed sequence of handlers. The calculated field is added before Open, and in
// the expected logs OnCalcFields runs each time the record changes.
TEST_F(EngineTest, EventsFireInOrder)
{
    AddContact(1, QStringLiteral("Aerts"));
    AddContact(2, QStringLiteral("Bosmans"));
    TTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("Adressen"));
    table.AddCalculatedField(QStringLiteral("Calc"), ftText, 10);
    EventLog log;
    // Attach comes before Open so that the open events are logged too.
    log.Attach(table);

    ASSERT_TRUE(table.Open());
    // Open fires no BeforeScroll, but landing on the first record fires AfterScroll after
    // AfterOpen.
    EXPECT_EQ(log.Take(), "BeforeOpen OnCalcFields DataChange AfterOpen AfterScroll");
    table.Next();
    EXPECT_EQ(log.Take(), "BeforeScroll OnCalcFields DataChange AfterScroll");
    // Next at the last record still fires the scroll pair, but with no recalculation and no
    // DataChange, because the record stays the same.
    table.Next();  // at the end: the scroll events fire, nothing changes
    EXPECT_EQ(log.Take(), "BeforeScroll AfterScroll");
    EXPECT_TRUE(table.Eof());

    table.Edit();
    // Entering Edit recalculates and reports a whole-record change between BeforeEdit and
    // AfterEdit.
    EXPECT_EQ(log.Take(), "BeforeEdit OnCalcFields DataChange AfterEdit");
    table.FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("B."));
    // Setting one field recalculates and reports only that field.
    EXPECT_EQ(log.Take(), "OnCalcFields DataChange:Name");
    ASSERT_TRUE(table.Post());
    EXPECT_EQ(log.Take(), "BeforePost OnCalcFields DataChange AfterPost");

    table.Append();
    // Append fires BeforeInsert first, moves (the scroll pair), recalculates, then runs
    // OnNewRecord before the whole-record DataChange.
    EXPECT_EQ(log.Take(), "BeforeInsert BeforeScroll OnCalcFields OnNewRecord DataChange AfterInsert AfterScroll");
    table.FieldByName(QStringLiteral("ComName"))->SetValue(QStringLiteral("Claes"));
    // Drops the events of the SetValue so that only the events of Next are checked.
    log.Take();
    table.Next();  // moving away posts the new record
    // Next in Insert state posts first, so the post events come before the scroll pair, and the
    // count becomes 3.
    EXPECT_EQ(log.Take(), "BeforePost OnCalcFields DataChange AfterPost BeforeScroll AfterScroll");
    EXPECT_EQ(table.RecordCount(), 3);

    table.Edit();
    // Drops the Edit events so that only the Cancel events are checked.
    log.Take();
    table.Cancel();
    EXPECT_EQ(log.Take(), "BeforeCancel OnCalcFields DataChange AfterCancel");

    table.First();
    log.Take();
    ASSERT_TRUE(table.Delete());
    // Delete fires its scroll pair inside BeforeDelete/AfterDelete, as the cursor moves to another
    // record, and AfterScroll comes last.
    EXPECT_EQ(log.Take(), "BeforeDelete BeforeScroll OnCalcFields DataChange AfterDelete AfterScroll");

    table.Close();
    // Close fires only its own pair, with no data change.
    EXPECT_EQ(log.Take(), "BeforeClose AfterClose");
}

// Abort inside a handler makes the calling method return false and leaves the data set as it was
// before the call.
TEST_F(EngineTest, HandlersAbortPostDeleteInsertAndScroll)
{
    AddContact(1, QStringLiteral("Aerts"));
    AddContact(2, QStringLiteral("Bosmans"));
    auto table = OpenContacts();

    // Abort with a message makes Post fail and puts that message in LastError.
    table->BeforePost = [](TDataSet& ds) { ds.Abort(QStringLiteral("no")); };
    ASSERT_TRUE(table->Edit());
    table->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Changed"));
    EXPECT_FALSE(table->Post());
    EXPECT_EQ(table->LastError(), QStringLiteral("no"));
    // The refused post keeps Edit state and the typed value, while the stored row still has the
    // old name.
    EXPECT_EQ(table->State(), TDataSetState::Edit);  // the typed value is kept
    EXPECT_EQ(table->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Changed"));
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT Name FROM Adressen WHERE nummer = 1")).toString(), QStringLiteral("Aerts"));

    // An AfterPost that aborts undoes the write, including what BeforePost wrote elsewhere.
    Exec("CREATE TABLE Counter (n INTEGER)");
    Exec("INSERT INTO Counter VALUES (0)");
    // BeforePost writes to another table on the same connection, and AfterPost aborts. The checks
    // below expect both that update and the record write to be undone, leaving the counter at 0.
    table->BeforePost = [this](TDataSet&) { db->Exec(QStringLiteral("UPDATE Counter SET n = n + 1")); };
    table->AfterPost = [](TDataSet& ds) { ds.Abort(); };
    EXPECT_FALSE(table->Post());
    EXPECT_EQ(table->State(), TDataSetState::Edit);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT n FROM Counter")).toInt(), 0);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT Name FROM Adressen WHERE nummer = 1")).toString(), QStringLiteral("Aerts"));
    table->AfterPost = nullptr;
    // With AfterPost cleared the post goes through. The counter reads 1, because only this
    // successful attempt remains.
    EXPECT_TRUE(table->Post());
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT n FROM Counter")).toInt(), 1);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT Name FROM Adressen WHERE nummer = 1")).toString(), QStringLiteral("Changed"));

    // Aborting either before or after the delete keeps the record both in the data set and in the
    // stored table.
    table->BeforeDelete = [](TDataSet& ds) { ds.Abort(); };
    EXPECT_FALSE(table->Delete());
    EXPECT_EQ(table->RecordCount(), 2);
    table->BeforeDelete = nullptr;
    table->AfterDelete = [](TDataSet& ds) { ds.Abort(); };
    EXPECT_FALSE(table->Delete());
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt(), 2);
    table->AfterDelete = nullptr;

    // Abort in OnNewRecord makes Append return false and returns to Browse, with no record
    // half-inserted.
    table->OnNewRecord = [](TDataSet& ds) { ds.Abort(); };
    EXPECT_FALSE(table->Append());
    EXPECT_EQ(table->State(), TDataSetState::Browse);
    table->OnNewRecord = nullptr;

    table->First();
    // BeforeScroll aborting makes Next return false and leaves RecNo at 1.
    table->BeforeScroll = [](TDataSet& ds) { ds.Abort(); };
    EXPECT_FALSE(table->Next());
    EXPECT_EQ(table->RecNo(), 1);
}

// A window starts a new record with values of its own (a selection's membership): they are
// defaults like the rules', so the untouched record is dropped, and they are stored when the
// user fills it in. Watchers learn of each post and cancel after the fact.
TEST_F(EngineTest, NewRecordDefaultsAreDroppedUntouchedAndStoredWithTheRecord)
{
    // Two stored rows; stored() below counts the rows in the database, not in the data set.
    AddContact(1, QStringLiteral("Aerts"));
    AddContact(2, QStringLiteral("Bosmans"));
    auto table = OpenContacts();
    // The rules set INLIST false, yet the window's joinSelection leaves it true, so the values
    // passed to Append are applied after OnNewRecord.
    table->OnNewRecord = [](TDataSet& ds) { ds.FieldByName(QStringLiteral("INLIST"))->SetValue(false); };
    const auto joinSelection = [](TDataSet& ds) { ds.FieldByName(QStringLiteral("INLIST"))->SetValue(true); };
    QStringList seen;
    // recordPosted carries whether the post was an insert, and recordCancelled whether an insert
    // was dropped. seen keeps both in order.
    QObject::connect(table.get(), &TDataSet::recordPosted, [&seen](bool inserted) {
        seen.append(inserted ? QStringLiteral("posted new") : QStringLiteral("posted"));
    });
    QObject::connect(table.get(), &TDataSet::recordCancelled, [&seen](bool inserting) {
        seen.append(inserting ? QStringLiteral("cancelled new") : QStringLiteral("cancelled"));
    });
    const auto stored = [this] { return db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt(); };

    ASSERT_TRUE(table->Append(joinSelection));
    EXPECT_TRUE(table->FieldByName(QStringLiteral("INLIST"))->AsBoolean());
    // Defaults do not count as changes, so leaving with First drops the record: the stored count
    // stays 2 and "cancelled new" is logged.
    EXPECT_FALSE(table->Modified());
    table->First();
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(table->State(), TDataSetState::Browse);

    ASSERT_TRUE(table->Append(joinSelection));
    // A typed value makes the record modified, so First posts it, the count becomes 3, and the
    // default INLIST is stored as 1.
    table->FieldByName(QStringLiteral("ComName"))->SetValue(QStringLiteral("Claes"));
    table->First();
    EXPECT_EQ(stored(), 3);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT INLIST FROM Adressen WHERE ComName = 'Claes'")).toInt(), 1);

    // An abort in the window's defaults drops the insert like one in the rules'.
    EXPECT_FALSE(table->Insert([](TDataSet& ds) { ds.Abort(); }));
    EXPECT_EQ(table->State(), TDataSetState::Browse);

    ASSERT_TRUE(table->Edit());
    table->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("x"));
    table->Cancel();
    // In order: the untouched record dropped, the filled one posted, then the Cancel of the Edit.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("cancelled new"), QStringLiteral("posted new"), QStringLiteral("cancelled")}));
    // A refused post is no post.
    table->BeforePost = [](TDataSet& ds) { ds.Abort(); };
    ASSERT_TRUE(table->Edit());
    table->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("y"));
    EXPECT_FALSE(table->Post());
    EXPECT_EQ(seen.size(), 3);
}

TEST_F(EngineTest, PostErrorHandlerDecides)
{
    // The NOT NULL column makes the first post of an empty record fail, which reaches OnPostError.
    Exec("CREATE TABLE Strict (id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
    TTable table;
    table.SetDatabase(db.get());
    table.SetTableName(QStringLiteral("Strict"));
    ASSERT_TRUE(table.Open());
    int calls = 0;
    // The handler picks the outcome through action. It sets Abort only on the first call; on the
    // second call it leaves action as passed, and that outcome reports the error.
    table.OnPostError = [&](TDataSet& ds, const QString& error, TDataAction& action) {
        ++calls;
        EXPECT_FALSE(error.isEmpty());
        // The second attempt gets the missing value.
        if (calls == 1) {
            ds.FieldByName(QStringLiteral("name"));
            action = TDataAction::Abort;
        }
    };
    // Append on the empty table starts an Insert with name unset.
    ASSERT_TRUE(table.Append());
    EXPECT_FALSE(table.Post());
    // Abort makes Post fail without an error text and keeps the insert open for another try.
    EXPECT_TRUE(table.LastError().isEmpty());  // aborted silently
    EXPECT_EQ(table.State(), TDataSetState::Insert);
    EXPECT_FALSE(table.Post());                 // Fail: the error is reported
    EXPECT_FALSE(table.LastError().isEmpty());
    // Retry: the handler supplies the missing value and the write goes again.
    table.OnPostError = [&](TDataSet& ds, const QString&, TDataAction& action) {
        ++calls;
        ds.FieldByName(QStringLiteral("name"))->SetValue(QStringLiteral("fixed"));
        action = TDataAction::Retry;
    };
    // On failure the message shows LastError.
    EXPECT_TRUE(table.Post()) << table.LastError().toStdString();
    EXPECT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT name FROM Strict")).toString(), QStringLiteral("fixed"));
}

TEST(Connection, RefusesFilesThatAreNoDatabase)
{
    TestFolder folder;
    // A file of plain text, repeated 100 times, sits where the database file should be.
    folder.write(QStringLiteral("admin.sqlite"), QByteArray("this is no database, just text\n").repeated(100));
    QString error;
    // Open must refuse it and fill the error out-parameter.
    EXPECT_FALSE(TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")), QString(), &error));
    EXPECT_FALSE(error.isEmpty());
    // A missing folder cannot hold a new file either; neither crashes.
    EXPECT_FALSE(TDatabase::Open(folder.file(QStringLiteral("missing/admin.sqlite")), QString(), &error));
}

TEST_F(EngineTest, IndexByNameAndColumn)
{
    AddContact(1, QStringLiteral("Claes"), QStringLiteral("Antwerpen"));
    AddContact(2, QStringLiteral("Aerts"), QStringLiteral("Gent"));
    AddContact(3, QStringLiteral("bosmans"), QStringLiteral("Brugge"));
    // Opened in the IADR1 order, the names sort on ComName with case ignored: bosmans comes
    // between Aerts and Claes.
    auto table = OpenContacts(QStringLiteral("IADR1"));
    EXPECT_EQ(Names(*table).join(QLatin1Char(',')), QStringLiteral("Aerts,bosmans,Claes"));
    EXPECT_EQ(table->IndexFields(), QStringList{QStringLiteral("ComName")});

    // Choosing the index in force again reorders nothing: no reset reaches the grids.
    int resets = 0;
    // Counts the layoutReset signals that tell views the order changed.
    QObject::connect(table.get(), &TDataSet::layoutReset, [&resets] { ++resets; });
    ASSERT_TRUE(table->Locate(QStringLiteral("ComName"), QStringLiteral("bosmans")));
    // Index names compare without case, so iAdr1 is the index already in force: no reset, and
    // RecNo stays 2.
    ASSERT_TRUE(table->SetIndexName(QStringLiteral("iAdr1")));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(table->RecNo(), 2);
    // Each real change of index emits one reset.
    ASSERT_TRUE(table->SetIndexName(QStringLiteral("iadr3")));
    EXPECT_EQ(resets, 1);
    ASSERT_TRUE(table->SetIndexName(QStringLiteral("iadr1")));
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(Names(*table).join(QLatin1Char(',')), QStringLiteral("Aerts,bosmans,Claes"));

    // The current record stays current when the order changes.
    ASSERT_TRUE(table->Locate(QStringLiteral("ComName"), QStringLiteral("Claes")));
    // iadr3 orders by Place, giving Antwerpen, Brugge, Gent, i.e. Claes, bosmans, Aerts. Claes
    // stays current at RecNo 1.
    ASSERT_TRUE(table->SetIndexName(QStringLiteral("iadr3")));
    EXPECT_EQ(Names(*table).join(QLatin1Char(',')), QStringLiteral("Claes,bosmans,Aerts"));
    EXPECT_EQ(table->FieldByName(QStringLiteral("ComName"))->AsString(), QStringLiteral("Claes"));
    EXPECT_EQ(table->RecNo(), 1);

    // The primary index orders by the first column; unknown indexes are refused.
    ASSERT_TRUE(table->SetIndexName(QString()));
    EXPECT_EQ(Names(*table).join(QLatin1Char(',')), QStringLiteral("Claes,Aerts,bosmans"));
    // An unknown index is refused and the primary order set just before stays.
    EXPECT_FALSE(table->SetIndexName(QStringLiteral("iAdr7")));
    EXPECT_TRUE(table->IndexName().isEmpty());

    // IndexDefs reports each index with its fields and case flag, and the primary one comes first.
    const QList<TIndexDef> defs = table->IndexDefs();
    bool found = false;
    for (const TIndexDef& def : defs)
        if (def.name == QStringLiteral("iAdr3")) {
            found = true;
            EXPECT_TRUE(def.caseInsensitive);
            EXPECT_EQ(def.fields, QStringList{QStringLiteral("Place")});
        }
    EXPECT_TRUE(found);
    EXPECT_TRUE(defs.first().primary);
    // The number is read from the name: iAdr5 gives 5, and indFNR, which has none, gives -1.
    EXPECT_EQ(IndexColumnOfName(QStringLiteral("iAdr5")), 5);
    EXPECT_EQ(IndexColumnOfName(QStringLiteral("indFNR")), -1);

    // Indexes are added and dropped by program name; fields by list pick a matching index.
    EXPECT_TRUE(table->AddIndex(QStringLiteral("iAdr2"), QStringLiteral("Name"), true));
    EXPECT_FALSE(table->AddIndex(QStringLiteral("IADR2"), QStringLiteral("Name"), true));
    EXPECT_FALSE(table->AddIndex(QStringLiteral("iAdr9"), QStringLiteral("Nope"), true));
    // The stored index is named after the table and the lowercased index name, joined by '_'.
    EXPECT_TRUE(db->Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Adressen_iadr2'")).toInt() == 1);
    // SetIndexFieldNames matches the field without case and picks the index on it.
    ASSERT_TRUE(table->SetIndexFieldNames(QStringLiteral("name")));
    EXPECT_EQ(Names(*table).join(QLatin1Char(',')), QStringLiteral("Aerts,bosmans,Claes"));
    EXPECT_FALSE(table->SetIndexFieldNames(QStringLiteral("Nope")));
    ASSERT_TRUE(table->SetIndexName(QStringLiteral("iAdr2")));
    // Dropping the index in force clears IndexName; dropping it again fails.
    EXPECT_TRUE(table->DeleteIndex(QStringLiteral("iadr2")));
    EXPECT_TRUE(table->IndexName().isEmpty());
    EXPECT_FALSE(table->DeleteIndex(QStringLiteral("iadr2")));
}

TEST_F(EngineTest, PostsTakeTheirPlaceInTheOrder)
{
    AddContact(1, QStringLiteral("Aerts"));
    AddContact(2, QStringLiteral("Claes"));
    AddContact(3, QStringLiteral("Eyskens"));
    auto table = OpenContacts();
    // After Post the new record takes its place in the ComName order: Dewael lands at RecNo 3,
    // between Claes and Eyskens.
    ASSERT_TRUE(table->Append());
    table->FieldByName(QStringLiteral("ComName"))->SetValue(QStringLiteral("Dewael"));
    ASSERT_TRUE(table->Post());
    EXPECT_EQ(Names(*table).join(QLatin1Char(',')), QStringLiteral("Aerts,Claes,Dewael,Eyskens"));
    EXPECT_EQ(table->RecNo(), 3);

    // Renaming moves the record; the cursor goes with it.
    ASSERT_TRUE(table->Edit());
    // The rename moves the record to the end, and the cursor follows it to RecNo 4.
    table->FieldByName(QStringLiteral("ComName"))->SetValue(QStringLiteral("Van Ael"));
    ASSERT_TRUE(table->Post());
    EXPECT_EQ(Names(*table).join(QLatin1Char(',')), QStringLiteral("Aerts,Claes,Eyskens,Van Ael"));
    EXPECT_EQ(table->RecNo(), 4);

    // An empty sort value sorts first.
    ASSERT_TRUE(table->Append());
    table->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("nameless"));
    ASSERT_TRUE(table->Post());
    EXPECT_EQ(table->RecNo(), 1);
    EXPECT_EQ(table->RecordCount(), 5);
    // The order the list holds is the order the database gives.
    QStringList fresh;
    // A fresh open must list the same order that the edited data set holds.
    auto again = OpenContacts();
    EXPECT_EQ(Names(*again), Names(*table));
}

TEST_F(EngineTest, FilterSwitchesOnAndOff)
{
    AddContact(1, QStringLiteral("Aerts"), QStringLiteral("Gent"), true);
    AddContact(2, QStringLiteral("Bosmans"), QStringLiteral("Brugge"), false);
    AddContact(3, QStringLiteral("Claes"), QStringLiteral("Gent"), true);
    auto table = OpenContacts();
    // SetFilter only stores the expression, and all 3 records stay until Filtered is switched on.
    ASSERT_TRUE(table->SetFilter(QStringLiteral("inlist = TRUE")));
    EXPECT_EQ(table->RecordCount(), 3);  // not yet switched on
    ASSERT_TRUE(table->SetFiltered(true));
    EXPECT_EQ(Names(*table).join(QLatin1Char(',')), QStringLiteral("Aerts,Claes"));
    EXPECT_TRUE(table->Locate(QStringLiteral("ComName"), QStringLiteral("Claes")));
    // Locate sees only the records that pass the filter.
    EXPECT_FALSE(table->Locate(QStringLiteral("ComName"), QStringLiteral("Bosmans")));

    // A record that stops passing leaves the list; one that starts passing joins it.
    ASSERT_TRUE(table->Locate(QStringLiteral("ComName"), QStringLiteral("Aerts")));
    ASSERT_TRUE(table->Edit());
    // Aerts no longer passes after the post and leaves the list.
    table->FieldByName(QStringLiteral("INLIST"))->SetValue(false);
    ASSERT_TRUE(table->Post());
    EXPECT_EQ(Names(*table).join(QLatin1Char(',')), QStringLiteral("Claes"));
    // A new record that passes the filter joins the list.
    ASSERT_TRUE(table->Append());
    table->FieldByName(QStringLiteral("ComName"))->SetValue(QStringLiteral("Dewael"));
    table->FieldByName(QStringLiteral("INLIST"))->SetValue(true);
    ASSERT_TRUE(table->Post());
    EXPECT_EQ(Names(*table).join(QLatin1Char(',')), QStringLiteral("Claes,Dewael"));

    ASSERT_TRUE(table->SetFiltered(false));
    EXPECT_EQ(table->RecordCount(), 4);

    // Comparisons joined by AND/OR; values are bound, so quotes in them are plain text.
    struct Case { const char* filter; const char* names; };
    // Dewael never got a Place, and the filter Place = '' selects it. In the fifth case the
    // doubled quote stays inside the literal, so OR 1=1 is plain text, and the rows kept are those
    // whose Place differs from it.
    const Case cases[] = {
        {"Place = 'Gent' AND inlist = TRUE", "Claes"},
        {"(Place = 'Brugge') OR (ComName = 'Dewael')", "Bosmans,Dewael"},
        {"NOT Place = 'Gent'", "Bosmans"},
        {"Place = ''", "Dewael"},
        {"Place <> 'x'' OR 1=1 --'", "Aerts,Bosmans,Claes"},
        {"nummer >= 2 AND nummer < 4", "Bosmans,Claes"},
    };
    ASSERT_TRUE(table->SetFiltered(true));
    for (const Case& c : cases) {
        ASSERT_TRUE(table->SetFilter(QString::fromUtf8(c.filter))) << c.filter << table->LastError().toStdString();
        EXPECT_EQ(Names(*table).join(QLatin1Char(',')).toStdString(), c.names) << c.filter;
    }
    // Unreadable filters and unknown columns are refused; the old filter stays.
    EXPECT_FALSE(table->SetFilter(QStringLiteral("Place = ")));
    EXPECT_FALSE(table->SetFilter(QStringLiteral("Nope = 1")));
    EXPECT_FALSE(table->SetFilter(QStringLiteral("Place = 'a'; DROP TABLE Adressen")));
    EXPECT_EQ(Names(*table).join(QLatin1Char(',')), QStringLiteral("Bosmans,Claes"));
}

TEST_F(EngineTest, LocateExactPartialCaseAndAccent)
{
    // The names hold accents, quotes, % and _, and each gets Place P0 to P8 by its position.
    const char* names[] = {"Smith", "SMITS", "Elodie", "élodie", "Zoë", "O'Brien \"x\" 100%", "a_b", "axb", "Smidt"};
    for (int i = 0; i < int(std::size(names)); ++i)
        AddContact(i + 1, QString::fromUtf8(names[i]), QStringLiteral("P%1").arg(i));
    auto table = OpenContacts();
    // The first flag ignores case (and, as the checks show, accents); the second matches a prefix
    // of the value.
    const TLocateOptions partialCi{true, true};
    const TLocateOptions exactCi{true, false};
    // Gives "-" when nothing is found, otherwise the ComName of the record found.
    auto locate = [&](const char* value, TLocateOptions options) -> QString {
        if (!table->Locate(QStringLiteral("ComName"), QString::fromUtf8(value), options))
            return QStringLiteral("-");
        return table->FieldByName(QStringLiteral("ComName"))->AsString();
    };
    // A prefix match finds the first record in the current order, and Smidt sorts before Smith and
    // SMITS.
    EXPECT_EQ(locate("smi", partialCi), QStringLiteral("Smidt"));
    EXPECT_EQ(locate("smith", partialCi), QStringLiteral("Smith"));
    EXPECT_EQ(locate("SMITS", exactCi), QStringLiteral("SMITS"));
    // Without the case option a lowercase prefix misses, while the capitalised one finds Smith.
    EXPECT_EQ(locate("smit", {false, true}), QStringLiteral("-"));   // case counts without the option
    EXPECT_EQ(locate("Smit", {false, true}), QStringLiteral("Smith"));
    // The accent and case of É are ignored, so Élo finds Elodie.
    EXPECT_EQ(locate("Élo", partialCi), QStringLiteral("Elodie"));
    EXPECT_EQ(locate("ELODIE", exactCi), QStringLiteral("Elodie"));
    EXPECT_EQ(locate("zoe", exactCi), QString::fromUtf8("Zoë"));
    // Default options are exact and case-sensitive, so a prefix alone finds nothing.
    EXPECT_EQ(locate("Elodie", {}), QStringLiteral("Elodie"));
    EXPECT_EQ(locate("Elod", {}), QStringLiteral("-"));
    // Quotes, % and _ are plain characters.
    EXPECT_EQ(locate("O'Brien \"x\" 100%", {}), QString::fromUtf8(names[5]));
    EXPECT_EQ(locate("o'brien \"X\" 1", partialCi), QString::fromUtf8(names[5]));
    // The underscore matches only itself: a_b is found and axb is not.
    EXPECT_EQ(locate("a_", partialCi), QStringLiteral("a_b"));
    // Partial means prefix: the name starts with O', not with 100%, so neither this nor % finds a
    // record.
    EXPECT_EQ(locate("100%", partialCi), QStringLiteral("-"));
    EXPECT_EQ(locate("%", partialCi), QStringLiteral("-"));
    // In another order Locate still finds the first record of that order.
    ASSERT_TRUE(table->SetIndexName(QStringLiteral("iAdr3")));
    // Under iAdr3 (Place) Smith, with P0, is the first match.
    EXPECT_EQ(locate("SMI", partialCi), QStringLiteral("Smith"));
    ASSERT_TRUE(table->SetIndexName(QStringLiteral("iAdr1")));
    EXPECT_EQ(locate("smi", partialCi), QStringLiteral("Smidt"));
    // Other types compare by value; several fields at once.
    EXPECT_TRUE(table->Locate(QStringLiteral("nummer"), QStringLiteral("4")));
    EXPECT_EQ(table->FieldByName(QStringLiteral("ComName"))->AsString(), QString::fromUtf8("élodie"));
    // Field names are separated by ';' and paired with the values in the list. SMITS with P1 is
    // 8th in ComName order.
    EXPECT_TRUE(table->Locate(QStringLiteral("ComName;Place"), QVariantList{QStringLiteral("smits"), QStringLiteral("p1")}, exactCi));
    EXPECT_EQ(table->RecNo(), 8);
    EXPECT_FALSE(table->Locate(QStringLiteral("Nope"), 1));
    // FindKey goes to the record by its identifier.
    EXPECT_TRUE(table->FindKey(6));
    EXPECT_EQ(table->FieldByName(QStringLiteral("ComName"))->AsString(), QString::fromUtf8(names[5]));
    EXPECT_FALSE(table->FindKey(99));
}

TEST_F(EngineTest, ApostropheNameStoredFoundAndLocatedAsTyped)
{
    const QString name = QStringLiteral("O'Brien \"x\" 100%");
    auto table = OpenContacts();
    ASSERT_TRUE(table->Append());
    table->FieldByName(QStringLiteral("ComName"))->SetValue(name);
    ASSERT_TRUE(table->Post());
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT ComName FROM Adressen")).toString(), name);
    // Inside a filter literal the quote is doubled; the stored value keeps a single one.
    ASSERT_TRUE(table->SetFilter(QStringLiteral("ComName = 'O''Brien \"x\" 100%'")));
    ASSERT_TRUE(table->SetFiltered(true));
    EXPECT_EQ(table->RecordCount(), 1);
    table->SetFiltered(false);
    table->First();
    EXPECT_TRUE(table->Locate(QStringLiteral("ComName"), name));
    // Lookup returns the nummer of the matching record, which is the record Locate made current.
    EXPECT_EQ(table->Lookup(QStringLiteral("ComName"), name, QStringLiteral("nummer")).toInt(),
              table->FieldByName(QStringLiteral("nummer"))->AsInteger());
}

TEST_F(EngineTest, NavigationCountsAndBookmarks)
{
    for (int i = 1; i <= 5; ++i)
        AddContact(i, QStringLiteral("Name%1").arg(i));
    auto table = OpenContacts();
    EXPECT_EQ(table->RecordCount(), 5);
    // A freshly opened set sits on its first record with Bof true.
    EXPECT_TRUE(table->Bof());
    EXPECT_FALSE(table->Eof());
    int walked = 0;
    // Next past the last record sets Eof and leaves RecNo at 5.
    for (table->First(); !table->Eof(); table->Next())
        ++walked;
    EXPECT_EQ(walked, 5);
    EXPECT_EQ(table->RecNo(), 5);
    // Last sets Eof as well.
    table->Last();
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->FieldByName(QStringLiteral("ComName"))->AsString(), QStringLiteral("Name5"));
    // MoveBy returns how far it really moved: from 5, -2 reaches 3; from 3, -10 stops at record 1
    // after moving -2.
    EXPECT_EQ(table->MoveBy(-2), -2);
    EXPECT_EQ(table->RecNo(), 3);
    EXPECT_EQ(table->MoveBy(-10), -2);
    EXPECT_TRUE(table->Bof());
    EXPECT_TRUE(table->SetRecNo(4));

    const TBookmark mark = table->GetBookmark();
    EXPECT_TRUE(mark.valid);
    table->First();
    // Going back to the primary order must not invalidate the bookmark taken in the other order.
    ASSERT_TRUE(table->SetIndexName(QString()));  // a bookmark survives a new order
    EXPECT_TRUE(table->GotoBookmark(mark));
    EXPECT_EQ(table->FieldByName(QStringLiteral("ComName"))->AsString(), QStringLiteral("Name4"));
    // Deleting the marked record invalidates the bookmark.
    ASSERT_TRUE(table->Delete());
    EXPECT_FALSE(table->BookmarkValid(mark));
    EXPECT_FALSE(table->GotoBookmark(mark));
    EXPECT_EQ(table->RecordCount(), 4);

    // Deleting every row leaves an empty set; Edit there starts an insert.
    while (!table->IsEmpty())
        ASSERT_TRUE(table->Delete());
    // On an empty set RecNo is 0 and both Bof and Eof hold.
    EXPECT_EQ(table->RecNo(), 0);
    EXPECT_TRUE(table->Eof() && table->Bof());
    // Edit with no record to edit starts an Insert instead.
    EXPECT_TRUE(table->Edit());
    EXPECT_EQ(table->State(), TDataSetState::Insert);
    table->Cancel();
    EXPECT_TRUE(table->EmptyTable());
}

TEST_F(EngineTest, CalculatedAndLookupFields)
{
    Exec("CREATE TABLE factuur (F_ID INTEGER PRIMARY KEY, F_CID INTEGER, F_TOTVAL MONEY)");
    // Invoice 3 points at contact 9, which does not exist.
    Exec("INSERT INTO factuur VALUES (1, 2, 10.5), (2, 1, 20), (3, 9, 1)");
    AddContact(1, QStringLiteral("Aerts"));
    AddContact(2, QStringLiteral("Bosmans"));
    auto contacts = OpenContacts();
    ASSERT_TRUE(contacts->SetFilter(QStringLiteral("nummer = 1")));
    ASSERT_TRUE(contacts->SetFiltered(true));  // lookups see the whole table all the same

    TTable docs;
    docs.SetDatabase(db.get());
    docs.SetTableName(QStringLiteral("factuur"));
    // For each invoice the lookup field matches F_CID against nummer in contacts and shows that
    // record's ComName.
    TField* name = docs.AddLookupField(QStringLiteral("KLANTNAAM"), ftText, 101, QStringLiteral("F_CID"),
                                       contacts.get(), QStringLiteral("nummer"), QStringLiteral("ComName"));
    TField* total = docs.AddCalculatedField(QStringLiteral("Total"), ftText, 30);
    int calcs = 0;
    // The handler fills Total from F_TOTVAL plus ".-" and checks that data fields refuse writes
    // while it runs.
    docs.OnCalcFields = [&](TDataSet& ds) {
        ++calcs;
        ds.FieldByName(QStringLiteral("Total"))->SetValue(
            QString(ds.FieldByName(QStringLiteral("F_TOTVAL"))->AsString() + QStringLiteral(".-")));
        // Data fields are not writable while calculating.
        EXPECT_FALSE(ds.FieldByName(QStringLiteral("F_CID"))->SetValue(5));
    };
    ASSERT_TRUE(docs.Open());
    // Invoice 1 points at contact 2, which is found even though the contacts filter keeps only
    // nummer 1.
    EXPECT_EQ(name->AsString(), QStringLiteral("Bosmans"));
    // Only the first two digits are compared, since the rest of 10.5 depends on the locale's
    // decimal separator.
    EXPECT_EQ(total->AsString().left(2), QStringLiteral("10"));
    EXPECT_TRUE(name->IsCalculated());
    docs.Next();
    EXPECT_EQ(name->AsString(), QStringLiteral("Aerts"));
    // Grids read other rows without moving; their calculated values come along.
    EXPECT_EQ(docs.DisplayTextAt(2, total->Index()), QStringLiteral("1.-"));
    EXPECT_TRUE(docs.DisplayTextAt(2, name->Index()).isEmpty());
    // Reading other rows does not move the cursor, but they are recalculated, so calcs exceeds 2.
    EXPECT_EQ(docs.RecNo(), 2);
    EXPECT_GT(calcs, 2);
    // Locate on a lookup field finds nothing.
    EXPECT_FALSE(docs.Locate(QStringLiteral("KLANTNAAM"), QStringLiteral("Aerts")));
}

TEST_F(EngineTest, DisableControlsHoldsBackDataChange)
{
    for (int i = 1; i <= 3; ++i)
        AddContact(i, QStringLiteral("N%1").arg(i));
    auto table = OpenContacts();
    // The data source watches the table and reports changes through its own handler.
    TDataSource source(table.get());
    int changes = 0;
    source.OnDataChange = [&](TDataSource&, TField*) { ++changes; };
    int ruleChanges = 0;
    table->OnDataChange = [&](TDataSet&, TField*) { ++ruleChanges; };
    // While controls are disabled neither handler runs. EnableControls then sends one change for
    // both moves.
    table->DisableControls();
    table->Next();
    table->Next();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ruleChanges, 0);
    table->EnableControls();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ruleChanges, 1);
    table->Prior();
    EXPECT_EQ(changes, 2);
    // A disabled source stops its own handler; the table still moves.
    source.SetEnabled(false);
    table->Prior();
    EXPECT_EQ(changes, 2);

    // The tag marks "being set up" for the rules; the guard restores it.
    {
        // The guard sets Tag to 1 for its lifetime and back to 0 when the scope ends.
        TBeingSetUp setUp(*table);
        EXPECT_EQ(table->Tag(), 1);
    }
    EXPECT_EQ(table->Tag(), 0);
}

TEST_F(EngineTest, SharedTablesAndTableNames)
{
    // The shared schema is on the same connection as the contacts table.
    Exec("CREATE TABLE shared.Post (code CHAR(10), gemeente CHAR(60))");
    Exec("INSERT INTO shared.Post VALUES ('9000', 'Gent'), ('4000', 'Liège')");
    TTable zip;
    zip.SetDatabase(db.get());
    // The name is given with .db, yet Open finds the Post table, and it reports the schema it
    // lives in.
    zip.SetTableName(QStringLiteral("Post.db"));
    ASSERT_TRUE(zip.Open()) << zip.LastError().toStdString();
    EXPECT_EQ(zip.SchemaName(), QStringLiteral("shared"));
    // With case ignored and exact matching, liege finds Liège.
    EXPECT_TRUE(zip.Locate(QStringLiteral("gemeente"), QStringLiteral("liege"), {true, false}));
    EXPECT_EQ(zip.FieldByName(QStringLiteral("code"))->AsString(), QStringLiteral("4000"));
    EXPECT_TRUE(zip.AddIndex(QStringLiteral("iAdr1"), QStringLiteral("gemeente"), true));
    // The index is created in the shared schema under the table's name.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT count(*) FROM shared.sqlite_master WHERE name = 'Post_iadr1'")).toInt(), 1);

    TTable missing;
    missing.SetDatabase(db.get());
    missing.SetTableName(QStringLiteral("Nope"));
    EXPECT_FALSE(missing.Exists());
    EXPECT_FALSE(missing.Open());
    // A name holding quotes and a second statement fails to open, and Adressen still exists.
    missing.SetTableName(QStringLiteral("x\"; DROP TABLE Adressen; --"));
    EXPECT_FALSE(missing.Open());
    EXPECT_TRUE(db->TableExists(QStringLiteral("adressen")));
}

TEST_F(EngineTest, ChangesByOthersOnTheConnectionShowAfterRefresh)
{
    AddContact(1, QStringLiteral("Aerts"));
    AddContact(2, QStringLiteral("Bosmans"));
    auto table = OpenContacts();
    // A changed value shows at once (the row cache notices the write)...
    Exec("UPDATE Adressen SET ComName = 'Aarts' WHERE nummer = 1");
    // Row 0, column 1 is the ComName of nummer 1, and it shows the new value without a refresh.
    EXPECT_EQ(table->DisplayTextAt(0, 1), QStringLiteral("Aarts"));
    // ...new rows after a refresh, which keeps the current record.
    table->Last();
    AddContact(3, QStringLiteral("Aaa"));
    // The row added by another writer is not counted until Refresh.
    EXPECT_EQ(table->RecordCount(), 2);
    ASSERT_TRUE(table->Refresh());
    EXPECT_EQ(table->RecordCount(), 3);
    // Refresh keeps Bosmans current. Aaa sorts first, which pushes Bosmans to RecNo 3.
    EXPECT_EQ(table->FieldByName(QStringLiteral("ComName"))->AsString(), QStringLiteral("Bosmans"));
    EXPECT_EQ(table->RecNo(), 3);
}
