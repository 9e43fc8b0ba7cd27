/*
 * Creates a new administration: a folder under the data folder holding its settings, database,
 * profile and tables built from templates, with optional default screens and sample data.
 * CheckNewAdministrationName vets the name, and TemplateFileFor resolves the contacts and products
 * template files. The private Creation class runs the steps in order and keeps the first error; if
 * it is destroyed before finishing, it deletes the profile row and folder it made.
 * CreateAdministrationFiles runs one Creation in its own scope, so this clean-up happens before
 * the error text is put together.
 */
#include "data/newadministration.h"

#include "data/engine/connection.h"
#include "data/profiles.h"
#include "data/sampledata.h"
#include "data/shareddb.h"
#include "data/tabletemplate.h"
#include "foundation/files.h"
#include "foundation/homefolder.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

// The profile table keeps the name in 60 characters; a longer name would lose its profile.
constexpr int kMaxNameLength = 60;

// Stores the message and returns false, so a check can end with return Fail(...) in one line; a
// null error pointer is allowed.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Characters no folder name may hold here or on a shared Windows disk, and the line break
// that would split the exit marker file's one-name-per-line list.
bool HasForbiddenCharacter(const QString& name)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || forbidden.contains(c))
            return true;
    return false;
}

QString DatadefsFolder()
{
    return ProgramFolder() + QStringLiteral("datadefs/");
}

} // namespace

bool CheckNewAdministrationName(const QString& name, QString* error)
{
    const QString trimmed = name.trimmed();
    // Every check uses the trimmed name, so " Shop " is checked and later created as Shop; the
    // checks run in this order and the first failure gives the message.
    if (trimmed.isEmpty())
        return Fail(error, Translate(NL("Kies naam en sjabloon voor administratie!")));
    if (trimmed.startsWith(u'.') || trimmed.endsWith(u'.') || HasForbiddenCharacter(trimmed))
        return Fail(error, Translate(NL("Deze naam kan geen mapnaam zijn: gebruik geen tekens als / \\ : * ? < > en begin of eindig niet met een punt.")));
    // The length is counted in UTF-16 code units, as QString::size counts.
    if (trimmed.size() > kMaxNameLength)
        return Fail(error, Translate(NL("De naam van een administratie mag hoogstens %d tekens lang zijn."))
                               .replace(QStringLiteral("%d"), QString::number(kMaxNameLength)));
    // "NIL999" in DEFADMIN means that there is no administration: one of that name would send
    // every start back to the first-run set-up.
    if (trimmed.compare(QStringLiteral("NIL999"), Qt::CaseInsensitive) == 0)
        return Fail(error, Translate(NL("Deze naam is voorbehouden. Kies een andere naam.")));
    // Case is ignored: profiles and the exit marker match names without it.
    const QString folder = DataFolder() + trimmed;
    // Both the exact path and a differently cased existing folder are refused, so a failed run's
    // rollback never removes a folder that was already there.
    if (QFileInfo::exists(folder) || QFileInfo::exists(FindFileCaseInsensitive(folder)))
        return Fail(error, Translate(NL("Er bestaat reeds een administratie met dezelfde naam!")));
    return true;
}

QStringList AdministrationNames(const QString& dataFolder)
{
    QStringList names;
    const QDir dir(dataFolder);
    // Only subfolders holding admin.ini count; their order is whatever the file system gives.
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
        if (QFileInfo::exists(dir.filePath(sub + QStringLiteral("/admin.ini"))))
            names.append(sub);
    return names;
}

QStringList AdministrationTemplates(const QString& datadefsFolder)
{
    QStringList names;
    const QDir dir(datadefsFolder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (file.suffix().compare(QStringLiteral("cb"), Qt::CaseInsensitive) == 0)
            names.append(file.completeBaseName());
    return names;
}

QString TemplateFileFor(const QString& datadefsFolder, const QString& templateName, const QString& extension,
                        int screenWidth)
{
    const QString folder = NormaliseFolder(datadefsFolder);
    // Only widths 640 and 800 count as small.
    const bool smallScreen = screenWidth == 640 || screenWidth == 800;
    // The requested name is tried first, then Standaard; a blank name or one holding a slash or
    // backslash is skipped, so lookups stay in the template folder.
    for (const QString& name : {templateName.trimmed(), QStringLiteral("Standaard")}) {
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\'))
            continue;
        const QString plain = FindFileCaseInsensitive(folder + name + extension);
        if (!QFileInfo(plain).isFile())
            continue;
        // The small-screen layout only where it exists for this very file.
        if (smallScreen) {
            // For Shop with .cb at width 800 this returns Shop.cb8 if it exists, else Shop.cb; a
            // small-screen file whose plain file is missing is never used.
            const QString small = FindFileCaseInsensitive(folder + name + extension + QLatin1Char('8'));
            if (QFileInfo(small).isFile())
                return small;
        }
        return plain;
    }
    return QString();
}

namespace {

// One creation run. m_request must outlive it, and m_folderMade, m_profileAdded and m_done tell
// the destructor what to undo.
class Creation
{
public:
    Creation(const NewAdministration& request, QString* error) : m_request(request), m_error(error) {}
    ~Creation();

    bool Run();

private:
    bool Step(bool ok, const QString& what);
    bool StoreTheProfile();
    bool BuildDefaultScreens(const QString& productsTemplate, const QString& contactsTemplate);

    const NewAdministration& m_request;
    QString* m_error;
    QString m_name;
    QString m_folder;
    bool m_folderMade = false;
    bool m_profileAdded = false;
    bool m_done = false;
    std::unique_ptr<TDatabase> m_db;
};

bool Creation::Step(bool ok, const QString& what)
{
    // Only the first failure's message is kept, so a later failed step cannot hide the cause; ok
    // is passed through so steps chain with ||.
    if (!ok && m_error && m_error->isEmpty())
        *m_error = what;
    return ok;
}

bool Creation::StoreTheProfile()
{
    QSqlDatabase sql = m_db->sql();
    // ProfileOf falls back to the first row: only a row of this very name counts as there.
    const QString existing = ProfileOf(sql, m_name).value(QStringLiteral("admin")).toString().trimmed();
    // The profile counts as added only when no row of this name existed, and only then does the
    // destructor delete it.
    m_profileAdded = existing.compare(m_name, Qt::CaseInsensitive) != 0;
    QMap<QString, QString> values = m_request.profile;
    // An explicit profile wins; otherwise the values are copied from the named administration, and
    // with neither an empty set is stored.
    if (values.isEmpty() && !m_request.copyProfileFrom.trimmed().isEmpty())
        values = ProfileValues(ProfileOf(sql, m_request.copyProfileFrom.trimmed()));
    QString reason;
    if (!StoreProfile(sql, m_name, values, &reason))
        return Step(false, reason);
    return true;
}

bool Creation::BuildDefaultScreens(const QString& productsTemplate, const QString& contactsTemplate)
{
    // Without a screen builder the administration is made without screens, which counts as
    // success.
    if (!m_request.buildScreen)
        return true;
    ScreenBuildRequest screen;
    screen.screenName = QStringLiteral("Default");
    screen.administrationFolder = m_folder;
    screen.administrationName = m_name;
    QString reason;
    // Products are built first, then contacts; the same request is reused with its template, table
    // and module overwritten, and a first failure stops the second build.
    screen.templateFile = productsTemplate;
    screen.tableName = QStringLiteral("Products");
    screen.module = 6;
    if (!Step(m_request.buildScreen(screen, &reason), reason))
        return false;
    screen.templateFile = contactsTemplate;
    screen.tableName = QStringLiteral("Adressen");
    screen.module = 1;
    return Step(m_request.buildScreen(screen, &reason), reason);
}

bool Creation::Run()
{
    // Cleared so that Step records this run's first failure and not text left by the caller.
    if (m_error)
        m_error->clear();
    // The name is checked before anything is written to disk.
    if (!CheckNewAdministrationName(m_request.name, m_error))
        return false;
    m_name = m_request.name.trimmed();
    const QString dataFolder = DataFolder();
    QString reason;
    if (!Step(QDir().mkpath(dataFolder),
              Translate(NL("De map %s kan niet aangemaakt worden.")).replace(QStringLiteral("%s"), dataFolder))
        || !Step(EnsureSharedDatabase(dataFolder, &reason), QStringLiteral("shared.sqlite: %1").arg(reason)))
        return false;
    const QString datadefs = DatadefsFolder();
    const QString contactsTemplate = TemplateFileFor(datadefs, m_request.templateName, QStringLiteral(".cb"),
                                                     m_request.screenWidth);
    const QString productsTemplate = TemplateFileFor(datadefs, m_request.templateName, QStringLiteral(".pb"),
                                                     m_request.screenWidth);
    // Both templates are resolved before the administration folder exists, so a missing template
    // leaves nothing to undo.
    if (!Step(!contactsTemplate.isEmpty() && !productsTemplate.isEmpty(),
              QStringLiteral("no table template %1 or Standaard in %2").arg(m_request.templateName, datadefs)))
        return false;

    m_folder = dataFolder + m_name + QLatin1Char('/');
    if (!Step(QDir().mkpath(m_folder),
              Translate(NL("De map %s kan niet aangemaakt worden.")).replace(QStringLiteral("%s"), m_folder)))
        return false;
    // Set only after mkpath succeeds; since the name check refused an existing folder, the folder
    // removed on failure is one this run made.
    m_folderMade = true;
    const QString install = ProgramFolder() + QStringLiteral("install/");
    if (!Step(CopyNewAdministrationFiles(install, m_folder),
              QStringLiteral("cannot copy the files of %1makenewadmin.ini").arg(install)))
        return false;
    const QString ini = m_folder + QStringLiteral("admin.ini");
    if (!Step(WriteSetting(ini, QStringLiteral("SCHERMA"), QStringLiteral("Default"))
                  && WriteSetting(ini, QStringLiteral("SCHERMP"), QStringLiteral("Default"))
                  && WriteSetting(ini, QStringLiteral("VATINC"), BoolText(m_request.vatInclusive)),
              QStringLiteral("cannot write %1").arg(ini)))
        return false;

    // Opened with both the administration's own file and the shared database file of the data
    // folder.
    m_db = TDatabase::Open(m_folder + QStringLiteral("admin.sqlite"), SharedDatabaseFile(dataFolder), &reason);
    if (!Step(m_db != nullptr, reason) || !StoreTheProfile())
        return false;

    NewTableContext context;
    context.installFolder = install;
    // Read back after storing, so the tables are built with the stored profile.
    context.profile = ProfileOf(m_db->sql(), m_name);
    context.mainCurrency = m_request.mainCurrency.trimmed();
    // The currency falls back from the request to the MUNT setting and then to BEF.
    if (context.mainCurrency.isEmpty())
        context.mainCurrency = ReadSetting(OvraIni(), QStringLiteral("MUNT"));
    if (context.mainCurrency.isEmpty())
        context.mainCurrency = QStringLiteral("BEF");
    if (!Step(CreateTableFromTemplate(1, contactsTemplate, QStringLiteral("Adressen"), m_folder, m_db->sql(), context,
                                      &reason),
              reason)
        || !Step(CreateTableFromTemplate(6, productsTemplate, QStringLiteral("Products"), m_folder, m_db->sql(),
                                         context, &reason),
                 reason)
        || !Step(CreateAdministrationTables(m_db->sql(), &reason), reason))
        return false;
    if (!BuildDefaultScreens(productsTemplate, contactsTemplate))
        return false;
    // Sample data comes last and only when asked for.
    if (m_request.sampleData && !Step(FillSampleData(*m_db, m_folder, DemoSampleSize(), &reason), reason))
        return false;
    // Only from here on does the destructor leave everything in place.
    m_done = true;
    return true;
}

Creation::~Creation()
{
    if (m_done)
        return;
    // The profile row is deleted first, while the database is still open, with the name matched
    // ignoring case.
    if (m_db && m_profileAdded) {
        QSqlQuery q(m_db->sql());
        q.prepare(QStringLiteral("DELETE FROM profiles WHERE admin = ? COLLATE NOCASE"));
        q.addBindValue(m_name);
        q.exec();
    }
    // The database is released before its folder is removed; the data folder and shared database
    // are left in place.
    m_db.reset();
    // Only the folder this run made, with what it wrote into it.
    if (m_folderMade)
        QDir(m_folder).removeRecursively();
}

} // namespace

bool CreateAdministrationFiles(const NewAdministration& request, QString* error)
{
    QString reason;
    bool ok = false;
    {
        // The inner scope ends Creation's life and runs its clean-up before the message is built.
        Creation creation(request, &reason);
        ok = creation.Run();
    }
    if (!ok && error) {
        // A refused name is the whole message; anything later says which administration failed.
        QString nameError;
        // The name check runs again: if it fails with the same text, that refusal is the whole
        // message, so an empty name yields only the refusal with no prefix.
        if (!CheckNewAdministrationName(request.name, &nameError) && nameError == reason)
            *error = reason;
        else
            *error = Translate(NL("De administratie <%s> kon niet aangemaakt worden:"))
                         .replace(QStringLiteral("%s"), request.name.trimmed())
                     + QLatin1Char('\n') + reason;
    }
    return ok;
}
