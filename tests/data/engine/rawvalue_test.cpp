/*
 * Tests that RawColumn and ReadRawColumn read a statement's column in its stored form: its kind,
 * its integer or real, or a byte view for text and blobs. It also checks that toVariant gives the
 * same QVariant, of the same type, as statement.column. Each case is inserted into a table whose v
 * column has no declared type, and the rows are read back in id order.
 */
#include "enginefixture.h"

#include "data/engine/engine_rawvalue.h"
#include "data/engine/engine_statement.h"

// Each stored form read raw: its kind, its bytes or number, and the same QVariant the
// engine's ordinary reading gives.
TEST_F(EngineTest, RawValuesKeepEachStoredForm)
{
    // v has no declared type, so SQLite applies no type conversion and "0123" stays text.
    Exec("CREATE TABLE Raw (id INTEGER PRIMARY KEY, v)");
    struct Case
    {
        const char* what;
        QVariant stored;
        TRawValue::Kind kind;
        QByteArray bytes;   // Text and Blob
        bool ascii = false;  // a text of ASCII characters only
    };
    const QString accents = QStringLiteral("Cr\u00e8me br\u00fbl\u00e9e \U0001F370");
    const QByteArray blob("\x00\x01\xFF\xC3(", 5);
    const Case cases[] = {
        {"null", QVariant(), TRawValue::Null, {}},
        {"empty text", QVariant(QString(QLatin1String(""))), TRawValue::Text, QByteArray(), true},
        {"ascii text", QVariant(QStringLiteral("Jansen, \"Piet\"")), TRawValue::Text, QByteArray("Jansen, \"Piet\""), true},
        {"accents and emoji", QVariant(accents), TRawValue::Text, accents.toUtf8()},
        {"zero", QVariant(qint64(0)), TRawValue::Integer, {}},
        {"large negative", QVariant(qint64(-9007199254740993LL)), TRawValue::Integer, {}},
        {"real", QVariant(-1234.5625), TRawValue::Real, {}},
        {"ascii digits", QVariant(QStringLiteral("0123")), TRawValue::Text, QByteArray("0123"), true},
        {"blob", QVariant(blob), TRawValue::Blob, blob},
        {"ascii blob", QVariant(QByteArray("abc")), TRawValue::Blob, QByteArray("abc")},
        {"empty blob", QVariant(QByteArray("", 0)), TRawValue::Blob, QByteArray()},
    };
    for (const Case& c : cases)
        Exec("INSERT INTO Raw (v) VALUES (?)", {c.stored});
    TStatement statement(db->statements(), QStringLiteral("SELECT v, typeof(v) FROM Raw ORDER BY id"));
    ASSERT_TRUE(statement.ok()) << statement.error().toStdString();
    // The two reads must give equal data pointers, so neither copies the bytes into a buffer of
    // its own.
    TRawValue reused;   // read in place over the row before's value
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(statement.nextRow());
        const TRawValue raw = RawColumn(statement, 0);
        ReadRawColumn(statement, 0, &reused);
        EXPECT_EQ(reused.kind, raw.kind);
        EXPECT_EQ(reused.integer, raw.integer);
        EXPECT_EQ(reused.real, raw.real);
        EXPECT_EQ(reused.bytes.data(), raw.bytes.data());
        EXPECT_EQ(reused.bytes.size(), raw.bytes.size());
        const QVariant expected = statement.column(0);
        // Column 1, typeof(v), is printed only to explain a wrong kind.
        EXPECT_EQ(raw.kind, c.kind) << statement.column(1).toString().toStdString();
        if (c.kind == TRawValue::Text || c.kind == TRawValue::Blob) {
            EXPECT_EQ(raw.bytes.toByteArray(), c.bytes);
        }
        if (c.kind == TRawValue::Text) {
            // Text bytes end in a zero just past size, even for the empty text, so data() is never
            // null for text.
            ASSERT_NE(raw.bytes.data(), nullptr);
            EXPECT_EQ(raw.bytes.data()[raw.bytes.size()], '\0');
        }
        if (c.kind == TRawValue::Integer) {
            EXPECT_EQ(raw.integer, c.stored.toLongLong());
        }
        if (c.kind == TRawValue::Real) {
            EXPECT_EQ(raw.real, c.stored.toDouble());
        }
        // Only text kinds can count as ASCII text; the blob "abc" does not.
        EXPECT_EQ(raw.isAsciiText(), c.ascii);
        EXPECT_EQ(raw.toVariant(), expected);
        EXPECT_EQ(raw.toVariant().metaType(), expected.metaType());
    }
    // After the last case no row remains, and the statement ends without failure.
    EXPECT_FALSE(statement.nextRow());
    EXPECT_FALSE(statement.failed());
}
