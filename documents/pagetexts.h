#pragma once

#include <QDate>
#include <QString>

#include <optional>

class TDatabase;

// The texts of the document page's header: the document button and the contact button.

// The document's contact as the contact button shows it.
struct DocumentContact
{
    QString ComName;
    QString Address;
    QString Zip;
    QString Place;
    std::optional<double> C_POINTS;   // only when the contacts keep points
    std::optional<QString> C_CODE;    // only when the contacts have that column
};

// The contact with that `nummer`; nothing when there is none (or the table cannot be read).
std::optional<DocumentContact> ReadDocumentContact(TDatabase& db, int contactId);

// Three lines: "Nummer" (templates: "Naam"), "Datum" and "Munt", each translated and padded,
// followed by the value.
QString DocumentButtonText(const QString& number, const QDate& date, const QString& currency, bool isTemplate);

// The contact's name (34 characters), its points, address, and zip with place; without a
// contact the template word or the note that the contact was probably deleted.
QString ContactButtonText(const std::optional<DocumentContact>& contact, const QString& pointsText,
                          bool isTemplate);

class LineRecord;

// The record the time-registration program is given for a line: the contact's name, the
// document identifier and the line record without its line identifier.
QString TimeRegistrationRecord(const QString& comName, int documentId, const LineRecord& line);
