/*
 * Reads and writes card layout templates, in which each control is a pipe-separated line of nine
 * fields. Reading tries a language-suffixed template before the plain one and parses each control
 * line into a LayoutLine, clamping what it reads. ControlsFromLayout turns those lines into
 * CardControls: it matches bound lines to the table's columns, drops the unmatched ones and puts
 * shapes first. Writing goes the other way: it turns controls back into lines and rebuilds the
 * user template from the administration's field definitions, the indexes and those lines. It also
 * saves picture controls as BMP files and copies the standard template for a missing sibling
 * extension.
 */
#include "cards/layouttemplate.h"

#include "foundation/files.h"
#include "foundation/records.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <climits>

// The backslash is doubled so that UnescapeCaption can tell an escape from text. "a|b" becomes
// "a\vb", so the pipe can no longer split the line's fields.
QString EscapeCaption(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (QChar c : caption) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '|': out += QStringLiteral("\\v"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

QString UnescapeCaption(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        // A backslash before anything else is an older caption's own character.
        const QChar meant = next == u'\\' ? QChar(u'\\') : next == u'v' ? QChar(u'|')
                          : next == u'n'  ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : QChar();
        if (c == u'\\' && !meant.isNull()) {
            out += meant;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// A number too large for an int still counts as a (huge) number, to be clamped.
int NumberOr(const QString& field, int fallback)
{
    bool ok = false;
    const qlonglong value = field.trimmed().toLongLong(&ok);
    // The value is clamped rather than rejected, so "99999999999" becomes INT_MAX, which the
    // callers then cut further.
    return ok ? int(std::clamp<qlonglong>(value, INT_MIN, INT_MAX)) : fallback;
}

// A size of 0 or less means "the control's default"; a huge one is cut to what a card shows.
int ClampedSize(int value)
{
    return value <= 0 ? 0 : qMin(value, kMaxCardExtent);
}

int InRange(int value, int low, int high)
{
    // An out-of-range value falls to low rather than being clamped: with the range 1 to 3, 7 gives
    // 1.
    return value < low || value > high ? low : value;
}

} // namespace

// The fields are read in the order LayoutLineText writes them: text, kind, left, top, width,
// height, font or picture, size or bevel style, bevel shape. A blank line or a kind that is not a
// positive number returns false and leaves out untouched.
bool ParseLayoutLine(const QString& line, LayoutLine* out)
{
    if (line.trimmed().isEmpty())
        return false;
    bool kindOk = false;
    const int kind = FieldOf(line, 2).trimmed().toInt(&kindOk);
    if (!kindOk || kind <= 0)
        return false;
    LayoutLine result;
    result.kind = kind;
    result.text = IsCaptionKind(kind) ? UnescapeCaption(FieldOf(line, 1)) : FieldOf(line, 1).trimmed();
    // Positions are clamped into 0 to kMaxCardExtent. A missing width or height defaults to 100 or
    // 20, and 0 or less is kept as 0, meaning the control's default.
    result.left = qBound(0, NumberOr(FieldOf(line, 3), 0), kMaxCardExtent);
    result.top = qBound(0, NumberOr(FieldOf(line, 4), 0), kMaxCardExtent);
    result.width = ClampedSize(NumberOr(FieldOf(line, 5), 100));
    result.height = ClampedSize(NumberOr(FieldOf(line, 6), 20));
    result.fontOrPicture = FieldOf(line, 7).trimmed();
    const int eighth = NumberOr(FieldOf(line, 8), 0);
    // For a bevel, the eighth field is its style and the ninth its shape, each falling back to the
    // low end of its range. For any other kind, the eighth field is a font size.
    if (kind == kKindBevel) {
        result.sizeOrStyle = InRange(eighth, kBevelLowered, kBevelRaised);
        result.shape = InRange(NumberOr(FieldOf(line, 9), 0), kBevelPanel, kBevelRightLine);
    } else {
        result.sizeOrStyle = ClampedFontSize(eighth);
    }
    *out = result;
    return true;
}

QString LayoutLineText(const LayoutLine& line)
{
    const QString text = IsCaptionKind(line.kind) ? EscapeCaption(line.text) : line.text;
    const bool bevel = line.kind == kKindBevel;
    // For a non-bevel control, a font size of 0 writes an empty eighth field, which NumberOr reads
    // back as 0. The ninth field is empty except for bevels.
    const QString eighth = bevel || line.sizeOrStyle > 0 ? QString::number(line.sizeOrStyle) : QString();
    const QString ninth = bevel ? QString::number(line.shape) : QString();
    return QStringList{text,
                       QString::number(line.kind),
                       QString::number(line.left),
                       QString::number(line.top),
                       QString::number(line.width),
                       QString::number(line.height),
                       line.fontOrPicture,
                       eighth,
                       ninth}
               .join(QLatin1Char('|'))
           + QLatin1Char('|');
}

QString TemplateLanguageSuffix(int languageIndex)
{
    return FieldOf(QStringLiteral("|f|e|d|"), languageIndex);
}

bool ReadLayoutTemplate(const QString& file, int languageIndex, LayoutTemplate* out, QString* error)
{
    // An empty suffix skips the language candidate, so only the plain file is tried.
    const QString suffix = TemplateLanguageSuffix(languageIndex);
    QStringList candidates;
    if (!suffix.isEmpty())
        candidates.append(file + suffix);
    candidates.append(file);
    // The first candidate that ReadTableTemplate accepts wins, and control lines that do not parse
    // are dropped without an error.
    for (const QString& candidate : candidates) {
        LayoutTemplate result;
        if (!ReadTableTemplate(candidate, &result.table))
            continue;
        for (const QString& text : result.table.controls) {
            LayoutLine line;
            if (ParseLayoutLine(text, &line))
                result.lines.append(line);
        }
        // The stored name is the path as found on disk, whatever case the caller used.
        result.file = FindFileCaseInsensitive(candidate);
        *out = result;
        return true;
    }
    // The message names the plain file even when a language variant was tried first.
    if (error)
        *error = FillPlaceholders(Translate(NL("Het sjabloon %s kan niet gelezen worden.")),
                                  {QDir::toNativeSeparators(file)});
    return false;
}

namespace {

// The match ignores case and takes the first column that matches. The returned pointer points into
// columns and is valid only while that list lives.
const FieldDefinition* ColumnNamed(const QList<FieldDefinition>& columns, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (const FieldDefinition& column : columns)
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

QByteArray PictureIn(const QStringList& folders, const QString& file)
{
    // Only a bare file name is looked up; one holding a slash or backslash gives no picture. The
    // folders are tried in order.
    if (file.isEmpty() || file.contains(u'/') || file.contains(u'\\'))
        return QByteArray();
    for (const QString& folder : folders) {
        QFile picture(FindFileCaseInsensitive(NormaliseFolder(folder) + file));
        if (picture.open(QIODevice::ReadOnly))
            return picture.readAll();
    }
    return QByteArray();
}

// Plain edits without a width take one from the column's size.
bool TakesWidthFromSize(const CardControl& control)
{
    return control.className == u"TBlDBEdit" && control.kind != kKindIcon;
}

int WidthFromSize(int size, int panelWidth)
{
    // Example: with a panel 400 wide, size 10 gives 70 and size 60 gives 330, cut to 300. With a
    // panel 80 wide, the width is raised to 30.
    return qBound(30, qMin(panelWidth - 70, size * 7), 300);
}

CardControl ControlOfLine(const LayoutLine& line, const FieldDefinition* column, const LayoutBuildContext& context)
{
    CardControl control;
    control.kind = line.kind;
    control.className = ClassForKind(line.kind);
    control.field = column ? column->name : QString();
    const QSize standard = DefaultControlSize(control.className);
    // A width or height given in the line wins; 0 falls back to the class's default size.
    QSize size(line.width > 0 ? line.width : standard.width(), line.height > 0 ? line.height : standard.height());
    // The column's size sets the width only when the line gave none.
    if (line.width <= 0 && column && column->size > 0 && TakesWidthFromSize(control))
        size.setWidth(WidthFromSize(column->size, context.panelWidth));

    switch (line.kind) {
    case kKindStoredPicture:
        control.stretch = true;
        break;
    case kKindExternalPicture:
        control.center = true;
        break;
    case kKindPicture: {
        control.stretch = true;
        control.picture = PictureIn(context.pictureFolders, line.fontOrPicture);
        // An unreadable picture gives an invalid size and leaves the default size. A readable one
        // fills only the extents that the line left at 0.
        const QSize own = QImage::fromData(control.picture).size();
        if (own.isValid() && line.width <= 0)
            size.setWidth(own.width());
        if (own.isValid() && line.height <= 0)
            size.setHeight(own.height());
        break;
    }
    case kKindBevel:
        control.bevelStyle = line.sizeOrStyle;
        control.bevelShape = line.shape;
        break;
    default:
        control.fontName = line.fontOrPicture;
        control.fontSize = line.sizeOrStyle;
        break;
    }
    // Caption kinds show the line's text; kind 4 shows its field's name, translated.
    if (IsCaptionKind(line.kind))
        control.caption = line.text;
    else if (line.kind == 4)
        control.caption = Translate(control.field);
    control.bounds = ClampedBounds(QRect(QPoint(line.left, line.top), size));
    return control;
}

} // namespace

QList<CardControl> ControlsFromLayout(const QList<LayoutLine>& lines, const LayoutBuildContext& context)
{
    QList<CardControl> built;
    for (const LayoutLine& line : lines) {
        // Lines with kind 0 or less and icon lines build no control.
        if (line.kind <= 0 || line.kind == kKindIcon)
            continue;
        // A bound line whose text names no column is dropped, so a template naming a column the
        // table lacks loses that control.
        const FieldDefinition* column = IsBoundKind(line.kind) ? ColumnNamed(context.columns, line.text) : nullptr;
        if (IsBoundKind(line.kind) && !column)
            continue;
        built.append(ControlOfLine(line, column, context));
    }
    // Shapes lie behind everything; the rest keeps the template's order.
    std::stable_partition(built.begin(), built.end(),
                          [](const CardControl& control) { return control.kind == kKindBevel; });
    // After the partition, stackOrder is the position, so bevels get the lowest numbers. Tab
    // numbers count only focusable classes: for a bevel, an edit and a label, only the edit would
    // get 0, assuming just that class is focusable.
    int tab = 0;
    for (int i = 0; i < built.size(); ++i) {
        built[i].stackOrder = i;
        built[i].tabOrder = IsFocusableClass(built[i].className) ? tab++ : -1;
    }
    // Names are assigned after the ordering, to the final list.
    AssignControlNames(&built);
    return built;
}

namespace {

bool WrittenInStackPass(int kind)
{
    // The kinds written by stacking order, in the second pass of LayoutLinesOfCard.
    return kind == 3 || kind == kKindLabel || kind == kKindPicture || kind == kKindBevel
        || kind == kKindExternalPicture || (kind >= 200 && kind <= 1000);
}

// The designer's first pass: every other bound kind, so a plain edit of a kind outside the
// listed ones (16, a plain text column) is not lost from the user's template.
bool WrittenInTabPass(int kind)
{
    return IsBoundKind(kind) && !WrittenInStackPass(kind);
}

LayoutLine LineOfControl(const CardControl& control)
{
    LayoutLine line;
    line.kind = control.kind;
    line.left = control.bounds.left();
    line.top = control.bounds.top();
    line.width = control.bounds.width();
    line.height = control.bounds.height();
    switch (control.kind) {
    case kKindStoredPicture:
    case kKindExternalPicture:
        line.text = control.field;
        break;
    case kKindPicture:
        line.fontOrPicture = control.name + QStringLiteral(".bmp");
        break;
    case kKindBevel:
        line.sizeOrStyle = control.bevelStyle;
        line.shape = control.bevelShape;
        break;
    default:
        line.text = IsCaptionKind(control.kind) ? control.caption : control.field;
        line.fontOrPicture = control.fontName;
        line.sizeOrStyle = control.fontSize;
        break;
    }
    return line;
}

} // namespace

QList<LayoutLine> LayoutLinesOfCard(const QList<CardControl>& controls)
{
    // Both lists hold pointers into controls, which must not change during this call.
    QList<const CardControl*> byTab;
    QList<const CardControl*> byStack;
    for (const CardControl& control : controls) {
        // A control with a negative tabOrder only reaches the stack pass.
        if (control.tabOrder >= 0)
            byTab.append(&control);
        byStack.append(&control);
    }
    std::stable_sort(byTab.begin(), byTab.end(),
                     [](const CardControl* a, const CardControl* b) { return a->tabOrder < b->tabOrder; });
    std::stable_sort(byStack.begin(), byStack.end(),
                     [](const CardControl* a, const CardControl* b) { return a->stackOrder < b->stackOrder; });
    QList<LayoutLine> lines;
    // The first pass writes bound kinds in tab order, skipping those with no field. The second
    // writes the stack kinds in stacking order. A kind written in neither pass is left out of the
    // file.
    for (const CardControl* control : byTab)
        if (WrittenInTabPass(control->kind) && !control->field.isEmpty())
            lines.append(LineOfControl(*control));
    for (const CardControl* control : byStack)
        if (WrittenInStackPass(control->kind))
            lines.append(LineOfControl(*control));
    return lines;
}

QString CardTableOfModule(int module)
{
    // Modules 0 to 2 use the address table and modules 6 and 8 the product table; any other module
    // gives an empty name.
    if (module >= 0 && module <= 2)
        return QStringLiteral("Adressen");
    if (module == 6 || module == 8)
        return QStringLiteral("Products");
    return QString();
}

namespace {

QString TemplateExtension(int module)
{
    // Every module other than the product ones, including those without a table, uses ".cb".
    return CardTableOfModule(module) == u"Products" ? QStringLiteral(".pb") : QStringLiteral(".cb");
}

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool SavePictures(const QString& folder, const QList<CardControl>& controls, QString* error)
{
    for (const CardControl& control : controls) {
        if (control.kind != kKindPicture || control.picture.isEmpty())
            continue;
        const QImage image = QImage::fromData(control.picture);
        QByteArray bitmap;
        QBuffer buffer(&bitmap);
        // Each picture is re-encoded as BMP whatever format its bytes had.
        if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP"))
            continue;   // a picture the card cannot show is not worth a file either
        // The folder is made only once there is a picture to write.
        if (!QDir().mkpath(folder))
            return Fail(error, QStringLiteral("cannot make %1").arg(folder));
        // The file takes the control's name plus ".bmp", the same name LineOfControl writes into
        // the picture field.
        const QString file = folder + control.name + QStringLiteral(".bmp");
        if (!SaveBytesAtomically(file, bitmap))
            return Fail(error, QStringLiteral("cannot write %1").arg(file));
    }
    return true;
}

} // namespace

QString UserTemplateFile(const LayoutTemplateTarget& target)
{
    // Example: for administration "Shop" in module 6, this gives the normalised datadefs folder
    // followed by "User_Shop.pb".
    return NormaliseFolder(target.datadefsFolder) + QStringLiteral("User_") + target.administrationName
         + TemplateExtension(target.module);
}

bool WriteLayoutTemplate(const LayoutTemplateTarget& target, const QList<CardControl>& controls, QString* error)
{
    const QString datadefs = NormaliseFolder(target.datadefsFolder);
    const QString definitions = FindFileCaseInsensitive(NormaliseFolder(target.administrationFolder)
                                                        + CardTableOfModule(target.module) + QStringLiteral(".dat"));
    bool read = false;
    QStringList lines = LoadTextLines(definitions, &read);
    if (!read)
        return Fail(error, QStringLiteral("cannot read %1").arg(definitions));
    // Empty lines are removed before the sections are assembled: the field definitions under
    // [FIELDS], then [INDEXES], then [CONTROLS].
    lines.removeAll(QString());
    lines.prepend(QStringLiteral("[FIELDS]"));
    lines.append(QStringLiteral("[INDEXES]"));
    for (const TemplateIndex& index : target.indexes)
        lines.append(index.name + QLatin1Char('|') + index.fields.join(QLatin1Char(';')) + QLatin1Char('|'));
    lines.append(QStringLiteral("[CONTROLS]"));
    for (const LayoutLine& line : LayoutLinesOfCard(controls))
        lines.append(LayoutLineText(line));

    // Pictures are saved first; if one fails, the function returns before the template is written.
    if (!SavePictures(datadefs + target.administrationName + QLatin1Char('/'), controls, error))
        return false;
    const QString file = FindFileCaseInsensitive(UserTemplateFile(target));
    if (!SaveTextLines(file, lines))
        return Fail(error, QStringLiteral("cannot write %1").arg(file));

    // The user file just written already exists, so only the other extension can be copied from
    // "standaard". A missing standard file is skipped without error.
    for (const QString& extension : {QStringLiteral(".cb"), QStringLiteral(".pb")}) {
        const QString pair = datadefs + QStringLiteral("User_") + target.administrationName + extension;
        if (QFileInfo::exists(FindFileCaseInsensitive(pair)))
            continue;
        const QString standard = FindFileCaseInsensitive(datadefs + QStringLiteral("standaard") + extension);
        if (QFileInfo::exists(standard) && !CopyFileIfExists(standard, pair))
            return Fail(error, QStringLiteral("cannot write %1").arg(pair));
    }
    return true;
}
