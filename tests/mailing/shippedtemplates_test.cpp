/*
 * Checks the Word templates shipped with the program. Both must read as templates, and each field
 * bookmark in Brief.ott must name either a contact field of the standard contacts table or a
 * profile column.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "data/profiles.h"
#include "foundation/textfile.h"
#include "mailing/odfpackage.h"
#include "mailing/odfxml.h"
#include "mailing/wordfields.h"

namespace {

QString ShippedTemplate(const char* name)
{
    return QStringLiteral(QUILLON_BINARY_DIR "/share/quillon/docsource/") + QLatin1String(name);
}

// The contact fields of the standard contacts table ("[FIELDS]" of Standaard.cb).
TFieldValues StandardContactFields()
{
    TFieldValues fields;
    // A line starting with [ opens a section, and only lines in [FIELDS] count. For each such
    // line, the part before the first | is the field name, stored with an empty value so that Find
    // can test for it.
    bool inFields = false;
    for (const QString& line : LoadTextLines(QStringLiteral(QUILLON_SOURCE_DIR "/resources/datadefs/Standaard.cb"))) {
        if (line.startsWith(QLatin1Char('[')))
            inFields = line == QLatin1String("[FIELDS]");
        else if (inFields && !line.isEmpty())
            fields.Set(line.section(QLatin1Char('|'), 0, 0), {});
    }
    return fields;
}

}  // namespace

// The bookmarks of the body and the header are checked together for uniqueness. Address block
// fields are exempt from the contact check, and bookmarks from any other source are not checked.
TEST(ShippedWordTemplates, AreTemplatesWhoseFieldBookmarksNameRealFields)
{
    const TFieldValues contactFields = StandardContactFields();
    ASSERT_FALSE(contactFields.IsEmpty());
    TFieldValues profileFields;
    for (const QString& column : ProfileColumns())
        profileFields.Set(column, {});

    for (const char* name : {"leeg.ott", "Brief.ott"}) {
        TOdfPackage package;
        QString error;
        ASSERT_TRUE(package.Read(ShippedTemplate(name), &error)) << error.toStdString();
        EXPECT_TRUE(package.IsTemplate()) << name;
    }
    TOdfPackage letter;
    QString error;
    ASSERT_TRUE(letter.Read(ShippedTemplate("Brief.ott"), &error)) << error.toStdString();
    QStringList bookmarks = BookmarkNames(letter.Entry(QStringLiteral("content.xml")));
    const QStringList header = BookmarkNames(letter.Entry(QStringLiteral("styles.xml")));
    EXPECT_TRUE(header.contains(QStringLiteral("Y_company")));
    EXPECT_TRUE(bookmarks.contains(QStringLiteral("X_ABLOK")));
    bookmarks += header;
    // Names are unique in a document.
    EXPECT_EQ(QSet<QString>(bookmarks.cbegin(), bookmarks.cend()).size(), bookmarks.size());
    for (const QString& bookmark : bookmarks) {
        const TBookmarkField field = FieldOfBookmark(bookmark);
        QString value;
        if (field.source == TBookmarkSource::Contact && !IsAddressBlockField(field.field)) {
            EXPECT_TRUE(contactFields.Find(field.field, &value)) << bookmark.toStdString();
        } else if (field.source == TBookmarkSource::Profile) {
            EXPECT_TRUE(profileFields.Find(field.field, &value)) << bookmark.toStdString();
        }
    }
}
