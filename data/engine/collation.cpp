/*
 * Implements one folded comparison in three forms that have to agree: FoldText on QStrings, the
 * QCI collation on UTF-8 bytes coming straight from SQLite, and a LIKE that folds the pattern and
 * the text before matching. The slow fold decomposes to NFD, drops marks, maps a few letters to
 * plain bases and then case-folds. Pure ASCII only lowers A–Z. The collation walks ASCII bytes
 * directly and looks two-byte characters up in a table of folds built on first use. At the first
 * longer or malformed sequence it folds both remaining texts whole. RegisterQuillonCollation puts
 * the collation and functions on one connection.
 */
#include "data/engine/collation.h"

#include <sqlite3.h>

#include <array>

namespace {

inline char16_t LowerAscii(char16_t c)
{
    // Shifts only A–Z by 32, e.g. 'E' (0x45) to 'e' (0x65); every other unit passes through
    // unchanged.
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool IsMark(QChar c)
{
    // These are what NFD splits off a letter: 'é' becomes 'e' followed by U+0301, which is
    // Mark_NonSpacing and so is dropped.
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Letters that carry their accent inside (no decomposition) but that a user still reads as
// the plain letter, and the ligatures written out.
void AppendBase(QString& out, QChar c)
{
    switch (c.unicode()) {
    case 0x00F8: case 0x00D8: out += QLatin1Char('o'); return;           // ø
    case 0x0142: case 0x0141: out += QLatin1Char('l'); return;           // ł
    case 0x0111: case 0x0110: out += QLatin1Char('d'); return;           // đ
    case 0x0131: out += QLatin1Char('i'); return;                        // dotless i
    case 0x00E6: case 0x00C6: out += QLatin1String("ae"); return;        // æ
    case 0x0153: case 0x0152: out += QLatin1String("oe"); return;        // œ
    case 0x00DF: case 0x1E9E: out += QLatin1String("ss"); return;        // ß
    default: out += c;
    }
}

QString FoldSlow(const QString& text)
{
    // Decomposes first, so the accents stand apart from their base letters and can be dropped one
    // by one.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (!IsMark(c))
            AppendBase(out, c);
    // Case folding comes last, so the bases and ligature expansions from AppendBase end up in one
    // case.
    return out.toCaseFolded();
}

// Folding works character by character (a decomposition, its marks dropped, case folded), so
// the folded form of every two-byte UTF-8 character (U+0080 to U+07FF: the accented Latin
// letters, Greek, Cyrillic, the combining accents) is made once and looked up.
const std::array<QString, 0x800>& TwoByteFolds()
{
    // Initialized once on first use. Entries below 0x80 stay empty and are never read, because
    // ASCII bytes take the LowerAscii path.
    static const std::array<QString, 0x800> folds = [] {
        std::array<QString, 0x800> table;
        for (char16_t c = 0x80; c < 0x800; ++c)
            table[c] = FoldSlow(QString(QChar(c)));
        return table;
    }();
    return folds;
}

// The folded UTF-16 units of a UTF-8 text, one at a time, for ASCII and two-byte characters.
class FoldedUnits
{
public:
    FoldedUnits(const unsigned char* text, const unsigned char* end) : m_text(text), m_end(end) {}

    enum Result { Unit, End, Other };
    // Other: a longer or malformed sequence, which the caller folds the slow way.
    Result Next(char16_t* unit)
    {
        // Loops while no folded units are pending. A fold can be empty (a lone combining accent)
        // or several units long, so one input character yields zero or more units.
        while (m_pending == m_pendingEnd) {
            if (m_text == m_end)
                return End;
            const unsigned char c = *m_text;
            if (c < 0x80) {
                ++m_text;
                *unit = LowerAscii(c);
                return Unit;
            }
            // Accepts only lead bytes C2–DF followed by a continuation byte. C0 and C1 would be
            // overlong forms, and three- or four-byte leads go to the slow path.
            if (c < 0xC2 || c > 0xDF || m_end - m_text < 2 || (m_text[1] & 0xC0) != 0x80)
                return Other;
            // Decodes the 11-bit code point, e.g. C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is
            // 'é' and folds to "e".
            const QString& folded = TwoByteFolds()[((c & 0x1F) << 6) | (m_text[1] & 0x3F)];
            m_text += 2;
            m_pending = folded.constData();
            m_pendingEnd = m_pending + folded.size();
        }
        *unit = (m_pending++)->unicode();
        return Unit;
    }

private:
    const unsigned char* m_text;
    const unsigned char* m_end;
    const QChar* m_pending = nullptr;
    const QChar* m_pendingEnd = nullptr;
};

// Two UTF-8 texts folded whole and compared.
int CompareFoldedSlow(const unsigned char* a, int lenA, const unsigned char* b, int lenB)
{
    const QString restA = FoldSlow(QString::fromUtf8(reinterpret_cast<const char*>(a), lenA));
    const QString restB = FoldSlow(QString::fromUtf8(reinterpret_cast<const char*>(b), lenB));
    return QString::compare(restA, restB, Qt::CaseSensitive);
}

// Compares two UTF-8 texts folded. The common case, plain ASCII, never leaves the loop; accents
// in the two-byte range are looked up; anything else folds the rests the slow way.
int CompareUtf8Folded(const unsigned char* a, int lenA, const unsigned char* b, int lenB)
{
    const int n = lenA < lenB ? lenA : lenB;
    int i = 0;
    for (; i < n; ++i) {
        const unsigned char ca = a[i];
        const unsigned char cb = b[i];
        // Stops at the first position where either byte is non-ASCII. All earlier bytes are single
        // characters, so i sits on a character boundary in both texts.
        if ((ca | cb) & 0x80)
            break;
        const char16_t la = LowerAscii(ca);
        const char16_t lb = LowerAscii(cb);
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    if (i == n) {
        // One text is an ASCII prefix of the other; a non-ASCII rest may still fold to nothing.
        if (lenA == lenB)
            return 0;
        // The ASCII heads are equal, so the longer text's tail decides. An all-ASCII tail means
        // "abc" < "abcd". A non-ASCII tail falls through, because it might fold to nothing and
        // make the texts equal.
        const unsigned char* rest = lenA > lenB ? a : b;
        const int len = lenA > lenB ? lenA : lenB;
        bool ascii = true;
        for (int j = n; j < len && ascii; ++j)
            ascii = !(rest[j] & 0x80);
        if (ascii)
            return lenA < lenB ? -1 : 1;
    }
    FoldedUnits restA(a + i, a + lenA);
    FoldedUnits restB(b + i, b + lenB);
    for (;;) {
        char16_t unitA = 0;
        char16_t unitB = 0;
        const FoldedUnits::Result resultA = restA.Next(&unitA);
        const FoldedUnits::Result resultB = restB.Next(&unitB);
        // Once either side meets a character it cannot fold unit by unit, both texts are compared
        // the slow way.
        if (resultA == FoldedUnits::Other || resultB == FoldedUnits::Other)
            break;
        if (resultA == FoldedUnits::End || resultB == FoldedUnits::End)
            return resultA == resultB ? 0 : (resultA == FoldedUnits::End ? -1 : 1);
        if (unitA != unitB)
            return unitA < unitB ? -1 : 1;
    }
    // Reached only through Other. Both rests restart at i, because the loop may have consumed
    // different byte counts on each side, and i is the last boundary known to be shared.
    return CompareFoldedSlow(a + i, lenA - i, b + i, lenB - i);
}

int CollateQci(void*, int lenA, const void* a, int lenB, const void* b)
{
    const int r = CompareUtf8Folded(static_cast<const unsigned char*>(a), lenA,
                                    static_cast<const unsigned char*>(b), lenB);
    // The result is reduced to -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

QString TextArg(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

void FoldFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    // NULL stays NULL instead of folding to an empty text.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const QByteArray folded = FoldText(TextArg(argv[0])).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since folded is destroyed when the function
    // returns.
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// LIKE on folded texts: '%' any run, '_' one character, escape makes the next literal.
bool LikeMatch(const QString& pattern, const QString& text, QChar escape, bool hasEscape)
{
    // Greedy matching with a single backtrack point: starP remembers the last '%' and starT the
    // text position it began absorbing from. On a mismatch, '%' takes one more character and
    // matching resumes after it. E.g. "a%c" on "abbc": 'c' fails against b twice, then matches the
    // final c.
    int p = 0;
    int t = 0;
    int starP = -1;
    int starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            QChar pc = pattern.at(p);
            // An escape as the last pattern character is not treated as an escape; it falls
            // through to the '%', '_' and literal tests. A literal that follows an escape but does
            // not match goes to the backtrack step.
            if (hasEscape && pc == escape && p + 1 < pattern.size()) {
                if (pattern.at(p + 1) == text.at(t)) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == QLatin1Char('%')) {
                starP = p++;
                starT = t;
                continue;
            } else if (pc == QLatin1Char('_') || pc == text.at(t)) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    // Trailing '%' signs match the empty rest, e.g. "ab%" on "ab".
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

void LikeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    QChar escape;
    bool hasEscape = false;
    if (argc == 3) {
        const QString e = TextArg(argv[2]);
        // Counts UTF-16 units, so the escape has to be a single unit before it is folded.
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        const QString folded = FoldText(e);
        // The escape is folded like the pattern around it so it is still recognized there. An
        // escape that folds to nothing, such as a lone accent, is kept as written.
        escape = folded.isEmpty() ? e.at(0) : folded.at(0);
        hasEscape = true;
    }
    sqlite3_result_int(context, LikeMatch(FoldText(TextArg(argv[0])), FoldText(TextArg(argv[1])),
                                          escape, hasEscape) ? 1 : 0);
}

} // namespace

QString FoldText(const QString& text)
{
    const char16_t* data = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    // Any unit at or above 0x80 sends the whole text to the slow fold; otherwise lowering A–Z is
    // the entire fold.
    for (qsizetype i = 0; i < n; ++i) {
        if (data[i] >= 0x80)
            return FoldSlow(text);
    }
    QString out(n, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = LowerAscii(data[i]);
    return out;
}

int CompareFolded(const QString& a, const QString& b)
{
    return QString::compare(FoldText(a), FoldText(b), Qt::CaseSensitive);
}

bool StartsWithFolded(const QString& text, const QString& prefix)
{
    return FoldText(text).startsWith(FoldText(prefix));
}

QString PrefixUpperBound(const QString& prefix)
{
    // Appends U+FFFF, the largest UTF-16 unit, e.g. "Ab" gives "ab" followed by U+FFFF.
    return FoldText(prefix) + QChar(0xFFFF);
}

bool RegisterQuillonCollation(sqlite3* db)
{
    if (!db)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Each registration is attempted even after an earlier one failed. The && ok comes last, so no
    // call is skipped and ok reports whether all succeeded.
    bool ok = sqlite3_create_collation(db, "QCI", SQLITE_UTF8, nullptr, CollateQci) == SQLITE_OK;
    ok = sqlite3_create_function(db, "QFOLD", 1, flags, nullptr, FoldFunction, nullptr, nullptr) == SQLITE_OK && ok;
    // Registering like with two and three arguments also replaces the LIKE operator, which SQLite
    // runs through the function named like.
    ok = sqlite3_create_function(db, "like", 2, flags, nullptr, LikeFunction, nullptr, nullptr) == SQLITE_OK && ok;
    ok = sqlite3_create_function(db, "like", 3, flags, nullptr, LikeFunction, nullptr, nullptr) == SQLITE_OK && ok;
    return ok;
}

bool FoldedLikeMatches(const QString& pattern, const QString& text, QChar escape)
{
    const QString foldedEscape = escape.isNull() ? QString() : FoldText(QString(escape));
    // Folds the escape the same way LikeFunction does, so this and SQL's LIKE give the same answer
    // on the same inputs.
    const QChar e = foldedEscape.isEmpty() ? escape : foldedEscape.at(0);
    return LikeMatch(FoldText(pattern), FoldText(text), e, !escape.isNull());
}
