#pragma once

#include <QList>
#include <QString>

// The e-mail module's own address rule (stricter than IsEmailAddress): not empty, no ASCII
// punctuation last, no punctuation first but "-" and "_", exactly one "@", no blank. An address
// holding a control character (a line break could start a new header) or an angle bracket is
// refused too.
bool IsValidMailAddress(const QString& address);

// One mailbox of a message: a shown name (may be empty) and the address.
struct MailAddress
{
    QString name;
    QString address;
    bool operator==(const MailAddress&) const = default;
};

// An entry of a recipient list as the window and the lists hold it.
enum class MailEntryKind { Address, NamedAddress, Literal, Name };
struct MailEntry
{
    MailEntryKind kind = MailEntryKind::Name;
    MailAddress mailbox;   // Address and NamedAddress
    QString literalType;   // Literal: "FAX" of "[FAX:0123]", upper-cased
    QString literalValue;  // Literal: "0123"
    QString text;          // the entry, trimmed
};
// "a@b.be" -> Address; "Jan <a@b.be>" -> NamedAddress; "[FAX:0123]" -> Literal; anything
// else is a name to look up among the contacts.
MailEntry ParseMailEntry(const QString& entry);

// A ";"-separated field: each piece trimmed, empty pieces dropped.
QStringList SplitAddressField(const QString& field);
