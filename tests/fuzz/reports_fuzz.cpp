// Feeds arbitrary bytes to the report template reader and the expression parser. A template
// read must survive a write and a second read unchanged; a parsed expression must evaluate
// (with and without totals) on a small row without failing.
#include "reports/reportexpression.h"
#include "reports/templatexml.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Aborts on a broken rule so the fuzzer records the input.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void Evaluate(const QString& text)
{
    // The statics are built once, and the rows are added only on the first call, when rowCount()
    // is 0. Every later input reuses the same two rows and profile.
    static ReportTableSource rows({QStringLiteral("Naam"), QStringLiteral("Bedrag")});
    static ReportTableSource profile({QStringLiteral("company")});
    if (rows.rowCount() == 0) {
        rows.appendRow({QStringLiteral("Janssens"), 12.5});
        // A null name and a negative amount are included so that expressions meet both.
        rows.appendRow({QVariant(), -3.0});
        profile.appendRow({QStringLiteral("Quillon")});
    }
    QString error;
    ReportExpression expression = ReportExpression::parse(text, &error);
    // A parse either succeeds with no error text or fails with one.
    Check(expression.isValid() == error.isEmpty());
    if (!expression.isValid())
        return;
    ExpressionContext context;
    context.data = &rows;
    context.profile = &profile;
    context.page = 2;
    context.pageCount = 3;
    expression.bind(context);
    AggregateState totals;
    // For each row, totals are accumulated before evaluating, so aggregates see the rows up to and
    // including the current one.
    for (int row = 0; row < rows.rowCount(); ++row) {
        rows.setRow(row);
        expression.accumulate(context, &totals);
        ReportValueText(expression.evaluate(context, &totals), QStringLiteral("#,##0.00"));
    }
    // Evaluates once more without totals and with an empty format.
    ReportValueText(expression.evaluate(context), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    const TemplateReadResult read = ParseReportTemplate(bytes, QStringLiteral("fuzz.rep"));
    Check(read.ok == read.error.isEmpty());
    if (read.ok) {
        const TemplateReadResult again = ParseReportTemplate(ReportTemplateXml(read.report),
                                                             QStringLiteral("again.rep"));
        // Writing the read template and reading it back must succeed and give an equal template.
        Check(again.ok && again.report == read.report);
        for (const ReportBand& band : read.report.bands) {
            for (const ReportElement& element : band.elements)
                Evaluate(element.text);
        }
    } else {
        // A failed read must leave the template at its default value.
        Check(read.report == ReportTemplate());
    }

    // The whole input is also tried as an expression, whatever the template read gave.
    Evaluate(QString::fromUtf8(bytes));
    return 0;
}
