/*
 * Implements the module objects that hold the current work area's number, nouns, title and card
 * layout name, plus the document-kind noun table of the sales documents module. A module's
 * constructor sets its nouns and title, may load its layout name from admin.ini, and points or
 * closes the category table of the data module. Contacts and products then call the reloadLists
 * hook, and sales documents call the heading hook, so a hook has an effect only if it is installed
 * before the module is built.
 */
#include "data/modules.h"

#include "data/dm.h"
#include "foundation/records.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"

TModuleHooks& ModuleHooks()
{
    // One instance for the whole program, created on first use.
    static TModuleHooks hooks;
    return hooks;
}

TModule::TModule(int number, const QString& adminIni) : m_number(number), m_adminIni(adminIni) {}

void TModule::SetTitle(const QString& title)
{
    // The match is exact and case-sensitive; the title then comes from a pipe-separated list
    // picked by language index, with field 1 for any index outside 1 to 4.
    if (title == u"ZoekResultaat") {
        const int language = LanguageIndex();
        m_title = FieldOf(QStringLiteral("ZR|RUR|SR|SR|"), language >= 1 && language <= 4 ? language : 1);
        return;
    }
    m_title = title;
}

void TModule::SetLayoutName(const QString& name)
{
    m_layoutName = name;
    // For other modules, such as calendar or sales documents, the name is kept in memory only.
    if (m_number >= 0 && m_number <= 2)
        WriteSetting(m_adminIni, QStringLiteral("SCHERMA"), name);
    else if (m_number == 6 || m_number == 8)
        WriteSetting(m_adminIni, QStringLiteral("SCHERMP"), name);
}

void TModule::SetNouns(const QString& singular, const QString& plural)
{
    m_singular = singular;
    m_plural = plural;
}

void TModule::LoadLayoutName(const QString& key)
{
    m_layoutName = ReadSetting(m_adminIni, key);
}

TContacts_Module::TContacts_Module(Tdm& dm, const QString& adminIni) : TModule(1, adminIni)
{
    SetNouns(Translate(NL("Contact")), Translate(NL("Contacten")));
    SetTitle(Translate(NL("CONTACTEN")));
    LoadLayoutName(QStringLiteral("SCHERMA"));
    dm.PointCategoryTable(QStringLiteral("categorieA"));
    if (ModuleHooks().reloadLists)
        ModuleHooks().reloadLists(1);
}

TDesign_Module::TDesign_Module(int module, Tdm& dm, const QString& adminIni) : TModule(module, adminIni)
{
    // The plural starts with a space and no title is set; the layout key follows the module,
    // SCHERMP for 8 and SCHERMA for any other.
    SetNouns(QString(), QLatin1Char(' ') + Translate(NL("Scherm lay-out")));
    LoadLayoutName(module == 8 ? QStringLiteral("SCHERMP") : QStringLiteral("SCHERMA"));
    dm.TabCategorie->Close();
}

TCalender_Module::TCalender_Module(Tdm& dm, const QString& adminIni) : TModule(5, adminIni)
{
    SetNouns(Translate(NL("Afspraak")), Translate(NL("Afspraken")));
    // The calendar loads no layout name.
    SetTitle(QStringLiteral("?"));
    dm.TabCategorie->Close();
}

TProducts_Module::TProducts_Module(Tdm& dm, const QString& adminIni) : TModule(6, adminIni)
{
    SetNouns(Translate(NL("Product")), Translate(NL("Producten")));
    SetTitle(Translate(NL("PRODUCTEN")));
    LoadLayoutName(QStringLiteral("SCHERMP"));
    dm.PointCategoryTable(QStringLiteral("categorieP"));
    if (ModuleHooks().reloadLists)
        ModuleHooks().reloadLists(6);
}

TInvoices_Module::TInvoices_Module(Tdm& dm, const QString& adminIni) : TModule(7, adminIni)
{
    Q_UNUSED(dm);
    SetNouns(Translate(NL("FACTUUR")), Translate(NL("FACTUREN(VERKOOP)")));
    // The title equals the plural noun, and the document kind starts at 1.
    SetTitle(Plural());
    if (ModuleHooks().refreshDocumentListHeading)
        ModuleHooks().refreshDocumentListHeading();
}

namespace {

struct DocumentKindNouns
{
    int kind;
    QString plural;
    QString singular;
};

const DocumentKindNouns* NounsOfDocumentKind(int kind)
{
    // Kinds 8 and 9 have no entry, so they return null and give empty nouns; a returned pointer
    // refers to this static table and stays valid.
    static const DocumentKindNouns nouns[] = {
        {1, NL("FACTUREN (VERKOOP)"), NL("FACTUUR")},
        {2, NL("OFFERTES"), NL("OFFERTE")},
        {3, NL("CREDITNOTAS"), NL("CREDITNOTA")},
        {4, NL("FACTUREN (AANKOOP)"), NL("FACTUUR")},
        {5, NL("BESTELBONS"), NL("BESTELBON")},
        {6, NL("LEVERINGSBONS"), NL("LEVERINGSBON")},
        {7, NL("GLOBALISATIEFACTUREN"), NL("GLOBALISATIEFACTUUR")},
        {10, NL("SJABLONEN"), NL("SJABLOON")},
    };
    for (const DocumentKindNouns& n : nouns) {
        if (n.kind == kind)
            return &n;
    }
    return nullptr;
}

} // namespace

QString DocumentKindSingular(int kind)
{
    const DocumentKindNouns* nouns = NounsOfDocumentKind(kind);
    return nouns ? nouns->singular : QString();
}

QString DocumentKindPlural(int kind)
{
    const DocumentKindNouns* nouns = NounsOfDocumentKind(kind);
    return nouns ? nouns->plural : QString();
}

void TInvoices_Module::SetDocumentKind(int kind)
{
    // An unknown kind is ignored, keeping the previous kind, nouns and title; the table's Dutch
    // nouns are translated here.
    if (!NounsOfDocumentKind(kind))
        return;
    m_kind = kind;
    SetNouns(Translate(DocumentKindSingular(kind)), Translate(DocumentKindPlural(kind)));
    SetTitle(Plural());
}
