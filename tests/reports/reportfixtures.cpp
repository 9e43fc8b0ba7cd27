#include "reportfixtures.h"

ReportTemplate PlainReport(int pageHeight)
{
    ReportTemplate report;
    report.page.width = 400;
    report.page.height = pageHeight;
    report.page.leftMargin = report.page.topMargin = 10;
    report.page.rightMargin = report.page.bottomMargin = 10;
    return report;
}

std::unique_ptr<ReportTableSource> SalesRows(const QList<std::tuple<QString, QString, double>>& rows)
{
    auto source = std::make_unique<ReportTableSource>(
        QStringList{QStringLiteral("Name"), QStringLiteral("City"), QStringLiteral("Amount")});
    for (const auto& [name, city, amount] : rows)
        source->appendRow({name, city, amount});
    return source;
}
