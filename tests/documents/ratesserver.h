#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

// A one-answer HTTP server on 127.0.0.1: every request gets the same status and body. It runs
// in the test's thread, so it answers while the code under test waits in its event loop.
class RatesServer : public QTcpServer
{
public:
    RatesServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                Serve(socket);
        });
        listen(QHostAddress::LocalHost);
    }

    QString Url(const char* path = "/eurofxref-daily.xml") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path));
    }

    QByteArray status = "200 OK";
    QByteArray body;
    QList<QByteArray> requestLines;   // the first line of every request

private:
    void Serve(QTcpSocket* socket)
    {
        auto* received = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, received] {
            delete received;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            if (!received->contains("\r\n\r\n"))
                return;
            requestLines << received->left(received->indexOf("\r\n"));
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/xml\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    }
};

// The European Central Bank's daily answer, shortened, with entries that must be left out.
inline const QByteArray kEcbAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
    "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">\n"
    "\t<gesmes:subject>Reference rates</gesmes:subject>\n"
    "\t<Cube>\n"
    "\t\t<Cube time='2026-12-11'>\n"
    "\t\t\t<Cube currency='USD' rate='1.0823'/>\n"
    "\t\t\t<Cube currency='JPY' rate='163.50'/>\n"
    "\t\t\t<Cube currency='GBP' rate='-0.85'/>\n"
    "\t\t\t<Cube currency='CHF' rate='abc'/>\n"
    "\t\t\t<Cube currency='SEK' rate='0'/>\n"
    "\t\t\t<Cube currency='A|B' rate='1.5'/>\n"
    "\t\t\t<Cube currency='NOK' rate='11.7'/>\n"
    "\t\t</Cube>\n"
    "\t</Cube>\n"
    "</gesmes:Envelope>\n";
