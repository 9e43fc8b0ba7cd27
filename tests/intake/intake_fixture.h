/*
 * A test base that creates the administration "Test" in a fresh home folder, sets the main
 * currency to EUR and opens its database. Import writes the CSV text to the temporary folder and
 * reads it with a header row. It turns each link's source names into column indexes and runs
 * TImportRun with the fixture's resolver and chooser, which tests may set first. Scalar and Column
 * read results back from the same connection.
 */
#pragma once

#include "newadmin_fixture.h"

#include "foundation/settingsfile.h"
#include "intake/csvsource.h"
#include "intake/importrun.h"

#include <QSqlQuery>

// A home folder with the administration "Test" (euro as main currency) and helpers to import
// a CSV text into one of its tables.
class IntakeFixture : public HomeFixture
{
protected:
    void SetUp() override
    {
        HomeFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Create(QStringLiteral("Test")));
        WriteSetting(OvraIni(), QStringLiteral("MUNT"), QStringLiteral("EUR"));
        db = Open(QStringLiteral("Test"));
        ASSERT_TRUE(db);
    }
    void TearDown() override
    {
        // The connection is closed before the base fixture's teardown runs.
        db.reset();
        HomeFixture::TearDown();
    }

    QString WriteCsv(const QByteArray& bytes)
    {
        // Every call writes the same in.csv, replacing the previous text.
        const QString file = tmp.path() + QStringLiteral("in.csv");
        tmp.write(QStringLiteral("in.csv"), bytes);
        return file;
    }

    // A link by source field names ("" for none).
    struct Link
    {
        const char* target;
        const char* a;
        const char* b = "";
    };

    ImportOutcome Import(const QByteArray& csv, const QString& table, const QList<Link>& links,
                         const QString& duplicateField = {}, bool notesVariant = false)
    {
        CsvOptions options;
        options.headerRow = true;
        TCsvSource source(WriteCsv(csv), options);
        QString error;
        EXPECT_TRUE(source.Open(&error)) << error.toStdString();
        ImportPlan plan;
        plan.table = table;
        plan.duplicateField = duplicateField;
        plan.notesVariant = notesVariant;
        const QStringList names = source.FieldNames();
        for (const Link& link : links)
            plan.links.append({QString::fromUtf8(link.target), int(names.indexOf(QString::fromUtf8(link.a))),
                               int(names.indexOf(QString::fromUtf8(link.b)))});
        TImportRun run(*db, Folder(QStringLiteral("Test")));
        run.SetDuplicateResolver(resolver);
        run.SetCurrencyChooser(chooser);
        return run.Run(source, plan);
    }

    QVariant Scalar(const QString& sql, const QVariantList& binds = {})
    {
        return db->Scalar(sql, binds);
    }
    QStringList Column(const QString& sql)
    {
        QSqlQuery query(db->sql());
        // A failing query is not reported; it gives an empty list.
        query.exec(sql);
        QStringList values;
        while (query.next())
            values.append(query.value(0).toString());
        return values;
    }

    std::unique_ptr<TDatabase> db;
    // Both are empty unless a test sets them before calling Import.
    DuplicateResolver resolver;
    CurrencyChooser chooser;
};
