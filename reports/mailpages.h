#pragma once

#include "reports/previewhook.h"

#include <QString>

class Tdm;
struct PreparedPrint;

// Where the pages of a previewed sales document are saved when it is mailed: with LBEMAIL in
// the folder named after the contact's number inside the administration folder, as the
// document number with only letters, digits and "_" kept; otherwise in the administration
// folder as "fct".
ReportMailOffer MailOfferFor(Tdm& dm, int documentId, const PreparedPrint& prepared);

// Saves the pages for the message as the type MAILREPPORTSEXT names: ".JPG", ".JPEG" or
// ".PNG" give one picture per page (base, base_1, ... as the e-mail module's siblings expect);
// anything else, the default ".GIF" among them, gives one PDF of every page, since a PDF keeps
// the invoice's text and GIF cannot be written here. Pictures left by an earlier, longer
// document under the same base are removed first, so no page of another invoice goes along.
// The first page's file, or empty with the reason in *error.
QString SaveMailPages(const ReportDocument& document, const ReportMailOffer& offer, const QString& extension,
                      QString* error);
