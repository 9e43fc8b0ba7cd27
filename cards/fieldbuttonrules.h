#pragma once

#include <QString>
#include <QUrl>

// What the button of a field edit opens, decided without a window.

// The telephone number as a "tel:" address: blanks and separators dropped, at most 80
// characters kept; an invalid URL when no digit remains.
QUrl TelephoneUrl(const QString& number);

// The web address a field's text opens: http and https only; a text without a scheme
// ("www.x.be") gets "http://". Any other scheme (file:, javascript:, mailto: ...) gives an
// invalid URL: field values may come from imports and must not start programs.
QUrl WebAddressUrl(const QString& text);

// Field button kinds the card can run.
constexpr int KindTelephone = 101;
constexpr int KindMobile = 102;
constexpr int KindFax = 103;
constexpr int KindMail = 104;
constexpr int KindWeb = 105;
constexpr int KindCalculator = 110;
constexpr int KindPlaceChooser = 112;
constexpr int KindPrice = 122;
constexpr int KindEuroPrice = 123;
constexpr int KindLinkedProducts = 125;

// Kinds 101-109 refuse an empty (after trimming) text with "Veld is leeg".
bool ButtonNeedsText(int kind);

// The index of a field button's glyph in the small image list: 60 for kind 124, 10 for the
// prices (122, 123), otherwise kind - 87.
int FieldButtonGlyph(int kind);
