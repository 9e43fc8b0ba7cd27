/*
 * Builds sample administrations through the fixture's Create, Open and Folder helpers and checks
 * what the sample filler writes. It checks row counts that follow DemoSampleSize, links between
 * contacts, products, documents and lines, settings counters that continue after the sample, and
 * the same contacts for two administrations of one size. The central helper reopens an
 * administration through TAdministration and Tdm, walks the factuur table and feeds each stored
 * header with its lines to a TFactuur engine. The totals and lines from that engine's PrepareSave
 * must equal the stored ones. Other tests match products against a fixed catalogue of groups and
 * categories, and check that filling an already filled administration is refused.
 */
#include "newadmin_fixture.h"

#include "data/administration.h"
#include "data/dm.h"
#include "data/documentstore_sql.h"
#include "data/sampledata.h"
#include "documents/factuur.h"
#include "documents/paymentreference.h"
#include "foundation/settingsfile.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

// Every count expectation goes through Counts, so a change to DemoSampleSize moves all tests with
// it instead of leaving literal numbers behind.
class SampleDataTest : public HomeFixture
{
protected:
    // Every stored document, loaded as the program loads it, gives back exactly its stored
    // totals and lines when the engine computes them afresh.
    void ExpectDocumentsAgreeWithTheEngine(const QString& name, bool vatInclusive)
    {
        // Declared first so it is destroyed after admin and store, which both receive it.
        Tdm dm;
        TAdministration admin(Folder(name), name, &dm);
        // A status other than asOpen stops the helper at once and prints StatusReason, since every
        // later step reads the opened tables.
        ASSERT_EQ(admin.Status(), asOpen) << admin.StatusReason().toStdString();
        // The caller's expected VAT mode must match the stored administration, because the engine
        // setup below copies the mode from it.
        ASSERT_EQ(admin.VatInclusive(), vatInclusive);
        SqlDocumentStore store(dm);
        FactuurSetup setup = ReadFactuurSetup(OvraIni(), DataFolder());
        // The program-wide invoice setup is read, but its VAT flag is overridden so the engine
        // treats line prices in the same mode the administration reports.
        setup.vatInclusive = admin.VatInclusive();
        QStringList notices;
        // No parent is given; each notice the engine raises is collected instead of shown, and the
        // helper requires none at the end.
        TFactuur engine(nullptr, setup, [&notices](const QString& text) { notices.append(text); });
        const DemoCounts size = Counts();
        // The cursor's record count is checked before the walk, and the documents counted in the
        // walk are checked again at the end.
        ASSERT_EQ(dm.TabFact->RecordCount(), size.documents);
        int documents = 0;
        double sum = 0;
        for (dm.TabFact->First(); !dm.TabFact->Eof(); dm.TabFact->Next()) {
            DocumentHeader header;
            ASSERT_TRUE(store.ReadHeader(&header));
            QList<LineRow> rows;
            ASSERT_TRUE(store.ReadLines(header.F_ID, &rows));
            // Each failure inside this iteration is labelled with the document number.
            SCOPED_TRACE(header.F_FACNR.toStdString());
            ASSERT_FALSE(rows.isEmpty());
            // F_OGM is read from the current record of the factuur cursor, not from the header the
            // store returned.
            const QString reference = dm.TabFact->FieldByName(QStringLiteral("F_OGM"))->AsString();
            // Only types for which HasStructuredReference holds carry the reference built from the
            // document number; any other type must have an empty F_OGM.
            EXPECT_EQ(reference, HasStructuredReference(header.F_TYPE) ? StructuredReference(header.F_FACNR) : QString());
            // The stored header and lines go in, and the save the engine prepares from them must
            // reproduce what is stored.
            engine.LoadLines(header, rows);
            const DocumentSave save = engine.PrepareSave();
            // Totals must match to within the few ulps EXPECT_DOUBLE_EQ allows, while the VAT
            // coefficient gets an absolute tolerance of 1e-12.
            EXPECT_DOUBLE_EQ(save.F_TOTVAL, header.F_TOTVAL);
            EXPECT_DOUBLE_EQ(save.F_TOTEURO, header.F_TOTEURO);
            EXPECT_NEAR(save.F_VATCOEF, header.F_VATCOEF, 1e-12);
            EXPECT_GT(header.F_TOTVAL, 0.0);
            ASSERT_EQ(save.rows.size(), rows.size());
            // FL_ID is reset on both copies, so each line must agree in order and content but not
            // in its id.
            for (qsizetype i = 0; i < rows.size(); ++i) {
                LineRow stored = rows.at(i);
                stored.FL_ID.reset();
                LineRow again = save.rows.at(i);
                again.FL_ID.reset();
                EXPECT_EQ(again, stored) << "line " << i;
            }
            sum += header.F_TOTVAL;
            ++documents;
        }
        EXPECT_EQ(documents, size.documents);
        EXPECT_GT(sum, 0.0);
        // Collected notices are joined one per line into the failure message.
        EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
    }

    // Holds the four counts the tests compare against, copied from DemoSampleSize by Counts.
    struct DemoCounts
    {
        int contacts, products, documents, lines;
    };
    DemoCounts Counts() const
    {
        const SampleSize s = DemoSampleSize();
        return {s.contacts, s.products, s.documents, s.lines};
    }
};

// The plain demo must report VAT-exclusive prices and still agree with the engine document by
// document.
TEST_F(SampleDataTest, DemoDocumentsCarryTheEnginesTotals)
{
    Create(QStringLiteral("Demo"), true);
    ExpectDocumentsAgreeWithTheEngine(QStringLiteral("Demo"), false);
}

TEST_F(SampleDataTest, VatInclusiveDemoDocumentsCarryTheEnginesTotals)
{
    // The request is filled field by field to switch on VAT-inclusive prices together with the
    // sample data.
    NewAdministration request;
    request.name = QStringLiteral("DemoBtwi");
    request.vatInclusive = true;
    request.sampleData = true;
    Create(request);
    ExpectDocumentsAgreeWithTheEngine(QStringLiteral("DemoBtwi"), true);
    // Prices of the lines include VAT in such an administration.
    auto db = Open(QStringLiteral("DemoBtwi"));
    const double gross = db->Scalar(QStringLiteral("SELECT SUM(F_TOTVAL) FROM factuur")).toDouble();
    // Dividing each total by its coefficient gives the net sum; gross must exceed net by more than
    // 4 %, so for a net of 1000 the gross must be above 1040.
    const double net = db->Scalar(QStringLiteral("SELECT SUM(F_TOTVAL / F_VATCOEF) FROM factuur")).toDouble();
    EXPECT_GT(gross, net * 1.04);
}

TEST_F(SampleDataTest, DemoIsSmallBelievableAndConsistent)
{
    Create(QStringLiteral("Demo"), true);
    auto db = Open(QStringLiteral("Demo"));
    ASSERT_TRUE(db);
    const DemoCounts size = Counts();
    // Each entry is a query returning one count and the number it must equal, so adding a rule
    // means adding a row.
    const struct
    {
        const char* sql;
        int expected;
    } checks[] = {
        {"SELECT COUNT(*) FROM Adressen", size.contacts},
        {"SELECT COUNT(*) FROM Products", size.products},
        {"SELECT COUNT(*) FROM factuur", size.documents},
        {"SELECT COUNT(*) FROM faclijn", size.lines},
        // The first contact stays the user's own company.
        {"SELECT COUNT(*) FROM Adressen WHERE nummer = 1", 1},
        // Belgian addresses from the shared postcodes.
        {"SELECT COUNT(*) FROM Adressen a WHERE nummer > 1 AND EXISTS "
         "(SELECT 1 FROM shared.Post p WHERE p.code = a.Zip) AND Place <> '' AND Address <> ''",
         size.contacts - 1},
        {"SELECT COUNT(*) FROM Products WHERE P_SPRICE > 0 AND P_PRICE > 0 AND P_VAT IN (6, 21) AND P_Quantity >= 0 "
         "AND P_NAME <> ''",
         size.products},
        {"SELECT COUNT(*) FROM Products p WHERE EXISTS (SELECT 1 FROM Adressen a WHERE a.nummer = p.P_SUPNR)", size.products},
        {"SELECT COUNT(*) FROM factuur f WHERE EXISTS (SELECT 1 FROM Adressen a WHERE a.nummer = f.F_CID AND a.nummer > 1)",
         size.documents},
        {"SELECT COUNT(*) FROM faclijn l WHERE EXISTS (SELECT 1 FROM Products p WHERE p.P_ID = l.FL_PID) "
         "AND EXISTS (SELECT 1 FROM factuur f WHERE f.F_ID = l.FL_FNR)",
         size.lines},
        {"SELECT COUNT(DISTINCT F_FACNR) FROM factuur", size.documents},
        {"SELECT COUNT(DISTINCT LISTS) FROM Adressen", 1},
    };
    // The SQL text is attached to each failure, so a mismatch names its rule.
    for (const auto& c : checks)
        EXPECT_EQ(db->Scalar(QString::fromLatin1(c.sql)).toInt(), c.expected) << c.sql;
    // The counters go on where the sample stopped.
    const QString ini = Folder(QStringLiteral("Demo")) + QStringLiteral("admin.ini");
    // With, say, 12 documents, factuurID must read 12; the default 0 makes a missing key fail
    // unless the count is also 0.
    EXPECT_EQ(ReadSettingInt(ini, QStringLiteral("AdressenID"), 0), size.contacts);
    EXPECT_EQ(ReadSettingInt(ini, QStringLiteral("factuurID"), 0), size.documents);
    EXPECT_EQ(ReadSettingInt(ini, QStringLiteral("faclijnID"), 0), size.lines);
    // LASTNRF is compared only with the documents of F_TYPE 1, not with all documents.
    EXPECT_EQ(ReadSettingInt(ini, QStringLiteral("LASTNRF"), 0),
              db->Scalar(QStringLiteral("SELECT COUNT(*) FROM factuur WHERE F_TYPE = 1")).toInt());
}

// Two administrations of the same size must hold the same contacts in the same order, and a second
// fill of one must change nothing.
TEST_F(SampleDataTest, SameSizeSameDataAndNeverOverUserData)
{
    Create(QStringLiteral("Een"), true);
    Create(QStringLiteral("Twee"), true);
    // Concatenates name and postcode of every contact in nummer order, so one string comparison
    // covers the whole ordered list.
    const QString names = QStringLiteral("SELECT group_concat(ComName || Zip, ';') FROM (SELECT * FROM Adressen ORDER BY nummer)");
    QString first;
    {
        auto one = Open(QStringLiteral("Een"));
        first = one->Scalar(names).toString();
        // Filling twice would mix two samples (and overwrite a user's products): refused.
        QString error;
        // The refusal must come with an error text, keep the product count at the demo size and
        // keep the contacts exactly as they were.
        EXPECT_FALSE(FillSampleData(*one, Folder(QStringLiteral("Een")), DemoSampleSize(), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(one->Scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toInt(), DemoSampleSize().products);
        EXPECT_EQ(one->Scalar(names).toString(), first);
    }
    auto two = Open(QStringLiteral("Twee"));
    EXPECT_EQ(two->Scalar(names).toString(), first);
}

// Each product sits in the category and group its article belongs to ("Koffiebonen" is no
// sweet): the intended catalogue, group by group.
TEST_F(SampleDataTest, EveryProductSitsInItsOwnGroup)
{
    // Each group names its category and the article stems that a product name in it may start
    // with.
    const struct
    {
        const char* group;
        const char* category;
        QStringList articles;
    } intended[] = {
        {"Papier", "Kantoor", {"Kopieerpapier A4 80 g", "Enveloppen C5", "Notitieblok A5"}},
        {"Schrijfgerei", "Kantoor", {"Balpen", "Markeerstift", "Potlood"}},
        {"Archivering", "Kantoor", {"Ordner 80 mm", "Hangmap", "Archiefdoos"}},
        {"Bureaubenodigdheden", "Kantoor", {"Nietmachine", "Perforator", "Plakband"}},
        {"Kabels", "Elektro", {"Verlengkabel", "Installatiekabel"}},
        {"Verlichting", "Elektro", {"LED-lamp E27", "LED-spot GU10", "Buitenlamp"}},
        {"Schakelmateriaal", "Elektro", {"Stopcontact", "Schakelaar", "Bewegingsmelder"}},
        {"Beveiliging", "Elektro", {"Zekering", "Verliesstroomschakelaar"}},
        {"Handgereedschap", "Gereedschap", {"Schroevendraaier", "Hamer", "Combinatietang", "Beitel"}},
        {"Elektrisch", "Gereedschap", {"Boormachine", "Slijpmachine", "Schroefmachine"}},
        {"Meten", "Gereedschap", {"Rolmaat", "Waterpas", "Laserafstandsmeter"}},
        {"Tuingereedschap", "Tuin", {"Snoeischaar", "Hark", "Kruiwagen", "Bladblazer"}},
        {"Bewatering", "Tuin", {"Tuinslang", "Sproeier", "Regenton"}},
        {"Meubilair", "Tuin", {"Tuinstoel", "Parasol", "Tuintafel"}},
        {"Kranen", "Sanitair", {"Mengkraan", "Douchekop", "Thermostaatkraan"}},
        {"Leidingen", "Sanitair", {"Koperen buis", "Afvoerbuis", "Knelkoppeling"}},
        {"Toebehoren", "Sanitair", {"Sifon", "Wastafel", "Spiegelkast"}},
        {"Koffie en thee", "Voeding", {"Koffiebonen", "Gemalen koffie", "Thee"}},
        {"Dranken", "Voeding", {"Mineraalwater", "Bruiswater", "Sinaasappelsap", "Melk"}},
        {"Snoep", "Voeding", {"Chocolade", "Koekjes", "Pralines"}},
        {"Randapparatuur", "Informatica", {"Muis", "Toetsenbord", "Webcam", "Headset"}},
        {"Opslag", "Informatica", {"USB-stick", "Externe schijf"}},
        {"Netwerk", "Informatica", {"Netwerkkabel", "Switch"}},
        {"Printerbenodigdheden", "Informatica", {"Printerinkt", "Toner"}},
        {"Arbeid", "Diensten", {"Werkuur technicus", "Installatie"}},
        {"Verplaatsing", "Diensten", {"Verplaatsingskosten"}},
        {"Onderhoud", "Diensten", {"Onderhoudscontract", "Onderhoudsbeurt"}},
        {"Advies en opleiding", "Diensten", {"Advies", "Opleiding"}},
        {"Kantoordrukwerk", "Drukwerk", {"Visitekaartjes", "Briefpapier"}},
        {"Promotie", "Drukwerk", {"Flyers A5", "Affiches A2", "Stickers"}},
        {"Verpakking", "Drukwerk", {"Kartonnen doos"}},
        {"Vakliteratuur", "Boeken", {"Handboek boekhouding", "Fiscaal zakboekje", "Woordenboek Nederlands-Frans"}},
        {"Jeugd", "Boeken", {"Prentenboek", "Voorleesboek"}},
        {"Koken", "Boeken", {"Kookboek"}},
        {"Reizen", "Boeken", {QString::fromUtf8("Reisgids België"), "Wegenatlas Benelux"}},
    };
    // A name fits an article when it starts with the article and a space, so "Hamer 500 g" fits
    // Hamer but "Hamerkop" does not.
    auto check = [&](TDatabase& db, int expected) {
        QSqlQuery q(db.sql());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT P_NAME, P_GROUPBY, P_CATEGORY FROM Products")));
        int products = 0;
        while (q.next()) {
            ++products;
            const QString name = q.value(0).toString();
            const QString group = q.value(1).toString();
            SCOPED_TRACE(name.toStdString() + " in " + group.toStdString());
            // Groups compare exactly, case included, against the UTF-8 group names of the table.
            const auto* entry = std::find_if(std::begin(intended), std::end(intended),
                                             [&](const auto& e) { return group == QString::fromUtf8(e.group); });
            // This fatal assertion returns from the lambda only, dropping the rest of the rows of
            // that call while the test goes on.
            ASSERT_NE(entry, std::end(intended)) << "unknown group";
            EXPECT_EQ(q.value(2).toString(), QString::fromUtf8(entry->category));
            EXPECT_TRUE(std::any_of(entry->articles.begin(), entry->articles.end(),
                                    [&](const QString& article) { return name.startsWith(article + QLatin1Char(' ')); }))
                << "not an article of its group";
        }
        // The row count is checked after the loop, so an empty Products table fails here rather
        // than passing silently.
        EXPECT_EQ(products, expected);
    };
    // The demo itself, and a catalogue large enough to hold every article.
    Create(QStringLiteral("Demo"), true);
    check(*Open(QStringLiteral("Demo")), DemoSampleSize().products);
    Create(QStringLiteral("Groot"));
    auto db = Open(QStringLiteral("Groot"));
    // The large size is filled into a second administration, and the distinct-group count must
    // equal the 35 entries of the table.
    const SampleSize large{10, 2000, 1, 1, 3};
    QString error;
    ASSERT_TRUE(FillSampleData(*db, Folder(QStringLiteral("Groot")), large, &error)) << error.toStdString();
    check(*db, large.products);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(DISTINCT P_GROUPBY) FROM Products")).toInt(), int(std::size(intended)));
}
