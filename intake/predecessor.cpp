/*
 * Imports a predecessor program's data inside one database transaction: contacts and, when
 * present, products go through ImportTable, which maps a dBase table onto a target table with a
 * link plan and TImportRun. Invoice files then go through ConvertFile, which turns them into rows
 * of "factuur" and "faclijn" through two bulk inserts. Run sets up the Invoices state that every
 * file shares: number format, setup, rates, a map from old client number to contact, and the next
 * free identifiers. Any failure ends in Run's fail lambda, which rolls back everything. Counters
 * are written inside the transaction, and their mirrors are flushed only after commit.
 */
#include "intake/predecessor.h"

#include "data/counters.h"
#include "data/engine/bulkinsert.h"
#include "data/engine/connection.h"
#include "data/engine/engine_statement.h"
#include "data/engine/catalog.h"
#include "data/engine/table.h"
#include "documents/currencyrates.h"
#include "documents/documentheader.h"
#include "documents/factuur.h"
#include "foundation/files.h"
#include "foundation/homefolder.h"
#include "foundation/progress.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "intake/dbfsource.h"
#include "intake/importvalues.h"
#include "intake/linkplan.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace {

// admin.ini key of the last invoice serial; ConvertFile reads it and writes the highest serial
// back, but only for a file whose year is the current year.
const QString kLastNumberKey = QStringLiteral("LASTNRF");

// A number with "." as the decimal point, as the predecessor wrote them.
std::optional<double> ReadPointNumber(const QVariant& value)
{
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Keeps only the ASCII digits, in order: "F-23/0042" gives "230042"; text without digits gives an
// empty string.
QString DigitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

// The error lines are written as the predecessor wrote them: Windows-1252, CR LF.
bool SaveErrorLines(const QString& file, const QStringList& lines)
{
    return SaveTextLines(file, lines);
}

} // namespace

QString PredecessorDefaultFolder()
{
    // The result ends in a slash, as the constructor's folder rule expects.
    return QDir::homePath() + QStringLiteral("/.wine/drive_c/factuur/default.adm/");
}

InvoiceNumberFormat ReadInvoiceNumberFormat(const QString& fnrcode)
{
    // FNRCODE reads "prefix|letter|year". An empty setting counts as no prefix with letter and
    // year both on, and a missing part counts as FALSE. For example, "AB|TRUE" gives prefix "AB",
    // letter on, year off; the prefix is not trimmed.
    const QString text = fnrcode.isEmpty() ? QStringLiteral("|TRUE|TRUE|") : fnrcode;
    const QStringList parts = text.split(u'|');
    InvoiceNumberFormat format;
    format.prefix = parts.value(0);
    format.letter = parts.value(1).trimmed().compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
    format.year = parts.value(2).trimmed().compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
    return format;
}

// The serial is the digits from position start to the end, at most 7 of them. The counter only
// rises to the highest serial seen. For example, "230042" with startsWithYear, letter and year on,
// and year 2023 gives start 3, serial "0042" and one zero, so "F2023" + "0" + "0042". Without a
// year start, "123" gives start 1 and two zeros, so "00123" after the prefix.
QString ConvertInvoiceNumber(const QString& digits, bool startsWithYear, const InvoiceNumberFormat& format,
                             int year, qint64* counter, bool* serialMissing)
{
    const int length = int(digits.size());
    // Where the serial part starts (from 1).
    const int start = startsWithYear ? (length < 10 ? 3 : length - 6) : (length < 8 ? 1 : length - 6);
    QString serial = digits.mid(start - 1, 7);
    bool ok = false;
    const qint64 value = serial.toLongLong(&ok);
    *serialMissing = !ok;
    // The serial keeps its own leading zeros; only its numeric value feeds the counter.
    if (ok) {
        *counter = qMax(*counter, value);
    } else {
        // The invoice is stored under the next number rather than under none.
        ++*counter;
        serial = QString::number(*counter);
    }
    const QString prefix = format.prefix + (format.letter ? QStringLiteral("F") : QString())
                           + (format.year ? QString::number(year) : QString());
    const QString zeros(qMax(0, (startsWithYear ? 7 : 5) - length), u'0');
    const bool plain = format.prefix.isEmpty() && !format.letter && !format.year;
    // With no prefix, letter or year, the year digits in front of the serial are kept, so "230042"
    // becomes "23" + "0" + "0042".
    if (startsWithYear && plain)
        return digits.left(start - 1) + prefix + zeros + serial;
    return prefix + zeros + serial;
}

// Reads the first three runs of digits as day, month and year. Each run is cut to 6 characters
// before toInt so that it fits an int. Fewer than three runs give a null date, and an impossible
// day or month gives an invalid one; ConvertFile replaces both with today.
QDate ReadPredecessorDate(const QString& text)
{
    static const QRegularExpression groups(QStringLiteral("\\d+"));
    QList<int> numbers;
    for (auto it = groups.globalMatch(text); it.hasNext() && numbers.size() < 3;)
        numbers.append(it.next().captured().left(6).toInt());
    if (numbers.size() < 3)
        return {};
    int year = numbers.at(2);
    // Two-digit years: "3/7/98" gives 1998-07-03, and "3/7/12" gives 2012-07-03.
    if (year < 100)
        year += year < 50 ? 2000 : 1900;
    return QDate(year, numbers.at(1), numbers.at(0));
}

int InvoiceFileYear(const QString& file)
{
    // Characters 4 to 7 of the file name must be exactly four digits, so "abc2023.dbf" gives 2023.
    // A sign, space or short name gives 0, and ConvertFile refuses the file.
    const QString year = QFileInfo(file).fileName().mid(3, 4);
    bool ok = false;
    const int value = year.toInt(&ok);
    return ok && year.size() == 4 && DigitsOf(year) == year && value > 0 ? value : 0;
}

QString PredecessorOutcomeMessage(const PredecessorOutcome& outcome)
{
    // A failed outcome shows only its error; a successful one shows a heading, the three counts
    // and then each note on its own line.
    if (!outcome.ok)
        return outcome.error;
    QStringList lines = {QStringLiteral("TESSARO import"),
                         FillPlaceholders(Translate(NL("Er werden %d contacten %d producten en %d facturen geïmporteerd")),
                                          {QString::number(outcome.contacts), QString::number(outcome.products),
                                           QString::number(outcome.invoices)})};
    lines += outcome.notes;
    return lines.join(u'\n');
}

// What the invoice part needs for every file.
struct TPredecessorImport::Invoices
{
    // Path of admin.ini, from which settings are read and into which LASTNRF and the identifier
    // counters are written.
    QString adminIni;
    InvoiceNumberFormat format;
    FactuurSetup setup;
    CurrencyRates rates;
    QStringList knownCodes;
    QHash<QString, int> clients;          // old number -> contact
    TIdentifierSource documentIds;
    TIdentifierSource lineIds;
    // The next free identifiers; each inserted header or line takes one. Run stores the last one
    // used after all files are done.
    qint64 nextDocument = 0;
    qint64 nextLine = 0;
    // Their column order is fixed in Run and must match the order of the Set calls in
    // finishDocument.
    std::unique_ptr<TBulkInsert> header;
    std::unique_ptr<TBulkInsert> line;
};

TPredecessorImport::TPredecessorImport(TDatabase& db, const QString& administrationFolder)
    : m_db(db), m_folder(administrationFolder)
{
    // The trailing slash lets later code append file names directly; an empty folder stays empty.
    if (!m_folder.isEmpty() && !m_folder.endsWith(u'/'))
        m_folder += u'/';
}

QString TPredecessorImport::Currency(const QString& text, const QStringList& known)
{
    // Every call in one run shares m_currencyChoices, which Run clears at its start, and
    // m_chooser.
    return ResolveCurrency(text, known, &m_currencyChoices, m_chooser);
}

bool TPredecessorImport::ImportTable(const QString& file, const QString& table, bool notesVariant, int* count,
                                     PredecessorOutcome* outcome)
{
    TDbfSource source(file);
    QString error;
    if (!source.Open(&error)) {
        outcome->error = error;
        return false;
    }
    ImportPlan plan;
    plan.table = table;
    // Builds the links by matching the source's field names against the linkable fields of the
    // target table.
    plan.links = LinksOfRows(PredecessorLinkRows(LinkableFields(TargetFieldsOf(m_db, table)), source.FieldNames()),
                             source.FieldNames());
    plan.notesVariant = notesVariant;
    plan.caption = Translate(NL("Importeren vanuit ")) + QFileInfo(file).fileName();
    TImportRun run(m_db, m_folder);
    run.SetCurrencyChooser(m_chooser);
    // Passes m_logWritten, which becomes true once an earlier part of this run has logged values.
    run.SetLogPart(QFileInfo(file).fileName(), m_logWritten);
    const ImportOutcome result = run.Run(source, plan);
    if (!result.ok) {
        outcome->error = result.error;
        return false;
    }
    *count = result.imported;
    outcome->stopped = result.stopped;
    if (result.loggedValues > 0) {
        m_logWritten = true;
        // The copy has stopped cleared, because Run prepends its own stop note once after commit;
        // section drops the message's first line.
        ImportOutcome logged = result;
        logged.stopped = false;
        outcome->notes.append(ImportOutcomeMessage(logged).section(u'\n', 1));
    }
    return true;
}

bool TPredecessorImport::ConvertFile(Invoices& invoices, const QString& file, PredecessorOutcome* outcome)
{
    TDbfSource source(file);
    if (!source.Open(&outcome->error))
        return false;
    const int year = InvoiceFileYear(file);
    const QStringList names = source.FieldNames();
    const auto field = [&](const char* name) {
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    // Columns are found by name, ignoring case; any missing column, or a file name without a year,
    // rejects the whole file.
    const int idField = field("invid");
    const int textField = field("invdescrip");
    const int amountField = field("invamount");
    const int priceField = field("invprice");
    const int vatField = field("invvat");
    if (year == 0 || idField < 0 || textField < 0 || amountField < 0 || priceField < 0 || vatField < 0) {
        outcome->error = FillPlaceholders(Translate(NL("<%s> is geen geldige paradox of dbase tabel")), {file});
        return false;
    }

    QStringList errors;
    // LASTNRF applies only to the current year's file. The default of -1 means the key was not
    // found, so counting starts at 0 and an error line is noted.
    const bool currentYear = year == QDate::currentDate().year();
    qint64 counter = 0;
    if (currentYear) {
        counter = ReadCounterSetting(&m_db, invoices.adminIni, kLastNumberKey, -1);
        if (counter < 0) {
            counter = 0;
            errors.append(Translate(NL("<LASTNRF niet gevonden - facnrmax op 0>")));
        }
    }

    // State carried across records: the document being built, its lines, and its currency rate,
    // which applies to every line after its header.
    bool haveDocument = false;
    bool startsWithYear = false;
    bool firstHeader = true;
    QString documentId;
    DocumentHeader document;
    QList<LineRow> rows;
    double rate = 0;

    // Stores the pending document, if any. The flag is cleared first so that the final call after
    // the loop cannot store a document twice.
    const auto finishDocument = [&]() {
        if (!haveDocument)
            return true;
        haveDocument = false;
        // Runs with no parent and a callback that discards messages; PrepareSave yields the rows
        // and the totals that are actually stored.
        TFactuur engine(nullptr, invoices.setup, [](const QString&) {});
        engine.LoadLines(document, rows);
        const DocumentSave save = engine.PrepareSave();
        for (const LineRow& stored : save.rows) {
            int i = 0;
            auto& line = *invoices.line;
            // Each stored row gets a fresh line identifier, and the column order follows the line
            // insert's list in Run.
            line.Set(i++, invoices.nextLine++);
            line.Set(i++, document.F_ID);
            // An empty optional is written as a null value.
            const auto real = [&](const std::optional<double>& x) { line.Set(i++, x ? QVariant(*x) : QVariant()); };
            real(stored.FL_AMOUNT);
            line.Set(i++, stored.FL_PRODUCT.value_or(QString()));
            real(stored.FL_PRICE);
            real(stored.FL_EURO);
            real(stored.FL_VAT);
            real(stored.FL_Discount);
            line.Set(i++, stored.FL_PID.value_or(0));
            if (!line.Insert()) {
                outcome->error = line.Error();
                return false;
            }
        }
        int i = 0;
        auto& header = *invoices.header;
        header.Set(i++, document.F_ID);
        header.Set(i++, document.F_FACNR);
        header.Set(i++, document.F_FACDATE.toString(Qt::ISODate));
        header.Set(i++, document.F_EXPDATE.toString(Qt::ISODate));
        header.Set(i++, document.F_CID);
        header.Set(i++, document.F_CURRENCY);
        header.Set(i++, document.F_NOTES);
        header.Set(i++, document.F_PAYED ? 1 : 0);
        // F_LOCKED and F_PREPAYED are written as 0.
        header.Set(i++, 0);
        header.Set(i++, document.F_DISCOUNT);
        header.Set(i++, save.F_TOTVAL);
        header.Set(i++, save.F_TOTEURO);
        header.Set(i++, DT_SALESINVOICE);
        header.Set(i++, save.F_VATCOEF);
        header.Set(i++, 0);
        if (!header.Insert()) {
            outcome->error = header.Error();
            return false;
        }
        ++outcome->invoices;
        return true;
    };

    ProgressRun progress(Translate(NL("Importeren vanuit ")) + QFileInfo(file).fileName(),
                         int(qMin<qint64>(source.RecordCount(), INT_MAX)), false);
    QVariantList values;
    while (source.Next(&values)) {
        const qint64 record = source.SourceRow();
        const QString id = values.value(idField).toString().trimmed();
        // A new document starts whenever invid differs from the previous record, so a document's
        // records must be consecutive. The first record of each run of equal ids is read as the
        // header, and the rest as its lines.
        if (!haveDocument || id != documentId) {
            if (!finishDocument())
                return false;
            const QString text = values.value(textField).toString();
            const QStringList parts = text.split(u'|');
            const auto part = [&](int n) { return parts.value(n - 1); };
            const QString digits = DigitsOf(part(1).trimmed());
            if (firstHeader) {
                // Decided once per file from the first header: for year 2023, it is true when the
                // number's digits begin with "23".
                startsWithYear = digits.size() >= 2 && digits.left(2) == QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0'));
                firstHeader = false;
            }
            document = DocumentHeader();
            // The identifier is taken even when some fields of the header fail to convert; those
            // failures only add error lines.
            document.F_ID = int(invoices.nextDocument++);
            bool serialMissing = false;
            document.F_FACNR = ConvertInvoiceNumber(digits, startsWithYear, invoices.format, year, &counter, &serialMissing);
            if (serialMissing)
                errors.append(FillPlaceholders(Translate(NL("<Facnr conversie error> recno<%d> FacNr<%s> Factuur opgeslaan als<%d>")),
                                               {QString::number(record), digits, QString::number(counter)}));
            document.F_FACDATE = ReadPredecessorDate(part(2));
            if (!document.F_FACDATE.isValid()) {
                document.F_FACDATE = QDate::currentDate();
                errors.append(FillPlaceholders(Translate(NL("<datum conversie error> recno<%d> FactuurNr<%s> FactuurDatum<%s>")),
                                               {QString::number(record), digits, part(2)}));
            }
            document.F_EXPDATE = document.F_FACDATE.addMonths(1);
            const QString oldClient = part(4).trimmed();
            document.F_CID = invoices.clients.value(oldClient, 0);
            if (document.F_CID == 0)
                errors.append(FillPlaceholders(Translate(NL("<klant niet gevonden> recno<%d> KlantNr<%s>")),
                                               {QString::number(record), part(4)}));
            // The invoice counts as paid only when the fifth part is "B".
            document.F_PAYED = part(5).trimmed() == u"B";
            // A code the currency file knows is taken whole; else its first two characters
            // go through the currency rule, as the predecessor stored them.
            const QString currency = part(6).trimmed().toUpper();
            document.F_CURRENCY = invoices.knownCodes.contains(currency) ? currency
                                                                        : Currency(currency.left(2), invoices.knownCodes);
            const int rateRow = invoices.rates.IndexOf(document.F_CURRENCY);
            // The rate is 0 when the currency is not in the rates or its rate cannot be read.
            rate = rateRow >= 0 ? ReadImportNumber(invoices.rates.At(rateRow).rate).value_or(0.0) : 0.0;
            QString notes = part(7);
            // Dots in the notes become commas, and the predecessor's full number is appended on a
            // new line.
            notes.replace(u'.', u',');
            document.F_NOTES = notes + u'\n' + Translate(NL("Tessaro factuurnummer: ")) + part(1);
            const QString discount = part(8).trimmed();
            // An empty discount means 0; an unreadable one also becomes 0, but adds an error line.
            const std::optional<double> percent = discount.isEmpty() ? std::optional<double>(0.0) : ReadPointNumber(discount);
            document.F_DISCOUNT = percent.value_or(0.0);
            if (!percent)
                errors.append(FillPlaceholders(Translate(NL("<fackorting conversie error> recno<%d> FactuurNr<%s> Factuurkorting<%s>")),
                                               {QString::number(record), digits, discount}));
            document.F_LOCKED = false;
            document.F_TYPE = DT_SALESINVOICE;
            document.F_PREPAYED = 0.0;
            rows.clear();
            documentId = id;
            haveDocument = true;
        } else {
            // Reads a point number; when that fails, it adds an error line with the record, the
            // invoice id and the raw text, and uses the fallback.
            const auto number = [&](int column, const QString& message, double fallback) {
                const std::optional<double> value = ReadPointNumber(values.value(column));
                if (!value)
                    errors.append(FillPlaceholders(Translate(message),
                                                   {QString::number(record), id, values.value(column).toString()}));
                return value.value_or(fallback);
            };
            const double quantity =
                number(amountField, NL("<factuurlijn conversie van aantal> recno<%d> FactuurNr<%s> Aantal<%s>"), 1.0);
            // The price is stored without its sign, and a quantity that cannot be read counts as
            // 1.
            const double price =
                std::fabs(number(priceField, NL("<factuurlijn conversie van prijs> recno<%d> FactuurNr<%s> Prijs<%s>"), 0.0));
            double vat = number(vatField, NL("<factuurlijn conversie van Vat> recno<%d> FactuurNr<%s> Vat<%s>"), 0.0);
            // A VAT percentage outside 0 to 100 is stored as 0, without an error line.
            if (vat < 0 || vat > 100)
                vat = 0;
            LineRow row;
            row.FL_FNR = document.F_ID;
            row.FL_AMOUNT = quantity;
            row.FL_PRODUCT = values.value(textField).toString().replace(u'|', u'\n');
            row.FL_PRICE = price;
            // Without a usable rate the engine converts; never a division by zero.
            if (rate > 0)
                row.FL_EURO = price / rate;
            row.FL_VAT = vat;
            row.FL_Discount = 0.0;
            row.FL_PID = 0;
            rows.append(row);
        }
        // Stopping keeps the records read so far; the pending document is still stored below.
        if (!progress.Step()) {
            outcome->stopped = true;
            break;
        }
    }
    // A read error from the source counts only when the user did not stop.
    if (!outcome->stopped && !source.Error().isEmpty()) {
        outcome->error = source.Error();
        return false;
    }
    if (!finishDocument())
        return false;
    // Writes back the highest serial seen, but only for the current year's file.
    if (currentYear && !SetCounterSetting(&m_db, invoices.adminIni, kLastNumberKey, int(counter))) {
        outcome->error = Translate(NL("De gegevens konden niet worden opgeslagen."));
        return false;
    }
    // The error list beside the invoice file, else in the administration folder.
    const QString beside = file + QStringLiteral(".dat");
    // The list is written even when it is empty.
    if (!SaveErrorLines(beside, errors)) {
        const QString instead = m_folder + QFileInfo(beside).fileName();
        if (SaveErrorLines(instead, errors))
            outcome->notes.append(FillPlaceholders(Translate(NL("De foutenlijst van <%s> staat in <%s>")), {file, instead}));
        else
            outcome->notes.append(FillPlaceholders(Translate(NL("De foutenlijst van <%s> kon niet worden bewaard")), {file}));
    }
    outcome->convertedFiles.append(file);
    return true;
}

PredecessorOutcome TPredecessorImport::Run(const PredecessorRequest& request)
{
    PredecessorOutcome outcome;
    // Per-run state is reset so that currency choices and the log flag do not carry over between
    // runs.
    m_currencyChoices.clear();
    m_logWritten = false;
    const QString adminIni = m_folder + QStringLiteral("admin.ini");
    if (!m_db.Transaction()) {
        outcome.error = Translate(NL("Tabel in gebruik door andere sessie."));
        return outcome;
    }
    // Rolls back the whole transaction, wraps the error in the "nothing imported" message and
    // zeroes all counts, so a partial import is never reported.
    const auto fail = [&]() -> PredecessorOutcome {
        m_db.Rollback();
        outcome.error = FillPlaceholders(Translate(NL("Er werd niets geïmporteerd: %s")), {outcome.error});
        outcome.ok = false;
        outcome.contacts = outcome.products = outcome.invoices = 0;
        return outcome;
    };

    if (!request.invoicesOnly) {
        // Contacts are imported with the notes variant, and products without it.
        if (!ImportTable(request.clientFile, request.contactsTable, true, &outcome.contacts, &outcome))
            return fail();
        // products.dbf is looked for beside the client file, ignoring case; when it is absent, or
        // no products table is given, products are skipped without an error.
        const QString products =
            FindFileCaseInsensitive(QFileInfo(request.clientFile).path() + QStringLiteral("/products.dbf"));
        if (!outcome.stopped && QFileInfo::exists(products) && !request.productsTable.isEmpty()
            && !ImportTable(products, request.productsTable, false, &outcome.products, &outcome))
            return fail();
    }

    if (!outcome.stopped && request.invoiceFiles.isEmpty())
        outcome.notes.append(Translate(NL("Er zijn geen bestanden gekozen")));
    if (!outcome.stopped && !request.invoiceFiles.isEmpty()) {
        Invoices invoices;
        invoices.adminIni = adminIni;
        invoices.format = ReadInvoiceNumberFormat(ReadSetting(adminIni, QStringLiteral("FNRCODE")));
        invoices.setup = ReadFactuurSetup(OvraIni(), DataFolder());
        // VATINC from admin.ini overrides the vat-inclusive flag of the shared setup.
        invoices.setup.vatInclusive = EvalBool(ReadSetting(adminIni, QStringLiteral("VATINC")));
        invoices.rates = CurrencyRates::Load(DataFolder());
        invoices.knownCodes = invoices.rates.KnownCodes();
        // The contacts know their old number once the client part is in.
        QString oldNumber;
        // The column's name is kept as the table spells it, so the query quotes it exactly.
        for (const TargetField& field : TargetFieldsOf(m_db, request.contactsTable))
            if (field.name.compare(QStringLiteral("oldnumber"), Qt::CaseInsensitive) == 0)
                oldNumber = field.name;
        const QList<TargetField> contactFields = TargetFieldsOf(m_db, request.contactsTable);
        if (!oldNumber.isEmpty() && !contactFields.isEmpty()) {
            // The first field of the contacts table is read as the contact number paired with each
            // old number.
            TStatementCache::Lease clients = m_db.statements().Borrow(
                QStringLiteral("SELECT %1, %2 FROM %3")
                    .arg(QuoteIdentifier(oldNumber), QuoteIdentifier(contactFields.first().name),
                         QuoteIdentifier(request.contactsTable)));
            while (clients.ok() && clients->nextRow()) {
                const QString number = clients->column(0).toString().trimmed();
                // Empty old numbers are skipped, and for a duplicate the first contact read is
                // kept.
                if (!number.isEmpty() && !invoices.clients.contains(number))
                    invoices.clients.insert(number, int(clients->columnInt64(1)));
            }
            // Resets the borrowed statement before the lease ends.
            if (clients.ok())
                clients->reset();
        }
        // Both invoice tables must exist; their identifier sources decide where NextIdentifier
        // looks.
        for (const auto& [table, source] : {std::pair{QStringLiteral("factuur"), &invoices.documentIds},
                                             std::pair{QStringLiteral("faclijn"), &invoices.lineIds}}) {
            TTable target;
            target.SetDatabase(&m_db);
            target.SetTableName(table);
            if (!target.Open()) {
                outcome.error = FillPlaceholders(Translate(NL("Tabel <%s> niet gevonden")), {table});
                return fail();
            }
            *source = IdentifierSourceOf(target);
        }
        invoices.nextDocument = NextIdentifier(&m_db, invoices.documentIds, true, adminIni, &outcome.error);
        invoices.nextLine = NextIdentifier(&m_db, invoices.lineIds, true, adminIni, &outcome.error);
        // A value of 0 or less means NextIdentifier failed, and it has already filled
        // outcome.error.
        if (invoices.nextDocument <= 0 || invoices.nextLine <= 0)
            return fail();
        invoices.header = std::make_unique<TBulkInsert>(
            m_db, QStringLiteral("factuur"),
            QStringLiteral("F_ID,F_FACNR,F_FACDATE,F_EXPDATE,F_CID,F_CURRENCY,F_NOTES,F_PAYED,F_LOCKED,F_DISCOUNT,"
                           "F_TOTVAL,F_TOTEURO,F_TYPE,F_VATCOEF,F_PREPAYED")
                .split(u','));
        invoices.line = std::make_unique<TBulkInsert>(
            m_db, QStringLiteral("faclijn"),
            QStringLiteral("FL_ID,FL_FNR,FL_AMOUNT,FL_PRODUCT,FL_PRICE,FL_EURO,FL_VAT,FL_Discount,FL_PID").split(u','));
        if (!invoices.header->IsReady() || !invoices.line->IsReady()) {
            outcome.error = invoices.header->IsReady() ? invoices.line->Error() : invoices.header->Error();
            return fail();
        }
        // Kept so that the identifier counters are stored only when at least one header or line
        // was inserted.
        const qint64 firstDocument = invoices.nextDocument;
        const qint64 firstLine = invoices.nextLine;
        for (const QString& file : request.invoiceFiles) {
            if (!ConvertFile(invoices, file, &outcome))
                return fail();
            if (outcome.stopped)
                break;
        }
        // Stores the last identifier used, which is one below the next free one.
        if ((invoices.nextDocument > firstDocument
             && !StoreIdentifierCounter(&m_db, invoices.documentIds, invoices.nextDocument - 1, adminIni))
            || (invoices.nextLine > firstLine
                && !StoreIdentifierCounter(&m_db, invoices.lineIds, invoices.nextLine - 1, adminIni))) {
            outcome.error = Translate(NL("De gegevens konden niet worden opgeslagen."));
            return fail();
        }
    }
    // A failed commit also reports nothing imported and zeroes the counts.
    if (!m_db.Commit()) {
        outcome.error = FillPlaceholders(Translate(NL("Er werd niets geïmporteerd: %s")),
                                         {Translate(NL("De gegevens konden niet worden opgeslagen."))});
        outcome.contacts = outcome.products = outcome.invoices = 0;
        return outcome;
    }
    // Only after a successful commit, so that the mirrors never show counters from a rolled-back
    // import.
    FlushCounterMirrors(adminIni);
    if (outcome.stopped)
        outcome.notes.prepend(Translate(NL("De import werd gestopt.")));
    outcome.ok = true;
    return outcome;
}
