#pragma once

#include <QByteArray>
#include <QStringView>

// Text is bound in the files' encoding, UTF-8, so SQLite does not convert every value itself.
// Writes the text into a reused buffer (grown when needed, never shrunk here) and returns the
// number of bytes written. What UTF-8 cannot hold (a lone surrogate) becomes U+FFFD.
qsizetype EncodeUtf8(QStringView text, QByteArray* buffer);
