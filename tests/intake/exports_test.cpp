// libintake.so as the program reaches it: loaded from the build through the client.
#include "intake_fixture.h"
#include "wizard_helpers.h"

#include "intake/intakeclient.h"

#include "foundation/sharedlibrary.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

TEST(IntakeLibrary, OnlyTheTwoExportsLeaveIt)
{
    // The library is loaded by its short name from beside the test executable.
    SharedLibrary library(QStringLiteral("intake"));
    ASSERT_TRUE(library.isLoaded()) << "libintake.so is not beside the test";
    QProcess nm;
    // nm prints only the dynamic symbols the library defines, one "address type name" line each.
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), library.fileName()});
    ASSERT_TRUE(nm.waitForFinished(30000));
    QStringList exported;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        // Lines without three parts, such as undefined or blank ones, are skipped. Symbols of type
        // "A" are skipped too.
        if (parts.size() == 3 && parts.at(1) != "A")
            exported.append(QString::fromLatin1(parts.at(2)));
    }
    // Sorting makes the comparison independent of nm's output order.
    exported.sort();
    EXPECT_EQ(exported, QStringList({"ImportIt", "ImportToDelimited"}));
}

namespace {

class IntakeThroughLibrary : public IntakeFixture
{
protected:
    void SetUp() override
    {
        IntakeFixture::SetUp();
        // The library's own foundation finds the home folder as the program's does.
        qputenv("QUILLON_HOME", home.toUtf8());
    }
    // The variable is cleared so later tests do not inherit this home folder.
    void TearDown() override
    {
        qunsetenv("QUILLON_HOME");
        IntakeFixture::TearDown();
    }
};

} // namespace

TEST_F(IntakeThroughLibrary, ImportItRunsTheWizardInsideTheLibrary)
{
    const QString file = WriteCsv("Name;Place;Zip\r\nPeeters;Gent;9000\r\nClaes;Brugge;8000\r\n");
    QStringList shownTexts;
    // The handler fills in the source file and clicks Next three times. The handlers for the two
    // message windows are registered before the third click, which opens them.
    WhenShown(QStringLiteral("formImport"), [&](QWidget* wizard) {
        wizard->findChild<QLineEdit*>(QStringLiteral("editBrontabel"))->setText(file);
        auto* next = wizard->findChild<QPushButton*>(QStringLiteral("btnNext"));
        QTest::mouseClick(next, Qt::LeftButton);  // the links
        QTest::mouseClick(next, Qt::LeftButton);  // the duplicate check
        // The confirmation and then the count, in the library's own message window.
        WhenShown(QStringLiteral("TmyMsgDlg"), [&](QWidget* question) {
            WhenShown(QStringLiteral("TmyMsgDlg"), [&](QWidget* notice) {
                // A notice is recorded only when its window has buttons; the empty entry would
                // show a window without any.
                shownTexts.append(notice->findChildren<QPushButton*>().isEmpty() ? QString() : QStringLiteral("notice"));
                QTest::mouseClick(ButtonOf(notice, QStringLiteral("OK")), Qt::LeftButton);
            });
            QTest::mouseClick(ButtonOf(question, QStringLiteral("Ja")), Qt::LeftButton);
        });
        QTest::mouseClick(next, Qt::LeftButton);
    });
    // The call goes through the client, so the wizard, its windows and the import all run inside
    // the loaded library. The return value is the imported count.
    const int result = ImportIntoTable(QStringLiteral("Adressen"), QStringLiteral("Products"), QStringLiteral("Test"),
                                       true, Folder(QStringLiteral("Test")));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(shownTexts, QStringList({"notice"}));
    // Only rows with a Place are compared, in identifier order, which gives the two imported
    // records in file order.
    EXPECT_EQ(Column(QStringLiteral("SELECT Name FROM Adressen WHERE Place <> '' ORDER BY nummer")),
              QStringList({"Peeters", "Claes"}));
}

TEST_F(IntakeThroughLibrary, RefusedArgumentsGiveMinusOne)
{
    // A table name that is no name, and an administration name leading out of the data folder.
    EXPECT_EQ(ImportIntoTable(QStringLiteral("Adressen; DROP TABLE x"), QString(), QStringLiteral("Test"), false,
                              Folder(QStringLiteral("Test"))),
              -1);
    WhenShown(QStringLiteral("TmyMsgDlg"), [](QWidget* notice) {
        QTest::mouseClick(ButtonOf(notice, QStringLiteral("OK")), Qt::LeftButton);
    });
    EXPECT_EQ(ImportToDelimitedText(QStringLiteral("../../etc"), tmp.path()), -1);
}
