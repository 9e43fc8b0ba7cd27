/*
 * Checks the rules the data module applies as records are added, changed, stored and deleted:
 * identifiers and document numbers drawn from counters, filled-in values, the composed contact
 * name, the currency check, the payment reference built from a sales invoice number, calculated
 * document columns, the audit log, and the window hooks fired as the current record moves. Each
 * test writes its setting files and seeds the database before calling Open, because the
 * administration reads them when it opens. Counters are kept in the database and copied to
 * admin.ini; IniCounter writes out the pending copies before reading. Message requests are
 * collected in notices and answered with a default answer.
 */
#include "store_fixture.h"

#include "data/administration.h"
#include "data/auditlog.h"
#include "data/counters.h"
#include "data/dm.h"
#include "data/modules.h"
#include "data/recordrules.h"
#include "documents/doclist.h"
#include "documents/documentheader.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/translate.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Document numbers carry the current year, so expected numbers are built from the clock rather
// than fixed.
QString Year()
{
    return QString::number(QDate::currentDate().year());
}

} // namespace

class RecordRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration());
        // The 6, 2 and 10 written here come back below as the VAT filled into a product and as the
        // arguments of DueDate for a new document's due date.
        ASSERT_TRUE(SaveTextLines(fx.dataFolder() + QStringLiteral("ovra.ini"),
                                  {QStringLiteral("MUNT EUR"), QStringLiteral("STBTW 6"), QStringLiteral("BETTERMMND 2"),
                                   QStringLiteral("BETTERMDAY 10"), QStringLiteral("VERKEXCL FALSE")}));
        // Only EUR and USD are listed; the product test relies on that and later removes the file
        // to see what is known without it.
        ASSERT_TRUE(SaveTextLines(fx.dataFolder() + QStringLiteral("EuroConvert.ini"),
                                  {QStringLiteral("EUR|1|2|"), QStringLiteral("USD|1,1|2|")}));
        SetMessageHook([this](const MessageRequest& request) {
            notices.append(request.text);
            return MessageAnswer{};
        });
    }
    void TearDown() override
    {
        admin.reset();
        SetMessageHook(nullptr);
        // A test that fails between SetRunPhase(2) and SetRunPhase(1) would otherwise leave phase
        // 2 for the next test.
        SetRunPhase(1);
    }
    void Open()
    {
        // Rows, triggers and settings written before this call are what the administration sees
        // when it opens.
        admin = std::make_unique<TAdministration>(fx.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(admin->Status(), asOpen) << admin->StatusReason().toStdString();
    }
    QString Ini() const { return fx.folder() + QStringLiteral("admin.ini"); }
    // An identifier counter as admin.ini shows it once the pending copies are written.
    int IniCounter(const QString& key) const
    {
        // Pending copies are written out first, so the value read reflects every post made so far.
        FlushCounterMirrors(Ini());
        return ReadSettingInt(Ini(), key, 0);
    }
    QString Text(TDataSet& d, const char* field) { return d.FieldByName(QString::fromLatin1(field))->AsString(); }
    void Set(TDataSet& d, const char* field, const QVariant& value)
    {
        // A refused SetValue fails the test and names the field; the ASSERT only leaves this
        // helper.
        ASSERT_TRUE(d.FieldByName(QString::fromLatin1(field))->SetValue(value)) << field;
    }
    // A new document of the type, posted.
    void NewDocument(int type, int contact = 1)
    {
        // The default contact 1 is a row the fixture's data holds, as the calculated-column test
        // relies on.
        TTable& f = *dm.TabFact;
        ASSERT_TRUE(f.Append());
        Set(f, "F_TYPE", type);
        Set(f, "F_CID", contact);
        // The last error is printed when the post is refused, so the rule that refused it can be
        // read from the output.
        ASSERT_TRUE(f.Post()) << f.LastError().toStdString();
    }

    StoreFixture fx;
    Tdm dm;
    std::unique_ptr<TAdministration> admin;
    QStringList notices;
};

TEST_F(RecordRules, FirstContactGetsOneAndTheCounterAtPost)
{
    // With Adressen empty, the first new contact is numbered 1.
    fx.Exec(QStringLiteral("DELETE FROM Adressen"));
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& c = *dm.tabContacts;
    ASSERT_TRUE(c.Append());
    EXPECT_EQ(c.Field(0)->AsInteger(), 1);
    // A new contact gets LISTS "0", ICON 0 and today's CreatingDate at Append.
    EXPECT_EQ(Text(c, "LISTS"), QStringLiteral("0"));
    EXPECT_EQ(c.FieldByName(QStringLiteral("ICON"))->AsInteger(), 0);
    EXPECT_EQ(c.FieldByName(QStringLiteral("CreatingDate"))->AsDate(), QDate::currentDate());
    // Empty defaults: yes/no columns false.
    EXPECT_FALSE(c.FieldByName(QStringLiteral("INLIST"))->IsNull());
    EXPECT_FALSE(c.FieldByName(QStringLiteral("INLIST"))->AsBoolean());
    // These defaults do not count as a change; the close test below relies on an untouched new
    // record being dropped.
    EXPECT_FALSE(c.Modified());
    // Showing the identifier uses up nothing; storing the record does.
    bool found = true;
    // found starts as true, so a false after the call can only come from ReadSetting.
    ReadSetting(Ini(), QStringLiteral("AdressenID"), &found);
    EXPECT_FALSE(found);
    Set(c, "Name", QStringLiteral("Peeters"));
    ASSERT_TRUE(c.Post()) << c.LastError().toStdString();
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT nummer FROM Adressen")).toInt(), 1);
    // Stored with the record; admin.ini follows.
    EXPECT_EQ(StoredCounter(dm.Database(), QStringLiteral("AdressenID")), 1);
    EXPECT_EQ(IniCounter(QStringLiteral("AdressenID")), 1);
}

TEST_F(RecordRules, DeletedNewestContactKeepsItsIdentifier)
{
    fx.Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name) VALUES (2, 'b'), (3, 'c'), (4, 'd'), (5, 'e')"));
    // The counter, 9, is above the highest stored id, 5, and wins: the new contact gets 10.
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("AdressenID"), QStringLiteral("9")));
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& c = *dm.tabContacts;
    ASSERT_TRUE(c.Append());
    EXPECT_EQ(c.Field(0)->AsInteger(), 10);
    Set(c, "Name", QStringLiteral("Tien"));
    ASSERT_TRUE(c.Post());
    EXPECT_EQ(c.Field(0)->AsInteger(), 10);
    // Deleting contact 10 does not hand its identifier back; the next contact gets 11 and the
    // counter follows, unlike the invoice numbers tested below.
    ASSERT_TRUE(c.Delete());
    ASSERT_TRUE(c.Append());
    Set(c, "Name", QStringLiteral("Elf"));
    ASSERT_TRUE(c.Post());
    EXPECT_EQ(c.Field(0)->AsInteger(), 11);
    EXPECT_EQ(IniCounter(QStringLiteral("AdressenID")), 11);
}

TEST_F(RecordRules, ComNameIsComposedAtPost)
{
    struct Case
    {
        const char* company;
        const char* name;
        const char* given;
        const char* expected;
    } cases[] = {
        {"  ACME ", "", "Jan", "ACME Jan"},
        {"", "", "Jan", "Jan"},
        {"ACME", "Peeters", "Jan", "ACME Peeters Jan"},
        {"", " Peeters ", "", "Peeters"},
        {"", "", "", ""},
    };
    // Each part is trimmed, empty parts are skipped and the rest are joined by single spaces in
    // the order company, name, given name.
    for (const Case& c : cases)
        EXPECT_EQ(ComposeComName(QString::fromLatin1(c.company), QString::fromLatin1(c.name), QString::fromLatin1(c.given)),
                  QString::fromLatin1(c.expected));
    // Joined, the parts make 60 + 1 + 50 = 111 characters; the result is cut to 99.
    EXPECT_EQ(ComposeComName(QString(60, u'A'), QString(50, u'B'), QString()).size(), 99);

    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& c = *dm.tabContacts;
    ASSERT_TRUE(c.Append());
    Set(c, "COMPANY", QStringLiteral("  ACME "));
    Set(c, "GivenName", QStringLiteral("Jan"));
    ASSERT_TRUE(c.Post());
    // ComName is composed at the post, and C_CHANGED is set along with it while no list is active.
    EXPECT_EQ(Text(c, "ComName"), QStringLiteral("ACME Jan"));
    EXPECT_TRUE(c.FieldByName(QStringLiteral("C_CHANGED"))->AsBoolean());

    // With a list active the change mark is left alone.
    fx.Exec(QStringLiteral("UPDATE Adressen SET C_CHANGED = 0"));
    // Refresh lets the table see the C_CHANGED reset done in SQL.
    c.Refresh();
    // A non-zero activeContactList leaves C_CHANGED at 0. The name is still recomposed, to "Jan"
    // once the company is cleared.
    dm.activeContactList = 2;
    ASSERT_TRUE(c.Edit());
    Set(c, "COMPANY", QString());
    ASSERT_TRUE(c.Post());
    EXPECT_EQ(Text(c, "ComName"), QStringLiteral("Jan"));
    EXPECT_FALSE(c.FieldByName(QStringLiteral("C_CHANGED"))->AsBoolean());
    dm.activeContactList = 0;
}

TEST_F(RecordRules, ProductCurrencyIsCheckedAndEmptyValuesFilled)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& p = *dm.tabProducts;
    ASSERT_TRUE(p.Append());
    // EUR comes from the currency setting written in SetUp.
    EXPECT_EQ(Text(p, "P_CURRENCY"), QStringLiteral("EUR"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("P_CREATINGDATE"))->AsDate(), QDate::currentDate());
    EXPECT_EQ(Text(p, "LISTS"), QStringLiteral("0"));
    EXPECT_EQ(p.FieldByName(QStringLiteral("P_ID"))->AsInteger(), 2);
    // Empty defaults of a new record: prices 0, yes/no false, other numbers left empty.
    EXPECT_EQ(p.FieldByName(QStringLiteral("P_SPRICEE"))->AsVariant(), QVariant(0.0));
    EXPECT_FALSE(p.FieldByName(QStringLiteral("P_NODISCOUNT"))->IsNull());
    EXPECT_TRUE(p.FieldByName(QStringLiteral("P_VAT"))->IsNull());

    Set(p, "P_CODE", QStringLiteral("X1"));
    // "xyz" is upper-cased to XYZ, is not in the currency file, is reported once with the code in
    // angle brackets, and is replaced by EUR before storing.
    Set(p, "P_CURRENCY", QStringLiteral("xyz"));
    ASSERT_TRUE(p.Post()) << p.LastError().toStdString();
    EXPECT_EQ(Text(p, "P_CURRENCY"), QStringLiteral("EUR"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("<XYZ>"))) << notices.first().toStdString();
    // Empty numbers are filled at the post: VAT from the setting (6), amount 1, and quantity,
    // minimum, discount and prices 0.
    EXPECT_EQ(p.FieldByName(QStringLiteral("P_VAT"))->AsFloat(), 6.0);
    EXPECT_EQ(p.FieldByName(QStringLiteral("P_AMOUNT"))->AsFloat(), 1.0);
    for (const char* zero : {"P_Quantity", "P_Minimum", "P_DISCOUNT", "P_PRICE", "P_SPRICE"})
        EXPECT_EQ(p.FieldByName(QString::fromLatin1(zero))->AsVariant(), QVariant(0.0)) << zero;
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT P_CURRENCY FROM Products WHERE P_CODE = 'X1'")).toString(), QStringLiteral("EUR"));

    notices.clear();
    // Known codes typed in lower case are stored in upper case and raise no notice.
    for (const auto& [typed, stored] : {std::pair{"eur", "EUR"}, std::pair{"usd", "USD"}}) {
        ASSERT_TRUE(p.Edit());
        Set(p, "P_CURRENCY", QString::fromLatin1(typed));
        ASSERT_TRUE(p.Post());
        EXPECT_EQ(Text(p, "P_CURRENCY"), QString::fromLatin1(stored));
    }
    EXPECT_TRUE(notices.isEmpty());

    // Without a currency file only BEF is known.
    QFile::remove(fx.dataFolder() + QStringLiteral("EuroConvert.ini"));
    ASSERT_TRUE(p.Edit());
    Set(p, "P_CURRENCY", QStringLiteral("USD"));
    ASSERT_TRUE(p.Post());
    // Without the file USD is unknown and falls back to EUR with one more notice; BEF is accepted
    // without one, so notices stay at 1.
    EXPECT_EQ(Text(p, "P_CURRENCY"), QStringLiteral("EUR"));
    EXPECT_EQ(notices.size(), 1);
    ASSERT_TRUE(p.Edit());
    Set(p, "P_CURRENCY", QStringLiteral("bef"));
    ASSERT_TRUE(p.Post());
    EXPECT_EQ(Text(p, "P_CURRENCY"), QStringLiteral("BEF"));
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(RecordRules, NewDocumentAndLineDefaults)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& f = *dm.TabFact;
    ASSERT_TRUE(f.Append());
    const QDate today = QDate::currentDate();
    EXPECT_EQ(f.FieldByName(QStringLiteral("F_ID"))->AsInteger(), 1);
    EXPECT_EQ(f.FieldByName(QStringLiteral("F_FACDATE"))->AsDate(), today);
    // The due date is what DueDate gives for today with the 2 and 10 written in SetUp.
    EXPECT_EQ(f.FieldByName(QStringLiteral("F_EXPDATE"))->AsDate(), DueDate(today, 2, 10));
    EXPECT_EQ(Text(f, "F_CURRENCY"), QStringLiteral("EUR"));
    EXPECT_EQ(f.FieldByName(QStringLiteral("F_PREPAYED"))->AsVariant(), QVariant(0.0));
    EXPECT_FALSE(f.FieldByName(QStringLiteral("F_PAYED"))->IsNull());
    EXPECT_FALSE(f.FieldByName(QStringLiteral("F_PAYED"))->AsBoolean());
    EXPECT_FALSE(f.FieldByName(QStringLiteral("F_LOCKED"))->IsNull());
    EXPECT_FALSE(f.FieldByName(QStringLiteral("F_LOCKED"))->AsBoolean());
    Set(f, "F_TYPE", 1);
    ASSERT_TRUE(f.Post());

    TTable& l = *dm.TabFL;
    ASSERT_TRUE(l.Append());
    // A new line takes FL_FNR from the current document's F_ID, so it belongs to the document just
    // posted.
    EXPECT_EQ(l.FieldByName(QStringLiteral("FL_FNR"))->AsInteger(), 1);
    EXPECT_EQ(l.FieldByName(QStringLiteral("FL_ID"))->AsInteger(), 1);
    Set(l, "FL_PRODUCT", QStringLiteral("Lijn"));
    ASSERT_TRUE(l.Post());
    // Both counters reach admin.ini only through their posts.
    EXPECT_EQ(IniCounter(QStringLiteral("faclijnID")), 1);
    EXPECT_EQ(IniCounter(QStringLiteral("factuurID")), 1);
}

TEST_F(RecordRules, NumberAtFirstPostOnlyForNumberedTypes)
{
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("LASTNRF"), QStringLiteral("41")));
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& f = *dm.TabFact;
    ASSERT_NO_FATAL_FAILURE(NewDocument(1));
    // LASTNRF 41 gives 42 for type 1: F, the year and the counter padded to five digits. The
    // counter is written back as 42.
    EXPECT_EQ(Text(f, "F_FACNR"), QStringLiteral("F") + Year() + QStringLiteral("00042"));
    EXPECT_EQ(ReadSettingInt(Ini(), QStringLiteral("LASTNRF"), 0), 42);
    // Later posts keep the number.
    ASSERT_TRUE(f.Edit());
    Set(f, "F_NOTES", QStringLiteral("changed"));
    ASSERT_TRUE(f.Post());
    EXPECT_EQ(Text(f, "F_FACNR"), QStringLiteral("F") + Year() + QStringLiteral("00042"));
    EXPECT_EQ(ReadSettingInt(Ini(), QStringLiteral("LASTNRF"), 0), 42);

    ASSERT_NO_FATAL_FAILURE(NewDocument(2));
    // Type 2 has its own counter and prefix O, and starts at 1 when no setting exists for it.
    EXPECT_EQ(Text(f, "F_FACNR"), QStringLiteral("O") + Year() + QStringLiteral("00001"));
    // A purchase invoice keeps the supplier's number, a template its name.
    for (int type : {4, 10}) {
        ASSERT_TRUE(f.Append());
        Set(f, "F_TYPE", type);
        Set(f, "F_FACNR", QStringLiteral("EXT-%1").arg(type));
        // Types 4 and 10 store F_FACNR as typed and leave LASTNRF at 42.
        ASSERT_TRUE(f.Post());
        EXPECT_EQ(Text(f, "F_FACNR"), QStringLiteral("EXT-%1").arg(type));
    }
    EXPECT_EQ(ReadSettingInt(Ini(), QStringLiteral("LASTNRF"), 0), 42);
}

TEST_F(RecordRules, DeletingTheNewestInvoiceGivesItsNumberBack)
{
    // With this FNRCODE and LASTNRF 40, the three documents get 41, 42 and 43, with the year, as
    // the number lambda builds them.
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("FNRCODE"), QStringLiteral("|TRUE|TRUE|")));
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("LASTNRF"), QStringLiteral("40")));
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& f = *dm.TabFact;
    for (int i = 0; i < 3; ++i)
        ASSERT_NO_FATAL_FAILURE(NewDocument(1));
    // For example, 43 becomes F, the year, then 00043.
    auto number = [](int n) -> QString { return QStringLiteral("F") + Year() + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); };
    auto remove = [&](int n) {
        ASSERT_TRUE(f.Locate(QStringLiteral("F_FACNR"), number(n))) << n;
        ASSERT_TRUE(f.Delete()) << f.LastError().toStdString();
    };
    // The invoicing-years operation moves documents without giving numbers back.
    dm.Rules().documentsBeingMoved = true;
    // While documentsBeingMoved is set, deleting 43 leaves LASTNRF at 43.
    ASSERT_NO_FATAL_FAILURE(remove(43));
    EXPECT_EQ(ReadSettingInt(Ini(), QStringLiteral("LASTNRF"), 0), 43);
    dm.Rules().documentsBeingMoved = false;

    // With the counter at 42 and 43 gone, deleting 41 changes nothing because it is not the
    // newest. Deleting 42 matches the counter and lowers it to 41.
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("LASTNRF"), QStringLiteral("42")));
    ASSERT_NO_FATAL_FAILURE(remove(41));
    EXPECT_EQ(ReadSettingInt(Ini(), QStringLiteral("LASTNRF"), 0), 42);
    ASSERT_NO_FATAL_FAILURE(remove(42));
    EXPECT_EQ(ReadSettingInt(Ini(), QStringLiteral("LASTNRF"), 0), 41);
}

TEST_F(RecordRules, FailedPostUsesUpNoNumber)
{
    // The trigger refuses only rows whose F_FREE is 'refuse', so the same record can post once
    // that field changes.
    fx.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON factuur WHEN NEW.F_FREE = 'refuse' "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("LASTNRF"), QStringLiteral("7")));
    ASSERT_NO_FATAL_FAILURE(Open());
    // admin.ini is read as lines before the refused post, so it can be compared whole afterwards.
    const QStringList before = LoadTextLines(Ini());
    TTable& f = *dm.TabFact;
    ASSERT_TRUE(f.Append());
    Set(f, "F_TYPE", 1);
    Set(f, "F_FREE", QStringLiteral("refuse"));
    EXPECT_FALSE(f.Post());
    // The record stays in insert state with its values, ready for another try.
    EXPECT_EQ(f.State(), TDataSetState::Insert);
    // Counter and identifier as they were (factuurID was absent and stays so).
    EXPECT_EQ(LoadTextLines(Ini()), before);
    EXPECT_FALSE(QFile::exists(AuditLogFile(fx.folder(), QStringLiteral("factuur"))));

    Set(f, "F_FREE", QStringLiteral("fine"));
    ASSERT_TRUE(f.Post()) << f.LastError().toStdString();
    // The retry gets number 8 from LASTNRF 7 and identifier 1, because the failed attempt used
    // neither.
    EXPECT_EQ(Text(f, "F_FACNR"), QStringLiteral("F") + Year() + QStringLiteral("00008"));
    EXPECT_EQ(f.FieldByName(QStringLiteral("F_ID"))->AsInteger(), 1);
    EXPECT_EQ(ReadSettingInt(Ini(), QStringLiteral("LASTNRF"), 0), 8);
}

TEST_F(RecordRules, SalesInvoicesCarryTheReferenceOfTheirNumber)
{
    // With this FNRCODE the number has no year: LASTNRF 19 gives F00020.
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("FNRCODE"), QStringLiteral("|TRUE|FALSE|")));
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("LASTNRF"), QStringLiteral("19")));
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& f = *dm.TabFact;
    ASSERT_NO_FATAL_FAILURE(NewDocument(1));
    EXPECT_EQ(Text(f, "F_FACNR"), QStringLiteral("F00020"));
    // The number's digits are padded to ten, 0000000020, and followed by a two-digit check, 20 mod
    // 97 = 20, then grouped as 3, 4 and 5 digits.
    EXPECT_EQ(Text(f, "F_OGM"), QStringLiteral("+++000/0000/02020+++"));
    // 97 mod 97 is 0: the check is 97.
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("LASTNRF"), QStringLiteral("96")));
    ASSERT_NO_FATAL_FAILURE(NewDocument(1));
    // The stored row holds the same text, so the reference is written with the record, not only
    // shown.
    EXPECT_EQ(Text(f, "F_OGM"), QStringLiteral("+++000/0000/09797+++"));
    const QString stored = fx.Scalar(QStringLiteral("SELECT F_OGM FROM factuur WHERE F_FACNR = 'F00097'")).toString();
    EXPECT_EQ(stored, QStringLiteral("+++000/0000/09797+++"));

    // The reference follows a changed number.
    ASSERT_TRUE(f.Edit());
    // From F200300003 come the digits 0200300003; 200300003 mod 97 = 47, so the reference is
    // recomputed at this post as 020/0300/00347.
    Set(f, "F_FACNR", QStringLiteral("F200300003"));
    ASSERT_TRUE(f.Post()) << f.LastError().toStdString();
    EXPECT_EQ(Text(f, "F_OGM"), QStringLiteral("+++020/0300/00347+++"));
    // A number without digits has none.
    ASSERT_TRUE(f.Edit());
    Set(f, "F_FACNR", QStringLiteral("F-EIGEN"));
    ASSERT_TRUE(f.Post()) << f.LastError().toStdString();
    // A number without digits clears the reference to NULL.
    EXPECT_TRUE(f.FieldByName(QStringLiteral("F_OGM"))->IsNull());

    // Other types carry none.
    ASSERT_NO_FATAL_FAILURE(NewDocument(2));
    // Type 2 gets no reference at all.
    EXPECT_TRUE(f.FieldByName(QStringLiteral("F_OGM"))->IsNull());
}

TEST_F(RecordRules, ACopiedDocumentNeverKeepsItsSourcesReference)
{
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("FNRCODE"), QStringLiteral("|TRUE|FALSE|")));
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("LASTNRF"), QStringLiteral("4")));
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& f = *dm.TabFact;
    ASSERT_NO_FATAL_FAILURE(NewDocument(1));
    const QString source = Text(f, "F_OGM");
    // F00005 gives check 5, so the reference ends in 00505.
    ASSERT_EQ(source, QStringLiteral("+++000/0000/00505+++"));
    // A duplication copies every field, the reference too; the post replaces it.
    for (int type : {1, 3}) {
        ASSERT_TRUE(f.Append());
        Set(f, "F_TYPE", type);
        Set(f, "F_OGM", source);
        ASSERT_TRUE(f.Post()) << f.LastError().toStdString();
        // Type 1 gets the reference of its own number 6, ending in 00606; type 3 carries none, so
        // the copied value is cleared.
        if (type == 1) {
            EXPECT_EQ(Text(f, "F_OGM"), QStringLiteral("+++000/0000/00606+++"));
        } else {
            EXPECT_TRUE(f.FieldByName(QStringLiteral("F_OGM"))->IsNull());
        }
    }
}

TEST_F(RecordRules, ANumberWiderThanTheColumnIsRefused)
{
    // Prefix, letter, year and a six-digit counter: 13 characters, which the column would cut
    // to the number of counter 10000.
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("FNRCODE"), QStringLiteral("AB|TRUE|TRUE|")));
    // The next number, ABF, the year and 99999, is twelve characters and still fits.
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("LASTNRF"), QStringLiteral("99998")));
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& f = *dm.TabFact;
    ASSERT_NO_FATAL_FAILURE(NewDocument(1));
    EXPECT_EQ(Text(f, "F_FACNR"), QStringLiteral("ABF") + Year() + QStringLiteral("99999"));
    const QStringList before = LoadTextLines(Ini());
    const int stored = fx.Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur")).toInt();

    notices.clear();
    ASSERT_TRUE(f.Append());
    Set(f, "F_TYPE", 1);
    Set(f, "F_CID", 1);
    // Counter 100000 would make thirteen characters. The post is refused with one notice naming
    // the FNRCODE value and the number it would have used, and the same text becomes LastError.
    EXPECT_FALSE(f.Post());
    EXPECT_EQ(f.State(), TDataSetState::Insert);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("AB|TRUE|TRUE|"))) << notices.first().toStdString();
    EXPECT_TRUE(notices.first().contains(QStringLiteral("ABF") + Year() + QStringLiteral("100000")));
    EXPECT_EQ(f.LastError(), notices.first());
    // No number used, nothing stored.
    EXPECT_EQ(LoadTextLines(Ini()), before);
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur")).toInt(), stored);
    // Cancel drops the refused record, so the quotation can be appended.
    f.Cancel();
    // A quotation's counter is its own and still fits.
    ASSERT_NO_FATAL_FAILURE(NewDocument(2));
    EXPECT_EQ(Text(f, "F_FACNR"), QStringLiteral("ABO") + Year() + QStringLiteral("00001"));
}

TEST_F(RecordRules, AnOlderAdministrationGetsTheReferencesWhenItOpens)
{
    // The column is dropped so that opening has to add it back and fill it for the three rows
    // below.
    fx.Exec(QStringLiteral("ALTER TABLE factuur DROP COLUMN F_OGM"));
    fx.Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_TYPE) VALUES (1, 'F200300003', 1), "
                           "(2, 'O200300001', 2), (3, 'F202600020', 1)"));
    // A failing step leaves the administration as it was, column and all, and it still opens.
    fx.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON factuur WHEN NEW.F_ID = 3 "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"));
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(dm.TabFact->FindField(QStringLiteral("F_OGM")), nullptr);
    admin.reset();
    // The file is checked through its table info once the administration is closed.
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('factuur') WHERE name = 'F_OGM'")).toInt(), 0);

    fx.Exec(QStringLiteral("DROP TRIGGER refuse"));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NE(dm.TabFact->FindField(QStringLiteral("F_OGM")), nullptr);
    auto reference = [this](int id) { return fx.Scalar(QStringLiteral("SELECT F_OGM FROM factuur WHERE F_ID = ?"), {id}); };
    // For row 1, 200300003 mod 97 = 47. Row 3's 202600020 is a multiple of 97, so its check is
    // written as 97. Row 2 is a quotation and stays NULL.
    EXPECT_EQ(reference(1).toString(), QStringLiteral("+++020/0300/00347+++"));
    EXPECT_TRUE(reference(2).isNull());
    EXPECT_EQ(reference(3).toString(), QStringLiteral("+++020/2600/02097+++"));
    // Declared like the table definition's column.
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT type FROM pragma_table_info('factuur') WHERE name = 'F_OGM'")).toString(),
              QStringLiteral("CHAR(20)"));
}

TEST_F(RecordRules, AuditLogsOneLinePerStoredState)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& f = *dm.TabFact;
    ASSERT_NO_FATAL_FAILURE(NewDocument(1));
    const QString log = AuditLogFile(fx.folder(), QStringLiteral("factuur"));
    // The first post writes one line; an edit posted with no change adds none.
    ASSERT_EQ(LoadTextLines(log).size(), 1);
    ASSERT_TRUE(f.Edit());
    ASSERT_TRUE(f.Post());
    EXPECT_EQ(LoadTextLines(log).size(), 1);

    ASSERT_TRUE(f.Edit());
    // The note holds the separator and a line break. The log still has two lines and the value
    // unescapes to the original, so both are escaped when written.
    Set(f, "F_NOTES", QStringLiteral("Eerste | lijn\r\nTweede lijn"));
    ASSERT_TRUE(f.Post());
    const QStringList lines = LoadTextLines(log);
    ASSERT_EQ(lines.size(), 2);
    const QString stamp = lines.last().section(u'|', 0, 0);
    // The first field is a timestamp in dd/MM/yyyy hh:mm:ss form.
    EXPECT_TRUE(QDateTime::fromString(stamp, QStringLiteral("dd/MM/yyyy hh:mm:ss")).isValid()) << stamp.toStdString();
    // Field 1 is the stamp, then one field per stored column: F_NOTES is column 7.
    const QStringList fields = lines.last().split(u'|');
    EXPECT_EQ(fields.size(), 1 + f.FieldCount() - 3 + 1);
    EXPECT_EQ(UnescapeAuditValue(fields.at(7)), QStringLiteral("Eerste | lijn\r\nTweede lijn"));
    // The field after the stamp is the record's F_ID, 1.
    EXPECT_EQ(fields.at(1), QStringLiteral("1"));

    TTable& l = *dm.TabFL;
    ASSERT_TRUE(l.Append());
    Set(l, "FL_PRODUCT", QStringLiteral("Schroef"));
    ASSERT_TRUE(l.Post());
    // Lines have their own log, named after faclijn.
    EXPECT_EQ(LoadTextLines(AuditLogFile(fx.folder(), QStringLiteral("faclijn"))).size(), 1);
}

TEST_F(RecordRules, FailedLinePostShowsTheErrorAndIsAbandoned)
{
    fx.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON faclijn "
                           "BEGIN SELECT RAISE(ABORT, 'line refused'); END"));
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(NewDocument(1));
    TTable& l = *dm.TabFL;
    ASSERT_TRUE(l.Append());
    Set(l, "FL_PRODUCT", QStringLiteral("Schroef"));
    // A refused line post, unlike a refused document post, leaves LastError empty and shows the
    // database error as a notice. The record stays in insert state and faclijnID is never written.
    EXPECT_FALSE(l.Post());
    EXPECT_TRUE(l.LastError().isEmpty());
    EXPECT_EQ(l.State(), TDataSetState::Insert);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("line refused"))) << notices.first().toStdString();
    bool found = true;
    ReadSetting(Ini(), QStringLiteral("faclijnID"), &found);
    EXPECT_FALSE(found);
}

TEST_F(RecordRules, CalculatedColumnsOfTheDocuments)
{
    // KLANTNAAM is read from the contact's ComName, set here in SQL before opening.
    fx.Exec(QStringLiteral("UPDATE Adressen SET ComName = 'ACME Peeters' WHERE nummer = 1"));
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& f = *dm.TabFact;
    ASSERT_NO_FATAL_FAILURE(NewDocument(1));
    ASSERT_TRUE(f.Edit());
    Set(f, "F_TOTVAL", 100.0);
    Set(f, "F_TOTEURO", 100.0);
    Set(f, "F_VATCOEF", 1.21);
    Set(f, "F_PREPAYED", 21.0);
    ASSERT_TRUE(f.Post());
    EXPECT_EQ(Text(f, "KLANTNAAM"), QStringLiteral("ACME Peeters"));
    // The open amount is 100 × 1.21 − 21 = 100.00, written with a point, ".-" and the currency,
    // and aligned right.
    EXPECT_EQ(Text(f, "totvalincTB"), QStringLiteral("100.00.- EUR"));
    EXPECT_EQ(f.FieldByName(QStringLiteral("totvalincTB"))->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    DocumentHeader h;
    h.F_FACNR = Text(f, "F_FACNR");
    h.F_FACDATE = QDate::currentDate();
    h.F_TOTVAL = 100.0;
    h.F_TOTEURO = 100.0;
    h.F_VATCOEF = 1.21;
    // The amount in FNR+DATUM is the full 121.00, with the prepayment not deducted.
    EXPECT_EQ(Text(f, "FNR+DATUM"), FnrDatum(h, false, false, true));
    EXPECT_TRUE(Text(f, "FNR+DATUM").endsWith(QStringLiteral("121.00.-"))) << Text(f, "FNR+DATUM").toStdString();
    EXPECT_EQ(f.FieldByName(QStringLiteral("FNR+DATUM"))->DisplayLabel(), QStringLiteral("Fnr+Datum+Totaal"));
    // The grid reads the same texts for rows other than the current one.
    EXPECT_EQ(f.DisplayTextAt(f.CurrentRow(), f.FieldByName(QStringLiteral("totvalincTB"))->Index()),
              QStringLiteral("100.00.- EUR"));

    ASSERT_TRUE(f.Edit());
    Set(f, "F_PAYED", true);
    ASSERT_TRUE(f.Post());
    // A paid document shows a space and the translated word instead of an amount.
    EXPECT_EQ(Text(f, "totvalincTB"), QLatin1Char(' ') + Translate(QStringLiteral("Betaald")));
    ASSERT_TRUE(f.Edit());
    Set(f, "F_FACDATE", QVariant());
    Set(f, "F_PAYED", false);
    // With no invoice date the text is the number followed by a space; Cancel then drops the edit.
    EXPECT_EQ(Text(f, "FNR+DATUM"), Text(f, "F_FACNR") + QLatin1Char(' '));
    f.Cancel();
}

TEST_F(RecordRules, VatInclusiveAdministrationShowsTheStoredTotal)
{
    // With VATINC TRUE the stored 121 already includes VAT: the open amount is 121 − 21 = 100.00,
    // with the coefficient not applied again. Applied, it would give 125.41.
    ASSERT_TRUE(WriteSetting(Ini(), QStringLiteral("VATINC"), QStringLiteral("TRUE")));
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& f = *dm.TabFact;
    ASSERT_NO_FATAL_FAILURE(NewDocument(1));
    ASSERT_TRUE(f.Edit());
    Set(f, "F_TOTVAL", 121.0);
    Set(f, "F_VATCOEF", 1.21);
    Set(f, "F_PREPAYED", 21.0);
    ASSERT_TRUE(f.Post());
    EXPECT_EQ(Text(f, "totvalincTB"), QStringLiteral("100.00.- EUR"));
}

TEST_F(RecordRules, IdentifiersOfCalendarHistoryAndProfiles)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // Calendar is reached under the shared prefix; with id 7 already there, the next calendar
    // identifier is 8.
    fx.Exec(QStringLiteral("INSERT INTO shared.Calendar (cal_id, cal_date) VALUES (7, '2001-01-01')"));
    dm.tabCalendar->Refresh();
    struct Case
    {
        TTable* table;
        const char* key;
        int id;
    } cases[] = {{dm.tabCalendar, "Calendar.dbID", 8}, {dm.TabLog, "LogID", 1}, {dm.Profielen, "profiles.dbID", 2}};
    for (const Case& c : cases) {
        // Tables the administration left closed are opened before appending.
        if (!c.table->Active()) {
            ASSERT_TRUE(c.table->Open()) << c.table->LastError().toStdString();
        }
        ASSERT_TRUE(c.table->Append());
        EXPECT_EQ(c.table->Field(0)->AsInteger(), c.id) << c.key;
        ASSERT_TRUE(c.table->Post()) << c.table->LastError().toStdString();
        EXPECT_EQ(IniCounter(QString::fromLatin1(c.key)), c.id) << c.key;
    }
}

TEST_F(RecordRules, TwoProgramsPostingAtOnceNeverShareAnIdentifierOrNumber)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // A second data module and administration on the same folder act as another program using the
    // same files.
    Tdm other;
    TAdministration otherAdmin(fx.folder(), QStringLiteral("Test"), &other);
    ASSERT_EQ(otherAdmin.Status(), asOpen);

    // Both show the same free identifier ...
    TTable& a = *dm.TabFact;
    TTable& b = *other.TabFact;
    ASSERT_TRUE(a.Append());
    ASSERT_TRUE(b.Append());
    // Neither has posted yet, so both show the same identifier; the counter is taken only at the
    // post.
    EXPECT_EQ(a.Field(0)->AsInteger(), b.Field(0)->AsInteger());
    Set(a, "F_TYPE", 1);
    Set(b, "F_TYPE", 1);
    // ... but the one stored second gets the next.
    ASSERT_TRUE(a.Post());
    // b's post finds the counter already moved by a, and takes the next identifier and number
    // 00002.
    ASSERT_TRUE(b.Post()) << b.LastError().toStdString();
    EXPECT_NE(a.Field(0)->AsInteger(), b.Field(0)->AsInteger());
    EXPECT_NE(Text(a, "F_FACNR"), Text(b, "F_FACNR"));
    EXPECT_EQ(Text(b, "F_FACNR"), QStringLiteral("F") + Year() + QStringLiteral("00002"));

    // While one program stores, the other waits for the write lock (and is asked when it
    // stays busy): its post is refused without using anything up.
    TTable& ca = *dm.tabContacts;
    TTable& cb = *other.tabContacts;
    ASSERT_TRUE(ca.Append());
    ASSERT_TRUE(cb.Append());
    const int shown = ca.Field(0)->AsInteger();
    EXPECT_EQ(cb.Field(0)->AsInteger(), shown);
    // With a short busy timeout and an asker that answers false, b gives up after asking once
    // while the lock stays taken.
    other.Database()->SetBusyTimeout(50);
    int asked = 0;
    other.Database()->SetBusyAsker([&](const QString&) {
        ++asked;
        return false;
    });
    // The open transaction keeps the write lock after ca's post, so cb cannot write until the
    // commit.
    ASSERT_TRUE(dm.Database()->Transaction());   // a in the middle of its work
    ASSERT_TRUE(ca.Post());
    EXPECT_FALSE(cb.Post());
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(dm.Database()->Commit());
    // After the commit the counter holds a's identifier, and cb's retry gets the next one, shown +
    // 1.
    EXPECT_EQ(IniCounter(QStringLiteral("AdressenID")), shown);
    ASSERT_TRUE(cb.Post()) << cb.LastError().toStdString();
    EXPECT_EQ(cb.Field(0)->AsInteger(), shown + 1);
}

TEST_F(RecordRules, PendingEditIsStoredBeforeTheTableCloses)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    TTable& c = *dm.tabContacts;
    ASSERT_TRUE(c.First());
    ASSERT_TRUE(c.Edit());
    Set(c, "Place", QStringLiteral("Leuven"));
    // Close stores the pending edit instead of discarding it.
    c.Close();
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT Place FROM Adressen WHERE nummer = 1")).toString(), QStringLiteral("Leuven"));
    // An untouched new record is dropped.
    ASSERT_TRUE(c.Open());
    ASSERT_TRUE(c.Append());
    // The appended record was never changed, so Close drops it and only the one contact remains.
    c.Close();
    EXPECT_EQ(fx.Scalar(QStringLiteral("SELECT COUNT(*) FROM Adressen")).toInt(), 1);
}

// Adds two contacts and replaces each window hook with one that appends a short line to calls, so
// tests can compare the hooks' order and arguments.
class RecordWindowHooks : public RecordRules
{
protected:
    void SetUp() override
    {
        RecordRules::SetUp();
        // Bakker and Claes share ICON 4, so a repeated icon can be seen not to be drawn twice.
        fx.Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, ICON) VALUES (2, 'Bakker', 4), (3, 'Claes', 4)"));
        ASSERT_NO_FATAL_FAILURE(Open());
        TRecordHooks& hooks = dm.Rules().Hooks();
        hooks.selectLetter = [this](const QString& letter) { calls << QStringLiteral("letter ") + letter; };
        hooks.drawRecordIcon = [this](int icon) { calls << QStringLiteral("icon %1").arg(icon); };
        hooks.refreshRecordCounter = [this] { calls << QStringLiteral("counter"); };
        // The label has no space after "caption", because the caption text itself starts with one,
        // as the documents test expects.
        hooks.setDocumentCaption = [this](const QString& caption) { calls << QStringLiteral("caption") + caption; };
        hooks.showUnpaidMarker = [this](bool on) { calls << QStringLiteral("unpaid %1").arg(on); };
        hooks.showEuroPanel = [this](bool on) { calls << QStringLiteral("euro %1").arg(on); };
        hooks.rememberContact = [this](int id) { calls << QStringLiteral("contact %1").arg(id); };
    }
    QStringList calls;
};

TEST_F(RecordWindowHooks, ContactsInTheirModuleInRunPhaseOne)
{
    TTable& c = *dm.tabContacts;
    // No module yet: nothing moves.
    ASSERT_TRUE(c.First());
    EXPECT_TRUE(calls.isEmpty());

    admin->SetModule(std::make_unique<TContacts_Module>(dm, Ini()));
    // Moving to Bakker fires its first letter, its icon and the counter, in that order.
    ASSERT_TRUE(c.Locate(QStringLiteral("ComName"), QStringLiteral("Bakker")));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("letter B"), QStringLiteral("icon 4"), QStringLiteral("counter")}));
    calls.clear();
    ASSERT_TRUE(c.Next());   // the same icon is not drawn again
    EXPECT_EQ(calls, (QStringList{QStringLiteral("letter C"), QStringLiteral("counter")}));

    calls.clear();
    {
        // No hook fires while TBeingSetUp is alive, while the run phase is 2, or when another
        // table moves.
        TBeingSetUp settingUp(c);
        c.First();
    }
    SetRunPhase(2);
    c.Last();
    SetRunPhase(1);
    dm.tabProducts->First();
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u',').toStdString();

    // A record without an icon shows the default one.
    ASSERT_TRUE(c.Locate(QStringLiteral("nummer"), 1));
    EXPECT_TRUE(calls.contains(QStringLiteral("icon 13"))) << calls.join(u',').toStdString();

    // Sorted on another column than the sort column: no letter.
    calls.clear();
    // With the index name cleared the table is no longer ordered on the sort column, so no letter
    // is sent.
    ASSERT_TRUE(c.SetIndexName(QString()));
    c.First();
    EXPECT_FALSE(calls.join(u',').contains(QStringLiteral("letter"))) << calls.join(u',').toStdString();
}

TEST_F(RecordWindowHooks, DocumentsCaptionMarkerAndPanel)
{
    admin->SetModule(std::make_unique<TInvoices_Module>(dm, Ini()));
    // Two unpaid type-1 documents for contact 3, in EUR by default.
    ASSERT_NO_FATAL_FAILURE(NewDocument(1, 3));
    ASSERT_NO_FATAL_FAILURE(NewDocument(1, 3));
    calls.clear();
    TTable& f = *dm.TabFact;
    ASSERT_TRUE(f.First());
    const QString title = admin->Module()->Title().toUpper();
    // The caption hook gets a space, the module title in upper case, " - " and the number; then
    // come the unpaid and euro markers, on, and the document's contact id.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("caption ") + title + QStringLiteral(" - ") + Text(f, "F_FACNR"),
                                  QStringLiteral("unpaid 1"), QStringLiteral("euro 1"), QStringLiteral("contact 3")}));
    calls.clear();
    ASSERT_TRUE(f.Edit());
    Set(f, "F_PAYED", true);
    // Changing the fields in edit fires the hooks at once, before any post; Cancel then drops the
    // change.
    Set(f, "F_CURRENCY", QStringLiteral("USD"));
    EXPECT_TRUE(calls.contains(QStringLiteral("unpaid 0")));
    EXPECT_TRUE(calls.contains(QStringLiteral("euro 0")));
    f.Cancel();

    // Listing quotations: no unpaid marker.
    static_cast<TInvoices_Module*>(admin->Module())->SetDocumentKind(2);
    calls.clear();
    f.Last();
    EXPECT_TRUE(calls.contains(QStringLiteral("unpaid 0")));

    calls.clear();
    {
        // TBeingSetUp again keeps every hook quiet while the record moves.
        TBeingSetUp settingUp(f);
        f.First();
    }
    EXPECT_TRUE(calls.isEmpty());
}
