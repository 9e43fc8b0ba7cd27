/*
 * Bridges the program to libintake.so: each call opens the library by name within its own scope,
 * looks up one export and forwards the arguments as UTF-8, returning -1 when the export cannot be
 * found.
 */
#include "intake/intakeclient.h"

#include "intake/intake_api.h"

#include "foundation/sharedlibrary.h"

namespace {

const QString LibraryName = QStringLiteral("intake");

} // namespace

bool IntakeAvailable()
{
    return !SharedLibraryPath(LibraryName).isEmpty();
}

int ImportIntoTable(const QString& table, const QString& productsTable, const QString& administrationName,
                    bool offerPredecessor, const QString& administrationFolder)
{
    SharedLibrary library(LibraryName);
    auto call = library.function<ImportItFunction>("ImportIt");
    if (!call)
        return -1;
    // The UTF-8 buffers are temporaries that live until the end of this full expression, so the
    // pointers stay valid for the whole call.
    return call(table.toUtf8().constData(), productsTable.toUtf8().constData(),
                administrationName.toUtf8().constData(), offerPredecessor ? 1 : 0,
                administrationFolder.toUtf8().constData());
}

int ImportToDelimitedText(const QString& administrationName, const QString& folder)
{
    SharedLibrary library(LibraryName);
    auto call = library.function<ImportToDelimitedFunction>("ImportToDelimited");
    if (!call)
        return -1;
    return call(administrationName.toUtf8().constData(), folder.toUtf8().constData());
}
