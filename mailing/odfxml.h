#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class QXmlStreamReader;
class QXmlStreamWriter;

// The XML side of merging into OpenDocument text: bookmarks replaced by values, a document's
// body taken out and appended to a combined document. The parts are read without namespace
// processing and copied token by token under their own prefixes, so what is not touched comes
// out as it went in (a document's body can then be carried into another document made from
// the same template).

// The prefixes a part gives the OpenDocument namespaces (LibreOffice writes "text", "office"...).
struct TOdfPrefixes
{
    QString office = QStringLiteral("office");
    QString text = QStringLiteral("text");
    QString style = QStringLiteral("style");
    QString fo = QStringLiteral("fo");
    QString draw = QStringLiteral("draw");
    QString table = QStringLiteral("table");
};

// A bookmark's value, or nothing to leave the bookmark where it is.
using TBookmarkValue = std::function<std::optional<QString>(const QString& bookmarkName)>;

// The automatic paragraph style a combined document's page breaks use.
inline constexpr char kPageBreakStyle[] = "Quillon_Page_Break";

struct TMergedPart
{
    QByteArray xml;
    TOdfPrefixes prefixes;
    // content.xml: the children of office:text, as offsets into xml; -1 when there is none.
    qsizetype bodyStart = -1;
    qsizetype bodyEnd = -1;
};

// Replaces every bookmark that valueOf gives a value: a point bookmark by the value, a range
// bookmark's content (across paragraphs too) by it; the merged bookmarks go, the others stay.
// With addPageBreakStyle the automatic styles get kPageBreakStyle. False with the parser's
// reason for a damaged part or one with a DTD.
bool MergeBookmarks(const QByteArray& xml, const TBookmarkValue& valueOf, bool addPageBreakStyle,
                    TMergedPart* merged, QString* error);

// The part without the bookmarks `remove` names (a range's content stays). False with the
// parser's reason.
bool RemoveBookmarks(const QByteArray& xml, const std::function<bool(const QString& name)>& remove, QByteArray* out,
                     QString* error);

// The names of the bookmarks of a part, in document order (point and range starts).
QStringList BookmarkNames(const QByteArray& xml, QString* error = nullptr);

// Writes a value as paragraph content: line breaks as line breaks, tabs as tabs, runs of
// blanks kept (text:s), other control characters and what XML cannot hold dropped. An empty
// value gives a single blank.
void WriteOdfText(QXmlStreamWriter& writer, const QString& textPrefix, const QString& value);

// A document body made fit to follow others in a combined document: for contact number n
// (from 1) above 1 a page-break paragraph first, the names of bookmarks, frames, tables and
// sections made unique with "_n", the declarations only the first body may carry left out.
bool AppendableBody(const QByteArray& body, int n, const TOdfPrefixes& prefixes, QByteArray* out,
                    QString* error);

// Copies the reader's current token under its qualified names (namespace processing off).
void CopyXmlToken(const QXmlStreamReader& reader, QXmlStreamWriter& writer);
