#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// A report template: page, bands and elements. Every length is in 1/96 inch ("units"), so
// the numbers a designer or wizard writes hold on any device.

constexpr int ReportUnitsPerInch = 96;

enum class PageOrientation { Portrait, Landscape };

struct ReportPage
{
    int width = 794;   // A4
    int height = 1123;
    PageOrientation orientation = PageOrientation::Portrait;
    int leftMargin = 38;
    int topMargin = 38;
    int rightMargin = 38;
    int bottomMargin = 38;
    int columns = 1;
    int columnGap = 0;

    // Width and height as printed: landscape swaps them.
    int printedWidth() const;
    int printedHeight() const;
    bool operator==(const ReportPage&) const = default;
};

// A sheet of labels: the detail band is one label.
struct LabelSheet
{
    int rows = 0;
    int columns = 0;
    int labelWidth = 0;
    int labelHeight = 0;
    int horizontalGap = 0;
    int verticalGap = 0;

    bool isLabels() const { return rows > 0 && columns > 0; }
    bool operator==(const LabelSheet&) const = default;
};

enum class ElementKind {
    Text,       // static text, translated when shown
    Field,      // a column of the data set or the profile
    Expression,
    Memo,       // text that wraps and stretches its band
    Image,      // a picture file
    Line,
    Frame,
    PageNumber,
    PageCount,
    Date,       // today
    QrCode,     // the payment code of a sales invoice; its text is the amount due's expression
};

enum class TextAlign { Left, Center, Right };

// Frame sides, combined.
enum FrameSide { FrameNone = 0, FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8,
                 FrameAll = 15 };

struct ReportFont
{
    QString family = QStringLiteral("Liberation Sans");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ReportFont&) const = default;
};

struct ReportElement
{
    ElementKind kind = ElementKind::Text;
    QString name;
    QRect rect;     // relative to the band's top left
    QString text;   // the static text, column name, expression or picture file
    QString mask;   // format mask for numbers and dates
    ReportFont font;
    TextAlign align = TextAlign::Left;
    int frame = FrameNone;
    int frameWidth = 1;
    bool operator==(const ReportElement&) const = default;
};

enum class BandKind { Title, PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter,
                      PageFooter, Summary };

struct ReportBand
{
    BandKind kind = BandKind::Detail;
    QString name;
    int height = 0;
    bool stretch = false;          // grows to hold its memos
    bool newPagePerRecord = false; // detail band: each record starts a page; group header: each group
    QList<ReportElement> elements;
    bool operator==(const ReportBand&) const = default;
};

// An element of a kind with its text (or field, or expression) at rect, the rest default.
ReportElement MakeElement(ElementKind kind, const QString& text, QRect rect);
// A band of a kind and height holding elements.
ReportBand MakeBand(BandKind kind, int height, QList<ReportElement> elements);

// A group: header and footer around the rows that share the expression's value.
struct ReportGroup
{
    QString name;
    QString expression;
    std::optional<ReportBand> header;
    std::optional<ReportBand> footer;
    bool operator==(const ReportGroup&) const = default;
};

struct ReportTemplate
{
    ReportPage page;
    LabelSheet labels;
    QList<ReportBand> bands;   // every kind except the group bands
    QList<ReportGroup> groups; // outermost first

    // The first band of the kind, or nullptr.
    const ReportBand* band(BandKind kind) const;
    bool operator==(const ReportTemplate&) const = default;
};
