/*
 * Tests the currency rates file through two readers. CurrencyRates is the editable list of rows
 * with code, rate, decimals and date, and it loads and saves the file. CurrencyBook serves the
 * calculations and must see the same codes and rates. The tests cover typed rates and decimals,
 * both line forms, adding, changing and removing rows, saving, leaving an unreadable file
 * untouched, merging downloaded rates and the shipped file.
 */
#include "documents/currencyrates.h"

#include "common/testfolder.h"

#include "documents/currency.h"
#include "foundation/dates.h"
#include "foundation/textfile.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A fixed day, so the dates that Put, Change and Merge write can be compared.
const QDate kToday(2026, 12, 13);

// Flattens the rows into one string, with fields joined by | and rows by a blank, so a whole table
// compares in one assertion.
QString Rows(const CurrencyRates& rates)
{
    QStringList rows;
    for (const CurrencyRate& rate : rates.Rows())
        rows << QStringList{rate.code, rate.rate, rate.decimals, rate.date}.join(QLatin1Char('|'));
    return rows.join(QLatin1Char(' '));
}

TEST(CurrencyRatesTest, TypedRatesAndDecimals)
{
    // A rate is stored with a comma. A dot is accepted and turned into a comma, blanks are
    // trimmed, a trailing separator is dropped and a leading one gets a zero. A second separator,
    // a sign, an exponent or a grouping blank makes the text no rate, and then its stored form is
    // empty.
    const struct
    {
        const char* typed;
        bool isRate;
        const char* stored;
    } cases[] = {
        {"40,3399", true, "40,3399"}, {"1.0823", true, "1,0823"}, {"1936", true, "1936"},
        {" 2,5 ", true, "2,5"},       {"1.", true, "1"},          {",5", true, "0,5"},
        {"0", true, "0"},             {"", false, ""},            {",", false, ""},
        {"1,2,3", false, ""},         {"1.2,3", false, ""},       {"-1", false, ""},
        {"1e3", false, ""},           {"abc", false, ""},         {"1 000", false, ""},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        EXPECT_EQ(IsRateText(typed), c.isRate) << c.typed;
        EXPECT_EQ(StoredRateText(typed), QString::fromLatin1(c.stored)) << c.typed;
    }
    // Decimals must be whole numbers: 10 passes, while 100, a fraction or a sign does not.
    for (const char* decimals : {"0", "2", "10"})
        EXPECT_TRUE(IsDecimalsText(QString::fromLatin1(decimals))) << decimals;
    for (const char* decimals : {"", "2,5", "-1", "100", "x"})
        EXPECT_FALSE(IsDecimalsText(QString::fromLatin1(decimals))) << decimals;
}

TEST(CurrencyRatesTest, AMissingFileHasNoRowsAndKnowsBefAlone)
{
    TestFolder folder;
    const CurrencyRates rates = CurrencyRates::Load(folder.path());
    EXPECT_FALSE(rates.Exists());
    EXPECT_EQ(rates.Count(), 0);
    // Without a file, BEF is the only known code, for CurrencyBook too. An existing empty file
    // knows no code, so this default holds only when the file is absent.
    EXPECT_EQ(rates.KnownCodes(), QStringList{QStringLiteral("BEF")});
    EXPECT_EQ(CurrencyBook(folder.path()).KnownCodes(), QStringList{QStringLiteral("BEF")});

    // An empty file exists: it knows no code at all.
    folder.write("EuroConvert.ini", "");
    EXPECT_TRUE(CurrencyRates::Load(folder.path()).KnownCodes().isEmpty());
}

TEST(CurrencyRatesTest, ReadsBothLineFormsAndLeavesLinesWithoutCodeOut)
{
    TestFolder folder;
    // As the settings dialog writes (four fields), as the rate dialog writes (trailing "|"),
    // with a "." rate, an empty line and one without code; the name's case differs.
    folder.write("euroconvert.INI", "EUR|1|2|01/01/2026\r\n"
                                    "BEF|40,3399|0|\r\n"
                                    "\r\n"
                                    "|5|2|\r\n"
                                    "USD|1.0823|2\n"
                                    " CHF |0,94|2|02/02/2026\r\n");
    // The file is found although its name differs in case. A line without a date gets an empty
    // fourth field, the dot rate is stored with a comma and the blanks around CHF are removed. The
    // empty line and the line without a code are left out, so IndexOf counts only the rows kept.
    const CurrencyRates rates = CurrencyRates::Load(folder.path());
    EXPECT_TRUE(rates.Exists());
    EXPECT_EQ(Rows(rates), QStringLiteral("EUR|1|2|01/01/2026 BEF|40,3399|0| USD|1,0823|2| CHF|0,94|2|02/02/2026"));
    EXPECT_EQ(rates.KnownCodes().join(QLatin1Char(',')), QStringLiteral("EUR,BEF,USD,CHF"));
    EXPECT_EQ(CurrencyBook(folder.path()).KnownCodes(), rates.KnownCodes());
    EXPECT_EQ(rates.IndexOf(QStringLiteral("USD")), 2);
    // IndexOf compares codes exactly, so the lowercase code finds nothing.
    EXPECT_EQ(rates.IndexOf(QStringLiteral("usd")), -1);
}

TEST(CurrencyRatesTest, PutChangeAndRemove)
{
    TestFolder folder;
    // The second line's code is the byte 0x80. The expected rows below show it read as U+20AC.
    folder.write("EuroConvert.ini", "EUR|1|2|\r\n\x80|1|2|\r\nBEF|40,3399|0|\r\nUSD|1,1|2|\r\nGBP|0,85|2|\r\n");
    CurrencyRates rates = CurrencyRates::Load(folder.path());
    const QString today = DateTextOf(kToday);

    // A new code is appended, an existing one replaced in place; rates stored with ",".
    EXPECT_EQ(rates.Put(QStringLiteral("CHF"), QStringLiteral("0.94"), QStringLiteral("2"), kToday), 5);
    EXPECT_EQ(rates.Put(QStringLiteral("USD"), QStringLiteral("1.2"), QStringLiteral("3"), kToday), 3);
    // Change edits a row by index. Rows written by Put, Change or Merge get today's date, while
    // rows loaded without a date keep an empty one.
    rates.Change(2, QStringLiteral("40.34"), QStringLiteral("0"), kToday);
    EXPECT_EQ(Rows(rates), QStringLiteral("EUR|1|2| \u20AC|1|2| BEF|40,34|0|%1 USD|1,2|3|%1 GBP|0,85|2| CHF|0,94|2|%1")
                               .arg(today));

    // Neither euro row nor the main currency may go; rows below move up.
    const struct
    {
        const char* code;
        bool removable;
    } cases[] = {{"EUR", false}, {"\u20AC", false}, {"BEF", false}, {"USD", true}, {"GBP", true}};
    // Removal is judged by index, so each code is looked up first. BEF is passed as the main
    // currency.
    for (const auto& c : cases)
        EXPECT_EQ(rates.CanRemove(rates.IndexOf(QString::fromUtf8(c.code)), QStringLiteral("BEF")), c.removable) << c.code;
    // An index outside 0 to Count() - 1 is never removable.
    EXPECT_FALSE(rates.CanRemove(-1, QStringLiteral("BEF")));
    EXPECT_FALSE(rates.CanRemove(rates.Count(), QStringLiteral("BEF")));
    EXPECT_FALSE(rates.Remove(0, QStringLiteral("BEF")));
    // Row 3 is USD, and GBP and CHF move up behind it.
    EXPECT_TRUE(rates.Remove(3, QStringLiteral("BEF")));
    EXPECT_EQ(rates.KnownCodes().join(QLatin1Char(',')), QStringLiteral("EUR,\u20AC,BEF,GBP,CHF"));
}

TEST(CurrencyRatesTest, SaveWritesFourFieldsAndReadsBack)
{
    TestFolder folder;
    CurrencyRates rates = CurrencyRates::Load(folder.path());
    rates.Put(QStringLiteral("EUR"), QStringLiteral("1"), QStringLiteral("2"), kToday);
    rates.Put(QStringLiteral("\u20AC"), QStringLiteral("1"), QStringLiteral("2"), kToday);
    rates.Put(QStringLiteral("USD"), QStringLiteral("1.0823"), QStringLiteral("2"), kToday);
    ASSERT_TRUE(rates.Save(folder.path()));
    const QString today = DateTextOf(kToday);
    // Save writes every row with four fields, its date and CR LF, and writes the U+20AC code as
    // the byte 0x80. Reloading gives the same rows.
    EXPECT_EQ(folder.read("EuroConvert.ini"), (QStringLiteral("EUR|1|2|%1\r\n").arg(today).toLatin1()
                                               + "\x80|1|2|" + today.toLatin1() + "\r\nUSD|1,0823|2|"
                                               + today.toLatin1() + "\r\n"));
    const CurrencyRates again = CurrencyRates::Load(folder.path());
    EXPECT_EQ(again.Rows(), rates.Rows());
    // The calculation reader sees the same rate.
    EXPECT_DOUBLE_EQ(CurrencyBook(folder.path()).Find(QStringLiteral("USD")).rate, 1.0823);
}

TEST(CurrencyRatesTest, AFileThatCannotBeReadIsNeverRewritten)
{
    TestFolder folder;
    folder.write("EuroConvert.ini", "EUR|1|2|\r\nBEF|40,3399|0|\r\n");
    QFile file(folder.file("EuroConvert.ini"));
    ASSERT_TRUE(file.setPermissions(QFileDevice::WriteOwner));
    // Write-only permission makes the file unreadable. A process that can still open it cannot
    // test this, so the test is skipped.
    if (file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "the file stays readable (running as root)";
    CurrencyRates rates = CurrencyRates::Load(folder.path());
    // Load still sees that the file exists although it could not read it. Save then refuses, so
    // the unread rows are not overwritten.
    EXPECT_TRUE(rates.Exists());
    rates.Put(QStringLiteral("USD"), QStringLiteral("1"), QStringLiteral("2"), kToday);
    EXPECT_FALSE(rates.Save(folder.path()));
    // Read permission is restored before the bytes are read back.
    ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(folder.read("EuroConvert.ini"), QByteArray("EUR|1|2|\r\nBEF|40,3399|0|\r\n"));
}

TEST(CurrencyRatesTest, MergeKeepsOwnDecimalsAndCurrenciesTheDownloadLacks)
{
    TestFolder folder;
    folder.write("EuroConvert.ini", "EUR|1|2|\r\nBEF|40,3399|0|\r\nUSD|1,1|3|01/01/2020\r\nJPY|150|0|\r\n");
    CurrencyRates rates = CurrencyRates::Load(folder.path());
    // USD and JPY keep their own decimals, 3 and 0, and take the new rate and today's date. EUR
    // and BEF, which the download lacks, stay as they were. CHF is appended with 2 decimals
    // because it brought none.
    rates.Merge({{QStringLiteral("USD"), QStringLiteral("1,0823"), QString(), QString()},
                 {QStringLiteral("JPY"), QStringLiteral("163,5"), QStringLiteral("2"), QString()},
                 {QStringLiteral("CHF"), QStringLiteral("0,9401"), QString(), QString()}},
                kToday);
    const QString today = DateTextOf(kToday);
    EXPECT_EQ(Rows(rates), QStringLiteral("EUR|1|2| BEF|40,3399|0| USD|1,0823|3|%1 JPY|163,5|0|%1 CHF|0,9401|2|%1")
                               .arg(today));
}

// The shipped file: the euro and the fixed rates of the currencies it replaced.
TEST(CurrencyRatesTest, TheShippedFileHoldsTheFixedEuroRates)
{
    // Reads the file shipped in the sources.
    const QString resources = QStringLiteral(QUILLON_SOURCE_DIR "/resources/data/");
    const CurrencyRates rates = CurrencyRates::Load(resources);
    ASSERT_TRUE(rates.Exists());
    EXPECT_EQ(rates.At(0).code, QStringLiteral("EUR"));
    const struct
    {
        const char* code;
        double rate;
        int decimals;
    } cases[] = {
        {"EUR", 1.0, 2},      {"BEF", 40.3399, 0},    {"LUF", 40.3399, 0},  {"NLG", 2.20371, 2},
        {"DEM", 1.95583, 2},  {"FRF", 6.55957, 2},    {"ITL", 1936.27, 0},  {"ESP", 166.386, 0},
        {"PTE", 200.482, 0},  {"ATS", 13.7603, 2},    {"IEP", 0.787564, 2}, {"FIM", 5.94573, 2},
        {"GRD", 340.750, 0},  {"SIT", 239.640, 2},    {"CYP", 0.585274, 2}, {"MTL", 0.429300, 2},
        {"SKK", 30.1260, 2},  {"EEK", 15.6466, 2},    {"LVL", 0.702804, 2}, {"LTL", 3.45280, 2},
        {"HRK", 7.53450, 2},
    };
    // The count must equal the table, so the file holds no other currency.
    EXPECT_EQ(rates.Count(), int(std::size(cases)));
    const CurrencyBook book(resources);
    for (const auto& c : cases) {
        const CurrencyRecord record = book.Find(QString::fromLatin1(c.code));
        ASSERT_TRUE(record.found) << c.code;
        EXPECT_DOUBLE_EQ(record.rate, c.rate) << c.code;
        EXPECT_EQ(record.decimals, c.decimals) << c.code;
    }
    // 40.3399 BEF is one euro, which is 2.20371 NLG, so the conversion goes through the euro
    // rates.
    EXPECT_NEAR(book.ConvertAmount(QStringLiteral("BEF"), QStringLiteral("NLG"), 40.3399, nullptr), 2.20371, 1e-9);
}

} // namespace
