#include "documents/bankstatement.h"

#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QFile>
#include <QFileInfo>

QString StatementFileError(const QString& fileName, int line, const QString& reason)
{
    const QString name = QFileInfo(fileName).fileName();
    if (line <= 0)
        return FillPlaceholders(Translate(NL("Rekeninguittreksel %s: %s")), {name, reason});
    return FillPlaceholders(Translate(NL("Rekeninguittreksel %s, regel %s: %s")),
                            {name, QString::number(line), reason});
}

bool ReadStatementFile(const QString& fileName, QByteArray* bytes, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = StatementFileError(fileName, 0, Translate(NL("het bestand kan niet gelezen worden")));
        return false;
    }
    if (file.size() > kMaxStatementFileBytes) {
        *error = StatementFileError(fileName, 0, Translate(NL("het bestand is groter dan 50 MB")));
        return false;
    }
    *bytes = file.readAll();
    return true;
}

QString CompactAccount(const QString& account)
{
    QString compact;
    compact.reserve(account.size());
    for (QChar c : account)
        if (c.isLetterOrNumber())
            compact.append(c.toUpper());
    return compact;
}
