/*
 * Drives the record chooser TdlKiezer against a real administration database: quick search over
 * thousands of contacts, opening on a record, the New button, the empty case, and column
 * visibility kept between openings. SetUp makes a home folder and an administration from the
 * template. It then opens that database together with the shared one and empties the contacts
 * table, so each test adds exactly the contacts it needs. A hook catches messages, and the
 * chooser's Result is read after OK, Enter or New.
 */
#include "documents/windows/kiezer.h"

#include "common/testfolder.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "data/newadministration.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/translate.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// An administration made from the shipped template, with contacts written straight into it.
class KiezerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home and data folders follow the program folder, so it is set to the temporary
        // folder first. TearDown clears it only after the database is closed.
        SetProgramFolder(home.path());
        ASSERT_TRUE(EnsureHomeFolder());
        SetLanguageIndex(1);
        SetMessageHook([this](const MessageRequest& request) {
            messages << request.text;
            return MessageAnswer{AskFirst, QString(), false};
        });
        NewAdministration request;
        request.name = QStringLiteral("Demo");
        request.profile = {{QStringLiteral("company"), QStringLiteral("Bakkerij Peeters")}};
        QString error;
        ASSERT_TRUE(CreateAdministrationFiles(request, &error)) << error.toStdString();
        db = TDatabase::Open(Folder() + QStringLiteral("admin.sqlite"), DataFolder() + QStringLiteral("shared.sqlite"),
                             &error);
        ASSERT_TRUE(db) << error.toStdString();
        // Removes the template's contacts, so the counts and identifiers below are exactly those
        // that AddContacts writes.
        ASSERT_TRUE(db->Exec(QStringLiteral("DELETE FROM Adressen")));
    }
    void TearDown() override
    {
        db.reset();
        SetMessageHook(nullptr);
        SetProgramFolder(QString());
    }

    QString Folder() const { return DataFolder() + QStringLiteral("Demo/"); }
    // Writes count contacts in one transaction, named with five zero-padded digits so that name
    // order matches number order. It then adds one accented name, numbered count + 1, with no
    // place.
    void AddContacts(int count)
    {
        ASSERT_TRUE(db->Transaction());
        for (int i = 1; i <= count; ++i) {
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, Place) VALUES (?, ?, ?)"),
                                 {i, QStringLiteral("Contact %1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Gent")}));
        }
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName) VALUES (?, ?)"),
                             {count + 1, QStringLiteral("Élodie Janssens")}));
        ASSERT_TRUE(db->Commit());
    }
    // The chooser's current record identifier, read from the first field of its table.
    qint64 Current(TdlKiezer& chooser) const { return chooser.Table()->Field(0)->AsVariant().toLongLong(); }

    TestFolder home;
    std::unique_ptr<TDatabase> db;
    QStringList messages;
};

TEST_F(KiezerTest, QuickSearchFindsByTheSortColumnAndOkGivesTheIdentifier)
{
    AddContacts(5000);
    TdlKiezer chooser(*db, Folder(), TdlKiezer::Contacts, 7);
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("Kies het contact voor dit document"));
    ASSERT_TRUE(chooser.IsOpen());
    // 5000 numbered contacts plus the accented one.
    EXPECT_EQ(chooser.Table()->RecordCount(), 5001);
    EXPECT_TRUE(chooser.SearchCaption()->text().contains(QStringLiteral("ComName")));

    // Case and accents ignored, as the sort index orders.
    QTest::keyClicks(chooser.SearchBox(), QStringLiteral("elo"));
    // Typed "elo" reaches "Élodie Janssens", number 5001. The grid's selected row follows the
    // table, whose record numbers start at 1.
    EXPECT_EQ(Current(chooser), 5001);
    EXPECT_EQ(chooser.Grid()->currentIndex().row(), chooser.Table()->RecNo() - 1);
    QTest::mouseClick(chooser.OkButton(), Qt::LeftButton);
    EXPECT_EQ(chooser.Result(), 5001);

    // Opened with 1 instead of 7, the same table gets a different title.
    TdlKiezer again(*db, Folder(), TdlKiezer::Contacts, 1);
    EXPECT_EQ(again.windowTitle(), QStringLiteral("Contacten"));
    QTest::keyClicks(again.SearchBox(), QStringLiteral("contact 00420"));
    // The full zero-padded name jumps to contact 420. Down from there and Enter then choose 421.
    EXPECT_EQ(Current(again), 420);
    // Enter clears the search, Enter in the grid chooses.
    QTest::keyClick(again.SearchBox(), Qt::Key_Return);
    EXPECT_TRUE(again.SearchBox()->text().isEmpty());
    QTest::keyClick(again.Grid(), Qt::Key_Down);
    QTest::keyClick(again.Grid(), Qt::Key_Return);
    EXPECT_EQ(again.Result(), 421);
}

TEST_F(KiezerTest, ItOpensOnARecordAndNieuwAsksForANewOne)
{
    AddContacts(50);
    TdlKiezer chooser(*db, Folder(), TdlKiezer::Contacts, 7);
    // Locate moves both the table and the grid, so record 17 sits in row 16.
    EXPECT_TRUE(chooser.Locate(17));
    EXPECT_EQ(Current(chooser), 17);
    EXPECT_EQ(chooser.Grid()->currentIndex().row(), 16);
    ASSERT_TRUE(chooser.NewButton()->isVisibleTo(&chooser));
    QTest::mouseClick(chooser.NewButton(), Qt::LeftButton);
    EXPECT_EQ(chooser.Result(), TdlKiezer::kNewRecord);
}

TEST_F(KiezerTest, NothingToChooseIsSaidAndCancels)
{
    TdlKiezer chooser(*db, Folder(), TdlKiezer::Contacts, 7);
    QTest::mouseClick(chooser.OkButton(), Qt::LeftButton);
    // With no contacts, OK gives 0 and one message instead of closing with a choice.
    EXPECT_EQ(chooser.Result(), 0);
    EXPECT_EQ(messages, QStringList({QStringLiteral("Er kan niets gekozen worden!")}));
}

TEST_F(KiezerTest, HiddenColumnsAreRememberedPerTable)
{
    AddContacts(3);
    {
        TdlKiezer chooser(*db, Folder(), TdlKiezer::Contacts, 1);
        QListWidgetItem* place = nullptr;
        for (int i = 0; i < chooser.FieldList()->count(); ++i) {
            if (chooser.FieldList()->item(i)->text() == QLatin1String("Place"))
                place = chooser.FieldList()->item(i);
        }
        ASSERT_TRUE(place);
        // Unchecking a field in the list hides the grid column at the same index, because list
        // rows and grid columns line up.
        place->setCheckState(Qt::Unchecked);
        EXPECT_TRUE(chooser.Grid()->isColumnHidden(chooser.FieldList()->row(place)));
        // Leaving with reject shows the choice survives a cancelled dialog. The second chooser on
        // the same table must start with Place unchecked and hidden.
        chooser.reject();
    }
    TdlKiezer chooser(*db, Folder(), TdlKiezer::Contacts, 1);
    for (int i = 0; i < chooser.FieldList()->count(); ++i) {
        if (chooser.FieldList()->item(i)->text() == QLatin1String("Place")) {
            EXPECT_EQ(chooser.FieldList()->item(i)->checkState(), Qt::Unchecked);
            EXPECT_TRUE(chooser.Grid()->isColumnHidden(i));
        }
    }
}

} // namespace
