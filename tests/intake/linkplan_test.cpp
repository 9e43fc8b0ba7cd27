#include <gtest/gtest.h>

#include "intake_fixture.h"

#include "foundation/translate.h"
#include "intake/linkplan.h"

namespace {

// The link grid of the contacts table with the shipped texts, in the program's language.
class InitialLinksTest : public IntakeFixture
{
protected:
    void SetUp() override
    {
        IntakeFixture::SetUp();
        m_language = LanguageIndex();
        LoadTranslations(QStringLiteral(QUILLON_SOURCE_DIR "/resources/dll/Strings.DAT"));
    }
    void TearDown() override
    {
        SetLanguageIndex(m_language);
        ResetTranslations();
        IntakeFixture::TearDown();
    }

    // Target field -> the source heading its link A got, for the linked rows only.
    QMap<QString, QString> Linked(const QStringList& headings)
    {
        QMap<QString, QString> linked;
        for (const LinkRow& row :
             InitialLinkRows(LinkableFields(TargetFieldsOf(*db, QStringLiteral("Adressen"))), headings))
            if (!row.a.isEmpty())
                linked.insert(row.field.name.toUpper(), row.a);
        EXPECT_TRUE(std::all_of(linked.cbegin(), linked.cend(), [](const QString& a) { return !a.isEmpty(); }));
        return linked;
    }

private:
    int m_language = 1;
};

TEST_F(InitialLinksTest, HeadingsLinkByFieldNameOrShownLabelBlindToCaseAccentsAndBlanks)
{
    const struct
    {
        int language;
        QStringList headings;
        QMap<QString, QString> expected;
    } cases[] = {
        // Dutch labels, as a Belgian spreadsheet heads its columns.
        {1,
         {"Naam", "Voornaam", "Postcode", "Gemeente", "Firma", "E-mail"},
         {{"NAME", "Naam"}, {"GIVENNAME", "Voornaam"}, {"ZIP", "Postcode"}, {"PLACE", "Gemeente"},
          {"COMPANY", "Firma"}, {"EMAILADDRESS", "E-mail"}}},
        // Case, accents and surrounding blanks do not matter.
        {1, {" NAAM ", "tel. prive", "GEMEENTE"}, {{"NAME", " NAAM "}, {"TELEPHONE PRIVATE", "tel. prive"},
                                                   {"PLACE", "GEMEENTE"}}},
        // Field names still link, in any case.
        {1, {"name", "ZIP", "Place"}, {{"NAME", "name"}, {"ZIP", "ZIP"}, {"PLACE", "Place"}}},
        // English labels beside a field name.
        {3, {"Given name", "Name", "Postcode"}, {{"GIVENNAME", "Given name"}, {"NAME", "Name"}, {"ZIP", "Postcode"}}},
        // The labels of the program's language, not of another one.
        {2, {"Nom", "Code postal", "Naam"}, {{"NAME", "Nom"}, {"ZIP", "Code postal"}}},
        // Nothing that merely resembles a name or label links.
        {1, {"Naam2", "Post code", ""}, {}},
    };
    for (const auto& c : cases) {
        SetLanguageIndex(c.language);
        EXPECT_EQ(Linked(c.headings), c.expected) << c.headings.join(u'|').toStdString();
    }
}

TEST_F(InitialLinksTest, AHeadingLinksOneFieldOnly)
{
    SetLanguageIndex(1);
    // "Nummer" is both a heading and the label of the identifier, which the grid never offers;
    // a heading named twice links the first time only.
    const QMap<QString, QString> linked = Linked({"Naam", "naam", "Nummer"});
    EXPECT_EQ(linked, (QMap<QString, QString>{{"NAME", "Naam"}}));
}

} // namespace
