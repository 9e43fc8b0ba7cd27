// Contacts exported to CSV, dBase and Paradox and read back by the import library's engine into a fresh
// administration give the same rows.
#include "export/exportwriter.h"

#include "store_fixture.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/engine/table.h"
#include "foundation/messages.h"
#include "foundation/textfile.h"
#include "intake/csvsource.h"
#include "intake/dbfsource.h"
#include "intake/importrun.h"
#include "intake/paradoxsource.h"

#include <gtest/gtest.h>

namespace {

// The columns every test exports and imports; Rows turns C_VAT into a number and C_CHANGED into
// yes or no before comparing.
const QStringList kColumns = {QStringLiteral("Name"), QStringLiteral("COMPANY"), QStringLiteral("Zip"), QStringLiteral("Place"),
                              QStringLiteral("Birthday"), QStringLiteral("C_VAT"), QStringLiteral("C_CHANGED")};

// Three contacts (201 to 203) go into the source store and are exported through dm, which the
// administration opens on that store. The file is then imported into the separate target store,
// and both stores' rows are compared as text.
class ExportRoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every message request gets a default-constructed answer until TearDown clears the hook.
        SetMessageHook([](const MessageRequest&) { return MessageAnswer{}; });
        source.MakeAdministration();
        target.MakeAdministration();
        const QString insert = QStringLiteral(
            "INSERT INTO Adressen (nummer, Name, COMPANY, Zip, Place, Birthday, C_VAT, C_CHANGED, Notes, LISTS) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '0')");
        // The values carry each separator, both quote kinds, a CRLF, a euro sign, NULLs and
        // letters such as Ł that Windows-1252 lacks, so every format's quoting and encoding is
        // exercised.
        source.Exec(insert, {201, QStringLiteral("Smith"), QStringLiteral("Café €uro; \"Best\" 'x'"), QStringLiteral("007"),
                             QStringLiteral("New York"), QStringLiteral("2003-03-05"), 21.0, 1, QStringLiteral("two\r\nlines")});
        source.Exec(insert, {202, QStringLiteral("Łódź"), QVariant(), QStringLiteral("9000"), QStringLiteral("Gent | Oost"),
                             QVariant(), 40.3399, 0, QVariant()});
        source.Exec(insert, {203, QStringLiteral("O'Brien"), QStringLiteral("Nv, \"Kwik\""), QStringLiteral("2000"),
                             QStringLiteral("Antwerpen"), QStringLiteral("1925-05-12"), 6.5, 1, QStringLiteral("a;b")});
        // dm.tabContacts and dm.Database(), used by Fields and Export, are only usable once this
        // administration is open on the source folder.
        administration = std::make_unique<TAdministration>(source.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(administration->Status(), asOpen) << administration->StatusReason().toStdString();
        ASSERT_TRUE(dm.tabContacts->Active() || dm.tabContacts->Open());
        // Imported rows get numbers after the target's highest one, so the single-import tests
        // read them back from here.
        firstNew = target.Scalar(QStringLiteral("SELECT MAX(nummer) FROM Adressen")).toLongLong() + 1;
    }

    void TearDown() override
    {
        // The administration is closed while the hook is still set, so anything it reports on
        // closing is answered too.
        administration.reset();
        SetMessageHook(nullptr);
    }

    // FieldByName is dereferenced, so each name must be a field of the contacts table.
    QList<ExportField> Fields(const QStringList& names)
    {
        QList<ExportField> fields;
        for (const QString& name : names)
            fields.append(ExportFieldOf(*dm.tabContacts->FieldByName(name)));
        return fields;
    }

    void Export(const QStringList& names, const ExportOptions& options, const QString& path)
    {
        ExportSource rows;
        // Only the three rows inserted in SetUp match, and in a fixed order; the row count below
        // checks that.
        rows.sql = QStringLiteral("SELECT * FROM Adressen WHERE nummer >= 201 ORDER BY nummer");
        ExportOutcome outcome;
        QString error;
        ASSERT_TRUE(WriteExport(*dm.Database(), rows, Fields(names), options, path, &outcome, &error)) << error.toStdString();
        ASSERT_EQ(outcome.rows, 3);
    }

    // Imports every source field into the target column its name says (importNames[i] feeds
    // columns[i]).
    void Import(TImportSource& file, const QStringList& columns, const QStringList& importNames)
    {
        ImportPlan plan;
        plan.table = QStringLiteral("Adressen");
        for (int i = 0; i < columns.size(); ++i) {
            // An import name absent from the file gives -1, which fails the assertion and prints
            // the names the file does have.
            const int index = int(file.FieldNames().indexOf(importNames.at(i)));
            ASSERT_GE(index, 0) << importNames.at(i).toStdString() << " in " << file.FieldNames().join(u',').toStdString();
            plan.links.append({columns.at(i), index, -1});
        }
        auto db = target.OpenDatabase();
        // The run writes into a fresh connection to the target store, never into the source.
        TImportRun run(*db, target.folder());
        const ImportOutcome outcome = run.Run(file, plan);
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
        EXPECT_EQ(outcome.imported, 3);
        EXPECT_EQ(outcome.loggedValues, 0);
    }

    // The rows as comparable text: blanks and NULL alike, numbers as numbers, dates in ISO.
    static QList<QStringList> Rows(const StoreFixture& fixture, const QStringList& columns, qint64 from)
    {
        auto db = fixture.OpenDatabase();
        QList<QStringList> rows;
        for (qint64 id = from; id < from + 3; ++id) {
            QStringList row;
            for (const QString& column : columns) {
                const QVariant value = db->Scalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM Adressen WHERE nummer = ?"), {id});
                if (column == u"C_VAT")
                    row.append(QString::number(value.toDouble()));
                else if (column == u"C_CHANGED")
                    row.append(value.toBool() ? QStringLiteral("yes") : QStringLiteral("no"));
                else
                    row.append(value.toString().trimmed());
            }
            rows.append(row);
        }
        return rows;
    }

    QList<QStringList> Expected(const QStringList& columns, bool windows1252) const
    {
        // For Windows-1252 outputs each source value is encoded and decoded once, so characters
        // that code page cannot hold are expected in the same form the file gives back.
        QList<QStringList> rows = Rows(source, columns, 201);
        if (windows1252) {
            for (QStringList& row : rows)
                for (QString& value : row)
                    value = DecodeWindows1252(EncodeWindows1252(value));
        }
        return rows;
    }

    StoreFixture source;
    StoreFixture target;
    Tdm dm;
    std::unique_ptr<TAdministration> administration;
    TestFolder out;
    qint64 firstNew = 0;
};

TEST_F(ExportRoundTripTest, CsvInEachEncodingAndQualifierComesBackTheSame)
{
    struct CsvCase
    {
        int separator;   // index of ";" "," "." "|" "#" ...
        int qualifier;   // '"', '\'', none
        ExportEncoding encoding;
    };
    // Both encodings are paired with each of the three qualifier settings, over separators 0, 1, 3
    // and 4.
    const QList<CsvCase> cases = {{0, 0, ExportEncoding::Windows1252}, {1, 1, ExportEncoding::Windows1252},
                                  {3, 2, ExportEncoding::Windows1252}, {0, 0, ExportEncoding::Utf8},
                                  {1, 1, ExportEncoding::Utf8},        {4, 2, ExportEncoding::Utf8}};
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("separator %1 qualifier %2 utf8 %3")
                         .arg(SeparatorText(c.separator), QString::number(c.qualifier))
                         .arg(c.encoding == ExportEncoding::Utf8)
                         .toStdString());
        ExportOptions options;
        options.separator = c.separator;
        options.qualifier = c.qualifier;
        options.encoding = c.encoding;
        // Each case overwrites the same file.
        const QString path = out.file(QStringLiteral("contacts.csv"));
        ASSERT_NO_FATAL_FAILURE(Export(kColumns, options, path));
        CsvOptions read;
        read.separator = SeparatorText(c.separator).at(0);
        // Without a qualifier, values holding the separator or a quote came in double quotes.
        read.qualifier = c.qualifier == 2 ? QChar(u'"') : QualifierText(c.qualifier).at(0);
        read.headerRow = true;
        TCsvSource file(path, read);
        QString error;
        ASSERT_TRUE(file.Open(&error)) << error.toStdString();
        // Each case adds three rows to the target, so the first new number is taken afresh every
        // time.
        const qint64 from = target.Scalar(QStringLiteral("SELECT MAX(nummer) FROM Adressen")).toLongLong() + 1;
        ASSERT_NO_FATAL_FAILURE(Import(file, kColumns, kColumns));
        EXPECT_EQ(Rows(target, kColumns, from), Expected(kColumns, c.encoding == ExportEncoding::Windows1252));
    }
}

TEST_F(ExportRoundTripTest, DbaseComesBackTheSame)
{
    // dBase and Paradox also carry the Notes memo, which holds the CRLF and the semicolon.
    const QStringList columns = kColumns + QStringList{QStringLiteral("Notes")};
    ExportOptions options;
    options.format = ExportFormat::DBase;
    const QString path = out.file(QStringLiteral("contacts.dbf"));
    ASSERT_NO_FATAL_FAILURE(Export(columns, options, path));
    TDbfSource file(path);
    QString error;
    ASSERT_TRUE(file.Open(&error)) << error.toStdString();
    // The file's field names come from DbaseFieldNames over the same exported fields, and they can
    // differ from the column names.
    ASSERT_NO_FATAL_FAILURE(Import(file, columns, DbaseFieldNames(Fields(columns))));
    // dBase text is compared after the Windows-1252 round trip.
    EXPECT_EQ(Rows(target, columns, firstNew), Expected(columns, true));
}

TEST_F(ExportRoundTripTest, ParadoxWithItsMemoComesBackTheSame)
{
    const QStringList columns = kColumns + QStringList{QStringLiteral("Notes")};
    ExportOptions options;
    options.format = ExportFormat::Paradox;
    const QString path = out.file(QStringLiteral("contacts.db"));
    ASSERT_NO_FATAL_FAILURE(Export(columns, options, path));
    TParadoxSource file(path);
    QString error;
    ASSERT_TRUE(file.Open(&error)) << error.toStdString();
    // Names within Paradox's 25 characters are kept as they are.
    ASSERT_NO_FATAL_FAILURE(Import(file, columns, columns));
    // A memo's line breaks come back as the program's own "\n".
    QList<QStringList> expected = Expected(columns, true);
    // Only Notes, the last column, held a CRLF.
    for (QStringList& row : expected)
        row.last().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(Rows(target, columns, firstNew), expected);
}

} // namespace
