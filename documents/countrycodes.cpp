/*
 * Turns country names or codes typed on a contact card into two-letter codes, and answers EU
 * membership and VAT prefix for a code. The table's names and the input are folded the same way
 * (lower case, accents dropped, single blanks), so lookup is a plain hash match. The hash is built
 * from kCountries on first use and kept from then on.
 */
#include "documents/countrycodes.h"

#include <QHash>
#include <QStringList>

namespace {

struct Country
{
    const char* code;
    bool eu;
    // Already written folded, because lookups compare against Folded text.
    const char* names;  // Dutch, French, English, German and other usual forms, ',' between
};

// The member states and the countries Belgian businesses most often invoice outside it.
constexpr Country kCountries[] = {
    {"AT", true, "oostenrijk,autriche,austria,osterreich"},
    {"BE", true, "belgie,belgique,belgium,belgien"},
    {"BG", true, "bulgarije,bulgarie,bulgaria,bulgarien"},
    {"CY", true, "cyprus,chypre,zypern"},
    {"CZ", true, "tsjechie,tchequie,czechia,czech republic,tschechien"},
    {"DE", true, "duitsland,allemagne,germany,deutschland"},
    {"DK", true, "denemarken,danemark,denmark,danemark"},
    {"EE", true, "estland,estonie,estonia"},
    {"ES", true, "spanje,espagne,spain,spanien"},
    {"FI", true, "finland,finlande,finnland"},
    {"FR", true, "frankrijk,france,frankreich"},
    {"GR", true, "griekenland,grece,greece,griechenland"},
    {"HR", true, "kroatie,croatie,croatia,kroatien"},
    {"HU", true, "hongarije,hongrie,hungary,ungarn"},
    {"IE", true, "ierland,irlande,ireland,irland"},
    {"IT", true, "italie,italy,italien"},
    {"LT", true, "litouwen,lituanie,lithuania,litauen"},
    {"LU", true, "luxemburg,luxembourg"},
    {"LV", true, "letland,lettonie,latvia,lettland"},
    {"MT", true, "malta,malte"},
    {"NL", true, "nederland,pays-bas,netherlands,the netherlands,niederlande,holland"},
    {"PL", true, "polen,pologne,poland"},
    {"PT", true, "portugal"},
    {"RO", true, "roemenie,roumanie,romania,rumanien"},
    {"SE", true, "zweden,suede,sweden,schweden"},
    {"SI", true, "slovenie,slovenia,slowenien"},
    {"SK", true, "slowakije,slovaquie,slovakia,slowakei"},
    {"GB", false, "verenigd koninkrijk,royaume-uni,united kingdom,vereinigtes konigreich,engeland,angleterre,england,uk"},
    {"CH", false, "zwitserland,suisse,switzerland,schweiz"},
    {"NO", false, "noorwegen,norvege,norway,norwegen"},
    {"IS", false, "ijsland,islande,iceland,island"},
    {"US", false, "verenigde staten,etats-unis,united states,vereinigte staaten,usa"},
    {"CA", false, "canada,kanada"},
    {"CN", false, "china,chine"},
    {"JP", false, "japan,japon"},
    {"AU", false, "australie,australia,australien"},
    {"TR", false, "turkije,turquie,turkey,turkei"},
    {"MA", false, "marokko,maroc,morocco"},
};

// Lower case without accents and with single blanks: "België " -> "belgie".
QString Folded(const QString& text)
{
    // Form D splits an accented letter into its base and a non-spacing mark, and the loop drops
    // the mark: "Österreich" becomes "osterreich".
    QString decomposed = text.simplified().toLower().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (QChar c : std::as_const(decomposed))
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    return folded;
}

const QHash<QString, QString>& NameTable()
{
    // Built once, on the first call; C++ initialises a local static only once, even across
    // threads.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> names;
        for (const Country& c : kCountries) {
            const QString code = QString::fromLatin1(c.code);
            // Each code is also its own key in lower case, so "be" and "BE" both give "BE". A name
            // listed twice for one country just overwrites itself.
            names.insert(code.toLower(), code);
            for (const QString& name : QString::fromLatin1(c.names).split(QLatin1Char(',')))
                names.insert(name, code);
        }
        // Greek VAT numbers carry "EL", so that text also gives Greece.
        names.insert(QStringLiteral("el"), QStringLiteral("GR"));
        return names;
    }();
    return table;
}

} // namespace

QString CountryCode(const QString& countryText)
{
    const QString folded = Folded(countryText);
    if (folded.isEmpty())
        return {};
    const QString code = NameTable().value(folded);
    if (!code.isEmpty())
        return code;
    // Any other two letters are taken as the code the user meant.
    if (folded.size() == 2 && folded.at(0).isLetter() && folded.at(1).isLetter() && folded.at(0).unicode() < 128
        && folded.at(1).unicode() < 128)
        return folded.toUpper();
    return {};
}

bool IsEuCountry(const QString& code)
{
    // The match is case-sensitive and limited to the table: "GB", "be" or any code outside it
    // gives false.
    for (const Country& c : kCountries)
        if (code == QLatin1String(c.code))
            return c.eu;
    return false;
}

QString VatPrefix(const QString& code)
{
    return code == QLatin1String("GR") ? QStringLiteral("EL") : code;
}
