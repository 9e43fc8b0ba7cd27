/*
 * Stores a card's controls in a binary screen file and reads them back, tolerating damage record
 * by record. A file is a seven-byte signature and a version byte, then one record per control,
 * each headed by its big-endian length and a 16-bit checksum; inside a record every property is a
 * length-prefixed name, a type tag and a value. EncodeScreen writes focusable controls in tab
 * order, then the rest by stacking order. DecodeScreen keeps each record that decodes and matches
 * its checksum and lists the rest in leftOut; ReadScreenFile, KeepDamagedScreenFile and
 * DamagedScreenMessage serve the rebuilding of screens.
 */
#include "cards/screenfile.h"

#include "foundation/files.h"
#include "foundation/textfile.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace {

// Only the first seven characters are written and compared; the literal's terminating zero is not
// part of the file.
constexpr char kMagic[] = "QLNCARD";   // 7 characters, then the version byte
constexpr int kMagicSize = 7;
// Written after the signature; DecodeScreen steps over this byte without checking it.
constexpr char kVersion = 1;
// A record of 120 bytes gets the header 00 00 00 78 followed by the two bytes of its qChecksum.
constexpr int kRecordHeader = 6;       // length (4) + checksum (2)
// A screen file is a few kilobytes plus its pictures; anything far beyond is no screen file.
constexpr qint64 kMaxScreenFileSize = 256 * 1024 * 1024;

// The tag tells the reader where a value ends: an int is 4 bytes, text and bytes a length-prefixed
// chunk, a list a count followed by that many chunks.
enum Tag : char { TagInt = 'i', TagText = 's', TagBytes = 'b', TagList = 'l' };

// Builds one record's bytes property by property. Empty texts, byte arrays and lists and invalid
// colours are not written at all, so on reading those fields keep the defaults of CardControl.
class RecordWriter
{
public:
    void Int(const char* name, int value)
    {
        Name(name, TagInt);
        // A negative value travels as its two's-complement bit pattern and comes back through the
        // int cast in DecodeControl.
        Append32(quint32(value));
    }
    void Text(const char* name, const QString& value)
    {
        if (value.isEmpty())
            return;
        Name(name, TagText);
        Chunk(value.toUtf8());
    }
    void Bytes(const char* name, const QByteArray& value)
    {
        if (value.isEmpty())
            return;
        Name(name, TagBytes);
        Chunk(value);
    }
    void List(const char* name, const QStringList& values)
    {
        if (values.isEmpty())
            return;
        Name(name, TagList);
        Append32(quint32(values.size()));
        for (const QString& value : values)
            Chunk(value.toUtf8());
    }
    void Color(const char* name, const QColor& color)
    {
        if (color.isValid())
            Int(name, int(color.rgba()));
    }
    const QByteArray& Data() const { return m_data; }

private:
    void Name(const char* name, Tag tag)
    {
        const QByteArray bytes(name);
        // Names take a single length byte; RecordReader::Name treats a length of zero as damage.
        m_data.append(char(bytes.size()));
        m_data.append(bytes);
        m_data.append(char(tag));
    }
    void Append32(quint32 value)
    {
        char buffer[4];
        // Numbers are big-endian: 640 is written as 00 00 02 80.
        qToBigEndian(value, buffer);
        m_data.append(buffer, 4);
    }
    void Chunk(const QByteArray& bytes)
    {
        // The text "Naam" becomes 00 00 00 04 followed by its four UTF-8 bytes.
        Append32(quint32(bytes.size()));
        m_data.append(bytes);
    }

    QByteArray m_data;
};

// Reads within one record; every read checks the bytes left, so a damaged length never reads or
// allocates past the record.
class RecordReader
{
public:
    // The view points into the caller's bytes, which must outlive the reader.
    explicit RecordReader(QByteArrayView data) : m_data(data) {}

    bool AtEnd() const { return m_pos == m_data.size(); }
    std::optional<QByteArray> Name()
    {
        const auto size = Byte();
        // Fails at the record's end, on a zero length, or on a name running past the bytes left.
        if (!size || *size == 0 || !Has(*size))
            return std::nullopt;
        return Take(*size).toByteArray();
    }
    std::optional<char> TagByte()
    {
        const auto byte = Byte();
        return byte ? std::optional<char>(char(*byte)) : std::nullopt;
    }
    std::optional<quint32> Number()
    {
        if (!Has(4))
            return std::nullopt;
        // Has(4) guarantees Take yields exactly four bytes to convert.
        return qFromBigEndian<quint32>(Take(4).data());
    }
    std::optional<QByteArrayView> Chunk()
    {
        // The length is checked against the bytes left before anything is taken, so a damaged
        // length such as FF FF FF FF yields nullopt instead of a huge slice.
        const auto size = Number();
        if (!size || !Has(*size))
            return std::nullopt;
        return Take(*size);
    }

private:
    // Subtracting from the size compares a large n without adding it to the position.
    bool Has(qint64 n) const { return n <= m_data.size() - m_pos; }
    std::optional<quint8> Byte()
    {
        if (!Has(1))
            return std::nullopt;
        return quint8(m_data.at(m_pos++));
    }
    QByteArrayView Take(qint64 n)
    {
        const QByteArrayView part = m_data.sliced(m_pos, n);
        m_pos += n;
        return part;
    }

    QByteArrayView m_data;
    qint64 m_pos = 0;
};

// Property names here must match those ApplyNumber and ApplyText recognise, or the value is
// dropped on reading. Bounds go as four separate ints; font style packs bold, italic and underline
// into bits 1, 2 and 4, so bold italic is 3.
QByteArray EncodeControl(const CardControl& c)
{
    RecordWriter w;
    w.Text("class", c.className);
    w.Text("name", c.name);
    w.Int("kind", c.kind);
    w.Int("left", c.bounds.left());
    w.Int("top", c.bounds.top());
    w.Int("width", c.bounds.width());
    w.Int("height", c.bounds.height());
    w.Int("tabOrder", c.tabOrder);
    w.Int("stackOrder", c.stackOrder);
    w.Text("fontName", c.fontName);
    w.Int("fontSize", c.fontSize);
    w.Int("fontStyle", (c.fontBold ? 1 : 0) | (c.fontItalic ? 2 : 0) | (c.fontUnderline ? 4 : 0));
    w.Color("fontColor", c.fontColor);
    w.Color("color", c.color);
    w.Text("caption", c.caption);
    w.Text("hint", c.hint);
    w.Text("field", c.field);
    w.List("listItems", c.listItems);
    w.Bytes("picture", c.picture);
    w.Int("stretch", c.stretch);
    w.Int("center", c.center);
    w.Int("bevelStyle", c.bevelStyle);
    w.Int("bevelShape", c.bevelShape);
    w.Int("border", c.border);
    w.Int("caseMode", c.caseMode);
    if (c.focusColor.isValid())
        w.Color("focusColor", c.focusColor);
    return w.Data();
}

// One property into the control; unknown names are passed over.
void ApplyNumber(CardControl* c, const QByteArray& name, int value, QRect* bounds)
{
    // Left and top move the rectangle keeping its size, width and height resize it from its
    // top-left corner, so the four can arrive in any order and give the same rectangle.
    if (name == "kind") c->kind = value;
    else if (name == "left") bounds->moveLeft(value);
    else if (name == "top") bounds->moveTop(value);
    else if (name == "width") bounds->setWidth(value);
    else if (name == "height") bounds->setHeight(value);
    else if (name == "tabOrder") c->tabOrder = value;
    else if (name == "stackOrder") c->stackOrder = value;
    else if (name == "fontSize") c->fontSize = value;
    else if (name == "fontStyle") {
        // A font style of 5 sets bold and underline but not italic.
        c->fontBold = value & 1;
        c->fontItalic = value & 2;
        c->fontUnderline = value & 4;
    }
    else if (name == "fontColor") c->fontColor = QColor::fromRgba(QRgb(value));
    else if (name == "color") c->color = QColor::fromRgba(QRgb(value));
    else if (name == "stretch") c->stretch = value != 0;
    else if (name == "center") c->center = value != 0;
    else if (name == "bevelStyle") c->bevelStyle = value;
    else if (name == "bevelShape") c->bevelShape = value;
    else if (name == "border") c->border = value != 0;
    else if (name == "caseMode") c->caseMode = value;
    else if (name == "focusColor") c->focusColor = QColor::fromRgba(QRgb(value));
}

void ApplyText(CardControl* c, const QByteArray& name, const QString& value)
{
    // Unknown text properties are passed over like unknown numbers.
    if (name == "class") c->className = value;
    else if (name == "name") c->name = value;
    else if (name == "fontName") c->fontName = value;
    else if (name == "caption") c->caption = value;
    else if (name == "hint") c->hint = value;
    else if (name == "field") c->field = value;
}

// Values a later reader trusts: bounds and sizes a card can show, settings in their ranges.
void Normalise(CardControl* c)
{
    // Runs after decoding, so even a record whose checksum matches cannot bring out-of-range
    // values: a bevel style or shape outside its range becomes lowered panel, a case mode outside
    // 0-3 becomes 0.
    c->bounds = ClampedBounds(c->bounds);
    c->fontSize = ClampedFontSize(c->fontSize);
    if (c->bevelStyle < kBevelLowered || c->bevelStyle > kBevelRaised)
        c->bevelStyle = kBevelLowered;
    if (c->bevelShape < kBevelPanel || c->bevelShape > kBevelRightLine)
        c->bevelShape = kBevelPanel;
    if (c->caseMode < 0 || c->caseMode > 3)
        c->caseMode = 0;
    // A control of a non-focusable class never keeps a tab position, which keeps it among the
    // others in InFileOrder.
    if (!IsFocusableClass(c->className))
        c->tabOrder = -1;
}

// False when the record is damaged; *name gets the control's name when it was read.
bool DecodeControl(QByteArrayView record, CardControl* out, QString* name)
{
    // Properties are read until the record's exact end; any short read or unknown tag fails the
    // whole record, while an unknown name with a known tag is stepped over. The name is reported
    // as soon as it is read, so a record failing later can still be named in leftOut.
    RecordReader reader(record);
    CardControl c;
    // Bounds are gathered apart and put on the control only after the kind check, then clamped by
    // Normalise.
    QRect bounds(0, 0, 0, 0);
    while (!reader.AtEnd()) {
        const auto property = reader.Name();
        const auto tag = reader.TagByte();
        if (!property || !tag)
            return false;
        switch (*tag) {
        case TagInt: {
            const auto value = reader.Number();
            if (!value)
                return false;
            ApplyNumber(&c, *property, int(*value), &bounds);
            break;
        }
        case TagText: {
            const auto value = reader.Chunk();
            if (!value)
                return false;
            ApplyText(&c, *property, QString::fromUtf8(*value));
            if (*property == "name")
                *name = c.name;
            break;
        }
        case TagBytes: {
            const auto value = reader.Chunk();
            if (!value)
                return false;
            if (*property == "picture")
                c.picture = value->toByteArray();
            break;
        }
        case TagList: {
            const auto count = reader.Number();
            if (!count)
                return false;
            QStringList values;
            // Each entry takes at least its 4-byte length, so a damaged count ends at the record's end.
            for (quint32 i = 0; i < *count; ++i) {
                const auto value = reader.Chunk();
                if (!value)
                    return false;
                values.append(QString::fromUtf8(*value));
            }
            // Lists and bytes under other names are still read, only to move past them, and then
            // dropped.
            if (*property == "listItems")
                c.listItems = values;
            break;
        }
        default:
            return false;   // no way to know how far an unknown type reaches
        }
    }
    // A record must make a control the card can build: a known kind of its own class.
    if (c.kind <= 0 || c.className.isEmpty() || ClassForKind(c.kind) != c.className)
        return false;
    c.bounds = bounds;
    Normalise(&c);
    *out = c;
    return true;
}

// Focusable controls with a tab position come first in tab order, the rest by stacking order;
// stable sorts keep the input order among equal positions. A control that is neither focusable
// with a tab position nor of a positive kind is left out of the file.
QList<const CardControl*> InFileOrder(const QList<CardControl>& controls)
{
    QList<const CardControl*> focusable;
    QList<const CardControl*> others;
    for (const CardControl& control : controls) {
        if (control.tabOrder >= 0 && IsFocusableClass(control.className))
            focusable.append(&control);
        else if (control.kind > 0)
            others.append(&control);
    }
    std::stable_sort(focusable.begin(), focusable.end(),
                     [](const CardControl* a, const CardControl* b) { return a->tabOrder < b->tabOrder; });
    std::stable_sort(others.begin(), others.end(),
                     [](const CardControl* a, const CardControl* b) { return a->stackOrder < b->stackOrder; });
    return focusable + others;
}

} // namespace

// Each record is prefixed by its length and its qChecksum; the pointers from InFileOrder stay
// valid because controls does not change while encoding.
QByteArray EncodeScreen(const QList<CardControl>& controls)
{
    QByteArray bytes(kMagic, kMagicSize);
    bytes.append(kVersion);
    for (const CardControl* control : InFileOrder(controls)) {
        const QByteArray record = EncodeControl(*control);
        char header[kRecordHeader];
        qToBigEndian(quint32(record.size()), header);
        qToBigEndian(qChecksum(record), header + 4);
        bytes.append(header, kRecordHeader);
        bytes.append(record);
    }
    return bytes;
}

ScreenFileContent DecodeScreen(const QByteArray& bytes)
{
    ScreenFileContent content;
    content.state = ScreenFileState::Unreadable;
    // Too short for signature and version, or a different signature: Unreadable with an empty
    // leftOut.
    if (bytes.size() < kMagicSize + 1 || !bytes.startsWith(QByteArrayView(kMagic, kMagicSize)))
        return content;
    // A later version may only add properties, which this reader passes over.
    qsizetype pos = kMagicSize + 1;
    // Counts records from 1, naming an unnamed record left out as "#3" for the third.
    int position = 0;
    while (pos < bytes.size()) {
        ++position;
        // A trailing fragment shorter than a header counts as one more record left out.
        if (bytes.size() - pos < kRecordHeader) {
            content.leftOut.append(QStringLiteral("#%1").arg(position));
            break;
        }
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + pos);
        const quint16 checksum = qFromBigEndian<quint16>(bytes.constData() + pos + 4);
        pos += kRecordHeader;
        // The comparison is made in 64 bits, so a length near 4 GiB cannot wrap around.
        if (length > quint64(bytes.size() - pos)) {
            content.leftOut.append(QStringLiteral("#%1").arg(position));
            break;   // a record longer than the file: nothing after it can be found again
        }
        const QByteArrayView record(bytes.constData() + pos, qsizetype(length));
        pos += qsizetype(length);
        CardControl control;
        QString name;
        // Decoded even when the checksum fails, so the control left out can be named.
        const bool read = DecodeControl(record, &control, &name);
        // A record joins the card only when it decodes and its checksum matches; otherwise its
        // name, or its number, is listed.
        if (read && qChecksum(record) == checksum)
            content.controls.append(control);
        else
            content.leftOut.append(name.isEmpty() ? QStringLiteral("#%1").arg(position) : name);
    }
    // Runs once on the controls kept, after every record has been read.
    AssignControlNames(&content.controls);
    // No control kept means Unreadable even when records were present; five records with the third
    // failing give Damaged with four controls.
    if (content.controls.isEmpty())
        content.state = ScreenFileState::Unreadable;
    else
        content.state = content.leftOut.isEmpty() ? ScreenFileState::Whole : ScreenFileState::Damaged;
    return content;
}

QString ScreenFilePath(const QString& administrationFolder, const QString& screenName, int module)
{
    return FindFileCaseInsensitive(NormaliseFolder(administrationFolder) + screenName + ScreenFileExtension(module));
}

bool WriteScreenFile(const QString& file, const QList<CardControl>& controls)
{
    return SaveBytesAtomically(file, EncodeScreen(controls));
}

ScreenFileContent ReadScreenFile(const QString& file)
{
    ScreenFileContent content;
    QFile in(FindFileCaseInsensitive(file));
    // A path that is not a file returns the content as default-constructed, before the state is
    // set to Unreadable.
    if (!QFileInfo(in.fileName()).isFile())
        return content;
    content.state = ScreenFileState::Unreadable;
    // An oversized file, or one that cannot be opened, is Unreadable without being read.
    if (in.size() > kMaxScreenFileSize || !in.open(QIODevice::ReadOnly))
        return content;
    return DecodeScreen(in.readAll());
}

bool KeepDamagedScreenFile(const QString& file, QString* kept)
{
    const QString found = FindFileCaseInsensitive(file);
    // The backup keeps the found spelling of the name with ".bak" appended, and kept receives it
    // even when no rename happens.
    const QString backup = found + QStringLiteral(".bak");
    if (kept)
        *kept = backup;
    if (!QFileInfo(found).isFile())
        return false;
    // An older backup is removed first, since QFile::rename does not overwrite an existing target.
    DeleteFileIfExists(backup);
    return QFile::rename(found, backup);
}

QString DamagedScreenMessage(const QString& kept, const QStringList& leftOut)
{
    // The names left out are joined with ", ", as in "Naam, #4".
    return FillPlaceholders(Translate(NL("Het schermbestand was beschadigd en is bewaard als %s. Deze velden konden niet gelezen worden: %s")),
                            {QDir::toNativeSeparators(kept), leftOut.join(QStringLiteral(", "))});
}

QStringList ScreenNames(const QString& administrationFolder, int module)
{
    const QString extension = ScreenFileExtension(module);
    QStringList names;
    // A module without a screen extension has no screens.
    if (extension.isEmpty())
        return names;
    const QDir dir(administrationFolder);
    // Names come sorted ignoring case with the extension cut off, so "Default.cma" gives
    // "Default"; the extension itself matches in any case.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (file.fileName().endsWith(extension, Qt::CaseInsensitive))
            names.append(file.fileName().chopped(extension.size()));
    return names;
}
