/*
 * Tests the TSqlCondition builders StartsWithText, ContainsText and EqualsText, and the TextOrder
 * expression. Each condition's SQL runs with its bound values against thirteen names chosen around
 * accents, case, LIKE wildcards, quotes and a backslash, plus one row with no name. Found borrows
 * a cached statement, binds the values, and returns the matching names joined by commas, in
 * TextOrder and then nummer order.
 */
#include <gtest/gtest.h>

#include "data/engine/sqlcondition.h"
#include "data/engine/engine_statement.h"
#include "enginefixture.h"

namespace {

class SqlConditionTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        const char* names[] = {"Liège", "Liege-Centre", "LIÈGE", "Élodie", "elodie", "Emile", "100% Bio", "100 Bio",
                               "a_b",   "axb",          "O'Brien", "Obrien", "back\\slash"};
        qint64 id = 0;
        for (const char* name : names)
            AddContact(++id, QString::fromUtf8(name));
        // No test expects this row, not even a condition with nothing typed, as kEveryName leaves
        // it out.
        Exec("INSERT INTO Adressen (nummer) VALUES (?)", {++id});   // no name at all
    }

    // The names the condition finds, in the text order of the column.
    QString Found(const TSqlCondition& condition)
    {
        // condition.sql goes into the WHERE clause and its values are bound separately, so typed
        // text never becomes SQL.
        TStatementCache::Lease st = db->statements().Borrow(
            QStringLiteral("SELECT ComName FROM Adressen WHERE ") + condition.sql + QStringLiteral(" ORDER BY ")
            + TextOrder(QStringLiteral("ComName")) + QStringLiteral(", nummer"));
        EXPECT_TRUE(st.ok()) << st.error().toStdString();
        if (!st.ok())
            return {};
        st->bindAll(condition.values);
        QStringList names;
        while (st->nextRow())
            names << st->column(0).toString();
        // Checks that the row loop ended without an error rather than stopping early.
        EXPECT_FALSE(st->failed()) << st->error().toStdString();
        return names.join(QLatin1Char(','));
    }
};

// All thirteen names in text order. Equal texts fall back to nummer, which puts Liège (1) before
// LIÈGE (3) and Élodie (4) before elodie (5).
const QString kEveryName =
    QStringLiteral("100 Bio,100% Bio,a_b,axb,back\\slash,Élodie,elodie,Emile,Liège,LIÈGE,Liege-Centre,O'Brien,Obrien");

} // namespace

TEST_F(SqlConditionTest, TextConditionsIgnoreAccentsAndCaseAndTakeTypedTextLiterally)
{
    struct Case
    {
        const char* what;
        TSqlCondition condition;
        QString expected;
    };
    const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
    const QString name = QStringLiteral("ComName");
    const Case cases[] = {
        {"starts, accent typed", StartsWithText(name, text("liège")), text("Liège,LIÈGE,Liege-Centre")},
        {"starts, capitals without accent", StartsWithText(name, text("LIEGE")), text("Liège,LIÈGE,Liege-Centre")},
        {"starts, accent stored", StartsWithText(name, text("elo")), text("Élodie,elodie")},
        {"starts, % is a character", StartsWithText(name, text("100%")), text("100% Bio")},
        {"starts, _ is a character", StartsWithText(name, text("a_")), text("a_b")},
        {"starts, quote", StartsWithText(name, text("o'b")), text("O'Brien")},
        {"starts, nothing typed", StartsWithText(name, QString()), kEveryName},
        {"starts, no match", StartsWithText(name, text("zz")), QString()},
        {"contains, accent", ContainsText(name, text("ÈG")), text("Liège,LIÈGE,Liege-Centre")},
        {"contains, % is a character", ContainsText(name, text("0%")), text("100% Bio")},
        {"contains, _ is a character", ContainsText(name, text("_")), text("a_b")},
        {"contains, escape character", ContainsText(name, text("\\")), text("back\\slash")},
        {"contains, quote", ContainsText(name, text("'b")), text("O'Brien")},
        {"contains, nothing typed", ContainsText(name, QString()), kEveryName},
        {"equals", EqualsText(name, text("ELODIE")), text("Élodie,elodie")},
        {"equals, not a prefix", EqualsText(name, text("liege")), text("Liège,LIÈGE")},
        {"qualified column", StartsWithText(QStringLiteral("Adressen.ComName"), text("emi")), text("Emile")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(c.condition), c.expected) << c.what;
}

TEST_F(SqlConditionTest, TextOrderSortsAccentsWithTheirLetter)
{
    // A condition with no values shows TextOrder alone: every named row, with accents sorted among
    // their plain letters.
    EXPECT_EQ(Found({QStringLiteral("ComName IS NOT NULL"), {}}), kEveryName);
}
