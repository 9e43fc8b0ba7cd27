/*
 * Routes the foundation's messages and its progress to their widget windows.
 */
#include "foundation/widgets/install.h"

#include "foundation/widgets/msgdlg.h"
#include "foundation/widgets/progressdlg.h"

void InstallFoundationWindows()
{
    InstallMessageWindows();
    InstallProgressWindow();
}
