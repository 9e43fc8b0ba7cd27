#pragma once

#include "cards/cardcontrol.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A screen file (".cmp" contacts, ".cma" products): the built card. Layout: the magic
// "QLNCARD", a version byte, then per control one record: its length (4 bytes), a 16-bit
// checksum, and its named properties (name, type tag, value). Readers skip properties they do
// not know, so later versions can add some.

enum class ScreenFileState
{
    Missing,      // no file
    Unreadable,   // a file without one readable record: counts as missing
    Damaged,      // some records read, some left out
    Whole,
};

struct ScreenFileContent
{
    ScreenFileState state = ScreenFileState::Missing;
    QList<CardControl> controls;
    QStringList leftOut;   // the controls that could not be read (their name, else "#" + position)
};

// The file's bytes for the controls: the focusable ones in tab order, then the others (kind
// above 0) from the back to the front.
QByteArray EncodeScreen(const QList<CardControl>& controls);
// What the bytes hold. A record length past the end stops reading; nothing is allocated beyond
// the bytes given. Names that are no identifier, or taken twice, get a fresh name.
ScreenFileContent DecodeScreen(const QByteArray& bytes);

// The screen file of that name in the administration folder, found regardless of case.
QString ScreenFilePath(const QString& administrationFolder, const QString& screenName, int module);
// Written atomically: the old file stays whole unless every byte was written.
bool WriteScreenFile(const QString& file, const QList<CardControl>& controls);
ScreenFileContent ReadScreenFile(const QString& file);

// Keeps a damaged screen file under its name with ".bak" appended (replacing an older one), so
// the card can write a sound one without losing what the user had. The kept name in *kept.
bool KeepDamagedScreenFile(const QString& file, QString* kept = nullptr);
// The message for the user about a damaged screen file that was kept as kept.
QString DamagedScreenMessage(const QString& kept, const QStringList& leftOut);

// The screen names of a module in the administration folder (file names without extension).
QStringList ScreenNames(const QString& administrationFolder, int module);
