// The pictures of docs/screenshots for the import wizard: its link page and the duplicate
// dialog, on a fresh administration in a temporary home folder.
//   intake-screenshot <output folder>      (under Xvfb: xvfb-run -a build/tools/intake-screenshot docs/screenshots)

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include "data/engine/connection.h"
#include "data/newadministration.h"
#include "data/shareddb.h"
#include "foundation/homefolder.h"
#include "foundation/settingsfile.h"
#include "foundation/textfile.h"
#include "foundation/translate.h"
#include "foundation/widgets/install.h"
#include "intake/windows/duplicatedialog.h"
#include "intake/windows/importwizard.h"

namespace {

// Shows the window and waits until the window system reports it exposed. It then waits 200 ms more
// so layout and painting settle before the grab, prints whether each file was written, and returns
// that result.
bool Save(QWidget* window, const QString& file)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QTest::qWait(200);
    const bool saved = window->grab().save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

} // namespace

// The exit code is 2 without an output folder argument, 1 when the administration cannot be
// created or a picture cannot be saved, and 0 otherwise.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    // The trailing slash lets picture names be appended straight to the output folder.
    const QString out = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    QTemporaryDir home;
    // The temporary directory serves as the program folder for the run, so the home folder, the
    // data folder and the new administration all live under it and go away with it at exit.
    SetProgramFolder(home.path() + QLatin1Char('/'));
    EnsureHomeFolder();
    InstallFoundationWindows();
    LoadTranslations(ProgramFolder() + QStringLiteral("dll/Strings.DAT"));
    NewAdministration request;
    request.name = QStringLiteral("Demo");
    request.mainCurrency = QStringLiteral("EUR");
    QString error;
    if (!CreateAdministrationFiles(request, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString folder = DataFolder() + QStringLiteral("Demo/");
    auto db = TDatabase::Open(folder + QStringLiteral("admin.sqlite"), SharedDatabaseFile(DataFolder()), &error);
    const QString csv = home.filePath(QStringLiteral("klanten.csv"));
    SaveTextLines(csv, {QStringLiteral("Name;GivenName;Place;straat;bus"), QStringLiteral("Peeters;Jan;Gent;Kerkstraat 1;bus 3"),
                        QStringLiteral("Claes;Els;Brugge;Markt 2;")});

    // The wizard starts on its source page. Clicking btnNext with a CSV file goes through
    // OpenSource and FillLinkGrid to the link page, and that page is what gets captured.
    TformImport wizard(db.get(), QStringLiteral("Adressen"), folder);
    wizard.SetSourceFile(csv);
    wizard.show();
    QTest::mouseClick(wizard.findChild<QPushButton*>(QStringLiteral("btnNext")), Qt::LeftButton);
    bool ok = Save(&wizard, out + QStringLiteral("import-links-nl.png"));

    // Each row gives the field, its type, the existing value and the incoming value. The dialog is
    // only shown and grabbed, never run, so no action is taken.
    TDBL duplicate({{QStringLiteral("Name"), 1, QStringLiteral("Peeters"), QStringLiteral("Peeters")},
                    {QStringLiteral("GivenName"), 1, QStringLiteral("J."), QStringLiteral("Jan")},
                    {QStringLiteral("Place"), 1, QStringLiteral("Sint-Amandsberg"), QStringLiteral("Gent")},
                    {QStringLiteral("Notes"), 16, QStringLiteral("Klant sinds 2019"), QString()}});
    // Save is evaluated before the earlier result, so the second picture is still attempted when
    // the first failed.
    ok = Save(&duplicate, out + QStringLiteral("import-duplicate-nl.png")) && ok;
    return ok ? 0 : 1;
}
