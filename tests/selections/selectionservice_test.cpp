/*
 * Runs TSelectionService on a Tdm data module bound to the fixture's folder, so selections act on
 * the module's open contacts table rather than a bare TTable. SetUp adds a static selection 2
 * whose stored count of 7 matches none of its members. TearDown clears the hooks before the data
 * module is unbound. One test activates and deactivates a selection; the other installs the
 * service's hooks and checks that a dynamic selection follows a post made through the module's
 * table.
 */
#include "selectionsfixture.h"

#include "data/dm.h"
#include "data/modules.h"
#include "data/recordrules.h"
#include "selections/selectionservice.h"

#include <QDir>

// The service on a data module bound to the fixture's database.
class SelectionService : public SelectionsFixture
{
protected:
    void SetUp() override
    {
        SelectionsFixture::SetUp();
        // A stored count of 7 with no members, so the correction made on activation is visible.
        Exec("INSERT INTO categorieA (cnr, categorie, aantal, dyna) VALUES (2, 'Twee', 7, 0)");
        QDir().mkpath(folder.file(QStringLiteral("data")));
        QString error;
        ASSERT_TRUE(dm.Bind(folder.path(), folder.file(QStringLiteral("data")), &error)) << error.toStdString();
        // Opened here so the tests can read its record count under a selection's filter.
        ASSERT_TRUE(dm.tabContacts->Open()) << dm.tabContacts->LastError().toStdString();
    }
    void TearDown() override
    {
        // These hooks outlive each test's service object; clearing them keeps later tests from
        // calling into one already destroyed.
        dm.Rules().Hooks().normaliseListMembership = nullptr;
        ModuleHooks().reloadLists = nullptr;
        dm.Unbind();
    }

    Tdm dm;
};

TEST_F(SelectionService, ActivatingFiltersTheViewAndWritesNoRecord)
{
    TSelectionService service(dm);
    // Of(1) gives the TSelections for module 1; the add raises the stored count from 7 to 9.
    ASSERT_EQ(service.Of(1)->AddRecords(2, {2, 4}), 2);
    EXPECT_EQ(StoredCount(2), 9);
    // Activation filters tabContacts to members 2 and 4 and recounts them, writing 2.
    ASSERT_TRUE(service.Activate(1, 2));
    EXPECT_EQ(dm.activeContactList, 2);
    EXPECT_EQ(dm.tabContacts->RecordCount(), 2);
    // The stored count that differed from the members is set right on activation.
    EXPECT_EQ(StoredCount(2), 2);
    EXPECT_EQ(service.ListHooks().ActiveListCount(1), 2);
    EXPECT_EQ(db->Scalar(QStringLiteral("SELECT count(*) FROM Adressen WHERE INLIST <> 0")).toInt(), 0);
    service.Deactivate(1);
    EXPECT_EQ(dm.activeContactList, 0);
    EXPECT_EQ(dm.tabContacts->RecordCount(), 5);
    EXPECT_EQ(service.ListHooks().ActiveList(1), 0);
    // Selection 9 does not exist, and module 7 is refused as well.
    EXPECT_FALSE(service.Activate(1, 9));
    EXPECT_FALSE(service.Activate(7, 2));
}

TEST_F(SelectionService, InstalledHooksKeepDynamicSelectionsAndRowOne)
{
    TSelectionService service(dm);
    service.Install();
    // Install set reloadLists; calling it for module 1 leaves row 1 in place, so Find sees it.
    ModuleHooks().reloadLists(1);
    ASSERT_TRUE(service.Of(1)->Find(1));
    const int number = service.Of(1)->Create(QStringLiteral("Brugge"), {},
                                             FilterStringOf(One(QStringLiteral("Place"), toEqual, QStringLiteral("brugge"))), true);
    // 1 and 2 are taken, so the new number is 3; only contact 4 is in Brugge.
    ASSERT_EQ(number, 3);
    EXPECT_EQ(StoredCount(3), 1);
    ASSERT_TRUE(dm.tabContacts->Locate(QStringLiteral("nummer"), 1));
    ASSERT_TRUE(dm.tabContacts->Edit());
    dm.tabContacts->FieldByName(QStringLiteral("Place"))->SetValue(QStringLiteral("BRUGGE"));
    // The post through the module's table runs the installed hook. Contact 1 joins, its LISTS
    // padded to '001', and the count rises to 2.
    ASSERT_TRUE(dm.tabContacts->Post()) << dm.tabContacts->LastError().toStdString();
    EXPECT_EQ(Lists(1), QStringLiteral("001"));
    EXPECT_EQ(StoredCount(3), 2);
    // The count hook adds a signed change for module 1, selection 3: 2 - 2 = 0.
    service.ListHooks().adjustMemberCount(1, 3, -2);
    EXPECT_EQ(StoredCount(3), 0);
}
