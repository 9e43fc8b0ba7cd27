// The quillon program as a user starts it: real processes on a temporary home folder.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "cards/screenbuild.h"
#include "common/testfolder.h"
#include "data/newadministration.h"
#include "foundation/homefolder.h"
#include "foundation/widgets/msgdlg.h"
#include "foundation/settingsfile.h"
#include "shell/exitmarker.h"
#include "shell/windows/mainwindow.h"
#include "shell/windows/program.h"

namespace {

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home folder is the test folder itself. The started processes reach it through
        // QUILLON_HOME.
        SetProgramFolder(home.path());
        ASSERT_TRUE(EnsureHomeFolder());
        SetMessageHook([this](const MessageRequest& request) {
            messages.append(request.text);
            return MessageAnswer{};
        });
    }
    void TearDown() override
    {
        // Kills any program a failed assertion left running, so no process outlives the test or
        // holds its folder.
        for (QProcess* p : {&first, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        SetMessageHook(nullptr);
        SetProgramFolder(QString());
    }

    void Start(QProcess& process)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLON_HOME"), home.path());
        // Runs the program with the offscreen platform, so no display is needed.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProgram(QStringLiteral(QUILLON_BINARY_DIR "/bin/quillon"));
        process.start();
        ASSERT_TRUE(process.waitForStarted(5000)) << process.errorString().toStdString();
    }

    TestFolder home;
    QStringList messages;
    QProcess first;
    QProcess second;
};

TEST_F(ProgramTest, SecondStartOnlyActivatesTheFirst)
{
    // The test runs the real built binary, so it stops at once with a hint when that binary is
    // missing.
    ASSERT_TRUE(QFile::exists(QStringLiteral(QUILLON_BINARY_DIR "/bin/quillon"))) << "build the quillon target";
    NewAdministration request;
    request.name = QStringLiteral("Demo");
    QString error;
    ASSERT_TRUE(CreateAdministrationFiles(request, &error)) << error.toStdString();
    WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), request.name);
    // Marks the previous run as ended cleanly, so the first start does no repair.
    SaveExitMarker({QStringLiteral("OK")});

    Start(first);
    // The first listens before it writes the administration into the exit marker.
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms, for up to 20 s, until the first start writes Demo into the marker. The
    // test treats that as the moment the first is listening for a second start. Any exit before
    // then fails with the program's stderr.
    while (LoadExitMarker() != QStringList{QStringLiteral("Demo")} && clock.elapsed() < 20000) {
        first.waitForFinished(50);
        ASSERT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
    }
    ASSERT_EQ(LoadExitMarker(), QStringList{QStringLiteral("Demo")});

    clock.restart();
    Start(second);
    // The second start must end within 5 s, and the test asks for under 3 s. It must exit normally
    // with code 0 and leave the marker as it was.
    ASSERT_TRUE(second.waitForFinished(5000)) << "a second start ends at once";
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(LoadExitMarker(), QStringList{QStringLiteral("Demo")}) << "the second start touched no data";

    QByteArray said;
    clock.restart();
    // Gathers the first program's stderr for up to 5 s, until it reports that a second start asked
    // for its window.
    while (!said.contains("a second start asked for the window") && clock.elapsed() < 5000) {
        first.waitForReadyRead(100);
        said += first.readAllStandardError();
    }
    EXPECT_TRUE(said.contains("a second start asked for the window")) << said.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << "the first goes on";
}

TEST_F(ProgramTest, UncleanExitRepairsAndReportsBeforeTheStartGoesOn)
{
    NewAdministration request;
    request.name = QStringLiteral("Demo");
    request.buildScreen = BuildScreenFromTemplate;
    ASSERT_TRUE(CreateAdministrationFiles(request));
    WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), request.name);
    {
        // A crash: the marker still names the administration. Nothing is damaged: no report.
        SaveExitMarker({QStringLiteral("Demo")});
        TfrmMain window(ProgramStartupServices());
        window.keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
        EXPECT_TRUE(window.StartUp());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    }
    // The database file went missing: the repair says so, then the start reports and ends.
    QFile::rename(home.file(QStringLiteral("data/Demo/admin.sqlite")), home.file(QStringLiteral("elsewhere.sqlite")));
    SaveExitMarker({QStringLiteral("Demo")});
    TfrmMain window(ProgramStartupServices());
    EXPECT_FALSE(window.StartUp());
    // Two messages are expected, in this order: the repair's, naming the missing admin.sqlite, and
    // then the start's failure, ending in "(Cannot open database)".
    ASSERT_EQ(messages.size(), 2) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("admin.sqlite"))) << messages.at(0).toStdString();
    EXPECT_TRUE(messages.at(1).endsWith(QStringLiteral("(Cannot open database)"))) << messages.at(1).toStdString();
}

} // namespace
