/*
 * Tests which fields ArrangeFields offers for each export format, and how the chosen fields and
 * options go to the per-table settings file and come back. Names marks a checked field with a
 * trailing +, so order and checks compare as one list.
 */
#include "export/exportfields.h"

#include "common/testfolder.h"
#include "data/engine/field.h"
#include "foundation/textfile.h"

#include <gtest/gtest.h>

namespace {

ExportField Field(const char* name, int type)
{
    ExportField field;
    field.name = QString::fromUtf8(name);
    field.dataType = type;
    return field;
}

QStringList Names(const QList<ExportChoice>& choices)
{
    QStringList names;
    for (const ExportChoice& choice : choices)
        names.append(choice.field.name + (choice.checked ? QStringLiteral("+") : QString()));
    return names;
}

TEST(ExportFieldsTest, OfferedFieldsByFormat)
{
    // Fields of every kind, plus LISTS and invoice keys, to see which ones each format leaves out.
    const QList<ExportField> fields = {Field("nummer", ftAutoInc), Field("Name", ftText), Field("Notes", ftMemo),
                                       Field("Photo", ftGraphic), Field("inlist", ftBoolean), Field("LISTS", ftText),
                                       Field("F_TYPE", ftInteger), Field("f_id", ftInteger), Field("F_CID", ftInteger)};
    struct FormatCase
    {
        ExportFormat format;
        QStringList offered;
    };
    // Delimited and fixed-width text offer only nummer and Name; dBase, Paradox and spreadsheets
    // add the memo Notes; Photo, inlist, LISTS and the F_TYPE, f_id and F_CID fields are offered
    // by none.
    for (const FormatCase& c : {FormatCase{ExportFormat::Delimited, {QStringLiteral("nummer"), QStringLiteral("Name")}},
                                FormatCase{ExportFormat::FixedWidth, {QStringLiteral("nummer"), QStringLiteral("Name")}},
                                FormatCase{ExportFormat::DBase, {QStringLiteral("nummer"), QStringLiteral("Name"), QStringLiteral("Notes")}},
                                FormatCase{ExportFormat::Paradox, {QStringLiteral("nummer"), QStringLiteral("Name"), QStringLiteral("Notes")}},
                                FormatCase{ExportFormat::Spreadsheet, {QStringLiteral("nummer"), QStringLiteral("Name"), QStringLiteral("Notes")}}})
        EXPECT_EQ(Names(ArrangeFields(fields, {}, c.format)), c.offered) << int(c.format);
}

TEST(ExportFieldsTest, StoredSettingsReadBackInTheirOrderAndDamageGivesDefaults)
{
    TestFolder folder;
    const QList<ExportField> fields = {Field("nummer", ftAutoInc), Field("Name", ftText), Field("Place", ftText),
                                       Field("Zip", ftText)};
    // The settings file is named after the data set's name inside the given folder.
    const QString file = ExportSettingsFile(folder.path() + QLatin1Char('/'), QStringLiteral("tabContacts"));
    EXPECT_TRUE(file.endsWith(QStringLiteral("/ExporttabContacts.grw")));
    ExportOptions options;
    options.format = ExportFormat::FixedWidth;
    QList<ExportChoice> choices = ArrangeFields(fields, {}, options.format);
    // With Place moved to the top, index 0 is Place and index 2 is Name.
    choices.move(2, 0);           // Place dragged to the top
    choices[0].checked = true;
    choices[2].checked = true;    // Name
    ASSERT_TRUE(WriteExportSettings(file, options, choices));
    // The first line is the options record, followed by one name|checked line per field in the
    // order shown.
    EXPECT_EQ(LoadTextLines(file), QStringList({QStringLiteral("TRUE|FALSE|-1|-1|FALSE|FALSE|FALSE|WINDOWS-1252|FALSE|"),
                                                QStringLiteral("Place|TRUE"), QStringLiteral("nummer|FALSE"),
                                                QStringLiteral("Name|TRUE"), QStringLiteral("Zip|FALSE")}));

    // Reopened after the data set lost Zip and gained Country.
    const QList<ExportField> later = {Field("nummer", ftAutoInc), Field("Name", ftText), Field("Place", ftText),
                                      Field("Country", ftText)};
    const StoredExport stored = ReadExportSettings(file);
    EXPECT_EQ(stored.options.format, ExportFormat::FixedWidth);
    // Stored fields keep their order and checks; Zip, no longer present, is dropped and the new
    // Country is added last, unchecked.
    EXPECT_EQ(Names(ArrangeFields(later, stored.fieldLines, stored.options.format)),
              QStringList({QStringLiteral("Place+"), QStringLiteral("nummer"), QStringLiteral("Name+"), QStringLiteral("Country")}));

    // A damaged file: the defaults and no checks.
    ASSERT_TRUE(SaveTextLines(file, {QStringLiteral("rubbish"), QStringLiteral("Place|TRUE")}));
    // An options line that cannot be parsed throws away the field lines as well.
    const StoredExport damaged = ReadExportSettings(file);
    EXPECT_EQ(ExportOptionsRecord(damaged.options), ExportOptionsRecord(ExportOptions()));
    EXPECT_TRUE(damaged.fieldLines.isEmpty());
    // A missing file gives no field lines either.
    EXPECT_TRUE(ReadExportSettings(file + QStringLiteral(".missing")).fieldLines.isEmpty());
}

} // namespace
