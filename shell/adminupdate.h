#pragma once

#include <QString>
#include <QStringList>

#include "data/newadministration.h"   // ScreenBuilder
#include "shell/messagesink.h"

// The administration update: what ProgramFolder() + "update.ini" describes is applied once to
// every administration when it is opened, and remembered in its "admin.ini" under the update's
// identifier.

struct AdministrationUpdateOptions
{
    ScreenBuilder buildScreen;     // the card layouts "New"; none: the layouts are left alone
    int screenWidth = 1024;        // 800 or less picks the ".cb8"/".pb8" templates
    bool showProgress = true;
    MessageSink messages;          // the one message of failed steps; empty = the message dialog
};

struct AdministrationUpdateResult
{
    bool applied = false;          // the update ran and the administration is marked
    QStringList failures;          // the steps that failed (told in one message)
};

// Applies the update to the administration name in folder (not yet bound to the data module):
// first its own archive with the prefix "update_" (nothing else happens when that archive was
// not written: the update runs at the next opening), then the columns and indexes of the
// contacts and products, the layouts, the settings, the report and word-processor templates
// (copied into a temporary folder and renamed when complete; their catalogue lines written
// after, never twice), and the mark.
AdministrationUpdateResult ApplyAdministrationUpdate(const QString& folder, const QString& name,
                                                     const AdministrationUpdateOptions& options = {});
