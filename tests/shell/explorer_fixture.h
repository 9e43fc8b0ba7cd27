/*
 * Fixture for the explorer tests. It builds an administration through StoreFixture, replaces its
 * contacts, documents and document lines with a known set, opens it as a TAdministration, and
 * places a TExplorer in a shown host window bound to the contacts. A message hook records every
 * text in shown and replies with answer, plus typed for text requests, so no dialog waits for a
 * user. Bind swaps the module and data source; TearDown destroys the window before the
 * administration and only then removes the hook.
 */
#pragma once

#include "data/store_fixture.h"

#include "data/administration.h"
#include "data/engine/datasetmodel.h"
#include "data/dm.h"
#include "data/modules.h"
#include "foundation/widgets/msgdlg.h"
#include "foundation/textfile.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// An administration with a few contacts and documents, and an explorer in a plain window on
// the contacts (module 1), as the main window hosts it.
class ExplorerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(fx.MakeAdministration());
        // The program settings file that SetProgramSettings points the explorer to.
        SaveTextLines(fx.dataFolder() + QStringLiteral("ovra.ini"), {QStringLiteral("MUNT EUR")});
        SetMessageHook([this](const MessageRequest& request) {
            shown.append(request.text);
            // The typed text is returned only when the request asks for text.
            return MessageAnswer{answer, request.asksText ? typed : QString(), false};
        });
        // Existing rows are removed so that counts in the tests are exact, starting from seven
        // contacts.
        fx.Exec(QStringLiteral("DELETE FROM Adressen"));
        fx.Exec(QStringLiteral("DELETE FROM factuur"));
        fx.Exec(QStringLiteral("DELETE FROM faclijn"));
        const QList<QVariantList> rows = {
            {1, QStringLiteral("Adams"), QStringLiteral("1999-05-01"), QStringLiteral("Mr")},
            {2, QStringLiteral("SMITS"), QStringLiteral("2000-12-25"), QStringLiteral("Ms")},
            {3, QStringLiteral("Smith"), QStringLiteral("2001-01-02"), QStringLiteral("Dr")},
            {4, QString::fromUtf8("élodie"), QStringLiteral("2002-02-02"), QStringLiteral("Mme")},
            {5, QStringLiteral("Elodie"), QStringLiteral("2003-03-03"), QStringLiteral("Mlle")},
            {6, QStringLiteral("Dupont"), QStringLiteral("2004-04-04"), QStringLiteral("M")},
            {7, QStringLiteral("Zola"), QStringLiteral("2005-05-05"), QStringLiteral("M")},
        };
        for (const QVariantList& row : rows)
            fx.Exec(QStringLiteral("INSERT INTO Adressen (nummer, ComName, Birthday, Title, LISTS) VALUES (?, ?, ?, ?, '0')"),
                    row);
        // Contact 2 has a document; document 2 is locked.
        fx.Exec(QStringLiteral("INSERT INTO factuur (F_ID, F_FACNR, F_CID, F_TYPE, F_LOCKED, F_TOTVAL, F_VATCOEF, "
                               "F_PREPAYED, F_PAYED) VALUES "
                               "(1, '2024001', 2, 1, 0, 100, 1.21, 0, 0), (2, '2024002', 2, 1, 1, 200, 1.21, 0, 0), "
                               "(3, '2024003', 2, 1, 0, 50, 1.0, 0, 0)"));
        fx.Exec(QStringLiteral("INSERT INTO faclijn (FL_ID, FL_FNR, FL_PRODUCT) VALUES (1, 1, 'x'), (2, 2, 'y')"));
        // The administration is opened after the rows are in place, before the explorer is bound
        // to it.
        OpenAdministration();
        host = std::make_unique<QWidget>();
        host->resize(900, 500);
        auto* layout = new QVBoxLayout(host.get());
        explorer = new TExplorer(host.get());
        layout->addWidget(explorer);
        explorer->SetProgramSettings(fx.dataFolder() + QStringLiteral("ovra.ini"));
        explorer->SetAdministration(admin.get());
        Bind(1);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    void TearDown() override
    {
        // The host owns the explorer, which was given the administration, so the host goes first.
        host.reset();
        admin.reset();
        SetMessageHook(nullptr);
    }
    void OpenAdministration()
    {
        admin = std::make_unique<TAdministration>(fx.folder(), QStringLiteral("Test"), &dm);
        ASSERT_EQ(admin->Status(), asOpen) << admin->StatusReason().toStdString();
    }
    // Only modules 1, 6 and 7 are handled; any other number leaves the binding unchanged. For
    // products and documents, the table is opened first if it is not active.
    void Bind(int module)
    {
        const QString ini = admin->AdminIni();
        if (module == 1) {
            admin->SetModule(std::make_unique<TContacts_Module>(dm, ini));
            explorer->BindDataSource(dm.dsPersPerCat, 1);
        } else if (module == 6) {
            admin->SetModule(std::make_unique<TProducts_Module>(dm, ini));
            if (!dm.tabProducts->Active())
                dm.tabProducts->Open();
            explorer->BindDataSource(dm.dsProducts, 6);
        } else if (module == 7) {
            admin->SetModule(std::make_unique<TInvoices_Module>(dm, ini));
            if (!dm.TabFact->Active())
                dm.TabFact->Open();
            explorer->BindDataSource(dm.dsTabFacturen, 7);
        }
    }
    TDataSet& Data() { return *explorer->DataSet(); }
    QString Current(const char* field = "ComName")
    {
        return Data().FieldByName(QString::fromLatin1(field))->AsString();
    }
    // Reads the first field of the current row as the record's number.
    int CurrentId() { return Data().Field(0)->AsInteger(); }
    // Makes the column of the open explorer the selected one.
    void SelectColumn(const char* field)
    {
        TDBGridwListX* grid = explorer->Grid();
        const int column = grid->ColumnOfField(QString::fromLatin1(field));
        ASSERT_GE(column, 0) << field;
        // CurrentRow below zero, when no row is current, falls back to row 0.
        grid->setCurrentIndex(grid->model()->index(qMax(0, Data().CurrentRow()), column));
    }
    void TypeInSearch(const QString& text)
    {
        explorer->SearchBox()->setFocus();
        explorer->SearchBox()->clear();
        QTest::keyClicks(explorer->SearchBox(), text);
    }
    int Count(const char* sql) { return fx.Scalar(QString::fromLatin1(sql)).toInt(); }

    StoreFixture fx;
    Tdm dm;
    std::unique_ptr<TAdministration> admin;
    std::unique_ptr<QWidget> host;
    TExplorer* explorer = nullptr;
    QStringList shown;
    // Every message is answered with AskFirst unless a test changes this.
    int answer = AskFirst;
    QString typed = QStringLiteral("Nieuw");  // what the user types when asked for a text
};
