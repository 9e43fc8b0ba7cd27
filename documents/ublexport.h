#pragma once

#include "documents/factuur.h"
#include "documents/ublinvoice.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDatabase;

// The contacts' column that holds a Peppol identifier ("scheme:identifier", e.g.
// "0088:5412345000013") for buyers without a Belgian enterprise number.
extern const QString kPeppolIdColumn;

// The seller's data of the administration's profile.
struct UblSeller
{
    QString name;
    QString street;
    QString city;
    QString postalZone;
    QString vatNumber;
    QString iban;
    QString email;
    QString country;    // an ISO code or a country name; empty: Belgium
};

// Prints a sales document as PDF (the printed document the e-invoice carries); false with the
// reason in *error.
using UblPdfPrinter = std::function<bool(int documentId, QByteArray* pdf, QString* error)>;

// Sales invoices and credit notes of the open administration as e-invoices: the stored
// document as TFactuur computes it, its contact and its products, read through the engine.
// One exporter serves a whole batch.
class UblExporter
{
public:
    UblExporter(TDatabase& db, FactuurSetup setup, UblSeller seller);
    ~UblExporter();

    // From now on every file carries the document printed by the printer as its PDF; a
    // document that does not print is refused with the reason.
    void AttachPdf(UblPdfPrinter printer) { m_printPdf = std::move(printer); }

    // The document's e-invoice; *missing gets every piece it lacks (then it must not be
    // written). False with *error when the document cannot be read or is no sales invoice
    // or credit note.
    bool Read(int documentId, UblDocument* ubl, QStringList* missing, QString* error);

    // Writes the document to the file (atomically), or refuses with one message naming the
    // document and every missing piece; nothing is written then.
    bool Export(int documentId, const QString& file, QString* error);
    // The same into the folder as "<number>.xml"; *file gets the path written.
    bool ExportInto(int documentId, const QString& folder, QString* file, QString* error);

private:
    QString ContactColumn(const QString& name) const;
    QString HomeCountry() const;
    bool ReadBuyer(int contactId, UblParty* buyer, BuyerSituation* situation, QString* error);
    bool Refuse(const UblDocument& ubl, const QStringList& reasons, QString* error) const;
    bool Attach(int documentId, UblDocument* ubl, QString* error) const;
    bool Write(int documentId, UblDocument& ubl, const QStringList& missing, const QString& file, QString* error);
    bool ReadProducts(int documentId, QList<QString>* itemIds, QList<QString>* unitCodes, QString* error);

    TDatabase& m_db;
    FactuurSetup m_setup;
    UblParty m_seller;
    QString m_iban;
    QStringList m_contactColumns;
    bool m_hasReference = false;
    std::unique_ptr<TFactuur> m_document;
    UblPdfPrinter m_printPdf;
};

// The seller's party: the profile's country (Belgium when it has none), VAT number with its prefix, the enterprise number as
// legal identifier and as endpoint (scheme 0208).
UblParty SellerParty(const UblSeller& seller);

// The file name of a document number: characters a file name cannot hold become "_".
QString UblFileName(const QString& number);

// Writes each document into the folder under the progress display (Esc stops after the
// current one); refusals are collected in *errors. The files written, in order.
QStringList ExportUblFiles(UblExporter& exporter, const QList<int>& documentIds, const QString& folder,
                           QStringList* errors);
