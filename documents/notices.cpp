/*
 * Gives the default notice sink, showing each text in the message dialog, and fills a translated
 * text's first placeholder.
 */
#include "documents/notices.h"

#include "foundation/messages.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

NoticeSink DefaultNoticeSink()
{
    return [](const QString& text) { ShowNotice(text, false); };
}

QString TranslatedWith(const QString& dutch, const QString& value)
{
    return FillPlaceholders(Translate(dutch), {value});
}
