/*
 * Extends the mailing fixture for full mail runs. It adds the administration's remaining tables,
 * including the Log that HistoryEntries counts, and primes a TMailRun with a merge template and
 * history logging. Account points a TEmail at an unencrypted local server on the given port with
 * fixed credentials, and Strings flattens a JSON array for comparisons.
 */
#pragma once

#include <QJsonArray>
#include <QJsonValue>

#include "data/tabletemplate.h"
#include "mailing/directmail.h"
#include "mailing/email.h"
#include "mailingfixture.h"

// The mailing fixture's three contacts (2 has an invalid address) with the administration's
// history, a template "Offerte" and a session on smtpserver.py at 127.0.0.1.
class MailRunFixture : public MailingFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because it opens the db that the table creation below
        // uses.
        MailingFixture::SetUp();
        QString error;
        ASSERT_TRUE(CreateAdministrationTables(db->sql(), &error)) << error.toStdString();
        run.emailTemplate = {QStringLiteral("Offerte voor %%ComName%%"), QStringLiteral("Dag %%ComName%%,\r\ntot ziens")};
        run.logToHistory = true;
    }

    static void Account(TEmail& mail, int port, const QString& password = QStringLiteral("geheim"))
    {
        MailSettings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = port;
        settings.security = MailSecurity::None;
        settings.userName = QStringLiteral("jan");
        mail.SetAccount(settings, password, {QStringLiteral("Acme"), QStringLiteral("piet@acme.be")});
        mail.SetTimeouts(5, 10);
    }

    int HistoryEntries() { return db->Scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ltype = 3")).toInt(); }

    static QStringList Strings(const QJsonValue& array)
    {
        QStringList out;
        for (const QJsonValue& v : array.toArray())
            out << v.toString();
        return out;
    }

    TMailRun run;
};
