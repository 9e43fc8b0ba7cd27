#pragma once

#include <QString>

// Whole-key match of a settings file line: the line starts with the key (case ignored)
// followed by a blank, a tab or the end of the line, so MUNT never takes the line of MUNTOUD.
bool SettingLineHasKey(const QString& line, const QString& key);
// The trimmed value after the key on such a line.
QString SettingLineValue(const QString& line, const QString& key);
