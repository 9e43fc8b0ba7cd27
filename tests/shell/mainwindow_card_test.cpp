#include "mainwindow_fixture.h"

#include "cards/screenfile.h"
#include "cards/windows/dbedits.h"
#include "selections/windows/historywindow.h"
#include "data/dm.h"
#include "documents/windows/productprice.h"
#include "data/engine/connection.h"
#include "data/engine/table.h"
#include "shell/windows/explorer.h"
#include "shell/windows/explorergrid.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

// Catches the "tel:" addresses the card's telephone buttons dial.
class DialCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

namespace {

// The card of the contacts and products modules in the running window, worked by keys.
class CardModuleTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MakeAdministration();
        QString error;
        auto db = TDatabase::Open(DataFolder() + QStringLiteral("Demo/admin.sqlite"),
                                  DataFolder() + QStringLiteral("shared.sqlite"), &error);
        ASSERT_TRUE(db) << error.toStdString();
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, ComName) VALUES (900, 'Aerts', 'Aerts')")));
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Adressen (nummer, Name, ComName) VALUES (901, 'Bosmans', 'Bosmans')")));
    }
    void TearDown() override
    {
        window.reset();
        MainWindowTest::TearDown();
    }

    void Start()
    {
        window = Started();
        ASSERT_TRUE(started);
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QWidget* Card() const { return window->findChild<QWidget*>(QStringLiteral("ScrollBoxKlaContents")); }
    int ControlCount() const
    {
        return int(Card()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size());
    }
    TBlDBEdit* EditOf(const QString& field) const
    {
        for (auto* edit : Card()->findChildren<TBlDBEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (edit->FieldName().compare(field, Qt::CaseInsensitive) == 0)
                return edit;
        }
        return nullptr;
    }
    TTable* Contacts() const { return window->DataModule()->tabContacts; }
    QString Stored(qint64 number) const
    {
        return Contacts()->Database()->Scalar(QStringLiteral("SELECT Name FROM Adressen WHERE nummer = ?"),
                                              {number}).toString();
    }

    std::unique_ptr<TfrmMain> window;
};

TEST_F(CardModuleTest, AnEditOnTheCardIsPostedWhenTheExplorerMovesAndSeenThere)
{
    Start();
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ASSERT_EQ(window->CurrentModule(), 1);
    ASSERT_GT(ControlCount(), 10);
    ASSERT_TRUE(Contacts()->Locate(QStringLiteral("nummer"), QVariant(900)));
    TBlDBEdit* name = EditOf(QStringLiteral("Name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QStringLiteral("Aerts"));

    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Aertsen"));
    EXPECT_EQ(Stored(900), QStringLiteral("Aerts"));   // not yet posted
    TDBGridwListX* grid = window->Explorer()->Grid();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(Stored(900), QStringLiteral("Aertsen"));
    EXPECT_EQ(name->text(), Contacts()->FieldByName(QStringLiteral("Name"))->AsString());
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(name->text(), QStringLiteral("Aertsen"));
    QStringList row;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        row.append(grid->model()->index(grid->currentIndex().row(), column).data().toString());
    EXPECT_TRUE(row.contains(QStringLiteral("Aertsen"))) << row.join(u'|').toStdString();
}

TEST_F(CardModuleTest, EscOnTheCardCancelsTheEdit)
{
    Start();
    ASSERT_TRUE(Contacts()->Locate(QStringLiteral("nummer"), QVariant(901)));
    TBlDBEdit* name = EditOf(QStringLiteral("Name"));
    ASSERT_TRUE(name);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Vergissing"));
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(name->text(), QStringLiteral("Bosmans"));
    window->close();
    EXPECT_EQ(Stored(901), QStringLiteral("Bosmans"));
}

TEST_F(CardModuleTest, ClosingPostsAPendingEdit)
{
    Start();
    ASSERT_TRUE(Contacts()->Locate(QStringLiteral("nummer"), QVariant(901)));
    TBlDBEdit* name = EditOf(QStringLiteral("Name"));
    ASSERT_TRUE(name);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Bosmans BV"));
    window->close();
    EXPECT_EQ(Stored(901), QStringLiteral("Bosmans BV"));
}

TEST_F(CardModuleTest, LeavingTheModuleClearsTheCardAndProductsShowTheirOwn)
{
    Start();
    const int contactControls = ControlCount();
    ASSERT_GT(contactControls, 10);
    window->findChild<QToolButton*>(QStringLiteral("btnMenuProducts"))->click();
    ASSERT_EQ(window->CurrentModule(), 6);
    EXPECT_TRUE(EditOf(QStringLiteral("P_CODE")));
    EXPECT_FALSE(EditOf(QStringLiteral("Name")));
    window->SwitchModule(7);
    EXPECT_EQ(ControlCount(), 0);
    window->SwitchModule(1);
    EXPECT_EQ(ControlCount(), contactControls);
}

TEST_F(CardModuleTest, TheCardIsSizedToItsContentsAndScrolls)
{
    Start();
    auto* area = window->findChild<QScrollArea*>(QStringLiteral("ScrollBoxKla"));
    ASSERT_TRUE(area);
    QRect extent;
    for (QWidget* control : Card()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        extent |= control->geometry();
    EXPECT_GE(Card()->width(), extent.right());
    EXPECT_GE(Card()->height(), extent.bottom());
    window->resize(500, 300);
    QApplication::processEvents();
    EXPECT_GE(Card()->height(), extent.bottom());
    EXPECT_TRUE(area->verticalScrollBar()->maximum() > 0);
}

TEST_F(CardModuleTest, AMissingScreenIsBuiltAtStartAndTheUserTold)
{
    ASSERT_TRUE(QFile::remove(DataFolder() + QStringLiteral("Demo/Default.cmp")));
    Start();
    EXPECT_TRUE(Said(QStringLiteral("Default.cmp"))) << messages.join(u'\n').toStdString();
    EXPECT_EQ(ReadScreenFile(DataFolder() + QStringLiteral("Demo/Default.cmp")).state, ScreenFileState::Whole);
    EXPECT_GT(ControlCount(), 10);
}

TEST_F(CardModuleTest, AScreenThatCannotBeBuiltStopsTheStart)
{
    ASSERT_TRUE(QFile::remove(DataFolder() + QStringLiteral("Demo/Default.cmp")));
    for (const QString& name : QDir(ProgramFolder() + QStringLiteral("datadefs")).entryList({QStringLiteral("*.cb*")}))
        ASSERT_TRUE(QFile::remove(ProgramFolder() + QStringLiteral("datadefs/") + name));
    window = Started();
    EXPECT_FALSE(started);
    EXPECT_TRUE(Said(QStringLiteral("Misssing screen lay-out"))) << messages.join(u'\n').toStdString();
}

TEST_F(CardModuleTest, SchermLayOutListsTheModulesScreensAndLoadsTheChosenOne)
{
    const QString folder = DataFolder() + QStringLiteral("Demo/");
    const QList<CardControl> whole = ReadScreenFile(folder + QStringLiteral("Default.cmp")).controls;
    ASSERT_GT(whole.size(), 3);
    ASSERT_TRUE(WriteScreenFile(folder + QStringLiteral("Klein.cmp"), whole.mid(0, 3)));
    Start();
    QAction* item = FindMenuAction(window->ExtraMenu(), QStringLiteral("Scherm Lay-out"));
    ASSERT_TRUE(item && item->menu());
    QMenu* screens = item->menu();
    emit screens->aboutToShow();
    QStringList names;
    QAction* klein = nullptr;
    for (QAction* entry : screens->actions()) {
        names.append(entry->text() + (entry->isChecked() ? QStringLiteral("*") : QString()));
        if (entry->text() == u"Klein")
            klein = entry;
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Default*"), QStringLiteral("Klein")}));
    ASSERT_TRUE(klein);
    klein->trigger();
    EXPECT_EQ(ControlCount(), 3);
    EXPECT_EQ(ReadSetting(folder + QStringLiteral("admin.ini"), QStringLiteral("SCHERMA")), QStringLiteral("Klein"));
    // Products keep their own screen.
    window->SwitchModule(6);
    EXPECT_GT(ControlCount(), 3);
}

} // namespace

TEST_F(CardModuleTest, TheTelephoneButtonDialsAndKeepsTheCallInTheContactsHistory)
{
    DialCatcher dialler;
    QDesktopServices::setUrlHandler(QStringLiteral("tel"), &dialler, "open");
    Start();
    ASSERT_TRUE(Contacts()->Locate(QStringLiteral("nummer"), 900));
    TDBEditWBtn* phone = nullptr;
    for (auto* edit : Card()->findChildren<TDBEditWBtn*>()) {
        if (edit->Kind() == 101 && !phone)
            phone = edit;
    }
    ASSERT_TRUE(phone);
    phone->setFocus();
    QTest::keyClicks(phone, QStringLiteral("09 223 45 67"));
    int shown = 0;
    window->runTelephoneHistory = [&shown](THistoriekII& history) {
        ++shown;
        EXPECT_TRUE(history.windowTitle().contains(QStringLiteral("Aerts"))) << history.windowTitle().toStdString();
    };
    const auto logged = [this] {
        return Contacts()->Database()->Scalar(QStringLiteral("SELECT COUNT(*) FROM Log WHERE ltype = 1 AND pnr = 900 "
                                                             "AND ldata = '09 223 45 67'")).toInt();
    };
    QTest::mouseClick(phone->Button(), Qt::LeftButton);
    EXPECT_EQ(dialler.urls.size(), 1);
    EXPECT_EQ(Stored(900), QStringLiteral("Aerts")) << "the pending edit was posted first";
    EXPECT_EQ(logged(), 1);
    EXPECT_EQ(shown, 1);

    // With LBTEL off the number is dialled and nothing is kept.
    WriteSetting(DataFolder() + QStringLiteral("Demo/admin.ini"), QStringLiteral("LBTEL"), QStringLiteral("FALSE"));
    QTest::mouseClick(phone->Button(), Qt::LeftButton);
    EXPECT_EQ(dialler.urls.size(), 2);
    EXPECT_EQ(logged(), 1);
    EXPECT_EQ(shown, 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
}

TEST_F(CardModuleTest, TheCheckButtonsTellWhetherTheNumberIsValid)
{
    Start();
    const struct
    {
        int kind;
        const char* text;
        const char* said;
    } cases[] = {
        {107, "BE 0900.809.702", "BTW nummer is geldig"},
        {107, "BE 0900.809.703", "BTW nummer is ongeldig"},
        {107, "BE 1000.000.021", "BTW nummer is geldig"},
        {109, "BE68 5390 0754 7034", "Rekeningnr is geldig"},
        {109, "BE68 5390 0754 7035", "Rekeningnr is ongeldig"},
    };
    for (const auto& c : cases) {
        TDBEditWBtn* edit = nullptr;
        for (auto* control : Card()->findChildren<TDBEditWBtn*>()) {
            if (control->Kind() == c.kind)
                edit = control;
        }
        ASSERT_TRUE(edit) << c.kind;
        ASSERT_TRUE(edit->Button()->isEnabled()) << c.kind;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.text));
        messages.clear();
        QTest::mouseClick(edit->Button(), Qt::LeftButton);
        EXPECT_EQ(messages, QStringList{QString::fromLatin1(c.said)}) << c.text;
    }
}

TEST_F(CardModuleTest, APriceButtonOpensThePriceDialogForItsPrice)
{
    {
        auto db = AdministrationDatabase();
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec(QStringLiteral("INSERT INTO Products (P_ID, P_CODE, P_NAME, P_CURRENCY, P_PRICE, P_PRICEE, "
                                            "P_SPRICE, P_SPRICEE, P_VAT) VALUES (801, 'A1', 'Lamp', 'EUR', 4, 4, 5, 5, 21)")));
    }
    Start();
    window->SwitchModule(6);
    ASSERT_EQ(window->CurrentModule(), 6);
    int dialogs = 0;
    window->runProductPrice = [&dialogs](TdlProductPrice&) {
        ++dialogs;
        return 0;
    };
    TDBEditWBtn* price = nullptr;
    for (auto* edit : Card()->findChildren<TDBEditWBtn*>()) {
        if (edit->Kind() == 122 && !price)
            price = edit;
    }
    ASSERT_TRUE(price);
    ASSERT_TRUE(price->Button()->isEnabled());
    QTest::mouseClick(price->Button(), Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    // The purchase price and its euro twin both stand for the selling price.
    EXPECT_EQ(window->PriceFieldOfButton(QStringLiteral("P_PRICE")), QStringLiteral("P_SPRICE"));
    EXPECT_EQ(window->PriceFieldOfButton(QStringLiteral("P_PRICEE")), QStringLiteral("P_SPRICE"));
    EXPECT_EQ(window->PriceFieldOfButton(QStringLiteral("P_SPRICEE")), QStringLiteral("P_SPRICE"));
}

#include "mainwindow_card_test.moc"
