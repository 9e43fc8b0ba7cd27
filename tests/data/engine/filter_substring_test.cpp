/*
 * Tests SUBSTRING filters on Place, where positions count from 1 and keywords may be in lower
 * case, and four malformed forms that SetFilter must refuse.
 */
#include "enginefixture.h"

#include "data/engine/engine_filter.h"

// A part of a column, as a membership string is read: "SUBSTRING(col FROM p FOR n)" with its
// positions bound.
TEST_F(EngineTest, FilterOnAPartOfAColumn)
{
    AddContact(1, QStringLiteral("Aerts"), QStringLiteral("0101"));
    AddContact(2, QStringLiteral("Bosmans"), QStringLiteral("01"));
    AddContact(3, QStringLiteral("Claes"), QStringLiteral("0001"));
    AddContact(4, QStringLiteral("Dewael"));
    auto table = OpenContacts();
    // Filtering is on before any filter is set, so each SetFilter below takes effect at once.
    ASSERT_TRUE(table->SetFiltered(true));
    struct Case { const char* filter; const char* names; };
    // Place values are "0101", "01", "0001" and NULL. Taking position 2 gives '1', '1' and '0', so
    // only Aerts and Bosmans match the first case. Reading past the end, at position 9, matches
    // all four names, Dewael's NULL included.
    const Case cases[] = {
        {"SUBSTRING(Place FROM 2 FOR 1) = '1'", "Aerts,Bosmans"},
        {"SUBSTRING(Place FROM 4 FOR 1) = '1'", "Aerts,Claes"},
        {"substring(Place from 3 for 2) = '01'", "Aerts,Claes"},
        {"SUBSTRING(Place FROM 9 FOR 1) = ''", "Aerts,Bosmans,Claes,Dewael"},
        {"NOT SUBSTRING(Place FROM 2 FOR 1) = '1' AND nummer > 1", "Claes"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(table->SetFilter(QString::fromUtf8(c.filter))) << c.filter << table->LastError().toStdString();
        EXPECT_EQ(Names(*table).join(QLatin1Char(',')).toStdString(), c.names) << c.filter;
    }
    // Refused in turn: position 0, a missing FOR, an unknown column, and a literal in place of a
    // column.
    for (const char* bad : {"SUBSTRING(Place FROM 0 FOR 1) = '1'", "SUBSTRING(Place FROM 1) = '1'",
                            "SUBSTRING(Nope FROM 1 FOR 1) = '1'", "SUBSTRING('x' FROM 1 FOR 1) = 'x'"})
        EXPECT_FALSE(table->SetFilter(QString::fromUtf8(bad))) << bad;
}
