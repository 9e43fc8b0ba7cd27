/*
 * Test helpers that build a plain page template and a three-column sales table, and read rendered
 * PDFs back through external command-line tools (pdftotext, pdfinfo, pdftoppm, zbarimg). Each tool
 * runs as a child process with a 60-second limit, and its failures are reported as non-fatal gtest
 * expectations, so the calling test goes on with whatever output was read.
 */
#include "reportfixtures.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

// The standard output of a tool that must succeed.
QByteArray ToolOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // EXPECT rather than ASSERT, so a timeout or failure still returns whatever output was
    // captured, possibly empty.
    EXPECT_TRUE(process.waitForFinished(60000)) << qPrintable(program);
    EXPECT_EQ(process.exitCode(), 0) << qPrintable(program) << ": " << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

} // namespace

// Every margin is 10, so the usable area is 380 wide and pageHeight minus 20 tall, e.g. 280 for a
// height of 300.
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
    // Each tuple becomes one row whose values follow the header order Name, City, Amount.
    for (const auto& [name, city, amount] : rows)
        source->appendRow({name, city, amount});
    return source;
}

QString PdfText(const QString& path)
{
    // The trailing "-" sends the text to standard output, and -layout keeps the columns at their
    // printed positions.
    return QString::fromUtf8(ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}));
}

int PdfPages(const QString& path)
{
    const QString info = QString::fromUtf8(ToolOutput(QStringLiteral("pdfinfo"), {path}));
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // Returns -1 when pdfinfo prints no Pages line.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString PdfPagePng(const QString& pdfPath, int page, int dpi)
{
    // The path loses its suffix and dot, then gains the page, e.g. "/tmp/a.pdf" with page 2 gives
    // "/tmp/a-p2".
    const QString base = pdfPath.left(pdfPath.size() - QFileInfo(pdfPath).suffix().size() - 1)
                       + QStringLiteral("-p%1").arg(page);
    // With -singlefile pdftoppm writes base plus ".png" without adding its own page number; -f and
    // -l limit it to that one page.
    ToolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                            QStringLiteral("-r"), QString::number(dpi),
                                            QStringLiteral("-f"), QString::number(page),
                                            QStringLiteral("-l"), QString::number(page), pdfPath, base});
    return base + QStringLiteral(".png");
}

QString ScannedQrCode(const QString& picturePath)
{
    QProcess process;
    // The code's bytes as they are (zbar would guess their character set), read as UTF-8.
    process.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                              QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable"),
                                              QStringLiteral("-Sbinary"), picturePath});
    // The exit code is left unchecked, so a picture with no code yields an empty string.
    EXPECT_TRUE(process.waitForFinished(60000));
    // zbarimg ends with 4 when it found no code.
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Only the single newline that ends the output is removed.
    if (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}
