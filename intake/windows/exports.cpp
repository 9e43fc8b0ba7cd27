// The C boundary of libintake.so: every export converts its arguments, runs the wizard and
// catches everything, so no exception reaches the calling program.
#include "intake/intake_api.h"

#include "data/engine/connection.h"
#include "data/engine/schema.h"
#include "data/shareddb.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "foundation/widgets/install.h"
#include "intake/importvalues.h"
#include "intake/windows/importwizard.h"

#include <QApplication>
#include <QPointer>
#include <dlfcn.h>
#include <QThread>

namespace {

QString Text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// The library's own foundation: its windows, the user's language and the translations.
void PrepareIntake()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    InstallFoundationWindows();
    SetLanguageIndex(LanguageIndexOf(ReadSetting(OvraIni(), QStringLiteral("LANGUAGE"))));
    LoadTranslations(ProgramFolder() + QStringLiteral("dll/Strings.DAT"));
}

// Whether the object's class is compiled into this library (its virtual table lives here).
bool MadeByThisLibrary(QObject* object)
{
    Dl_info self;
    Dl_info owner;
    void* vtable = *reinterpret_cast<void**>(object);
    return dladdr(reinterpret_cast<void*>(&MadeByThisLibrary), &self) && dladdr(vtable, &owner)
           && self.dli_fbase == owner.dli_fbase;
}

// Objects of the library's classes that would outlive a call (the progress window kept for
// reuse, helpers parented to the application) go before it returns: their code is unloaded
// with the library.
class ObjectsOfTheCall
{
public:
    ~ObjectsOfTheCall()
    {
        QList<QPointer<QObject>> made;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (MadeByThisLibrary(widget))
                made.append(widget);
        const QObjectList children = qApp->children();
        for (QObject* child : children)
            if (MadeByThisLibrary(child))
                made.append(child);
        // Deleting one may delete another with it.
        for (const QPointer<QObject>& object : made)
            delete object.data();
    }
};

template <typename Work>
int Guarded(Work work) noexcept
{
    try {
        QCoreApplication* app = QCoreApplication::instance();
        if (!qobject_cast<QApplication*>(app) || QThread::currentThread() != app->thread())
            return -1;
        ObjectsOfTheCall objects;
        PrepareIntake();
        return work();
    } catch (...) {
        return -1;
    }
}

QString Folder(const char* utf8)
{
    QString folder = Text(utf8);
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

extern "C" {

INTAKE_EXPORT int ImportIt(const char* targetTable, const char* productsTable, const char*, int offerPredecessor,
                           const char* administrationFolder)
{
    return Guarded([&] {
        const QString folder = Folder(administrationFolder);
        const QString table = Text(targetTable);
        if (folder.isEmpty() || !IsValidColumnName(table))
            return -1;
        QString error;
        std::unique_ptr<TDatabase> db =
            TDatabase::Open(folder + QStringLiteral("admin.sqlite"), SharedDatabaseFile(DataFolder()), &error);
        if (!db || !db->TableExists(table)) {
            ShowNotice(error.isEmpty() ? FillPlaceholders(Translate(NL("Tabel <%s> niet gevonden")), {table}) : error,
                       false);
            return -1;
        }
        TformImport wizard(db.get(), table, folder, QApplication::activeWindow());
        const QString products = Text(productsTable);
        if (offerPredecessor && IsValidColumnName(products))
            wizard.OfferPredecessor(products);
        wizard.exec();
        return wizard.ImportResult();
    });
}

INTAKE_EXPORT int ImportToDelimited(const char* name, const char* folder)
{
    return Guarded([&] {
        const QString administration = Text(name);
        if (!IsSafeAdministrationName(administration)) {
            ShowNotice(FillPlaceholders(Translate(NL("<%s> is geen geldige administratienaam")), {administration}),
                       false);
            return -1;
        }
        TformImport wizard(administration, Folder(folder), QApplication::activeWindow());
        wizard.exec();
        return wizard.ImportResult();
    });
}

} // extern "C"
