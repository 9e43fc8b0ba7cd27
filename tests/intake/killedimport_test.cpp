#include "intake_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

namespace {

constexpr int kRows = 100000;

class KilledImportTest : public IntakeFixture
{
protected:
    QString BigCsv()
    {
        QByteArray csv = "naam;plaats\r\n";
        csv.reserve(kRows * 24);
        for (int i = 1; i <= kRows; ++i)
            csv += "Contact " + QByteArray::number(i) + ";Gent\r\n";
        return WriteCsv(csv);
    }
    QStringList Arguments(const QString& csv) const { return {home, QStringLiteral("Test"), csv}; }
};

} // namespace

// The run is one transaction: a program killed at any moment leaves a sound file holding all
// rows or none of them.
TEST_F(KilledImportTest, AKilledImportLeavesAllRowsOrNone)
{
    const QString csv = BigCsv();
    const int before = Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt();
    db.reset();

    // One run to the end tells how long a whole import takes here.
    QProcess whole;
    QElapsedTimer clock;
    clock.start();
    whole.start(QStringLiteral(QUILLON_IMPORT_WRITER), Arguments(csv));
    ASSERT_TRUE(whole.waitForFinished(300000));
    ASSERT_EQ(whole.exitCode(), 0) << whole.readAllStandardError().toStdString();
    const qint64 wholeMs = qMax<qint64>(clock.elapsed(), 50);
    int expected = before + kRows;

    for (int round = 0; round < 6; ++round) {
        QProcess killed;
        killed.start(QStringLiteral(QUILLON_IMPORT_WRITER), Arguments(csv));
        ASSERT_TRUE(killed.waitForStarted(10000));
        QThread::msleep(QRandomGenerator::global()->bounded(int(wholeMs)));
        killed.kill();  // SIGKILL
        ASSERT_TRUE(killed.waitForFinished(60000));

        db = Open(QStringLiteral("Test"));
        ASSERT_TRUE(db);
        EXPECT_EQ(Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const int count = Scalar(QStringLiteral("SELECT count(*) FROM Adressen")).toInt();
        EXPECT_TRUE(count == expected || count == expected + kRows) << "round " << round << ": " << count;
        expected = count;
        // Identifiers stay unique whatever happened.
        EXPECT_EQ(Scalar(QStringLiteral("SELECT count(DISTINCT nummer) FROM Adressen")).toInt(), count);
        db.reset();
    }
}
