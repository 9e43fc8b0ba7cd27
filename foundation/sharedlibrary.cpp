/*
 * Locates a "lib<name>.so" plug-in and keeps it loaded for the object's lifetime. A failed lookup
 * or load leaves no library, and every accessor then answers empty or null.
 */
#include "foundation/sharedlibrary.h"

#include "foundation/homefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString SharedLibraryPath(const QString& name)
{
    const QString file = QStringLiteral("lib") + name + QStringLiteral(".so");
    QStringList folders{ProgramFolder() + QStringLiteral("dll/")};
    // Without an application object the executable's folder is unknown, so only the dll/ folder of
    // ProgramFolder() is searched.
    if (QCoreApplication::instance()) {
        const QString programs = QCoreApplication::applicationDirPath();
        folders.append(programs + QLatin1Char('/'));
        // An installed program's private plug-in folder (normally bin/../lib/quillon/).
        folders.append(QDir::cleanPath(programs + QStringLiteral("/" QUILLON_PLUGIN_DIR_FROM_PROGRAM))
                       + QLatin1Char('/'));
    }
    for (const QString& folder : folders) {
        const QFileInfo info(folder + file);
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return QString();
}

SharedLibrary::SharedLibrary(const QString& name)
{
    const QString path = SharedLibraryPath(name);
    if (path.isEmpty())
        return;
    m_library = std::make_unique<QLibrary>(path);
    // A file that exists but fails to load is dropped, so isLoaded() stays false rather than
    // holding a library that never loaded.
    if (!m_library->load())
        m_library.reset();
}

SharedLibrary::~SharedLibrary()
{
    if (m_library)
        m_library->unload();
}

bool SharedLibrary::isLoaded() const
{
    return m_library != nullptr;
}

QString SharedLibrary::fileName() const
{
    return m_library ? m_library->fileName() : QString();
}

QFunctionPointer SharedLibrary::resolve(const char* symbol)
{
    return m_library ? m_library->resolve(symbol) : nullptr;
}
