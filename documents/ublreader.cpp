/*
 * Parses a UBL Invoice or CreditNote held in memory into a UblDocument in one streaming pass. Read
 * checks the prolog and the root element, then Document walks the root's children and hands each
 * known element to a member that fills the matching part of the document. Every nested level goes
 * through Children, so an unknown element is skipped whole wherever it appears. A problem found at
 * any depth is thrown as a Refusal and caught in Read, which turns every failure into a reason
 * text; ReadUbl and ReadUblFile then put the file name in front of it. Totals and the breakdown
 * are taken as written, and only each line's gross amount, net discount and percentage are
 * derived.
 */
#include "documents/ublreader.h"

#include "documents/ublwriter.h"

#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// A refusal of the file, with its name and what is wrong.
struct Refusal
{
    // Carries only the reason; Refuse adds the file name once the reason has reached ReadUbl.
    QString reason;
};

// Holds the stream reader and the target document; one instance reads its buffer once, through
// Read.
class UblReader
{
public:
    UblReader(const QByteArray& xml, UblDocument* d) : m_r(xml), m_d(d) {}

    // Empty when read; otherwise the reason.
    QString Read()
    {
        // The prolog token by token: readNextStartElement would pass over a DTD silently.
        while (!m_r.atEnd()) {
            // Stops at the first start element, the root; comments, processing instructions and
            // other prolog tokens are passed over.
            const QXmlStreamReader::TokenType token = m_r.readNext();
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
                return Translate(NL("het bestand bevat een DTD of entiteiten, die niet aanvaard worden"));
            if (token == QXmlStreamReader::StartElement)
                break;
        }
        // Input that breaks off or is malformed before any element ends the loop with a reader
        // error.
        if (m_r.hasError())
            return NotWellFormed();
        // Reached when the loop ended without meeting any element and without an error.
        if (!m_r.isStartElement())
            return Translate(NL("het bestand is geen XML"));
        // The local name and the namespace must both match, so an Invoice element in another
        // namespace is refused as an unknown document.
        const bool invoice = m_r.name() == QLatin1String("Invoice") && m_r.namespaceUri() == kUblInvoiceNamespace;
        const bool credit = m_r.name() == QLatin1String("CreditNote") && m_r.namespaceUri() == kUblCreditNoteNamespace;
        if (!invoice && !credit)
            return FillPlaceholders(Translate(NL("onbekend soort document <%s>")), {m_r.name().toString()});
        m_d->creditNote = credit;
        // A Refusal thrown anywhere below Document unwinds to here; ReadUbl throws away the partly
        // filled document.
        try {
            Document();
        } catch (const Refusal& refusal) {
            return refusal.reason;
        }
        // An error the reader hit while Document was reading is reported here as not well-formed.
        if (m_r.hasError())
            return NotWellFormed();
        // Whatever follows the root must be well-formed too.
        while (!m_r.atEnd()) {
            // The same DTD and entity refusal holds after the root as before it.
            const QXmlStreamReader::TokenType token = m_r.readNext();
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
                return Translate(NL("het bestand bevat een DTD of entiteiten, die niet aanvaard worden"));
        }
        // A premature end is not held against the file once the root has closed; any other error,
        // such as content after the root, is.
        if (m_r.hasError() && m_r.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            return NotWellFormed();
        return {};
    }

private:
    // Takes the line number and message from the reader's current state.
    QString NotWellFormed() const
    {
        return FillPlaceholders(Translate(NL("geen geldige XML op regel %s: %s")),
                                {QString::number(m_r.lineNumber()), m_r.errorString()});
    }

    // Compares the local name only, so prefixes and namespaces are not checked below the root.
    bool Is(const char* name) const { return m_r.name() == QLatin1String(name); }

    // Runs visit on every child element of the current one; each visit reads or skips it.
    template <typename Visit>
    void Children(Visit visit)
    {
        // readNextStartElement returns false at the end element of the current element and leaves
        // the reader there, so the caller's loop goes on; a visit that returns true must already
        // have read its element through to the end, as Text and a nested Children do.
        while (m_r.readNextStartElement()) {
            if (!visit())
                m_r.skipCurrentElement();
        }
        // An entity reference token also ends the loop; it is refused together with any reader
        // error rather than taken as an early end of the element.
        if (m_r.tokenType() == QXmlStreamReader::EntityReference || m_r.hasError())
            throw Refusal{NotWellFormed()};
    }

    // IncludeChildElements gathers the text of nested elements instead of failing on them; it
    // reads through to the element's end, and surrounding blanks are dropped.
    QString Text() { return m_r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed(); }

    double Number()
    {
        const QString text = Text();
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok)
            throw Refusal{FillPlaceholders(Translate(NL("<%s> is geen getal: %s")), {m_r.name().toString(), text})};
        return value;
    }

    // Goes through CentsOfStoredAmount, the program's own conversion to cents.
    qint64 Cents() { return CentsOfStoredAmount(Number()); }

    void Document()
    {
        Children([this] {
            // A date that is not ISO text becomes an invalid QDate without a refusal; repeated
            // Note elements are joined with line breaks; line elements are appended in the order
            // they appear.
            if (Is("ID")) m_d->number = Text();
            else if (Is("IssueDate")) m_d->issueDate = QDate::fromString(Text(), Qt::ISODate);
            else if (Is("DueDate")) m_d->dueDate = QDate::fromString(Text(), Qt::ISODate);
            else if (Is("Note")) m_d->note = m_d->note.isEmpty() ? Text() : m_d->note + QLatin1Char('\n') + Text();
            else if (Is("DocumentCurrencyCode")) m_d->currency = Text();
            else if (Is("TaxCurrencyCode")) m_d->taxCurrency = Text();
            else if (Is("BuyerReference")) m_d->buyerReference = Text();
            else if (Is("AccountingSupplierParty")) PartyOf(&m_d->seller);
            else if (Is("AccountingCustomerParty")) PartyOf(&m_d->buyer);
            else if (Is("PaymentMeans")) Payment();
            else if (Is("AllowanceCharge")) m_d->allowances.append(Allowance());
            else if (Is("TaxTotal")) Taxes();
            else if (Is("LegalMonetaryTotal")) Totals();
            else if (Is("InvoiceLine") || Is("CreditNoteLine")) Line();
            else return false;
            return true;
        });
    }

    void PartyOf(UblParty* p)
    {
        // Only the Party child is read. Within it, a later element overwrites the field an earlier
        // one set.
        Children([this, p] {
            if (!Is("Party"))
                return false;
            Children([this, p] {
                if (Is("EndpointID")) {
                    // The schemeID attribute is taken before Text, because readElementText moves
                    // past the start element that carries the attribute.
                    p->endpointScheme = m_r.attributes().value(QLatin1String("schemeID")).toString();
                    p->endpointId = Text();
                } else if (Is("PartyName")) {
                    Children([this, p] {
                        if (!Is("Name"))
                            return false;
                        const QString name = Text();
                        // Only the first PartyName is kept.
                        if (p->name.isEmpty())
                            p->name = name;
                        return true;
                    });
                } else if (Is("PostalAddress")) {
                    Children([this, p] {
                        if (Is("StreetName")) p->street = Text();
                        else if (Is("CityName")) p->city = Text();
                        else if (Is("PostalZone")) p->postalZone = Text();
                        else if (Is("Country")) Children([this, p] { return Is("IdentificationCode") && (p->countryCode = Text(), true); });
                        else return false;
                        return true;
                    });
                } else if (Is("PartyTaxScheme")) {
                    // Each CompanyID overwrites the last one; the TaxScheme child is skipped.
                    Children([this, p] { return Is("CompanyID") && (p->vatNumber = Text(), true); });
                } else if (Is("PartyLegalEntity")) {
                    Children([this, p] {
                        if (Is("RegistrationName")) {
                            const QString name = Text();
                            // A non-empty RegistrationName replaces any PartyName, whichever came
                            // first; an empty one keeps the name already read.
                            if (!name.isEmpty())
                                p->name = name;
                        } else if (Is("CompanyID")) {
                            p->legalId = Text();
                        } else {
                            return false;
                        }
                        return true;
                    });
                } else if (Is("Contact")) {
                    Children([this, p] { return Is("ElectronicMail") && (p->email = Text(), true); });
                } else {
                    return false;
                }
                return true;
            });
            return true;
        });
    }

    void Payment()
    {
        Children([this] {
            if (Is("PaymentID")) m_d->paymentId = Text();
            else if (Is("PaymentDueDate") && !m_d->dueDate.isValid()) m_d->dueDate = QDate::fromString(Text(), Qt::ISODate);
            else if (Is("PayeeFinancialAccount")) Children([this] { return Is("ID") && (m_d->iban = Text(), true); });
            else return false;
            return true;
        });
    }

    UblVat Category()
    {
        // A missing ID leaves the category empty and a missing Percent leaves the rate at 0.
        UblVat vat;
        Children([this, &vat] {
            if (Is("ID")) vat.category = Text();
            else if (Is("Percent")) vat.rate = Number();
            else return false;
            return true;
        });
        return vat;
    }

    UblAllowance Allowance()
    {
        UblAllowance a;
        Children([this, &a] {
            // Only the exact text "true" marks a charge; any other text reads as an allowance.
            if (Is("ChargeIndicator")) a.charge = Text() == QLatin1String("true");
            else if (Is("AllowanceChargeReason")) a.reason = Text();
            else if (Is("MultiplierFactorNumeric")) a.percent = Number();
            else if (Is("Amount")) a.amount = Cents();
            else if (Is("BaseAmount")) a.base = Cents();
            else if (Is("TaxCategory")) a.vat = Category();
            else return false;
            return true;
        });
        return a;
    }

    void Taxes()
    {
        Children([this] {
            if (Is("TaxAmount")) {
                // The two TaxTotal amounts are told apart by currencyID: one in TaxCurrencyCode
                // goes to taxTotalInTaxCurrency, and any other currency, or no tax currency at
                // all, goes to taxTotal. TaxCurrencyCode must therefore come before TaxTotal, as
                // it does in the writer's element order.
                const bool own = m_r.attributes().value(QLatin1String("currencyID")) != m_d->taxCurrency
                                 || m_d->taxCurrency.isEmpty();
                (own ? m_d->taxTotal : m_d->taxTotalInTaxCurrency) = Cents();
            } else if (Is("TaxSubtotal")) {
                UblVatBreakdown b;
                Children([this, &b] {
                    if (Is("TaxableAmount")) b.taxable = Cents();
                    else if (Is("TaxAmount")) b.tax = Cents();
                    else if (Is("TaxCategory")) {
                        Children([this, &b] {
                            if (Is("ID")) b.vat.category = Text();
                            else if (Is("Percent")) b.vat.rate = Number();
                            else if (Is("TaxExemptionReasonCode")) b.exemptionCode = Text();
                            else if (Is("TaxExemptionReason")) b.exemptionReason = Text();
                            else return false;
                            return true;
                        });
                    } else return false;
                    return true;
                });
                // Each subtotal is appended even when some of its children were absent; those keep
                // their zero or empty defaults.
                m_d->breakdown.append(b);
            } else {
                return false;
            }
            return true;
        });
    }

    void Totals()
    {
        Children([this] {
            // Totals that are absent stay 0, which matches the writer leaving out zero allowance,
            // charge, prepaid and rounding totals.
            if (Is("LineExtensionAmount")) m_d->lineTotal = Cents();
            else if (Is("TaxExclusiveAmount")) m_d->taxExclusive = Cents();
            else if (Is("TaxInclusiveAmount")) m_d->taxInclusive = Cents();
            else if (Is("AllowanceTotalAmount")) m_d->allowanceTotal = Cents();
            else if (Is("ChargeTotalAmount")) m_d->chargeTotal = Cents();
            else if (Is("PrepaidAmount")) m_d->prepaid = Cents();
            else if (Is("PayableRoundingAmount")) m_d->rounding = Cents();
            else if (Is("PayableAmount")) m_d->payable = Cents();
            else return false;
            return true;
        });
    }

    void Line()
    {
        UblLine line;
        bool hasAmount = false;
        bool hasQuantity = false;
        // PriceAmount is the price of this many units; 1 unless the file says otherwise.
        double baseQuantity = 1.0;
        qint64 allowances = 0;
        qint64 charges = 0;
        int allowanceCount = 0;
        double percent = 0.0;
        Children([&] {
            if (Is("InvoicedQuantity") || Is("CreditedQuantity")) {
                // The unit code is read before Number for the same attribute reason as EndpointID;
                // a missing one keeps the default C62.
                const QString unit = m_r.attributes().value(QLatin1String("unitCode")).toString();
                if (!unit.isEmpty())
                    line.unitCode = unit;
                line.quantity = Number();
                hasQuantity = true;
            } else if (Is("LineExtensionAmount")) {
                line.amount = Cents();
                hasAmount = true;
            } else if (Is("AllowanceCharge")) {
                const UblAllowance a = Allowance();
                (a.charge ? charges : allowances) += a.amount;
                if (!a.charge) {
                    ++allowanceCount;
                    percent = a.percent;
                }
            } else if (Is("Item")) {
                Children([&] {
                    if (Is("Name")) line.name = Text();
                    else if (Is("Description") && line.name.isEmpty()) line.name = Text();
                    else if (Is("SellersItemIdentification")) Children([&] { return Is("ID") && (line.sellerItemId = Text(), true); });
                    else if (Is("ClassifiedTaxCategory")) line.vat = Category();
                    else return false;
                    return true;
                });
            } else if (Is("Price")) {
                Children([&] {
                    if (Is("PriceAmount")) line.price = Number();
                    else if (Is("BaseQuantity")) baseQuantity = Number();
                    else return false;
                    return true;
                });
            } else {
                return false;
            }
            return true;
        });
        // The message gives the line's 1-based position among the lines read so far.
        const QString number = QString::number(m_d->lines.size() + 1);
        if (!hasAmount)
            throw Refusal{FillPlaceholders(Translate(NL("lijn %s heeft geen bedrag")), {number})};
        if (!hasQuantity)
            line.quantity = 1.0;
        // Brings the price down to one unit: a PriceAmount of 12.00 for a BaseQuantity of 10 gives
        // 1.20. A base of 0 leaves the price as it is.
        if (baseQuantity != 0.0 && baseQuantity != 1.0)
            line.price /= baseQuantity;
        // Gross is recomputed as quantity times unit price, e.g. 3 x 1.20 = 3.60, or 360 cents,
        // while line.amount stays as the file states it.
        line.gross = CentsOfStoredAmount(line.quantity * line.price);
        // Charges lessen the net discount, and more charges than allowances give a negative
        // allowance. With no stated percentage, an allowance of 150 on a gross of 1000 cents
        // yields 15 %.
        line.allowance = allowances - charges;
        // The discount as the program keeps it: the stated percentage, else the share of the
        // gross amount the allowances take.
        if (allowanceCount == 1 && charges == 0 && percent != 0.0)
            line.discountPercent = percent;
        else if (line.gross != 0 && line.allowance != 0)
            line.discountPercent = double(line.allowance) * 100.0 / double(line.gross);
        m_d->lines.append(line);
    }

    QXmlStreamReader m_r;
    // Not owned; ReadUbl passes a local document.
    UblDocument* m_d;
};

// Fills error only when one is given, and always returns false so callers can return its result
// directly.
bool Refuse(QString* error, const QString& fileName, const QString& reason)
{
    if (error)
        *error = FillPlaceholders(Translate(NL("%s kan niet ingelezen worden: %s")), {fileName, reason});
    return false;
}

} // namespace

bool ReadUbl(const QByteArray& xml, const QString& fileName, UblDocument* document, QString* error)
{
    // The size is checked before parsing, so an oversized buffer is never parsed.
    if (xml.size() > kMaxUblFileSize)
        return Refuse(error, fileName, Translate(NL("het bestand is groter dan 20 MB")));
    // Parsed into a local, so *document is left untouched on any refusal.
    UblDocument read;
    const QString reason = UblReader(xml, &read).Read();
    if (!reason.isEmpty())
        return Refuse(error, fileName, reason);
    *document = read;
    return true;
}

bool ReadUblFile(const QString& file, UblDocument* document, QString* error)
{
    // Messages name the file without its directories.
    const QString name = QFileInfo(file).fileName();
    QFile in(file);
    // The size comes from the file system before the file is opened, so an oversized file is
    // refused without being read.
    if (in.size() > kMaxUblFileSize)
        return Refuse(error, name, Translate(NL("het bestand is groter dan 20 MB")));
    if (!in.open(QIODevice::ReadOnly))
        return Refuse(error, name, in.errorString());
    // Never more than the limit is read, whatever the file grew to meanwhile.
    return ReadUbl(in.read(kMaxUblFileSize + 1), name, document, error);
}
