/*
 * Turns a UblDocument into Peppol BIS 3.0 UBL XML with QXmlStreamWriter. WriteUbl runs one
 * UblWriter over a byte array. Write emits the root and then each part in the fixed sequence the
 * UBL schema prescribes: Start and End open and close cac aggregates, and Text, Attributed and
 * Amount write cbc leaves. Empty values are left out rather than written as empty elements, so the
 * document's fields decide which optional elements appear. Amounts are written as the document
 * holds them and nothing is computed here; the reader checks the root against the same namespace
 * constants.
 */
#include "documents/ublwriter.h"

#include "foundation/translate.h"

#include <QXmlStreamWriter>

// Every UBL 2 schema's namespace is this fixed OASIS root plus the schema's name.
const QString kUblSchemaRoot = QStringLiteral("urn:oasis:names:spec"
                                              "ification:ubl:schema:xsd:");
const QString kUblInvoiceNamespace = kUblSchemaRoot + QStringLiteral("Invoice-2");
const QString kUblCreditNoteNamespace = kUblSchemaRoot + QStringLiteral("CreditNote-2");
const QString kUblCacNamespace = kUblSchemaRoot + QStringLiteral("CommonAggregateComponents-2");
const QString kUblCbcNamespace = kUblSchemaRoot + QStringLiteral("CommonBasicComponents-2");
const QString kPeppolCustomizationId =
    QStringLiteral("urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0");
const QString kPeppolProfileId = QStringLiteral("urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");

QString DecimalText(double value, int decimals)
{
    // Fixed decimals first, then trailing zeros and a bare point are cut: 21.0 with 2 decimals
    // gives "21.00" and then "21", while 12.5 gives "12.5". Text without a point, as with 0
    // decimals, keeps its zeros: 100 stays "100".
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A small negative value that rounds to zero, such as -0.0000001 at 6 decimals, would
    // otherwise end up as "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

namespace {

class UblWriter
{
public:
    // Auto formatting indents the output; the writer appends to *out.
    UblWriter(const UblDocument& d, QByteArray* out) : m_d(d), m_w(out) { m_w.setAutoFormatting(true); }

    void Write()
    {
        const bool credit = m_d.creditNote;
        // Writes the XML declaration.
        m_w.writeStartDocument();
        // Declared before the root start tag, so they land on the root and every later cac and cbc
        // element takes these prefixes.
        m_w.writeNamespace(kUblCacNamespace, QStringLiteral("cac"));
        m_w.writeNamespace(kUblCbcNamespace, QStringLiteral("cbc"));
        // The root is written in the default namespace, so it carries no prefix.
        m_w.writeDefaultNamespace(credit ? kUblCreditNoteNamespace : kUblInvoiceNamespace);
        m_w.writeStartElement(credit ? kUblCreditNoteNamespace : kUblInvoiceNamespace,
                              credit ? QStringLiteral("CreditNote") : QStringLiteral("Invoice"));
        // The element order below follows the schema's sequence; reordering the calls makes the
        // XML invalid against it.
        Text("CustomizationID", kPeppolCustomizationId);
        Text("ProfileID", kPeppolProfileId);
        Text("ID", m_d.number);
        Date("IssueDate", m_d.issueDate);
        // A credit note carries its due date in PaymentTerms instead.
        if (!credit)
            Date("DueDate", m_d.dueDate);
        Text(credit ? "CreditNoteTypeCode" : "InvoiceTypeCode", credit ? QStringLiteral("381") : QStringLiteral("380"));
        Text("Note", m_d.note);
        Text("DocumentCurrencyCode", m_d.currency);
        Text("TaxCurrencyCode", m_d.taxCurrency);
        Text("BuyerReference", m_d.buyerReference);
        Attachment();
        Party("AccountingSupplierParty", m_d.seller);
        Party("AccountingCustomerParty", m_d.buyer);
        Delivery();
        Payment();
        // Document-level allowances carry their own TaxCategory; line allowances are written
        // without one.
        for (const UblAllowance& a : m_d.allowances)
            Allowance(a, true);
        Taxes();
        Totals();
        // Line IDs are 1-based positions in the list.
        for (int i = 0; i < m_d.lines.size(); ++i)
            Line(i + 1, m_d.lines.at(i));
        m_w.writeEndElement();
        m_w.writeEndDocument();
    }

private:
    void Attachment()
    {
        const UblAttachment& a = m_d.attachment;
        // Empty content writes no reference at all, even when an id is set.
        if (a.content.isEmpty())
            return;
        Start("AdditionalDocumentReference");
        Text("ID", a.id);
        Start("Attachment");
        m_w.writeStartElement(kUblCbcNamespace, QStringLiteral("EmbeddedDocumentBinaryObject"));
        m_w.writeAttribute(QStringLiteral("mimeCode"), a.mimeCode);
        m_w.writeAttribute(QStringLiteral("filename"), a.fileName);
        // The bytes are written as base64 text.
        m_w.writeCharacters(QString::fromLatin1(a.content.toBase64()));
        m_w.writeEndElement();
        End();
        End();
    }

    // Aggregates go in the cac namespace and leaf values in cbc.
    void Start(const char* name) { m_w.writeStartElement(kUblCacNamespace, QString::fromLatin1(name)); }
    void End() { m_w.writeEndElement(); }
    void Text(const char* name, const QString& value)
    {
        // An empty value writes no element.
        if (!value.isEmpty())
            m_w.writeTextElement(kUblCbcNamespace, QString::fromLatin1(name), value);
    }
    void Date(const char* name, const QDate& date)
    {
        // An invalid date writes no element.
        if (date.isValid())
            Text(name, date.toString(Qt::ISODate));
    }
    void Attributed(const char* name, const char* attribute, const QString& attributeValue, const QString& value)
    {
        // An empty value writes nothing; an empty attribute value writes the element without the
        // attribute.
        if (value.isEmpty())
            return;
        m_w.writeStartElement(kUblCbcNamespace, QString::fromLatin1(name));
        if (!attributeValue.isEmpty())
            m_w.writeAttribute(QString::fromLatin1(attribute), attributeValue);
        m_w.writeCharacters(value);
        m_w.writeEndElement();
    }
    void Amount(const char* name, qint64 cents, const QString& currency = QString())
    {
        // Uses the document currency unless another currency is given.
        Attributed(name, "currencyID", currency.isEmpty() ? m_d.currency : currency, UblAmountText(cents));
    }
    void Country(const QString& code)
    {
        Start("Country");
        // The Country element is always written; an empty code leaves it without
        // IdentificationCode.
        Text("IdentificationCode", code);
        End();
    }
    void VatScheme()
    {
        Start("TaxScheme");
        Text("ID", QStringLiteral("VAT"));
        End();
    }
    void Category(const char* element, const UblVat& vat, const QString& exemptionCode = QString(),
                  const QString& exemptionReason = QString())
    {
        Start(element);
        Text("ID", vat.category);
        // Percent is always written, since DecimalText never returns empty text: a rate of 0 gives
        // "0".
        Text("Percent", DecimalText(vat.rate, 2));
        Text("TaxExemptionReasonCode", exemptionCode);
        Text("TaxExemptionReason", exemptionReason);
        VatScheme();
        End();
    }

    void Party(const char* role, const UblParty& p)
    {
        Start(role);
        Start("Party");
        // The endpoint is left out when endpointId is empty.
        Attributed("EndpointID", "schemeID", p.endpointScheme, p.endpointId);
        Start("PartyName");
        Text("Name", p.name);
        End();
        Start("PostalAddress");
        Text("StreetName", p.street);
        Text("CityName", p.city);
        Text("PostalZone", p.postalZone);
        Country(p.countryCode);
        End();
        if (!p.vatNumber.isEmpty()) {
            Start("PartyTaxScheme");
            Text("CompanyID", p.vatNumber);
            VatScheme();
            End();
        }
        // PartyLegalEntity is always written, so the name appears both as PartyName and as
        // RegistrationName.
        Start("PartyLegalEntity");
        Text("RegistrationName", p.name);
        // CompanyID always carries scheme 0208, whatever the country, and is written only when
        // legalId is set.
        Attributed("CompanyID", "schemeID", QStringLiteral("0208"), p.legalId);
        End();
        if (!p.email.isEmpty()) {
            Start("Contact");
            Text("ElectronicMail", p.email);
            End();
        }
        End();
        End();
    }

    void Delivery()
    {
        // Delivery is written only when there is a date or a country.
        if (!m_d.deliveryDate.isValid() && m_d.deliveryCountry.isEmpty())
            return;
        Start("Delivery");
        Date("ActualDeliveryDate", m_d.deliveryDate);
        if (!m_d.deliveryCountry.isEmpty()) {
            Start("DeliveryLocation");
            Start("Address");
            Country(m_d.deliveryCountry);
            End();
            End();
        }
        End();
    }

    void Payment()
    {
        // Payment means are written only when there is an IBAN, as code 30 with its name
        // attribute.
        if (!m_d.iban.isEmpty()) {
            Start("PaymentMeans");
            Attributed("PaymentMeansCode", "name", QStringLiteral("Credit transfer"), QStringLiteral("30"));
            Text("PaymentID", m_d.paymentId);
            Start("PayeeFinancialAccount");
            Text("ID", m_d.iban);
            End();
            End();
        }
        // A credit note has no due date of its own; the terms say it.
        if (m_d.creditNote && m_d.dueDate.isValid()) {
            Start("PaymentTerms");
            // The terms note is a translated label followed by the ISO date.
            Text("Note", Translate(NL("Vervaldatum")) + QLatin1Char(' ') + m_d.dueDate.toString(Qt::ISODate));
            End();
        }
    }

    void Allowance(const UblAllowance& a, bool withCategory)
    {
        Start("AllowanceCharge");
        Text("ChargeIndicator", a.charge ? QStringLiteral("true") : QStringLiteral("false"));
        // Only allowances get reason code 95.
        if (!a.charge)
            Text("AllowanceChargeReasonCode", QStringLiteral("95"));
        Text("AllowanceChargeReason", a.reason);
        // With a percentage, the factor and the base are written next to the amount; without one,
        // only the amount.
        if (a.percent != 0.0)
            Text("MultiplierFactorNumeric", DecimalText(a.percent, 4));
        Amount("Amount", a.amount);
        if (a.percent != 0.0)
            Amount("BaseAmount", a.base);
        if (withCategory)
            Category("TaxCategory", a.vat);
        End();
    }

    void Taxes()
    {
        Start("TaxTotal");
        // The first TaxTotal, in the document currency, holds the total and every subtotal.
        Amount("TaxAmount", m_d.taxTotal);
        for (const UblVatBreakdown& b : m_d.breakdown) {
            Start("TaxSubtotal");
            Amount("TaxableAmount", b.taxable);
            Amount("TaxAmount", b.tax);
            Category("TaxCategory", b.vat, b.exemptionCode, b.exemptionReason);
            End();
        }
        End();
        // The second TaxTotal holds only the amount in the tax currency; the reader tells the two
        // apart by currencyID.
        if (!m_d.taxCurrency.isEmpty()) {
            Start("TaxTotal");
            Amount("TaxAmount", m_d.taxTotalInTaxCurrency, m_d.taxCurrency);
            End();
        }
    }

    void Totals()
    {
        Start("LegalMonetaryTotal");
        Amount("LineExtensionAmount", m_d.lineTotal);
        Amount("TaxExclusiveAmount", m_d.taxExclusive);
        Amount("TaxInclusiveAmount", m_d.taxInclusive);
        // Zero totals are left out; the reader then keeps them at 0.
        if (m_d.allowanceTotal != 0)
            Amount("AllowanceTotalAmount", m_d.allowanceTotal);
        if (m_d.chargeTotal != 0)
            Amount("ChargeTotalAmount", m_d.chargeTotal);
        if (m_d.prepaid != 0)
            Amount("PrepaidAmount", m_d.prepaid);
        if (m_d.rounding != 0)
            Amount("PayableRoundingAmount", m_d.rounding);
        Amount("PayableAmount", m_d.payable);
        End();
    }

    void Line(int number, const UblLine& line)
    {
        const bool credit = m_d.creditNote;
        Start(credit ? "CreditNoteLine" : "InvoiceLine");
        Text("ID", QString::number(number));
        // The quantity is written with up to 6 decimals, trimmed by DecimalText.
        Attributed(credit ? "CreditedQuantity" : "InvoicedQuantity", "unitCode", line.unitCode,
                   DecimalText(line.quantity, 6));
        Amount("LineExtensionAmount", line.amount);
        if (line.allowance != 0)
            Allowance(UblAllowance{false, Translate(NL("Korting")), line.discountPercent, line.gross, line.allowance, {}},
                      false);
        Start("Item");
        Text("Name", line.name);
        if (!line.sellerItemId.isEmpty()) {
            Start("SellersItemIdentification");
            Text("ID", line.sellerItemId);
            End();
        }
        Category("ClassifiedTaxCategory", line.vat);
        End();
        Start("Price");
        // The price is written per single unit with no BaseQuantity, which the reader takes as a
        // base of 1.
        Attributed("PriceAmount", "currencyID", m_d.currency, DecimalText(line.price, 6));
        End();
        End();
    }

    // Held by reference, so the document must outlive the writer; WriteUbl keeps both alive for a
    // single Write.
    const UblDocument& m_d;
    QXmlStreamWriter m_w;
};

} // namespace

QByteArray WriteUbl(const UblDocument& document)
{
    QByteArray out;
    // Each call uses a fresh writer and a fresh array, so every result is one complete document.
    UblWriter(document, &out).Write();
    return out;
}
