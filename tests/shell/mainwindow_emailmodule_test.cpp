#include "mainwindow_fixture.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeWidget>

#include "data/dm.h"
#include "data/engine/connection.h"
#include "mailing/windows/emailmodule.h"
#include "reports/windows/templateselector.h"
#include "shell/features.h"
#include "shell/windows/explorergrid.h"

namespace {

// The Demo administration with three more contacts, the second without an address; no mail
// server is set.
class MainWindowEmailModuleTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        ShownMainWindowTest::SetUp();
        MakeAdministration();
        {
            auto db = AdministrationDatabase();
            ASSERT_TRUE(db);
            QString error;
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, Emailaddress) VALUES "
                                                "(9001, 'Mailtest Aerts', 'info@aerts.be'), (9002, 'Mailtest Claes', NULL), "
                                                "(9003, 'Mailtest Dewilde', 'post@dewilde.be')"),
                                 {}, &error))
                << error.toStdString();
        }
        ShowStartedWindow();
        window->runEmailModule = [this](TfrmEmailModule& mail) {
            for (const TMailRecord& record : mail.Records())
                shown << record.message.name + QLatin1Char('/') + QString::number(record.state);
            return 0;
        };
    }

    QStringList shown;
};

TEST_F(MainWindowEmailModuleTest, TheSelectorsEmailChoiceMailsTheExplorersScope)
{
    EXPECT_TRUE(IsFeatureAvailable(TFeature::Email));
    EXPECT_TRUE(HasTemplateAction(4));
    QAction* item = FindMenuAction(window->FileMenu(), QStringLiteral("E-&mail"));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());

    // The whole list.
    window->findChild<TDBGridwListX*>()->SetAllSelected(true);
    window->OpenEmailModule(QStringLiteral("Default.ema"), QString(), false);
    EXPECT_EQ(shown.filter(QStringLiteral("Mailtest")),
              (QStringList{QStringLiteral("Mailtest Aerts/0"), QStringLiteral("Mailtest Claes/2"),
                           QStringLiteral("Mailtest Dewilde/0")}));

    // Direct mode without a server sends nothing and names the settings.
    messages.clear();
    window->OpenEmailModule(QStringLiteral("Default.ema"), QString(), true);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("mailserver"))) << messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(ProgramFolder() + QStringLiteral("directmail.log")));
}

} // namespace
