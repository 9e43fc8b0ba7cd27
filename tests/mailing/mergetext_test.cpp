/*
 * Tests the placeholder merge. A %%name%% token takes a field of the current contact, a %%*name%%
 * token takes a column of the open administration's profile row, and the system tokens take the
 * given moment in the locale's short format. Merge wires each case to the fixture's contact
 * cursor, that profile and a fixed time, so results never depend on the clock. The later tests
 * prepare a whole message per contact and check address clearing and line breaks in the subject.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "mailing/contactmessage.h"
#include "mailing/mergetext.h"
#include "mailingfixture.h"

namespace {

// A fixed moment keeps date and time placeholders the same on every run.
const QDateTime kNow(QDate(2026, 3, 7), QTime(14, 5, 9));

struct MergeCase
{
    qint64 contact;
    const char* text;
    const char* expected;
};

class MergeTextTest : public MailingFixture
{
protected:
    QString Merge(qint64 contact, const QString& text)
    {
        // Contact moves the shared cursor before MergeText reads it, and the profile is loaded
        // from the database again on every call.
        return MergeText(text, &Contact(contact), TMergeProfile::Load(*db, TMergeProfile::AdministrationOf(*db)), kNow);
    }
};

TEST_F(MergeTextTest, FillsEveryKindOfPlaceholder)
{
    // Booleans give Ja or Nee and null gives nothing, dates come out as day/month/year, and
    // unknown names merge to nothing. Tokens pair each %% with the next one from the left. So in
    // "100%% zeker, %%ComName%%" the text "100" is kept, the pair around " zeker, " is dropped as
    // an unknown name, and ComName%% is left without a partner.
    const MergeCase cases[] = {
        {1, "Offer for %%ComName%%", "Offer for Jan Peeters"},
        {2, "Offer for %%ComName%%", "Offer for "},                      // null: nothing, the blank stays
        {1, "%%comname%%/%%EMAILADDRESS%%", "Jan Peeters/jan@peeters.be"},  // names without regard to case
        {1, "%%Active%%", "Ja"},
        {2, "%%Active%%", "Nee"},
        {3, "[%%Active%%]", "[]"},
        {1, "%%Born%%", "01/05/1990"},
        {1, "[%%NoSuchField%%]", "[]"},
        {1, "%%*company%% - %%*NAME%% - %%*Telephone office%%", "Acme NV - Piet Acme - 09 222"},
        {1, "[%%*NoSuchColumn%%]", "[]"},
        {1, "%%WEBPASSWORD%%", "geheim"},
        {3, "%%Notes%%!", "%%ComName%% 100%!"},                            // a value is never scanned again
        {1, "100%% zeker, %%ComName%%", "100ComName%%"},                   // "%% zeker, %%" is one token
        {1, "%%ComName%% geeft 50%%", "Jan Peeters geeft 50%%"},           // unmatched: kept with its tail
        {1, "%%ComName%%%%ComName%%", "Jan PeetersJan Peeters"},
        {1, "%%%%", ""},
        {1, "geen velden", "geen velden"},
    };
    for (const MergeCase& c : cases)
        EXPECT_EQ(Merge(c.contact, QString::fromUtf8(c.text)).toStdString(), c.expected) << c.text;
}

TEST_F(MergeTextTest, SystemDateAndTimeInTheLocalesFormat)
{
    const QLocale locale;
    // The expected text is built with the same default locale, so the test holds under any locale.
    EXPECT_EQ(Merge(1, QStringLiteral("%%SysteemDatum%% om %%SysteemTijd%%")),
              locale.toString(kNow.date(), QLocale::ShortFormat) + QStringLiteral(" om ")
                  + locale.toString(kNow.time(), QLocale::ShortFormat));
}

TEST_F(MergeTextTest, ProfileIsTheOpenAdministrationsRowOnly)
{
    EXPECT_EQ(TMergeProfile::AdministrationOf(*db), QStringLiteral("Acme"));
    EXPECT_EQ(Merge(1, QStringLiteral("%%*Email%%")), QStringLiteral("piet@acme.be"));
    // An administration without a row of its own must not send another company's data.
    OpenAdministration(QStringLiteral("Lonely"));
    // The new administration gets its own three contacts but shares the two profile rows, and
    // neither row belongs to this name.
    EXPECT_TRUE(TMergeProfile::Load(*db, QStringLiteral("Lonely")).IsEmpty());
    EXPECT_EQ(Merge(1, QStringLiteral("[%%*company%%|%%*Email%%]")), QStringLiteral("[|]"));
    // MergeText with only a contact also leaves profile tokens empty.
    EXPECT_EQ(MergeText(QStringLiteral("[%%*company%%]%%ComName%%"), Contact(1)), QStringLiteral("[]Jan Peeters"));
}

TEST_F(MergeTextTest, WithoutContactOnlyProfileAndSystemFieldsMerge)
{
    // A lowercase name still finds the profile, and with no contact the contact tokens merge to
    // nothing.
    const TMergeProfile profile = TMergeProfile::Load(*db, QStringLiteral("acme"));
    EXPECT_EQ(MergeText(QStringLiteral("%%*company%%:%%ComName%%"), nullptr, profile, kNow), QStringLiteral("Acme NV:"));
}

TEST_F(MergeTextTest, PreparesOneMessagePerContact)
{
    const TMergeProfile profile = TMergeProfile::Load(*db, QStringLiteral("Acme"));
    const TEmailTemplate offer{QStringLiteral("Offer for %%ComName%%"),
                               QStringLiteral("Dear %%ComName%%,\r\n%%*company%%")};
    // The field name picks the column that gives the To address, while cc comes from the contact's
    // cc column.
    const TContactMessage jan = PrepareContactMessage(Contact(1), offer, QStringLiteral("Emailaddress"), profile, kNow);
    EXPECT_EQ(jan.name, QStringLiteral("Jan Peeters"));
    EXPECT_EQ(jan.contactNumber, 1);
    EXPECT_EQ(jan.to, QStringLiteral("jan@peeters.be"));
    EXPECT_EQ(jan.cc, QStringLiteral("boekhouding@peeters.be"));
    EXPECT_TRUE(jan.bcc.isEmpty());
    EXPECT_EQ(jan.subject, QStringLiteral("Offer for Jan Peeters"));
    EXPECT_EQ(jan.body, QStringLiteral("Dear Jan Peeters,\r\nAcme NV"));

    // Invalid addresses are cleared; nothing of them reaches a header.
    const TContactMessage two = PrepareContactMessage(Contact(2), offer, QStringLiteral("Emailaddress"), profile, kNow);
    EXPECT_EQ(two.contactNumber, 2);
    EXPECT_TRUE(two.to.isEmpty());
    EXPECT_TRUE(two.cc.isEmpty());

    // The cc field as the address field is no copy of itself.
    const TContactMessage self = PrepareContactMessage(Contact(1), offer, QStringLiteral("CC"), profile, kNow);
    EXPECT_EQ(self.to, QStringLiteral("boekhouding@peeters.be"));
    EXPECT_TRUE(self.cc.isEmpty());
}

TEST_F(MergeTextTest, LineBreaksOfAMergedSubjectBecomeBlanks)
{
    // The name is given a CR LF and a line shaped like a Bcc header, and Refresh makes the open
    // cursor see the update.
    Exec("UPDATE Adressen SET ComName = ? WHERE nummer = 3", {QStringLiteral("Zoë\r\nBcc: all@x.be\nX")});
    ASSERT_TRUE(contacts->Refresh());
    const TEmailTemplate hello{QStringLiteral("Hallo %%ComName%%"), QStringLiteral("Hallo %%ComName%%")};
    const TContactMessage zoe =
        PrepareContactMessage(Contact(3), hello, QStringLiteral("Emailaddress"), TMergeProfile(), kNow);
    // In the subject each CR LF and each lone LF becomes one blank, while the body keeps them as
    // written.
    EXPECT_EQ(zoe.subject, QStringLiteral("Hallo Zoë Bcc: all@x.be X"));
    EXPECT_EQ(zoe.body, QStringLiteral("Hallo Zoë\r\nBcc: all@x.be\nX"));
    EXPECT_TRUE(zoe.cc.isEmpty());
}

} // namespace
