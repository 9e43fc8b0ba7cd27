#include "data/engine/engine_utf8.h"

#include <QStringEncoder>

qsizetype EncodeUtf8(QStringView text, QByteArray* buffer)
{
    static thread_local QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // A UTF-16 unit never takes more than three bytes (a pair takes four for its two units).
    if (buffer->size() < text.size() * 3)
        buffer->resize(text.size() * 3);
    const char* end = encoder.appendToBuffer(buffer->data(), text);
    return end - buffer->constData();
}
