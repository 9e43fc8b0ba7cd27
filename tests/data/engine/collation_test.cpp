/*
 * Tests text folding and the SQL functions built on it. FoldText lowercases, strips accents,
 * expands ß and œ, and folds a decomposed accent like a composed one; CompareFolded and
 * StartsWithFolded compare the folded forms. The SQL side checks the QCI collation, LIKE, QFOLD
 * and the range bound from PrefixUpperBound. The last test compares QCI with CompareFolded for
 * every two-byte UTF-8 code point.
 */
#include <gtest/gtest.h>

#include "data/engine/collation.h"
#include "data/engine/engine_statement.h"
#include "enginefixture.h"

TEST(Collation, FoldsCaseAndAccents)
{
    EXPECT_EQ(FoldText(QStringLiteral("Élodie")), QStringLiteral("elodie"));
    EXPECT_EQ(FoldText(QStringLiteral("LIÈGE")), QStringLiteral("liege"));
    EXPECT_EQ(FoldText(QStringLiteral("Smith")), QStringLiteral("smith"));
    EXPECT_EQ(FoldText(QStringLiteral("Straße")), QStringLiteral("strasse"));
    EXPECT_EQ(FoldText(QStringLiteral("Cœur")), QStringLiteral("coeur"));
    // A decomposed accent folds like a composed one.
    EXPECT_EQ(FoldText(QStringLiteral("e\u0301lodie")), QStringLiteral("elodie"));
    // CompareFolded returns a comparator-style sign: equal folded texts give 0, and É folds to e,
    // so "Élodie" sorts after "Dirk" and before "Frans".
    EXPECT_EQ(CompareFolded(QStringLiteral("élodie"), QStringLiteral("ELODIE")), 0);
    EXPECT_LT(CompareFolded(QStringLiteral("Élodie"), QStringLiteral("Frans")), 0);
    EXPECT_GT(CompareFolded(QStringLiteral("Élodie"), QStringLiteral("Dirk")), 0);
    EXPECT_TRUE(StartsWithFolded(QStringLiteral("Liège"), QStringLiteral("lie")));
}

TEST_F(EngineTest, SqlCollationSortsAccentsWithTheirLetter)
{
    // Equal folded names (élodie and Élodie, ZOË and zoe) are kept in insertion order by the
    // trailing rowid in ORDER BY.
    for (const char* name : {"Frans", "élodie", "Dirk", "Emile", "Élodie", "eva", "ZOË", "zoe", "Ab"})
        Exec("INSERT INTO Adressen (ComName) VALUES (?)", {QString::fromUtf8(name)});
    QStringList sorted;
    TStatementCache::Lease st = db->statements().Borrow(
        QStringLiteral("SELECT ComName FROM Adressen ORDER BY ComName COLLATE QCI, rowid"));
    // 100 is SQLite's SQLITE_ROW code, so rows are read until step returns anything else.
    while (st->step() == 100)
        sorted << st->column(0).toString();
    EXPECT_EQ(sorted.join(QLatin1Char(',')), QStringLiteral("Ab,Dirk,élodie,Élodie,Emile,eva,Frans,ZOË,zoe"));
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen WHERE ComName COLLATE QCI = 'ELODIE'")).toInt(), 2);
    // LIKE treats accents the way the collation does; % and _ stay wildcards.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen WHERE ComName LIKE 'zo_'")).toInt(), 2);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen WHERE ComName LIKE 'e%'")).toInt(), 4);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT QFOLD('Liège')")).toString(), QStringLiteral("liege"));
    // With ESCAPE '!', the pattern "!%" stands for a literal percent sign, so 'a%b' matches and
    // 'axb' does not.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT 'a%b' LIKE 'a!%%' ESCAPE '!'")).toInt(), 1);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT 'axb' LIKE 'a!%%' ESCAPE '!'")).toInt(), 0);
}

TEST_F(EngineTest, PrefixBoundCoversEveryContinuation)
{
    for (const char* name : {"smi", "Smith", "SMITS", "smï", "smj", "Sm"})
        Exec("INSERT INTO Adressen (ComName) VALUES (?)", {QString::fromUtf8(name)});
    // The half-open range [smi, bound) under QCI holds smi, Smith, SMITS and smï, which fold to a
    // "smi" prefix, while smj and Sm fall outside: 4.
    const QVariant count = db->Scalar(
        QStringLiteral("SELECT count(*) FROM Adressen WHERE ComName COLLATE QCI >= ? AND ComName COLLATE QCI < ?"),
        {QStringLiteral("smi"), PrefixUpperBound(QStringLiteral("smi"))});
    EXPECT_EQ(count.toInt(), 4);
}

// The collation folds the accented letters of two-byte UTF-8 from a table; it must order every
// one of them exactly as folding the whole text does, or existing indexes would be out of order.
TEST_F(EngineTest, SqlCollationOrdersEveryTwoByteCharacterAsFoldedText)
{
    // The expression gives 1, 0 or -1 for ?1 against ?2 under QCI, the same form as sign() of
    // CompareFolded.
    TStatementCache::Lease compare =
        db->statements().Borrow(QStringLiteral("SELECT (?1 COLLATE QCI > ?2) - (?1 COLLATE QCI < ?2)"));
    ASSERT_TRUE(compare.ok()) << compare.error().toStdString();
    const auto sign = [](int r) { return r < 0 ? -1 : (r > 0 ? 1 : 0); };
    int checked = 0;
    // 0x80 to 0x7FF is exactly the range UTF-8 encodes in two bytes.
    for (char16_t code = 0x80; code < 0x800; ++code) {
        const QString c{QChar(code)};
        const QString before{QChar(char16_t(code - 1))};
        const QString text = QStringLiteral("x") + c + QStringLiteral("b");
        const QStringList others = {
            QStringLiteral("xeb"),
            QStringLiteral("XEB"),
            QStringLiteral("x"),
            QStringLiteral("x") + c,
            QStringLiteral("X") + c + QStringLiteral("B"),
            QStringLiteral("x") + before + QStringLiteral("b"),
            QStringLiteral("x") + c + QStringLiteral("\u20ac"),       // a three-byte character after it
            QStringLiteral("x") + c + QStringLiteral("e\u0301b"),     // a decomposed accent after it
            QStringLiteral("x") + FoldText(c) + QStringLiteral("b"),  // its plain letters
        };
        for (const QString& other : others) {
            compare->bind(1, text);
            compare->bind(2, other);
            ASSERT_TRUE(compare->nextRow());
            const int sql = int(compare->columnInt64(0));
            // Resetting lets the same borrowed statement be bound again for the next pair.
            compare->reset();
            ASSERT_EQ(sql, sign(CompareFolded(text, other)))
                << "U+" << QString::number(code, 16).toStdString() << " against " << other.toStdString();
            ++checked;
        }
    }
    // 1920 code points times 9 others gives 17280 comparisons, proving none was skipped.
    EXPECT_EQ(checked, (0x800 - 0x80) * 9);
}
