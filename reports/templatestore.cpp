/*
 * Finds, lists and maintains templates on disk for numbered kinds. Each kind has a folder below
 * the program folder, a template extension and an optional index file. An index file holds one
 * bar-separated record per template, passed through ShiftText when written and UnshiftText when
 * read. Field 1 of a record is the relative name with backslash separators, field 3 is a list
 * number, and fields 5 and 6 are a label sheet's rows and columns. BuildTemplateTree builds a
 * captioned, sorted tree either from index records or by scanning folders. Callers turn a position
 * in the flattened tree back into a name path and a relative name, and TemplateFileOf turns that
 * into a file. Deleting, importing, moving and saving keep the template files, their .bmp pictures
 * and the index records in step, rewriting the whole index each time. Names are matched without
 * regard to case.
 */
#include "reports/templatestore.h"

#include "reports/printpipeline.h"
#include "reports/templatexml.h"

#include "foundation/files.h"
#include "foundation/homefolder.h"
#include "foundation/messages.h"
#include "foundation/records.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace {

const QChar Backslash = QLatin1Char('\\');

// The pieces of a relative name: "\" and "/" both separate, empty pieces count for nothing.
QStringList PiecesOf(const QString& relativeName)
{
    // Example: "/a//b\c" gives a, b and c. A name made only of separators gives no pieces, which
    // callers treat as no template.
    return QString(relativeName).replace(QLatin1Char('/'), Backslash).split(Backslash, Qt::SkipEmptyParts);
}

// The relative name in the form files are compared in: no leading separator, "\" between.
QString ComparableName(const QString& relativeName)
{
    return PiecesOf(relativeName).join(Backslash);
}

bool SameName(const QString& a, const QString& b)
{
    // This makes "\Sub\Name", "sub/name" and "SUB\NAME" the same template.
    return ComparableName(a).compare(ComparableName(b), Qt::CaseInsensitive) == 0;
}

QString IndexPath(int kind)
{
    const TemplateKindPlace place = KindPlaceOf(kind);
    // Kinds whose table entry has no index file have no index path, so reading their index yields
    // nothing and writing it fails.
    if (place.indexFile.isEmpty())
        return QString();
    return FindFileCaseInsensitive(KindFolder(kind) + place.indexFile);
}

bool WriteTemplateIndex(int kind, const QStringList& records)
{
    const QString path = IndexPath(kind);
    if (path.isEmpty())
        return false;
    // The folder is created first, so the first save of an index can create the file.
    QDir().mkpath(QFileInfo(path).path());
    QStringList lines;
    for (const QString& record : records)
        lines.append(ShiftText(record));
    return SaveTextLines(path, lines);
}

// The record with its field 1 replaced.
QString RenamedRecord(const QString& record, const QString& name)
{
    // Everything from the first bar on is kept, and a record without a bar becomes the name
    // followed by a single bar. Example: "old|x|7" renamed to "new" gives "new|x|7".
    const int bar = record.indexOf(QLatin1Char('|'));
    return name + (bar < 0 ? QStringLiteral("|") : record.mid(bar));
}

int FieldNumber(const QString& record, int n, bool* ok)
{
    // Blanks around the field are ignored; ok tells whether the field held a number.
    return FieldOf(record, n).trimmed().toInt(ok);
}

// A path below the kind's folder for the pieces, each found regardless of case; empty when a
// piece would leave the folder.
QString PathBelowFolder(int kind, const QStringList& pieces, const QString& suffix)
{
    const QString joined = pieces.join(QLatin1Char('/'));
    // Pieces are joined with "/" for the file system. With no pieces the check is skipped, and the
    // result is the folder followed by the suffix.
    if (!pieces.isEmpty() && !IsSafeTemplateName(joined))
        return QString();
    return FindFileCaseInsensitive(KindFolder(kind) + joined + suffix);
}

// The translated caption; a table entry that differs only in case ("januari") keeps the name as
// the user wrote it.
QString Caption(const QString& name)
{
    const QString translated = Translate(name);
    return translated.compare(name, Qt::CaseInsensitive) == 0 ? name : translated;
}

TemplateNode FolderNode(const QString& name)
{
    TemplateNode node;
    node.name = name;
    node.caption = Caption(name);
    return node;
}

TemplateNode TemplateLeaf(const QString& name, int kind, int image)
{
    TemplateNode node;
    node.name = name;
    node.caption = Caption(name);
    node.isTemplate = true;
    node.kind = kind;
    node.image = image;
    return node;
}

// The folder child of that name (case ignored), added when missing.
TemplateNode& FolderChild(TemplateNode& parent, const QString& name)
{
    // Only folder nodes match, so a template and a folder of the same name stay separate nodes.
    for (TemplateNode& child : parent.children) {
        if (!child.isTemplate && child.name.compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    parent.children.append(FolderNode(name));
    // The returned reference points into parent.children and stays valid only until that list
    // changes again.
    return parent.children.last();
}

// An index record's template below the root: folders for every piece but the last.
void AddIndexedTemplate(TemplateNode& root, const QString& relativeName, int kind, int image)
{
    const QStringList pieces = PiecesOf(relativeName);
    if (pieces.isEmpty())
        return;
    TemplateNode* node = &root;
    for (int i = 0; i < pieces.size() - 1; ++i)
        node = &FolderChild(*node, pieces.at(i));
    // Example: "Sales\Monthly" adds or reuses the folder "Sales" under the root and puts the leaf
    // "Monthly" in it.
    node->children.append(TemplateLeaf(pieces.last(), kind, image));
}

// The extensions a scanned kind's templates carry: the word processor's templates are
// OpenDocument templates or documents.
QStringList ScannedExtensions(int kind)
{
    // Kind 3 accepts two extensions, tried in this order.
    if (kind == 3)
        return {QStringLiteral(".ott"), QStringLiteral(".odt")};
    return {KindPlaceOf(kind).extension};
}

// The word processor's empty template and the merge's combined document are no templates.
bool IsHiddenTemplate(int kind, const QString& name)
{
    return kind == 3
           && (name.compare(QLatin1String("leeg"), Qt::CaseInsensitive) == 0
               || name.compare(QLatin1String("Samengevoegd"), Qt::CaseInsensitive) == 0);
}

void AddScannedFolder(TemplateNode& node, const QString& folder, int kind, int image)
{
    // Entries come sorted by name ignoring case, and symbolic links are skipped, which keeps the
    // recursion below from following a link into a loop.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    QStringList seen;
    for (const QFileInfo& entry : entries) {
        const QString fileName = entry.fileName();
        if (entry.isDir()) {
            // Scanned subfolders are named with a leading backslash in upper case, unlike folders
            // from an index. Joining such names makes doubled backslashes, which RelativeNameOf
            // collapses.
            TemplateNode& child = FolderChild(node, Backslash + fileName.toUpper());
            AddScannedFolder(child, entry.filePath(), kind, image);
            continue;
        }
        for (const QString& extension : ScannedExtensions(kind)) {
            // The name must be longer than the extension, so a file named only ".ott" is ignored.
            // The break after a match makes each file count only for the first extension it ends
            // with.
            if (fileName.size() <= extension.size() || !fileName.endsWith(extension, Qt::CaseInsensitive))
                continue;
            const QString name = fileName.left(fileName.size() - extension.size());
            // A name met again under another extension or in another case is listed once, for the
            // first file in sort order.
            if (!IsHiddenTemplate(kind, name) && !seen.contains(name, Qt::CaseInsensitive)) {
                seen.append(name);
                node.children.append(TemplateLeaf(name, kind, image));
            }
            break;
        }
    }
}

void SortTree(TemplateNode& node)
{
    // Folders and templates sort together by caption; stable_sort keeps captions that are equal
    // apart from case in their earlier order.
    std::stable_sort(node.children.begin(), node.children.end(), [](const TemplateNode& a, const TemplateNode& b) {
        return a.caption.compare(b.caption, Qt::CaseInsensitive) < 0;
    });
    for (TemplateNode& child : node.children)
        SortTree(child);
}

void Flatten(const TemplateNode& node, QList<const TemplateNode*>* out)
{
    // Nodes are listed pre-order, each before its children, so position 0 is always the root.
    out->append(&node);
    for (const TemplateNode& child : node.children)
        Flatten(child, out);
}

bool PathTo(const TemplateNode& node, const TemplateNode* target, QStringList* path)
{
    for (const TemplateNode& child : node.children) {
        path->append(child.name);
        // The search is depth-first. The path collects names from the root's child down to the
        // target and is left as it was when the target is not found in a branch.
        if (&child == target || PathTo(child, target, path))
            return true;
        path->removeLast();
    }
    return false;
}

// The file of a kind-9 presentation: blanks become "_".
QString PresentationFile(const QString& relativeName)
{
    QString name = ComparableName(relativeName);
    // Example: "My Show" looks for "My_Show_viewlet.html" in kind 9's folder.
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return PathBelowFolder(9, PiecesOf(name), KindPlaceOf(9).extension);
}

bool MoveFileTo(const QString& from, const QString& to)
{
    // QFile::rename fails when the target already exists, so no file is overwritten.
    return QFile::rename(from, to);
}

const char* const PictureExtensions[] = {".bmp", ".jpg", ".gif"};

} // namespace

TemplateKindPlace KindPlaceOf(int kind)
{
    // Each entry gives the kind, its folder below the program folder, the template extension, the
    // index file (empty for none) and a flag.
    static const TemplateKindPlace places[] = {
        {1, QStringLiteral("reports/"), QStringLiteral(".rep"), QStringLiteral("reports.dat"), false},
        {2, QStringLiteral("labels/"), QStringLiteral(".lab"), QStringLiteral("labels.dat"), false},
        {3, QStringLiteral("docsource/"), QStringLiteral(".ott"), QStringLiteral("worddocs.dat"), true},
        {4, QStringLiteral("emails/"), QStringLiteral(".ema"), QString(), true},
        {41, QStringLiteral("emails/"), QStringLiteral(".htm"), QString(), false},
        {5, QStringLiteral("organizers/"), QStringLiteral(".org"), QStringLiteral("organizers.dat"), false},
        {6, QStringLiteral("labels/templates/"), QStringLiteral(".lab"), QStringLiteral("labtemp.dat"), false},
        {9, QStringLiteral("viewlets/"), QStringLiteral("_viewlet.html"), QStringLiteral("r.dat"), false},
    };
    for (const TemplateKindPlace& place : places) {
        if (place.kind == kind)
            return place;
    }
    // An unknown kind borrows kind 1's folder, extension and index under its own number.
    TemplateKindPlace reports = places[0];
    reports.kind = kind;
    return reports;
}

QString KindFolder(int kind)
{
    return ProgramFolder() + KindPlaceOf(kind).folder;
}

int ListGroupOf(int listNumber)
{
    // Several list numbers share one set of templates. Each group is represented by one number,
    // which index records store in field 3; a number not listed stands for itself.
    switch (listNumber) {
    case 16: return 6;
    case 70: case 71: case 72: case 73: case 74: case 75: case 76: case 78:
    case 90: case 91: case 92: case 93: case 94: case 95: case 96: case 98:
    case 170: case 174: case 178: case 190: case 194:
        return 70;
    case 97: return 77;
    case 81: case 82: case 83: case 84: case 86: case 88: case 180: case 184:
        return 80;
    case 102: return 101;
    default: return listNumber;
    }
}

QString ListRootCaption(int listNumber)
{
    // The caption follows the group, except that list 178 keeps the generic caption inside its
    // group.
    switch (ListGroupOf(listNumber)) {
    case 6: return NL("Productenlijsten");
    case 7: return NL("Factuur lay-out");
    case 69: return NL("Verkochte produkten");
    case 70: return listNumber == 178 ? NL("Lijsten") : NL("Lijst gedetailleerd");
    case 77: return NL("Productenhistoriek");
    case 80: return NL("Lijst samengevat per contact");
    case 85: return NL("Aankoopfakturen voor BTW en belastingen");
    case 89: return NL("BTW lijst");
    case 100: return NL("Kalender");
    case 101: return NL("Dagboek");
    default: return NL("Lijsten");
    }
}

TemplateNode BuildTemplateTree(int kind, int listNumber, bool designerActive)
{
    TemplateNode root;
    const TemplateKindPlace place = KindPlaceOf(kind);
    // indexed adds every index record whose name stays inside the folder and that the given test
    // accepts, showing it with the given image.
    const auto indexed = [&](int image, const std::function<bool(const QString& record)>& shows) {
        for (const QString& record : ReadTemplateIndex(kind)) {
            const QString name = FieldOf(record, 1);
            // A record naming a place outside the folder is refused.
            if (IsSafeTemplateName(name) && shows(record))
                AddIndexedTemplate(root, name, kind, image);
        }
    };
    // ofNumber builds a test for field 3 equal to number; a non-numeric field fails because ok
    // stays false, even when number is 0.
    const auto ofNumber = [](int number) {
        return [number](const QString& record) {
            bool ok = false;
            return FieldNumber(record, 3, &ok) == number && ok;
        };
    };
    switch (kind) {
    case 2:
    case 6:
        root.caption = Translate(NL("Etiketten"));
        // Label kinds show the records of the list number, list 6 being looked up as 16.
        indexed(tiLabel, ofNumber(listNumber == 6 ? 16 : listNumber));
        break;
    case 3:
    case 4:
        root.caption = Translate(kind == 3 ? NL("Word") : NL("E-Mails")).toUpper();
        // Kinds 3 and 4 read no index here; their folders are scanned instead.
        AddScannedFolder(root, KindFolder(kind), kind, kind == 3 ? tiWord : tiEmail);
        break;
    case 5:
        root.caption = Translate(NL("Agendas"));
        // With the designer active every agenda record shows; otherwise only those of the list
        // number show.
        indexed(tiAgenda, [&](const QString& record) { return designerActive || ofNumber(listNumber)(record); });
        break;
    case 9:
        root.caption = Translate(NL("Presentaties"));
        // Presentations are listed flat, without folders, for every safe record regardless of its
        // number.
        for (const QString& record : ReadTemplateIndex(kind)) {
            const QString name = FieldOf(record, 1);
            if (IsSafeTemplateName(name))
                root.children.append(TemplateLeaf(name, kind, tiReport));
        }
        break;
    case 41:
        break;
    default:
        // Other kinds have no tree.
        if (kind != 1)
            break;
        root.caption = Translate(ListRootCaption(listNumber));
        indexed(tiReport, [&](const QString& record) {
            const QString file = TemplateFileOf(kind, FieldOf(record, 1));
            // A report must match the list's group and have an existing file, so a record whose
            // file is gone is hidden.
            return ofNumber(ListGroupOf(listNumber))(record) && !file.isEmpty() && QFileInfo(file).isFile();
        });
        break;
    }
    // The root is named after its caption; NamePathAt never includes it in a path.
    root.name = root.caption;
    SortTree(root);
    return root;
}

QList<const TemplateNode*> FlattenTree(const TemplateNode& root)
{
    QList<const TemplateNode*> nodes;
    Flatten(root, &nodes);
    return nodes;
}

QStringList NamePathAt(const TemplateNode& root, int position)
{
    const QList<const TemplateNode*> nodes = FlattenTree(root);
    QStringList path;
    // Position 0, the root, and positions past the end give an empty path.
    if (position > 0 && position < nodes.size())
        PathTo(root, nodes.at(position), &path);
    return path;
}

QString RelativeNameOf(const QStringList& namePath)
{
    QString name = namePath.join(Backslash);
    // Doubled separators from scanned folder names are collapsed until none remain; for example
    // "\A\\B\x" becomes "\A\B\x".
    const QString doubled(2, Backslash);
    while (name.contains(doubled))
        name.replace(doubled, QString(Backslash));
    return name;
}

QString TemplateFileOf(int kind, const QString& relativeName)
{
    if (PiecesOf(relativeName).isEmpty())
        return QString();
    // Kind 9 uses only its own file naming, without the extension search.
    if (kind == 9)
        return PresentationFile(relativeName);
    // The first existing file in extension order wins. When none exists, the path with the kind's
    // main extension is returned even though no file is there.
    for (const QString& extension : ScannedExtensions(kind)) {
        const QString file = PathBelowFolder(kind, PiecesOf(relativeName), extension);
        if (!file.isEmpty() && QFileInfo(file).isFile())
            return file;
    }
    return PathBelowFolder(kind, PiecesOf(relativeName), KindPlaceOf(kind).extension);
}

QString ChosenName(int kind, const QString& relativeName)
{
    // Only kind 4 names carry their extension.
    return kind == 4 ? relativeName + KindPlaceOf(4).extension : relativeName;
}

QString DefaultSelectionKey(int kind, int listNumber, const QString& suffix)
{
    // Example: kind 1, list 70 and suffix "X" give "DEFSJAB1070X".
    return QStringLiteral("DEFSJAB%1%2").arg(kind * 1000 + listNumber).arg(suffix);
}

QStringList ReadTemplateIndex(int kind)
{
    const QString path = IndexPath(kind);
    if (path.isEmpty())
        return {};
    QStringList records;
    for (const QString& line : LoadTextLines(path)) {
        const QString record = UnshiftText(line);
        // Blank records are dropped, so they vanish the next time the index is written.
        if (!record.trimmed().isEmpty())
            records.append(record);
    }
    return records;
}

QString IndexRecordOf(int kind, const QString& relativeName)
{
    for (const QString& record : ReadTemplateIndex(kind)) {
        // The first record naming the template wins; an empty string is returned when none does.
        if (SameName(FieldOf(record, 1), relativeName))
            return record;
    }
    return QString();
}

LabelSheetSize LabelSheetOf(int kind, const QString& relativeName)
{
    const QString record = IndexRecordOf(kind, relativeName);
    LabelSheetSize size;
    bool ok = false;
    // Fields 5 and 6 replace the defaults of LabelSheetSize only when they hold positive numbers.
    const int rows = FieldNumber(record, 5, &ok);
    if (ok && rows > 0)
        size.rows = rows;
    const int columns = FieldNumber(record, 6, &ok);
    if (ok && columns > 0)
        size.columns = columns;
    return size;
}

int BlankLabelsBefore(int rows, int row, int column)
{
    // This counts the labels before the chosen one, filling each column top to bottom first: 8
    // rows, row 3 and column 2 give 8 + 2 = 10.
    return (column - 1) * rows + row - 1;
}

bool SaveIndexRecord(int kind, const QString& relativeName, int listNumber, int rows, int columns)
{
    // The name is stored in its comparable form, so a leading or doubled separator does not create
    // a second record.
    const QString name = ComparableName(relativeName);
    if (!IsSafeTemplateName(name) || KindPlaceOf(kind).indexFile.isEmpty())
        return false;
    QStringList records;
    // When the index cannot be loaded the save stops, and the index is not rewritten.
    if (!LoadLinesForRewrite(IndexPath(kind), &records))
        return false;
    for (QString& record : records)
        record = UnshiftText(record);
    const auto existing = std::find_if(records.begin(), records.end(),
                                       [&](const QString& record) { return SameName(FieldOf(record, 1), name); });
    // A record with the same name is replaced in place with the new list number. Its fields 2 and
    // 4 and any field after 6 are dropped.
    if (existing != records.end()) {
        // An existing record keeps its sheet.
        *existing = QStringLiteral("%1||%2||%3|%4|").arg(name).arg(listNumber).arg(FieldOf(*existing, 5), FieldOf(*existing, 6));
    } else if (kind == 2 || kind == 6) {
        // Label kinds store the given sheet; other kinds leave fields 5 and 6 empty.
        records.append(QStringLiteral("%1||%2||%3|%4|").arg(name).arg(listNumber).arg(rows).arg(columns));
    } else {
        records.append(QStringLiteral("%1||%2||||").arg(name).arg(listNumber));
    }
    return WriteTemplateIndex(kind, records);
}

QString TemplatePictureOf(int kind, const QString& relativeName)
{
    // Extensions are tried in the table's order, and the first existing picture is returned.
    for (const char* extension : PictureExtensions) {
        const QString path = PathBelowFolder(kind, PiecesOf(relativeName), QLatin1String(extension));
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QString TemplateSnapshotFileOf(int kind, const QString& relativeName)
{
    if (PiecesOf(relativeName).isEmpty())
        return QString();
    // The snapshot's path is returned whether or not the file exists.
    return PathBelowFolder(kind, PiecesOf(relativeName), QStringLiteral(".bmp"));
}

bool DeleteTemplate(int kind, const QString& relativeName, QString* error)
{
    const QString file = TemplateFileOf(kind, relativeName);
    if (file.isEmpty()) {
        if (error)
            *error = Translate(NL("Er is geen sjabloon geselecteerd!"));
        return false;
    }
    // A missing file is no error, so the index record is still removed.
    if (QFileInfo::exists(file) && !QFile::remove(file)) {
        if (error)
            *error = FillPlaceholders(Translate(NL("Kan %s niet verwijderen.")), {QDir::toNativeSeparators(file)});
        return false;
    }
    // Only kinds 1 and 5 also remove the .bmp snapshot beside the template.
    if (kind == 1 || kind == 5)
        DeleteFileIfExists(TemplateSnapshotFileOf(kind, relativeName));
    if (KindPlaceOf(kind).indexFile.isEmpty())
        return true;
    QStringList records = ReadTemplateIndex(kind);
    const auto removed = std::remove_if(records.begin(), records.end(), [&](const QString& record) {
        return SameName(FieldOf(record, 1), relativeName);
    });
    // When no record matches, the index is left as it is and not written.
    if (removed == records.end())
        return true;
    records.erase(removed, records.end());
    return WriteTemplateIndex(kind, records);
}

QStringList ImportTemplates(int kind, int listNumber, const QStringList& files)
{
    const TemplateKindPlace place = KindPlaceOf(kind);
    const QString folder = KindFolder(kind);
    QDir().mkpath(folder);
    QStringList imported;
    QStringList records = ReadTemplateIndex(kind);
    for (const QString& source : files) {
        const QFileInfo info(source);
        const QString fileName = info.fileName();
        // Only files with the kind's main extension and a non-empty name are taken; for kind 3
        // that leaves out .odt files.
        if (!info.isFile() || !fileName.endsWith(place.extension, Qt::CaseInsensitive)
            || fileName.size() <= place.extension.size())
            continue;
        const QString name = fileName.left(fileName.size() - place.extension.size());
        const QString target = folder + name + place.extension;
        if (!IsSafeTemplateName(name))
            continue;
        // An existing template of that name is never overwritten: the user gets a notice and the
        // file is skipped.
        if (QFileInfo::exists(FindFileCaseInsensitive(target))) {
            ShowNotice(NL("Sjabloon met zelfde naam bestaat al"));
            continue;
        }
        if (!QFile::copy(source, target))
            continue;
        // A .bmp picture beside the source with the same base name is copied along.
        CopyFileIfExists(FindFileCaseInsensitive(info.path() + QLatin1Char('/') + name + QStringLiteral(".bmp")),
                         folder + name + QStringLiteral(".bmp"));
        imported.append(name);
        if (place.indexFile.isEmpty())
            continue;
        QString record;
        if (kind == 2 || kind == 6) {
            // The companion is the source path with "i" appended. Its first line, renamed to the
            // new template, becomes the record.
            const QStringList companion = LoadTextLines(source + QLatin1Char('i'));
            if (!companion.isEmpty() && !companion.first().trimmed().isEmpty()) {
                record = RenamedRecord(companion.first().trimmed(), name);
            } else {
                // Without its companion the record comes from the template's own sheet.
                const TemplateReadResult read = ReadReportTemplate(target);
                record = QStringLiteral("%1||%2||%3|%4|").arg(name).arg(listNumber == 6 ? 16 : listNumber)
                             .arg(read.report.labels.rows).arg(read.report.labels.columns);
            }
        } else {
            // Agendas (kind 5) are filed under number 1; other kinds are filed under the list's
            // group.
            record = QStringLiteral("%1||%2|||").arg(name).arg(kind == 5 ? 1 : ListGroupOf(listNumber));
        }
        records.append(record);
    }
    // The index is written once after the loop, and only when something was imported.
    if (!imported.isEmpty() && !place.indexFile.isEmpty())
        WriteTemplateIndex(kind, records);
    return imported;
}

QString MoveTemplate(int kind, const QString& relativeName, const QStringList& folderPath, QString* error)
{
    const auto refuse = [error](const QString& translated) {
        if (error)
            *error = translated;
        return QString();
    };
    const QString source = TemplateFileOf(kind, relativeName);
    const QStringList pieces = PiecesOf(relativeName);
    // Kind 9 templates are never moved.
    if (source.isEmpty() || !QFileInfo(source).isFile() || kind == 9)
        return refuse(Translate(NL("Er is geen sjabloon geselecteerd!")));
    QStringList folderPieces;
    for (const QString& piece : folderPath)
        folderPieces += PiecesOf(piece);
    // An empty folder path moves the template to the kind's top folder. Pieces that would leave
    // the folder give an empty path, and the move is refused.
    const QString targetFolder = folderPieces.isEmpty() ? KindFolder(kind)
                                                        : PathBelowFolder(kind, folderPieces, QString());
    if (targetFolder.isEmpty())
        return refuse(Translate(NL("Er is geen sjabloon geselecteerd!")));
    const QString targetDir = targetFolder.endsWith(QLatin1Char('/')) ? targetFolder : targetFolder + QLatin1Char('/');
    const QString target = targetDir + QFileInfo(source).fileName();
    // Moving over an existing template is refused, with case ignored.
    if (QFileInfo::exists(FindFileCaseInsensitive(target)))
        return refuse(Translate(NL("Sjabloon met zelfde naam bestaat al")));
    if (!QDir().mkpath(targetDir) || !MoveFileTo(source, target))
        return refuse(FillPlaceholders(Translate(NL("Kan %s niet verplaatsen.")), {QDir::toNativeSeparators(source)}));
    // The new relative name is the folder path followed by the template's last piece: folder "Old"
    // and "A\B" give "Old\B".
    const QString newName = RelativeNameOf(QStringList(folderPath) << pieces.last());
    if (!KindPlaceOf(kind).indexFile.isEmpty()) {
        QStringList records = ReadTemplateIndex(kind);
        for (QString& record : records) {
            if (SameName(FieldOf(record, 1), relativeName))
                record = RenamedRecord(record, newName);
        }
        // If the index cannot be written, the file is moved back, so disk and index stay in step.
        if (!WriteTemplateIndex(kind, records)) {
            MoveFileTo(target, source);
            return refuse(FillPlaceholders(Translate(NL("Kan %s niet verplaatsen.")), {QDir::toNativeSeparators(source)}));
        }
    }
    // The picture of the template goes along, never over another one.
    const QString picture = TemplatePictureOf(kind, relativeName);
    if (!picture.isEmpty()) {
        const QString pictureTarget = targetDir + QFileInfo(picture).fileName();
        if (!QFileInfo::exists(FindFileCaseInsensitive(pictureTarget)))
            MoveFileTo(picture, pictureTarget);
    }
    return newName;
}

QString TemplateBodyText(const QString& file)
{
    QStringList lines = LoadTextLines(file);
    // The first line, the subject line, is dropped; the body is the rest joined with "\n".
    if (!lines.isEmpty())
        lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}

bool SaveTemplateBody(const QString& file, const QString& body)
{
    const QStringList old = LoadTextLines(file);
    QString text = body;
    // CRLF and lone CR line ends both become "\n" before the text is split into lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The file's existing first line is kept; a new file gets a "SUBJECT " line.
    const QStringList lines = QStringList{old.isEmpty() ? QStringLiteral("SUBJECT ") : old.first()} + text.split(QLatin1Char('\n'));
    const QString joined = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Text that survives a round trip through Windows-1252 is saved by SaveTextLines. Other text
    // is written as UTF-8 with CRLF line ends, after the three-byte prefix shown.
    if (DecodeWindows1252(EncodeWindows1252(joined)) == joined)
        return SaveTextLines(file, lines);
    return SaveBytesAtomically(file, QByteArrayLiteral("\xEF\xBB\xBF") + joined.toUtf8());
}
