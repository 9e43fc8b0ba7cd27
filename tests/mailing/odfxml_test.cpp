/*
 * Tests the XML work on content.xml. MergeBookmarks must replace bookmarks with values, refuse
 * damaged XML and DTDs, and mark where the body lies. AppendableBody must make a body fit to be
 * appended as a later copy within one document.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "mailing/odfxml.h"
#include "odffixture.h"

namespace {

// One merge case: the body is wrapped by OdfContent, and expected is what BodyOf finds after the
// merge.
struct MergeCase
{
    const char* what;
    QByteArray body;
    QHash<QString, QString> values;  // bookmarks that get a value
    QByteArray expected;
};

// Runs MergeBookmarks on a complete content.xml built around body and returns only the merged
// body. On failure it returns the word FAILED and puts the reason in error, so a failure shows as
// a mismatch carrying its reason. The false asks for no page-break style; with true the style is
// added, as the body test further down shows.
QByteArray Merged(const QByteArray& body, const QHash<QString, QString>& values, QString* error = nullptr)
{
    TMergedPart merged;
    // A name missing from values gives std::nullopt, which leaves its bookmark as it is. A value
    // that is present but empty still replaces the bookmark, as the case that yields one blank
    // shows.
    const TBookmarkValue valueOf = [&values](const QString& name) -> std::optional<QString> {
        const auto found = values.constFind(name);
        if (found == values.cend())
            return std::nullopt;
        return *found;
    };
    QString reason;
    if (!MergeBookmarks(OdfContent(body), valueOf, false, &merged, &reason)) {
        if (error)
            *error = reason;
        return QByteArrayLiteral("FAILED");
    }
    return BodyOf(merged.xml);
}

}  // namespace

TEST(OdfXml, BookmarksAreReplacedAsTheyShould)
{
    // In the whitespace case, two blanks become one blank plus <text:s/>, and three become one
    // blank plus <text:s text:c="2"/>. A CR LF pair becomes one line break and a tab becomes
    // <text:tab/>. For a range across paragraphs, the start paragraph keeps its text before the
    // start, the paragraphs in between are removed, and the end paragraph keeps only what follows
    // the end.
    const QList<MergeCase> cases = {
        {"a point bookmark gets the value",
         "<text:p>Dear <text:bookmark text:name=\"X_Name\"/>,</text:p>", {{"X_Name", "Peeters"}},
         "<text:p>Dear Peeters,</text:p>"},
        {"a range bookmark's content is replaced",
         "<text:p>Dear <text:bookmark-start text:name=\"X_Name\"/>[name]<text:bookmark-end text:name=\"X_Name\"/>!</text:p>",
         {{"X_Name", "Claes"}}, "<text:p>Dear Claes!</text:p>"},
        {"a range across paragraphs keeps the paragraph holding its end",
         "<text:p>A<text:bookmark-start text:name=\"X_A\"/>one</text:p><text:p>two</text:p>"
         "<text:p>three<text:bookmark-end text:name=\"X_A\"/>B</text:p>",
         {{"X_A", "v"}}, "<text:p>Av</text:p><text:p>B</text:p>"},
        {"a range ending inside a span keeps the span",
         "<text:p><text:bookmark-start text:name=\"X_A\"/>x<text:span text:style-name=\"T1\">y"
         "<text:bookmark-end text:name=\"X_A\"/>z</text:span></text:p>",
         {{"X_A", "v"}}, "<text:p>v<text:span text:style-name=\"T1\">z</text:span></text:p>"},
        {"a bookmark without a value stays",
         "<text:p><text:bookmark text:name=\"Z_Note\"/><text:bookmark-start text:name=\"X_Unknown\"/>keep"
         "<text:bookmark-end text:name=\"X_Unknown\"/></text:p>",
         {}, "<text:p><text:bookmark text:name=\"Z_Note\"/><text:bookmark-start text:name=\"X_Unknown\"/>keep"
             "<text:bookmark-end text:name=\"X_Unknown\"/></text:p>"},
        {"an empty value gives one blank",
         "<text:p>[<text:bookmark-start text:name=\"X_Gsm\"/>placeholder<text:bookmark-end text:name=\"X_Gsm\"/>]</text:p>",
         {{"X_Gsm", ""}}, "<text:p>[ ]</text:p>"},
        {"hostile characters are escaped, control characters dropped",
         "<text:p><text:bookmark text:name=\"X_A\"/></text:p>",
         {{"X_A", QString::fromUtf8("a&b<c>\"d\" ]]> \x01\x07" "e\xEF\xBF\xBF")}},
         "<text:p>a&amp;b&lt;c&gt;&quot;d&quot; ]]&gt; e</text:p>"},
        {"line breaks, tabs and runs of blanks survive",
         "<text:p><text:bookmark text:name=\"X_A\"/></text:p>", {{"X_A", "Kerkstraat 1\r\n2000  Antwerpen\tBE   x"}},
         "<text:p>Kerkstraat 1<text:line-break/>2000 <text:s/>Antwerpen<text:tab/>BE <text:s text:c=\"2\"/>x</text:p>"},
    };
    // Every case runs, so one failing case does not hide the others; the case name and any merge
    // error are reported with the failure.
    for (const MergeCase& c : cases) {
        QString error;
        EXPECT_EQ(Merged(c.body, c.values, &error).toStdString(), c.expected.toStdString())
            << c.what << " " << error.toStdString();
    }
}

// An unclosed element and a document with an internal DTD entity must both fail, each with a
// non-empty reason.
TEST(OdfXml, DamagedPartsAndDtdsAreRefused)
{
    TMergedPart merged;
    const TBookmarkValue none = [](const QString&) { return std::nullopt; };
    QString error;
    EXPECT_FALSE(MergeBookmarks("<office:document-content><text:p>", none, false, &merged, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(MergeBookmarks("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", none, false,
                                &merged, &error));
    EXPECT_FALSE(error.isEmpty());
}

// bodyStart and bodyEnd bound everything inside office:text, sequence declarations included,
// unlike BodyOf, which drops them. With true, the page-break paragraph style that breaks before
// the paragraph is added to the content. prefixes.text records the prefix the document uses for
// the text namespace.
TEST(OdfXml, TheBodyIsFoundAndThePageBreakStyleAdded)
{
    TMergedPart merged;
    const TBookmarkValue none = [](const QString&) { return std::nullopt; };
    ASSERT_TRUE(MergeBookmarks(OdfContent("<text:p>x</text:p>"), none, true, &merged, nullptr));
    const QByteArray body = merged.xml.mid(merged.bodyStart, merged.bodyEnd - merged.bodyStart);
    EXPECT_TRUE(body.startsWith("<text:sequence-decls>")) << body.toStdString();
    EXPECT_TRUE(body.endsWith("<text:p>x</text:p>")) << body.toStdString();
    EXPECT_TRUE(merged.xml.contains("<style:style style:name=\"Quillon_Page_Break\" style:family=\"paragraph\">"
                                    "<style:paragraph-properties fo:break-before=\"page\""));
    EXPECT_EQ(merged.prefixes.text, QStringLiteral("text"));
}

// Copy 1 comes back unchanged. Copy 3 begins with an empty paragraph in the page-break style and
// loses the sequence declarations. It has _3 appended to the names of bookmarks, frames, tables
// and sections, and the bookmark reference follows its bookmark. The sequence field, which refers
// to a sequence declaration, keeps the name Table.
TEST(OdfXml, AppendedBodiesBreakPagesAndKeepNamesUnique)
{
    const QByteArray body(
        "<text:sequence-decls><text:sequence-decl text:name=\"Table\"/></text:sequence-decls>"
        "<text:p><text:bookmark text:name=\"Z_Mark\"/><draw:frame draw:name=\"Logo\"/></text:p>"
        "<table:table table:name=\"Table1\"/><text:section text:name=\"S\"/>"
        "<text:p><text:bookmark-ref text:ref-name=\"Z_Mark\"/><text:sequence text:name=\"Table\"/></text:p>");
    QByteArray first;
    QByteArray third;
    ASSERT_TRUE(AppendableBody(body, 1, TOdfPrefixes{}, &first, nullptr));
    ASSERT_TRUE(AppendableBody(body, 3, TOdfPrefixes{}, &third, nullptr));
    EXPECT_EQ(first.toStdString(), body.toStdString());
    EXPECT_EQ(third.toStdString(),
              "<text:p text:style-name=\"Quillon_Page_Break\"/>"
              "<text:p><text:bookmark text:name=\"Z_Mark_3\"/><draw:frame draw:name=\"Logo_3\"/></text:p>"
              "<table:table table:name=\"Table1_3\"/><text:section text:name=\"S_3\"/>"
              "<text:p><text:bookmark-ref text:ref-name=\"Z_Mark_3\"/><text:sequence text:name=\"Table\"/></text:p>");
}
