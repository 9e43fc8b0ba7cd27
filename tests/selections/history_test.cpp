/*
 * Tests how history entries are written to and deleted from the Log table, using the
 * HistoryFixture database and folder. AddHistoryEntry and AddHistoryEntries store the type,
 * contact, contact name, data cut to 60 characters, and a note that printed documents and reports
 * get a heading for. Identifiers come from the LogID counter, and writes join any transaction the
 * caller has open. DeleteHistoryEntries asks before deleting. DeleteHistoryEntryIds deletes
 * without asking, removes a Word entry's file from the contact's numbered subfolder only after the
 * deletion commits, and removes that subfolder once it is empty. HistoryDocumentPath refuses names
 * that could leave that subfolder. HistoryFilterText and HistoryCaption turn a THistoryFilter into
 * a Log filter and a window title.
 */
#include "historyfixture.h"

#include <QDate>
#include <QDir>
#include <QScopeGuard>
#include <QSet>

#include "data/counters.h"
#include "data/engine/table.h"

using History = HistoryFixture;

TEST_F(History, EveryTypeWritesItsDataAndNote)
{
    // Builds an expected note: the heading, CRLF, then the note.
    const auto Headed = [](const char* heading, const char* note) {
        return QVariant(QString::fromUtf8(heading) + QStringLiteral("\r\n") + QString::fromUtf8(note));
    };
    const struct
    {
        int type;
        int kind;
        QString note;
        QString data;
        // A null QVariant means the note column must stay NULL, as it does for an empty note on a
        // telephone or note entry.
        QVariant expectedNote;
    } cases[] = {
        {htTelephone, 0, {}, QStringLiteral("09 123 45 67"), QVariant()},
        {htFax, 0, QStringLiteral("tekst"), QStringLiteral("onderwerp"), QStringLiteral("tekst")},
        {htEmail, 0, QStringLiteral("tekst\r\nBijlage:\r\na.pdf\r\n"), QStringLiteral("onderwerp"),
         QStringLiteral("tekst\r\nBijlage:\r\na.pdf\r\n")},
        {htWordDocument, 0, QStringLiteral("Word document"), QStringLiteral("brief.odt"), QStringLiteral("Word document")},
        {htPrintedReport, 0, QStringLiteral("Lijst Adressen afgedrukt"), QStringLiteral("Adressen"),
         QStringLiteral("Lijst Adressen afgedrukt")},
        {htAppointment, 0, QStringLiteral("Afspraak"), QStringLiteral("Bezoek"), QStringLiteral("Afspraak")},
        {htNote, 0, {}, QStringLiteral("Notitie"), QVariant()},
        // Printed documents: a heading per kind, the note between parentheses.
        {htPrintedDocument, 1, QStringLiteral("N"), QStringLiteral("D"), Headed("Factuur nr: D afgedrukt", "(N)")},
        {htPrintedDocument, 2, QStringLiteral("N"), QStringLiteral("D"), Headed("Offerte nr: D afgedrukt", "(N)")},
        {htPrintedDocument, 3, QStringLiteral("N"), QStringLiteral("D"), Headed("Creditnota nr: D afgedrukt", "(N)")},
        {htPrintedDocument, 4, QStringLiteral("N"), QStringLiteral("D"),
         Headed("Aankoopsfactuur nr: D afgedrukt", "(N)")},
        {htPrintedReport, 70, {}, {}, Headed("Overzicht verkoopsdocumenten afgedrukt", "()")},
        {htPrintedReport, 71, {}, {}, Headed("Overzicht facturen afgedrukt", "()")},
        {htPrintedReport, 72, {}, {}, Headed("Overzicht offertes afgedrukt", "()")},
        {htPrintedReport, 73, {}, {}, Headed("Overzicht creditnotas afgedrukt", "()")},
        {htPrintedReport, 74, {}, {}, Headed("Overzicht onbetaalde facturen afgedrukt", "()")},
        {htPrintedReport, 75, {}, {}, Headed("Overzicht aankoopsfacturen afgedrukt", "()")},
        // Another kind: an empty heading; a kind on another type: no heading.
        {htPrintedDocument, 9, QStringLiteral("N"), QStringLiteral("D"), Headed(" afgedrukt", "(N)")},
        {htNote, 1, QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("N")},
        // A "%s" in the data or note stays as written.
        {htPrintedDocument, 1, QStringLiteral("%s"), QStringLiteral("%s"), Headed("Factuur nr: %s afgedrukt", "(%s)")},
    };
    // Checks that every new identifier is larger than the one before.
    qint64 previous = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 kind %2").arg(c.type).arg(c.kind).toStdString());
        // The fixture names contact 2 "Naam 2", which the name column must hold.
        const qint64 id = Add(c.type, 2, c.data, c.note, c.kind);
        EXPECT_GT(id, previous);
        previous = id;
        const QVariantList row = Entry(id);
        // Entry returns seven columns in a fixed order: type, contact, name, data, note, date,
        // time.
        ASSERT_EQ(row.size(), 7);
        EXPECT_EQ(row.at(0).toInt(), c.type);
        EXPECT_EQ(row.at(1).toLongLong(), 2);
        EXPECT_EQ(row.at(2).toString(), QStringLiteral("Naam 2"));
        EXPECT_EQ(row.at(3).toString(), c.data);
        // Empty data is stored as an empty string, never as NULL.
        EXPECT_FALSE(row.at(3).isNull());
        EXPECT_EQ(row.at(4), c.expectedNote);
        // The table's defaults give the moment.
        EXPECT_EQ(row.at(5).toString(), QDate::currentDate().toString(Qt::ISODate));
        EXPECT_FALSE(row.at(6).toString().isEmpty());
    }
    // The identifier counter follows, as for every table with a counter.
    EXPECT_EQ(StoredCounter(db.get(), QStringLiteral("LogID")), previous);
}

TEST_F(History, DataIsCutToSixtyCharacters)
{
    // One case sits exactly at the limit, and 62 characters are cut back to it.
    const QString sixty(60, QLatin1Char('x'));
    // A four-byte UTF-8 sequence, so it takes two QChars.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct
    {
        QString data;
        QString stored;
    } cases[] = {
        {{}, {}},
        {sixty, sixty},
        {sixty + QStringLiteral("yz"), sixty},
        // A character pair across the cut is left out whole.
        {QString(59, QLatin1Char('x')) + smile, QString(59, QLatin1Char('x'))},
        {QString(58, QLatin1Char('x')) + smile + QStringLiteral("z"), QString(58, QLatin1Char('x')) + smile},
    };
    for (const auto& c : cases) {
        const qint64 id = Add(htTelephone, 1, c.data);
        // On failure the message shows the input's length.
        EXPECT_EQ(Entry(id).at(3).toString(), c.stored) << c.data.size();
    }
    // The heading of a printed document still shows the whole number.
    const QString longNumber(70, QLatin1Char('7'));
    // Seventy digits: the data column keeps 60, but the heading in the note holds all 70.
    const qint64 id = Add(htPrintedDocument, 1, longNumber, QStringLiteral("N"), 1);
    EXPECT_EQ(Entry(id).at(3).toString(), longNumber.left(60));
    EXPECT_TRUE(Entry(id).at(4).toString().contains(longNumber));
}

TEST_F(History, AnEntryBelongsToTheCallersTransaction)
{
    // Entries added inside the caller's open transaction disappear with its rollback and stay
    // after its commit.
    ASSERT_TRUE(db->Transaction());
    Add(htPrintedReport, 1, QStringLiteral("Lijst"));
    Add(htPrintedReport, 2, QStringLiteral("Lijst"));
    db->Rollback();
    EXPECT_EQ(Count(), 0);

    ASSERT_TRUE(db->Transaction());
    Add(htPrintedReport, 1, QStringLiteral("Lijst"));
    ASSERT_TRUE(db->Commit());
    EXPECT_EQ(Count(), 1);
}

TEST_F(History, ManyEntriesAtOnceTakeTheNextIdentifiersAndTheCounterFollows)
{
    // Identifiers are counted from this first entry, so the batch below must take before+1 to
    // before+3.
    const qint64 before = Add(htNote, 1, QStringLiteral("eerst"));
    QList<THistoryEntry> entries;
    for (int contact = 10; contact < 13; ++contact) {
        THistoryEntry entry;
        entry.type = htPrintedDocument;
        entry.contactId = contact;
        entry.contactName = QStringLiteral("Naam %1").arg(contact);
        entry.documentKind = 1;
        entry.note = QStringLiteral("factuur");
        entry.data = QStringLiteral("F%1").arg(contact);
        entries.append(entry);
    }
    QString error;
    // The contacts 10, 11 and 12 get the next identifiers in list order, so before+3 is contact 12
    // with data "F12".
    ASSERT_TRUE(AddHistoryEntries(place, entries, &error)) << error.toStdString();
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(Entry(before + 3).at(1).toLongLong(), 12);
    EXPECT_EQ(Entry(before + 3).at(3).toString(), QStringLiteral("F12"));
    EXPECT_TRUE(Entry(before + 3).at(4).toString().contains(QStringLiteral("factuur")));
    // The counter is past them, so the next single entry follows them.
    EXPECT_EQ(Add(htNote, 2, QStringLiteral("daarna")), before + 4);

    // Inside a transaction that rolls back, none of them stays.
    ASSERT_TRUE(db->Transaction());
    // The batch adds three more entries inside the transaction; after the rollback the count is
    // still the earlier 4 plus "daarna".
    ASSERT_TRUE(AddHistoryEntries(place, entries, &error));
    db->Rollback();
    EXPECT_EQ(Count(), 5);
}

TEST_F(History, APlaceWithoutAFolderKeepsItsCounterInTheDatabaseAlone)
{
    // The current directory must never receive an admin.ini of its own.
    TestFolder elsewhere;
    const QString previous = QDir::currentPath();
    // The current directory becomes an empty test folder. The scope guard restores it even when an
    // ASSERT returns early.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    // An empty folder path; the entries must still get distinct identifiers without writing any
    // file.
    const THistoryPlace nowhere = HistoryPlaceAt(db.get(), QString());
    QString error;
    for (int contact = 1; contact <= 2; ++contact)
        ASSERT_TRUE(AddHistoryEntry(nowhere, htNote, contact, QStringLiteral("Jan"), 0, QStringLiteral("nota"), {}, &error))
            << error.toStdString();
    EXPECT_EQ(Count(), 2) << "the identifiers stay sound from the database's own counter";
    EXPECT_TRUE(QDir(elsewhere.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(History, AMissingTableIsReportedNotStored)
{
    // Without a Log table, adding fails with a message instead of storing anything.
    Exec("DROP TABLE Log");
    const THistoryPlace missing = HistoryPlaceAt(db.get(), folder.path());
    QString error;
    EXPECT_FALSE(AddHistoryEntry(missing, htNote, 1, QStringLiteral("Jan"), 0, {}, QStringLiteral("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(History, DeletingWordEntriesRemovesTheirFilesAndTheEmptyFolder)
{
    // Document writes a file into the contact's numbered subfolder.
    const QString first = Document(1, QStringLiteral("brief.odt"));
    const QString second = Document(1, QStringLiteral("offerte.odt"));
    const qint64 a = Add(htWordDocument, 1, QStringLiteral("brief.odt"));
    const qint64 b = Add(htWordDocument, 1, QStringLiteral("offerte.odt"));
    const qint64 note = Add(htNote, 1, QStringLiteral("Notitie"));

    // DeleteHistoryEntries asks first; the fixture answers with its default AskFirst.
    THistoryDeletion done = DeleteHistoryEntries(place, {a});
    EXPECT_EQ(done.deleted, 1);
    EXPECT_TRUE(done.committed);
    EXPECT_FALSE(QFile::exists(first));
    // The contact still has a document: its folder stays.
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("1"))).exists());

    done = DeleteHistoryEntries(place, {b, note});
    EXPECT_EQ(done.deleted, 2);
    EXPECT_FALSE(QFile::exists(second));
    // After the last file goes, the empty contact folder is removed too. The note entry has no
    // file.
    EXPECT_FALSE(QDir(folder.file(QStringLiteral("1"))).exists());
    EXPECT_EQ(Count(), 0);
    // One question for each DeleteHistoryEntries call.
    EXPECT_EQ(shown.size(), 2);  // the two questions
}

TEST_F(History, FilesGoOnlyAfterTheDeletionCommitted)
{
    const QString path = Document(2, QStringLiteral("brief.odt"));
    const qint64 id = Add(htWordDocument, 2, QStringLiteral("brief.odt"));
    // Inside a transaction that is rolled back, the entry and its file stay.
    ASSERT_TRUE(db->Transaction());
    // Inside the open transaction the row counts as deleted, but the file stays until a commit.
    EXPECT_EQ(DeleteHistoryEntryIds(place, {id}).deleted, 1);
    EXPECT_TRUE(QFile::exists(path));
    db->Rollback();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(Count(), 1);
    // A file that cannot be removed stays, the entry goes.
    const THistoryDeletion done = DeleteHistoryEntryIds(place, {id}, [](const QString&) { return false; });
    EXPECT_EQ(done.deleted, 1);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(Count(), 0);
}

TEST_F(History, AFailedDeletionKeepsItsFileAndTheOthersGo)
{
    const QString kept = Document(1, QStringLiteral("kept.odt"));
    const QString gone = Document(2, QStringLiteral("gone.odt"));
    const qint64 refused = Add(htWordDocument, 1, QStringLiteral("kept.odt"));
    const qint64 deleted = Add(htWordDocument, 2, QStringLiteral("gone.odt"));
    // The trigger makes every deletion of a contact-1 row abort with the text "refused".
    Exec("CREATE TRIGGER refuse BEFORE DELETE ON Log WHEN old.pnr = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const THistoryDeletion done = DeleteHistoryEntryIds(place, {refused, deleted});
    // Each row is deleted on its own, so one refusal does not stop the other. Only the deleted
    // row's file goes, and the database's text reaches the message.
    EXPECT_EQ(done.deleted, 1);
    EXPECT_EQ(done.failed, 1);
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(gone));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Record kan niet verwijderd worden")));
    EXPECT_TRUE(shown.first().contains(QStringLiteral("refused")));
}

TEST_F(History, AHostileFileNameTouchesNoFile)
{
    // Files an entry must never reach: beside the folder, in it, hidden.
    Document(5, QStringLiteral(".hidden"));
    Document(5, QStringLiteral("x..y"));
    folder.write(QStringLiteral("admin.ini"), "keep");
    const QStringList hostile = {QStringLiteral("../admin.ini"), QStringLiteral("..\\admin.ini"), QStringLiteral("/etc/hostname"),
                                 QStringLiteral(".hidden"), QStringLiteral("sub/file"), QStringLiteral(".."),
                                 QStringLiteral("x..y"), QString()};
    QList<qint64> ids;
    for (const QString& data : hostile) {
        // Each of these names, along with an empty name, gets no path; each is still stored as a
        // Word entry.
        EXPECT_TRUE(HistoryDocumentPath(folder.path(), 5, data).isEmpty()) << data.toStdString();
        ids.append(Add(htWordDocument, 5, data));
    }
    // Contact numbers 0 and below get no path either.
    EXPECT_TRUE(HistoryDocumentPath(folder.path(), 0, QStringLiteral("a.odt")).isEmpty());
    EXPECT_TRUE(HistoryDocumentPath(folder.path(), -1, QStringLiteral("a.odt")).isEmpty());
    // The folder path is joined directly, so it carries its own trailing separator. A space in a
    // plain name is allowed.
    EXPECT_EQ(HistoryDocumentPath(folder.path(), 5, QStringLiteral("a b.odt")), folder.path() + QStringLiteral("5/a b.odt"));

    QStringList touched;
    // The remover records every path it is handed. It must never be called, yet every row is
    // deleted.
    const THistoryDeletion done = DeleteHistoryEntryIds(place, ids, [&](const QString& path) {
        touched.append(path);
        return QFile::remove(path);
    });
    EXPECT_EQ(done.deleted, hostile.size());
    EXPECT_TRUE(touched.isEmpty()) << touched.join(u',').toStdString();
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("admin.ini"))));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("5/.hidden"))));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("5/x..y"))));
}

TEST_F(History, EntriesOfADeletedContactCanBeDeleted)
{
    // Contact 99 is not in Adressen, yet its entry and file go and its folder is removed.
    const QString path = Document(99, QStringLiteral("brief.odt"));
    const qint64 id = Add(htWordDocument, 99, QStringLiteral("brief.odt"));
    EXPECT_EQ(DeleteHistoryEntries(place, {id}).deleted, 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QDir(folder.file(QStringLiteral("99"))).exists());
}

TEST_F(History, NothingMarkedOrNeeIsTold)
{
    const qint64 id = Add(htNote, 1, QStringLiteral("Notitie"));
    // An empty list shows a message and deletes nothing.
    EXPECT_EQ(DeleteHistoryEntries(place, {}).deleted, 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first(), QStringLiteral("Er is niets geselecteerd!"));
    // AskSecond declines the question, so the entry stays.
    answer = AskSecond;
    EXPECT_EQ(DeleteHistoryEntries(place, {id}).deleted, 0);
    EXPECT_EQ(shown.last(), QStringLiteral("Geselecteerde fiche(s) wordt verwijderd? Doorgaan?"));
    EXPECT_EQ(Count(), 1);
}

TEST_F(History, ThePeriodComparesDatesWithBothDaysIncluded)
{
    // One date carries a time (23:59:59) and must still count as 5 January.
    const QStringList dates = {QStringLiteral("2026-01-04"), QStringLiteral("2026-01-05"), QStringLiteral("2026-01-05 23:59:59"),
                               QStringLiteral("2026-01-07"), QStringLiteral("2026-01-10"), QStringLiteral("2026-01-11")};
    // Each row's data is its own date, so the filtered list can be read back as dates. The date
    // ending "07" is a note and the one ending "10" belongs to contact 2; all others are contact
    // 1's telephone entries.
    for (const QString& date : dates)
        Exec("INSERT INTO Log (lognr, Datum, Tijd, ltype, pnr, ldata) VALUES ((SELECT COALESCE(MAX(lognr), 0) + 1 FROM Log), ?, "
             "'12:00:00', ?, ?, ?)",
             {date, date.endsWith(QLatin1String("07")) ? htNote : htTelephone, date.endsWith(QLatin1String("10")) ? 2 : 1, date});
    TTable log;
    log.SetDatabase(db.get());
    log.SetTableName(QStringLiteral("Log"));
    ASSERT_TRUE(log.Open()) << log.LastError().toStdString();
    // Applies the filter text to a TTable on Log and returns the first 10 characters of each data
    // value, sorted and comma-joined. This lambda hides the fixture's shown list inside this test.
    const auto shown = [&](const THistoryFilter& filter) {
        EXPECT_TRUE(log.SetFilter(HistoryFilterText(filter))) << log.LastError().toStdString();
        EXPECT_TRUE(log.SetFiltered(true));
        QStringList data;
        for (log.First(); !log.Eof(); log.Next())
            data.append(log.FieldByName(QStringLiteral("ldata"))->AsString().left(10));
        data.sort();
        return data.join(u',');
    };
    THistoryFilter filter;
    filter.period = true;
    filter.from = QDate(2026, 1, 5);
    filter.to = QDate(2026, 1, 10);
    // Both end days are included, and the time on 5 January is ignored.
    EXPECT_EQ(shown(filter), QStringLiteral("2026-01-05,2026-01-05,2026-01-07,2026-01-10"));
    filter.from = filter.to = QDate(2026, 1, 5);
    EXPECT_EQ(shown(filter), QStringLiteral("2026-01-05,2026-01-05"));
    filter.from = QDate(2026, 1, 11);
    filter.to = QDate(2026, 1, 4);
    // A start after the end shows nothing.
    EXPECT_EQ(shown(filter), QString());
    // With a type and a contact.
    filter = {};
    filter.type = htTelephone;
    filter.contact = 1;
    // The type and contact filters leave out the note of the 7th and contact 2's entry of the
    // 10th.
    EXPECT_EQ(shown(filter), QStringLiteral("2026-01-04,2026-01-05,2026-01-05,2026-01-11"));
    filter.period = true;
    filter.from = QDate(2026, 1, 6);
    filter.to = QDate(2026, 12, 31);
    // The period combines with the type and contact, leaving only the 11th.
    EXPECT_EQ(shown(filter), QStringLiteral("2026-01-11"));
}

TEST_F(History, TheCaptionSaysWhatIsShown)
{
    THistoryFilter filter;
    // Without a contact the caption still ends in a space.
    EXPECT_EQ(HistoryCaption(filter, QStringLiteral("Jan")), QStringLiteral("Alle historiekfiches "));
    filter.contact = 1;
    EXPECT_EQ(HistoryCaption(filter, QStringLiteral("Jan")), QStringLiteral("Alle historiekfiches voor Jan"));
    filter.type = htEmail;
    // A type puts its name in parentheses in place of "Alle".
    EXPECT_EQ(HistoryCaption(filter, QStringLiteral("Jan")), QStringLiteral("Historiekfiches (E-mail) voor Jan"));
    filter.period = true;
    filter.from = QDate(2026, 3, 1);
    filter.to = QDate(2026, 3, 31);
    // A period appends both dates in dd/MM/yyyy.
    EXPECT_EQ(HistoryCaption(filter, QStringLiteral("Jan")),
              QStringLiteral("Historiekfiches (E-mail) voor Jan voor de periode van 01/03/2026 tot 31/03/2026"));
}
