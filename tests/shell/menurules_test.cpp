/*
 * Checks the menu tables and the rules that pick what each module shows. An item's modules number
 * is read digit by digit, and a module sees the item only when its number appears as a digit. The
 * tests also check the fixed sizes of the four tables, the per-module toolbar pictures, values and
 * places, the captions that change with the module, and how the accelerator character is found.
 */
#include <gtest/gtest.h>

#include "shell/menurules.h"

namespace {

// Collects the captions in table order, so tests can use contains and exact list comparisons.
QStringList Captions(const QList<MenuItemDef>& items)
{
    QStringList captions;
    for (const MenuItemDef& item : items)
        captions.append(item.caption);
    return captions;
}

TEST(MenuRule, DigitsOfTheNumberNameTheModules)
{
    // Worked cases: 28 holds the digits 2 and 8, so modules 2 and 8 see the item and module 1 does
    // not. 16759 shows in module 5 but not in module 3. Module 100 is no single digit, so it is
    // never found in 1.
    const struct { int modules; int module; bool visible; } cases[] = {
        {28, 2, true}, {28, 8, true}, {28, 1, false}, {169, 9, true}, {169, 6, true},
        {169, 7, false}, {16759, 5, true}, {16759, 3, false}, {7, 7, true}, {1, 100, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsMenuItemVisible(c.modules, c.module), c.visible) << c.modules << " in " << c.module;
}

TEST(MenuRule, ProductsShowLabelsButNoDiaries)
{
    // Module 6 shows labels but no diaries, Word documents or quotes. Every module keeps the exit
    // item "&Afsluiten".
    const QStringList products = Captions(VisibleMenuItems(FileMenuItems(), 6));
    EXPECT_TRUE(products.contains(QStringLiteral("Etiketten")));
    EXPECT_FALSE(products.contains(QStringLiteral("Agendas")));
    EXPECT_FALSE(products.contains(QStringLiteral("Word-documenten")));
    EXPECT_FALSE(products.contains(QStringLiteral("Offertes")));
    EXPECT_TRUE(products.contains(QStringLiteral("&Afsluiten")));
    const QStringList contacts = Captions(VisibleMenuItems(FileMenuItems(), 1));
    EXPECT_TRUE(contacts.contains(QStringLiteral("Agendas")));
    EXPECT_TRUE(contacts.contains(QStringLiteral("Etiketten")));
    const QStringList designer = Captions(VisibleMenuItems(FileMenuItems(), 2));
    // In module 2, "Nieuw" leads the filtered file menu.
    EXPECT_EQ(designer.first(), QStringLiteral("Nieuw"));
    EXPECT_FALSE(designer.contains(QStringLiteral("Instellingen")));
}

TEST(MenuTables, HoldTheItemsAndSubItems)
{
    // Top-level entry counts of each table. Adding or removing an entry must change these numbers.
    EXPECT_EQ(FileMenuItems().size(), 36);
    EXPECT_EQ(EditMenuItems().size(), 19);
    EXPECT_EQ(SearchMenuItems().size(), 2);
    EXPECT_EQ(ExtraMenuItems().size(), 18);
    // Reading a bank statement, in the documents module only.
    EXPECT_TRUE(Captions(VisibleMenuItems(ExtraMenuItems(), 7)).contains(QStringLiteral("Rekeninguittreksel inlezen")));
    EXPECT_FALSE(Captions(VisibleMenuItems(ExtraMenuItems(), 1)).contains(QStringLiteral("Rekeninguittreksel inlezen")));
    // FindMenuItem with a module returns the entry visible in that module. Modules 5 and 7 each
    // have their own "Afdrukken" entry, which is why the two pointers differ.
    const MenuItemDef* printing = FindMenuItem(FileMenuItems(), QStringLiteral("Afdrukken"), 5);
    ASSERT_NE(printing, nullptr);
    EXPECT_NE(printing, FindMenuItem(FileMenuItems(), QStringLiteral("Afdrukken"), 7));
    // The calendar's iCalendar exchange, in module 5 only.
    const QStringList calendar = Captions(VisibleMenuItems(FileMenuItems(), 5));
    EXPECT_TRUE(calendar.contains(QStringLiteral("Importeren uit iCalendar (.ics)...")));
    EXPECT_TRUE(calendar.contains(QStringLiteral("Exporteren naar iCalendar (.ics)...")));
    EXPECT_FALSE(Captions(VisibleMenuItems(FileMenuItems(), 1)).contains(QStringLiteral("Importeren uit iCalendar (.ics)...")));
    // The e-invoices, in the documents module only.
    EXPECT_TRUE(Captions(VisibleMenuItems(FileMenuItems(), 7)).contains(QStringLiteral("E-factuur opslaan")));
    EXPECT_FALSE(Captions(VisibleMenuItems(FileMenuItems(), 1)).contains(QStringLiteral("E-factuur inlezen")));
    // Searched without a module, so the entry is found whatever module it belongs to. Its children
    // are then checked in order.
    const MenuItemDef* compose = FindMenuItem(ExtraMenuItems(), QStringLiteral("Document opmaken"));
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(Captions(compose->children),
              (QStringList{"Factuur", "Offerte", "Creditnota", "Bestelbon", "Globalisatiefactuur",
                           "Leveringsbon"}));
    for (const MenuItemDef& child : compose->children)
        EXPECT_EQ(child.modules, 0);
    const MenuItemDef* address = FindMenuItem(ExtraMenuItems(), QStringLiteral("Adresblok"));
    ASSERT_NE(address, nullptr);
    // The third child of "Adresblok" is a separator.
    EXPECT_TRUE(address->children.at(2).IsSeparator());
    // Separators follow the rule like items: module 7 sees the one of 167928.
    EXPECT_TRUE(VisibleMenuItems(EditMenuItems(), 7).at(13).IsSeparator());
}

TEST(ModuleToolbar, PicturesImagesAndPlaces)
{
    // Module 6's toolbar: a picture, six values checked together in button order, and the x
    // position of help.
    const ModuleToolbar products = ModuleToolbarOf(6);
    EXPECT_EQ(products.picture, QStringLiteral("products.bmp"));
    EXPECT_EQ((QList<int>{products.file, products.edit, products.search, products.extra,
                          products.selections, products.help}),
              (QList<int>{6, 53, 41, 29, 31, 4}));
    EXPECT_TRUE(products.showSelections);
    EXPECT_EQ(products.helpX, 330);
    const ModuleToolbar mail = ModuleToolbarOf(4);
    EXPECT_EQ(mail.picture, QStringLiteral("emails.bmp"));
    EXPECT_EQ(mail.extra, 61);
    EXPECT_EQ(mail.selections, 52);
    EXPECT_FALSE(mail.showSelections);
    EXPECT_EQ(mail.helpX, 264);
    // Modules 8 and 2 share one extra value.
    EXPECT_EQ(ModuleToolbarOf(8).extra, ModuleToolbarOf(2).extra);
    EXPECT_EQ(ModuleToolbarOf(3).extra, 54);
    EXPECT_EQ(ModuleToolbarOf(5).picture, QStringLiteral("cal.bmp"));
    EXPECT_EQ(ModuleToolbarOf(7).help, 18);
    EXPECT_EQ(ModuleToolbarOf(1).file, 5);
}

TEST(ModuleToolbar, CaptionsChangeWithTheModule)
{
    // Module 4 renames the selections button. Modules 3 and 4 both rename search to "&Veld", while
    // module 6 keeps "&Zoeken".
    EXPECT_EQ(SelectionsButtonCaption(4), QStringLiteral("&Tinsel"));
    EXPECT_EQ(SelectionsButtonCaption(1), QStringLiteral("&Selecties"));
    EXPECT_EQ(SearchButtonCaption(3), QStringLiteral("&Veld"));
    EXPECT_EQ(SearchButtonCaption(4), QStringLiteral("&Veld"));
    EXPECT_EQ(SearchButtonCaption(6), QStringLiteral("&Zoeken"));
    EXPECT_EQ(ExtraButtonCaption(3), QStringLiteral("&Band"));
    EXPECT_EQ(ExtraButtonCaption(4), QStringLiteral("&Systeem"));
    EXPECT_EQ(ExtraButtonCaption(7), QStringLiteral("&Extra"));
}

TEST(Accelerator, CharacterAfterTheAmpersand)
{
    // The character after the ampersand is returned as it is, in lower case here.
    EXPECT_EQ(AcceleratorOf(QStringLiteral("Fact&uren")), QLatin1Char('u'));
    EXPECT_EQ(AcceleratorOf(QStringLiteral("E&xtra")), QLatin1Char('x'));
    EXPECT_TRUE(AcceleratorOf(QStringLiteral("Bestand")).isNull());
    // An ampersand at the very end has no character after it, so the result is null.
    EXPECT_TRUE(AcceleratorOf(QStringLiteral("Bestand&")).isNull());
    // A doubled "&&" stands for a literal ampersand and is skipped, so the lone "&" before c gives
    // 'c'.
    EXPECT_EQ(AcceleratorOf(QStringLiteral("A&&B &c")), QLatin1Char('c'));
}

} // namespace
