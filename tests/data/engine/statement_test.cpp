#include <gtest/gtest.h>

#include "data/engine/engine_statement.h"
#include "data/engine/query.h"
#include "enginefixture.h"

// Text is bound as UTF-8 and read back from UTF-8. Every way in (a cached statement, Exec, a
// query parameter) and every way out (a statement's column, Scalar, a query field) gives the
// text back as it went in; what UTF-8 cannot hold (a lone surrogate) is stored as U+FFFD, the
// rest of the value kept.

namespace {

struct TextCase
{
    const char* label;
    QString in;
    QString out;   // what comes back; the same as `in` unless it cannot be held
};

QString Repeated(const QString& piece, qsizetype utf8Bytes)
{
    QString text;
    const qsizetype pieceBytes = piece.toUtf8().size();
    text.reserve(utf8Bytes / pieceBytes * piece.size() + piece.size());
    while (text.size() / piece.size() * pieceBytes < utf8Bytes)
        text += piece;
    return text;
}

QString WithSurrogate(char16_t unit, bool atEnd = false)
{
    const QString lone{QChar(unit)};
    if (atEnd)
        return QStringLiteral("ab") + lone;
    return QStringLiteral("a") + lone + QStringLiteral("b");
}

const QString kReplacement(QChar(QChar::ReplacementCharacter));

std::vector<TextCase> TextCases()
{
    const QString accents = QStringLiteral("Élise Müller-Françoise, Ñúñez, Ærø, Œuvre, ğış");
    const QString emoji = QStringLiteral("Dag 👋🏽 uit 🇧🇪 — 家族 👨‍👩‍👧");
    const QString big = Repeated(QStringLiteral("Kerkstraat é 👍 "), 3 * 1024 * 1024);
    return {
        {"accents", accents, accents},
        {"emoji and joined sequences", emoji, emoji},
        {"lone high surrogate", WithSurrogate(0xD83D), QStringLiteral("a") + kReplacement + QStringLiteral("b")},
        {"lone low surrogate", WithSurrogate(0xDE00), QStringLiteral("a") + kReplacement + QStringLiteral("b")},
        {"high surrogate at the end", WithSurrogate(0xD83D, true), QStringLiteral("ab") + kReplacement},
        {"pair in reverse order", QString(QChar(0xDE00)) + QChar(0xD83D), kReplacement + kReplacement},
        {"a zero character inside", QStringView(u"a\0b", 3).toString(), QStringView(u"a\0b", 3).toString()},
        {"3 MB text", big, big},
        // The bind buffer is let go after a big text: the next one must not suffer from it.
        {"short text after the big one", QStringLiteral("één"), QStringLiteral("één")},
        {"empty", QStringLiteral(""), QStringLiteral("")},
    };
}

} // namespace

class StatementTextTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
    }

    // What the file holds: its type and UTF-8 bytes.
    void ExpectStored(qint64 id, const TextCase& c)
    {
        QString error;
        EXPECT_EQ(db->Scalar(QStringLiteral("SELECT typeof(v) FROM t WHERE id = ?"), {id}, &error).toString(),
                  QStringLiteral("text"))
            << c.label << error.toStdString();
        const QByteArray bytes = db->Scalar(QStringLiteral("SELECT CAST(v AS BLOB) FROM t WHERE id = ?"), {id}).toByteArray();
        EXPECT_TRUE(bytes == c.out.toUtf8()) << c.label << ": " << bytes.size() << " bytes stored";
    }

    // The text back through the three ways out.
    void ExpectReadBack(qint64 id, const TextCase& c)
    {
        TStatementCache::Lease read = db->statements().Borrow(QStringLiteral("SELECT v FROM t WHERE id = ?"));
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        read->bind(1, id);
        ASSERT_TRUE(read->nextRow()) << c.label;
        const QVariant fromStatement = read->column(0);
        read->reset();
        EXPECT_EQ(fromStatement.typeId(), QMetaType::QString) << c.label;
        EXPECT_TRUE(fromStatement.toString() == c.out) << c.label;

        EXPECT_TRUE(db->Scalar(QStringLiteral("SELECT v FROM t WHERE id = ?"), {id}).toString() == c.out) << c.label;

        TQuery query;
        query.SetDatabase(db.get());
        query.SetSql(QStringLiteral("SELECT v FROM t WHERE id = :id"));
        query.ParamByName(QStringLiteral("id"))->SetAsInteger(id);
        ASSERT_TRUE(query.Open()) << query.LastError().toStdString();
        EXPECT_FALSE(query.Field(0)->IsNull()) << c.label;
        EXPECT_TRUE(query.Field(0)->AsString() == c.out) << c.label;
    }
};

TEST_F(StatementTextTest, TextComesBackThroughEveryWayInAndOut)
{
    const std::vector<TextCase> cases = TextCases();
    qint64 id = 0;
    for (const TextCase& c : cases) {
        // A cached statement.
        {
            TStatementCache::Lease insert = db->statements().Borrow(QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?)"));
            ASSERT_TRUE(insert.ok()) << insert.error().toStdString();
            ASSERT_TRUE(insert->bind(1, ++id));
            ASSERT_TRUE(insert->bind(2, c.in)) << c.label;
            ASSERT_TRUE(insert->run()) << c.label << insert->error().toStdString();
        }
        ExpectStored(id, c);
        ExpectReadBack(id, c);
        // Exec with bound values.
        Exec("INSERT INTO t (id, v) VALUES (?, ?)", {++id, c.in});
        ExpectStored(id, c);
        ExpectReadBack(id, c);
        // A query's parameter.
        TQuery insert;
        insert.SetDatabase(db.get());
        insert.SetSql(QStringLiteral("INSERT INTO t (id, v) VALUES (:id, :v)"));
        insert.ParamByName(QStringLiteral("id"))->SetAsInteger(++id);
        insert.ParamByName(QStringLiteral("v"))->SetAsString(c.in);
        ASSERT_TRUE(insert.ExecSql()) << c.label << insert.LastError().toStdString();
        ExpectStored(id, c);
        ExpectReadBack(id, c);
    }
    // Conditions compare with the stored text: the emoji finds its row.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE v = ?"), {cases.at(1).in}).toInt(), 3);
}

TEST_F(StatementTextTest, NullAndEmptyStayApart)
{
    struct NullCase
    {
        const char* label;
        QVariant in;
        const char* sqlType;
    };
    const NullCase cases[] = {
        {"no value", QVariant(), "null"},
        {"a null of type text", QVariant(QMetaType::fromType<QString>()), "null"},
        {"an empty text", QVariant(QStringLiteral("")), "text"},
        // A null QString is a value to QVariant: it is stored as an empty text.
        {"a null text", QVariant(QString()), "text"},
    };
    qint64 id = 0;
    for (const NullCase& c : cases) {
        ++id;
        TStatementCache::Lease insert = db->statements().Borrow(QStringLiteral("INSERT INTO t (id, v) VALUES (?, ?)"));
        ASSERT_TRUE(insert->bind(1, id));
        ASSERT_TRUE(insert->bind(2, c.in)) << c.label;
        ASSERT_TRUE(insert->run()) << c.label;
        const bool isNull = QByteArray(c.sqlType) == "null";
        EXPECT_EQ(db->Scalar(QStringLiteral("SELECT typeof(v) FROM t WHERE id = ?"), {id}).toString(),
                  QLatin1String(c.sqlType))
            << c.label;

        TStatementCache::Lease read = db->statements().Borrow(QStringLiteral("SELECT v FROM t WHERE id = ?"));
        read->bind(1, id);
        ASSERT_TRUE(read->nextRow());
        const QVariant back = read->column(0);
        EXPECT_EQ(back.isNull(), isNull) << c.label;
        EXPECT_EQ(back.isValid(), !isNull) << c.label;
        if (!isNull) {
            EXPECT_EQ(back.typeId(), QMetaType::QString) << c.label;
            EXPECT_TRUE(back.toString().isEmpty()) << c.label;
        }
        read->reset();

        TQuery query;
        query.SetDatabase(db.get());
        query.SetSql(QStringLiteral("SELECT v FROM t WHERE id = :id"));
        query.ParamByName(QStringLiteral("id"))->SetAsInteger(id);
        ASSERT_TRUE(query.Open());
        EXPECT_EQ(query.Field(0)->IsNull(), isNull) << c.label;
    }
    // A condition on NULL finds only the rows without a value; one on '' only the texts.
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE v IS NULL")).toInt(), 2);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT COUNT(*) FROM t WHERE v = ?"), {QStringLiteral("")}).toInt(), 2);
}
