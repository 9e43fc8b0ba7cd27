/*
 * Hands a message to the desktop mail program by starting xdg-email, or a replacement program,
 * with arguments built from the message. Open checks the attachments and starts the process. The
 * process's finished signal, connected in the constructor, sets the error text and emits Finished,
 * so after Open returns true the outcome arrives later through that signal.
 */
#include "mailing/desktopmail.h"

#include <QFileInfo>
#include <QUrl>

#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "mailing/mime.h"

namespace {

// xdg-email's exit code when no mail program is known.
constexpr int XdgNoMethod = 3;

} // namespace

QStringList DesktopMailArguments(const DesktopMessage& message)
{
    QStringList arguments{QStringLiteral("--utf8")};
    // Blank entries are dropped and each address is passed trimmed after its own option, so two cc
    // addresses give "--cc a --cc b".
    const auto addList = [&](const QString& option, const QStringList& addresses) {
        for (const QString& address : addresses)
            if (!address.trimmed().isEmpty())
                arguments << option << address.trimmed();
    };
    addList(QStringLiteral("--cc"), message.cc);
    addList(QStringLiteral("--bcc"), message.bcc);
    if (!message.subject.isEmpty())
        arguments << QStringLiteral("--subject") << HeaderText(message.subject);
    if (!message.body.isEmpty())
        arguments << QStringLiteral("--body") << message.body;
    for (const QString& file : message.attachments)
        arguments << QStringLiteral("--attach") << file;
    QStringList to;
    for (const QString& address : message.to)
        if (!address.trimmed().isEmpty())
            to << QString::fromLatin1(QUrl::toPercentEncoding(address.trimmed(), "@"));
    // With no usable "to" address the last argument is just "mailto:".
    arguments << QStringLiteral("mailto:") + to.join(u',');
    return arguments;
}

TDesktopMail::TDesktopMail(QObject* parent) : QObject(parent)
{
    connect(&m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        // A crash or any nonzero exit is a failure; only exit code 3 has its own message, any
        // other quotes xdg-email's standard error.
        const bool ok = status == QProcess::NormalExit && exitCode == 0;
        if (ok)
            m_errorText.clear();
        else if (exitCode == XdgNoMethod)
            m_errorText = Translate(NL("Er is geen e-mailprogramma ingesteld op deze computer"));
        else
            m_errorText = FillPlaceholders(Translate(NL("Het e-mailprogramma kon niet geopend worden: %s")),
                                           {QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed()});
        Q_EMIT Finished(ok, m_errorText);
    });
}

bool TDesktopMail::Open(const DesktopMessage& message, const QString& program)
{
    // The check runs before starting, so a missing file fails at once and no process is started.
    for (const QString& file : message.attachments) {
        if (!QFileInfo(file).isFile()) {
            m_errorText = FillPlaceholders(Translate(NL("Bijlage niet gevonden: %s")), {file});
            return false;
        }
    }
    m_process.start(program, DesktopMailArguments(message));
    // Blocks the caller for up to 10 seconds waiting for the process to start.
    if (!m_process.waitForStarted(10000)) {
        m_errorText = FillPlaceholders(Translate(NL("Het e-mailprogramma kon niet geopend worden: %s")), {program});
        return false;
    }
    return true;
}

QString TDesktopMail::DesktopMailNotice()
{
    return Translate(NL("Het bericht staat klaar in uw e-mailprogramma. Kijk daar na of de bijlagen meegekomen zijn en verstuur het daar."));
}
