// Mails every contact of an administration in direct mode to a local SMTP server, so a test can
// kill it halfway: directmail_child <admin.sqlite> <shared.sqlite> <port> <directmail.log>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "mailing/directmail.h"
#include "mailing/email.h"
#include "mailing/sendjournal.h"
#include "selections/history.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    QString error;
    auto db = TDatabase::Open(args[1], args[2], &error);
    if (!db)
        return 3;
    TTable contacts;
    contacts.SetDatabase(db.get());
    contacts.SetTableName(QStringLiteral("Adressen"));
    if (!contacts.Open())
        return 4;
    MailSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = args[3].toInt();
    settings.security = MailSecurity::None;
    settings.userName = QStringLiteral("jan");
    TEmail mail;
    mail.SetAccount(settings, QStringLiteral("geheim"), {QStringLiteral("Acme"), QStringLiteral("piet@acme.be")});
    TMailRun run;
    run.emailTemplate = {QStringLiteral("Offerte voor %%ComName%%"), QStringLiteral("Dag %%ComName%%")};
    run.logToHistory = true;
    // The history's counters go beside the administration, as in the program.
    TSendJournal journal(*db, QStringLiteral("Offerte"), HistoryPlaceAt(db.get(), QFileInfo(args[1]).absolutePath()));
    if (!journal.StartRun(false))
        return 5;
    TDirectMailLog log(args[4]);
    const TMailRunResult result = SendDirect(mail, contacts, WholeListScope(contacts), run, journal, log);
    QTextStream(stdout) << result.sent << Qt::endl;
    return result.complete ? 0 : 1;
}
