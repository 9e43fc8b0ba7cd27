/*
 * Builds one contact's message from the contacts dataset's current record: name, number, checked
 * "to" and "cc" addresses, and the template merged into subject and body.
 */
#include "mailing/contactmessage.h"

#include "data/engine/dataset.h"
#include "foundation/textfile.h"
#include "mailing/mailaddress.h"

namespace {

QString ValidAddressOf(const TDataSet& contacts, const QString& fieldName)
{
    // A missing field and an invalid address both give an empty string, so the caller never gets
    // an invalid address.
    const TField* field = contacts.FindField(fieldName);
    const QString address = field ? field->AsString() : QString();
    return IsValidMailAddress(address) ? address : QString();
}

} // namespace

TContactMessage PrepareContactMessage(const TDataSet& contacts, const TEmailTemplate& emailTemplate,
                                      const QString& addressField, const TMergeProfile& profile, const QDateTime& now)
{
    TContactMessage message;
    if (const TField* name = contacts.FindField(QStringLiteral("ComName")))
        message.name = name->AsString();
    // The number comes from field 0, whatever its name; a dataset without fields leaves it 0.
    if (contacts.FieldCount() > 0)
        message.contactNumber = contacts.Field(0)->AsLargeInt();
    message.to = ValidAddressOf(contacts, addressField);
    const QString ccField = QStringLiteral("cc");
    // Comparing case-insensitively keeps the same field from filling both "to" and "cc" when the
    // address field is itself "cc".
    if (addressField.compare(ccField, Qt::CaseInsensitive) != 0)
        message.cc = ValidAddressOf(contacts, ccField);
    message.subject = SingleLine(MergeText(emailTemplate.subject, &contacts, profile, now));
    message.body = MergeText(emailTemplate.body, &contacts, profile, now);
    return message;
}
