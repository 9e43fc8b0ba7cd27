/*
 * Points the program at a bench home's administration and opens its main window there, with Shift
 * reported as held so that closing skips the exit backups; UseBenchAdministration is called before
 * StartBenchWindow, as card_bench does.
 */
#include "benchwindow.h"

#include "foundation/homefolder.h"
#include "foundation/settingsfile.h"
#include "foundation/translate.h"
#include "shell/windows/mainwindow.h"

#include <cstdio>

void UseBenchAdministration(const BenchHome& bench)
{
    SetProgramFolder(bench.home);
    EnsureHomeFolder();
    LoadTranslations(ProgramFolder() + QStringLiteral("dll/Strings.DAT"));
    WriteSetting(OvraIni(), QStringLiteral("DEFADMIN"), bench.name);
    WriteSetting(OvraIni(), QStringLiteral("MAINPOS"), QStringLiteral("|0|0|1024|700|"));
}

std::unique_ptr<TfrmMain> StartBenchWindow(const char* bench)
{
    auto window = std::make_unique<TfrmMain>();
    // Shift held at closing skips the exit backups.
    window->keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
    // When StartUp fails the window is destroyed on return and the caller gets null, with only the
    // stderr line to say why.
    if (!window->StartUp()) {
        std::fprintf(stderr, "%s: the administration did not open\n", bench);
        return nullptr;
    }
    window->show();
    return window;
}
