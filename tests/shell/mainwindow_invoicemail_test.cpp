/*
 * Mails invoices from their print preview to a local SMTP test server and checks what arrives. The
 * fixture seeds two one-line invoices, one for contact 900 with an enterprise number and one for
 * private contact 901, plus contact 800, which is made current. Each case opens a preview, picks
 * the "Default" template in the selector, and then either mails directly or goes through the
 * e-mail window, whose run is replaced by a callback. The message is checked for its recipient,
 * for a PDF equal to the copy saved in the contact's folder, and for the e-invoice XML, which goes
 * along only for invoice 1.
 */
#include "mainwindow_fixture.h"

#include <QAction>
#include <QJsonArray>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "data/dm.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "documents/ublreader.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "mailing/sendjournal.h"
#include "mailing/windows/emailmodule.h"
#include "reports/printpipeline.h"
#include "reports/windows/mypreview.h"
#include "reports/windows/templateselector.h"
#include "smtptestserver.h"

namespace {

// Two invoices of the Demo administration: F2026/001 to a company with an enterprise number,
// F2026/002 to a private customer; a third contact is the current one. The mail server is a
// local smtpserver.py.
class InvoiceMailTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        // Calls the base setup directly; the settings and rows must be in place before
        // ShowStartedWindow.
        MainWindowTest::SetUp();
        MakeAdministration();
        ASSERT_TRUE(SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"), {QStringLiteral("EUR|1|2|")}));
        for (const auto& [key, value] : {std::pair{"MUNT", "EUR"}, {"USEIVK", "FALSE"}, {"STBTW", "21"}})
            WriteSetting(OvraIni(), QString::fromLatin1(key), QString::fromLatin1(value));
        // LBEMAIL goes into the administration's own admin.ini, not into OvraIni.
        WriteSetting(DataFolder() + QStringLiteral("Demo/admin.ini"), QStringLiteral("LBEMAIL"), QStringLiteral("TRUE"));
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        // Fills the company's profile fields; the UPDATE has no WHERE, so every profile row gets
        // them.
        ASSERT_TRUE(db->Exec(QStringLiteral("UPDATE shared.profiles SET Address = 'Kouter 1', Zip = '9000', Place = 'Gent', "
                                            "Country = 'België', vatnr = 'BE 0123.456.749', Email = 'jan@bakkerij.be', "
                                            "Accountnr = 'BE68 5390 0754 7034'")));
        ASSERT_TRUE(db->Exec(QStringLiteral(
            "INSERT INTO Adressen (nummer, ComName, COMPANY, Address, Zip, Place, vatNumber, Emailaddress) VALUES "
            "(900, 'Janssens NV', 'Janssens NV', 'Kerkstraat 1', '9000', 'Gent', 'BE0417497106', 'boekhouding@janssens.be'), "
            "(901, 'Els Wouters', NULL, 'Dorp 2', '3000', 'Leuven', NULL, 'els@wouters.be'), "
            "(800, 'Anders', NULL, NULL, NULL, NULL, NULL, 'anders@elders.be')")));
        for (int i = 1; i <= 2; ++i) {
            // i = 1 gives F_ID 1, number F2026/001, for contact 900; i = 2 gives F_ID 2, number
            // F2026/002, for 901.
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_EXPDATE, F_CID, F_CURRENCY, "
                                                "F_PAYED, F_LOCKED, F_DISCOUNT, F_TOTVAL, F_TOTEURO, F_TYPE, F_VATCOEF, F_PREPAYED) "
                                                "VALUES (?, ?, '2026-01-15', '2026-02-15', ?, 'EUR', 0, 0, 0, 10, 10, 1, 1.21, 0)"),
                                 {i, QStringLiteral("F2026/00%1").arg(i), i == 1 ? 900 : 901}));
            // One line per invoice, linked through FL_FNR = i.
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_AMOUNT, FL_PRODUCT, FL_PRICE, FL_EURO, "
                                                "FL_VAT, FL_Discount) VALUES (?, ?, 1, 'Lamp', 10, 10, 21, 0)"),
                                 {i, i}));
        }
    }

    void UseServer(const SmtpTestServer& server)
    {
        // Points the mail settings at the local server's port, with security GEEN and a login.
        for (const auto& [key, value] :
             {std::pair{"HOSTNAME", QStringLiteral("127.0.0.1")}, {"MAILPORT", QString::number(server.port())},
              {"MAILSECURITY", QStringLiteral("GEEN")}, {"MAILUSERNAME", QStringLiteral("jan")},
              {"MAILPWD", QStringLiteral("geheim")}, {"MAILEMAIL", QStringLiteral("jan@bakkerij.be")}})
            WriteSetting(OvraIni(), QString::fromLatin1(key), value);
    }

    // The invoice's preview, as printing it with preview opens it.
    TMyPreview* Preview(int documentId)
    {
        PrintRequest request;
        request.templateName = QStringLiteral("Factuur");
        request.listNumber = 7;
        request.documentId = documentId;
        request.preview = true;
        // In preview mode the pipeline opens the preview window, which OpenPreview then returns;
        // any other outcome fails the expectation.
        EXPECT_EQ(PrintWithTemplate(*window->DataModule(), request, {}), PrintOutcome::Previewed);
        return OpenPreview();
    }

    static QJsonObject Part(const QJsonObject& message, const QString& type)
    {
        // Returns the first part with that MIME type, or an empty object, so a missing part shows
        // up as empty fields in the checks.
        for (const QJsonValue& part : message[QStringLiteral("parts")].toArray())
            if (part[QStringLiteral("type")].toString() == type)
                return part.toObject();
        return {};
    }
};

} // namespace

TEST_F(InvoiceMailTest, ThePreviewMailsTheInvoiceToItsOwnContactWithThePdfAndTheEInvoice)
{
    SmtpTestServer server(SmtpTestServer::Mode::Plain);
    UseServer(server);
    ShowStartedWindow();
    // The contacts stand on someone else, who must not get the invoice.
    ASSERT_TRUE(window->DataModule()->tabContacts->Locate(QStringLiteral("nummer"), 800));
    // A mailing with "Default" stopped after serving Janssens: mailing the invoice with the same
    // template leaves it to be continued.
    TSendJournal mailing(*window->DataModule()->Database(), QStringLiteral("Default"));
    // StartRun, MarkBusy and MarkSent in this order leave 900 in state Sent; after the loop this
    // is checked together with the run still being unfinished.
    ASSERT_TRUE(mailing.StartRun(false));
    ASSERT_TRUE(mailing.MarkBusy(900));
    ASSERT_TRUE(mailing.MarkSent(900, false, QStringLiteral("Janssens NV"), QStringLiteral("boekhouding@janssens.be"), {}));

    const struct
    {
        int document;
        bool direct;            // "MailDirect", else "Ok" and "Versturen" in the e-mail window
        const char* to;
        const char* pdf;
        const char* eInvoice;   // empty: none goes along
    } cases[] = {
        {1, true, "boekhouding@janssens.be", "F2026001.pdf", "F2026_001.xml"},
        {1, false, "boekhouding@janssens.be", "F2026001.pdf", "F2026_001.xml"},
        {2, true, "els@wouters.be", "F2026002.pdf", ""},
    };
    int sent = 0;
    for (const auto& c : cases) {
        // Labels failures with document*10 + direct: 11, 10 and 21 for the three cases.
        SCOPED_TRACE(c.document * 10 + c.direct);
        messages.clear();
        QStringList windowAttachments;
        // Replaces the e-mail window's run: its attachments are kept for the count check, and one
        // message is sent without user input.
        window->runEmailModule = [&windowAttachments](TfrmEmailModule& mail) {
            windowAttachments = mail.Attachments();
            mail.SendOne();
            return 0;
        };
        QPointer<TMyPreview> preview = Preview(c.document);
        ASSERT_TRUE(preview);
        QAction* email = preview->Action(QStringLiteral("actEmail"));
        ASSERT_TRUE(email->isVisible());
        // Set up before the trigger because the selector is modal; Return in the tree takes the
        // "Ok" path.
        WhenModal<TTemplateSelector>([&c](TTemplateSelector* selector) {
            ASSERT_TRUE(selector->SelectTemplate(QStringLiteral("Default")));
            if (c.direct)
                selector->MailDirectButton()->click();
            else
                QTest::keyClick(selector->Tree(), Qt::Key_Return);
        });
        email->trigger();
        // Each case must add exactly one message on the server.
        ASSERT_EQ(server.messageCount(), ++sent);

        EXPECT_EQ(server.envelope(sent)[QStringLiteral("to")].toArray().first().toString(), QLatin1String(c.to));
        const QJsonObject message = server.message(sent);
        // Saved PDFs go into the contact's folder: 900 for invoice 1, 901 for invoice 2.
        const QString folder = DataFolder() + QStringLiteral("Demo/%1/").arg(c.document == 1 ? 900 : 901);
        const QJsonObject pdf = Part(message, QStringLiteral("application/pdf"));
        EXPECT_EQ(pdf[QStringLiteral("filename")].toString(), QLatin1String(c.pdf));
        const QByteArray pdfBytes = QByteArray::fromBase64(pdf[QStringLiteral("base64")].toString().toLatin1());
        EXPECT_TRUE(pdfBytes.startsWith("%PDF"));
        QFile saved(folder + QLatin1String(c.pdf));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(pdfBytes, saved.readAll());

        QJsonObject xml;
        // Keeps the last .xml attachment; if there is none, xml stays empty.
        for (const QJsonValue& part : message[QStringLiteral("parts")].toArray())
            if (part[QStringLiteral("filename")].toString().endsWith(QStringLiteral(".xml")))
                xml = part.toObject();
        // An empty eInvoice string means no XML part is expected, and one message mentioning the
        // e-factuur is expected instead.
        if (*c.eInvoice) {
            EXPECT_EQ(xml[QStringLiteral("filename")].toString(), QLatin1String(c.eInvoice));
            UblDocument ubl;
            QString error;
            ASSERT_TRUE(ReadUbl(QByteArray::fromBase64(xml[QStringLiteral("base64")].toString().toLatin1()),
                                QLatin1String(c.eInvoice), &ubl, &error))
                << error.toStdString();
            EXPECT_EQ(ubl.number, QStringLiteral("F2026/001"));
            EXPECT_EQ(ubl.buyer.name, QStringLiteral("Janssens NV"));
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        } else {
            EXPECT_TRUE(xml.isEmpty());
            ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
            EXPECT_TRUE(messages[0].contains(QStringLiteral("e-factuur"))) << messages[0].toStdString();
        }
        if (!c.direct) {
            // Only the e-mail window path records attachments: the PDF, plus the XML when one goes
            // along.
            EXPECT_EQ(windowAttachments.size(), *c.eInvoice ? 2 : 1);
        }
        EXPECT_EQ(window->DataModule()->tabContacts->FieldByName(QStringLiteral("nummer"))->AsInteger(), 800)
            << "the contacts stay where they were";
        // Deletes the preview so the next case opens a fresh one; if it is already gone, the
        // QPointer gives null and the delete does nothing.
        delete preview.data();
    }
    EXPECT_TRUE(mailing.HasUnfinishedRun());
    EXPECT_EQ(mailing.States().value(900), TJournalState::Sent);
}
