/*
 * Runs the replace writer program as a child process twice against a 100,000-row database. The
 * first run is killed with SIGKILL once it prints "half". The second run is left to finish. After
 * the kill, a fresh connection must pass SQLite's integrity check and still find every row at
 * 'Oud'. After the full run, every row must read 'Nieuw'.
 */
#include <gtest/gtest.h>

#include <QProcess>

#include "common/testfolder.h"
#include "data/engine/connection.h"

namespace {

// Opens its own connection, so it sees only what reached the file. Returns -1 when opening fails;
// that can never equal a row count, so the caller's check fails too.
int RowsWithPlace(const QString& admin, const QString& place)
{
    std::unique_ptr<TDatabase> db = TDatabase::Open(admin, QString());
    EXPECT_TRUE(db);
    if (!db)
        return -1;
    EXPECT_EQ(db->Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    return db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen WHERE Place = ?"), {place}).toInt();
}

} // namespace

// A replace over 100,000 records is killed (SIGKILL) halfway through its writes: every record
// keeps its old value. Left alone, the same replace changes every record.
TEST(ReplaceKilled, KilledHalfwayLeavesEveryRowOldOrEveryRowNew)
{
    constexpr int kRows = 100000;
    TestFolder folder;
    const QString admin = folder.file(QStringLiteral("admin.sqlite"));
    {
        std::unique_ptr<TDatabase> db = TDatabase::Open(admin, QString());
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(QStringLiteral("CREATE TABLE Adressen (nummer INTEGER PRIMARY KEY, Place CHAR(40))")));
        // The recursive CTE yields 1 to kRows, so one statement inserts rows nummer 1 to 100000,
        // each with Place 'Oud'.
        ASSERT_TRUE(db->Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                            "INSERT INTO Adressen SELECT i, 'Oud' FROM n"),
                             {kRows}));
    }

    QProcess killed;
    killed.start(QStringLiteral(QUILLON_REPLACE_WRITER), {admin});
    ASSERT_TRUE(killed.waitForStarted(10000));
    QByteArray said;
    // Output arrives in chunks, so text is gathered until "half" appears. A false waitForReadyRead
    // (timeout or child exit) ends the loop, and the assert below prints what was read.
    while (!said.contains("half") && killed.waitForReadyRead(60000))
        said += killed.readAllStandardOutput();
    ASSERT_TRUE(said.contains("half")) << said.constData();
    killed.kill();  // SIGKILL
    ASSERT_TRUE(killed.waitForFinished(10000));
    // CrashExit shows the kill, not a normal end, stopped the child, so the 'Oud' count below
    // tests an interrupted write.
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(RowsWithPlace(admin, QStringLiteral("Oud")), kRows);

    QProcess finished;
    finished.start(QStringLiteral(QUILLON_REPLACE_WRITER), {admin});
    ASSERT_TRUE(finished.waitForStarted(10000));
    ASSERT_TRUE(finished.waitForFinished(120000));
    EXPECT_EQ(finished.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(finished.exitCode(), 0) << finished.readAllStandardOutput().constData();
    EXPECT_EQ(RowsWithPlace(admin, QStringLiteral("Nieuw")), kRows);
}
