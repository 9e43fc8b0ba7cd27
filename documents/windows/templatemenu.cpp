#include "documents/windows/templatemenu.h"

#include <QAction>
#include <QMenu>

void FillTemplateMenu(QMenu* menu, const QList<TemplateMenuItem>& items)
{
    menu->clear();
    for (const TemplateMenuItem& item : items) {
        // "&" in a name is shown, not taken as an access key.
        QAction* action = menu->addAction(QString(item.name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setData(item.id);
    }
}
