/*
 * Describes every key of two line-based settings files, one table for the ovra file and one for
 * the admin file, each key with a kind, a fallback and a flag rule, and converts between stored
 * text and typed QVariant values. TSettingsLines keeps a file's lines in memory. ReadSettingValues
 * turns those lines into a key-to-value map, and PutSettingValues writes a map back as lines.
 * TSettingsFiles loads both files and keeps their maps, remembering the mail password separately.
 * On save it rereads both files from disk and applies the maps to them. The remaining helpers
 * decide what the dialog shows for the currency, the language, the proxy and the company logo.
 */
#include "shell/settingskeys.h"

#include "foundation/numbers.h"
#include "foundation/settingsline.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "mailing/mailsettings.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>

namespace {

// Colours are stored as integers from 0 to 16777215, the range ReadSettingValue accepts, and this
// value is the top of that range.
constexpr int kWhite = 16777215;
constexpr int kPaleYellow = 14286847;
// The calendar draws its texts in dark teal while the keys are absent; showing black there
// would change the calendar at the first OK.
constexpr int kCalendarText = 6443264;

// The rule passed here never affects a Text key, because ReadSettingValue consults the rule only
// for flag kinds.
SettingKey Text(const char* key, const QString& fallback = {})
{
    return {QString::fromLatin1(key), SettingKind::Text, fallback, FlagRule::OnlyTrue};
}

SettingKey Integer(const char* key, int fallback)
{
    return {QString::fromLatin1(key), SettingKind::Integer, fallback, FlagRule::OnlyTrue};
}

SettingKey Colour(const char* key, int fallback)
{
    return {QString::fromLatin1(key), SettingKind::Colour, fallback, FlagRule::OnlyTrue};
}

// A flag read as its user reads it: UnlessFalse is ReadSettingBool's rule.
SettingKey Flag(const char* key, FlagRule rule)
{
    // The fallback equals what ReadSettingValue yields for an absent key: true under UnlessFalse
    // because empty text is not "FALSE", and false under OnlyTrue.
    return {QString::fromLatin1(key), SettingKind::Flag, rule == FlagRule::UnlessFalse, rule};
}

// This key's value is read through ReadMailPassword and written through StoreMailPassword, never
// through the file lines.
const QString kMailPassword = QStringLiteral("MAILPWD");

} // namespace

const QList<SettingKey>& OvraSettingKeys()
{
    using enum FlagRule;
    // The list is built once, on the first call, so the pointers that FindSettingKey returns stay
    // valid for the rest of the program.
    static const QList<SettingKey> keys = {
        Flag("USEPROXY", OnlyTrue),
        Text("PROXY"),
        Text("COMPANYLOGO"),
        Flag("VERKEXCL", UnlessFalse),
        Flag("LOCKAFTERPRINT", UnlessFalse),
        // Stored "FALSE" means every product field on the document; the box shows that.
        {QStringLiteral("FASTINVOICE"), SettingKind::InvertedFlag, false, UnlessFalse},
        Flag("INVOICEGROUPBY", UnlessFalse),
        Flag("SCANNERMODE", UnlessFalse),
        Flag("GROEPIFSAME", UnlessFalse),
        Text("MUNT", QStringLiteral("BEF")),
        Text("ALTMUNT", QStringLiteral("EUR")),
        Integer("BETTERMMND", 1),
        Integer("BETTERMDAY", 0),
        Text("FAXPRINTER"),
        Flag("USEFAXPRINTER", OnlyTrue),
        Flag("BACKUPTEMPLATES", UnlessFalse),
        Text("BACKUPDIR"),
        Text("KALGELUID"),
        Flag("SHOWRINGS", UnlessFalse),
        Colour("COLOREVEN", kPaleYellow),
        Colour("COLORONEVEN", kWhite),
        Colour("COLORBACK", kWhite),
        Colour("CALTEXTCOLOR", kCalendarText),
        Colour("CALTOPTEXTCOLOR", kCalendarText),
        Colour("CALBACKCOLOR", kWhite),
        Colour("CALTOPBACKCOLOR", kWhite),
        Text("HOSTNAME"),
        Text("MAILUSERNAME"),
        Text("MAILPWD"),
        Text("MAILEMAIL"),
        {QStringLiteral("STBTW"), SettingKind::Number, 21.0, OnlyTrue},
        Flag("USEIVK", UnlessFalse),
        Text("LANGUAGE"),
        Flag("CALBOODSVENSTER", OnlyTrue),
        Flag("REMINDERON", UnlessFalse),
        Integer("TIMERINT", 2),
        Flag("REMINDERSOUNDON", UnlessFalse),
        Integer("MAILPORT", 587),
        Text("MAILSECURITY", QStringLiteral("STARTTLS")),
        Text("MAILCAFILE"),
        Text("FAXGATEWAY"),
        Text("EVENTSURL"),
        Text("RATESURL"),
        Text("TIMEREGCOMMAND"),
    };
    return keys;
}

const QList<SettingKey>& AdminSettingKeys()
{
    using enum FlagRule;
    static const QList<SettingKey> keys = {
        Text("LASTNRF"), Text("LASTNRO"), Text("LASTNRC"), Text("LASTNRB"), Text("LASTNRL"),
        Flag("LBWORD", UnlessFalse), Flag("LBWORDSAVE", OnlyTrue), Flag("LBTEL", UnlessFalse),
        Flag("LBKAL", UnlessFalse), Flag("LBFAX", UnlessFalse), Flag("LBEMAIL", UnlessFalse),
        Flag("LBRAP", UnlessFalse),
        Integer("NOCOPIESF", 1), Integer("NOCOPIESO", 1), Integer("NOCOPIESC", 1),
        Integer("NOCOPIESB", 1), Integer("NOCOPIESL", 1),
    };
    return keys;
}

// The match is case-insensitive, and the ovra table is searched first, so "munt" finds MUNT; the
// result is null if neither table has the key.
const SettingKey* FindSettingKey(const QString& key)
{
    for (const QList<SettingKey>* table : {&OvraSettingKeys(), &AdminSettingKeys()})
        for (const SettingKey& entry : *table)
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
                return &entry;
    return nullptr;
}

TSettingsLines::TSettingsLines(QString path)
    : m_path(std::move(path))
{
}

bool TSettingsLines::Load(QString* error)
{
    // On failure the lines are cleared, so a failed Load never leaves the previous file's content
    // in memory.
    if (LoadLinesForRewrite(m_path, &m_lines))
        return true;
    m_lines.clear();
    if (error)
        *error = FillPlaceholders(Translate(NL("Bestand <%s> ontbreekt of kan niet gelezen worden")), {m_path});
    return false;
}

// The first matching line wins; found is set to true even when that line's value is empty, which
// lets a present but empty key be told apart from an absent one.
QString TSettingsLines::Value(const QString& key, bool* found) const
{
    for (const QString& line : m_lines) {
        if (SettingLineHasKey(line, key)) {
            if (found)
                *found = true;
            return SettingLineValue(line, key);
        }
    }
    if (found)
        *found = false;
    return {};
}

void TSettingsLines::Set(const QString& key, const QString& value)
{
    // The written line is the key, one space, then the value, so Set("MUNT", "EUR") produces "MUNT
    // EUR".
    ReplaceOrAppendLine(&m_lines, [&key](const QString& line) { return SettingLineHasKey(line, key); },
                        key + QLatin1Char(' ') + SingleLine(value));
}

bool TSettingsLines::Save(QString* error) const
{
    if (SaveTextLines(m_path, m_lines))
        return true;
    if (error)
        *error = FillPlaceholders(Translate(NL("Bestand <%s> kan niet geschreven worden")), {m_path});
    return false;
}

QVariant ReadSettingValue(const TSettingsLines& file, const SettingKey& key)
{
    bool found = false;
    const QString text = key.key == kMailPassword ? ReadMailPassword(file.Path()) : file.Value(key.key, &found);
    // For the password only non-empty text counts as found; for other keys non-empty text also
    // counts, even if no line matched.
    found = found || !text.isEmpty();
    switch (key.kind) {
    case SettingKind::Text:
        // An absent Text key gives its fallback: a file without MUNT reads as "BEF", while "MUNT "
        // with an empty value reads as empty.
        return found ? QVariant(text) : key.fallback;
    case SettingKind::Integer:
        return IntOrDefault(text, key.fallback.toInt());
    case SettingKind::Colour: {
        bool ok = false;
        const qlonglong number = text.toLongLong(&ok);
        // Text that is not a number, or that lies outside 0..16777215, gives the fallback; for
        // example "16777216" on CALBACKCOLOR yields white.
        return ok && number >= 0 && number <= 0xFFFFFF ? int(number) : key.fallback.toInt();
    }
    case SettingKind::Number:
        return FloatOrDefault(text, key.fallback.toDouble());
    case SettingKind::Flag:
    case SettingKind::InvertedFlag: {
        // Under UnlessFalse only "FALSE" (any case) is false, so a missing key reads as true;
        // under OnlyTrue only "TRUE" is true.
        bool flag = key.rule == FlagRule::UnlessFalse
            ? text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0
            : text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        // For FASTINVOICE a stored "FALSE" reads as false and is then inverted to true.
        return key.kind == SettingKind::InvertedFlag ? !flag : flag;
    }
    }
    return {};
}

QString SettingText(const SettingKey& key, const QVariant& value)
{
    switch (key.kind) {
    case SettingKind::Flag:
        return BoolText(value.toBool());
    case SettingKind::InvertedFlag:
        // Inverting here undoes the inversion made on reading, so the stored text is what it was
        // before.
        return BoolText(!value.toBool());
    case SettingKind::Integer:
    case SettingKind::Colour:
        return QString::number(value.toInt());
    case SettingKind::Number:
        // Fifteen significant digits with the 'g' format write 21.0 as "21" and keep fractional
        // rates such as 5.5.
        return QString::number(value.toDouble(), 'g', 15);
    case SettingKind::Text:
        break;
    }
    return value.toString();
}

TSettingValues ReadSettingValues(const TSettingsLines& file, const QList<SettingKey>& keys)
{
    TSettingValues values;
    for (const SettingKey& key : keys)
        values.insert(key.key, ReadSettingValue(file, key));
    return values;
}

void PutSettingValues(TSettingsLines& file, const QList<SettingKey>& keys, const TSettingValues& values)
{
    for (const SettingKey& key : keys) {
        // Keys missing from the map are skipped, so their lines stay as the file has them.
        const auto value = values.constFind(key.key);
        if (value == values.constEnd())
            continue;
        // The password has its own store (TSettingsFiles::Save).
        if (key.key != kMailPassword)
            file.Set(key.key, SettingText(key, *value));
    }
}

QString AlternativeCurrencyFor(const QString& mainCurrency, const QString& chosenAlternative)
{
    const QString main = mainCurrency.trimmed();
    // QChar 0x20AC is the euro sign, so "EUR" in any case or "€" both keep the chosen alternative.
    const bool euro = main.compare(QLatin1String("EUR"), Qt::CaseInsensitive) == 0 || main == QString(QChar(0x20AC));
    // Any other main currency, such as "BEF", forces the alternative to "EUR".
    return euro ? chosenAlternative : QStringLiteral("EUR");
}

QString LanguageButtonOf(const QString& stored)
{
    const QString value = stored.trimmed().toUpper();
    if (value.isEmpty())
        return {};
    for (const char* button : {"F", "UK", "DE"})
        if (value == QLatin1String(button))
            return value;
    // Any other non-empty value, such as "fr", is shown under the NL button.
    return QStringLiteral("NL");
}

bool TSettingsFiles::Load(const QString& ovraIni, const QString& adminIni, QString* error)
{
    ovra = TSettingsLines(ovraIni);
    admin = TSettingsLines(adminIni);
    // If the ovra file fails, the && stops admin.Load from running, so admin keeps the empty lines
    // just constructed; the values are still read and fall back to each key's default.
    const bool ok = ovra.Load(error) && admin.Load(error);
    ovraValues = ReadSettingValues(ovra, OvraSettingKeys());
    adminValues = ReadSettingValues(admin, AdminSettingKeys());
    // This copy is compared at Save, so StoreMailPassword runs only when the password was edited.
    loadedMailPassword = ovraValues.value(kMailPassword).toString();
    return ok;
}

bool TSettingsFiles::Save(QString* error)
{
    // Both read before either is written, so an unreadable one stops the save before any write.
    TSettingsLines adminNow(admin.Path());
    TSettingsLines ovraNow(ovra.Path());
    if (!adminNow.Load(error) || !ovraNow.Load(error))
        return false;
    // Values are applied to the freshly read lines, so lines written to the files since Load, and
    // keys outside the tables, are kept.
    PutSettingValues(adminNow, AdminSettingKeys(), adminValues);
    PutSettingValues(ovraNow, OvraSettingKeys(), ovraValues);
    if (!adminNow.Save(error) || !ovraNow.Save(error))
        return false;
    const QString password = ovraValues.value(kMailPassword).toString();
    if (password != loadedMailPassword) {
        if (!StoreMailPassword(ovraNow.Path(), password)) {
            if (error)
                *error = FillPlaceholders(Translate(NL("Bestand <%s> kan niet geschreven worden")), {ovraNow.Path()});
            return false;
        }
        loadedMailPassword = password;
        // The file is reloaded so that ovra ends up holding the file as it stands after the
        // password store.
        ovraNow.Load();
    }
    // The members are replaced only after every step has succeeded, so a failed Save leaves the
    // lines from the last Load or Save.
    admin = adminNow;
    ovra = ovraNow;
    return true;
}

QString SystemProxy()
{
    // The system proxy is asked for a plain http URL, which only serves to obtain the proxy that
    // applies to web requests.
    const QList<QNetworkProxy> proxies =
        QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(QStringLiteral("http://example.com/"))));
    for (const QNetworkProxy& proxy : proxies) {
        // The first HTTP or SOCKS5 entry wins and is returned as "host:port"; other entry types
        // are skipped, and the result is empty if none is found.
        if (proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::Socks5Proxy)
            return proxy.hostName() + QLatin1Char(':') + QString::number(proxy.port());
    }
    return {};
}

ShownProxy ProxyToShow(const QString& stored, bool storedUse, const QString& systemProxy)
{
    // When a proxy is stored and the system reports one, the system proxy is shown and switched
    // on; an empty stored proxy always keeps the stored choice.
    if (!stored.trimmed().isEmpty() && !systemProxy.isEmpty())
        return {systemProxy, true};
    return {stored.trimmed(), storedUse};
}

bool IsLogoInDataFolder(const QString& logo)
{
    const QString name = logo.trimmed();
    // Only a bare file name qualifies: "logo.bmp" passes, while "sub/logo.bmp", "C:\\logo.bmp",
    // "." and ".." do not.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String("..") && name != QLatin1String(".");
}

QString TakeScaledLogo(const QString& programFolder, const QString& dataFolder, const QString& administrationFolder,
                       const QString& scaledName, const QString& previousLogo, QString* error)
{
    // The folder arguments are joined without adding a separator, so each of them must already end
    // with one.
    const QString scaled = programFolder + QStringLiteral("bmp/") + scaledName;
    // The extension is lowercased, so "Logo.BMP" becomes "COMPANY_LOGO.bmp".
    const QString extension = QLatin1Char('.') + QFileInfo(scaledName).suffix().toLower();
    const QString newName = QStringLiteral("COMPANY_LOGO") + extension;
    const QString target = dataFolder + newName;
    // This removal happens before the check below, so it occurs even when the call then fails.
    QFile::remove(administrationFolder + QStringLiteral("Scaled_COMPANY_LOGO") + extension);
    if (scaledName.trimmed().isEmpty() || !QFileInfo::exists(scaled)) {
        if (error)
            *error = FillPlaceholders(Translate(NL("Bestand <%s> ontbreekt of kan niet gelezen worden")), {scaled});
        return {};
    }
    // Copied beside the old one first, so a failed copy leaves the old logo.
    const QString fresh = target + QStringLiteral(".new");
    QFile::remove(fresh);
    if (!QFile::copy(scaled, fresh) || (QFile::exists(target) && !QFile::remove(target))
        || !QFile::rename(fresh, target)) {
        QFile::remove(fresh);
        if (error)
            *error = FillPlaceholders(Translate(NL("Bestand <%s> kan niet geschreven worden")), {target});
        return {};
    }
    // The scaled source is removed only after the new logo is in place.
    QFile::remove(scaled);
    // The previous logo is removed only if it is a bare file name that differs from the new one,
    // so a logo already named COMPANY_LOGO with the same extension is never deleted.
    if (IsLogoInDataFolder(previousLogo) && previousLogo.compare(newName, Qt::CaseInsensitive) != 0)
        QFile::remove(administrationFolder + previousLogo.trimmed());
    return newName;
}
