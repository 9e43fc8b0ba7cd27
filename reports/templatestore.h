#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The templates of every kind the template selector offers, window-free: where each kind lives,
// its index file, the list groups, the selector's tree as plain data, relative names, and
// importing, deleting and moving templates. Every name stays inside its kind's folder.

// Where a kind's templates live under the program folder. Unknown kinds live as reports.
struct TemplateKindPlace
{
    int kind = 1;
    QString folder;     // "reports/", relative to the program folder
    QString extension;  // ".rep"
    QString indexFile;  // "reports.dat"; empty when the kind has none
    bool scanned = false; // the tree comes from the folder's files, not from the index
};
TemplateKindPlace KindPlaceOf(int kind);
// The kind's folder under the program folder, with "/".
QString KindFolder(int kind);

// The list group a list number shows and the root caption (Dutch, untranslated) of its tree.
int ListGroupOf(int listNumber);
QString ListRootCaption(int listNumber);

// Tree images of the selector's image list.
enum TemplateImage { tiFolder = 30, tiReport = 12, tiLabel = 32, tiWord = 28, tiEmail = 17, tiAgenda = 29 };

// One node of the selector's tree. `name` is the piece of the relative name the node stands
// for; `caption` is what the tree shows (translated), so a translation never changes a name.
struct TemplateNode
{
    QString name;
    QString caption;
    bool isTemplate = false;
    int image = tiFolder;
    int kind = 0;       // template nodes: the kind, shown as overlay
    QList<TemplateNode> children;
};

// The whole tree of a kind for the caller's list number (kinds 2, 5, 6: the number the
// records are filtered on). `designerActive`: agendas show every record.
TemplateNode BuildTemplateTree(int kind, int listNumber, bool designerActive = false);
// The nodes top to bottom (the root first), as a tree view shows them fully expanded.
QList<const TemplateNode*> FlattenTree(const TemplateNode& root);
// The path of names from below the root to the node at `position` of FlattenTree; empty for
// the root or a position out of range.
QStringList NamePathAt(const TemplateNode& root, int position);

// The relative name of a path of node names below the root: joined with "\", every doubled
// "\" reduced to one ("\KLANTEN" + "Januari" gives "\KLANTEN\Januari").
QString RelativeNameOf(const QStringList& namePath);
// The template file a relative name names: the kind's folder + name + extension, each part
// found regardless of case. Empty when the name would leave the folder.
QString TemplateFileOf(int kind, const QString& relativeName);
// What the caller receives: for e-mail templates the relative name with ".ema".
QString ChosenName(int kind, const QString& relativeName);

// The admin.ini key of the selection a kind and list number remember.
QString DefaultSelectionKey(int kind, int listNumber, const QString& suffix);

// The records of the kind's index file, unshifted; none when the kind has no index file.
QStringList ReadTemplateIndex(int kind);
// The record whose field 1 is the relative name (case and separators ignored); empty if none.
QString IndexRecordOf(int kind, const QString& relativeName);
// Rows and columns of a label template's sheet (fields 5 and 6 of its record; 1 when missing
// or invalid).
struct LabelSheetSize
{
    int rows = 1;
    int columns = 1;
};
LabelSheetSize LabelSheetOf(int kind, const QString& relativeName);
// The blank labels before the start position, counted column by column.
int BlankLabelsBefore(int rows, int row, int column);

// Writes a template's index record the way the designer saves it: a new record
// "name||list||||" (labels "name||list||rows|columns|"), an existing one keeps its fields 5
// and 6. False for an unsafe name or a write error.
bool SaveIndexRecord(int kind, const QString& relativeName, int listNumber, int rows = 0, int columns = 0);

// The picture shown for a template: its folder + relative name + ".bmp", ".jpg" or ".gif", the
// first that exists; empty when none does.
QString TemplatePictureOf(int kind, const QString& relativeName);

// Where a template's own picture (the preview's "Snapshot") is saved: its folder + relative name
// + ".bmp"; empty when the name would leave the folder.
QString TemplateSnapshotFileOf(int kind, const QString& relativeName);

// Deletes the template file (reports and agendas with their ".bmp" picture) and its index
// record. False with the reason in *error.
bool DeleteTemplate(int kind, const QString& relativeName, QString* error = nullptr);

// Copies the files into the kind's folder with the picture beside each, and gives each an
// index record (reports "name||group|||", agendas "name||1|||", labels the record of the
// file's companion (its name + "i") under the new name). A file whose name is taken is
// skipped and told ("Sjabloon met zelfde naam bestaat al"). The names imported.
QStringList ImportTemplates(int kind, int listNumber, const QStringList& files);

// Moves the template into the folder named by the path of folder names below the root
// (empty: the root), its picture along, and renames its index record. Refused when the
// target exists or a name would leave the folder. The new relative name, empty when refused
// (*error says why).
QString MoveTemplate(int kind, const QString& relativeName, const QStringList& folderPath, QString* error = nullptr);

// An e-mail template's body: the file without its first line.
QString TemplateBodyText(const QString& file);
// Writes the text back as the body, the first line (the subject) kept. Characters that
// Windows-1252 cannot hold make the file UTF-8 with a byte order mark.
bool SaveTemplateBody(const QString& file, const QString& body);
