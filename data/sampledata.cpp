/*
 * Fills a new, empty administration with generated Belgian sample contacts, products and
 * documents. FillSampleData runs a Generator, whose Run checks that the tables are empty and the
 * sizes possible, sorts the postcodes by language, and then runs Contacts, Products and Documents
 * in that order. Each of those steps has its own transaction, drops the table's secondary indexes
 * and recreates them before committing, so a later failure leaves the earlier steps' rows in
 * place. Products needs the supplier names that Contacts collects, and Documents needs the product
 * list and the contact count. Afterwards the highest identifiers and last document numbers go into
 * admin.ini, and the database is optimised.
 */
#include "data/sampledata.h"

#include "data/engine/bulkinsert.h"
#include "data/engine/catalog.h"
#include "data/engine/connection.h"
#include "data/documentnumbers.h"
#include "data/engine/engine_statement.h"
#include "data/shareddb.h"
#include "documents/factuur.h"
#include "documents/paymentreference.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"

#include <algorithm>

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>


#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

SampleSize DemoSampleSize()
{
    return {40, 25, 15, 60, 5};
}

// Below 10 contacts the count is raised to 10. Example: 1000 contacts give 4 suppliers (1000 /
// 250) and 200, 100 and 1000 for the other counts; 10 contacts give 1 supplier, since the clamp
// never goes below 1.
SampleSize LargeSampleSize(int contacts)
{
    contacts = std::max(contacts, 10);
    const int suppliers = std::clamp(contacts / 250, 1, 4000);
    return {contacts, std::max(contacts / 5, 1), std::max(contacts / 10, 1), contacts, suppliers};
}

namespace {

// The values index m_places, so their order and count must stay as they are.
enum Language { Dutch, French, German };

struct NameSet
{
    QStringList men;
    QStringList women;
    QStringList surnames;
    QStringList streets;
    // Each form is filled in by QString::arg with a surname or a place name.
    QStringList companyForms;   // "%1" = surname
    QString country;
    QString languageCode;
    QString men_title;
    QString women_title;
};

// UTF-8, with empty entries dropped, so a trailing comma adds nothing.
QStringList Words(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Function-local statics, built once on the first call and shared by every later call.
const NameSet& Names(Language language)
{
    static const NameSet dutch{
        Words("Jan,Pieter,Koen,Bart,Tom,Wim,Luc,Marc,Dirk,Geert,Stijn,Wouter,Jeroen,Joris,Bram,Lars,Sander,Thomas,Ruben,"
              "Niels,Maarten,Hendrik,Willem,Kris,Peter,Johan,Frank,Filip,Jens,Arne,Seppe,Wannes,Jef,Rik,Gert"),
        Words("An,Els,Katrien,Sofie,Lien,Griet,Inge,Hilde,Marleen,Veerle,Eva,Lotte,Emma,Fien,Anouk,Sanne,Femke,"
              "Marieke,Liesbeth,Nele,Joke,Ilse,Annelies,Evelien,Ellen,Leen,Greet,Karolien,Tine,Hanne"),
        Words("Peeters,Janssens,Maes,Jacobs,Mertens,Willems,Claes,Goossens,Wouters,De Smet,Vermeulen,Van den Bossche,"
              "Desmet,Hermans,De Backer,Van de Velde,Coppens,Verstraete,Pauwels,Martens,Michiels,Smets,Claeys,Declercq,"
              "Vandenberghe,De Vos,Aerts,Lambrechts,Van Damme,Bosmans,De Clercq,Van Dyck,Verhoeven,De Wit,Bakker,Visser,"
              "Smit,Meijer,De Boer,Mulder,De Groot,Bos,Vos,Dekker,Van Leeuwen,Jansen,De Jong,Van Dijk,Hendrickx,Segers,"
              "Van Acker,Dewaele,Vervoort,Cools,Van Hoof,D'Hondt,Vanhove,Timmermans,Geerts,Thys"),
        Words("Kerkstraat,Stationsstraat,Dorpsstraat,Molenstraat,Nieuwstraat,Schoolstraat,Kapelstraat,Veldstraat,"
              "Beekstraat,Hoogstraat,Markt,Grote Markt,Kouter,Lindenlaan,Kastanjelaan,Industrieweg,Steenweg,Gentsesteenweg,"
              "Koning Albertlaan,Leopoldlaan,Sint-Jansstraat,Bosstraat,Heidestraat,Zandstraat,Meersstraat,Pastorijstraat,"
              "Kasteelstraat,Brugstraat,Hoevestraat,Vaartstraat,Wilgenlaan,Processiestraat,Ringlaan,Boomgaardstraat"),
        Words("%1 BV,%1 & Zonen,Bouwbedrijf %1,Garage %1,%1 Consulting,Bakkerij %1,Drukkerij %1,%1 NV,Schrijnwerkerij %1,"
              "Elektro %1,Transport %1,Brouwerij %1,Advocatenkantoor %1,%1 Interieur,Tuinaanleg %1"),
        QStringLiteral("België"),
        QStringLiteral("NL"),
        QStringLiteral("Dhr."),
        QStringLiteral("Mevr."),
    };
    static const NameSet french{
        Words("Jean,Pierre,Michel,Philippe,Alain,Jacques,Luc,Marc,Nicolas,Julien,Olivier,Laurent,François,Thierry,"
              "Benoît,Sébastien,Christophe,Éric,Antoine,Mathieu,Damien,Grégory,Xavier,Cédric,Frédéric,Maxime,Hugo,Louis"),
        Words("Marie,Isabelle,Nathalie,Catherine,Sophie,Anne,Valérie,Sandrine,Christine,Martine,Céline,Émilie,Julie,"
              "Aurélie,Camille,Chloé,Léa,Manon,Hélène,Élodie,Françoise,Geneviève,Véronique,Mélanie,Pauline,Margaux"),
        Words("Dubois,Lambert,Dupont,Martin,Simon,Laurent,Leclercq,Lejeune,Renard,Dumont,François,Mathieu,Denis,"
              "Lemaire,Collard,Hubert,Henry,Gérard,Leroy,Noël,Bernard,Thiry,Goffin,Piette,Delvaux,Lefèvre,Charlier,"
              "Jacquet,Marchal,Gilson,Massart,Servais,Demoulin,Dethier,Lecomte,Rousseau,Fontaine,Mercier,Gaillard,"
              "Degrève,Wathelet,Closset,Dessart,Pirotte,Hennuy,Lhoest,Bodart"),
        Words("Rue de la Gare,Rue de l'Église,Rue du Moulin,Grand-Place,Rue Haute,Rue Neuve,Avenue des Tilleuls,"
              "Rue de Namur,Chaussée de Bruxelles,Rue du Château,Rue des Écoles,Place Communale,Rue de la Station,"
              "Avenue Albert Ier,Rue Saint-Martin,Rue du Bois,Rue des Champs,Rue de la Fontaine,Chemin du Tram,"
              "Rue Royale,Rue du Pont,Avenue de la Libération,Rue des Fleurs,Rue de Liège,Route de Marche,Rue Émile Vandervelde"),
        Words("%1 SRL,Boulangerie %1,Garage %1,%1 & Fils,Menuiserie %1,%1 SA,Imprimerie %1,Transports %1,"
              "Électricité %1,Cabinet %1,Brasserie %1,Toitures %1,Jardins %1"),
        QStringLiteral("Belgique"),
        QStringLiteral("FR"),
        QStringLiteral("M."),
        QStringLiteral("Mme"),
    };
    static const NameSet german{
        Words("Hans,Peter,Klaus,Jürgen,Wolfgang,Michael,Thomas,Andreas,Stefan,Matthias,Jörg,Uwe,Günter,Dieter,Markus,"
              "Tobias,Lukas,Jonas,Felix,Maximilian,Bernd,Ralf,Achim,Norbert"),
        Words("Anna,Maria,Ursula,Monika,Petra,Sabine,Claudia,Andrea,Birgit,Jutta,Katrin,Julia,Lena,Laura,Sarah,Hannah,"
              "Sophie,Lisa,Greta,Gisela,Renate,Heike"),
        Words("Müller,Schmitz,Schneider,Fischer,Weber,Meyer,Wagner,Becker,Schulz,Hoffmann,Schäfer,Koch,Bauer,Richter,"
              "Klein,Wolf,Schröder,Neumann,Schwarz,Zimmermann,Braun,Krüger,Hofmann,Hartmann,Lange,Kraus,Heinen,Kessler,"
              "Jost,Thelen,Pauels,Cremer,Mießen,Hilgers,Kohnen,Lentz,Margraff,Radermacher,Weynand,Keutgen,Scholzen"),
        Words("Hauptstraße,Kirchstraße,Bahnhofstraße,Schulstraße,Bergstraße,Gartenstraße,Lindenstraße,Aachener Straße,"
              "Marktplatz,Dorfstraße,Mühlenweg,Am Bach,Klosterstraße,Neustraße,Herbesthaler Straße,Malmedyer Straße,"
              "Talstraße,Feldweg,Rathausplatz,Wiesenweg,Hochstraße,Judenstraße"),
        Words("%1 GmbH,Bäckerei %1,Autohaus %1,Schreinerei %1,%1 & Söhne,%1 AG,Druckerei %1,Elektro %1,Metzgerei %1,"
              "Gartenbau %1,Dachdeckerei %1"),
        QStringLiteral("Belgien"),
        QStringLiteral("DE"),
        QStringLiteral("Herr"),
        QStringLiteral("Frau"),
    };
    // Any value other than Dutch or French gives the German set.
    return language == Dutch ? dutch : language == French ? french : german;
}

struct Place
{
    QString code;
    QString name;
};

// The municipality names of the list are capitals for main municipalities: "SINT-NIKLAAS".
QString NiceName(const QString& name)
{
    // Only names written entirely in capitals are changed. For example, "SINT-NIKLAAS" becomes
    // "Sint-Niklaas", because a letter after a space, hyphen, apostrophe or opening parenthesis is
    // capitalised and every other letter is lower-cased.
    if (name != name.toUpper())
        return name;
    QString result = name.toLower();
    bool start = true;
    for (QChar& c : result) {
        if (start && c.isLetter())
            c = c.toUpper();
        start = c == u' ' || c == u'-' || c == u'\'' || c == u'(';
    }
    return result;
}

Language LanguageOfPlace(int code, const QString& province)
{
    // Codes 4700 to 4791 are German whatever the province says.
    if (code >= 4700 && code <= 4791)
        return German;
    // The Dutch-speaking provinces are matched by the French names the postcode list uses.
    static const QStringList flemish{QStringLiteral("Anvers"), QStringLiteral("Brabant Flamand"),
                                     QStringLiteral("Flandre-Occidentale"), QStringLiteral("Flandre-Orientale"),
                                     QStringLiteral("Limbourg")};
    if (flemish.contains(province))
        return Dutch;
    // Brussels codes are split by parity: odd codes are Dutch, even ones such as 1000 are French.
    // An unknown or empty province gives French.
    if (province.startsWith(u"Bruxelles"))
        return code % 2 ? Dutch : French;
    return French;
}

QString AsciiSlug(const QString& text)
{
    // Decomposition splits accents off their letters as combining marks, which are dropped below.
    // For example, "Müller" gives "muller", and "De Smet" gives "desmet" because spaces and
    // punctuation vanish.
    QString folded = text.normalized(QString::NormalizationForm_D);
    QString slug;
    for (QChar c : folded) {
        if (c == u'ß')
            slug += QStringLiteral("ss");
        else if (c.isLetterOrNumber() && c.unicode() < 128)
            slug += c.toLower();
    }
    return slug;
}

class Generator;

// An INSERT of the columns the table has; a column the template left out is skipped, so the
// sample data fits every contacts and products template.
class Inserter
{
public:
    Inserter(TDatabase& db, const QString& table, const QStringList& columns, QString* error);

    bool IsReady() const { return m_insert && m_insert->IsReady(); }
    // A null QString binds SQL NULL, while an empty one binds empty text.
    void Set(int column, const QString& text) { Bind(column, text.isNull() ? QVariant() : QVariant(text)); }
    void Set(int column, double value) { Bind(column, value); }
    void Set(int column, int value) { Bind(column, value); }
    void SetNull(int column) { Bind(column, QVariant()); }
    bool Step();

private:
    void Bind(int column, const QVariant& value)
    {
        // Slot 0, or an index past the wanted list, means the table lacks the column, so the value
        // is dropped.
        if (const int slot = column < int(m_slots.size()) ? m_slots[column] : 0)
            m_insert->Set(slot - 1, value);
    }

    std::unique_ptr<TBulkInsert> m_insert;
    std::vector<int> m_slots;   // per wanted column: its position in the insert from 1, 0 when absent
    QString* m_error;
};

QStringList TableColumns(TDatabase& db, const QString& table)
{
    QStringList columns;
    for (const TColumnInfo& column : TableColumnInfo(db, table))
        columns.append(column.name);
    return columns;
}

Inserter::Inserter(TDatabase& db, const QString& table, const QStringList& columns, QString* error)
    : m_error(error)
{
    // Names are matched case-blind and the table's own spelling is used in the insert. Example:
    // wanting [A, B, C] where the table lacks B gives names [A, C] and slots [1, 0, 2].
    const QStringList present = TableColumns(db, table);
    QStringList names;
    m_slots.assign(columns.size(), 0);
    for (int i = 0; i < columns.size(); ++i) {
        for (const QString& p : present) {
            if (p.compare(columns.at(i), Qt::CaseInsensitive) == 0) {
                names.append(p);
                m_slots[i] = int(names.size());
                break;
            }
        }
    }
    // Not one wanted column matched, so the table counts as missing; m_insert stays null and
    // IsReady reports false.
    if (names.isEmpty()) {
        *m_error = QStringLiteral("the table %1 is missing").arg(table);
        return;
    }
    m_insert = std::make_unique<TBulkInsert>(db, table, names);
    if (!m_insert->IsReady())
        *m_error = m_insert->Error();
}

bool Inserter::Step()
{
    // Only valid once IsReady is true, since m_insert is dereferenced here.
    if (m_insert->Insert())
        return true;
    *m_error = m_insert->Error();
    return false;
}

QStringList ColumnList(const char* text)
{
    // Unlike Words, this reads Latin-1 and keeps empty parts, so every comma keeps its position in
    // the list.
    return QString::fromLatin1(text).split(QLatin1Char(','));
}

class Generator
{
public:
    Generator(TDatabase& db, const SampleSize& size, SampleStepReport report)
        : m_db(db), m_size(size), m_report(std::move(report)), m_random(20260101)
    {
    }

    bool Run(const QString& folder);
    QString Error() const { return m_error; }

private:
    // Both bounds are inclusive.
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    double Real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }
    bool Chance(double p) { return Real(0, 1) < p; }
    // The list must not be empty, or the range becomes 0 to -1.
    template <typename T> const T& Pick(const QList<T>& list) { return list.at(Int(0, int(list.size()) - 1)); }
    QString Digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(u'0' + Int(0, 9));
        return s;
    }
    QString Date(int daysBackLow, int daysBackHigh)
    {
        // Picks a day between daysBackLow and daysBackHigh days before today, both included, and
        // gives it as ISO text.
        return m_today.addDays(-Int(daysBackLow, daysBackHigh)).toString(Qt::ISODate);
    }

    bool CheckEmpty();
    bool LoadPlaces();
    QString Phone(const QString& postcode);
    QString Mobile();
    QString VatNumber();
    QString Iban();
    QString Ean();

    bool Exec(const QString& sql);
    QStringList DropIndexes(const QString& table);
    bool RestoreIndexes(const QStringList& statements);
    bool Finish(bool ok, const QStringList& indexes);

    bool Contacts();
    bool Products(const QString& folder);
    bool Documents(const QString& folder);

    TDatabase& m_db;
    SampleSize m_size;
    SampleStepReport m_report;
    std::mt19937 m_random;
    // Read once: the clock and its time zone cost more than making a row.
    const QDate m_today = QDate::currentDate();
    // One list of postcodes per Language, filled by LoadPlaces.
    QList<Place> m_places[3];
    QStringList m_supplierNames;
    struct Product
    {
        QString name;
        double price;
        double vat;
    };
    QList<Product> m_products;
    // The last number per document type, kept for admin.ini once the documents have committed.
    QHash<int, int> m_lastNumbers;
    QString m_error;
};

QString DataFolderOf(const TDatabase& db)
{
    // The folder holding the shared database, with a trailing slash.
    return QFileInfo(db.sharedFile()).absolutePath() + QLatin1Char('/');
}

// Sample data goes only into an administration that holds nothing of the user's yet.
bool Generator::CheckEmpty()
{
    const struct
    {
        const char* sql;
        int most;
    } checks[] = {{"SELECT COUNT(*) FROM Adressen", 1}, {"SELECT COUNT(*) FROM factuur", 0},
                  {"SELECT COUNT(*) FROM faclijn", 0}};
    for (const auto& check : checks) {
        QString reason;
        const QVariant count = m_db.Scalar(QString::fromLatin1(check.sql), {}, &reason);
        if (!reason.isEmpty()) {
            m_error = reason;
            return false;
        }
        if (count.toInt() > check.most) {
            m_error = QStringLiteral("the administration holds data already; sample data goes only into a new one");
            return false;
        }
    }
    // Contact identifiers run from 2, and suppliers take 2 up to suppliers + 1, so contacts of at
    // least suppliers + 2 leaves at least one customer. Every document gets at least one line,
    // which needs lines of at least documents, and every line needs a product.
    if (m_size.contacts < m_size.suppliers + 2 || m_size.products < 1 || m_size.lines < m_size.documents
        || m_size.documents < 0 || m_size.suppliers < 1) {
        m_error = QStringLiteral("impossible sample size");
        return false;
    }
    return true;
}

bool Generator::LoadPlaces()
{
    QSqlQuery q(m_db.sql());
    if (!q.exec(QStringLiteral("SELECT code, gemeente FROM shared.Post")))
        return false;
    // The province is not kept in the table; read it from the list the table came from.
    QHash<QString, QString> provinces;
    // The province list is optional. Without it every province is empty, so only German codes and
    // French places are found, the Dutch list stays empty, and the check below fails.
    QFile csv(PostcodeListFile(DataFolderOf(m_db)));
    if (csv.open(QIODevice::ReadOnly)) {
        while (!csv.atEnd()) {
            // The code is the first field and the province the fourth.
            const QStringList f = QString::fromUtf8(csv.readLine()).trimmed().split(QLatin1Char(','));
            if (f.size() >= 4)
                provinces.insert(f.at(0), f.at(3));
        }
    }
    while (q.next()) {
        const QString code = q.value(0).toString();
        m_places[LanguageOfPlace(code.toInt(), provinces.value(code))].append({code, NiceName(q.value(1).toString())});
    }
    // Each language needs at least one place, because Contacts picks from the list of the language
    // it chose.
    return !m_places[Dutch].isEmpty() && !m_places[French].isEmpty() && !m_places[German].isEmpty();
}

QString Generator::Phone(const QString& postcode)
{
    // The first digit of the postcode chooses among a few area prefixes.
    static const QHash<QChar, QStringList> zones{
        {u'1', Words("02,010,016")}, {u'2', Words("03,014,015")}, {u'3', Words("016,011,013")},
        {u'4', Words("04,087,080")}, {u'5', Words("081,082,083")}, {u'6', Words("071,063,061")},
        {u'7', Words("065,069,068")}, {u'8', Words("050,056,059,051")}, {u'9', Words("09,053,052,055")}};
    // An empty postcode is treated as starting with '9'; a first character missing from the table
    // gives "09".
    const QString zone = Pick(zones.value(postcode.isEmpty() ? u'9' : postcode.at(0), Words("09")));
    // Both shapes give nine digits in all: "02 123 45 67" and "053 12 34 56".
    if (zone.size() == 2)
        return zone + QLatin1Char(' ') + Digits(3) + QLatin1Char(' ') + Digits(2) + QLatin1Char(' ') + Digits(2);
    return zone + QLatin1Char(' ') + Digits(2) + QLatin1Char(' ') + Digits(2) + QLatin1Char(' ') + Digits(2);
}

QString Generator::Mobile()
{
    // Gives, for example, "0475 12 34 56", with the third and fourth digits between 70 and 99.
    return QStringLiteral("04%1 %2 %3 %4").arg(Int(70, 99)).arg(Digits(2), Digits(2), Digits(2));
}

// Belgian VAT numbers end in 97 minus the first eight digits modulo 97.
QString Generator::VatNumber()
{
    const qint64 base = qint64(Int(2000000, 9999999));
    // Example: base 2000000 leaves remainder 54, so the check is 43 and the result is "BE
    // 0200.000.043". The check runs from 1 to 97 and is always two digits.
    const int check = 97 - int(base % 97);
    const QString digits = QStringLiteral("0%1%2").arg(base, 7, 10, QLatin1Char('0')).arg(check, 2, 10, QLatin1Char('0'));
    return QStringLiteral("BE %1.%2.%3").arg(digits.mid(0, 4), digits.mid(4, 3), digits.mid(7, 3));
}

// A Belgian IBAN with a valid national and international check.
QString Generator::Iban()
{
    // At most ten digits. A national remainder of 0 is written as 97, so the check is always two
    // digits and the BBAN twelve.
    const qint64 account = qint64(Int(1, 999)) * 10000000 + Int(0, 9999999);
    int national = int(account % 97);
    if (national == 0)
        national = 97;
    const QString bban = QStringLiteral("%1%2").arg(account, 10, 10, QLatin1Char('0')).arg(national, 2, 10, QLatin1Char('0'));
    // BBAN + "BE00", letters as numbers (B = 11, E = 14), modulo 97, piecewise.
    const QString numeric = bban + QStringLiteral("111400");
    // Reduced digit by digit, because the 18-digit number does not fit an int.
    int mod = 0;
    for (QChar c : numeric)
        mod = (mod * 10 + (c.unicode() - '0')) % 97;
    const QString iban = QStringLiteral("BE%1").arg(98 - mod, 2, 10, QLatin1Char('0')) + bban;
    // Grouped in fours for display; the 16 characters are all shown.
    return iban.mid(0, 4) + QLatin1Char(' ') + iban.mid(4, 4) + QLatin1Char(' ') + iban.mid(8, 4) + QLatin1Char(' ') + iban.mid(12, 4);
}

QString Generator::Ean()
{
    // "54" and ten random digits; weights of 1 and 3 alternate from the left over these 12 digits.
    // Example: a weighted sum of 87 gives check digit 3, and a sum of 90 gives 0.
    QString code = QStringLiteral("54") + Digits(10);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (code.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    return code + QChar(u'0' + (10 - sum % 10) % 10);
}

bool Generator::Exec(const QString& sql)
{
    QString error;
    if (m_db.Exec(sql, {}, &error))
        return true;
    m_error = error;
    return false;
}

// Many rows go in faster without the secondary indexes; they are built once at the end.
QStringList Generator::DropIndexes(const QString& table)
{
    QStringList statements;
    QStringList names;
    // Triggers are left alone. Only the indexes are dropped, and their CREATE statements are
    // returned for RestoreIndexes.
    for (const TSchemaObject& object : TableIndexesAndTriggers(m_db.sql(), table)) {
        if (!object.isIndex)
            continue;
        names.append(object.name);
        statements.append(object.createSql);
    }
    for (const QString& name : names)
        Exec(QStringLiteral("DROP INDEX ") + QuoteIdentifier(name));
    return statements;
}

bool Generator::RestoreIndexes(const QStringList& statements)
{
    for (const QString& sql : statements)
        if (!Exec(sql))
            return false;
    return true;
}

// The dropped indexes are part of the transaction: a rollback brings them back too.
bool Generator::Finish(bool ok, const QStringList& indexes)
{
    // The commit is tried only when the step and the index rebuild both succeeded; otherwise
    // m_error keeps the message of the step that failed.
    ok = ok && RestoreIndexes(indexes);
    if (ok && m_db.Commit())
        return true;
    if (ok)
        m_error = QStringLiteral("the commit failed");
    // Rolls back on every failure, including a failed commit.
    m_db.Rollback();
    return false;
}

bool Generator::Contacts()
{
    if (!m_db.Transaction()) {
        m_error = QStringLiteral("the database is busy");
        return false;
    }
    const QStringList indexes = DropIndexes(QStringLiteral("Adressen"));
    // Starts with the table's own first column, whatever it is named, which receives the
    // identifier.
    QStringList columns = TableColumns(m_db, QStringLiteral("Adressen")).mid(0, 1);
    columns += ColumnList("Name,GivenName,COMPANY,Title,ComName,Address,Zip,Place,Country,Telephone private,"
                          "Telephone Office,fax,Gsm,Emailaddress,Website,vatNumber,AccountNr,Language,Birthday,"
                          "CreatingDate,C_CHANGED,C_P_SPRICE,C_P_NAME,LISTS,INLIST,ICON");
    Inserter insert(m_db, QStringLiteral("Adressen"), columns, &m_error);
    if (!insert.IsReady())
        return Finish(false, indexes);
    static const QStringList privateDomains = Words("telenet.be,skynet.be,proximus.be,gmail.com,hotmail.com,outlook.be,scarlet.be");
    bool ok = true;
    // Identifiers run from 2 to contacts, so contacts - 1 rows are inserted; the single row
    // CheckEmpty lets through is not touched.
    for (int id = 2; ok && id <= m_size.contacts; ++id) {
        const double r = Real(0, 1);
        // About half Dutch, 35% French and 15% German.
        const Language language = r < 0.5 ? Dutch : r < 0.85 ? French : German;
        const NameSet& names = Names(language);
        const bool woman = Chance(0.5);
        const QString given = Pick(woman ? names.women : names.men);
        const QString surname = Pick(names.surnames);
        const Place& place = Pick(m_places[language]);
        // The first contacts are the businesses that supply the products.
        const bool company = id <= m_size.suppliers + 1 || Chance(0.6);
        // The company form is filled in with the place name 30% of the time, and with the surname
        // otherwise.
        const QString companyName = company ? Pick(names.companyForms).arg(Chance(0.3) ? place.name : surname) : QString();
        const QString person = QString(surname + QLatin1Char(' ') + given).trimmed();
        const QString comName = (company ? companyName + QLatin1Char(' ') + person : person).left(99);
        // Supplier names are stored in identifier order, so the supplier with identifier n sits at
        // index n - 2.
        if (id <= m_size.suppliers + 1)
            m_supplierNames.append(comName);
        const QString domain = company ? AsciiSlug(companyName) + QStringLiteral(".be") : Pick(privateDomains);
        // The order of the Set calls must match the column list above, one call per column; i
        // counts the positions.
        int i = 0;
        insert.Set(i++, id);
        insert.Set(i++, surname);
        insert.Set(i++, given);
        insert.Set(i++, company ? companyName : QString());
        insert.Set(i++, woman ? names.women_title : names.men_title);
        insert.Set(i++, comName);
        insert.Set(i++, QStringLiteral("%1 %2").arg(Pick(names.streets)).arg(Int(1, 250)));
        insert.Set(i++, place.code);
        insert.Set(i++, place.name);
        insert.Set(i++, names.country);
        insert.Set(i++, Chance(0.6) ? Phone(place.code) : QString());
        insert.Set(i++, company ? Phone(place.code) : QString());
        insert.Set(i++, company && Chance(0.3) ? Phone(place.code) : QString());
        insert.Set(i++, Chance(0.8) ? Mobile() : QString());
        insert.Set(i++, AsciiSlug(given) + QLatin1Char('.') + AsciiSlug(surname) + QLatin1Char('@') + domain);
        insert.Set(i++, company ? QStringLiteral("www.") + domain : QString());
        insert.Set(i++, company ? VatNumber() : QString());
        insert.Set(i++, Chance(0.7) ? Iban() : QString());
        insert.Set(i++, names.languageCode);
        // Days stop at 28, so every month gives a valid date.
        insert.Set(i++, company ? QString() : QDate(Int(1940, 2005), Int(1, 12), Int(1, 28)).toString(Qt::ISODate));
        insert.Set(i++, Date(0, 3650));
        insert.Set(i++, 0);
        insert.Set(i++, company && Chance(0.2) ? QStringLiteral("P_SPRICE") : QString());
        insert.Set(i++, QString());
        insert.Set(i++, QStringLiteral("0"));
        insert.Set(i++, 0);
        insert.Set(i++, 0);
        ok = insert.Step();
    }
    return Finish(ok, indexes);
}

bool Generator::Products(const QString& folder)
{
    struct Category
    {
        const char* name;
        const char* code;
        double vat;
        double low, high;
    };
    // Each category carries its VAT rate and the lowest and highest purchase price of its
    // articles.
    static const Category categories[] = {
        {"Kantoor", "KAN", 21, 0.5, 60},      {"Elektro", "ELE", 21, 2, 120},  {"Gereedschap", "GER", 21, 3, 350},
        {"Tuin", "TUI", 21, 4, 400},          {"Sanitair", "SAN", 21, 2, 450}, {"Voeding", "VOE", 6, 0.8, 25},
        {"Informatica", "INF", 21, 5, 300},   {"Diensten", "DIE", 21, 25, 900}, {"Drukwerk", "DRU", 21, 15, 700},
        {"Boeken", "BOE", 6, 10, 80},
    };
    // Every article sits in the group it belongs to, with variants that fit it.
    struct Article
    {
        const char* category;
        const char* group;
        const char* name;
        const char* variants;
        const char* unit;
    };
    static const Article articles[] = {
        {"Kantoor", "Papier", "Kopieerpapier A4 80 g", "pak van 500,doos van 5 pakken", "pak"},
        {"Kantoor", "Papier", "Enveloppen C5", "wit,met venster,pak van 50", "pak"},
        {"Kantoor", "Papier", "Notitieblok A5", "gelijnd,geruit,blanco", "stuk"},
        {"Kantoor", "Schrijfgerei", "Balpen", "blauw,zwart,rood,doos van 10", "stuk"},
        {"Kantoor", "Schrijfgerei", "Markeerstift", "geel,groen,roze,set van 4", "stuk"},
        {"Kantoor", "Schrijfgerei", "Potlood", "HB,2B,doos van 12", "stuk"},
        {"Kantoor", "Archivering", "Ordner 80 mm", "blauw,zwart,grijs", "stuk"},
        {"Kantoor", "Archivering", "Hangmap", "A4,folio,doos van 25", "stuk"},
        {"Kantoor", "Archivering", "Archiefdoos", "A4,folio", "stuk"},
        {"Kantoor", "Bureaubenodigdheden", "Nietmachine", "zwart,grijs", "stuk"},
        {"Kantoor", "Bureaubenodigdheden", "Perforator", "2-gaats,4-gaats", "stuk"},
        {"Kantoor", "Bureaubenodigdheden", "Plakband", "19 mm,25 mm", "rol"},
        {"Elektro", "Kabels", "Verlengkabel", "3 m,5 m,10 m,25 m", "stuk"},
        {"Elektro", "Kabels", "Installatiekabel", "rol van 50 m,rol van 100 m", "rol"},
        {"Elektro", "Verlichting", "LED-lamp E27", "2700 K,4000 K,dimbaar", "stuk"},
        {"Elektro", "Verlichting", "LED-spot GU10", "2700 K,4000 K", "stuk"},
        {"Elektro", "Verlichting", "Buitenlamp", "zwart,antraciet,IP44", "stuk"},
        {"Elektro", "Schakelmateriaal", "Stopcontact", "wit,zwart,met randaarde", "stuk"},
        {"Elektro", "Schakelmateriaal", "Schakelaar", "enkelpolig,wissel,wit", "stuk"},
        {"Elektro", "Schakelmateriaal", "Bewegingsmelder", "wit,IP44", "stuk"},
        {"Elektro", "Beveiliging", "Zekering", "16 A,20 A,32 A", "stuk"},
        {"Elektro", "Beveiliging", "Verliesstroomschakelaar", "30 mA,300 mA", "stuk"},
        {"Gereedschap", "Handgereedschap", "Schroevendraaier", "PH2,PZ1,plat 5 mm,set van 6", "stuk"},
        {"Gereedschap", "Handgereedschap", "Hamer", "300 g,500 g", "stuk"},
        {"Gereedschap", "Handgereedschap", "Combinatietang", "180 mm,200 mm", "stuk"},
        {"Gereedschap", "Handgereedschap", "Beitel", "10 mm,20 mm,set van 4", "stuk"},
        {"Gereedschap", "Elektrisch", "Boormachine", "18 V,750 W", "stuk"},
        {"Gereedschap", "Elektrisch", "Slijpmachine", "125 mm,230 mm", "stuk"},
        {"Gereedschap", "Elektrisch", "Schroefmachine", "12 V,18 V", "stuk"},
        {"Gereedschap", "Meten", "Rolmaat", "3 m,5 m,8 m", "stuk"},
        {"Gereedschap", "Meten", "Waterpas", "60 cm,100 cm", "stuk"},
        {"Gereedschap", "Meten", "Laserafstandsmeter", "30 m,50 m", "stuk"},
        {"Tuin", "Tuingereedschap", "Snoeischaar", "klein,groot", "stuk"},
        {"Tuin", "Tuingereedschap", "Hark", "hout,aluminium", "stuk"},
        {"Tuin", "Tuingereedschap", "Kruiwagen", "85 l,100 l", "stuk"},
        {"Tuin", "Tuingereedschap", "Bladblazer", "accu,elektrisch", "stuk"},
        {"Tuin", "Bewatering", "Tuinslang", "15 m,25 m,50 m", "stuk"},
        {"Tuin", "Bewatering", "Sproeier", "rond,zwenkend", "stuk"},
        {"Tuin", "Bewatering", "Regenton", "200 l,300 l", "stuk"},
        {"Tuin", "Meubilair", "Tuinstoel", "hout,aluminium,antraciet", "stuk"},
        {"Tuin", "Meubilair", "Parasol", "200 cm,300 cm,grijs", "stuk"},
        {"Tuin", "Meubilair", "Tuintafel", "hout,aluminium", "stuk"},
        {"Sanitair", "Kranen", "Mengkraan", "chroom,zwart", "stuk"},
        {"Sanitair", "Kranen", "Douchekop", "chroom,wit", "stuk"},
        {"Sanitair", "Kranen", "Thermostaatkraan", "chroom,zwart", "stuk"},
        {"Sanitair", "Leidingen", "Koperen buis", "15 mm,22 mm", "m"},
        {"Sanitair", "Leidingen", "Afvoerbuis", "32 mm,40 mm,50 mm", "m"},
        {"Sanitair", "Leidingen", "Knelkoppeling", "15 mm,22 mm", "stuk"},
        {"Sanitair", "Toebehoren", "Sifon", "32 mm,40 mm", "stuk"},
        {"Sanitair", "Toebehoren", "Wastafel", "wit,60 cm", "stuk"},
        {"Sanitair", "Toebehoren", "Spiegelkast", "60 cm,80 cm", "stuk"},
        {"Voeding", "Koffie en thee", "Koffiebonen", "250 g,500 g,1 kg", "pak"},
        {"Voeding", "Koffie en thee", "Gemalen koffie", "250 g,500 g", "pak"},
        {"Voeding", "Koffie en thee", "Thee", "doos van 20,doos van 50", "doos"},
        {"Voeding", "Dranken", "Mineraalwater", "50 cl,1 l,bak van 6", "fles"},
        {"Voeding", "Dranken", "Bruiswater", "50 cl,1 l,bak van 6", "fles"},
        {"Voeding", "Dranken", "Sinaasappelsap", "33 cl,1 l", "fles"},
        {"Voeding", "Dranken", "Melk", "50 cl,1 l", "fles"},
        {"Voeding", "Snoep", "Chocolade", "puur,melk,wit", "reep"},
        {"Voeding", "Snoep", "Koekjes", "200 g,doos van 20", "pak"},
        {"Voeding", "Snoep", "Pralines", "250 g,500 g", "doos"},
        {"Informatica", "Randapparatuur", "Muis", "draadloos,USB", "stuk"},
        {"Informatica", "Randapparatuur", "Toetsenbord", "AZERTY,QWERTY,draadloos", "stuk"},
        {"Informatica", "Randapparatuur", "Webcam", "HD,Full HD", "stuk"},
        {"Informatica", "Randapparatuur", "Headset", "USB,draadloos", "stuk"},
        {"Informatica", "Opslag", "USB-stick", "32 GB,64 GB,128 GB", "stuk"},
        {"Informatica", "Opslag", "Externe schijf", "1 TB,2 TB,4 TB", "stuk"},
        {"Informatica", "Netwerk", "Netwerkkabel", "Cat6 2 m,Cat6 5 m,Cat6 10 m", "stuk"},
        {"Informatica", "Netwerk", "Switch", "5 poorten,8 poorten,16 poorten", "stuk"},
        {"Informatica", "Printerbenodigdheden", "Printerinkt", "zwart,kleur", "stuk"},
        {"Informatica", "Printerbenodigdheden", "Toner", "zwart,cyaan,magenta,geel", "stuk"},
        {"Diensten", "Arbeid", "Werkuur technicus", "dag,avond,weekend", "uur"},
        {"Diensten", "Arbeid", "Installatie", "standaard,uitgebreid", "uur"},
        {"Diensten", "Verplaatsing", "Verplaatsingskosten", "tot 20 km,tot 50 km,meer dan 50 km", "stuk"},
        {"Diensten", "Onderhoud", "Onderhoudscontract", "per maand,per jaar", "stuk"},
        {"Diensten", "Onderhoud", "Onderhoudsbeurt", "klein,groot", "stuk"},
        {"Diensten", "Advies en opleiding", "Advies", "per uur,halve dag", "stuk"},
        {"Diensten", "Advies en opleiding", "Opleiding", "halve dag,volledige dag", "stuk"},
        {"Drukwerk", "Kantoordrukwerk", "Visitekaartjes", "100 stuks,250 stuks,500 stuks", "pak"},
        {"Drukwerk", "Kantoordrukwerk", "Briefpapier", "500 stuks,1000 stuks", "pak"},
        {"Drukwerk", "Promotie", "Flyers A5", "250 stuks,500 stuks,1000 stuks", "pak"},
        {"Drukwerk", "Promotie", "Affiches A2", "10 stuks,50 stuks", "pak"},
        {"Drukwerk", "Promotie", "Stickers", "100 stuks,500 stuks", "pak"},
        {"Drukwerk", "Verpakking", "Kartonnen doos", "klein,groot,pak van 25", "stuk"},
        {"Boeken", "Vakliteratuur", "Handboek boekhouding", "editie 2024,editie 2025", "stuk"},
        {"Boeken", "Vakliteratuur", "Fiscaal zakboekje", "editie 2024,editie 2025", "stuk"},
        {"Boeken", "Vakliteratuur", "Woordenboek Nederlands-Frans", "paperback,gebonden", "stuk"},
        {"Boeken", "Jeugd", "Prentenboek", "paperback,gebonden", "stuk"},
        {"Boeken", "Jeugd", "Voorleesboek", "paperback,gebonden", "stuk"},
        {"Boeken", "Koken", "Kookboek", "paperback,gebonden", "stuk"},
        {"Boeken", "Reizen", "Reisgids België", "editie 2024,editie 2025", "stuk"},
        {"Boeken", "Reizen", "Wegenatlas Benelux", "editie 2024,editie 2025", "stuk"},
    };
    if (!m_db.Transaction()) {
        m_error = QStringLiteral("the database is busy");
        return false;
    }
    const QStringList indexes = DropIndexes(QStringLiteral("Products"));
    // The empty first product of a new administration makes way for the catalogue.
    if (!Exec(QStringLiteral("DELETE FROM Products")))
        return Finish(false, indexes);
    QStringList columns = TableColumns(m_db, QStringLiteral("Products")).mid(0, 1);
    columns += ColumnList("P_CODE,P_NAME,P_CATEGORY,P_GROUPBY,P_EAN,P_UNIT,P_CURRENCY,P_PRICE,P_PRICEE,P_SPRICE,"
                          "P_SPRICEE,P_VAT,P_DISCOUNT,P_NODISCOUNT,P_AMOUNT,P_Quantity,P_Minimum,P_SUPNR,P_SUPPLIER,"
                          "P_CREATINGDATE,LISTS,INLIST,ICON");
    Inserter insert(m_db, QStringLiteral("Products"), columns, &m_error);
    if (!insert.IsReady())
        return Finish(false, indexes);
    // Indexed like categories; every category has articles in the table, so Pick never gets an
    // empty list.
    QList<QList<const Article*>> articlesOf;
    for (const Category& c : categories) {
        QList<const Article*> fitting;
        for (const Article& a : articles) {
            if (qstrcmp(a.category, c.name) == 0)
                fitting.append(&a);
        }
        articlesOf.append(fitting);
    }
    QStringList usedCategories;
    QStringList usedGroups;
    bool ok = true;
    for (int id = 1; ok && id <= m_size.products; ++id) {
        const int category = Int(0, int(std::size(categories)) - 1);
        const Category& c = categories[category];
        const Article& article = *Pick(articlesOf.at(category));
        const QString name = QString::fromUtf8(article.name) + QLatin1Char(' ') + Pick(Words(article.variants));
        const QString group = QString::fromUtf8(article.group);
        // Cheap articles are far more common than dear ones.
        const double price = std::round(std::exp(Real(std::log(c.low), std::log(c.high))) * 100) / 100;
        // The selling price is 25% to 90% above the purchase price.
        const double selling = std::round(price * Real(1.25, 1.9) * 100) / 100;
        // One of the supplier contacts; its name is looked up at supplier - 2 in m_supplierNames.
        const int supplier = Int(2, m_size.suppliers + 1);
        if (!usedCategories.contains(QString::fromUtf8(c.name)))
            usedCategories.append(QString::fromUtf8(c.name));
        if (!usedGroups.contains(group))
            usedGroups.append(group);
        int i = 0;
        insert.Set(i++, id);
        // For example, "KAN-00042" for product 42 in Kantoor.
        insert.Set(i++, QStringLiteral("%1-%2").arg(QString::fromLatin1(c.code)).arg(id, 5, 10, QLatin1Char('0')));
        insert.Set(i++, name);
        insert.Set(i++, QString::fromUtf8(c.name));
        insert.Set(i++, group);
        insert.Set(i++, Ean());
        insert.Set(i++, QString::fromUtf8(article.unit));
        insert.Set(i++, QStringLiteral("EUR"));
        // The price and its euro twin hold the same value, since every product is in EUR; the same
        // holds for the selling price.
        insert.Set(i++, price);
        insert.Set(i++, price);
        insert.Set(i++, selling);
        insert.Set(i++, selling);
        insert.Set(i++, c.vat);
        insert.Set(i++, Chance(0.1) ? 5.0 : 0.0);
        insert.Set(i++, 0);
        insert.Set(i++, 1.0);
        insert.Set(i++, double(Int(0, 500)));
        insert.Set(i++, double(Int(5, 20)));
        insert.Set(i++, supplier);
        insert.Set(i++, m_supplierNames.value(supplier - 2));
        insert.Set(i++, Date(0, 2000));
        insert.Set(i++, QStringLiteral("0"));
        insert.Set(i++, 0);
        insert.Set(i++, 0);
        ok = insert.Step();
        // Product identifier n sits at index n - 1, which Documents relies on when it looks up a
        // line's product.
        m_products.append({name, selling, c.vat});
    }
    if (!Finish(ok, indexes))
        return false;
    // Written only after the commit, listing each category and group used, in the order first met.
    SaveTextLines(folder + QStringLiteral("P_CATEGORY.fld"), usedCategories);
    SaveTextLines(folder + QStringLiteral("P_GROUPBY.fld"), usedGroups);
    return true;
}

bool Generator::Documents(const QString& folder)
{
    // The stored totals are the document engine's own for these lines, so a sample document
    // opens without any difference between its lines and its header.
    const QString dataFolder = DataFolderOf(m_db);
    // Currencies are set to EUR to match the products, and VAT-inclusive pricing follows the
    // administration's own setting.
    FactuurSetup setup = ReadFactuurSetup(dataFolder + QStringLiteral("ovra.ini"), dataFolder);
    setup.mainCurrency = QStringLiteral("EUR");
    setup.alternativeCurrency = QStringLiteral("EUR");
    setup.vatInclusive = EvalBool(ReadSetting(folder + QStringLiteral("admin.ini"), QStringLiteral("VATINC")));
    QStringList notices;
    // The engine's notices are collected here and never shown.
    TFactuur engine(nullptr, setup, [&notices](const QString& text) { notices.append(text); });

    if (!m_db.Transaction()) {
        m_error = QStringLiteral("the database is busy");
        return false;
    }
    QStringList indexes = DropIndexes(QStringLiteral("factuur"));
    indexes += DropIndexes(QStringLiteral("faclijn"));
    Inserter header(m_db, QStringLiteral("factuur"),
                    ColumnList("F_ID,F_FACNR,F_FACDATE,F_EXPDATE,F_CID,F_CURRENCY,F_NOTES,F_PAYED,F_LOCKED,F_DISCOUNT,"
                               "F_TOTVAL,F_TOTEURO,F_TYPE,F_HERCOUNT,F_VNR,F_FREE,F_VATCOEF,F_PREPAYED,F_OGM"),
                    &m_error);
    Inserter line(m_db, QStringLiteral("faclijn"),
                  ColumnList("FL_ID,FL_FNR,FL_AMOUNT,FL_PRODUCT,FL_PRICE,FL_EURO,FL_VAT,FL_Discount,FL_PID,FL_IVK,"
                             "FL_Afkoef,FL_Afsoort"),
                  &m_error);
    if (!header.IsReady() || !line.IsReady())
        return Finish(false, indexes);
    QHash<int, int> counters;
    // At most three years, or 30 days per document when that is shorter; 5 documents span 150
    // days.
    const int span = std::min(3 * 365, m_size.documents * 30);
    const QDate first = m_today.addDays(-span);
    int lineCount = 0;
    int lineId = 0;
    bool ok = true;
    QList<LineRow> rows;
    for (int id = 1; ok && id <= m_size.documents; ++id) {
        const double r = Real(0, 1);
        const int type = r < 0.8 ? DT_SALESINVOICE : r < 0.9 ? DT_QUOTATION : r < 0.95 ? DT_CREDITNOTE : DT_PURCHASEINVOICE;
        // Dates are spread evenly and the last document falls on today. The product id × span is
        // computed in 64 bits because it can pass the int range.
        const QDate date = first.addDays(qint64(id) * span / m_size.documents);
        DocumentHeader doc;
        doc.F_ID = id;
        doc.F_TYPE = type;
        doc.F_FACDATE = date;
        doc.F_EXPDATE = date.addMonths(1);
        doc.F_CURRENCY = QStringLiteral("EUR");
        // Numbered types count up per type across all years; other types get "AK" and the
        // six-digit identifier.
        if (IsNumberedDocumentType(type))
            doc.F_FACNR = DocumentNumberText(QString(), type, ++counters[type], date.year());
        else
            doc.F_FACNR = QStringLiteral("AK%1").arg(id, 6, 10, QLatin1Char('0'));
        // Spread the lines so that the total is exact.
        const int remainingDocs = m_size.documents - id + 1;
        const int remaining = m_size.lines - lineCount;
        const int average = remaining / remainingDocs;
        // The last document takes whatever remains. Any other document takes between 1 and
        // remaining - (remainingDocs - 1), so each later document keeps at least one line.
        // Example: 60 lines over 15 documents gives an average of 4, so the first takes 1 to 7.
        // Because lines is at least documents, the average is never below 1.
        const int count = id == m_size.documents ? remaining
                                                 : qBound(1, Int(1, 2 * average - 1), remaining - (remainingDocs - 1));
        lineCount += count;
        doc.F_DISCOUNT = Chance(0.1) ? 5.0 : 0.0;
        rows.clear();
        for (int n = 0; n < count; ++n) {
            const int pid = Int(1, m_size.products);
            const Product& p = m_products.at(pid - 1);
            LineRow row;
            row.FL_FNR = id;
            // One line in ten has a fractional amount; the rest have whole amounts from 1 to 10.
            row.FL_AMOUNT = Chance(0.1) ? std::round(Real(0.5, 20) * 100) / 100 : double(Int(1, 10));
            row.FL_PRODUCT = p.name;
            // A VAT-inclusive administration keeps prices with VAT in the lines.
            const double price = setup.vatInclusive ? std::round(p.price * (1 + p.vat / 100) * 100) / 100 : p.price;
            row.FL_PRICE = price;
            row.FL_EURO = price;
            row.FL_VAT = p.vat;
            row.FL_Discount = Chance(0.15) ? 10.0 : 0.0;
            row.FL_PID = pid;
            row.FL_IVK = 0.0;
            // Only purchase invoices carry these values.
            row.FL_Afkoef = type == DT_PURCHASEINVOICE ? 1.0 : 0.0;
            row.FL_Afsoort = type == DT_PURCHASEINVOICE ? Int(1, 3) : 0;
            rows.append(row);
        }
        // Any contact may be the customer, suppliers included.
        doc.F_CID = Int(2, m_size.contacts);
        doc.F_NOTES = Chance(0.2) ? QStringLiteral("Levering op afspraak") : QString();
        // Documents older than 45 days are paid, and younger ones 30% of the time; those older
        // than 30 days are locked.
        doc.F_PAYED = date.daysTo(m_today) > 45 || Chance(0.3);
        doc.F_LOCKED = date.daysTo(m_today) > 30;
        // The rows written are the engine's save.rows, not the generated rows, so the stored lines
        // and totals match what the engine computes when it opens the document.
        engine.LoadLines(doc, rows);
        const DocumentSave save = engine.PrepareSave();
        for (const LineRow& stored : save.rows) {
            int i = 0;
            // Line identifiers run on across all documents.
            line.Set(i++, ++lineId);
            line.Set(i++, id);
            // An empty optional binds NULL. Both lambdas advance i, so the column positions stay
            // aligned.
            auto real = [&line, &i](const std::optional<double>& x) {
                if (x)
                    line.Set(i++, *x);
                else
                    line.SetNull(i++);
            };
            auto whole = [&line, &i](const std::optional<int>& x) {
                if (x)
                    line.Set(i++, *x);
                else
                    line.SetNull(i++);
            };
            real(stored.FL_AMOUNT);
            line.Set(i++, stored.FL_PRODUCT.value_or(QString()));
            real(stored.FL_PRICE);
            real(stored.FL_EURO);
            real(stored.FL_VAT);
            real(stored.FL_Discount);
            whole(stored.FL_PID);
            real(stored.FL_IVK);
            real(stored.FL_Afkoef);
            whole(stored.FL_Afsoort);
            // Once a step fails, no further rows are inserted for this document, and the loop
            // ends.
            ok = ok && line.Step();
        }
        int i = 0;
        header.Set(i++, id);
        header.Set(i++, doc.F_FACNR);
        header.Set(i++, date.toString(Qt::ISODate));
        header.Set(i++, doc.F_EXPDATE.toString(Qt::ISODate));
        header.Set(i++, doc.F_CID);
        header.Set(i++, doc.F_CURRENCY);
        header.Set(i++, doc.F_NOTES);
        header.Set(i++, doc.F_PAYED ? 1 : 0);
        header.Set(i++, doc.F_LOCKED ? 1 : 0);
        header.Set(i++, doc.F_DISCOUNT);
        header.Set(i++, save.F_TOTVAL);
        header.Set(i++, save.F_TOTEURO);
        header.Set(i++, type);
        header.Set(i++, 0);
        header.Set(i++, 0);
        header.Set(i++, QString());
        header.Set(i++, save.F_VATCOEF);
        header.SetNull(i++);
        // Only document types that carry a structured payment reference get one, derived from the
        // document number.
        header.Set(i++, HasStructuredReference(type) ? StructuredReference(doc.F_FACNR) : QString());
        ok = ok && header.Step();
    }
    if (!Finish(ok, indexes))
        return false;
    // Copied only after the commit. The line count becomes the number of rows actually written,
    // which may differ from the requested count.
    m_lastNumbers = counters;
    m_size.lines = lineId;
    return true;
}

bool Generator::Run(const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    if (!CheckEmpty())
        return false;
    if (!LoadPlaces()) {
        m_error = QStringLiteral("the postcode table is empty");
        return false;
    }
    struct Step
    {
        const char* what;
        std::function<bool()> run;
    };
    // The order matters, because each step uses what the one before it produced.
    const Step steps[] = {
        {"contacts", [this] { return Contacts(); }},
        {"products", [&] { return Products(folder); }},
        {"documents and lines", [&] { return Documents(folder); }},
    };
    for (const Step& step : steps) {
        QElapsedTimer stepTimer;
        stepTimer.start();
        if (!step.run()) {
            // The failing step's name is put in front of its error message.
            m_error = QStringLiteral("%1: %2").arg(QString::fromLatin1(step.what), m_error);
            return false;
        }
        if (m_report)
            m_report(QString::fromLatin1(step.what), stepTimer.elapsed());
    }
    const QString ini = folder + QStringLiteral("admin.ini");
    // These are the highest identifiers each table received: contacts and products end at their
    // counts, and documents and lines at the last identifier written.
    WriteSetting(ini, QStringLiteral("AdressenID"), QString::number(m_size.contacts));
    WriteSetting(ini, QStringLiteral("ProductsID"), QString::number(m_size.products));
    WriteSetting(ini, QStringLiteral("factuurID"), QString::number(m_size.documents));
    WriteSetting(ini, QStringLiteral("faclijnID"), QString::number(m_size.lines));
    // One LASTNR entry per document type that was numbered, keyed by that type's letter.
    for (auto it = m_lastNumbers.cbegin(); it != m_lastNumbers.cend(); ++it)
        WriteSetting(ini, QStringLiteral("LASTNR") + DocumentTypeLetter(it.key()), QString::number(it.value()));
    OptimizeDatabase(m_db);
    if (m_report)
        m_report(QStringLiteral("total"), timer.elapsed());
    return true;
}

} // namespace

bool FillSampleData(TDatabase& db, const QString& administrationFolder, const SampleSize& size, QString* error,
                    const SampleStepReport& report)
{
    // A trailing slash is added, so file names can be appended directly.
    QString folder = administrationFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    Generator generator(db, size, report);
    if (generator.Run(folder))
        return true;
    // The error is optional; without it the failure is reported only through the return value.
    if (error)
        *error = generator.Error();
    return false;
}
