/*
 * Tracks which features are switched on and ties each top-level main-menu item to one feature, so
 * menus can hide commands whose feature is off. Availability is a function-local static array,
 * built on first use and changed in place by SetFeatureAvailable for the rest of the run.
 * MenuFeatures is a static hash built once from a fixed table, keyed by Dutch caption plus module
 * number. A lookup of an unknown item yields Count, which IsFeatureAvailable treats as
 * unavailable, so unlisted items stay hidden.
 */
#include "shell/features.h"

#include <QHash>

#include <array>

namespace {

// Function-local statics are initialised once, on first call, and the initialisation is
// thread-safe in C++11 and later. The array is value-initialised to false, and the list names
// every enumerator before Count, so all features start on.
std::array<bool, size_t(TFeature::Count)>& Availability()
{
    static std::array<bool, size_t(TFeature::Count)> available = [] {
        std::array<bool, size_t(TFeature::Count)> a{};
        // What the main window carries itself.
        for (TFeature f : {TFeature::Contacts, TFeature::Products, TFeature::Explorer, TFeature::Search, TFeature::Replace,
                           TFeature::SalesDocuments, TFeature::ProductPrice, TFeature::Selections, TFeature::Calendar,
                           TFeature::Reminders, TFeature::CharacterMap, TFeature::Card, TFeature::Help, TFeature::Info,
                           TFeature::Exit, TFeature::History, TFeature::DocumentNumbering,
                           TFeature::DocumentTemplates, TFeature::Print, TFeature::BankStatements,
                           TFeature::SettingsDialog, TFeature::EInvoices,
                           TFeature::CalendarPrint, TFeature::WordMerge,
                           TFeature::EmailDesigner, TFeature::Import, TFeature::Export,
                           TFeature::DocumentLists, TFeature::InvoiceYears,
                           TFeature::AddressBlock, TFeature::TurnoverGraph,
                           TFeature::Email, TFeature::ListDesigner,
                           TFeature::CardDesigner})
            a[size_t(f)] = true;
        return a;
    }();
    return available;
}

// The module number keeps same-named items apart: "Afdrukken#7" and "Afdrukken#5" map to Print and
// CalendarPrint.
QString Key(const QString& caption, int modules)
{
    return caption + QLatin1Char('#') + QString::number(modules);
}

const QHash<QString, TFeature>& MenuFeatures()
{
    // Built once on first lookup; the table below is fixed at compile time.
    static const QHash<QString, TFeature> features = [] {
        struct Entry
        {
            const char* caption;
            int modules;
            TFeature feature;
        };
        // Captions must match the menu text exactly, including "&", "..." and letter case, because
        // keys are compared as plain strings. The modules value must equal the item's own number
        // in the menu lists, not the current module.
        static const Entry entries[] = {
            // File menu
            {"Nieuw", 28, TFeature::CardDesigner},
            {"Openen", 28, TFeature::CardDesigner},
            {"Verwijderen", 28, TFeature::CardDesigner},
            {"&Exporteren", 169, TFeature::Export},
            {"&Importeren", 169, TFeature::Import},
            {"Facturen (Verkoop)", 7, TFeature::SalesDocuments},
            {"Offertes", 7, TFeature::SalesDocuments},
            {"Bestelbons", 7, TFeature::SalesDocuments},
            {"Leveringsbons", 7, TFeature::SalesDocuments},
            {"Creditnota's", 7, TFeature::SalesDocuments},
            {"Facturen (Aankoop)", 7, TFeature::SalesDocuments},
            {"Globalisatiefacturen", 7, TFeature::SalesDocuments},
            {"Sjablonen", 7, TFeature::DocumentTemplates},
            {"Lijsten en Enveloppen", 169, TFeature::Print},
            {"Etiketten", 16, TFeature::Print},
            {"Agendas", 1, TFeature::Print},
            {"Afdrukken", 7, TFeature::Print},
            {"Afdrukvoorbeeld", 7, TFeature::Print},
            {"Word-documenten", 1, TFeature::WordMerge},
            {"E-&mail", 1, TFeature::Email},
            {"Evenementen", 5, TFeature::Calendar},
            {"Importeren uit iCalendar (.ics)...", 5, TFeature::Calendar},
            {"Exporteren naar iCalendar (.ics)...", 5, TFeature::Calendar},
            {"Instellingen", 16759, TFeature::SettingsDialog},
            // The calendar prints through the report engine, with its own data.
            {"Afdrukken", 5, TFeature::CalendarPrint},
            {"Scherm en database aanpassen", 169, TFeature::CardDesigner},
            {"Opslaan", 28, TFeature::CardDesigner},
            {"Opslaan als", 28, TFeature::CardDesigner},
            {"&Afsluiten", 15679, TFeature::Exit},
            // Edit menu
            {"Toevoegen", 15679, TFeature::Explorer},
            {"&Dupliceren", 7, TFeature::DocumentNumbering},
            {"Verwijderen", 15679, TFeature::Explorer},
            {"Tabvolgorde", 28, TFeature::CardDesigner},
            {"Document van Sjabloon", 7, TFeature::DocumentTemplates},
            {"Factuur van offerte", 7, TFeature::DocumentNumbering},
            {"Bestelbon van Offerte", 7, TFeature::DocumentNumbering},
            {"Leveringsbon van factuur", 7, TFeature::DocumentNumbering},
            {"Creditnota van factuur", 7, TFeature::DocumentNumbering},
            {"Document van huidige Sjabloon", 7, TFeature::DocumentTemplates},
            {"Sjabloon van document", 7, TFeature::DocumentTemplates},
            {"Globalisatiefactuur afsluiten", 7, TFeature::DocumentNumbering},
            {"Aan laatste factuur toevoegen", 7, TFeature::DocumentNumbering},
            {"Alles selecteren", 16728, TFeature::Explorer},
            {"Selectie opheffen", 16728, TFeature::Explorer},
            {"Afspraak toevoegen", 1, TFeature::Calendar},
            // Search menu
            {"Zoeken", 15679, TFeature::Search},
            {"Vervangen", 169, TFeature::Replace},
            // Extra menu
            {"Documenten", 17, TFeature::DocumentLists},
            {"Omzetgrafiek", 7, TFeature::TurnoverGraph},
            {"Facturatiejaren", 7, TFeature::InvoiceYears},
            {"Overzicht", 7, TFeature::DocumentLists},
            {"Te bestellen...", 6, TFeature::DocumentLists},
            {"Document opmaken", 1, TFeature::SalesDocuments},
            {"Historiek", 17, TFeature::History},
            {"Lopende afspraken", 15679, TFeature::Reminders},
            {"Speciale tekens", 1679, TFeature::CharacterMap},
            {"Productprijs", 6, TFeature::ProductPrice},
            {"Scherm Lay-out", 169, TFeature::Card},
            {"Adresblok", 1, TFeature::AddressBlock},
            {"Rekeninguittreksel inlezen", 7, TFeature::BankStatements},
            {"E-factuur opslaan", 7, TFeature::EInvoices},
            {"E-factuur inlezen", 7, TFeature::EInvoices},
            {"Ongedaan maken", 28, TFeature::CardDesigner},
            {"Opnieuw", 28, TFeature::CardDesigner},
        };
        QHash<QString, TFeature> map;
        for (const Entry& e : entries)
            map.insert(Key(QString::fromUtf8(e.caption), e.modules), e.feature);
        return map;
    }();
    return features;
}

} // namespace

bool IsFeatureAvailable(TFeature feature)
{
    // Count stands for "no feature", and this guard also keeps it from indexing past the array.
    return feature != TFeature::Count && Availability()[size_t(feature)];
}

void SetFeatureAvailable(TFeature feature, bool available)
{
    // Count is ignored rather than written out of range.
    if (feature != TFeature::Count)
        Availability()[size_t(feature)] = available;
}

TFeature FeatureOfMenuItem(const QString& caption, int modules)
{
    // QHash::value returns Count for a missing key, and that reads as unavailable.
    return MenuFeatures().value(Key(caption, modules), TFeature::Count);
}

bool IsMenuItemAvailable(const QString& caption, int modules)
{
    // Separators belong to no feature and are always allowed, even when the items around them are
    // hidden.
    if (caption == QLatin1String("-"))
        return true;
    return IsFeatureAvailable(FeatureOfMenuItem(caption, modules));
}
