/*
 * Checks that opening the shared database brings the profiles table to a fixed column order: id,
 * admin, then the seventeen names of ProfileColumns, with a column the program does not list kept
 * after them and every existing row kept. The first test builds an older table by hand, runs
 * EnsureSharedDatabase twice and reads and writes rows through ProfileOf and StoreProfile. The
 * second starts from an empty folder. ColumnNames opens a new connection on each call, so it
 * reports the columns as the file holds them.
 */
#include <gtest/gtest.h>

#include "data/engine/catalog.h"
#include "data/engine/fileconnection.h"
#include "data/profiles.h"
#include "data/shareddb.h"
#include "common/testfolder.h"

#include <QSqlQuery>

namespace {

QStringList ColumnNames(const QString& file)
{
    TFileConnection connection(file);
    QStringList names;
    for (const TColumnInfo& column : TableColumnInfo(connection.Sql(), QStringLiteral("profiles")))
        names.append(column.name);
    return names;
}

// A failing ASSERT here only returns from this helper, not from the calling test; the failing SQL
// is printed with the message.
void Exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
}

} // namespace

// A shared.sqlite of an earlier version: the profile table without Position, CreditCard, hr
// and Country, one column the program does not know, and two profiles.
TEST(Profiles, OldSharedFileGetsTheNineteenColumnsWithItsRowsKept)
{
    TestFolder tmp;
    const QString file = SharedDatabaseFile(tmp.path());
    {
        // The braces end this connection before EnsureSharedDatabase opens the file itself.
        TFileConnection connection(file);
        ASSERT_TRUE(connection.IsOpen());
        // Sixteen columns here; after the upgrade the table has twenty: id, admin, the seventeen
        // listed names and Remark.
        Exec(connection.Sql(),
             QStringLiteral("CREATE TABLE profiles (id INTEGER PRIMARY KEY, admin CHAR(60), Name CHAR(60), "
                            "company CHAR(60), Zip CHAR(10), Address CHAR(60), Place CHAR(50), "
                            "\"Telephone Private\" CHAR(20), \"Telephone office\" CHAR(20), Fax CHAR(20), "
                            "Gsm CHAR(20), Email CHAR(60), Website CHAR(60), VATNR CHAR(20), Accountnr CHAR(34), "
                            "Remark CHAR(40))"));
        Exec(connection.Sql(), QStringLiteral("INSERT INTO profiles VALUES (1, 'Groot', 'Jan', 'Groot bv', '9000', "
                                              "'Kerkstraat 1', 'Gent', '09 1', '09 2', '09 3', '0475', 'jan@groot.be', "
                                              "'groot.be', 'BE0123', 'BE68', 'keep me')"));
        // This row sets only three values, so the old columns hold NULLs that the upgrade has to
        // carry over.
        Exec(connection.Sql(), QStringLiteral("INSERT INTO profiles (id, admin, Name) VALUES (2, 'Klein', 'Piet')"));
    }
    QString error;
    ASSERT_TRUE(EnsureSharedDatabase(tmp.path(), &error)) << error.toStdString();

    // Remark is unlisted, so it is expected after every listed column, not in its old place.
    QStringList expected{QStringLiteral("id"), QStringLiteral("admin")};
    expected += ProfileColumns();
    expected.append(QStringLiteral("Remark"));
    ASSERT_EQ(ProfileColumns().size(), 17);
    // Index 2 plus the two leading columns id and admin gives position 5 counted from 1 (2 + 2 +
    // 1).
    EXPECT_EQ(ProfileColumns().at(2), QStringLiteral("Position"));   // position 5 counted from 1
    EXPECT_EQ(ProfileColumns().last(), QStringLiteral("Country"));   // position 19
    EXPECT_EQ(ColumnNames(file), expected);

    {
        TFileConnection connection(file);
        // The admin value is given as "groot" while the row holds 'Groot', so ProfileOf is
        // expected to match without regard to case.
        const QSqlRecord groot = ProfileOf(connection.Sql(), QStringLiteral("groot"));
        EXPECT_EQ(groot.value(QStringLiteral("id")).toInt(), 1);
        EXPECT_EQ(groot.value(QStringLiteral("company")).toString(), QStringLiteral("Groot bv"));
        EXPECT_EQ(groot.value(QStringLiteral("vatnr")).toString(), QStringLiteral("BE0123"));
        EXPECT_EQ(groot.value(QStringLiteral("Accountnr")).toString(), QStringLiteral("BE68"));
        EXPECT_EQ(groot.value(QStringLiteral("Remark")).toString(), QStringLiteral("keep me"));
        EXPECT_TRUE(groot.value(QStringLiteral("Country")).toString().isEmpty());
        EXPECT_EQ(ProfileOf(connection.Sql(), QStringLiteral("Klein")).value(QStringLiteral("Name")).toString(),
                  QStringLiteral("Piet"));
        // The new columns take values like the others.
        QMap<QString, QString> values{{QStringLiteral("country"), QStringLiteral("België")},
                                      {QStringLiteral("Position"), QStringLiteral("zaakvoerder")}};
        // The keys differ in case from the column names (country against Country), and
        // StoreProfile is expected to store them anyway.
        ASSERT_TRUE(StoreProfile(connection.Sql(), QStringLiteral("Klein"), values, &error)) << error.toStdString();
        EXPECT_EQ(ProfileOf(connection.Sql(), QStringLiteral("Klein")).value(QStringLiteral("Country")).toString(),
                  QStringLiteral("België"));
    }
    // A second opening finds the table in shape and changes nothing.
    ASSERT_TRUE(EnsureSharedDatabase(tmp.path(), &error)) << error.toStdString();
    EXPECT_EQ(ColumnNames(file), expected);
}

TEST(Profiles, NewSharedFileHasTheColumnsInTheirPositions)
{
    TestFolder tmp;
    QString error;
    // With no file in the folder one is created, and nothing unlisted follows the listed columns.
    ASSERT_TRUE(EnsureSharedDatabase(tmp.path(), &error)) << error.toStdString();
    QStringList expected{QStringLiteral("id"), QStringLiteral("admin")};
    expected += ProfileColumns();
    EXPECT_EQ(ColumnNames(SharedDatabaseFile(tmp.path())), expected);
}
