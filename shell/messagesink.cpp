/*
 * Sends a user message to the sink, or to ShowNotice when it is empty.
 */
#include "shell/messagesink.h"

#include "foundation/messages.h"

void SendMessage(const MessageSink& sink, const QString& text)
{
    if (sink)
        sink(text);
    else
        ShowNotice(text, false);
}
