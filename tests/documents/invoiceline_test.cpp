/*
 * Checks the two pure helpers used for invoice lines: InvoiceLineRecord turns typed values into
 * the fourteen fields of a LineRecord, and Measure multiplies the dimensions that are not zero
 * into a quantity with caption and description. Expected texts pass through Dec, so the results
 * hold under any locale's decimal separator.
 */
#include "documents/invoiceline.h"

#include "foundation/numbers.h"

#include <gtest/gtest.h>

namespace {

QString Dec(const char* text)
{
    // Swaps '.' for the current DecimalSeparator, which is how the helpers format numbers.
    return QString::fromUtf8(text).replace(QLatin1Char('.'), DecimalSeparator());
}

TEST(InvoiceLine, TheRecordFromTheTypedValues)
{
    struct Case
    {
        const char* name;
        InvoiceLineInput input;
        double rate;
        bool appendDate;
        // Expected text for each field, in order; field n is fields[n - 1].
        QStringList fields;   // 1 .. 14
    };
    InvoiceLineInput euro;
    euro.quantity = QStringLiteral("2");
    euro.description = QStringLiteral("Lamp");
    euro.price = 10.0;
    euro.vat = QStringLiteral("21");
    euro.productId = 801;
    euro.lineId = QStringLiteral("7");
    InvoiceLineInput inclusive = euro;
    // A VAT-inclusive price of 12.1 at 21 % gives the same net 10.00 as the euro case; the empty
    // quantity becomes 1.00.
    inclusive.vatInclusive = true;
    inclusive.price = 12.1;
    inclusive.quantity.clear();
    InvoiceLineInput dollars = euro;
    dollars.priceInEuro = false;
    // 20 in the document currency at 2 per euro is 10 euro; field 9 is 20 × 1.21 = 24.20 and field
    // 10 its euro value 12.1000.
    dollars.price = 20.0;
    InvoiceLineInput blank = euro;
    blank.blank = true;
    const QDate today(2026, 12, 13);
    const Case cases[] = {
        {"euro", euro, 1.0, false,
         {"2", "Lamp", Dec("10.00"), Dec("10.0000"), "21", Dec("0.00"), Dec("1.00"), "1", Dec("12.10"), Dec("12.1000"),
          "801", "7", Dec("10.0000"), Dec("0.00")}},
        {"VAT-inclusive, no quantity", inclusive, 1.0, false,
         {Dec("1.00"), "Lamp", Dec("10.00"), Dec("10.0000"), "21", Dec("0.00"), Dec("1.00"), "1", Dec("12.10"),
          Dec("12.1000"), "801", "7", Dec("10.0000"), Dec("0.00")}},
        {"document currency at 2 per euro", dollars, 2.0, true,
         {"2", "Lamp(13/12/2026)", Dec("20.00"), Dec("10.0000"), "21", Dec("0.00"), Dec("1.00"), "1", Dec("24.20"),
          Dec("12.1000"), "801", "7", Dec("20.0000"), Dec("0.00")}},
    };
    for (const Case& c : cases) {
        const LineRecord line = InvoiceLineRecord(c.input, c.rate, 21.0, c.appendDate, today);
        for (int field = 1; field <= LineFieldCount; ++field)
            EXPECT_EQ(line.Field(field), c.fields.at(field - 1)) << c.name << " field " << field;
    }
    // A blank line keeps only its description in an otherwise empty record.
    EXPECT_EQ(InvoiceLineRecord(blank, 1.0, 21.0, false, today), LineRecord::Empty(QStringLiteral("Lamp")));
}

TEST(InvoiceLine, DimensionsMultiplyTheUsedOnes)
{
    const QStringList captions = {QStringLiteral("Lengte"), QStringLiteral("Breedte"), QStringLiteral("Hoogte")};
    // A zero dimension is skipped: 2 × 3 = 6 with two dimensions used, a square unit, and the
    // description naming only the captions' initials L and H.
    const Measurement area = Measure(2, 0, 3, QStringLiteral("m"), captions);
    EXPECT_DOUBLE_EQ(area.quantity, 6.0);
    EXPECT_EQ(area.used, 2);
    EXPECT_EQ(area.caption, QStringLiteral("6 m²"));
    EXPECT_EQ(area.description, QStringLiteral("2x3 m  (L:H)"));
    // Three dimensions: 1.5 × 2 × 4 = 12, a cubic unit, and all three initials.
    const Measurement volume = Measure(1.5, 2, 4, QStringLiteral("cm"), captions);
    EXPECT_DOUBLE_EQ(volume.quantity, 12.0);
    EXPECT_EQ(volume.caption, QStringLiteral("12 cm³"));
    EXPECT_EQ(volume.description, Dec("1.5") + QStringLiteral("x2x4 cm  (L:B:H)"));
    // All zero gives quantity 0 and no description.
    const Measurement none = Measure(0, 0, 0, QStringLiteral("mm"), captions);
    EXPECT_DOUBLE_EQ(none.quantity, 0.0);
    EXPECT_TRUE(none.description.isEmpty());
}

} // namespace
