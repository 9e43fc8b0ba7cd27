#pragma once

#include "documents/bankstatement.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TFactuur;

// An e-invoice (Peppol BIS Billing 3.0 on UBL 2.1) as plain values: what the writer writes
// and the reader reads. Every amount is in whole cents of the document currency; prices and
// quantities keep their decimals.

// One VAT category and rate: the key of the breakdown and of the document allowances.
struct UblVat
{
    QString category;   // "S", "Z", "E", "AE", "K", "G" or "O"
    double rate = 0.0;

    bool operator==(const UblVat& other) const { return category == other.category && rate == other.rate; }
};

struct UblParty
{
    QString name;
    QString street;
    QString city;
    QString postalZone;
    QString countryCode;        // ISO 3166-1 alpha-2
    QString vatNumber;          // with its country prefix, no blanks or dots
    QString legalId;            // the Belgian enterprise number (scheme 0208), ten digits
    QString endpointScheme;     // Peppol electronic address scheme (EAS), e.g. "0208"
    QString endpointId;
    QString email;
};

struct UblLine
{
    QString name;
    QString sellerItemId;       // the product code
    double quantity = 0.0;
    QString unitCode = QStringLiteral("C62");
    double price = 0.0;         // net unit price, VAT excluded
    double discountPercent = 0.0;
    qint64 gross = 0;           // quantity x price, rounded
    qint64 allowance = 0;       // the line discount
    qint64 amount = 0;          // gross - allowance
    UblVat vat;
};

// A document-level allowance (charge false) or charge, for one VAT category and rate.
struct UblAllowance
{
    bool charge = false;
    QString reason;
    double percent = 0.0;       // 0: a plain amount
    qint64 base = 0;
    qint64 amount = 0;
    UblVat vat;
};

struct UblVatBreakdown
{
    UblVat vat;
    qint64 taxable = 0;
    qint64 tax = 0;
    QString exemptionCode;      // VATEX code, categories other than S and Z
    QString exemptionReason;
};

// A document attached to the e-invoice, e.g. its printed PDF.
struct UblAttachment
{
    QString id;                 // the document's number
    QString fileName;
    QString mimeCode;
    QByteArray content;         // empty: nothing attached
};

struct UblDocument
{
    bool creditNote = false;
    QString number;
    QDate issueDate;
    QDate dueDate;
    QString currency;
    QString buyerReference;
    QString note;
    QString paymentId;          // the structured reference
    QString iban;
    QDate deliveryDate;         // intra-EU supplies
    QString deliveryCountry;
    UblParty seller;
    UblParty buyer;
    QList<UblLine> lines;
    QList<UblAllowance> allowances;
    QList<UblVatBreakdown> breakdown;
    qint64 lineTotal = 0;
    qint64 allowanceTotal = 0;
    qint64 chargeTotal = 0;
    qint64 taxExclusive = 0;
    qint64 taxTotal = 0;
    qint64 taxInclusive = 0;
    qint64 prepaid = 0;
    qint64 rounding = 0;
    qint64 payable = 0;
    // The VAT total in the accounting currency (euro) of a document in another currency.
    QString taxCurrency;
    qint64 taxTotalInTaxCurrency = 0;
    UblAttachment attachment;
};

// The file's text of an amount in cents: "12.30", "-0.05". (Cents of a program amount are
// CentsOfStoredAmount's.)
QString UblAmountText(qint64 cents);

// Computes the breakdown and totals from the lines and allowances with EN 16931's sums: VAT
// per category and rate on its taxable amount; the payable amount is the tax-inclusive one
// less the prepayment, or `payable` when given, and then the difference is the rounding amount.
void ComputeUblTotals(UblDocument& document, std::optional<qint64> payable = std::nullopt);

// The contact's situation that decides the VAT category of a line at 0 %.
struct BuyerSituation
{
    QString countryCode;            // empty counts as Belgium
    bool hasVatNumber = false;
    std::optional<double> contactVat;   // C_VAT when the contact has one
};

// S for a rate above 0; at 0 %: G outside the EU, K to a business in another member state,
// AE (reverse charge) to a Belgian business whose contact rate is 0, E to other contacts with
// a contact rate of 0, and Z otherwise.
QString VatCategoryOf(double rate, const BuyerSituation& buyer);

// The VATEX code and reason text the rules ask for with the category (empty for S and Z).
void ExemptionOf(const QString& category, QString* code, QString* reason);

// The lines, document discount and prepayment of the document as TFactuur computed them
// (ComputeTotals ran), with the program's amount due as payable amount. Lines without a VAT
// rate or without quantity and price are text: they go into the note.
void FillUblFromDocument(const TFactuur& document, const QList<QString>& itemIds, const QList<QString>& unitCodes,
                         const BuyerSituation& buyer, UblDocument* ubl);

// Every piece an e-invoice cannot do without that the document lacks, translated; empty when
// it can be written.
QStringList MissingUblPieces(const UblDocument& document);

// The UN/ECE unit code of a product unit ("uur" -> "HUR"); "C62" (one) for others.
QString UnitCodeOf(const QString& unit);

// Blanks, dots, dashes and slashes left out, upper case: "BE 0123.456.749" -> "BE0123456749".
QString CompactIdentifier(const QString& text);
// The Belgian enterprise number in a Belgian VAT number (its ten digits), else empty.
QString EnterpriseNumberOf(const QString& vatNumber);
