#pragma once

#include "cards/cardcontrol.h"
#include "data/newadministration.h"

#include <QList>
#include <QString>

// Building card screens from layout templates, window-free: template -> control records ->
// screen file.

// The controls the template describes for the administration's table (its columns as its
// ".dat" lists them). Kind-8 pictures are sought in the folder named after the template, then
// in the one named after the administration (both beside the template).
bool ControlsFromTemplate(const ScreenBuildRequest& request, QList<CardControl>* controls, QString* error = nullptr);

// Builds the screen and writes it as the screen file of that name in the administration folder.
// A template missing in both its language variant and its plain name: the message names it and
// no file is written. Fits NewAdministration::buildScreen.
bool BuildScreenFromTemplate(const ScreenBuildRequest& request, QString* error = nullptr);

// Whether a name can stand for a file in its folder: not empty, no folder, no leading ".".
bool IsPlainFileName(const QString& name);
// The module's current screen (SCHERMA for contacts, SCHERMP for products, in admin.ini);
// "Default" when it is missing or no plain file name.
QString CurrentScreenName(const QString& administrationFolder, int module);

enum class ScreenRepair
{
    Present,   // the file is there with at least one readable control
    Built,     // it was missing or unreadable and has been built; the user was told
    Failed,    // it could not be built (the administration's state 8)
};

// Before the card is shown: a screen file that is missing, or has no readable record (kept with
// ".bak" appended), is built from the layout template "User_" + administration name, else
// standaard, and the user is told. screenWidth 640 or 800 picks the small-screen template.
ScreenRepair EnsureScreenFile(const QString& administrationFolder, const QString& administrationName, int module,
                              const QString& screenName, QString* error = nullptr, int screenWidth = 0);
