// quillon-artwork: renders the program's pictures from the breeze icon theme.
//
//     quillon-artwork <output folder> [--preview <folder>]
//     quillon-artwork --app-icon <icon theme folder>
//
// Writes the icon strips IL265.bmp (24 x 24 cells), ILsmall.bmp and conIcons.gmp (16 x 16
// cells) and Bebox256.fmp (32 x 32 cells), the module pictures (48 x 48), logo.bmp,
// splash.bmp, the day grid's binder rings (1.bmp to 4.bmp), its bell (zvon.bmp) and the
// empty picture leeg.bmp. Strip cells lie side by side; magenta (0xFF00FF) is the transparent
// colour, so anti-aliased edges are settled against the ground the strip is shown on and
// pixels mostly transparent become magenta. With --preview, PNG copies are written too, for
// looking at them. With --app-icon, the program's icon is written at the usual theme sizes as
// PNG and as SVG.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// Icons are looked up only under this one absolute theme folder.
const QString kThemeRoot = QStringLiteral("/usr/share/icons/breeze/");
// At each size these category folders are tried in this order, and the first one holding the icon
// wins.
const char* const kCategories[] = {"actions", "places", "apps", "mimetypes", "devices",
                                   "status", "emblems", "categories", "preferences"};
// The transparent colour: strips and keyed pictures start filled with it, and PutKeyed leaves it
// wherever the icon is mostly transparent.
const QRgb kMagenta = qRgb(0xFF, 0x00, 0xFF);
// The ground that edges are blended onto for the first three strips, the rings and the bell, and
// the colour around the module tiles.
const QColor kButtonFace(0xF0, 0xF0, 0xF0);
// The ground of the selection strip only.
const QColor kSelectionGround(0x80, 0x80, 0x80);
// LoadFonts replaces it with the family of the last font file that loads; the default stays when
// none loads.
QString g_fontFamily = QStringLiteral("Liberation Sans");
// Set when an icon falls back to "unknown" or the emblem's pen is not found. With --app-icon it
// makes the exit code 1; the picture build only prints a notice and exits by ok.
bool g_missing = false;

// ---------------------------------------------------------------------------------------------
// Image list tables: index -> breeze icon. Indexes the program refers to carry their meaning.

struct Cell
{
    // The cell's position in its strip: the icon lands in the cell starting at x = index × cell
    // width.
    int index;
    // The icon's name in the theme, without ".svg".
    const char* icon;
    // What the program uses the cell for, kept beside the table as a note; the rendering reads
    // only index and icon.
    const char* meaning;
};

// "bmp/IL265.bmp": tool and button-bar icons, 24 x 24 (22-pixel breeze icons, centred).
// The tool buttons take their image per module: Bestand, Bewerken, Zoeken, Extra, Selecties,
// Help; image 57 is also the heading icon of the card designer.
const Cell kToolIcons[] = {
    {0, "view-filter", "Selecties, modules without selections (hidden there)"},
    {1, "document-new", "new"},
    {2, "document-save", "save"},
    {3, "document-print", "print"},
    {4, "help-contents", "Help, products"},
    {5, "document-open", "Bestand, contacts"},
    {6, "document-open", "Bestand, products"},
    {7, "document-open", "Bestand, sales documents"},
    {8, "view-filter", "Selecties, contacts"},
    {9, "view-pim-contacts", "contacts"},
    {10, "view-calendar", "calendar"},
    {11, "package-x-generic", "products"},
    {12, "view-financial-list", "sales documents"},
    {13, "configure", "Extra, calendar"},
    {14, "mail-message-new", "e-mail"},
    {15, "help-contents", "Help, calendar"},
    {16, "configure", "Extra, sales documents"},
    {17, "help-contents", "Help, contacts"},
    {18, "help-contents", "Help, sales documents"},
    {19, "document-print-preview", "print preview"},
    {20, "edit-copy", "duplicate"},
    {21, "edit-delete", "delete"},
    {22, "edit-find", "Zoeken, contacts"},
    {23, "edit-find-replace", "replace"},
    {24, "view-list-details", "lists"},
    {25, "tag", "labels"},
    {26, "office-chart-bar", "turnover graph"},
    {27, "view-pim-journal", "history"},
    {28, "help-contents", "Help, designers and e-mail designer"},
    {29, "configure", "Extra, products"},
    {30, "document-export", "export"},
    {31, "view-filter", "Selecties, products"},
    {32, "document-import", "import"},
    {33, "appointment-new", "appointment"},
    {34, "view-calendar-day", "day view"},
    {35, "view-calendar-week", "week view"},
    {36, "view-calendar-month", "month view"},
    {37, "go-previous", "previous"},
    {38, "go-next", "next"},
    {39, "view-refresh", "refresh"},
    {40, "document-properties", "properties"},
    {41, "edit-find", "Zoeken, products"},
    {42, "list-add", "add"},
    {43, "document-edit", "Bewerken, contacts"},
    {44, "mail-send", "send"},
    {45, "x-office-document", "word-processor document"},
    {46, "edit-find", "Zoeken, sales documents"},
    {47, "configure", "Extra, contacts"},
    {48, "view-currency-list", "currencies"},
    {49, "document-edit", "Bewerken, sales documents"},
    {50, "document-edit", "Bewerken, calendar"},
    {51, "document-open", "Bestand, calendar"},
    {52, "configure", "Extra, card designers; Selecties (\"Tinsel\"), e-mail designer"},
    {53, "document-edit", "Bewerken, products"},
    {54, "object-columns", "Extra (\"Band\"), list designer"},
    {55, "edit-find", "Zoeken, calendar"},
    {56, "view-form", "card"},
    {57, "document-open", "Bestand, designers; heading of the card designer"},
    {58, "text-field", "Zoeken (\"Veld\"), designers"},
    {59, "document-edit", "Bewerken, designers"},
    {60, "edit-select-all", "select all"},
    {61, "preferences-other", "Extra (\"Systeem\"), e-mail designer"},
};

// "bmp/ILsmall.bmp": small icons, 16 x 16. Field-tree icons of the field kinds and data types,
// the card's button glyphs (kind - 87 for kinds 101..199) and the history entry types.
const Cell kSmallIcons[] = {
    {0, "im-user", "contact"},
    {1, "system-users", "contacts"},
    {2, "package-x-generic", "product"},
    {3, "x-office-document", "document"},
    {4, "folder", "folder"},
    {5, "edit-find", "search"},
    {6, "insert-text", "text"},
    {7, "format-number-percent", "integer"},
    {8, "checkbox", "yes/no"},
    {9, "accessories-calculator", "floating number"},
    {10, "view-currency-list", "product price with its euro companion"},
    {11, "clock", "time"},
    {12, "view-pim-notes", "notes (memo)"},
    {13, "user-identity", "picture, icon and graphic columns; the default record icon"},
    {14, "phone", "telephone; history: Telefoon"},
    {15, "smartphone", "GSM"},
    {16, "printer", "fax; history: Fax"},
    {17, "mail-message", "e-mail; history: E-mail"},
    {18, "globe", "web address"},
    {19, "view-calendar-day", "date"},
    {20, "view-barcode", "VAT number"},
    {21, "wallet-open", "credit card number"},
    {22, "view-bank", "bank account number"},
    {23, "view-financial-list", "money"},
    {24, "view-list-details", "list field (kinds 13, 14, 111)"},
    {25, "mark-location", "place with postcode completion"},
    {26, "view-filter", "selection"},
    {27, "mail-message-new", "e-mail template"},
    {28, "x-office-document", "history: Word documenten"},
    {29, "view-calendar", "calendar"},
    {30, "configure", "settings"},
    {31, "tag", "category"},
    {32, "bookmarks", "label"},
    {33, "document-print", "history: Afgedrukte documenten"},
    {34, "document-print-preview", "history: Afgedrukte Facturen"},
    {35, "view-pim-notes", "history: Nota's"},
    {36, "appointment-new", "history: Afspraken"},
    {37, "image-x-generic", "external picture (file name)"},
    {38, "document-new", "new field"},
    {39, "object-locked", "locked"},
    {40, "object-unlocked", "unlocked"},
    {41, "story-editor", "product description"},
    {42, "list-add", "add"},
    {43, "edit-delete", "delete"},
    {44, "edit-copy", "copy"},
    {45, "document-save", "save"},
    {46, "document-open", "open"},
    {47, "view-refresh", "refresh"},
    {48, "go-previous", "previous"},
    {49, "go-next", "next"},
    {50, "go-home", "address"},
    {51, "flag-red", "flag"},
    {52, "data-warning", "important"},
    {53, "dialog-ok-apply", "done"},
    {54, "help-contents", "help"},
    {55, "office-chart-bar", "chart"},
    {56, "view-pim-journal", "history"},
    {57, "mail-attachment", "attachment"},
    {58, "view-form", "card"},
    {59, "insert-table", "table"},
    {60, "view-list-tree", "list field with sub-choices (kind 124)"},
};

// "bmp/conIcons.gmp": contact icons, 16 x 16, chosen per record (its ICON value).
const Cell kContactIcons[] = {
    {0, "im-user", "person"},
    {1, "system-users", "group"},
    {2, "user-identity", "portrait"},
    {3, "meeting-attending", "meeting"},
    {4, "go-home", "private"},
    {5, "view-bank", "bank"},
    {6, "package-x-generic", "supplier"},
    {7, "view-financial-list", "customer"},
    {8, "phone", "telephone"},
    {9, "smartphone", "mobile"},
    {10, "mail-message", "e-mail"},
    {11, "globe", "abroad"},
    {12, "emblem-favorite", "favourite"},
    {13, "rating", "rated"},
    {14, "data-error", "important"},
    {15, "data-warning", "warning"},
    {16, "flag-red", "red flag"},
    {17, "flag-green", "green flag"},
    {18, "flag-blue", "blue flag"},
    {19, "flag-yellow", "yellow flag"},
    {20, "flag-black", "black flag"},
    {21, "object-locked", "locked"},
    {22, "document-share", "shared"},
    {23, "user-online", "active"},
    {24, "user-away", "away"},
    {25, "user-busy", "busy"},
    {26, "user-offline", "inactive"},
    {27, "view-calendar-birthday", "birthday"},
    {28, "appointment-new", "appointment"},
    {29, "view-pim-tasks", "to do"},
    {30, "view-pim-notes", "note"},
    {31, "tag", "tagged"},
    {32, "bookmarks", "bookmarked"},
    {33, "mark-location", "location"},
    {34, "printer", "print"},
    {35, "x-office-document", "document"},
    {36, "games-highscores", "top customer"},
    {37, "help-hint", "tip"},
    {38, "dialog-ok-apply", "done"},
    {39, "chronometer", "waiting"},
    {40, "mail-attachment", "attachment"},
    {41, "configure", "service"},
    {42, "office-chart-line", "growth"},
    {43, "view-barcode", "registered"},
    {44, "wallet-open", "payment"},
};

// "bmp/Bebox256.fmp": selection icons, 32 x 32, chosen when a selection is made; the chooser
// shows them 8 to a row. Their edges are settled against grey (128,128,128), the ground the
// chosen icon is stored and shown on.
const Cell kSelectionIcons[] = {
    {0, "folder-blue", "blue folder"},
    {1, "folder-red", "red folder"},
    {2, "folder-green", "green folder"},
    {3, "folder-yellow", "yellow folder"},
    {4, "folder-orange", "orange folder"},
    {5, "folder-violet", "violet folder"},
    {6, "folder-cyan", "cyan folder"},
    {7, "folder-brown", "brown folder"},
    {8, "folder-favorites", "favourites"},
    {9, "folder-important", "important"},
    {10, "folder-bookmark", "bookmarked"},
    {11, "folder-mail", "mailing"},
    {12, "folder-documents", "documents"},
    {13, "folder-locked", "closed"},
    {14, "folder-image-people", "people"},
    {15, "folder-publicshare", "shared"},
    {16, "folder-table", "table"},
    {17, "folder-chart", "figures"},
    {18, "folder-print", "printing"},
    {19, "folder-book", "books"},
    {20, "folder-recent", "recent"},
    {21, "folder-temp", "temporary"},
    {22, "folder-cloud", "on line"},
    {23, "folder-language", "languages"},
    {24, "system-users", "group"},
    {25, "im-user", "person"},
    {26, "meeting-attending", "meeting"},
    {27, "view-pim-contacts", "contacts"},
    {28, "user-home", "private"},
    {29, "institution", "institution"},
    {30, "financial-payees", "payees"},
    {31, "package-x-generic", "products"},
    {32, "flag-red", "red flag"},
    {33, "flag-green", "green flag"},
    {34, "flag-blue", "blue flag"},
    {35, "flag-yellow", "yellow flag"},
    {36, "tag", "tag"},
    {37, "bookmarks", "bookmark"},
    {38, "mail-mark-important", "urgent"},
    {39, "games-highscores", "top customers"},
    {40, "view-calendar-birthday", "birthdays"},
    {41, "view-calendar-holiday", "holidays"},
    {42, "mail-message", "e-mail"},
    {43, "phone", "telephone"},
    {44, "donate", "donors"},
    {45, "taxes-finances", "finances"},
    {46, "office-chart-pie", "share"},
    {47, "help-hint", "ideas"},
    {48, "applications-office", "office"},
    {49, "applications-internet", "internet"},
    {50, "folder-network", "network"},
    {51, "folder-sign", "to sign"},
    {52, "applications-graphics", "design"},
    {53, "applications-games", "leisure"},
    {54, "preferences-desktop-locale", "abroad"},
    {55, "favorites", "stars"},
};

// Module pictures, 48 x 48: the picture of the work area shown beside the tool bar.
struct ModulePicture
{
    // The BMP file name written into the output folder.
    const char* file;
    // The 32-pixel theme icon drawn on the tile.
    const char* icon;
    // Gradient colour at the tile's top edge.
    QColor top;
    // Gradient colour at the bottom edge; a darker shade of it outlines the tile.
    QColor bottom;
};

// ---------------------------------------------------------------------------------------------

QString FindIcon(const QString& name, int size)
{
    const QString file = name + QStringLiteral(".svg");
    // Sizes in order: the asked size, 22 in place of 24, then 22, 16, 32, 48 and 64. For 24 that
    // is 24, 22, 22, 16, 32, 48, 64; for 16 it is 16, 16, 22, 16, 32, 48, 64. Repeats only repeat
    // a lookup.
    const QList<int> sizes{size, size == 24 ? 22 : size, 22, 16, 32, 48, 64};
    // Sizes form the outer loop, so a nearer size in any category beats a farther size in the
    // first category.
    for (int s : sizes) {
        for (const char* category : kCategories) {
            const QString path = kThemeRoot + QLatin1String(category) + QLatin1Char('/')
                + QString::number(s) + QLatin1Char('/') + file;
            if (QFileInfo::exists(path))
                return path;
        }
    }
    // An icon found at none of these sizes gives an empty path, which RenderIcon treats as
    // missing.
    return {};
}

QImage RenderIcon(const QString& name, int size)
{
    // A transparent premultiplied canvas, so whatever the SVG leaves undrawn keeps alpha 0.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QString path = FindIcon(name, size);
    // A missing icon is reported on stderr, flagged in g_missing and replaced by the theme's
    // "unknown" icon.
    if (path.isEmpty()) {
        std::fprintf(stderr, "quillon-artwork: no breeze icon \"%s\"\n", qPrintable(name));
        g_missing = true;
        path = FindIcon(QStringLiteral("unknown"), size);
    }
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The SVG is scaled to exactly size × size, so an icon found only at 48 pixels is drawn down
    // to 16 for a 16-pixel cell.
    renderer.render(&painter, QRectF(0, 0, size, size));
    return image;
}

// Settles an icon with alpha onto an opaque cell: mostly transparent pixels become the
// transparent colour, the rest is blended onto the ground it will be shown on.
void PutKeyed(QImage& strip, const QImage& icon, int x, int y, const QColor& ground)
{
    // Converted to straight ARGB so pixel() gives unpremultiplied colours for the blend below.
    const QImage source = icon.convertToFormat(QImage::Format_ARGB32);
    for (int j = 0; j < source.height(); ++j) {
        for (int i = 0; i < source.width(); ++i) {
            const QRgb p = source.pixel(i, j);
            const int a = qAlpha(p);
            // Alpha below 80 of 255 leaves the target pixel as it was, magenta in a fresh strip,
            // so faint anti-aliased fringes become transparent rather than a tinted halo.
            if (a < 80)
                continue;
            // A straight alpha blend over the ground: red 200 at alpha 128 over 240 gives (200·128
            // + 240·127) / 255 = 219 in integer division.
            const auto mix = [a](int c, int b) { return (c * a + b * (255 - a)) / 255; };
            // Every kept pixel is written opaque; the result has no alpha, only the magenta key.
            strip.setPixel(x + i, y + j, qRgb(mix(qRed(p), ground.red()), mix(qGreen(p), ground.green()),
                                              mix(qBlue(p), ground.blue())));
        }
    }
}

template <size_t N>
QImage Strip(const Cell (&cells)[N], int cell, int iconSize, const QColor& ground = kButtonFace)
{
    // One cell per index up to the highest index plus one, whatever the table's order. A gap in
    // the indexes stays a magenta cell; kToolIcons, with 61 as its highest index, gives 62 cells,
    // 1488 pixels wide.
    int count = 0;
    for (const Cell& c : cells)
        count = std::max(count, c.index + 1);
    QImage strip(cell * count, cell, QImage::Format_RGB32);
    strip.fill(kMagenta);
    // A smaller icon is centred in its cell: a 22-pixel icon in a 24-pixel cell has a margin of 1,
    // so cell 5 starts drawing at x = 5·24 + 1 = 121.
    const int margin = (cell - iconSize) / 2;
    for (const Cell& c : cells)
        PutKeyed(strip, RenderIcon(QString::fromLatin1(c.icon), iconSize), c.index * cell + margin, margin, ground);
    return strip;
}

QImage ModuleImage(const ModulePicture& picture)
{
    const int size = 48;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The corners outside the rounded tile keep the button face.
    image.fill(kButtonFace);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, size);
    gradient.setColorAt(0, picture.top);
    gradient.setColorAt(1, picture.bottom);
    QPainterPath tile;
    // The half-pixel inset puts the 1-pixel outline on whole pixels; the corner radius is 6.
    tile.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), 6, 6);
    painter.fillPath(tile, gradient);
    // The outline is the bottom colour made 15 percent darker.
    painter.setPen(QPen(picture.bottom.darker(115), 1));
    painter.drawPath(tile);
    // A 32-pixel icon at (8, 8) sits centred in the 48-pixel tile: 8 + 32 + 8 = 48.
    painter.drawImage(QPoint(8, 8), RenderIcon(QString::fromLatin1(picture.icon), 32));
    painter.end();
    // Converted to RGB32, as the picture is saved as a BMP with no alpha.
    return image.convertToFormat(QImage::Format_RGB32);
}

// The day grid's binder rings: one ring spans three 17-pixel rows (pictures 1, 2 and 3 from
// top to bottom, repeated down the time column); picture 4 is the ring of the 50-pixel header.
constexpr int kRingWidth = 44;
// Height of one row of the day grid's time column.
constexpr int kRingRow = 17;
// Height of the header row, and of picture 4.
constexpr int kRingHeader = 50;

QImage Ring(int height)
{
    // Drawn with alpha on a transparent canvas first, then keyed like the strips so everything
    // outside the hole and the wire becomes magenta.
    QImage ring(kRingWidth, height, QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::transparent);
    QPainter painter(&ring);
    painter.setRenderHint(QPainter::Antialiasing);
    // All shapes are placed around the picture's vertical middle, so the same drawing serves the
    // 51-pixel ring and the 50-pixel header.
    const qreal mid = height / 2.0;
    // The punched hole, then the wire through it and round the paper's edge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x4D, 0x4D, 0x4D));
    // The hole is a 9-pixel circle centred at x 33.
    painter.drawEllipse(QPointF(33, mid), 4.5, 4.5);
    // The gradient runs across 12 pixels around the middle, light above to dark below, to shade
    // the wire as metal.
    QLinearGradient metal(0, mid - 6, 0, mid + 6);
    metal.setColorAt(0, QColor(0xE8, 0xE8, 0xE8));
    metal.setColorAt(0.5, QColor(0x8C, 0x8C, 0x8C));
    metal.setColorAt(1, QColor(0x5A, 0x5A, 0x5A));
    painter.setPen(QPen(QBrush(metal), 3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    QPainterPath wire;
    wire.moveTo(33, mid);
    // The wire leaves the hole, arcs up and left to x 4 at mid height, then curves down and back
    // to end 4 pixels below the hole, reading as a ring round the paper's edge.
    wire.cubicTo(28, mid - 21, 6, mid - 21, 4, mid);
    wire.cubicTo(6, mid + 21, 24, mid + 19, 29, mid + 4);
    painter.drawPath(wire);
    painter.end();
    // The keyed copy starts as all magenta, like a strip, before PutKeyed lays the ring on the
    // button face.
    QImage keyed(kRingWidth, height, QImage::Format_RGB32);
    keyed.fill(kMagenta);
    PutKeyed(keyed, ring, 0, 0, kButtonFace);
    return keyed;
}

// Pictures 1 to 3: the three rows of one ring.
QImage RingPart(int part)
{
    // One 51-pixel ring is cut in three 17-pixel slices: part 1 is rows 0 to 16, part 2 rows 17 to
    // 33, part 3 rows 34 to 50, so the three stacked rebuild the ring.
    return Ring(3 * kRingRow).copy(0, (part - 1) * kRingRow, kRingWidth, kRingRow);
}

// zvon.bmp: the bell of an appointment whose reminder is still to come.
QImage Bell()
{
    // A 16-pixel magenta picture with the notification icon keyed onto the button face.
    QImage bell(16, 16, QImage::Format_RGB32);
    bell.fill(kMagenta);
    PutKeyed(bell, RenderIcon(QStringLiteral("notifications"), 16), 0, 0, kButtonFace);
    return bell;
}

// leeg.bmp: what a picture control shows when its picture is missing or unreadable.
QImage EmptyPicture()
{
    // A white 105-pixel square with a light grey frame and both diagonals.
    QImage picture(105, 105, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    // adjusted(0, 0, -1, -1) keeps the 1-pixel frame within pixels 0 to 104.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    // Corner to corner: (0, 0) to (104, 104), then (0, 104) to (104, 0).
    painter.drawLine(0, 0, 104, 104);
    painter.drawLine(0, 104, 104, 0);
    return picture;
}

QFont Font(int pixelSize, bool bold)
{
    // The family set by LoadFonts, or the default when no font file loaded.
    QFont font(g_fontFamily);
    // Pixel sizes, so the text keeps the same size in the pictures whatever resolution the
    // platform reports.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// The program's emblem, also its application icon: a white pen on a blue tile. The pen is
// drawn as a vector, so the emblem renders sharp on pictures and into a scalable icon alike.
void DrawEmblem(QPainter& painter, const QRectF& tile)
{
    // The gradient runs from the tile's top edge to its bottom edge, light blue to darker blue.
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, QColor(0x3D, 0xAE, 0xE9));
    gradient.setColorAt(1, QColor(0x1D, 0x6F, 0xB8));
    QPainterPath shape;
    // The corner radius is a sixth of the tile: 9.33 for the logo's 56-pixel tile.
    shape.addRoundedRect(tile, tile.width() / 6.0, tile.width() / 6.0);
    painter.fillPath(shape, gradient);
    // The pen is always taken from the 22-pixel icon and scaled to the tile.
    QFile file(FindIcon(QStringLiteral("draw-freehand"), 22));
    // Without the pen file the blue tile is still drawn, alone, and g_missing is set.
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "quillon-artwork: no breeze icon \"draw-freehand\"\n");
        g_missing = true;
        return;
    }
    // The monochrome icon takes its colour from the colour scheme's text colour.
    QSvgRenderer pen(file.readAll().replace("#232629", "#ffffff"));
    // The pen covers two thirds of the tile, centred: in a 56-pixel tile it is 37.3 pixels with a
    // 9.3-pixel margin on each side.
    const qreal penSize = tile.width() * 2 / 3;
    pen.render(&painter, QRectF(tile.center() - QPointF(penSize / 2, penSize / 2), QSizeF(penSize, penSize)));
}

// The word mark: the emblem and "Quillon PRO".
void DrawWordMark(QPainter& painter, const QPoint& at, int tileSize, int textSize, const QColor& ink)
{
    DrawEmblem(painter, QRectF(at, QSizeF(tileSize, tileSize)));

    // The text starts a quarter tile after the tile: for the logo, 12 + 56 + 14 = 82.
    const int textX = at.x() + tileSize + tileSize / 4;
    painter.setFont(Font(textSize, true));
    painter.setPen(ink);
    const QFontMetrics metrics(painter.font());
    // The capitals are centred on the tile's height: a 56-pixel tile and a cap height of 24 put
    // the baseline 40 pixels below the tile's top.
    const int baseline = at.y() + (tileSize + metrics.capHeight()) / 2;
    painter.drawText(textX, baseline, QStringLiteral("Quillon"));
    // "PRO" starts after "Quillon " measured in the bold font, space included, so the regular word
    // follows the bold one with a gap.
    const int proX = textX + metrics.horizontalAdvance(QStringLiteral("Quillon ")) ;
    painter.setFont(Font(textSize, false));
    painter.setPen(QColor(0x3D, 0xAE, 0xE9));
    painter.drawText(proX, baseline, QStringLiteral("PRO"));
}

QImage Logo()
{
    // A white 300 × 80 picture with no transparency.
    QImage image(300, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The 56-pixel tile at (12, 12) leaves the same 12-pixel margin below it: 12 + 56 + 12 = 80.
    DrawWordMark(painter, QPoint(12, 12), 56, 34, QColor(0x23, 0x26, 0x29));
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage Splash()
{
    // 480 × 300, filled entirely by the gradient below, so the uninitialised image never shows.
    const QSize size(480, 300);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, QColor(0xFC, 0xFC, 0xFC));
    background.setColorAt(1, QColor(0xE3, 0xEA, 0xF1));
    painter.fillRect(image.rect(), background);
    // A band at the foot for the progress text and version the splash window writes.
    painter.fillRect(QRect(0, size.height() - 56, size.width(), 56), QColor(0x1D, 0x6F, 0xB8));
    painter.fillRect(QRect(0, size.height() - 60, size.width(), 4), QColor(0x3D, 0xAE, 0xE9));
    // The emblem is a 72-pixel tile at (40, 80) with 44-pixel text.
    DrawWordMark(painter, QPoint(40, 80), 72, 44, QColor(0x23, 0x26, 0x29));
    // The work areas, as a quiet row of icons.
    const char* const icons[] = {"view-pim-contacts", "view-calendar", "package-x-generic",
                                 "view-financial-list", "mail-message-new", "document-print"};
    int x = 40;
    for (const char* icon : icons) {
        QImage picture = RenderIcon(QString::fromLatin1(icon), 22);
        QPainter tint(&picture);
        // SourceIn keeps each icon's alpha and replaces its colours with one grey, so the row
        // shows flat silhouettes.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(picture.rect(), QColor(0x7F, 0x8C, 0x8D));
        tint.end();
        // Six 22-pixel icons, 40 pixels apart from x 40, at y 182: the last one ends at x 262.
        painter.drawImage(QPoint(x, 182), picture);
        x += 40;
    }
    painter.setPen(QColor(0xBD, 0xC3, 0xC7));
    // The divider at y 170 runs from x 40 to 440, above the row of icons.
    painter.drawLine(40, 170, size.width() - 40, 170);
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

// Puts a finished file in its place, so an interrupted build never leaves half a picture.
bool Commit(const QString& temporary, const QString& path)
{
    // QFile::rename does not replace an existing file, so the old one is removed first.
    QFile::remove(path);
    if (!QFile::rename(temporary, path)) {
        std::fprintf(stderr, "quillon-artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool SaveImage(const QImage& image, const QString& path, const char* format)
{
    // Written to "<path>.part" first; a failed save leaves any earlier picture at path untouched.
    const QString temporary = path + QStringLiteral(".part");
    if (!image.save(temporary, format)) {
        std::fprintf(stderr, "quillon-artwork: cannot write %s\n", qPrintable(path));
        return false;
    }
    return Commit(temporary, path);
}

// The picture itself is always BMP. The preview is a PNG named by the base name, so "conIcons.gmp"
// previews as "conIcons.png"; the preview's result does not change the return.
bool Save(const QImage& image, const QString& folder, const QString& name, const QString& preview)
{
    if (!SaveImage(image, folder + name, "BMP"))
        return false;
    if (!preview.isEmpty())
        image.save(preview + QFileInfo(name).completeBaseName() + QStringLiteral(".png"), "PNG");
    return true;
}

// The application icon in an icon theme's layout: <folder>/<n>x<n>/apps/quillon.png and
// <folder>/scalable/apps/quillon.svg.
bool SaveAppIcons(const QString& folder)
{
    // The tile keeps a small margin, as theme icons do.
    const auto tileIn = [](qreal size) {
        // The margin is a sixteenth of the icon: 1 pixel at 16, 16 pixels at 256, where the tile
        // is 224 pixels at (16, 16).
        const qreal margin = size / 16;
        return QRectF(margin, margin, size - 2 * margin, size - 2 * margin);
    };
    bool ok = true;
    // ok is put last in the &&, so every size is still written after one fails.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString apps = folder + QStringLiteral("%1x%1/apps/").arg(size);
        QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawEmblem(painter, tileIn(size));
        painter.end();
        // mkpath runs first, and the PNG is saved only when its folder exists.
        ok = QDir().mkpath(apps) && SaveImage(icon, apps + QStringLiteral("quillon.png"), "PNG") && ok;
    }
    const QString scalable = folder + QStringLiteral("scalable/apps/");
    const QString svg = scalable + QStringLiteral("quillon.svg");
    if (!QDir().mkpath(scalable))
        return false;
    // The SVG spans 64 units in both size and view box, and the emblem is drawn in the same
    // 64-unit coordinates, so a viewer can scale it freely.
    QSvgGenerator generator;
    // Written to a ".part" file and committed like the PNGs.
    generator.setFileName(svg + QStringLiteral(".part"));
    generator.setSize(QSize(64, 64));
    generator.setViewBox(QRect(0, 0, 64, 64));
    generator.setTitle(QStringLiteral("Quillon"));
    QPainter painter(&generator);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawEmblem(painter, tileIn(64));
    painter.end();
    // The SVG's Commit runs even when a PNG failed; either failure makes the result false.
    return Commit(svg + QStringLiteral(".part"), svg) && ok;
}

void LoadFonts()
{
    // Font files are loaded from this fixed system folder only.
    const QString folder = QStringLiteral("/usr/share/fonts/truetype/liberation2/");
    for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(folder + QLatin1String(file));
        // A negative id means the file did not load; the family of each file that loads replaces
        // the one before.
        if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
            g_fontFamily = QFontDatabase::applicationFontFamilies(id).first();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A build step: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // At least one argument is needed, and --app-icon takes exactly its folder. Wrong usage exits
    // with 2; a failed write or a missing icon exits with 1.
    if (arguments.size() < 2 || (arguments.at(1) == QStringLiteral("--app-icon") && arguments.size() != 3)) {
        std::fprintf(stderr, "usage: quillon-artwork <output folder> [--preview <folder>]\n"
                             "       quillon-artwork --app-icon <icon theme folder>\n");
        return 2;
    }
    if (arguments.at(1) == QStringLiteral("--app-icon")) {
        // The theme folder is made absolute and given a trailing "/", as SaveAppIcons joins names
        // onto it directly.
        const bool ok = SaveAppIcons(QDir(arguments.at(2)).absolutePath() + QLatin1Char('/'));
        return ok && !g_missing ? 0 : 1;
    }
    const QString out = QDir(arguments.at(1)).absolutePath() + QLatin1Char('/');
    QString preview;
    // --preview is searched anywhere after the program's own name and is used only when a folder
    // follows it.
    const qsizetype at = arguments.indexOf(QStringLiteral("--preview"));
    if (at > 0 && at + 1 < arguments.size())
        preview = QDir(arguments.at(at + 1)).absolutePath() + QLatin1Char('/');
    // Both folders are created before anything is drawn; failing to create either ends the run
    // with 1.
    if (!QDir().mkpath(out) || (!preview.isEmpty() && !QDir().mkpath(preview)))
        return 1;
    // Loaded before any text is drawn, so the logo and the splash use the loaded family.
    LoadFonts();

    // Exactly six pictures; the preview sheet below relies on that count.
    const ModulePicture modules[] = {
        {"contacts.bmp", "kaddressbook", QColor(0xEA, 0xF4, 0xFC), QColor(0xC9, 0xE2, 0xF5)},
        {"design.bmp", "kolourpaint", QColor(0xF4, 0xEE, 0xFA), QColor(0xDE, 0xD0, 0xEE)},
        {"emails.bmp", "kmail", QColor(0xEA, 0xF4, 0xFC), QColor(0xC9, 0xE2, 0xF5)},
        {"cal.bmp", "korganizer", QColor(0xFD, 0xF1, 0xE8), QColor(0xF5, 0xD9, 0xC4)},
        {"products.bmp", "package-x-generic", QColor(0xFB, 0xF6, 0xE6), QColor(0xF1, 0xE3, 0xB8)},
        {"fact.bmp", "kmymoney", QColor(0xEB, 0xF7, 0xEE), QColor(0xC9, 0xE9, 0xD2)},
    };

    // ok is put last in each && so every picture is still written after one fails.
    bool ok = Save(Strip(kToolIcons, 24, 22), out, QStringLiteral("IL265.bmp"), preview);
    ok = Save(Strip(kSmallIcons, 16, 16), out, QStringLiteral("ILsmall.bmp"), preview) && ok;
    ok = Save(Strip(kContactIcons, 16, 16), out, QStringLiteral("conIcons.gmp"), preview) && ok;
    // The selection strip is settled against grey rather than the button face.
    ok = Save(Strip(kSelectionIcons, 32, 32, kSelectionGround), out, QStringLiteral("Bebox256.fmp"), preview) && ok;
    for (const ModulePicture& module : modules)
        ok = Save(ModuleImage(module), out, QString::fromLatin1(module.file), preview) && ok;
    ok = Save(Logo(), out, QStringLiteral("logo.bmp"), preview) && ok;
    ok = Save(Splash(), out, QStringLiteral("splash.bmp"), preview) && ok;
    // Parts 1 to 3 are saved as "1.bmp" to "3.bmp".
    for (int part = 1; part <= 3; ++part)
        ok = Save(RingPart(part), out, QStringLiteral("%1.bmp").arg(part), preview) && ok;
    // The header ring is drawn whole at 50 pixels, not cut from the three-row ring.
    ok = Save(Ring(kRingHeader), out, QStringLiteral("4.bmp"), preview) && ok;
    ok = Save(Bell(), out, QStringLiteral("zvon.bmp"), preview) && ok;
    ok = Save(EmptyPicture(), out, QStringLiteral("leeg.bmp"), preview) && ok;
    if (!preview.isEmpty()) {
        // One enlarged sheet of every picture, rows wrapped at 32 cells, for a quick look.
        QList<QImage> rows;
        // Cuts a strip into rows of at most 32 cells and scales each three times: the 62-cell tool
        // strip becomes rows of 32 and 30 cells, 2304 and 2160 pixels wide and 72 high.
        const auto addStrip = [&rows](const QImage& strip, int cell) {
            for (int x = 0; x < strip.width(); x += 32 * cell)
                rows.append(strip.copy(x, 0, std::min(32 * cell, strip.width() - x), cell)
                                .scaled(std::min(32 * cell, strip.width() - x) * 3, cell * 3));
        };
        addStrip(Strip(kToolIcons, 24, 22), 24);
        addStrip(Strip(kSmallIcons, 16, 16), 16);
        addStrip(Strip(kContactIcons, 16, 16), 16);
        addStrip(Strip(kSelectionIcons, 32, 32, kSelectionGround), 32);
        // The six module pictures side by side, 56 pixels apart (48 plus an 8-pixel gap), then
        // doubled in size.
        QImage pictures(6 * 56, 48, QImage::Format_RGB32);
        pictures.fill(Qt::white);
        QPainter row(&pictures);
        for (int i = 0; i < 6; ++i)
            row.drawImage(i * 56, 0, ModuleImage(modules[i]));
        row.end();
        rows.append(pictures.scaled(pictures.size() * 2));
        rows.append(Logo());
        // The sheet is as wide as the widest row and as high as all rows plus 8 pixels after each.
        int width = 0, height = 0;
        for (const QImage& r : rows) {
            width = std::max(width, r.width());
            height += r.height() + 8;
        }
        QImage sheet(width, height, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        int y = 0;
        for (const QImage& r : rows) {
            painter.drawImage(0, y, r);
            y += r.height() + 8;
        }
        painter.end();
        sheet.save(preview + QStringLiteral("sheet.png"), "PNG");
    }
    // Missing icons only add a notice here; the exit code follows ok alone.
    if (g_missing)
        std::fprintf(stderr, "quillon-artwork: some icons were missing; see above\n");
    return ok ? 0 : 1;
}
