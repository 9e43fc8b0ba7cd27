#include <gtest/gtest.h>

#include <QDate>

#include "data/engine/field.h"

// A date field reads its stored text as Qt's "yyyy-MM-dd" parser does, whatever follows the
// tenth character, and gives no date for what isn't one.
TEST(StoredDate, DateFieldsReadTheStoredForm)
{
    const TField converter(nullptr, QStringLiteral("Born"), ftDate, 0, TFieldKind::Data);
    struct Case
    {
        const char* stored;
        QDate date;   // invalid: none
    };
    const Case cases[] = {
        {"2024-02-29", QDate(2024, 2, 29)},
        {"1899-12-30", QDate(1899, 12, 30)},
        {"2024-02-29 10:00:00", QDate(2024, 2, 29)},
        {"2024-02-29T10:00", QDate(2024, 2, 29)},
        {"2023-02-29", QDate()},
        {"2024-13-01", QDate()},
        {"2024-00-10", QDate()},
        {"0000-01-01", QDate()},
        {"2024-2-9", QDate()},
        {"2024/02/29", QDate()},
        {"24-02-29", QDate()},
        {"2024-02-2x", QDate()},
        {"", QDate()},
        {"garbage", QDate()},
    };
    for (const Case& c : cases) {
        const QString stored = QString::fromUtf8(c.stored);
        const QVariant typed = converter.TypedOf(stored);
        EXPECT_EQ(typed.toDate(), c.date) << c.stored;
        EXPECT_EQ(typed.isValid(), c.date.isValid()) << c.stored;
        // The same as Qt's own parser of the form.
        EXPECT_EQ(typed.toDate(), QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd"))) << c.stored;
    }
}
