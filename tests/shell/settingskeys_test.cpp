/*
 * Unit tests for the settings key table and the helpers that load and save ovra.ini and admin.ini
 * through TSettingsLines and TSettingsFiles. Each file is a set of lines made of a key, a space
 * and a value, ended by CR LF. Shown writes a one-line file into a temporary folder, loads it and
 * returns the value the dialog would display, and SettingText turns that value back into the text
 * OK would write, so most cases check one round trip. Other tests cover save order and preserved
 * lines, failures, password file permissions, logo replacement, and the proxy, currency and
 * language rules.
 */
#include <gtest/gtest.h>

#include "common/testfolder.h"
#include "mailing/mailsettings.h"
#include "shell/settingskeys.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

const SettingKey& Key(const char* name)
{
    // The EXPECT names any key missing from the table, so a misspelt case is reported by its name.
    const SettingKey* key = FindSettingKey(QString::fromLatin1(name));
    EXPECT_NE(key, nullptr) << name;
    return *key;
}

class SettingsKeysTest : public ::testing::Test
{
protected:
    QString Ovra() const { return folder.file(QStringLiteral("ovra.ini")); }
    QString Admin() const { return folder.file(QStringLiteral("admin.ini")); }
    // The value shown for the key when the file holds that line (nullptr: no line at all).
    QVariant Shown(const char* key, const char* value)
    {
        // For an absent key the file still exists, holding only an unrelated line. This tests the
        // key's default rather than a missing file.
        folder.write(QStringLiteral("ovra.ini"),
                     value ? QByteArray(key) + ' ' + value + "\r\n" : QByteArray("OTHER 1\r\n"));
        TSettingsLines file(Ovra());
        EXPECT_TRUE(file.Load());
        // The file is reloaded for every call, so no case sees values left over from the one
        // before.
        return ReadSettingValue(file, Key(key));
    }
    TestFolder folder;
};

struct FlagCase
{
    const char* key;
    const char* stored;    // nullptr: absent
    bool shown;
    const char* written;   // what OK writes back unchanged
};

// Each flag shows what the program does with it, and OK writes that back.
TEST_F(SettingsKeysTest, FlagsShowWhatTheirUsersRead)
{
    // Flags follow one of three readings: true unless the text is FALSE, true only for TRUE, or
    // inverted for FASTINVOICE. For example, a stored "false" for FASTINVOICE shows a ticked box
    // and is written back as FALSE.
    const FlagCase cases[] = {
        // Read by their users as "true unless FALSE": absent and garbage stay on.
        {"REMINDERON", nullptr, true, "TRUE"},
        {"REMINDERON", "TRUE", true, "TRUE"},
        {"REMINDERON", "true", true, "TRUE"},
        {"REMINDERON", "FALSE", false, "FALSE"},
        {"REMINDERON", "false", false, "FALSE"},
        {"REMINDERON", "maybe", true, "TRUE"},
        {"BACKUPTEMPLATES", nullptr, true, "TRUE"},
        {"SCANNERMODE", nullptr, true, "TRUE"},
        {"SHOWRINGS", nullptr, true, "TRUE"},
        {"GROEPIFSAME", "garbage", true, "TRUE"},
        {"LBTEL", nullptr, true, "TRUE"},
        {"LBKAL", "False", false, "FALSE"},
        // Read as "only TRUE": absent and garbage stay off.
        {"USEPROXY", nullptr, false, "FALSE"},
        {"USEPROXY", "true", true, "TRUE"},
        {"USEPROXY", "garbage", false, "FALSE"},
        {"CALBOODSVENSTER", "TRUE", true, "TRUE"},
        {"LBWORDSAVE", nullptr, false, "FALSE"},
        // The box means "every product field": ticked for a stored FALSE in any case.
        {"FASTINVOICE", nullptr, false, "TRUE"},
        {"FASTINVOICE", "FALSE", true, "FALSE"},
        {"FASTINVOICE", "false", true, "FALSE"},
        {"FASTINVOICE", "TRUE", false, "TRUE"},
        {"FASTINVOICE", "garbage", false, "TRUE"},
    };
    for (const FlagCase& c : cases) {
        // The trace labels any failure with the key and the stored text, because one loop runs
        // every case.
        SCOPED_TRACE(std::string(c.key) + " = " + (c.stored ? c.stored : "(absent)"));
        const QVariant shown = Shown(c.key, c.stored);
        EXPECT_EQ(shown.toBool(), c.shown);
        // Writing the shown value back normalises spelling, so a stored "true" comes back as TRUE
        // and garbage under REMINDERON comes back as TRUE.
        EXPECT_EQ(SettingText(Key(c.key), shown), QString::fromLatin1(c.written));
    }
}

struct ValueCase
{
    const char* key;
    const char* stored;
    const char* written;
};

TEST_F(SettingsKeysTest, NumbersAndColoursKeepTheirDefaultsForBadInput)
{
    // Unparsable or out-of-range text falls back to the key's default. For STBTW a comma decimal
    // is accepted and written with a point, so "5,5" becomes "5.5". COLOREVEN takes 255 but
    // rejects -5 and 16777216, which is 2^24 and one past the largest 24-bit colour. PROXY is
    // trimmed.
    const ValueCase cases[] = {
        {"TIMERINT", nullptr, "2"},
        {"TIMERINT", "abc", "2"},
        {"TIMERINT", "15", "15"},
        {"BETTERMMND", nullptr, "1"},
        {"MAILPORT", nullptr, "587"},
        {"STBTW", nullptr, "21"},
        {"STBTW", "5.5", "5.5"},
        {"STBTW", "5,5", "5.5"},
        {"STBTW", "six", "21"},
        {"COLOREVEN", nullptr, "14286847"},
        {"COLOREVEN", "255", "255"},
        {"COLOREVEN", "-5", "14286847"},
        {"COLOREVEN", "16777216", "14286847"},
        {"COLORBACK", "green", "16777215"},
        {"MUNT", nullptr, "BEF"},
        {"MAILSECURITY", nullptr, "STARTTLS"},
        {"PROXY", "  proxy:8080  ", "proxy:8080"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + (c.stored ? c.stored : "(absent)"));
        EXPECT_EQ(SettingText(Key(c.key), Shown(c.key, c.stored)), QString::fromLatin1(c.written));
    }
}

TEST_F(SettingsKeysTest, AdministrationCopiesDefaultToOne)
{
    // NOCOPIESF is not a number and NOCOPIESL is absent, so both read as 1, while NOCOPIESC keeps
    // its 3.
    folder.write(QStringLiteral("admin.ini"), "NOCOPIESF x\r\nNOCOPIESC 3\r\n");
    TSettingsLines file(Admin());
    ASSERT_TRUE(file.Load());
    const TSettingValues values = ReadSettingValues(file, AdminSettingKeys());
    EXPECT_EQ(values.value(QStringLiteral("NOCOPIESF")).toInt(), 1);
    EXPECT_EQ(values.value(QStringLiteral("NOCOPIESC")).toInt(), 3);
    EXPECT_EQ(values.value(QStringLiteral("NOCOPIESL")).toInt(), 1);
}

// Missing files are made; the bytes are the keys in the table's order, CR LF; lines of other
// keys, and keys that only start alike, stay as they were.
TEST_F(SettingsKeysTest, SaveWritesBothFilesOnceInTableOrder)
{
    // The file holds MUNTOUD, which only starts like MUNT, DEFADMIN, which is not in the values
    // saved, a lowercase munt, and an unclear REMINDERON.
    folder.write(QStringLiteral("ovra.ini"), "MUNTOUD BEF\r\nDEFADMIN demo\r\nmunt USD\r\nREMINDERON maybe\r\n");
    TSettingsFiles files;
    ASSERT_TRUE(files.Load(Ovra(), Admin()));
    // The lowercase munt line is read as MUNT, so key matching on load ignores case.
    EXPECT_EQ(files.ovraValues.value(QStringLiteral("MUNT")).toString(), QStringLiteral("USD"));
    // Only four keys are set. REMINDERON loaded "maybe" as true and is written as TRUE. COLOREVEN
    // was absent and carries its default. FASTINVOICE was absent and reads false, which the
    // inverted flag writes as TRUE.
    files.ovraValues = {{QStringLiteral("MUNT"), QStringLiteral("EUR")},
                        {QStringLiteral("REMINDERON"), files.ovraValues.value(QStringLiteral("REMINDERON"))},
                        {QStringLiteral("COLOREVEN"), files.ovraValues.value(QStringLiteral("COLOREVEN"))},
                        {QStringLiteral("FASTINVOICE"), files.ovraValues.value(QStringLiteral("FASTINVOICE"))}};
    // The admin values are given with LBTEL first, but the missing admin.ini is created with
    // LASTNRF first, which follows the table's order rather than the order given.
    files.adminValues = {{QStringLiteral("LBTEL"), true}, {QStringLiteral("LASTNRF"), QStringLiteral("2026/007")}};
    QString error;
    ASSERT_TRUE(files.Save(&error)) << error.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("ovra.ini")),
              QByteArray("MUNTOUD BEF\r\nDEFADMIN demo\r\nMUNT EUR\r\nREMINDERON TRUE\r\n"
                         "FASTINVOICE TRUE\r\nCOLOREVEN 14286847\r\n"));
    EXPECT_EQ(folder.read(QStringLiteral("admin.ini")), QByteArray("LASTNRF 2026/007\r\nLBTEL TRUE\r\n"));
}

// A file that cannot be read stops the save before anything is written; a file that cannot
// be written is named and not reported as saved.
TEST_F(SettingsKeysTest, FailuresAreReportedAndNothingHalfWritten)
{
    folder.write(QStringLiteral("ovra.ini"), "VERKEXCL FALSE\r\n");
    // A folder with the file's name cannot be read as a file, so Load fails and the later Save
    // must fail without touching ovra.ini.
    QDir(folder.path()).mkdir(QStringLiteral("admin.ini"));   // a folder where the file should be
    TSettingsFiles files;
    QString error;
    EXPECT_FALSE(files.Load(Ovra(), Admin(), &error));
    files.ovraValues.insert(QStringLiteral("VERKEXCL"), true);
    error.clear();
    EXPECT_FALSE(files.Save(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("admin.ini"))) << error.toStdString();
    // ovra.ini keeps its old bytes, which shows the save stopped before writing either file.
    EXPECT_EQ(folder.read(QStringLiteral("ovra.ini")), QByteArray("VERKEXCL FALSE\r\n"));

    TestFolder readOnly;
    readOnly.write(QStringLiteral("ovra.ini"), "VERKEXCL FALSE\r\n");
    // The folder is made read-only, with owner read and execute only, so the save cannot write
    // there.
    QFile::setPermissions(readOnly.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TSettingsFiles locked;
    ASSERT_TRUE(locked.Load(readOnly.file(QStringLiteral("ovra.ini")), readOnly.file(QStringLiteral("admin.ini"))));
    locked.ovraValues.insert(QStringLiteral("VERKEXCL"), true);
    error.clear();
    const bool saved = locked.Save(&error);
    // Permissions are restored before any check, so the temporary folder can be cleaned up even
    // when an expectation fails.
    QFile::setPermissions(readOnly.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Root ignores permission bits, so the save could succeed there, and the failure checks run
    // only for other users.
    if (getuid() != 0) {
        EXPECT_FALSE(saved);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readOnly.read(QStringLiteral("ovra.ini")), QByteArray("VERKEXCL FALSE\r\n"));
    }
}

TEST_F(SettingsKeysTest, AFileWithAPasswordIsTheOwnersAlone)
{
    folder.write(QStringLiteral("ovra.ini"), "HOSTNAME mail.example.com\r\n");
    // The file starts readable by group and others, so the test can show that saving a password
    // removes those bits.
    QFile::setPermissions(Ovra(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
    TSettingsFiles files;
    ASSERT_TRUE(files.Load(Ovra(), Admin()));
    files.ovraValues.insert(QStringLiteral("MAILPWD"), QStringLiteral("s3cret"));
    ASSERT_TRUE(files.Save());
    // No group or other read or write bit is left after a save that holds MAILPWD.
    EXPECT_EQ(QFile::permissions(Ovra()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                            | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(ReadMailPassword(Ovra()), QStringLiteral("s3cret"));
}

// The scaled file becomes the data folder's COMPANY_LOGO; the previous logo goes only when it
// is a plain name in the administration folder.
TEST_F(SettingsKeysTest, AScaledLogoReplacesThePreviousOneSafely)
{
    // The program folder has a bmp subfolder for the scaled picture, and the data folder has a
    // Demo administration folder.
    QDir(folder.path()).mkpath(QStringLiteral("bmp"));
    QDir(folder.path()).mkpath(QStringLiteral("data/Demo"));
    const QString program = folder.path();
    const QString data = folder.file(QStringLiteral("data/"));
    const QString admin = folder.file(QStringLiteral("data/Demo/"));
    const struct { const char* previous; bool previousGoes; } cases[] = {
        {"oud.bmp", true}, {"../oud.bmp", false}, {"/tmp/elders.bmp", false}};
    // Each pass rewrites the scaled file, the old logo and a stale scaled copy, so every case
    // starts from the same files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous);
        folder.write(QStringLiteral("bmp/temp.JPG"), "scaled");
        folder.write(QStringLiteral("data/Demo/oud.bmp"), "old");
        folder.write(QStringLiteral("data/Demo/Scaled_COMPANY_LOGO.jpg"), "stale");
        QString error;
        const QString name = TakeScaledLogo(program, data, admin, QStringLiteral("temp.JPG"),
                                            QString::fromLatin1(c.previous), &error);
        // The name takes a lowercase extension from temp.JPG, and the scaled bytes land in the
        // data folder.
        EXPECT_EQ(name, QStringLiteral("COMPANY_LOGO.jpg")) << error.toStdString();
        EXPECT_EQ(folder.read(QStringLiteral("data/COMPANY_LOGO.jpg")), QByteArray("scaled"));
        EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("bmp/temp.JPG"))));
        EXPECT_FALSE(QFile::exists(admin + QStringLiteral("Scaled_COMPANY_LOGO.jpg")));
        // Only the plain name inside the administration folder is removed. A parent-relative path
        // and an absolute path leave the file in place.
        EXPECT_EQ(QFile::exists(admin + QStringLiteral("oud.bmp")), !c.previousGoes);
    }
    QString error;
    // A missing source file gives an empty name and an error, and the logo from the last pass
    // stays untouched.
    EXPECT_TRUE(TakeScaledLogo(program, data, admin, QStringLiteral("gone.jpg"), QStringLiteral("oud.bmp"), &error)
                    .isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("data/COMPANY_LOGO.jpg")), QByteArray("scaled")) << "the old logo stays";
}

TEST(SettingsRules, AHandTypedProxySurvivesWhenTheSystemHasNone)
{
    // The system proxy replaces the stored one only when use is on. When the system has none, the
    // typed proxy and its use flag are kept, even if both are empty.
    const struct { const char* stored; bool use; const char* system; const char* shown; bool shownUse; } cases[] = {
        {"proxy.lan:3128", true, "", "proxy.lan:3128", true},
        {"proxy.lan:3128", true, "sys:8080", "sys:8080", true},
        {"", false, "sys:8080", "", false},
        {"", true, "", "", true},
    };
    for (const auto& c : cases) {
        const ShownProxy shown = ProxyToShow(QString::fromLatin1(c.stored), c.use, QString::fromLatin1(c.system));
        EXPECT_EQ(shown.proxy, QString::fromLatin1(c.shown)) << c.stored << " / " << c.system;
        EXPECT_EQ(shown.use, c.shownUse) << c.stored << " / " << c.system;
    }
}

TEST(SettingsRules, AlternativeCurrencyIsTheEuroUnlessTheEuroIsMain)
{
    // The alternative is EUR unless the main currency is the euro, given as a code in any case or
    // as the euro sign U+20AC. In that case the stored alternative is kept.
    EXPECT_EQ(AlternativeCurrencyFor(QStringLiteral("BEF"), QStringLiteral("USD")), QStringLiteral("EUR"));
    EXPECT_EQ(AlternativeCurrencyFor(QStringLiteral("eur"), QStringLiteral("USD")), QStringLiteral("USD"));
    EXPECT_EQ(AlternativeCurrencyFor(QString(QChar(0x20AC)), QStringLiteral("BEF")), QStringLiteral("BEF"));
}

TEST(SettingsRules, LanguageButtons)
{
    // Known codes are upper-cased, an unknown code falls back to NL, and an empty code stays
    // empty.
    const std::pair<const char*, const char*> cases[] = {
        {"F", "F"}, {"uk", "UK"}, {"DE", "DE"}, {"NL", "NL"}, {"xx", "NL"}, {"", ""}};
    for (const auto& [stored, button] : cases)
        EXPECT_EQ(LanguageButtonOf(QString::fromLatin1(stored)), QString::fromLatin1(button)) << stored;
}

} // namespace
