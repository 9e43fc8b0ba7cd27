/*
 * Works out where a mailed sales document's pages are saved and saves them there. MailOfferFor
 * picks the folder and base name from the administration folder, the LBEMAIL setting of admin.ini,
 * the first printed contact and the document number. SaveMailPages then writes either one PDF
 * through RenderToPdf, or one JPEG or PNG per page painted by a single ReportPainter, all named by
 * PageFile. Last, it deletes the numbered files of the same extension that follow the pages just
 * written.
 */
#include "reports/mailpages.h"

#include "data/dm.h"
#include "foundation/settingsfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "reports/printpipeline.h"
#include "reports/reportlayout.h"
#include "reports/reportpaint.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace {

// Resolution of the page pictures. A printed width of 8 inches becomes qRound(8 * 150) = 1200
// pixels.
constexpr int kPictureDpi = 150;

QString PageFile(const ReportMailOffer& offer, int page, const QString& extension)
{
    // Page 0 has no suffix, so base "fct" with ".png" gives fct.png, fct_1.png, fct_2.png for
    // pages 0, 1 and 2.
    const QString suffix = page == 0 ? QString() : QStringLiteral("_%1").arg(page);
    return QDir(offer.folder).filePath(offer.baseName + suffix + extension);
}

// Removes the pages from `first` on, up to the first that is missing: an earlier, longer
// document's, which the e-mail module would otherwise attach as this one's.
void RemoveLaterPages(const ReportMailOffer& offer, int first, const QString& extension)
{
    // Stops at the first number with no file, so only an unbroken run is removed, and only files
    // of the given extension.
    for (int page = first; QFile::exists(PageFile(offer, page, extension)); ++page)
        QFile::remove(PageFile(offer, page, extension));
}

bool SavePicture(const ReportDocument& document, ReportPainter& painter, int page, const QString& file,
                 const char* format)
{
    const ReportPage& paper = document.report->page;
    const double scale = double(kPictureDpi) / ReportUnitsPerInch;
    QImage image(qRound(paper.printedWidth() * scale), qRound(paper.printedHeight() * scale), QImage::Format_RGB32);
    // 150 / 0.0254 = 5905.5, rounded to 5906 dots per meter, so viewers read the picture as 150
    // dots per inch.
    const int dotsPerMeter = qRound(kPictureDpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage's pixels are not initialised, and the page paints only its contents, so the
    // paper is made white first.
    image.fill(Qt::white);
    {
        // The inner scope ends the QPainter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        painter.paintPage(&p, page);
    }
    // Quality 90 on Qt's 0 to 100 scale. Gives false when the file cannot be written.
    return image.save(file, format, 90);
}

} // namespace

ReportMailOffer MailOfferFor(Tdm& dm, int documentId, const PreparedPrint& prepared)
{
    ReportMailOffer offer;
    offer.documentId = documentId;
    // With no contacts this is 0, so under LBEMAIL the pages go to a folder named "0".
    offer.contactId = prepared.contacts.value(0);
    offer.folder = dm.AdministrationFolder();
    offer.baseName = QStringLiteral("fct");
    if (ReadSettingBool(dm.AdministrationFolder() + QStringLiteral("admin.ini"), QStringLiteral("LBEMAIL"))) {
        // Per-contact folder: contact 42 gives <administration folder>/42.
        offer.folder = QDir(offer.folder).filePath(QString::number(offer.contactId));
        QString base = prepared.documentNumber;
        // For example "F-0012/A" becomes "F0012A". A number with none of these characters leaves
        // the default "fct".
        base.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]")));
        if (!base.isEmpty())
            offer.baseName = base;
    }
    return offer;
}

QString SaveMailPages(const ReportDocument& document, const ReportMailOffer& offer, const QString& extension,
                      QString* error)
{
    // " .Png " becomes ".PNG" here, and the file extension below is ".png". ".JPEG" keeps its four
    // letters as ".jpeg".
    const QString upper = extension.trimmed().toUpper();
    const bool jpeg = upper == QLatin1String(".JPG") || upper == QLatin1String(".JPEG");
    const bool png = upper == QLatin1String(".PNG");
    const QString ext = jpeg || png ? upper.toLower() : QStringLiteral(".pdf");
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(offer.folder)) {
        if (error)
            *error = FillPlaceholders(Translate(NL("De map %s kan niet gemaakt worden.")), {offer.folder});
        return {};
    }
    const QString first = PageFile(offer, 0, ext);
    if (!jpeg && !png) {
        if (!RenderToPdf(document, first, error))
            return {};
        // A single PDF holds every page, so any numbered PDFs from base_1 on are removed.
        RemoveLaterPages(offer, 1, ext);
        return first;
    }
    // Checked only on the picture path. For a PDF, RenderToPdf reports its own failures.
    if (document.pages.isEmpty() || !document.report) {
        if (error)
            *error = Translate(NL("Er is niets om af te drukken."));
        return {};
    }
    ReportPainter painter(document);
    for (int page = 0; page < document.pages.size(); ++page) {
        const QString file = PageFile(offer, page, ext);
        if (!SavePicture(document, painter, page, file, jpeg ? "JPEG" : "PNG")) {
            if (error)
                *error = FillPlaceholders(Translate(NL("Bestand <%s> kan niet geschreven worden")), {file});
            return {};
        }
    }
    // pages.size() is the first number not written: after 3 pages, base_3 and later are removed.
    RemoveLaterPages(offer, int(document.pages.size()), ext);
    return first;
}
