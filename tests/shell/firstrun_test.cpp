/*
 * Drives the first-run wizard as a user would, mostly by key presses on whatever widget has focus,
 * and checks what it hands back. SetUp points the program folder at a fresh temporary home, loads
 * the translations kept there and installs a message hook that fails on any message box. Run arms
 * a WhenModal callback with the test's steps and then calls RunFirstRunSetup, which blocks while
 * the wizard is modal. Its result tells whether the wizard was finished or cancelled. Each test
 * then inspects the NewAdministration request, the LANGUAGE and MUNT settings in OvraIni and the
 * language index.
 */
#include <gtest/gtest.h>

#include "common/testfolder.h"
#include "data/administration.h"
#include "data/dm.h"
#include "foundation/dialogdriver.h"
#include "foundation/homefolder.h"
#include "foundation/widgets/msgdlg.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"
#include "shell/windows/firstrun.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// A fresh home folder with the shipped translations, as at a first start.
class FirstRunTest : public ::testing::Test
{
protected:
    // The program folder is set before EnsureHomeFolder and before the translations are loaded
    // from that folder, and ResetTranslations clears any table left by an earlier test.
    void SetUp() override
    {
        SetProgramFolder(tmp.path() + QStringLiteral("home/"));
        ASSERT_TRUE(EnsureHomeFolder());
        ResetTranslations();
        LoadTranslations(ProgramFolder() + QStringLiteral("dll/Strings.DAT"));
        SetLanguageIndex(1);
        // Any message box fails the test; the hook's default answer only lets the code under test
        // carry on.
        SetMessageHook([](const MessageRequest& request) {
            ADD_FAILURE() << "unexpected message: " << request.text.toStdString();
            return MessageAnswer{};
        });
    }
    void TearDown() override
    {
        // Hook, language and folder are put back so a later test does not inherit them.
        SetMessageHook(nullptr);
        SetLanguageIndex(1);
        SetProgramFolder(QString());
    }

    // Presses a key where the keyboard focus is, as a user would; the wizard must have put it
    // on the page's first field.
    static void Press(TfrmFirstRun* wizard, Qt::Key key)
    {
        // The focused widget must lie inside the wizard; a failed ASSERT here returns from Press
        // only, so the caller goes on.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && wizard->isAncestorOf(focus)) << "no focus inside the wizard";
        QTest::keyClick(focus, key);
    }

    // Runs the set-up with the steps done in the wizard once it shows.
    bool Run(std::function<void(TfrmFirstRun*)> steps, NewAdministration* request)
    {
        ModalWatchdog watchdog;
        // WhenModal runs the steps once the wizard is shown modally, and waiting for it to be
        // active makes the focus widget valid before the first key press.
        WhenModal([steps](QWidget* modal) {
            auto* wizard = qobject_cast<TfrmFirstRun*>(modal);
            ASSERT_TRUE(wizard);
            ASSERT_TRUE(QTest::qWaitForWindowActive(wizard));
            steps(wizard);
        });
        // RunFirstRunSetup blocks in the wizard's modal loop; its result says whether the wizard
        // was finished, and the request is read afterwards.
        return RunFirstRunSetup(nullptr, request);
    }

    TestFolder tmp;
};

} // namespace

TEST_F(FirstRunTest, EnterOnEveryPageGivesAWorkingAdministration)
{
    NewAdministration request;
    const QString language = DefaultFirstRunLanguage();
    QList<int> pages;
    const bool done = Run(
        [&pages](TfrmFirstRun* wizard) {
            // At most five presses, one per page; the loop also stops as soon as the wizard
            // closes, so a page that will not advance cannot hang it.
            for (int i = 0; i < 5 && wizard->isVisible(); ++i) {
                pages.append(wizard->currentId());
                Press(wizard, Qt::Key_Return);
            }
        },
        &request);
    ASSERT_TRUE(done);
    // Enter alone passes the five pages in this order.
    EXPECT_EQ(pages, (QList<int>{TfrmFirstRun::LanguagePage, TfrmFirstRun::NamePage, TfrmFirstRun::CompanyPage,
                                 TfrmFirstRun::OptionsPage, TfrmFirstRun::SummaryPage}));
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("LANGUAGE")), language);
    EXPECT_EQ(LanguageIndex(), LanguageIndexOf(language));
    // The default name is the translated default, and it must pass the same check used for new
    // names.
    EXPECT_EQ(request.name, Translate(NL("Mijn bedrijf")));
    EXPECT_EQ(request.templateName, QStringLiteral("standaard"));
    EXPECT_FALSE(request.vatInclusive);
    EXPECT_FALSE(request.sampleData);
    QString error;
    EXPECT_TRUE(CheckNewAdministrationName(request.name, &error)) << error.toStdString();

    // The request makes an administration that opens.
    ASSERT_TRUE(CreateAdministrationFiles(request, &error)) << error.toStdString();
    Tdm dm;
    TAdministration admin(DataFolder() + request.name, request.name, &dm);
    EXPECT_EQ(admin.Status(), asOpen) << admin.StatusReason().toStdString();
}

TEST_F(FirstRunTest, TypedCompanyDataAndOptionsReachTheRequest)
{
    NewAdministration request;
    const bool done = Run(
        [](TfrmFirstRun* wizard) {
            Press(wizard, Qt::Key_Return);
            ASSERT_EQ(wizard->currentId(), TfrmFirstRun::NamePage);
            // Ctrl+A selects the default name so the typed text replaces it.
            QTest::keyClick(wizard->NameEdit(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(wizard->NameEdit(), QStringLiteral("Bakkerij Peeters"));
            Press(wizard, Qt::Key_Return);
            ASSERT_EQ(wizard->currentId(), TfrmFirstRun::CompanyPage);
            // The company page's first field gets focus and maps to the profile's Name; Tab moves
            // on to the company field.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Peeters"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Bakkerij Peeters BV"));
            // Zip is typed straight into its edit, without moving the focus there.
            QTest::keyClicks(wizard->CompanyEdit(QStringLiteral("Zip")), QStringLiteral("9000"));
            Press(wizard, Qt::Key_Return);
            ASSERT_EQ(wizard->currentId(), TfrmFirstRun::OptionsPage);
            // Space toggles the focused check box, so both options end up ticked.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);   // VAT inclusive
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);   // sample data
            Press(wizard, Qt::Key_Return);
            ASSERT_EQ(wizard->currentId(), TfrmFirstRun::SummaryPage);
            const QString summary = wizard->findChild<QLabel*>(QStringLiteral("labSummary"))->text();
            // The summary shows the company first, then the name.
            EXPECT_TRUE(summary.contains(QStringLiteral("Bakkerij Peeters BV Peeters"))) << summary.toStdString();
            Press(wizard, Qt::Key_Return);
        },
        &request);
    ASSERT_TRUE(done);
    EXPECT_EQ(request.name, QStringLiteral("Bakkerij Peeters"));
    EXPECT_EQ(request.profile.value(QStringLiteral("Name")), QStringLiteral("Peeters"));
    EXPECT_EQ(request.profile.value(QStringLiteral("company")), QStringLiteral("Bakkerij Peeters BV"));
    EXPECT_EQ(request.profile.value(QStringLiteral("Zip")), QStringLiteral("9000"));
    EXPECT_TRUE(request.vatInclusive);
    EXPECT_TRUE(request.sampleData);
}

TEST_F(FirstRunTest, ABadNameKeepsTheNamePageWithTheReason)
{
    // A folder made in the data folder counts as an existing administration.
    QDir().mkpath(DataFolder() + QStringLiteral("Bestaand"));
    NewAdministration request;
    const bool done = Run(
        [](TfrmFirstRun* wizard) {
            Press(wizard, Qt::Key_Return);
            const struct
            {
                const char* typed;
                QString reason;
            } cases[] = {
                {"", NL("Kies naam en sjabloon voor administratie!")},
                {"a/b", NL("Deze naam kan geen mapnaam zijn: gebruik geen tekens als / \\ : * ? < > en begin of eindig niet met een punt.")},
                {"bestaand", NL("Er bestaat reeds een administratie met dezelfde naam!")},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.typed);
                // Select all and Delete clear the field before each new text is typed.
                wizard->NameEdit()->selectAll();
                QTest::keyClick(wizard->NameEdit(), Qt::Key_Delete);
                // Each refused name keeps the wizard on the name page, shows the matching reason
                // and leaves the focus in the name field; the lowercase spelling of the existing
                // folder is refused too.
                QTest::keyClicks(wizard->NameEdit(), QString::fromUtf8(c.typed));
                Press(wizard, Qt::Key_Return);
                EXPECT_EQ(wizard->currentId(), TfrmFirstRun::NamePage);
                EXPECT_TRUE(wizard->NameErrorLabel()->isVisible());
                EXPECT_EQ(wizard->NameErrorLabel()->text(), c.reason);
                EXPECT_EQ(QApplication::focusWidget(), wizard->NameEdit());
            }
            // Editing the name hides the error at once, before Enter is pressed again.
            QTest::keyClicks(wizard->NameEdit(), QStringLiteral("2"));
            EXPECT_FALSE(wizard->NameErrorLabel()->isVisible());
            Press(wizard, Qt::Key_Return);
            EXPECT_EQ(wizard->currentId(), TfrmFirstRun::CompanyPage);
            // Esc on a later page cancels the whole wizard, so Run returns false.
            Press(wizard, Qt::Key_Escape);
        },
        &request);
    EXPECT_FALSE(done);
}

TEST_F(FirstRunTest, CancelWritesNothingAndKeepsTheLanguage)
{
    // A language index is set before the run, and another row is chosen during it, to show that
    // cancelling restores the first.
    SetLanguageIndex(2);
    NewAdministration request;
    request.name = QStringLiteral("onaangeroerd");
    const bool done = Run(
        [](TfrmFirstRun* wizard) {
            wizard->LanguageList()->setCurrentRow(3);   // German while it runs
            Press(wizard, Qt::Key_Escape);
        },
        &request);
    EXPECT_FALSE(done);
    // A cancelled run leaves the request as it was and writes no LANGUAGE setting.
    EXPECT_EQ(request.name, QStringLiteral("onaangeroerd"));
    EXPECT_TRUE(ReadSetting(OvraIni(), QStringLiteral("LANGUAGE")).isEmpty());
    EXPECT_EQ(LanguageIndex(), 2);
}

TEST_F(FirstRunTest, EnglishChosenShowsEnglishAtOnceAndIsWritten)
{
    NewAdministration request;
    const bool done = Run(
        [](TfrmFirstRun* wizard) {
            // Home goes to the first row, NL; two Down presses reach UK.
            Press(wizard, Qt::Key_Home);
            EXPECT_EQ(wizard->LanguageCode(), QStringLiteral("NL"));
            EXPECT_EQ(wizard->button(QWizard::NextButton)->text(), QStringLiteral("Volgende >"));
            Press(wizard, Qt::Key_Down);
            Press(wizard, Qt::Key_Down);
            EXPECT_EQ(wizard->LanguageCode(), QStringLiteral("UK"));
            // Retranslated at once, before the page is left.
            EXPECT_EQ(wizard->button(QWizard::NextButton)->text(), QStringLiteral("Next >"));
            EXPECT_EQ(wizard->button(QWizard::CancelButton)->text(), QStringLiteral("Cancel"));
            EXPECT_EQ(wizard->page(TfrmFirstRun::LanguagePage)->title(), QStringLiteral("Welcome"));
            EXPECT_EQ(wizard->NameEdit()->text(), QStringLiteral("My company"));
            EXPECT_EQ(wizard->VatInclusiveBox()->text(), QStringLiteral("This administration works VAT inclusive"));
            // Every caption names its own field.
            const struct
            {
                const char* column;
                const char* caption;
            } captions[] = {{"Name", "Name"}, {"company", "Company"}, {"Zip", "Postcode"}, {"vatnr", "VAT number"}};
            for (const auto& c : captions) {
                QLabel* label = nullptr;
                for (QLabel* l : wizard->findChildren<QLabel*>())
                    if (l->buddy() == wizard->CompanyEdit(QString::fromLatin1(c.column)))
                        label = l;
                ASSERT_TRUE(label) << c.column;
                EXPECT_EQ(label->text(), QString::fromLatin1(c.caption));
            }
            EXPECT_EQ(wizard->findChild<QLabel*>(QStringLiteral("labName"))->text(),
                      QStringLiteral("All data of a business is kept in an administration. Give it a name."));
            for (int i = 0; i < 5 && wizard->isVisible(); ++i)
                Press(wizard, Qt::Key_Return);
        },
        &request);
    ASSERT_TRUE(done);
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("LANGUAGE")), QStringLiteral("UK"));
    // UK is language index 3.
    EXPECT_EQ(LanguageIndex(), 3);
    EXPECT_EQ(request.name, QStringLiteral("My company"));
    // No currency was set yet: a new administration counts in euro.
    EXPECT_EQ(ReadSetting(OvraIni(), QStringLiteral("MUNT")), QStringLiteral("EUR"));
}

// A LANGUAGE setting is kept when known; "f" still gives "F", so case does not count; an unknown
// or empty value gives one of the four codes.
TEST_F(FirstRunTest, AnEarlierLanguageChoiceIsTheDefault)
{
    const struct
    {
        const char* setting;
        QString expected;
    } cases[] = {{"DE", QStringLiteral("DE")}, {"f", QStringLiteral("F")}, {"XX", QString()}, {"", QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        ASSERT_TRUE(WriteSetting(OvraIni(), QStringLiteral("LANGUAGE"), QString::fromLatin1(c.setting)));
        const QString language = DefaultFirstRunLanguage();
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(language, c.expected);
        } else {
            EXPECT_TRUE(QStringList({QStringLiteral("NL"), QStringLiteral("F"), QStringLiteral("UK"), QStringLiteral("DE")})
                            .contains(language));
        }
        // A new wizard starts on the same language that DefaultFirstRunLanguage returns.
        TfrmFirstRun wizard;
        EXPECT_EQ(wizard.LanguageCode(), language);
    }
}

// What the wizard shows reads cleanly in every language: no doubled blanks on any page, in
// the summary included.
TEST_F(FirstRunTest, EveryLanguageReadsWithoutDoubledBlanks)
{
    TfrmFirstRun wizard;
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    // The VAT option is ticked so that its line appears in the summary as well.
    wizard.VatInclusiveBox()->setChecked(true);
    // next() up to four times reaches the summary page, where the summary label is filled.
    for (int i = 0; i < 4 && wizard.currentId() != TfrmFirstRun::SummaryPage; ++i)
        wizard.next();
    ASSERT_EQ(wizard.currentId(), TfrmFirstRun::SummaryPage);
    // Choosing each row retranslates the wizard in place; every label, button and page title is
    // then checked for doubled blanks.
    for (int row = 0; row < wizard.LanguageList()->count(); ++row) {
        wizard.LanguageList()->setCurrentRow(row);
        SCOPED_TRACE(wizard.LanguageCode().toStdString());
        QStringList texts{wizard.windowTitle()};
        for (const QLabel* label : wizard.findChildren<QLabel*>())
            texts << label->text();
        for (const QAbstractButton* button : wizard.findChildren<QAbstractButton*>())
            texts << button->text();
        for (int id : wizard.pageIds())
            texts << wizard.page(id)->title();
        const QString summary = wizard.findChild<QLabel*>(QStringLiteral("labSummary"))->text();
        // The summary must keep at least four line breaks, so at least five lines, in each
        // language.
        EXPECT_GE(summary.count(u'\n'), 4) << summary.toStdString();
        for (const QString& text : texts)
            EXPECT_FALSE(text.contains(QStringLiteral("  "))) << text.toStdString();
    }
}
