#pragma once

#include <QString>

// The program's commands and work areas grouped by the feature that carries them. A feature
// whose window is not built yet keeps its buttons, menu items and pages hidden, so the user
// never meets a command that does nothing. This is the one place that says what is built:
// a feature switches itself on here when it lands.
enum class TFeature {
    Contacts,
    Products,
    SalesDocuments,   // the document page, the listed types, new documents
    DocumentNumbering,// conversions between types, duplicating, closing consolidated invoices
    DocumentTemplates,// the template list and documents from templates
    DocumentLists,    // document lists, the period summary, the reorder list
    ProductPrice,     // the price calculator
    Calendar,
    Reminders,
    Card,             // the record card and its choice of screens
    CardDesigner,
    ListDesigner,     // lists, envelopes, labels and organisers
    EmailDesigner,
    Email,
    WordMerge,
    Selections,
    SettingsDialog,
    Search,
    Replace,
    History,
    Print,            // printing and preview of documents and lists
    Explorer,         // the explorer grid and its commands
    CharacterMap,
    AddressBlock,
    Help,
    Info,
    Exit,
    CalendarPrint,    // the calendar's agenda lists through the print pipeline
    BankStatements,   // reading bank statements and booking their payments
    EInvoices,        // saving and reading Peppol e-invoices in the documents module
    Import,           // File > Importeren through libintake.so
    Export,           // the current list to a text file, a dBase or a Paradox table
    TurnoverGraph,    // the turnover dialog and its chart
    InvoiceYears,     // hiding and restoring invoicing years
    Count
};

bool IsFeatureAvailable(TFeature feature);
// For the feature itself when it lands, and for tests.
void SetFeatureAvailable(TFeature feature, bool available);

// The feature a top-level item of the main window's menus belongs to, by its Dutch caption
// and module number (the file menu holds "Afdrukken" twice). Unknown captions count as
// unavailable.
TFeature FeatureOfMenuItem(const QString& caption, int modules);
// Whether the item may be shown at all: its feature is built.
bool IsMenuItemAvailable(const QString& caption, int modules);
