/*
 * Tests LoadEvents, which fetches a remote index of event lists over HTTP, downloads the .imp
 * files that are new to the local folder and rewrites the local index. It also tests the name
 * check and language suffix helpers. A local FileServer answers requests from a table of paths and
 * records every path asked. This lets the tests check both what was saved and what was never
 * requested.
 */
#include "calendar/eventdownload.h"
#include "common/testfolder.h"
#include "foundation/textfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A small HTTP server on 127.0.0.1 that serves fixed files and records what was asked.
class FileServer : public QObject
{
public:
    // Port 0 lets the system pick a free port, which Url reads back through serverPort.
    FileServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection per signal; each socket is the context of its own
            // handlers, so they go when deleteLater removes it after disconnect.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/events/").arg(m_server.serverPort()); }
    QHash<QByteArray, QByteArray> files;
    QList<QByteArray> asked;

private:
    // Answers as soon as data arrives, so the request line must come in one read. The path is the
    // second space-separated token and stays percent-encoded, so keys in files spell spaces as
    // %20. Each answer closes the connection.
    void Answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        const QByteArray path = request.split(' ').value(1);
        asked << path;
        const auto file = files.constFind(path);
        QByteArray response;
        if (file == files.constEnd())
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        else
            response = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(file->size())
                       + "\r\nConnection: close\r\n\r\n" + *file;
        socket->write(response);
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
};

} // namespace

TEST(EventDownload, NewListsAreFetchedAndHostileOnesRefused)
{
    TestFolder folder;
    const QString events = folder.path() + QStringLiteral("events/");
    ASSERT_TRUE(QDir().mkpath(events));
    ASSERT_TRUE(SaveTextLines(events + QStringLiteral("Eventsf.txt"), {QStringLiteral("Belgique")}));
    ASSERT_TRUE(SaveTextLines(events + QStringLiteral("Belgique.imp"), {QStringLiteral("1")}));

    FileServer server;
    // Belgique is already local and France is new and valid. The next four names must fail the
    // name check. Trop grand is too large, Sans numero has no numeric first line, and Absent is
    // not on the server.
    server.files["/events/Eventsf.txt"] =
        "Belgique\r\nFrance\r\n../evil\r\n.hidden\r\nsub/dir\r\nback\\slash\r\nTrop grand\r\nSans numero\r\nAbsent\r\n";
    server.files["/events/France.imp"] = "12\r\nNo\xebl|25/12/26|true||France||\r\n";
    // Four header bytes plus kMaxEventFileBytes of body push the file over the limit.
    server.files["/events/Trop%20grand.imp"] = "13\r\n" + QByteArray(kMaxEventFileBytes, 'x');
    server.files["/events/Sans%20numero.imp"] = "treize\r\nx|1/1/27|true||||\r\n";
    server.files["/events/evil.imp"] = "66\r\n";

    TEventDownload download;
    download.url = server.Url();
    download.languageIndex = 2;
    // Only France is new and acceptable, so the count is 1; its non-ASCII byte must come back as
    // the accented text asserted below.
    EXPECT_EQ(LoadEvents(events, download), 1);
    EXPECT_EQ(LoadTextLines(events + QStringLiteral("France.imp")).mid(0, 2),
              (QStringList{QStringLiteral("12"), QStringLiteral("Noël|25/12/26|true||France||")}));
    // The rewritten local index names only the lists present in the folder.
    EXPECT_EQ(LoadTextLines(events + QStringLiteral("Eventsf.txt")),
              (QStringList{QStringLiteral("Belgique"), QStringLiteral("France")}));
    for (const char* name : {"Trop grand.imp", "Sans numero.imp", "Absent.imp"})
        EXPECT_FALSE(QFile::exists(events + QString::fromUtf8(name))) << name;
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("evil.imp")));
    // Neither the hostile names nor the list already there were asked for.
    for (const QByteArray& path : server.asked) {
        EXPECT_FALSE(path.contains("evil") || path.contains("hidden") || path.contains("Belgique")) << path.constData();
    }
    // Hidden files are counted too, so a saved .hidden.imp would show; the three are the index,
    // Belgique.imp and France.imp.
    EXPECT_EQ(QDir(events).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // A second fetch finds nothing new.
    EXPECT_EQ(LoadEvents(events, download), 0);
}

TEST(EventDownload, FailuresAndNames)
{
    TestFolder folder;
    FileServer server;
    TEventDownload download;
    download.url = server.Url();
    // -1 marks failure: first the index is missing on the server, then a file: URL and an empty
    // URL are refused.
    EXPECT_EQ(LoadEvents(folder.path(), download), -1);   // no list there
    download.url = QStringLiteral("file:///etc/");
    EXPECT_EQ(LoadEvents(folder.path(), download), -1);
    download.url.clear();
    EXPECT_EQ(LoadEvents(folder.path(), download), -1);

    EXPECT_EQ(EventLanguageSuffix(1), QString());
    EXPECT_EQ(EventLanguageSuffix(4), QStringLiteral("d"));
    // Names are refused when empty, when they hold a separator, a colon or two dots, or when they
    // start with a dot; spaces and accented letters pass.
    for (const char* bad : {"", "..", "a/b", "a\\b", ".x", "x..y", "c:evil"})
        EXPECT_FALSE(IsSafeEventName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(IsSafeEventName(QStringLiteral("Feestdagen België")));
}
