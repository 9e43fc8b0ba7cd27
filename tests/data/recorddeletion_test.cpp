/*
 * Drives record deletion through TDeletion, which carries the data module, module number, data
 * set, shared record counts and list callbacks into DeleteCurrentRecord, DeleteAllRecords and
 * DeleteRecords. The fixture holds six contacts and three documents with lines. It keeps every
 * message text shown and answers each question with the value in answer, so a test sets answer
 * before a call and reads shown after it. Besides the rows left in the database, the tests check
 * counts.contacts, the per-list member changes and whether those changes ran inside the database
 * transaction.
 */
#include "store_fixture.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/recorddeletion.h"
#include "foundation/messages.h"

#include <gtest/gtest.h>

class RecordDeletion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration());
        // Texts are kept in the order shown, so tests can check both which questions and refusals
        // appeared and how many.
        SetMessageHook([this](const MessageRequest& request) {
            shown.append(request.text);
            return MessageAnswer{answer, {}, false};
        });
        // All three tables are emptied, so the counts asserted later come only from the rows
        // written here.
        fx.Exec(QStringLiteral("DELETE FROM Adressen"));
        fx.Exec(QStringLiteral("DELETE FROM factuur"));
        fx.Exec(QStringLiteral("DELETE FROM faclijn"));
        // Odd ids get LISTS "0101" and even ids "0". Deleting contact 3 then touches lists 2 and
        // 4, the positions holding a 1 counted from 1.
        for (int i = 1; i <= 6; ++i)
            fx.Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, LISTS) VALUES (?, ?, ?)"),
                    {i, QStringLiteral("Contact %1").arg(i), i % 2 ? QStringLiteral("0101") : QStringLiteral("0")});
        // Contact 2 has a document; document 2 is locked.
        fx.Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_CID, F_TYPE, F_LOCKED) VALUES "
                               "(1, 'A1', 2, 1, 0), (2, 'A2', 2, 1, 1), (3, 'A3', 4, 1, 0)"));
        // Lines belong to documents through FL_FNR: document 1 has two lines, documents 2 and 3
        // one each.
        fx.Exec(QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_PRODUCT) VALUES "
                               "(1, 1, 'x'), (2, 1, 'y'), (3, 2, 'z'), (4, 3, 'w')"));
        admin = std::make_unique<TAdministration>(fx.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(admin->Status(), asOpen) << admin->StatusReason().toStdString();
        // counts.contacts starts at the table's record count, 6, so deletions can be seen lowering
        // it.
        counts.contacts = dm.tabContacts->RecordCount();
        contacts = Deletion(1, dm.tabContacts);
        documents = Deletion(7, dm.TabFact);
        // TabFact is opened here when the administration has left it closed, because the document
        // tests move through it.
        if (!dm.TabFact->Active()) {
            ASSERT_TRUE(dm.TabFact->Open());
        }
        ASSERT_TRUE(dm.tabContacts->Active());
    }
    void TearDown() override
    {
        admin.reset();
        SetMessageHook(nullptr);
    }
    TDeletion Deletion(int module, TDataSet* dataSet)
    {
        TDeletion d;
        d.dm = &dm;
        d.module = module;
        d.dataSet = dataSet;
        d.counts = &counts;
        // Each adjustment adds its delta to members[list]. adjustedInTransaction turns false for
        // good once any call comes while no transaction is open.
        d.lists.adjustMemberCount = [this](int, int list, int delta) {
            members[list] += delta;
            adjustedInTransaction = adjustedInTransaction && dm.Database()->InTransaction();
        };
        return d;
    }
    int Count(const char* sql) { return fx.Scalar(QString::fromLatin1(sql)).toInt(); }

    StoreFixture fx;
    Tdm dm;
    std::unique_ptr<TAdministration> admin;
    TRecordCounts counts;
    QMap<int, int> members;
    bool adjustedInTransaction = true;
    TDeletion contacts;
    TDeletion documents;
    QStringList shown;
    // With AskFirst the questions let deletion go ahead; tests switch to AskSecond to see it
    // declined.
    int answer = AskFirst;
};

TEST_F(RecordDeletion, RefusesContactWithDocumentsAndLockedDocument)
{
    // Contact 2 has documents 1 and 2, so the delete is refused with one message and no row goes.
    ASSERT_TRUE(dm.tabContacts->Locate(QStringLiteral("nummer"), 2));
    EXPECT_FALSE(DeleteCurrentRecord(contacts));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(), QStringLiteral("Er zijn facturen voor contact Contact 2, dit contact kan niet verwijderd worden!"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Adressen"), 6);

    ASSERT_TRUE(dm.TabFact->Locate(QStringLiteral("F_ID"), 2));
    // Document 2 is locked, so the refusal leaves its single line in place.
    EXPECT_FALSE(DeleteCurrentRecord(documents));
    EXPECT_TRUE(shown.last().startsWith(QStringLiteral("Dit verkoopsdocument is vergrendeld")));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM faclijn WHERE FL_FNR = 2"), 1);
    EXPECT_EQ(counts.contacts, 6);
}

TEST_F(RecordDeletion, ContactDeleteLowersListAndRecordCounts)
{
    ASSERT_TRUE(dm.tabContacts->Locate(QStringLiteral("nummer"), 3));
    // Contact 3 has no documents and goes without a message. The count drops from 6 to 5, and
    // lists 2 and 4 each lose one member, as its LISTS value "0101" gives.
    EXPECT_TRUE(DeleteCurrentRecord(contacts));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(counts.contacts, 5);
    EXPECT_EQ(members.value(2), -1);
    EXPECT_EQ(members.value(4), -1);
    EXPECT_EQ(members.size(), 2);
    // The list changes happened inside the delete's transaction, which is closed again when the
    // call returns.
    EXPECT_TRUE(adjustedInTransaction);
    EXPECT_FALSE(dm.Database()->InTransaction());
}

TEST_F(RecordDeletion, DocumentGoesWithItsLinesOrNotAtAll)
{
    ASSERT_TRUE(dm.TabFact->Locate(QStringLiteral("F_ID"), 1));
    // Deleting document 1 takes its two lines with it; the lines of documents 2 and 3 remain, two
    // in all.
    EXPECT_TRUE(DeleteCurrentRecord(documents));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM factuur WHERE F_ID = 1"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM faclijn WHERE FL_FNR = 1"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM faclijn"), 2);

    // A header delete that fails takes the deleted lines back with it.
    ASSERT_TRUE(dm.TabFact->Locate(QStringLiteral("F_ID"), 3));
    // BeforeDelete aborts the header delete of document 3. Because its line is still there
    // afterwards, the line delete has to be undone together with the header.
    dm.TabFact->BeforeDelete = [](TDataSet& d) { d.Abort(QStringLiteral("refused")); };
    EXPECT_FALSE(DeleteCurrentRecord(documents));
    EXPECT_EQ(shown.last(), QStringLiteral("Record kan niet verwijderd worden"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM factuur WHERE F_ID = 3"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM faclijn WHERE FL_FNR = 3"), 1);
}

TEST_F(RecordDeletion, DeleteAllSkipsRefusedAndFailingRecordsOnce)
{
    // Contact 5 cannot be deleted: its delete fails each time.
    dm.tabContacts->BeforeDelete = [](TDataSet& d) {
        if (d.Field(0)->AsInteger() == 5)
            d.Abort(QStringLiteral("in use"));
    };
    int steps = 0;
    int maximum = 0;
    TDeleteProgress progress;
    progress.begin = [&](int max) { maximum = max; };
    // step returns true to go on; here it stays true far longer than there are records.
    progress.step = [&] { return ++steps < 100; };
    // Contacts 1, 3 and 6 go. Contacts 2 and 4 are refused for their documents with one message
    // each, and 5 fails in BeforeDelete and is reported once. Each record takes one step, so the
    // walk does not return to the failed record.
    EXPECT_EQ(DeleteAllRecords(contacts, progress), 3);
    EXPECT_EQ(maximum, 6);
    EXPECT_EQ(steps, 6);  // one step per record, no record twice
    EXPECT_EQ(shown.count(QStringLiteral("Record kan niet verwijderd worden")), 1);
    EXPECT_EQ(shown.filter(QStringLiteral("Er zijn facturen")).size(), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Adressen"), 3);
    EXPECT_EQ(counts.contacts, 3);
}

TEST_F(RecordDeletion, StopRequestEndsTheWalk)
{
    TDeleteProgress progress;
    int steps = 0;
    // step gives 1 < 2, true, then 2 < 2, false; the false answer ends the walk, so contacts 3 to
    // 6 are never reached.
    progress.step = [&] { return ++steps < 2; };
    // Contact 1 deleted, contact 2 refused, then the user stops.
    EXPECT_EQ(DeleteAllRecords(contacts, progress), 1);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Adressen"), 5);
}

TEST_F(RecordDeletion, QuestionsDecideAndMarkedRowsAreDeletedInOrder)
{
    TDeleteRequest request;
    request.plural = QStringLiteral("contacten");
    request.moduleTitle = QStringLiteral("Contacten");
    ASSERT_TRUE(dm.tabContacts->Locate(QStringLiteral("nummer"), 1));
    // With nothing marked, the question is about the current record; declining it leaves all six
    // rows.
    answer = AskSecond;
    EXPECT_EQ(DeleteRecords(contacts, request), 0);
    EXPECT_EQ(shown.last(), QStringLiteral("Bent u zeker dat u <Contact 1> wil verwijderen?"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Adressen"), 6);

    answer = AskFirst;
    // Bookmarks are marked in the order 6, 2, 4. One question covers all three, then 2 and 4 are
    // refused for their documents and only 6 goes: three texts are shown and 1 is returned.
    for (int id : {6, 2, 4}) {
        ASSERT_TRUE(dm.tabContacts->Locate(QStringLiteral("nummer"), id));
        request.marked.append(dm.tabContacts->GetBookmark());
    }
    shown.clear();
    EXPECT_EQ(DeleteRecords(contacts, request), 1);
    EXPECT_EQ(shown.first(), QStringLiteral("Bent u zeker dat u deze <3> contacten wilt verwijderen?"));
    EXPECT_EQ(shown.size(), 3);  // contacts 2 and 4 have documents
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Adressen WHERE nummer = 6"), 0);

    request.marked.clear();
    // With allSelected the question names the selection by module title; activeList and
    // activeListCount give the list and its size. Declining again deletes nothing.
    request.allSelected = true;
    contacts.lists.activeList = [](int) { return 3; };
    contacts.lists.activeListCount = [](int) { return 12; };
    answer = AskSecond;
    EXPECT_EQ(DeleteRecords(contacts, request), 0);
    EXPECT_EQ(shown.last(), QStringLiteral("Bent u zeker dat u alle contacten in selectie <Contacten> wil verwijderen?"));
}

// The single-record question names the record; one without a name is named by what it is.
TEST_F(RecordDeletion, SingleQuestionNamesTheRecordOrWhatItIs)
{
    // Contact 7 has a NULL name and 8 only spaces; both get the wording without a name.
    fx.Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, LISTS) VALUES (7, NULL, '0'), (8, '  ', '0')"));
    fx.Exec(QStringLiteral("DELETE FROM Products"));
    // Product 2 has no P_CODE, so its question falls back to the wording without a name.
    fx.Exec(QStringLiteral("INSERT INTO Products (P_ID, P_CODE, LISTS) VALUES (1, 'KAN-00001', '0'), (2, NULL, '0')"));
    // Refresh lets the tables see rows written straight to the database after they were opened.
    dm.tabContacts->Refresh();
    if (!dm.tabProducts->Active()) {
        ASSERT_TRUE(dm.tabProducts->Open());
    }
    dm.tabProducts->Refresh();
    const struct
    {
        int module;
        TDataSet* dataSet;
        int id;
        const char* question;
    } cases[] = {
        {1, dm.tabContacts, 1, "Bent u zeker dat u <Contact 1> wil verwijderen?"},
        {1, dm.tabContacts, 7, "Bent u zeker dat u dit contact wil verwijderen?"},
        {1, dm.tabContacts, 8, "Bent u zeker dat u dit contact wil verwijderen?"},
        {6, dm.tabProducts, 1, "Bent u zeker dat u product <KAN-00001> wil verwijderen?"},
        {6, dm.tabProducts, 2, "Bent u zeker dat u dit product wil verwijderen?"},
        {7, dm.TabFact, 1, "Bent u zeker dat u de factuur met nummer <A1> wil verwijderen?"},
    };
    for (const auto& c : cases) {
        // Field 0 is the key column of each table, so Locate finds the row by the case's id.
        ASSERT_TRUE(c.dataSet->Locate(c.dataSet->Field(0)->FieldName(), c.id)) << c.question;
        EXPECT_EQ(DeleteQuestion(c.module, *c.dataSet), QString::fromLatin1(c.question));
    }
    // The nameless contact is asked about and deleted as any other.
    ASSERT_TRUE(dm.tabContacts->Locate(QStringLiteral("nummer"), 7));
    // An empty request deletes just the current record after the question, even when that contact
    // has no name.
    EXPECT_EQ(DeleteRecords(contacts, TDeleteRequest{}), 1);
    EXPECT_EQ(shown.last(), QStringLiteral("Bent u zeker dat u dit contact wil verwijderen?"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Adressen WHERE nummer = 7"), 0);
}
