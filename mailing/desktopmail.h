#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// One message for the desktop's mail program; the lists hold addresses as the window does.
struct DesktopMessage
{
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString body;
    QStringList attachments; // full paths
};

// The xdg-email command line for the message: the "to" addresses as one mailto: address (so an
// address starting with "-" is never read as an option), the rest as options; line breaks in the
// subject become blanks.
QStringList DesktopMailArguments(const DesktopMessage& message);

// Without a mail server a message goes to the desktop's mail program through xdg-email, which
// opens it there for the user to send. Mail programs differ in taking attachments, so the user
// is asked to check them there (DesktopMailNotice). Window-free: Finished reports the outcome.
class TDesktopMail : public QObject
{
    Q_OBJECT
public:
    explicit TDesktopMail(QObject* parent = nullptr);

    // Starts xdg-email; false (with ErrorText) when an attachment is missing or xdg-email can't
    // be started. The program name is replaceable for a desktop without xdg-utils.
    bool Open(const DesktopMessage& message, const QString& program = QStringLiteral("xdg-email"));
    QString ErrorText() const { return m_errorText; }

    // What the user is told once the message is handed over.
    static QString DesktopMailNotice();

Q_SIGNALS:
    // ok is false when xdg-email found no mail program or failed; errorText then says why.
    void Finished(bool ok, const QString& errorText);

private:
    QProcess m_process;
    QString m_errorText;
};
