#pragma once

#include <QDateTime>
#include <QString>

#include "mailing/emailtemplate.h"
#include "mailing/mergetext.h"

class TDataSet;

// One prepared message for one contact.
struct TContactMessage
{
    QString name;           // the contact's ComName
    QString to;             // valid address, else empty
    QString cc;             // the contact's "cc" field when valid, else empty
    QString bcc;
    QString subject;        // merged, on one line
    QString body;           // merged
    qint64 contactNumber = 0;  // the first field of the contacts table
};

// Prepares the message of the contacts' current record: "to" from addressField and "cc" from
// the field "cc" (when the table has one and it is not the address field), each cleared when
// it is no valid address; subject and body merged. Line breaks of the merged subject become
// blanks, so a contact's value cannot add a mail header.
TContactMessage PrepareContactMessage(const TDataSet& contacts, const TEmailTemplate& emailTemplate,
                                      const QString& addressField, const TMergeProfile& profile,
                                      const QDateTime& now = QDateTime::currentDateTime());
