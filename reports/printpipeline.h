#pragma once

#include "reports/reportlayout.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ProductCatalog;
class ReportTableSource;
class TDatabase;
class Tdm;
struct FactuurSetup;

// The print pipeline: a template bound to the data of a list number, printed or previewed;
// after a real print the history entries and the lock of a printed document.

// Template kinds and where they live under the program folder.
enum TemplateKind { tkReport = 1, tkLabels = 2, tkAgenda = 5, tkLabelTemplate = 6 };

// A template name stays in its folder: no "..", no absolute name, no "|" (the index's field
// separator) and no control characters.
bool IsSafeTemplateName(const QString& name);
// The template's file under the program folder; empty for an unsafe name or an unknown kind.
QString TemplateFile(int kind, const QString& name);
// The names of the kind's templates (relative, without extension), sorted.
QStringList TemplateNames(int kind);

// The list numbers this pipeline prints: contacts (1), products (6), products to order (16),
// the current sales document (7), the calendar's print table (100, filled beforehand) and the
// lists over documents (above 50, as the document list window left queKlaFac open).
bool IsPrintableListNumber(int listNumber);
bool IsDocumentListNumber(int listNumber);

// The text of the data module's query of a list number: queProducts for 6 (products with
// their supplier) and 16 (products to order), else queKlaFac (the lists over documents, see
// reports/listdata.h); its tag becomes the number of contact columns. A start date that is
// not valid means no period (the VAT listing and the day books take it themselves). False for
// a list number without a query, which then shows no rows.
bool PrepareListData(Tdm& dm, int listNumber, qint64 contact = 0, const QDate& end = QDate(),
                     const QDate& start = QDate());

// Which records a list of contacts or products covers.
struct PrintScope
{
    bool allRecords = false;   // the explorer's all-records-selected mode
    QList<qint64> selected;    // otherwise these identifiers, in selection order
    int activeList = 0;        // all records of this selection; 0: every record
};

struct PrintRequest
{
    QString templateName;
    int listNumber = 1;
    int copies = 1;
    QString sortColumn;        // empty: none
    int blankLabels = 0;
    int kind = tkReport;
    bool preview = false;
    PrintScope scope;          // lists 1, 6 and 16
    int documentId = 0;        // list 7: F_ID of the document
    int listedType = 0;        // list 7: the type the documents module lists (0: the document's)
    // The designer's template as it is on screen, printed in place of the named file.
    std::shared_ptr<const ReportTemplate> design;
};

// The device side of a real print: the pages, copies times, to a printer or a file. True
// when the pages reached it.
using PrintPages = std::function<bool(const ReportDocument& document, int copies, QString* error)>;

// Locks a printed sales document by its F_ID; the default locks it through the data module.
using LockDocument = std::function<bool(int documentId)>;

struct PrintEnvironment
{
    PrintPages printPages;
    LockDocument lockDocument;
    // The preview's name for "PDF" and its caption.
    QString previewTitle;
    // The designer's saved template: where the preview's "Snapshot" saves its picture.
    QString snapshotFile;
};

enum class PrintOutcome {
    Printed,     // the pages reached the printer; history and lock done
    Previewed,   // handed to the preview, which does history and lock when it prints
    NothingDone, // refused or failed; the user was told
};

// PrintWithTemplate and FinishPrintJob: loads the template (a template that does not load is
// told, naming file and element, and nothing is printed, written or locked), binds it to the
// data of the list number, then previews it or prints it without a dialog.
PrintOutcome PrintWithTemplate(Tdm& dm, const PrintRequest& request, const PrintEnvironment& environment);

// The laid-out pages of a request without printing them (the first steps of PrintWithTemplate);
// nullptr when there is nothing to print, and the user was told why. The contacts are those
// the pages name, each once (never a blank label or a copy), for the history.
struct PreparedPrint
{
    std::shared_ptr<ReportDocument> document;
    QList<qint64> contacts;    // list 1: the printed contacts; list 7: the document's
    QStringList contactNames;  // their ComName, in the same order
    QString documentNumber;    // list 7: F_FACNR
    int documentType = 0;      // list 7: F_TYPE
};
// With `reason`, why nothing can be printed goes there instead of being told.
std::unique_ptr<PreparedPrint> PreparePrint(Tdm& dm, const PrintRequest& request, QString* reason = nullptr);

// What follows a real print: the history entries (LBRAP) in one transaction and, for a sales
// document, the lock (LOCKAFTERPRINT).
void AfterRealPrint(Tdm& dm, const PrintRequest& request, const PreparedPrint& prepared, const LockDocument& lock);

// The pages copies times after each other, as one document (a printed sales document and its
// copies in one PDF).
ReportDocument RepeatedPages(const ReportDocument& document, int copies);

// A print target writing PDF files: every print goes to the path.
PrintPages PdfPrintPages(const QString& path);

// The standard template of a sales document and its number of copies, from admin.ini:
// STFACSJAB + the description field of the document's contact (nothing for P_NAME) + the
// letter of the listed type, and NOCOPIES + that letter (at least 1). An empty name when none
// is set.
struct DocumentPrintSettings
{
    QString templateName;
    int copies = 1;
};
DocumentPrintSettings DocumentPrintSettingsOf(Tdm& dm, int documentId, int listedType);

// "Afdrukken" and "Afdrukvoorbeeld" of sales documents: each document with its own standard
// template and copies. A document without one is told ("Er is geen standaardsjabloon voor %s
// ingesteld!" with the plural noun) and the run stops. The number of documents printed.
int PrintSalesDocuments(Tdm& dm, const QList<int>& documentIds, int listedType, bool preview,
                        const PrintEnvironment& environment, const QString& pluralNoun);

// The sales document printed window-less with its standard template, once, as PDF bytes
// (the printed document an e-invoice carries). Saving it is no print: no history, no lock.
// False with the reason in *error (no standard template, a template that does not load).
bool PrintDocumentPdf(Tdm& dm, int documentId, QByteArray* pdf, QString* error);

// Sales documents printed one after another. What stays the same between them is read once,
// when first needed: the settings files, the profile, each template (parsed, its logo placed),
// the print query and its scratch tables. One batch serves one run of documents and then
// goes, so a setting changed meanwhile counts from the next run; a single print is a batch
// of one.
class DocumentPrintBatch
{
public:
    explicit DocumentPrintBatch(Tdm& dm);
    ~DocumentPrintBatch();
    DocumentPrintBatch(const DocumentPrintBatch&) = delete;
    DocumentPrintBatch& operator=(const DocumentPrintBatch&) = delete;

    // As DocumentPrintSettingsOf.
    DocumentPrintSettings SettingsOf(int documentId, int listedType);
    // As PreparePrint, for list 7.
    std::unique_ptr<PreparedPrint> Prepare(const PrintRequest& request, QString* reason = nullptr);
    // As PrintDocumentPdf.
    bool Pdf(int documentId, QByteArray* pdf, QString* error);

private:
    std::shared_ptr<const ReportTemplate> Template(int kind, const QString& name, QString* reason);
    const FactuurSetup& Setup();

    Tdm& m_dm;
    std::unique_ptr<FactuurSetup> m_setup;
    std::shared_ptr<ReportTableSource> m_profile;
    std::unique_ptr<ProductCatalog> m_catalog;
    QList<QPair<QString, std::shared_ptr<const ReportTemplate>>> m_templates;  // by file
    bool m_queryReady = false;
};

// Locks the document through the data module's document table (stock and points with it),
// leaving the table on the record it was on.
bool LockDocumentById(Tdm& dm, int documentId);
