#pragma once

#include "documents/templateindex.h"

#include <QList>

class QMenu;

// The "Document van Sjabloon" submenu: one item per template, captioned with its name, the
// template's F_ID as the item's data.
void FillTemplateMenu(QMenu* menu, const QList<TemplateMenuItem>& items);
