/*
 * Builds the header texts of the document page. ReadDocumentContact reads a contact from Adressen,
 * adding the points and code columns only when the table has them; ContactButtonText and
 * DocumentButtonText format the values; TimeRegistrationRecord builds the record passed on for a
 * line.
 */
#include "documents/pagetexts.h"

#include "data/engine/engine_rows.h"
#include "foundation/dates.h"
#include "documents/linerecord.h"
#include "foundation/translate.h"

#include <QVariantList>

std::optional<DocumentContact> ReadDocumentContact(TDatabase& db, int contactId)
{
    // Reading the column list first keeps the query from naming a column the table lacks.
    const QStringList columns = TableColumnNames(db, QStringLiteral("Adressen"));
    const auto has = [&columns](const char* name) {
        return columns.contains(QString::fromLatin1(name), Qt::CaseInsensitive);
    };
    const bool points = has("C_POINTS");
    const bool code = has("C_CODE");
    QString sql = QStringLiteral("SELECT ComName, Address, Zip, Place");
    if (points)
        sql += QStringLiteral(", C_POINTS");
    if (code)
        sql += QStringLiteral(", C_CODE");
    sql += QStringLiteral(" FROM Adressen WHERE nummer = ?");
    QVariantList row;
    if (ReadFirstRow(db, sql, {contactId}, &row) != RowRead::Found)
        return std::nullopt;
    DocumentContact contact;
    contact.ComName = row.value(0).toString();
    contact.Address = row.value(1).toString();
    contact.Zip = row.value(2).toString();
    contact.Place = row.value(3).toString();
    // When the table keeps points, a null value becomes 0, so C_POINTS is set whenever the column
    // exists.
    if (points && !row.value(4).isNull())
        contact.C_POINTS = row.value(4).toDouble();
    else if (points)
        contact.C_POINTS = 0.0;
    if (code)
        contact.C_CODE = row.value(points ? 5 : 4).toString();
    return contact;
}

QString DocumentButtonText(const QString& number, const QDate& date, const QString& currency, bool isTemplate)
{
    const QString first = Translate(isTemplate ? NL("Naam") : NL("Nummer"));
    // The first label pads to 10 and the others to 12 characters; an invalid date leaves the date
    // value empty.
    return QStringLiteral("%1%2\n%3%4\n%5%6")
        .arg(first.leftJustified(10), number, Translate(NL("Datum")).leftJustified(12),
             date.isValid() ? DateTextOf(date) : QString(), Translate(NL("Munt")).leftJustified(12), currency);
}

QString ContactButtonText(const std::optional<DocumentContact>& contact, const QString& pointsText, bool isTemplate)
{
    if (!contact) {
        return isTemplate ? Translate(NL("Sjabloon"))
                          : Translate(NL("Het contact waarop dit verkoopsdocument is aangemaakt werd waarschijnlijk weggelaten"));
    }
    QString text = contact->ComName.left(34);
    // A given points text wins over the stored points, which print in parentheses only when
    // present.
    if (!pointsText.isEmpty())
        text += pointsText;
    else if (contact->C_POINTS)
        text += QStringLiteral(" (") + ShortestText(*contact->C_POINTS) + QLatin1Char(')');
    text += QLatin1Char('\n') + contact->Address + QLatin1Char('\n') + contact->Zip + QLatin1Char(' ') + contact->Place;
    return text;
}

QString TimeRegistrationRecord(const QString& comName, int documentId, const LineRecord& line)
{
    // The copy is changed, so the caller's line keeps its identifier.
    LineRecord sent = line;
    sent.SetField(LF_LINEID, QString());
    return comName + QLatin1Char('|') + QString::number(documentId) + QLatin1Char('|') + sent.Text();
}
