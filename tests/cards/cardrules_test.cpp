/*
 * Checks the rules behind card fields: a key-by-key calculator, decimal cutting, the web and
 * telephone buttons, external pictures, euro twin fields, list completion and postcode lookup.
 * Most tests run a table of cases through one free function and compare its output. The fixtures
 * build what a rule reads on disk or in SQLite inside a throwaway TestFolder, so every test starts
 * from known data.
 */
#include "cards/calculator.h"
#include "cards/eurotwin.h"
#include "cards/externalpicture.h"
#include "cards/fieldbuttonrules.h"
#include "cards/listfield.h"
#include "cards/placelookup.h"
#include "data/engine/connection.h"
#include "data/postcodes.h"
#include "documents/currency.h"
#include "foundation/numbers.h"
#include "foundation/textfile.h"

#include "common/testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

namespace {

// The display in the locale's separator, written with "." here.
QString Shown(const TCalculator& calculator)
{
    // Swapping DecimalSeparator() for "." lets the expected strings stay the same under any
    // locale.
    return calculator.Display().replace(DecimalSeparator(), QLatin1Char('.'));
}

} // namespace

TEST(Calculator, ChainsLeftToRightAndRefusesDivisionByZero)
{
    // start seeds the calculator through Start, decimals is the field's precision, and error
    // records whether HasError was true after any key, not just the last.
    struct Case
    {
        const char* start;
        int decimals;
        const char* keys;   // one key per character
        const char* shown;
        bool error;
    };
    // The first case shows strict left-to-right chaining: 2+3 gives 5, then 5*4 gives 20, where
    // operator precedence would give 14.
    const Case cases[] = {
        {"", 2, "2+3*4=", "20", false},          // left to right, no precedence
        {"10", 2, "-4/3=", "2", false},
        {"7", 2, "/2=", "3.5", false},
        {"1", 2, "/3=", "0.33", false},           // cut after two decimals, not rounded
        {"2", 2, "/3=", "0.66", false},
        {"2", 0, "/3=", "0", false},              // integer field: nothing from the separator on
        {"12,5", 2, "+1=", "13.5", false},        // an edit's comma reads as the separator
        {"", 2, "12<3=", "13", false},            // "<" takes back the 2
        {"", 2, "1.5.5+1=", "2.55", false},       // a second separator is ignored
        {"8", 2, "/0=", "8", true},               // division by zero: the running value stays
        {"8", 2, "/0+1=", "9", true},             // the division is dropped, the next one counts
        {"5", 2, "+2-", "7", false},              // an operator shows the running total
        {"5", 2, "+-3=", "2", false},             // the last operator counts
        {"abc", 2, "+1=", "1", false},            // no number starts at 0
    };
    for (const Case& c : cases) {
        // A new calculator for each case keeps the running value and error from leaking into the
        // next case.
        TCalculator calculator(c.decimals);
        calculator.Start(QString::fromUtf8(c.start));
        bool error = false;
        // Each character is pressed as a separate one-character key, and every key in the table
        // must be accepted.
        for (const char key : std::string(c.keys)) {
            ASSERT_TRUE(calculator.Press(QString(QLatin1Char(key))));
            // The error is OR-ed over all presses because a later key can clear it, as in "/0+1=".
            error = error || calculator.HasError();
        }
        EXPECT_EQ(Shown(calculator), QString::fromUtf8(c.shown)) << c.start << " " << c.keys;
        EXPECT_EQ(error, c.error) << c.start << " " << c.keys;
    }
}

TEST(Calculator, DivisionByZeroKeepsWorking)
{
    // After a refused division, the next operation still starts from the kept value 9, so 9+1
    // gives 10 and the error is gone. An unknown key such as "x" is rejected by Press returning
    // false.
    TCalculator calculator(2);
    calculator.Start(QStringLiteral("9"));
    for (const char* key : {"/", "0", "="})
        calculator.Press(QString::fromLatin1(key));
    EXPECT_TRUE(calculator.HasError());
    EXPECT_FALSE(calculator.Error().isEmpty());
    for (const char* key : {"+", "1", "="})
        calculator.Press(QString::fromLatin1(key));
    EXPECT_FALSE(calculator.HasError());
    EXPECT_EQ(Shown(calculator), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(calculator.Value(), 10.0);
    EXPECT_FALSE(calculator.Press(QStringLiteral("x")));
}

TEST(CutDecimals, DropsAfterTheFirstSeparator)
{
    // Either "," or "." counts as the separator. The digits after it are cut, never rounded, and
    // short or integer text is returned unchanged without padding.
    EXPECT_EQ(CutDecimals(QStringLiteral("3,14159"), 2), QStringLiteral("3,14"));
    EXPECT_EQ(CutDecimals(QStringLiteral("3.14159"), 0), QStringLiteral("3"));
    EXPECT_EQ(CutDecimals(QStringLiteral("42"), 2), QStringLiteral("42"));
    EXPECT_EQ(CutDecimals(QStringLiteral("1,5"), 2), QStringLiteral("1,5"));
}

TEST(FieldButtonRules, WebAddressesOpenOnlyOverHttp)
{
    // url is the expected QUrl text; an invalid result is compared as an empty string.
    struct Case
    {
        const char* text;
        const char* url;   // empty: refused
    };
    const Case cases[] = {
        {"www.x.be", "http://www.x.be"},
        {"  www.x.be/shop?a=1 ", "http://www.x.be/shop?a=1"},
        {"http://example.org", "http://example.org"},
        {"HTTPS://example.org/a", "https://example.org/a"},
        {"www.x.be:8080/shop", "http://www.x.be:8080/shop"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"mailto:a@b.be", ""},
        {"ftp://x.be", ""},
        {"smb://server/share", ""},
        {"", ""},
        {"   ", ""},
        {"www x.be", ""},
        {"http://", ""},
    };
    for (const Case& c : cases) {
        const QUrl url = WebAddressUrl(QString::fromUtf8(c.text));
        EXPECT_EQ(url.isValid() ? url.toString() : QString(), QString::fromUtf8(c.url)) << c.text;
    }
}

TEST(FieldButtonRules, TelephoneNumbersBecomeTelAddresses)
{
    // Only digits and a leading "+" survive, so "03/123.45.67" becomes "tel:031234567". Text with
    // no digits gives an invalid URL.
    EXPECT_EQ(TelephoneUrl(QStringLiteral("03/123.45.67")).toString(), QStringLiteral("tel:031234567"));
    EXPECT_EQ(TelephoneUrl(QStringLiteral("+32 3 123 45 67")).toString(), QStringLiteral("tel:+3231234567"));
    EXPECT_FALSE(TelephoneUrl(QStringLiteral("   ")).isValid());
    EXPECT_FALSE(TelephoneUrl(QStringLiteral("geen")).isValid());
    // At most 80 characters are passed.
    EXPECT_EQ(TelephoneUrl(QString(100, QLatin1Char('1'))).toString(), QStringLiteral("tel:") + QString(80, QLatin1Char('1')));
    // Per these expectations, 101 and 109 need text and 110 does not.
    EXPECT_TRUE(ButtonNeedsText(101));
    EXPECT_TRUE(ButtonNeedsText(109));
    EXPECT_FALSE(ButtonNeedsText(110));
}

TEST(ExternalPicture, ResolvesInTheImagesFolderThenAsGivenThenAsBitmap)
{
    TestFolder folder;
    // The admin folder ends in "/" because the expected paths are built by plain concatenation.
    const QString admin = folder.path() + QStringLiteral("Demo/");
    QDir().mkpath(admin + QStringLiteral("images"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(admin + QStringLiteral("images/a.jpg")));
    ASSERT_TRUE(picture.save(admin + QStringLiteral("images/b.bmp")));
    ASSERT_TRUE(picture.save(folder.path() + QStringLiteral("elsewhere.png")));

    // A relative name is looked up under the admin folder's "images", and an absolute path is used
    // as given. A name without an extension is tried as ".bmp". A missing file, an empty name or a
    // folder gives an empty string.
    EXPECT_EQ(ResolveExternalPicture(admin, QStringLiteral("a.jpg")), admin + QStringLiteral("images/a.jpg"));
    EXPECT_EQ(ResolveExternalPicture(admin, folder.path() + QStringLiteral("elsewhere.png")),
              folder.path() + QStringLiteral("elsewhere.png"));
    // Without extension, only the ".bmp" file exists.
    EXPECT_EQ(ResolveExternalPicture(admin, QStringLiteral("b")), admin + QStringLiteral("images/b.bmp"));
    EXPECT_TRUE(ResolveExternalPicture(admin, QStringLiteral("missing.jpg")).isEmpty());
    EXPECT_TRUE(ResolveExternalPicture(admin, QString()).isEmpty());
    // A folder is no picture.
    EXPECT_TRUE(ResolveExternalPicture(admin, QStringLiteral("images")).isEmpty());
}

class EuroTwins : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each line is a currency code followed by "|"-separated fields. The second field is the
        // rate against EUR, so XXX, with rate 0, has no usable rate.
        ASSERT_TRUE(SaveTextLines(folder.file(QStringLiteral("EuroConvert.ini")),
                                  {QStringLiteral("EUR|1|2|"), QStringLiteral("BEF|40,3399|0|"),
                                   QStringLiteral("XXX|0|2|")}));
    }
    TestFolder folder;
};

TEST_F(EuroTwins, ConvertBothWaysAndZeroSetsZero)
{
    QStringList warnings;
    const CurrencyBook book(folder.path(), [&warnings](const QString& text) { warnings << text; });
    // Kind 122 appends "E" to get the twin field, and kind 123 strips it. Any other kind has no
    // twin.
    EXPECT_EQ(EuroTwinField(QStringLiteral("P_PRICE"), 122), QStringLiteral("P_PRICEE"));
    EXPECT_EQ(EuroTwinField(QStringLiteral("P_PRICEE"), 123), QStringLiteral("P_PRICE"));
    EXPECT_TRUE(EuroTwinField(QStringLiteral("P_PRICE"), 2).isEmpty());

    // Kind 122 divides by the rate (403.399 / 40.3399 = 10), and kind 123 multiplies (10 × 40.3399
    // = 403.399). The comma in "403,399" is read as the decimal separator.
    EXPECT_NEAR(EuroTwinValue(book, QStringLiteral("BEF"), 122, QStringLiteral("403,399")).toDouble(), 10.0, 1e-9);
    EXPECT_NEAR(EuroTwinValue(book, QStringLiteral("BEF"), 123, QStringLiteral("10")).toDouble(), 403.399, 1e-9);
    // Zero, "0,00" and blank input all give a valid 0 in both directions, so clearing a field also
    // clears its twin.
    for (int kind : {122, 123}) {
        for (const char* zero : {"0", "0,00", "", "  "}) {
            const QVariant value = EuroTwinValue(book, QStringLiteral("BEF"), kind, QString::fromLatin1(zero));
            ASSERT_TRUE(value.isValid()) << kind << zero;
            EXPECT_EQ(value.toDouble(), 0.0) << kind << zero;
        }
    }
    // No usable rate or no number: the twin is cleared, nobody is asked on every key.
    EXPECT_FALSE(EuroTwinValue(book, QStringLiteral("XXX"), 122, QStringLiteral("5")).isValid());
    EXPECT_FALSE(EuroTwinValue(book, QStringLiteral("USD"), 122, QStringLiteral("5")).isValid());
    EXPECT_FALSE(EuroTwinValue(book, QStringLiteral("BEF"), 122, QStringLiteral("5x")).isValid());
    // The callback collects the book's warnings. None is expected for this file, even with the
    // unusable XXX line.
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(EuroTwins, CurrencyListAlwaysOffersTheEuro)
{
    // EUR comes first, then the file's codes in file order. Even with no file, EUR and BEF are
    // still offered.
    EXPECT_EQ(CurrencyChoices(CurrencyBook(folder.path())),
              (QStringList{QStringLiteral("EUR"), QStringLiteral("BEF"), QStringLiteral("XXX")}));
    TestFolder empty;
    EXPECT_EQ(CurrencyChoices(CurrencyBook(empty.path())), (QStringList{QStringLiteral("EUR"), QStringLiteral("BEF")}));
}

TEST(ListField, CompletesWithTheFirstEntryInListOrder)
{
    const QStringList entries = {QStringLiteral("Klant"), QStringLiteral("KLEUTER"), QStringLiteral("leverancier"),
                                 QStringLiteral("l'Ecole")};
    // Matching is a case-insensitive prefix test, and the first entry in list order wins. The
    // third argument picks the casing of the result: 0 as stored, 1 with only the first letter
    // capitalised ("Kleuter"), 2 lower case and 3 upper case.
    EXPECT_EQ(CompleteFromList(entries, QStringLiteral("kl"), 0), QStringLiteral("Klant"));
    EXPECT_EQ(CompleteFromList(entries, QStringLiteral("kle"), 0), QStringLiteral("KLEUTER"));
    EXPECT_EQ(CompleteFromList(entries, QStringLiteral("kle"), 1), QStringLiteral("Kleuter"));
    EXPECT_EQ(CompleteFromList(entries, QStringLiteral("LEV"), 3), QStringLiteral("LEVERANCIER"));
    EXPECT_EQ(CompleteFromList(entries, QStringLiteral("K"), 2), QStringLiteral("klant"));
    EXPECT_EQ(CompleteFromList(entries, QStringLiteral("l'"), 0), QStringLiteral("l'Ecole"));
    EXPECT_TRUE(CompleteFromList(entries, QStringLiteral("x"), 0).isEmpty());
    EXPECT_TRUE(CompleteFromList(entries, QString(), 0).isEmpty());

    TestFolder folder;
    // A missing file yields an empty list, and blank lines are dropped when the file is read.
    EXPECT_TRUE(ListFieldEntries(folder.file(QStringLiteral("REGIO.fld"))).isEmpty());
    ASSERT_TRUE(SaveTextLines(folder.file(QStringLiteral("REGIO.fld")), {QStringLiteral("Noord"), QString(), QStringLiteral("Zuid")}));
    EXPECT_EQ(ListFieldEntries(folder.file(QStringLiteral("REGIO.fld"))), (QStringList{QStringLiteral("Noord"), QStringLiteral("Zuid")}));
}

class PlaceLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // The second file is attached as "shared", which is where the Post table is created.
        db = TDatabase::Open(folder.file(QStringLiteral("admin.sqlite")), folder.file(QStringLiteral("shared.sqlite")), &error);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->Exec(QStringLiteral("CREATE TABLE shared.Post (code CHAR(9), gemeente CHAR(40))")));
        // ANTWERPEN gets three codes, and code 1000 gets two places, to exercise both many-to-one
        // directions. LIÈGE carries an accent for the accent-blind match.
        for (const auto& [code, place] : {std::pair{"2000", "ANTWERPEN"}, {"2018", "ANTWERPEN"}, {"2020", "ANTWERPEN"},
                                          {"9000", "GENT"}, {"4000", "LIÈGE"}, {"1000", "BRUSSEL"}, {"1000", "BRUXELLES"}})
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO shared.Post VALUES (?, ?)"),
                                 {QString::fromUtf8(code), QString::fromUtf8(place)}));
    }
    TestFolder folder;
    std::unique_ptr<TDatabase> db;
};

TEST_F(PlaceLookup, KeepsAZipThatIsAlreadyOneOfThePlace)
{
    const QSqlDatabase sql = db->sql();
    // An empty result means the typed zip is kept: 2018 and a padded " 2020 " already belong to
    // Antwerpen. For 9000 or no zip, Antwerpen's code 2000 is proposed. "liege" finds LIÈGE, so
    // place matching ignores both case and accents.
    EXPECT_TRUE(ZipForTypedPlace(sql, QStringLiteral("Antwerpen"), QStringLiteral("2018")).isEmpty());
    EXPECT_TRUE(ZipForTypedPlace(sql, QStringLiteral("ANTWERPEN"), QStringLiteral(" 2020 ")).isEmpty());
    EXPECT_EQ(ZipForTypedPlace(sql, QStringLiteral("antwerpen"), QStringLiteral("9000")), QStringLiteral("2000"));
    EXPECT_EQ(ZipForTypedPlace(sql, QStringLiteral("Antwerpen"), QString()), QStringLiteral("2000"));
    EXPECT_EQ(ZipForTypedPlace(sql, QStringLiteral("liege"), QString()), QStringLiteral("4000"));
    // A blank, 3 characters or an unknown place: Zip stays.
    EXPECT_TRUE(ZipForTypedPlace(sql, QStringLiteral("Sint Niklaas"), QString()).isEmpty());
    EXPECT_TRUE(ZipForTypedPlace(sql, QStringLiteral("Ant"), QString()).isEmpty());
    EXPECT_TRUE(ZipForTypedPlace(sql, QStringLiteral("Atlantis"), QString()).isEmpty());
    EXPECT_EQ(PostcodeOfPlace(sql, QStringLiteral("Antwerpen")), QStringLiteral("2000"));
    // All places sharing a code are returned, here in the order they were inserted.
    EXPECT_EQ(PlacesOfPostcode(sql, QStringLiteral("1000")), (QStringList{QStringLiteral("BRUSSEL"), QStringLiteral("BRUXELLES")}));
}
