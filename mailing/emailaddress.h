#pragma once

#include <QString>

// Whether a contact's e-mail address can be mailed to: not empty; no blank and no control
// character (a line break would let the address add mail headers); the at sign exactly once;
// the last character no ASCII punctuation; the first none of it either, except "-" and "_".
// This is the mailing's own rule, stricter than the general IsEmailAddress.
bool IsValidEmailAddress(const QString& address);
