/*
 * Turns a field's text into the tel: or web URL its button opens, and maps field kinds to whether
 * the button needs text and which glyph it shows. Each function depends only on its arguments.
 */
#include "cards/fieldbuttonrules.h"

#include <QRegularExpression>

#include <algorithm>

QUrl TelephoneUrl(const QString& number)
{
    QString dialled;
    // Only the first 80 characters are read. A plus is kept only while nothing has been kept yet,
    // so a leading "+" survives but a later one is dropped.
    for (const QChar c : number.left(80)) {
        if (c.isDigit() || (c == QLatin1Char('+') && dialled.isEmpty()) || c == QLatin1Char('*')
            || c == QLatin1Char('#'))
            dialled += c;
    }
    if (!std::any_of(dialled.cbegin(), dialled.cend(), [](QChar c) { return c.isDigit(); }))
        return QUrl();
    return QUrl(QStringLiteral("tel:") + dialled);
}

QUrl WebAddressUrl(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char(' ')))
        return QUrl();
    // "name:" starts a scheme unless a port number follows ("www.x.be:8080/shop").
    static const QRegularExpression schemePattern(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d+(/|$))"));
    const bool hasScheme = schemePattern.match(trimmed).hasMatch();
    const QUrl url(hasScheme ? trimmed : QStringLiteral("http://") + trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

bool ButtonNeedsText(int kind)
{
    return kind >= 101 && kind <= 109;
}

int FieldButtonGlyph(int kind)
{
    if (kind == 124)
        return 60;
    if (kind == KindPrice || kind == KindEuroPrice)
        return 10;
    // Example: kind 101 gives glyph 14.
    return kind - 87;
}
