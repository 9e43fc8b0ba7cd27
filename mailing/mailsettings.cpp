/*
 * Reads and writes the mail-server keys of an ini file and keeps the mail password. The password
 * goes to the desktop Secret Service through libsecret when one answers, and otherwise to the
 * MAILPWD key. It is stored under one schema whose single attribute is the ini file's absolute
 * path, so each settings file has its own entry. SecretServiceAvailable gates both password
 * functions: it asks the session bus with plain D-Bus calls before opening a libsecret session.
 * SenderAddress falls back to the database profile row when MAILEMAIL is empty.
 */
#include "mailing/mailsettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/engine/engine_rows.h"
#include "foundation/settingsfile.h"
#include "mailing/smtpsession.h"

// GLib's headers use "signals" as a name; Qt's keyword macros must not see them.
#undef signals
#include <libsecret/secret.h>

namespace {

const SecretSchema* PasswordSchema()
{
    // The attribute list ends with a null name. The trailing zero and nulls fill the struct's
    // flags and reserved members.
    static const SecretSchema schema = {
        "org.quillon.Quillon.MailPassword",
        SECRET_SCHEMA_NONE,
        {{"settings", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// The password belongs to one settings file: tests and second installations keep their own.
QByteArray SettingsAttribute(const QString& ovraIni)
{
    // The path is made absolute, so the same file reached through a relative path maps to the same
    // secret.
    return QFileInfo(ovraIni).absoluteFilePath().toUtf8();
}

bool OwnerOnly(const QString& file)
{
    // Sets read and write for the owner only, leaving no group or other bits. Returns false when
    // the permissions cannot be set.
    return QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

int DefaultMailPort(MailSecurity security)
{
    switch (security) {
    case MailSecurity::Tls:
        return 465;
    case MailSecurity::None:
        return 25;
    case MailSecurity::StartTls:
        // StartTls breaks out to share the final return, which also serves any value the switch
        // does not name.
        break;
    }
    return 587;
}

MailSecurity MailSecurityFromName(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    // Only TLS and GEEN are recognised after trimming and upper-casing: " tls " reads as Tls,
    // anything else as StartTls.
    if (upper == QLatin1String("TLS"))
        return MailSecurity::Tls;
    if (upper == QLatin1String("GEEN"))
        return MailSecurity::None;
    return MailSecurity::StartTls;
}

QString MailSecurityName(MailSecurity security)
{
    switch (security) {
    case MailSecurity::Tls:
        return QStringLiteral("TLS");
    case MailSecurity::None:
        return QStringLiteral("GEEN");
    case MailSecurity::StartTls:
        break;
    }
    return QStringLiteral("STARTTLS");
}

MailSettings ReadMailSettings(const QString& ovraIni)
{
    MailSettings settings;
    settings.host = ReadSetting(ovraIni, QStringLiteral("HOSTNAME"));
    settings.security = MailSecurityFromName(ReadSetting(ovraIni, QStringLiteral("MAILSECURITY")));
    const int port = ReadSettingInt(ovraIni, QStringLiteral("MAILPORT"), 0);
    // Port 0 (the default given for a missing key) or anything outside 1-65535 takes the
    // security's default, so MAILPORT 70000 with TLS gives 465.
    settings.port = port > 0 && port < 65536 ? port : DefaultMailPort(settings.security);
    settings.userName = ReadSetting(ovraIni, QStringLiteral("MAILUSERNAME"));
    settings.sender = ReadSetting(ovraIni, QStringLiteral("MAILEMAIL"));
    settings.caFile = ReadSetting(ovraIni, QStringLiteral("MAILCAFILE"));
    settings.faxGateway = ReadSetting(ovraIni, QStringLiteral("FAXGATEWAY"));
    return settings;
}

bool WriteMailSettings(const QString& ovraIni, const MailSettings& settings)
{
    const QList<QPair<QString, QString>> entries = {
        {QStringLiteral("HOSTNAME"), settings.host},
        {QStringLiteral("MAILPORT"), QString::number(settings.port)},
        {QStringLiteral("MAILSECURITY"), MailSecurityName(settings.security)},
        {QStringLiteral("MAILUSERNAME"), settings.userName},
        {QStringLiteral("MAILEMAIL"), settings.sender},
        {QStringLiteral("MAILCAFILE"), settings.caFile},
        {QStringLiteral("FAXGATEWAY"), settings.faxGateway},
    };
    // Stops at the first failed write; keys written before it stay written.
    for (const auto& [key, value] : entries)
        if (!WriteSetting(ovraIni, key, value))
            return false;
    return true;
}

namespace {

// The store's name has an owner on the session bus, or the bus can start one.
bool SecretServiceOnBus()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        // g_bus_get_sync sets error when it returns null; the error is freed here.
        g_error_free(error);
        return false;
    }
    // Asks the bus daemon itself with a 5000 ms timeout. A failed or mistyped reply gives null,
    // which leaves found false.
    const auto ask = [bus](const char* method, GVariant* arguments, const char* replyType) {
        return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                           method, arguments, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, 5000,
                                           nullptr, nullptr);
    };
    bool found = false;
    if (GVariant* owned = ask("NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"), "(b)")) {
        g_variant_get(owned, "(b)", &found);
        g_variant_unref(owned);
    }
    if (!found) {
        // A name with no owner yet may still be activatable, and the bus would start its service
        // on first use.
        if (GVariant* names = ask("ListActivatableNames", nullptr, "(as)")) {
            GVariantIter* iter = nullptr;
            const gchar* name = nullptr;
            g_variant_get(names, "(as)", &iter);
            // "&s" borrows the string from the variant, so name is not freed. The loop stops at
            // the first match.
            while (!found && g_variant_iter_next(iter, "&s", &name))
                found = g_strcmp0(name, "org.freedesktop.secrets") == 0;
            g_variant_iter_free(iter);
            g_variant_unref(names);
        }
    }
    g_object_unref(bus);
    return found;
}

} // namespace

bool SecretServiceAvailable()
{
    // Without a session bus GLib would try to launch one; there is no store to find then.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !SecretServiceOnBus())
        return false;
    GError* error = nullptr;
    // Opening a session checks that the service really answers. Any error is freed and only a null
    // service decides.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!service)
        return false;
    g_object_unref(service);
    return true;
}

QString ReadMailPassword(const QString& ovraIni)
{
    if (SecretServiceAvailable()) {
        GError* error = nullptr;
        // Looks up the secret by the settings attribute. With no stored entry, secret comes back
        // null and the code falls through to the file.
        gchar* secret = secret_password_lookup_sync(PasswordSchema(), nullptr, &error, "settings",
                                                    SettingsAttribute(ovraIni).constData(), nullptr);
        if (error) {
            qCWarning(lcMail, "the Secret Service could not be read: %s", error->message);
            g_error_free(error);
        }
        if (secret) {
            const QString password = QString::fromUtf8(secret);
            secret_password_free(secret);
            return password;
        }
    }
    // Reached when there is no Secret Service, the lookup failed, or it found nothing; the MAILPWD
    // key is read then.
    bool found = false;
    const QString password = ReadSetting(ovraIni, QStringLiteral("MAILPWD"), &found);
    // A file written before the rule, or copied in, is closed as soon as it is seen holding one.
    if (found)
        OwnerOnly(ovraIni);
    return password;
}

bool StoreMailPassword(const QString& ovraIni, const QString& password, QString* error)
{
    if (SecretServiceAvailable()) {
        GError* failure = nullptr;
        const bool stored = secret_password_store_sync(
            PasswordSchema(), SECRET_COLLECTION_DEFAULT, "Quillon mail server", password.toUtf8().constData(),
            nullptr, &failure, "settings", SettingsAttribute(ovraIni).constData(), nullptr);
        if (failure) {
            qCWarning(lcMail, "the Secret Service did not keep the password: %s", failure->message);
            g_error_free(failure);
        }
        if (stored) {
            bool inFile = false;
            ReadSetting(ovraIni, QStringLiteral("MAILPWD"), &inFile);
            // After a successful store, MAILPWD is rewritten only when the key is present,
            // emptying it so the file no longer holds the password.
            return !inFile || WriteSetting(ovraIni, QStringLiteral("MAILPWD"), QString());
        }
    }
    // Closed before the password is written, so it is never readable by others.
    if (!QFileInfo::exists(ovraIni)) {
        // OwnerOnly needs an existing file, so an empty one is created here first.
        QFile create(ovraIni);
        create.open(QIODevice::WriteOnly);
    }
    if (!OwnerOnly(ovraIni)) {
        // On failure *error receives the file path as the reason; error may be null.
        if (error)
            *error = ovraIni;
        return false;
    }
    // A second OwnerOnly after the write keeps the file owner-only as it stands after
    // WriteSetting.
    if (!WriteSetting(ovraIni, QStringLiteral("MAILPWD"), password) || !OwnerOnly(ovraIni)) {
        if (error)
            *error = ovraIni;
        return false;
    }
    return true;
}

QString SenderAddress(const MailSettings& settings, TDatabase& db, const QString& administration)
{
    if (!settings.sender.isEmpty())
        return settings.sender;
    QVariantList row;
    // The condition on admin comes from CaseBlindEquals and is bound to the administration name.
    const QString sql = QStringLiteral("SELECT \"Email\" FROM shared.profiles WHERE ") + CaseBlindEquals(QStringLiteral("admin"));
    // No row, a read failure or an empty row all give an empty sender.
    if (ReadFirstRow(db, sql, {administration}, &row) != RowRead::Found || row.isEmpty())
        return {};
    return row.first().toString().trimmed();
}
