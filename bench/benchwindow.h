#pragma once

#include "benchhome.h"

#include <memory>

class TfrmMain;

// The program's settings for a main window on the bench home's administration: the program
// folder, the translations, DEFADMIN and a fixed window place.
void UseBenchAdministration(const BenchHome& bench);

// The main window started and shown as the user would see it, but without the exit backups of
// 100,000 contacts at the end; null, the reason on stderr prefixed with bench, when the
// administration did not open.
std::unique_ptr<TfrmMain> StartBenchWindow(const char* bench);
