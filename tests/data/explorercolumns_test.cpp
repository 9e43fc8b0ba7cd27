/*
 * Tests saving, loading and merging the explorer grid's column layout against a test
 * administration. The fixture builds an administration folder and sets a message hook that answers
 * every request with a default answer. It then opens a TAdministration on its own data module.
 * Teardown destroys the administration before it removes the hook, so anything asked while closing
 * is still answered. The tests cover a round trip through a file, foreign or damaged files, and
 * merging a remembered layout with the current contacts table.
 */
#include "store_fixture.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/explorercolumns.h"
#include "foundation/messages.h"
#include "foundation/textfile.h"

#include <gtest/gtest.h>

class ExplorerColumns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration());
        // The hook must be in place before the administration opens, because opening may ask
        // questions and no user is there to answer them.
        SetMessageHook([](const MessageRequest&) { return MessageAnswer{}; });
        admin = std::make_unique<TAdministration>(fx.folder(), QStringLiteral("Test"), &dm);
        // The reason text is only streamed into the failure output when the status is not asOpen.
        ASSERT_EQ(admin->Status(), asOpen) << admin->StatusReason().toStdString();
    }
    void TearDown() override
    {
        // The administration goes first, while the hook still answers anything it asks on closing.
        admin.reset();
        SetMessageHook(nullptr);
    }
    StoreFixture fx;
    Tdm dm;
    std::unique_ptr<TAdministration> admin;
};

TEST_F(ExplorerColumns, FileKeepsOrderWidthsVisibilityAndColour)
{
    // The file name joins the table name and the number with no separator, so "Adressen" and 1
    // give a path ending in "Adressen1.grw" under the "Test" folder.
    const QString file = ExplorerColumnsFile(fx.folder(), QStringLiteral("Adressen"), 1);
    EXPECT_TRUE(file.endsWith(QStringLiteral("Test/Adressen1.grw")));
    const QList<TExplorerColumn> columns = {{QStringLiteral("Place"), 80, true, false},
                                            {QStringLiteral("ComName"), 155, true, true},
                                            {QStringLiteral("Zip"), 40, false, false}};
    ASSERT_TRUE(SaveExplorerColumns(file, columns));
    // The file opens with a versioned header line and holds one pipe-separated line per column. A
    // false fourth member is written as "light", as the first column's line "Place|80|TRUE|light|"
    // shows.
    EXPECT_TRUE(LoadTextFile(file).startsWith(QStringLiteral("[QuillonColumns 1]\nPlace|80|TRUE|light|")));
    bool ok = false;
    EXPECT_EQ(LoadExplorerColumns(file, &ok), columns);
    EXPECT_TRUE(ok);
}

// Missing files and files without the header both give an empty list and ok false. Once the header
// is there, ok is true even when lines are dropped.
TEST_F(ExplorerColumns, ForeignOrDamagedFilesGiveWhatCanBeRead)
{
    TestFolder tmp;
    bool ok = true;
    EXPECT_TRUE(LoadExplorerColumns(tmp.file(QStringLiteral("missing.grw")), &ok).isEmpty());
    EXPECT_FALSE(ok);
    tmp.write(QStringLiteral("old.grw"), "binary grid stream\r\n");
    EXPECT_TRUE(LoadExplorerColumns(tmp.file(QStringLiteral("old.grw")), &ok).isEmpty());
    EXPECT_FALSE(ok);
    // Of these lines, "Name|x|TRUE|" has a width that is not a number and "|50|TRUE|" has no field
    // name, so only Zip is read back. Its "dark" reads as a true fourth member, and CRLF line ends
    // are accepted.
    tmp.write(QStringLiteral("bad.grw"), "[QuillonColumns 1]\r\nName|x|TRUE|\r\n|50|TRUE|\r\nZip|30|FALSE|dark|\r\n");
    const QList<TExplorerColumn> read = LoadExplorerColumns(tmp.file(QStringLiteral("bad.grw")), &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first(), (TExplorerColumn{QStringLiteral("Zip"), 30, false, true}));
}

TEST_F(ExplorerColumns, ReconcileDropsGoneColumnsAddsNewOnesAndHidesUnlistable)
{
    TTable& contacts = *dm.tabContacts;
    // The entries are chosen to hit each merge rule: a lower-case twin of an existing field, a
    // field the table lacks, a field that is not listable, and a later duplicate "Place".
    const QList<TExplorerColumn> remembered = {{QStringLiteral("place"), 900, true, false},
                                               {QStringLiteral("Vanished"), 50, true, false},
                                               {QStringLiteral("Notes"), 50, true, false},
                                               {QStringLiteral("ComName"), 120, false, true},
                                               {QStringLiteral("Place"), 60, true, false}};
    // The lower-case "place" entry stays first and is matched to "Place", and its width of 900
    // comes out as 500, the third argument. The later "Place" with width 60 is dropped, which the
    // count of 1 below confirms.
    const QList<TExplorerColumn> result = ReconcileExplorerColumns(remembered, contacts, 500);
    // At least 3 columns are expected because fields that were not remembered, such as Name, are
    // appended after the kept ones.
    ASSERT_GE(result.size(), 3);
    EXPECT_EQ(result.at(0), (TExplorerColumn{QStringLiteral("Place"), 500, true, false}));
    EXPECT_EQ(result.at(1), (TExplorerColumn{QStringLiteral("ComName"), 120, false, true}));
    QStringList names;
    for (const TExplorerColumn& c : result)
        names << c.field;
    EXPECT_FALSE(names.contains(QStringLiteral("Vanished")));
    for (const char* hidden : {"Notes", "LISTS", "INLIST"})
        EXPECT_FALSE(names.contains(QString::fromLatin1(hidden))) << hidden;
    EXPECT_TRUE(names.contains(QStringLiteral("Name")));
    EXPECT_EQ(names.count(QStringLiteral("Place")), 1);
}
