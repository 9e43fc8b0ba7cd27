/*
 * Makes one LibreOffice document per contact row from a template and, on request, one combined
 * document of all of them. RunWordMerge runs a WordMerge, which reads the template package, checks
 * that the combined file is not open, and loads the optional address block. Then, for each row, it
 * reads the contact, fills every bookmark through ValueOf in both content.xml and styles.xml, and
 * writes a new, uniquely named .odt. The first merged contact starts CombinedContent, whose
 * temporary file collects every contact's body; WriteCombined then packs it with the first
 * contact's styles. Rows that fail are collected and reported in one notice at the end, without
 * stopping the run.
 */
#include "mailing/wordmerge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QTemporaryFile>

#include <optional>

#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "foundation/messages.h"
#include "foundation/progress.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"
#include "mailing/odfpackage.h"
#include "mailing/odfxml.h"

namespace {

const QString kContent = QStringLiteral("content.xml");
const QString kStyles = QStringLiteral("styles.xml");
// Merged file names are cut to this length, which they share with history data, since each
// document's file name goes into a history entry.
constexpr int kSavedNameLength = kHistoryDataLength;

// The progress window's caption for the contact being made; the position is kept.
void ShowContactCaption(const QString& name, int maximum, int position)
{
    // Without a progress display, the caption is not shown at all.
    if (ProgressDisplay* display = CurrentProgressDisplay()) {
        display->Show(FillPlaceholders(Translate(NL("Document opmaken voor %s")), {name}), maximum);
        display->SetPosition(position);
    }
}

// The combined document's content.xml, written to disk as it grows: the first document's
// head, every document's body, the first document's tail.
class CombinedContent
{
public:
    // The head before bodyStart is written at once, while the tail after bodyEnd is kept in memory
    // until Finish; both come from the first part only. Its prefixes are kept and passed to
    // AppendableBody with every body.
    bool Start(const TMergedPart& first, QString* error)
    {
        if (first.bodyStart < 0 || first.bodyEnd < first.bodyStart) {
            *error = Translate(NL("het document heeft geen tekst"));
            return false;
        }
        if (!m_file.open()) {
            *error = m_file.errorString();
            return false;
        }
        m_prefixes = first.prefixes;
        m_tail = first.xml.mid(first.bodyEnd);
        return Write(first.xml.left(first.bodyStart), error);
    }
    bool Append(const TMergedPart& part, QString* error)
    {
        QByteArray body;
        // m_count is raised before the call, so the first body appended gets 1.
        return AppendableBody(part.xml.mid(part.bodyStart, part.bodyEnd - part.bodyStart), ++m_count, m_prefixes,
                              &body, error)
            && Write(body, error);
    }
    // Until Finish has run, the file lacks its tail and is not a complete content.xml.
    bool Finish(QString* error) { return Write(m_tail, error) && m_file.flush(); }
    // A Start that failed on missing body bounds never opened the file, so it counts as not
    // started.
    bool Started() const { return m_file.isOpen(); }
    int Count() const { return m_count; }
    QString FileName() const { return m_file.fileName(); }

private:
    bool Write(const QByteArray& bytes, QString* error)
    {
        if (m_file.write(bytes) == bytes.size())
            return true;
        *error = m_file.errorString();
        return false;
    }
    // With QTemporaryFile's default auto-remove, the file is deleted when the WordMerge ends,
    // after WriteCombined has packed it.
    QTemporaryFile m_file;
    TOdfPrefixes m_prefixes;
    QByteArray m_tail;
    int m_count = 0;
};

// Asks while LibreOffice holds the combined document; false when the user gives up.
bool CombinedDocumentFree(const QString& path)
{
    // Keeps asking for as long as LibreOffice holds the file, so "Opnieuw proberen" with the file
    // still open just asks again.
    while (IsHeldByLibreOffice(path)) {
        const QString question = FillPlaceholders(
            Translate(NL("%s is nog geopend in LibreOffice. Sluit het daar en kies Opnieuw proberen, of Stoppen.")),
            {QDir::toNativeSeparators(path)});
        if (Ask(question, false, NL("Opnieuw proberen"), NL("Stoppen")) != AskFirst)
            return false;
    }
    return true;
}

class WordMerge
{
public:
    explicit WordMerge(const TWordMergeJob& job) : m_job(job) {}

    TWordMergeResult Run()
    {
        // A template that cannot be read ends the run with failed set, and a combined file still
        // held ends it with stopped set; both happen before any document is made.
        const QString templateFile = ResolveWordTemplate(m_job.templatePath);
        QString error;
        if (!m_template.Read(templateFile, &error)) {
            ShowNotice(error, false);
            m_result.failed = true;
            return m_result;
        }
        m_templateFile = templateFile;
        const QString combinedPath = CombinedDocumentPath(m_job.programFolder);
        if (m_job.combined && !CombinedDocumentFree(combinedPath)) {
            m_result.stopped = true;
            return m_result;
        }
        ReadAddressBlock();

        // Three steps count as done before the first contact, so 10 rows give a maximum of 13, and
        // the positions run from 4 to 13 as contacts are made.
        const int maximum = int(m_job.rows.size()) + 3;
        ProgressRun progress(NL("Openen van LibreOffice"), maximum);
        progress.SetPosition(3);
        int position = 3;
        for (int row : m_job.rows) {
            // Cancelling keeps the documents already made and still writes the combined document
            // and the report.
            if (!progress.KeepGoing()) {
                m_result.stopped = true;
                break;
            }
            TMergeContact contact;
            QString reason;
            const bool read = m_job.readContact ? m_job.readContact(row, &contact, &reason)
                                                : ReadRow(row, &contact, &reason);
            ShowContactCaption(read ? contact.name : QString(), maximum, ++position);
            if (!read || !MergeContact(contact, &reason))
                Skip(read ? contact.name : QString::number(row + 1), reason);
        }
        // The combined document is written only when a first contact opened its temporary file.
        if (m_combined.Started())
            WriteCombined(combinedPath);
        ReportSkipped();
        return m_result;
    }

private:
    bool ReadRow(int row, TMergeContact* contact, QString* error)
    {
        // Fails when no contacts dataset is set or the row is outside it.
        if (!m_job.contacts || row < 0 || row >= m_job.contacts->RecordCount()) {
            *error = Translate(NL("het contact is niet gevonden"));
            return false;
        }
        *contact = ContactAtRow(*m_job.contacts, row);
        return true;
    }

    void ReadAddressBlock()
    {
        // administrationFolder is joined without a separator, so it must end in one. A missing or
        // unloadable file leaves m_addressBlock empty, and address-block bookmarks then get no
        // value.
        const QString file = m_job.administrationFolder + QStringLiteral("addressblok.dat");
        bool ok = false;
        if (QFileInfo::exists(file))
            m_addressBlock = LoadTextFile(file, &ok);
        if (!ok)
            m_addressBlock.reset();
    }

    // Returns nullopt when the bookmark has no value: it follows neither naming rule, the record
    // lacks the field, or the address block's text or merge callback is missing.
    std::optional<QString> ValueOf(const QString& bookmark, const TMergeContact& contact) const
    {
        const TBookmarkField field = FieldOfBookmark(bookmark);
        QString value;
        switch (field.source) {
        case TBookmarkSource::Profile:
            if (m_job.profile.Find(field.field, &value))
                return value;
            return std::nullopt;
        case TBookmarkSource::Contact:
            if (IsAddressBlockField(field.field)) {
                if (!m_addressBlock || !m_job.mergeAddressBlock)
                    return std::nullopt;
                return m_job.mergeAddressBlock(*m_addressBlock, contact);
            }
            if (contact.values.Find(field.field, &value))
                return value;
            return std::nullopt;
        case TBookmarkSource::None:
            break;
        }
        return std::nullopt;
    }

    QString TargetFolder(const TMergeContact& contact) const
    {
        // Either administrationFolder plus the contact's id, or programFolder's temp folder; both
        // are joined without adding a separator.
        if (m_job.saveInContactFolder)
            return m_job.administrationFolder + QString::number(contact.id) + QLatin1Char('/');
        return m_job.programFolder + QStringLiteral("temp/");
    }

    bool MergeContact(const TMergeContact& contact, QString* reason)
    {
        const TBookmarkValue valueOf = [this, &contact](const QString& bookmark) { return ValueOf(bookmark, contact); };
        TMergedPart content;
        TMergedPart styles;
        // This is the contact that will start the combined document: combined output is asked for,
        // nothing is started yet, and no earlier Start failed. Only its content.xml is merged with
        // that flag set, never its styles.
        const bool first = m_job.combined && !m_combined.Started() && m_combinedError.isEmpty();
        if (!MergeBookmarks(m_template.Entry(kContent), valueOf, first, &content, reason)
            || !MergeBookmarks(m_template.Entry(kStyles), valueOf, false, &styles, reason))
            return false;
        const QString folder = TargetFolder(contact);
        if (!QDir().mkpath(folder)) {
            *reason = FillPlaceholders(Translate(NL("de map %s kan niet aangemaakt worden")),
                                       {QDir::toNativeSeparators(folder)});
            return false;
        }
        // The new file is created empty and is then filled by WriteDocument; if writing fails, it
        // is removed so no broken document stays behind.
        const QString path = CreateMergedDocumentFile(folder, m_templateFile, m_job.today, reason);
        if (path.isEmpty())
            return false;
        const QMap<QString, TOdfPart> parts = {{kContent, {content.xml, {}}}, {kStyles, {styles.xml, {}}}};
        if (!m_template.WriteDocument(path, parts, reason)) {
            QFile::remove(path);
            return false;
        }
        // The document counts as made before the combined and history steps, whose failures do not
        // undo it.
        m_result.documents.append(path);
        if (m_job.combined) {
            QString error;
            if (first) {
                // Only the first contact's styles are kept, and the combined document uses them
                // for every body.
                m_combinedStyles = styles.xml;
                if (!m_combined.Start(content, &error))
                    m_combinedError = error;
            }
            // Append also runs for the first contact, right after Start, so its body is the first
            // in the combined document; once an error is recorded, later contacts skip the
            // combined document.
            if (m_combinedError.isEmpty() && !m_combined.Append(content, &error))
                m_combinedError = error;
        }
        if (m_job.writeHistory) {
            QString error;
            // A failed history entry does not skip the contact; it is listed among the problems in
            // the final notice.
            if (!AddHistoryEntry(m_job.history, htWordDocument, contact.id, contact.name, 0,
                                 QStringLiteral("Word document"), QFileInfo(path).fileName(), &error))
                m_result.problems.append(contact.name + QStringLiteral(": ") + error);
        }
        return true;
    }

    void WriteCombined(const QString& path)
    {
        QString error = m_combinedError;
        if (error.isEmpty() && m_combined.Finish(&error)) {
            // content.xml is passed as the temporary file's name with no bytes, while styles.xml
            // is passed as bytes.
            const QMap<QString, TOdfPart> parts = {{kContent, {{}, m_combined.FileName()}},
                                                   {kStyles, {m_combinedStyles, {}}}};
            if (m_template.WriteDocument(path, parts, &error)) {
                m_result.combined = path;
                return;
            }
        }
        // An earlier Start or Append error, a failed Finish or a failed write all end up here, and
        // m_result.combined then stays empty.
        ShowNotice(FillPlaceholders(Translate(NL("Het samengevoegde document %s is niet geschreven: %s")),
                                    {QDir::toNativeSeparators(path), error}),
                   false);
    }

    void Skip(const QString& name, const QString& reason)
    {
        m_result.skipped.append(name + QStringLiteral(": ") + reason);
    }

    void ReportSkipped() const
    {
        // Skipped rows come first, then the history problems, one per line.
        const QStringList lines = m_result.skipped + m_result.problems;
        if (lines.isEmpty())
            return;
        ShowNotice(Translate(NL("Niet alles is gelukt:")) + QLatin1Char('\n') + lines.join(QLatin1Char('\n')), false);
    }

    // The job is held by reference, so it must outlive the WordMerge; RunWordMerge keeps it alive
    // for the whole run.
    const TWordMergeJob& m_job;
    TWordMergeResult m_result;
    TOdfPackage m_template;
    QString m_templateFile;
    std::optional<QString> m_addressBlock;
    CombinedContent m_combined;
    QByteArray m_combinedStyles;
    QString m_combinedError;
};

}  // namespace

// The combined document wins; otherwise a single document is opened, and none is opened when zero
// or several were made.
QString TWordMergeResult::DocumentToOpen() const
{
    if (!combined.isEmpty())
        return combined;
    return documents.size() == 1 ? documents.first() : QString();
}

// Every field's display text is stored under its name. The id is column 0's stored value as a
// number, and the name is the display text of the ComName column, compared without case, or empty
// when there is none.
TMergeContact ContactAtRow(TDataSet& contacts, int row)
{
    TMergeContact contact;
    for (int i = 0; i < contacts.FieldCount(); ++i) {
        const TField* field = contacts.Field(i);
        contact.values.Set(field->FieldName(), contacts.DisplayTextAt(row, i));
        if (i == 0)
            contact.id = contacts.StoredValueAt(row, i).toLongLong();
        if (field->FieldName().compare(QLatin1String("ComName"), Qt::CaseInsensitive) == 0)
            contact.name = contacts.DisplayTextAt(row, i);
    }
    return contact;
}

TFieldValues ProfileFieldValues(const QSqlRecord& profile)
{
    TFieldValues values;
    // The first two columns are skipped; every later column is stored under its name.
    for (int i = 2; i < profile.count(); ++i)
        values.Set(profile.fieldName(i), profile.value(i).toString());
    return values;
}

QString ResolveWordTemplate(const QString& path)
{
    // An existing file is used as it is; otherwise ".ott" and then ".odt" are appended. When none
    // exists, the path comes back unchanged and reading the template fails.
    if (QFileInfo(path).isFile())
        return path;
    for (const char* extension : {".ott", ".odt"}) {
        if (QFileInfo(path + QLatin1String(extension)).isFile())
            return path + QLatin1String(extension);
    }
    return path;
}

QString MergedDocumentName(const QString& templatePath, const QDate& date, int n)
{
    // With n = 3, the tail is "-", the date as yyyyMMdd, "-3.odt": 15 characters. The base keeps
    // at least one character, and completeBaseName keeps inner dots, so "Letter.v2.ott" gives
    // "Letter.v2".
    const QString tail = QLatin1Char('-') + date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
                         + QString::number(n) + QStringLiteral(".odt");
    QString base = QFileInfo(templatePath).completeBaseName();
    if (base.size() + tail.size() > kSavedNameLength) {
        base.truncate(std::max<qsizetype>(1, kSavedNameLength - tail.size()));
        // Never half a character pair.
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return base + tail;
}

QString CreateMergedDocumentFile(const QString& folder, const QString& templatePath, const QDate& date,
                                 QString* error)
{
    const QString root = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    // Tries names ending in -1, -2 and so on. A name that is taken moves on to the next number,
    // while a free name that cannot be opened stops at once with the reason. The file opened stays
    // empty and is closed when QFile goes out of scope.
    for (int n = 1; n < 100000; ++n) {
        const QString path = root + MergedDocumentName(templatePath, date, n);
        QFile file(path);
        // NewOnly fails when the name exists, also when another program just made it.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        if (!QFileInfo::exists(path)) {
            *error = FillPlaceholders(Translate(NL("%s kan niet geschreven worden: %s")),
                                      {QDir::toNativeSeparators(path), file.errorString()});
            return {};
        }
    }
    *error = Translate(NL("er is geen vrije naam meer"));
    return {};
}

QString WordTemplateFolder(const QString& programFolder)
{
    // programFolder is joined without a separator, so it must end in one.
    return programFolder + QStringLiteral("docsource/");
}

QString CombinedDocumentPath(const QString& programFolder)
{
    return WordTemplateFolder(programFolder) + QStringLiteral("Samengevoegd.odt");
}

TWordMergeResult RunWordMerge(const TWordMergeJob& job)
{
    return WordMerge(job).Run();
}
