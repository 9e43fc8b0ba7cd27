/*
 * Turns stored sales invoices and credit notes into UBL e-invoice files. UblExporter builds the
 * seller party once, at construction. For each document, Read gathers header, lines, product
 * codes, buyer and currency into a UblDocument, plus a list of missing pieces. Write refuses when
 * anything is missing, attaches a PDF when m_printPdf is set, and writes the XML through a part
 * file renamed onto the target. Export takes the file from the caller, while ExportInto derives it
 * from the document number. ExportUblFiles runs ExportInto over many documents under a cancellable
 * progress run, collecting errors instead of stopping.
 */
#include "documents/ublexport.h"

#include "documents/countrycodes.h"
#include "documents/storedlines.h"
#include "documents/ublwriter.h"

#include "data/engine/connection.h"
#include "data/engine/engine_rows.h"
#include "data/engine/engine_statement.h"

#include "foundation/progress.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFile>

#include <cstdio>

// Declared outside the anonymous namespace, so the name has external linkage.
const QString kPeppolIdColumn = QStringLiteral("C_PEPPOL");

namespace {

const QString kContacts = QStringLiteral("Adressen");

// Always returns false, so callers can return Fail(...) in one step.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// A VAT number with its country prefix: digits alone get the country's.
QString VatNumberWithPrefix(const QString& text, const QString& countryCode)
{
    // A number starting with a letter is taken to carry its prefix already; otherwise the
    // country's prefix is added, using BE when no country is given. An empty number stays empty.
    const QString compact = CompactIdentifier(text);
    if (compact.isEmpty() || compact.at(0).isLetter())
        return compact;
    return VatPrefix(countryCode.isEmpty() ? QStringLiteral("BE") : countryCode) + compact;
}

} // namespace

UblParty SellerParty(const UblSeller& seller)
{
    UblParty p;
    p.name = seller.name.trimmed();
    p.street = seller.street.trimmed();
    p.city = seller.city.trimmed();
    p.postalZone = seller.postalZone.trimmed();
    // A country name nobody maps stays empty, and the document is refused for it.
    const QString country = seller.country.trimmed();
    // An empty seller country defaults to BE; any other name goes through CountryCode.
    p.countryCode = country.isEmpty() ? QStringLiteral("BE") : CountryCode(country);
    p.vatNumber = VatNumberWithPrefix(seller.vatNumber, p.countryCode);
    // When an enterprise number can be derived, it serves as both legal ID and endpoint under
    // scheme 0208; otherwise no endpoint is set.
    p.legalId = EnterpriseNumberOf(p.vatNumber);
    if (!p.legalId.isEmpty()) {
        p.endpointScheme = QStringLiteral("0208");
        p.endpointId = p.legalId;
    }
    p.email = seller.email.trimmed();
    return p;
}

UblExporter::UblExporter(TDatabase& db, FactuurSetup setup, UblSeller seller)
    : m_db(db), m_setup(std::move(setup)), m_seller(SellerParty(seller)), m_iban(CompactIdentifier(seller.iban))
{
    // The column lists are read once per exporter, and ReadBuyer and Read rely on them afterwards.
    m_contactColumns = TableColumnNames(m_db, kContacts);
    m_hasReference = TableColumnNames(m_db, QStringLiteral("factuur")).contains(QStringLiteral("F_OGM"), Qt::CaseInsensitive);
    // Warnings about currencies become missing pieces, never windows.
    m_document = std::make_unique<TFactuur>(nullptr, m_setup, [](const QString&) {});
}

UblExporter::~UblExporter() = default;

QString UblExporter::HomeCountry() const
{
    return m_seller.countryCode.isEmpty() ? QStringLiteral("BE") : m_seller.countryCode;
}

// Matches case-insensitively and returns the column's own spelling, or empty when the table lacks
// it.
QString UblExporter::ContactColumn(const QString& name) const
{
    for (const QString& column : m_contactColumns)
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    return {};
}

bool UblExporter::ReadBuyer(int contactId, UblParty* buyer, BuyerSituation* situation, QString* error)
{
    // The order fixes the indexes used below: 0 COMPANY, 1 ComName, 2 Name, 3 GivenName, and so on
    // up to 11 C_PEPPOL.
    static const char* const wanted[] = {"COMPANY", "ComName", "Name", "GivenName", "Address", "Place", "Zip",
                                         "Country", "vatNumber", "Emailaddress", "C_VAT", "C_PEPPOL"};
    QStringList select;
    QList<int> at;
    for (const char* name : wanted) {
        const QString column = ContactColumn(QString::fromLatin1(name));
        // at maps each wanted index to its position in the SELECT, or -1 when the column is
        // absent. Without COMPANY, for example, ComName lands at position 0 and at[0] is -1.
        at.append(column.isEmpty() ? -1 : int(select.size()));
        if (!column.isEmpty())
            select.append(QuoteIdentifier(column));
    }
    QVariantList row;
    const QString id = ContactColumn(QStringLiteral("nummer"));
    // Without an ID column, or with none of the wanted columns, no query can be formed.
    if (id.isEmpty() || select.isEmpty())
        return Fail(error, Translate(NL("De klant van het document bestaat niet.")));
    const RowRead read = ReadFirstRow(m_db,
                                      QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                          .arg(select.join(u','), QuoteIdentifier(kContacts), QuoteIdentifier(id)),
                                      {contactId}, &row, error);
    if (read == RowRead::Failed)
        return false;
    if (read == RowRead::Missing)
        return true;  // no buyer: told as missing pieces
    const auto value = [&](int index) { return at.at(index) < 0 ? QVariant() : row.at(at.at(index)); };
    const auto text = [&](int index) { return value(index).toString().trimmed(); };

    // The name falls back from COMPANY to ComName, then to the given name plus name.
    QString name = text(0);
    if (name.isEmpty())
        name = text(1);
    if (name.isEmpty())
        name = QString(text(3) + QLatin1Char(' ') + text(2)).trimmed();
    buyer->name = name;
    buyer->street = text(4);
    buyer->city = text(5);
    buyer->postalZone = text(6);
    // A contact without a country lives where the administration does.
    buyer->countryCode = text(7).isEmpty() ? HomeCountry() : CountryCode(text(7));
    buyer->vatNumber = VatNumberWithPrefix(text(8), buyer->countryCode);
    buyer->email = text(9);
    situation->countryCode = buyer->countryCode;
    situation->hasVatNumber = !buyer->vatNumber.isEmpty();
    // The contact's VAT rate is set only when C_VAT holds a non-empty value; otherwise situation
    // keeps its default.
    if (!value(10).isNull() && !text(10).isEmpty())
        situation->contactVat = value(10).toDouble();

    // A legal ID is derived only for Belgian buyers. Others use C_PEPPOL written as scheme:id,
    // split at the first colon, so "s:1:2" gives scheme "s" and id "1:2".
    if (buyer->countryCode == QLatin1String("BE"))
        buyer->legalId = EnterpriseNumberOf(buyer->vatNumber);
    const QString peppol = text(11);
    if (!buyer->legalId.isEmpty()) {
        buyer->endpointScheme = QStringLiteral("0208");
        buyer->endpointId = buyer->legalId;
    } else if (peppol.contains(QLatin1Char(':'))) {
        buyer->endpointScheme = peppol.section(QLatin1Char(':'), 0, 0).trimmed();
        buyer->endpointId = peppol.section(QLatin1Char(':'), 1).trimmed();
    }
    return true;
}

bool UblExporter::ReadProducts(int documentId, QList<QString>* itemIds, QList<QString>* unitCodes, QString* error)
{
    // One row per line in the lines' order, the product's code and unit when it still exists.
    return ForEachRow(
        m_db,
        QStringLiteral("SELECT p.P_CODE, p.P_UNIT FROM faclijn l LEFT JOIN Products p ON p.P_ID = l.FL_PID "
                       "WHERE l.FL_FNR = ? ORDER BY l.FL_ID"),
        {documentId},
        [&](const QVariantList& row) {
            // Both this query and ReadDocumentLines order by FL_ID, so entries pair with lines by
            // index. A product that no longer exists gives an empty code and unit through the LEFT
            // JOIN.
            itemIds->append(row.at(0).toString().trimmed());
            unitCodes->append(row.at(1).isNull() ? QString() : UnitCodeOf(row.at(1).toString()));
        },
        error);
}

bool UblExporter::Read(int documentId, UblDocument* ubl, QStringList* missing, QString* error)
{
    DocumentHeader header;
    QString reason;
    // An empty reason means no record was found, so the "no longer exists" text is used.
    if (!ReadStoredHeader(m_db, documentId, &header, &reason))
        return Fail(error, reason.isEmpty() ? Translate(NL("Het document bestaat niet meer.")) : reason);
    if (header.F_TYPE != DT_SALESINVOICE && header.F_TYPE != DT_CREDITNOTE)
        return Fail(error, Translate(NL("Enkel verkoopfacturen en creditnota's worden e-facturen.")));
    QList<LineRow> rows;
    if (!ReadDocumentLines(m_db, documentId, &rows, error))
        return false;
    QList<QString> itemIds;
    QList<QString> unitCodes;
    if (!ReadProducts(documentId, &itemIds, &unitCodes, error))
        return false;

    *ubl = UblDocument();
    missing->clear();
    ubl->creditNote = header.F_TYPE == DT_CREDITNOTE;
    ubl->number = header.F_FACNR.trimmed();
    ubl->issueDate = header.F_FACDATE;
    ubl->dueDate = header.F_EXPDATE;
    // The buyer reference falls back to the document number when F_FREE is blank.
    ubl->buyerReference = header.F_FREE.trimmed().isEmpty() ? ubl->number : header.F_FREE.trimmed();
    ubl->seller = m_seller;
    ubl->iban = m_iban;
    // F_OGM is queried only when the column was found at construction.
    if (m_hasReference)
        ubl->paymentId = m_db.Scalar(QStringLiteral("SELECT F_OGM FROM factuur WHERE F_ID = ?"), {documentId}).toString();

    BuyerSituation situation;
    if (!ReadBuyer(header.F_CID, &ubl->buyer, &situation, error))
        return false;

    // One TFactuur serves every document; LoadLines fills it with this one, and the currency is
    // then taken from it.
    m_document->LoadLines(header, rows);
    const CurrencyRecord& currency = m_document->DocumentCurrency();
    ubl->currency = currency.code.isEmpty() ? m_setup.mainCurrency : currency.code;
    const bool inEuro = IsEuroCode(ubl->currency);
    if (ubl->currency == QStringLiteral("\u20AC"))
        ubl->currency = QStringLiteral("EUR");
    // The rate the document was stored at, else the currency's present one.
    double rate = inEuro ? 1.0 : currency.rate;
    // The stored totals give the rate: F_TOTVAL 200 and F_TOTEURO 100 give rate 2.
    if (!inEuro && header.F_TOTVAL != 0.0 && header.F_TOTEURO != 0.0)
        rate = header.F_TOTVAL / header.F_TOTEURO;
    const QString wantedCode = header.F_CURRENCY.trimmed().isEmpty() ? m_setup.mainCurrency : header.F_CURRENCY.trimmed();
    // A missing rate, or a currency record that differs from the document's own code, is listed as
    // missing, and Write turns that into a refusal. Totals still use rate 1 so the rest of the
    // document can be checked.
    if (!inEuro && (rate <= 0.0 || currency.code != wantedCode))
        missing->append(FillPlaceholders(Translate(NL("De munt %s heeft geen wisselkoers")), {wantedCode}));
    m_document->ComputeTotals(rate > 0.0 ? rate : 1.0, false);

    FillUblFromDocument(*m_document, itemIds, unitCodes, situation, ubl);
    if (!inEuro && rate > 0.0) {
        ubl->taxCurrency = QStringLiteral("EUR");
        // taxTotal is in hundredths, so 4000 at rate 2 becomes 20 euro before being passed to
        // CentsOfStoredAmount.
        ubl->taxTotalInTaxCurrency = CentsOfStoredAmount(double(ubl->taxTotal) / 100.0 / rate);
    }
    // Any line with VAT category K sets the delivery date and country from the issue date and the
    // buyer's country.
    for (const UblLine& line : std::as_const(ubl->lines)) {
        if (line.vat.category == QLatin1String("K")) {
            ubl->deliveryDate = ubl->issueDate;
            ubl->deliveryCountry = ubl->buyer.countryCode;
        }
    }
    // Pieces that MissingUblPieces reports are added after any currency note, so all reasons are
    // reported together.
    missing->append(MissingUblPieces(*ubl));
    return true;
}

bool UblExporter::Refuse(const UblDocument& ubl, const QStringList& reasons, QString* error) const
{
    const QString name = ubl.number.isEmpty() ? Translate(NL("zonder nummer")) : ubl.number;
    return Fail(error, FillPlaceholders(Translate(NL("Document %s kan geen e-factuur worden:")), {name})
                           + QLatin1Char('\n') + reasons.join(QLatin1Char('\n')));
}

bool UblExporter::Attach(int documentId, UblDocument* ubl, QString* error) const
{
    // Without a print callback no PDF is attached, and writing goes on.
    if (!m_printPdf)
        return true;
    QByteArray pdf;
    QString reason;
    if (!m_printPdf(documentId, &pdf, &reason) || pdf.isEmpty())
        return Refuse(*ubl, {reason.isEmpty() ? Translate(NL("Het document kan niet afgedrukt worden")) : reason}, error);
    // The attachment name is the XML file name with its four-character ".xml" replaced by ".pdf".
    ubl->attachment = UblAttachment{ubl->number, UblFileName(ubl->number).chopped(4) + QStringLiteral(".pdf"),
                                    QStringLiteral("application/pdf"), pdf};
    return true;
}

bool UblExporter::Write(int documentId, UblDocument& ubl, const QStringList& missing, const QString& file, QString* error)
{
    if (!missing.isEmpty())
        return Refuse(ubl, missing, error);
    if (!Attach(documentId, &ubl, error))
        return false;
    // Written beside and renamed over the target, so a file is never seen half written; no
    // flush to disk per file (QSaveFile's), which made a batch of 1,000 take seconds.
    const QString part = file + QStringLiteral(".part");
    QFile out(part);
    // Each step runs only if the one before succeeded; the file is closed before the rename either
    // way.
    const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(WriteUbl(ubl)) >= 0 && out.flush();
    out.close();
    // On any failure the part file is removed, so no ".part" file is left behind.
    if (!written || std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::remove(part);
        return Fail(error, FillPlaceholders(Translate(NL("Kan %s niet schrijven.")), {file}));
    }
    return true;
}

bool UblExporter::Export(int documentId, const QString& file, QString* error)
{
    UblDocument ubl;
    QStringList missing;
    // The missing list from Read goes to Write, which refuses before writing anything when it is
    // not empty.
    return Read(documentId, &ubl, &missing, error) && Write(documentId, ubl, missing, file, error);
}

bool UblExporter::ExportInto(int documentId, const QString& folder, QString* file, QString* error)
{
    UblDocument ubl;
    QStringList missing;
    if (!Read(documentId, &ubl, &missing, error))
        return false;
    *file = QDir(folder).filePath(UblFileName(ubl.number));
    return Write(documentId, ubl, missing, *file, error);
}

QString UblFileName(const QString& number)
{
    QString name = number.trimmed();
    // Every character other than letters, digits, '-', '_' and '.' becomes '_', so "F/01 A" gives
    // "F_01_A.xml".
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_') && c != QLatin1Char('.'))
            c = QLatin1Char('_');
    return name + QStringLiteral(".xml");
}

QStringList ExportUblFiles(UblExporter& exporter, const QList<int>& documentIds, const QString& folder,
                           QStringList* errors)
{
    QStringList written;
    ProgressRun progress(NL("E-facturen opslaan (ESC voor stoppen)"), int(documentIds.size()));
    for (int id : documentIds) {
        // A false Step ends the batch; files already written stay in the returned list.
        if (!progress.Step())
            break;
        QString file;
        QString error;
        // A failing document only adds its error, and the loop goes on to the next one.
        if (exporter.ExportInto(id, folder, &file, &error))
            written.append(file);
        else if (errors)
            errors->append(error);
    }
    return written;
}
