/*
 * Checks that DataSetRowSource exposes an open engine query to the report layout. A temporary
 * SQLite file gets an Adressen table with three rows, and a TQuery selects them sorted. The
 * source's row count and column lookup are checked first. LayoutReport then walks the rows through
 * a detail band and a summary band, and the laid-out page texts must follow the query's order.
 */
#include "reports/datasetrowsource.h"
#include "reports/reportlayout.h"

#include "reportfixtures.h"

#include "common/testfolder.h"
#include "data/engine/connection.h"
#include "data/engine/query.h"

#include "foundation/numbers.h"

#include <gtest/gtest.h>

TEST(DataSetRowSource, ReportPrintsTheRowsOfAnEngineQueryInItsOrder)
{
    TestFolder folder;
    QString error;
    std::unique_ptr<TDatabase> db = TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")), {}, &error);
    ASSERT_TRUE(db) << qPrintable(error);
    ASSERT_TRUE(db->Exec(QStringLiteral("CREATE TABLE Adressen (nummer INTEGER PRIMARY KEY, "
                                        "ComName CHAR(60), Place CHAR(40), Saldo FLOAT)")));
    // The second row has a null Saldo, so the detail band prints '-' for it and SUM leaves it out.
    const QVariantList rows[] = {
        {1, QStringLiteral("Janssens"), QStringLiteral("Gent"), 10.5},
        {2, QStringLiteral("Peeters"), QStringLiteral("Brugge"), QVariant()},
        {3, QStringLiteral("Aerts"), QStringLiteral("Gent"), 4.0},
    };
    for (const QVariantList& row : rows)
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen VALUES (?, ?, ?, ?)"), row));
    TQuery query;
    query.SetDatabase(db.get());
    // Sorting on Place, then ComName, puts the Brugge row first and then the two Gent rows
    // alphabetically; the expected texts use that order.
    query.SetSql(QStringLiteral("SELECT * FROM Adressen ORDER BY Place, ComName"));
    ASSERT_TRUE(query.Open()) << qPrintable(query.LastError());

    DataSetRowSource source(&query);
    EXPECT_EQ(source.rowCount(), 3);
    // Column lookup ignores case, so 'comname' finds ComName at index 1; an unknown name gives -1.
    EXPECT_EQ(source.columnIndex(QStringLiteral("comname")), 1);
    EXPECT_EQ(source.columnIndex(QStringLiteral("Onbekend")), -1);

    ReportTemplate report = PlainReport(1000);
    report.bands.append(MakeBand(BandKind::Detail, 20,
        {MakeElement(ElementKind::Expression,
                     QStringLiteral("ComName + ' ' + IF(ISNULL(Saldo), '-', FORMATFLOAT('0.00', Saldo))"),
                     {0, 0, 200, 16})}));
    report.bands.append(MakeBand(BandKind::Summary, 20,
        {MakeElement(ElementKind::Expression, QStringLiteral("FORMATFLOAT('0.00', SUM(Saldo))"),
                     {0, 0, 200, 16})}));
    ExpressionContext context;
    context.data = &source;
    const ReportDocument document = LayoutReport(std::make_shared<const ReportTemplate>(report), context, {});
    ASSERT_EQ(document.pages.size(), 1);
    QStringList texts;
    for (const LaidItem& item : document.pages[0].items)
        texts.append(item.text);
    const auto money = [](const char* text) { return QString::fromLatin1(text).replace(u'.', DecimalSeparator()); };
    // The summary is 10.5 + 4.0 = 14.50. Each amount's point is swapped for the locale's decimal
    // separator before comparing.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Peeters -"), QStringLiteral("Aerts ") + money("4.00"),
                                  QStringLiteral("Janssens ") + money("10.50"), money("14.50")}));
}
