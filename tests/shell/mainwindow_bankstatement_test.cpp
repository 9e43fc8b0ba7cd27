/*
 * Tests reading a bank statement in the documents module (module 7). SetUp makes an administration
 * with the currency set to EUR, a profile account, two contacts and four unpaid invoices whose
 * structured references come from their numbers. StatementFile writes a CODA file with three
 * movements. Each test replaces the window's chooseStatementFile, runChooser and runBankStatement
 * hooks to drive the dialogs, clicks the Extra menu item, and then checks the messages, the
 * database rows and the unpaid clips in the documents grid.
 */
#include "mainwindow_fixture.h"

#include "codafixture.h"
#include "data/dm.h"
#include "data/engine/engine_rows.h"
#include "data/engine/table.h"
#include "data/profiles.h"
#include "documents/documentheader.h"
#include "documents/paymentreference.h"
#include "documents/windows/bankstatementdialog.h"
#include "documents/windows/kiezer.h"
#include "foundation/textfile.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>

namespace {

// A user reads a bank statement in the documents module, with the keyboard and the mouse.
class BankStatementWindowTest : public ShownMainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        ASSERT_TRUE(SaveTextLines(DataFolder() + QStringLiteral("EuroConvert.ini"), {QStringLiteral("EUR|1|2|")}));
        WriteSetting(OvraIni(), QStringLiteral("MUNT"), QStringLiteral("EUR"));
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        QString error;
        // The statement's account must match this profile account, or the file is refused.
        ASSERT_TRUE(StoreProfile(db->sql(), QStringLiteral("Demo"), {{QStringLiteral("AccountNr"), QStringLiteral("BE68 5390 0754 7034")}},
                                 &error))
            << error.toStdString();
        const struct
        {
            int id;
            const char* name;
            const char* account;
        } contacts[] = {{900, "Janssens NV", ""}, {901, "Peeters BV", "BE71 0961 2345 6769"}};
        for (const auto& c : contacts)
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, ComName, AccountNr) VALUES (?, ?, ?, ?)"),
                                 {c.id, QString::fromUtf8(c.name), QString::fromUtf8(c.name), QString::fromUtf8(c.account)}));
        const struct
        {
            int id;
            const char* number;
            int contact;
            double total;
        } invoices[] = {{1, "F2026/0001", 900, 121.00}, {2, "F2026/0002", 901, 80.00}, {3, "F2026/0003", 900, 50.00},
                        {4, "F2026/0004", 901, 75.00}};
        for (const auto& i : invoices) {
            const QString number = QString::fromUtf8(i.number);
            // Every invoice starts unpaid, and its reference is made from its number, so a
            // movement can match it by reference alone.
            ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_FACDATE, F_TYPE, F_CID, F_CURRENCY, F_TOTVAL, "
                                                "F_TOTEURO, F_VATCOEF, F_PREPAYED, F_PAYED, F_OGM) "
                                                "VALUES (?, ?, '2026-06-01', 1, ?, 'EUR', ?, ?, 1, 0, 0, ?)"),
                                 {i.id, number, i.contact, i.total, i.total, StructuredReference(number)}));
        }
    }

    // Statement 12 pays invoice 1 by its reference, invoice 2 by its amount from the customer's
    // account, and 60.00 that fits nothing (invoice 3 is meant: 10.00 too much).
    QString StatementFile(const QString& name = QStringLiteral("juni.cod"), bool brokenTotal = false)
    {
        CodaFile coda;
        coda.Header();
        coda.Opening(12, 0);
        // The reference is passed as digits only; amounts are in cents, so 12100 shows as 121,00.
        coda.Movement(1, 12100, StructuredReference(QStringLiteral("F2026/0001")).remove(QRegularExpression(QStringLiteral("\\D"))).toLatin1(), {});
        coda.Movement(2, 8000, {}, "juni", "BE71096123456769", "PEETERS BV");
        coda.Movement(3, 6000, {}, "betaling", "BE55001122334455", "JANSSENS NV");
        coda.Closing(12);
        // brokenTotal puts a wrong value in the trailer, so the file is refused.
        coda.Trailer(brokenTotal ? 1 : 0);
        const QString path = home.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(coda.bytes());
        return path;
    }

    void Start()
    {
        ShowStartedWindow();
        window->findChild<QToolButton*>(QStringLiteral("btnMenuFacs"))->click();
        ASSERT_EQ(window->CurrentModule(), 7);
    }

    // The Extra menu's item, clicked as the user does.
    void ClickStatementItem()
    {
        // The menu is opened with a real click and the item clicked at its geometry; processEvents
        // lets the work queued by that click run before the test checks anything.
        QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("btnMMExtra")), Qt::LeftButton);
        QMenu* menu = window->ExtraMenu();
        ASSERT_TRUE(menu->isVisible());
        QAction* action = FindMenuAction(menu, QStringLiteral("Rekeninguittreksel inlezen"));
        ASSERT_TRUE(action && action->isVisible() && action->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    }

    QVariantList Row(const QString& sql, const QVariantList& binds = {}) const
    {
        QVariantList row;
        ReadFirstRow(*window->DataModule()->Database(), sql, binds, &row);
        return row;
    }

    // The documents list as the user sees it: each row's text (number, date, total) and whether it
    // carries the unpaid clip.
    QMap<QString, bool> UnpaidClips() const
    {
        TDBGridwListX* grid = window->Explorer()->Grid();
        // The number is the text up to the first space in the number-and-date column, and a cell
        // picture marks an unpaid document.
        const int column = grid->ColumnOfField(QStringLiteral("FNR+DATUM"));
        EXPECT_GE(column, 0);
        QMap<QString, bool> shown;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, column);
            shown.insert(index.data().toString().section(QLatin1Char(' '), 0, 0), !grid->cellPicture(index).isNull());
        }
        return shown;
    }
};

} // namespace

TEST_F(BankStatementWindowTest, AStatementPaysThreeInvoicesWithOneChosenByTheUser)
{
    Start();
    const QMap<QString, bool> before = UnpaidClips();
    ASSERT_EQ(before.size(), 4) << QStringList(before.keys()).join(u',').toStdString();
    // All four invoices start with the unpaid clip.
    for (const bool clip : before)
        ASSERT_TRUE(clip);
    const QString file = StatementFile();
    window->chooseStatementFile = [&] { return file; };
    // The chooser hook types an invoice number and clicks OK.
    window->runChooser = [](TdlKiezer& chooser) {
        QTest::keyClicks(chooser.SearchBox(), QStringLiteral("F2026/0003"));
        QTest::mouseClick(chooser.OkButton(), Qt::LeftButton);
        return chooser.Result();
    };
    bool ran = false;
    window->runBankStatement = [&](TdlBankStatement& dialog) {
        ran = true;
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTableWidget* grid = dialog.Grid();
        EXPECT_EQ(grid->rowCount(), 3);
        const auto cell = [grid](int row, int column) { return grid->item(row, column)->text(); };
        const auto ticked = [grid](int row) { return grid->item(row, TdlBankStatement::ColTicked)->checkState() == Qt::Checked; };
        EXPECT_EQ(cell(0, TdlBankStatement::ColAmount), QStringLiteral("121,00"));
        EXPECT_EQ(cell(0, TdlBankStatement::ColDocument), QStringLiteral("F2026/0001"));
        EXPECT_TRUE(ticked(0));
        EXPECT_EQ(cell(1, TdlBankStatement::ColDocument), QStringLiteral("F2026/0002"));
        EXPECT_TRUE(cell(1, TdlBankStatement::ColReason).contains(QStringLiteral("Peeters BV"))) << cell(1, TdlBankStatement::ColReason).toStdString();
        EXPECT_TRUE(ticked(1));
        EXPECT_EQ(cell(2, TdlBankStatement::ColDocument), QString());
        EXPECT_FALSE(ticked(2));

        // Space unticks and ticks again; Enter on a row chooses its document.
        grid->setFocus();
        // Down moves from row 0 to row 1, the row matched by amount and account.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Space);
        EXPECT_FALSE(ticked(1));
        QTest::keyClick(grid, Qt::Key_Space);
        EXPECT_TRUE(ticked(1));
        QTest::keyClick(grid, Qt::Key_Down);
        EXPECT_EQ(grid->currentRow(), 2);
        // F4 on the unmatched row opens the chooser through runChooser; the 60,00 paid against a
        // 50,00 invoice leaves 10,00 overpaid.
        QTest::keyClick(grid, Qt::Key_F4);
        EXPECT_EQ(cell(2, TdlBankStatement::ColDocument), QStringLiteral("F2026/0003"));
        EXPECT_EQ(cell(2, TdlBankStatement::ColOverpaid), QStringLiteral("10,00"));
        EXPECT_TRUE(ticked(2));

        // Messages are cleared so that only those caused by confirming are checked.
        messages.clear();
        QTest::mouseClick(dialog.ConfirmButton(), Qt::LeftButton);
        return dialog.result();
    };
    ClickStatementItem();
    ASSERT_TRUE(ran);

    // The one question: the new account of Janssens NV (answered "Ja"); Peeters BV paid from
    // the account it has. Then the outcome.
    EXPECT_EQ(messages.filter(QStringLiteral("Rekeningnummer")),
              QStringList{QStringLiteral("Rekeningnummer BE55 0011 2233 4455 bewaren bij Janssens NV?")});
    EXPECT_TRUE(Said(QStringLiteral("3 betaling(en) geboekt, 0 al eerder geboekt."))) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(Said(QStringLiteral("Te veel betaald: 10,00"))) << messages.join(u'\n').toStdString();
    EXPECT_EQ(Row(QStringLiteral("SELECT AccountNr FROM Adressen WHERE nummer = 900")).value(0).toString(),
              QStringLiteral("BE55 0011 2233 4455"));

    // The documents list shows the three paid (no unpaid clip), the fourth still open.
    const QMap<QString, bool> after = UnpaidClips();
    EXPECT_EQ(after, (QMap<QString, bool>{{QStringLiteral("F2026/0001"), false}, {QStringLiteral("F2026/0002"), false},
                                          {QStringLiteral("F2026/0003"), false}, {QStringLiteral("F2026/0004"), true}}));
    EXPECT_EQ(Row(QStringLiteral("SELECT count(*) FROM factuur WHERE F_PAYED = 1")).value(0).toInt(), 3);
    EXPECT_TRUE(Row(QStringLiteral("SELECT F_NOTES FROM factuur WHERE F_ID = 3")).value(0).toString().contains(QStringLiteral("10,00")));

    // A history entry per payment, with its contact.
    const QVariantList history = Row(QStringLiteral("SELECT count(*), sum(pnr) FROM Log"));
    EXPECT_EQ(history.value(0).toInt(), 3);
    // Summing the contact numbers, 900 + 901 + 900 = 2701, ties each history entry to its payer.
    EXPECT_EQ(history.value(1).toInt(), 900 + 901 + 900);
    EXPECT_TRUE(Row(QStringLiteral("SELECT Notitie FROM Log WHERE ldata = 'F2026/0003'")).value(0).toString().contains(QStringLiteral("60,00")));

    // The same file again: every line was booked before, nothing is booked twice.
    messages.clear();
    window->runBankStatement = [&](TdlBankStatement& dialog) {
        // Read again, all three lines count as booked before, and bankboeking still holds three
        // rows.
        EXPECT_EQ(dialog.Review().BookedBeforeCount(), 3);
        QTest::mouseClick(dialog.ConfirmButton(), Qt::LeftButton);
        return dialog.result();
    };
    ClickStatementItem();
    EXPECT_TRUE(Said(QStringLiteral("0 betaling(en) geboekt, 3 al eerder geboekt."))) << messages.join(u'\n').toStdString();
    EXPECT_EQ(Row(QStringLiteral("SELECT count(*) FROM bankboeking")).value(0).toInt(), 3);
}

// A file that is refused, or a statement of an account the profile does not have: one message
// naming the file (and line), no window, nothing booked.
TEST_F(BankStatementWindowTest, ARefusedFileBooksNothing)
{
    Start();
    const struct
    {
        QString file;
        const char* expected;
    } cases[] = {
        {StatementFile(QStringLiteral("kapot.cod"), true), "Rekeninguittreksel kapot.cod, regel "},
        {StatementFile(QStringLiteral("vreemd.cod")), "Rekeninguittreksel vreemd.cod: rekening "},
    };
    // The second file is read with an empty account in the profile.
    for (const auto& c : cases) {
        // The profile account is emptied only for the second file; the broken file comes first, so
        // it is read while the account is still set.
        if (c.file.endsWith(QStringLiteral("vreemd.cod"))) {
            QString error;
            ASSERT_TRUE(StoreProfile(window->DataModule()->Database()->sql(), QStringLiteral("Demo"),
                                     {{QStringLiteral("AccountNr"), QString()}}, &error));
        }
        messages.clear();
        window->chooseStatementFile = [&] { return c.file; };
        bool opened = false;
        // The statement window must never open for a refused file.
        window->runBankStatement = [&](TdlBankStatement&) {
            opened = true;
            return 0;
        };
        ClickStatementItem();
        EXPECT_FALSE(opened) << c.expected;
        // Exactly one message, naming the file, and nothing is paid or booked.
        ASSERT_EQ(messages.size(), 1) << messages.join(u'\n').toStdString();
        EXPECT_TRUE(messages.at(0).contains(QString::fromUtf8(c.expected))) << messages.at(0).toStdString();
    }
    EXPECT_EQ(Row(QStringLiteral("SELECT count(*) FROM factuur WHERE F_PAYED = 1")).value(0).toInt(), 0);
    EXPECT_EQ(Row(QStringLiteral("SELECT count(*) FROM bankboeking")).value(0).toInt(), 0);
}
