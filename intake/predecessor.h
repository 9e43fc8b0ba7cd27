#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include "intake/importrun.h"

class TDatabase;

// The predecessor program's administration: its client file, product file and yearly invoice
// files ("inv<yyyy>.dbf") become contacts, products and invoices of the open administration.

// Where the predecessor kept its administration, under the Windows emulator's C: drive.
QString PredecessorDefaultFolder();

// The invoice number format of admin.ini's FNRCODE, "prefix|letter flag|year flag|".
struct InvoiceNumberFormat
{
    QString prefix;
    bool letter = true;
    bool year = true;
};
InvoiceNumberFormat ReadInvoiceNumberFormat(const QString& fnrcode);

// One old invoice number turned into a new one. digits: the old number's digits;
// startsWithYear: the file's old numbers begin with the year's last two digits. *counter
// follows the highest serial seen; a serial that is no number takes the next counter value
// (*serialMissing set).
QString ConvertInvoiceNumber(const QString& digits, bool startsWithYear, const InvoiceNumberFormat& format,
                             int year, qint64* counter, bool* serialMissing);

// A date written as day, month and year digit groups ("15/3/2001", "15-03-01"); invalid when
// they form no date. Two-digit years below 50 are 20xx.
QDate ReadPredecessorDate(const QString& text);

// The invoice year of a file named "inv<yyyy>.dbf"; 0 when the name holds none.
int InvoiceFileYear(const QString& file);

struct PredecessorRequest
{
    QString clientFile;              // clients.dbf; products.dbf beside it is taken too
    QStringList invoiceFiles;        // the checked invoice files, in order
    bool invoicesOnly = false;       // "Alleen Facturatiejaren"
    QString contactsTable = QStringLiteral("Adressen");
    QString productsTable = QStringLiteral("Products");
};

struct PredecessorOutcome
{
    bool ok = false;
    QString error;                   // translated; nothing was written
    int contacts = 0;
    int products = 0;
    int invoices = 0;
    bool stopped = false;            // what came before the stop was kept
    QStringList notes;               // further lines for the closing message
    QStringList convertedFiles;      // the invoice files converted
};

// The closing message: "TESSARO import", the counts and the notes.
QString PredecessorOutcomeMessage(const PredecessorOutcome& outcome);

// The whole predecessor import in one transaction: clients, products and every invoice file,
// or nothing when a part fails. Invoice numbers follow FNRCODE and LASTNRF (kept through the
// administration's counters), identifiers come from the tables' counters, and each document's
// totals are the document engine's own for its lines. The error lines of an invoice file go to
// "<file>.dat" beside it, or into the administration folder when that cannot be written. The
// values the clients and products parts cut or leave empty go to one "import.log" for the run.
class TPredecessorImport
{
public:
    TPredecessorImport(TDatabase& db, const QString& administrationFolder);

    void SetCurrencyChooser(CurrencyChooser chooser) { m_chooser = std::move(chooser); }

    PredecessorOutcome Run(const PredecessorRequest& request);

private:
    struct Invoices;
    bool ImportTable(const QString& file, const QString& table, bool notesVariant, int* count,
                     PredecessorOutcome* outcome);
    bool ConvertFile(Invoices& invoices, const QString& file, PredecessorOutcome* outcome);
    QString Currency(const QString& text, const QStringList& known);

    TDatabase& m_db;
    QString m_folder;
    CurrencyChooser m_chooser;
    QHash<QString, QString> m_currencyChoices;
    bool m_logWritten = false;   // an earlier part of this run wrote "import.log"
};
