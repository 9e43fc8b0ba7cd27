/*
 * Tests ReportExpression from text to printed result. parse reports errors through an out string,
 * and bind resolves names against the data set and profile, returning those it could not find.
 * evaluate computes a value, and ReportValueText prints it with an optional mask. Aggregates such
 * as SUM only see rows passed to accumulate with an AggregateState. A fixture supplies one data
 * row, a profile row, fixed page numbers, a fixed today and a counting VAR provider.
 */
#include "reports/reportexpression.h"

#include "data/engine/field.h"
#include "foundation/numbers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QMap>

namespace {

// Answers VAR(20) with '121,00' and any other number with an empty text, counting calls so a test
// can see which VAR calls reached it.
class FixedVars : public ReportVarProvider
{
public:
    QVariant var(int n) const override
    {
        ++calls;
        return n == 20 ? QVariant(QStringLiteral("121,00")) : QVariant(QString());
    }
    mutable int calls = 0;
};

struct Fixture
{
    // Both sources have a company column, which lets the table test show that a bare name is
    // looked up in the data set first.
    Fixture()
        : data({QStringLiteral("Naam"), QStringLiteral("Bedrag"), QStringLiteral("Leeg"),
                QStringLiteral("Datum"), QStringLiteral("company")}),
          profile({QStringLiteral("company"), QStringLiteral("Accountnr")})
    {
        data.appendRow({QStringLiteral("Janssens"), 12.5, QVariant(), QDate(2024, 3, 5),
                        QStringLiteral("rij")});
        profile.appendRow({QStringLiteral("Quillon bv"), QStringLiteral("BE71 0961 2345 6769")});
        context.data = &data;
        context.profile = &profile;
        context.vars = &vars;
        context.page = 3;
        context.pageCount = 7;
        context.today = QDate(2024, 12, 31);
    }

    // A parse error fails the current test via EXPECT_TRUE, but binding and evaluation still run.
    QString text(const QString& expression)
    {
        QString error;
        ReportExpression e = ReportExpression::parse(expression, &error);
        EXPECT_TRUE(error.isEmpty()) << qPrintable(expression) << ": " << qPrintable(error);
        e.bind(context);
        return ReportValueText(e.evaluate(context), {});
    }

    ReportTableSource data;
    ReportTableSource profile;
    FixedVars vars;
    ExpressionContext context;
};

QString Decimal(const char* text)
{
    return QString::fromLatin1(text).replace(u'.', DecimalSeparator());
}

} // namespace

TEST(ReportExpression, EvaluatesTheTable)
{
    Fixture f;
    struct Case
    {
        const char* expression;
        QString expected;
    };
    // -Bedrag + 2.5 is -12.5 + 2.5 = -10. Comparisons print Ja or Nee, and a string plus a number
    // joins them as text. Quotes escape by doubling, and column names ignore case. DATE is the
    // context's today, which lies after Datum, and a date prints as dd/mm/yyyy without a mask.
    const Case cases[] = {
        {"1 + 2 * 3", QStringLiteral("7")},
        {"(1 + 2) * 3", QStringLiteral("9")},
        {"10 / 4", Decimal("2.5")},
        {"-Bedrag + 2.5", QStringLiteral("-10")},
        {"7 / 0", QString()},                                   // no infinity printed
        {"'Fa' + 'ctuur'", QStringLiteral("Factuur")},
        {"'Nr ' + 12", QStringLiteral("Nr 12")},
        {"\"it\"\"s\" + 'o''k'", QStringLiteral("it\"so'k")},
        {"Naam", QStringLiteral("Janssens")},
        {"naam + ' ' + Bedrag", QStringLiteral("Janssens ") + Decimal("12.5")},
        {"Leeg + 1", QStringLiteral("1")},                      // null counts as 0
        {"'[' + Leeg + ']'", QStringLiteral("[]")},
        {"company", QStringLiteral("rij")},                     // the data set first
        {"Profielen.company", QStringLiteral("Quillon bv")},
        {"Accountnr", QStringLiteral("BE71 0961 2345 6769")},   // else the profile
        {"Bedrag > 10", QStringLiteral("Ja")},
        {"Bedrag <= 10", QStringLiteral("Nee")},
        {"Bedrag = 12.5 AND Naam <> 'X'", QStringLiteral("Ja")},
        {"NOT (1 = 1) OR 2 >= 3", QStringLiteral("Nee")},
        {"'abc' < 'abd'", QStringLiteral("Ja")},
        {"Datum < DATE", QStringLiteral("Ja")},
        {"IF(Bedrag > 100, 'groot', 'klein')", QStringLiteral("klein")},
        {"if(ISNULL(Leeg), 'leeg', Leeg)", QStringLiteral("leeg")},
        {"ISNULL('')", QStringLiteral("Ja")},
        {"ISNULL(Naam)", QStringLiteral("Nee")},
        {"FORMATFLOAT(',#0.00', 1234.5)", FormatNumber(QStringLiteral(",#0.00"), 1234.5)},
        {"FORMATFLOAT('0.0', Bedrag)", Decimal("12.5")},
        {"FORMATDATETIME('dd/mm/yyyy', Datum)", QStringLiteral("05/03/2024")},
        {"Datum", QStringLiteral("05/03/2024")},
        {"'Pagina ' + PAGE + ' van ' + PAGECOUNT", QStringLiteral("Pagina 3 van 7")},
        {"VAR(20)", QStringLiteral("121,00")},
        {"VAR(2.5)", QString()},                                // not a whole number
        {"VAR('20')", QString()},
        {"SUM(Bedrag)", QStringLiteral("0")},                   // no rows fed
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.text(QString::fromLatin1(c.expression)), c.expected) << c.expression;
    EXPECT_EQ(f.vars.calls, 1); // only the whole number reached the provider
}

TEST(ReportExpression, AggregatesFollowTheRowsFedToTheirState)
{
    ReportTableSource rows({QStringLiteral("Bedrag")});
    // SUM is 4 - 2.5 + 10 = 11.5. COUNT() counts all 4 rows, COUNT(Bedrag) skips the null and
    // gives 3, MIN is -2.5 and MAX is 10.
    for (const QVariant& v : {QVariant(4.0), QVariant(), QVariant(-2.5), QVariant(10.0)})
        rows.appendRow({v});
    ExpressionContext context;
    context.data = &rows;
    QString error;
    ReportExpression e = ReportExpression::parse(
        QStringLiteral("SUM(Bedrag) + ' ' + COUNT() + ' ' + COUNT(Bedrag) + ' ' + MIN(Bedrag) + ' ' + MAX(Bedrag)"),
        &error);
    ASSERT_TRUE(e.isValid()) << qPrintable(error);
    EXPECT_TRUE(e.hasAggregates());
    e.bind(context);
    AggregateState state;
    // Each row is made current before accumulate, so the aggregates see that row's values.
    for (int row = 0; row < rows.rowCount(); ++row) {
        rows.setRow(row);
        e.accumulate(context, &state);
    }
    EXPECT_EQ(ReportValueText(e.evaluate(context, &state), {}),
              Decimal("11.5") + QStringLiteral(" 4 3 -") + Decimal("2.5") + QStringLiteral(" 10"));
    // After reset, SUM and both counts print 0 while MIN and MAX print nothing, leaving two spaces
    // at the end.
    state.reset();
    EXPECT_EQ(ReportValueText(e.evaluate(context, &state), {}), QStringLiteral("0 0 0  "));
}

TEST(ReportExpression, BadExpressionsGiveAMessageAndNoResult)
{
    // Empty input, missing operands or brackets, an unclosed string, an unknown operator or
    // function, and wrong argument counts. Also nested aggregates, a qualifier other than
    // Profielen, two values without an operator, a lone comma or NOT, and a malformed number.
    const char* bad[] = {
        "", "1 +", "(1 + 2", "1 + 2)", "'open", "1 # 2", "FOO(1)", "IF(1, 2)", "PAGE(1)",
        "SUM(SUM(Bedrag))", "Adressen.Naam", "1 2", ",", "NOT", "1..2",
    };
    for (const char* text : bad) {
        QString error;
        const ReportExpression e = ReportExpression::parse(QString::fromLatin1(text), &error);
        EXPECT_FALSE(e.isValid()) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
        EXPECT_FALSE(e.evaluate(ExpressionContext()).isValid()) << text;
    }
}

TEST(ReportExpression, DepthAndLengthAreLimited)
{
    QString error;
    // One level over MaxExpressionDepth is refused with 'te diep'; twenty levels pass, and a chain
    // of unary minus signs counts toward the same limit.
    const QString deep = QString(MaxExpressionDepth + 1, u'(') + u'1' + QString(MaxExpressionDepth + 1, u')');
    EXPECT_FALSE(ReportExpression::parse(deep, &error).isValid());
    EXPECT_TRUE(error.contains(QStringLiteral("te diep"))) << qPrintable(error);
    const QString fine = QString(20, u'(') + u'1' + QString(20, u')');
    EXPECT_TRUE(ReportExpression::parse(fine, &error).isValid());
    EXPECT_FALSE(ReportExpression::parse(QString(MaxExpressionDepth + 1, u'-') + u'1', &error).isValid());

    QString longSum = QStringLiteral("1");
    // Grows '1+1+...' past MaxExpressionLength, which is refused with 'te lang'; cut back below
    // the limit it parses again.
    while (longSum.size() <= MaxExpressionLength)
        longSum += QStringLiteral("+1");
    EXPECT_FALSE(ReportExpression::parse(longSum, &error).isValid());
    EXPECT_TRUE(error.contains(QStringLiteral("te lang"))) << qPrintable(error);
    longSum.truncate(MaxExpressionLength - 1);
    EXPECT_TRUE(ReportExpression::parse(longSum, &error).isValid()) << qPrintable(error);
}

TEST(ReportExpression, BindNamesUnknownColumnsWhichReadAsNull)
{
    Fixture f;
    QString error;
    ReportExpression e = ReportExpression::parse(
        QStringLiteral("Naam + Onbekend + Profielen.Naam"), &error);
    ASSERT_TRUE(e.isValid());
    // bind lists Onbekend, found in neither source, and Profielen.Naam, absent from the profile.
    // Both read as null, so only the Naam value prints.
    EXPECT_EQ(e.bind(f.context), (QStringList{QStringLiteral("Onbekend"), QStringLiteral("Profielen.Naam")}));
    EXPECT_EQ(ReportValueText(e.evaluate(f.context), {}), QStringLiteral("Janssens"));
}

TEST(ReportExpression, ValuesPrintAsTheirKind)
{
    // Without a mask a time prints as hh:mm:ss, and 'nn' in a mask is minutes. A text already
    // reading as a time keeps that form, and a null prints nothing whatever the mask.
    const struct
    {
        QVariant value;
        QString mask;
        QString text;
    } cases[] = {
        {QTime(9, 5), QString(), QStringLiteral("09:05:00")},
        {QTime(9, 5), QStringLiteral("hh:nn"), QStringLiteral("09:05")},
        {QStringLiteral("09:00"), QStringLiteral("hh:nn"), QStringLiteral("09:00")},
        {QDate(2024, 3, 5), QStringLiteral("dd/mm/yyyy"), QStringLiteral("05/03/2024")},
        {QVariant(), QStringLiteral("hh:nn"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportValueText(c.value, c.mask), c.text) << qPrintable(c.value.toString() + u' ' + c.mask);
}
