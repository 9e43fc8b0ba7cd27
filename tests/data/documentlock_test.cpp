/*
 * Tests that locking and unlocking a document through TFactuur moves the header's F_LOCKED, the
 * products' stock and the contact's points as one unit. SetUp builds an administration with points
 * columns, a contact with 100 points, two products and one document. It then joins a TFactuur to
 * the database through a product filler, a stock update, SqlDocumentStore and DocumentBinder, and
 * types two lines. Each test locks, sometimes with a trigger or another connection in the way, and
 * checks that either everything moved or nothing did.
 */
#include "store_fixture.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/documentbinder.h"
#include "data/documentstore_sql.h"
#include "data/fielddefs.h"
#include "documents/factuur.h"
#include "documents/productlines.h"
#include "documents/stockposting.h"
#include "foundation/messages.h"
#include "foundation/numbers.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Locking a document of an administration made from the shipped templates, with the points
// columns added: the header's lock, the stock and the points are posted together.
class DocumentLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Windows the rules would show are answered here and fail the test.
        SetMessageHook([this](const MessageRequest& request) {
            shown << request.text;
            // Every window is answered with the second choice and recorded; TearDown fails the
            // test if any was shown.
            return MessageAnswer{AskSecond, QString(), false};
        });
        fixture.MakeAdministration();
        QFile rates(fixture.dataFolder() + QStringLiteral("EuroConvert.ini"));
        ASSERT_TRUE(rates.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Only the euro is listed, which is all these euro products and the document need.
        rates.write("EUR|1|2|\r\n");
        rates.close();
        fixture.Exec(QStringLiteral("ALTER TABLE Products ADD COLUMN P_POINTS FLOAT"));
        fixture.Exec(QStringLiteral("ALTER TABLE Adressen ADD COLUMN C_POINTS FLOAT"));
        {
            // Their field definitions, as the designer writes them when it adds a column.
            auto db = fixture.OpenDatabase();
            RepairFieldDefinitions(db->sql(), fixture.folder(), QStringLiteral("Products"));
            RepairFieldDefinitions(db->sql(), fixture.folder(), QStringLiteral("Adressen"));
        }
        fixture.Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, C_POINTS) VALUES (50, 'Janssens', 100)"));
        const QString product = QStringLiteral(
            "INSERT INTO Products (P_ID, P_CODE, P_NAME, P_CURRENCY, P_SPRICE, P_SPRICEE, P_VAT, P_Quantity, P_POINTS) "
            "VALUES (?, ?, ?, 'EUR', ?, ?, 21, ?, ?)");
        // Lamp starts with 10 in stock and 2 points a unit; Kabel starts with 5 and no points
        // (null).
        fixture.Exec(product, {501, QStringLiteral("A1"), QStringLiteral("Lamp"), 10.0, 10.0, 10.0, 2.0});
        fixture.Exec(product, {502, QStringLiteral("B2"), QStringLiteral("Kabel"), 2.0, 2.0, 5.0, QVariant()});
        fixture.Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_CID, F_CURRENCY, F_PAYED, "
                                    "F_LOCKED, F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF) "
                                    "VALUES (1, 'F1', '2026-12-01', 50, 'EUR', 0, 0, 0, 0, 0, 1, 1)"));

        administration = std::make_unique<TAdministration>(fixture.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(administration->Status(), asOpen) << administration->StatusReason().toStdString();
        // A short busy timeout makes the busy-administration test give up quickly instead of
        // waiting.
        dm.Database()->SetBusyTimeout(20);
        FactuurSetup setup;
        setup.options.GROEPIFSAME = false;
        setup.currencyFolder = fixture.dataFolder();
        setup.mainCurrency = QStringLiteral("EUR");
        const NoticeSink sink = [this](const QString& text) { notices << text; };
        factuur = std::make_unique<TFactuur>(nullptr, setup, sink);
        // Lambdas, so the filler and the stock update always reach dm's current database and
        // folder.
        const auto database = [this] { return dm.Database(); };
        const auto folder = [this] { return dm.AdministrationFolder(); };
        factuur->SetProductFiller(ProductFillerOn(database, folder));
        factuur->SetStockUpdate(StockUpdateOn(database, folder));
        store = std::make_unique<SqlDocumentStore>(dm);
        binder = std::make_unique<DocumentBinder>(dm, *factuur, *store, sink);
        binder->SetDocumentsShown(true);
        // Putting the document table on document 1 loads it into the engine through the binder.
        ASSERT_TRUE(dm.TabFact->FindKey(1));
        // Lines of 3 × A1 and 2 × B2.
        Type("A1", "3");
        Type("B2", "2");
    }

    // The objects that use others are released first: binder, then factuur, store and
    // administration.
    void TearDown() override
    {
        EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
        SetMessageHook(nullptr);
        binder.reset();
        factuur.reset();
        store.reset();
        administration.reset();
    }

    // Types the quantity, then the product code, into the current last line, then adds a new empty
    // line for the next call.
    void Type(const char* code, const char* quantity)
    {
        const int line = factuur->LineCount();
        factuur->ApplyCellEdit(LF_QUANTITY, QString::fromLatin1(quantity), line);
        ASSERT_TRUE(factuur->ApplyCellEdit(LF_DESCRIPTION, QString::fromLatin1(code), line));
        factuur->AppendEmptyLine();
    }

    double Stock(int id) const
    {
        return fixture.Scalar(QStringLiteral("SELECT P_Quantity FROM Products WHERE P_ID = ?"), {id}).toDouble();
    }
    double Points() const { return fixture.Scalar(QStringLiteral("SELECT C_POINTS FROM Adressen WHERE nummer = 50")).toDouble(); }
    bool StoredLock() const { return fixture.Scalar(QStringLiteral("SELECT F_LOCKED FROM factuur WHERE F_ID = 1")).toBool(); }

    StoreFixture fixture;
    Tdm dm;
    std::unique_ptr<TAdministration> administration;
    std::unique_ptr<TFactuur> factuur;
    std::unique_ptr<SqlDocumentStore> store;
    std::unique_ptr<DocumentBinder> binder;
    QStringList notices;
    QStringList shown;
};

// Locking takes stock to 10 − 3 = 7 and 5 − 2 = 3, and points to 100 + 3 × 2 = 106; Kabel's null
// points add nothing. PointsText shows the total and the gain. Unlocking puts back 10, 5 and 100.
TEST_F(DocumentLockTest, LockAndUnlockMoveStockAndPointsWithTheHeader)
{
    ASSERT_TRUE(factuur->SetLocked(true)) << notices.join(u'\n').toStdString();
    EXPECT_TRUE(StoredLock());
    EXPECT_TRUE(dm.TabFact->FieldByName(QStringLiteral("F_LOCKED"))->AsBoolean());
    EXPECT_DOUBLE_EQ(Stock(501), 7.0);
    EXPECT_DOUBLE_EQ(Stock(502), 3.0);
    EXPECT_DOUBLE_EQ(Points(), 106.0);
    EXPECT_EQ(factuur->PointsText(), QStringLiteral(" (106/6)"));
    // The lines were saved before the lock.
    EXPECT_EQ(fixture.Scalar(QStringLiteral("SELECT COUNT(*) FROM faclijn WHERE FL_FNR = 1")).toInt(), 2);

    ASSERT_TRUE(factuur->SetLocked(false));
    EXPECT_FALSE(StoredLock());
    EXPECT_DOUBLE_EQ(Stock(501), 10.0);
    EXPECT_DOUBLE_EQ(Stock(502), 5.0);
    EXPECT_DOUBLE_EQ(Points(), 100.0);
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
}

TEST_F(DocumentLockTest, AFailureAtTheSecondProductLeavesHeaderStockAndPoints)
{
    // The trigger refuses only the stock update of product 502.
    fixture.Exec(QStringLiteral("CREATE TRIGGER refuse_b2 BEFORE UPDATE OF P_Quantity ON Products WHEN NEW.P_ID = 502 "
                                "BEGIN SELECT RAISE(ABORT, 'geweigerd'); END"));
    // A1's stock change is undone as well, the one notice names B2, and no transaction is left
    // open.
    EXPECT_FALSE(factuur->SetLocked(true));
    EXPECT_FALSE(StoredLock());
    EXPECT_FALSE(dm.TabFact->FieldByName(QStringLiteral("F_LOCKED"))->AsBoolean());
    EXPECT_NE(dm.TabFact->State(), TDataSetState::Edit);
    EXPECT_FALSE(factuur->Header().F_LOCKED);
    EXPECT_DOUBLE_EQ(Stock(501), 10.0);
    EXPECT_DOUBLE_EQ(Stock(502), 5.0);
    EXPECT_DOUBLE_EQ(Points(), 100.0);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.first().contains(QStringLiteral("B2"))) << notices.first().toStdString();
    EXPECT_FALSE(dm.Database()->InTransaction());

    // Once the product can be updated, the same lock goes through.
    fixture.Exec(QStringLiteral("DROP TRIGGER refuse_b2"));
    EXPECT_TRUE(factuur->SetLocked(true)) << notices.join(u'\n').toStdString();
    EXPECT_TRUE(StoredLock());
    EXPECT_DOUBLE_EQ(Stock(502), 3.0);
}

TEST_F(DocumentLockTest, ARefusedHeaderUndoesTheStock)
{
    // The header's post fails after the stock moved: the stock goes back as well.
    fixture.Exec(QStringLiteral("CREATE TRIGGER refuse_lock BEFORE UPDATE OF F_LOCKED ON factuur "
                                "BEGIN SELECT RAISE(ABORT, 'geweigerd'); END"));
    // One notice, with stock and points back at 10 and 100, and the header still unlocked in the
    // table and in dm.
    EXPECT_FALSE(factuur->SetLocked(true));
    EXPECT_FALSE(StoredLock());
    EXPECT_FALSE(dm.TabFact->FieldByName(QStringLiteral("F_LOCKED"))->AsBoolean());
    EXPECT_DOUBLE_EQ(Stock(501), 10.0);
    EXPECT_DOUBLE_EQ(Points(), 100.0);
    EXPECT_EQ(notices.size(), 1);
}

// The lines are saved first, so only the lock has to write. The other connection's open
// transaction keeps the database busy, and the asker answers no, so the lock gives up with one
// notice. After the rollback nothing has changed.
TEST_F(DocumentLockTest, ABusyAdministrationAsksAndNoChangesNothing)
{
    int asked = 0;
    dm.Database()->SetBusyAsker([&asked](const QString&) {
        ++asked;
        return false;
    });
    ASSERT_TRUE(factuur->SaveLines());
    auto other = fixture.OpenDatabase();
    ASSERT_TRUE(other->Transaction());
    EXPECT_FALSE(factuur->SetLocked(true));
    EXPECT_GE(asked, 1);
    EXPECT_EQ(notices.size(), 1);
    other->Rollback();
    EXPECT_FALSE(StoredLock());
    EXPECT_DOUBLE_EQ(Stock(501), 10.0);
    EXPECT_DOUBLE_EQ(Points(), 100.0);
}

} // namespace
