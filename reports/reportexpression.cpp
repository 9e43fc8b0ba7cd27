/*
 * Turns report expression text into a flat list of nodes, in which each node refers to its
 * arguments by index, and evaluates that list against the current row. The call order is: parse
 * the text, bind its column names to the data and profile row sources, then call accumulate on
 * each row and evaluate when a value is needed. Aggregate nodes each own a numbered slot in an
 * AggregateState that accumulate fills and evaluate reads. ReportValueText gives the display text
 * that expressions use for concatenation and text comparison.
 */
#include "reports/reportexpression.h"

#include "data/engine/field.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/textutil.h"
#include "foundation/translate.h"

#include <QDateTime>

#include <cmath>

using Op = ReportExpression::Op;
using Node = ReportExpression::Node;

namespace {

// This is the only table prefix a column name may carry: a name qualified with any other table
// fails to parse, and bind looks up a qualified name only in the profile source.
const QString ProfileTable = QStringLiteral("Profielen");

// End also stands for a token that failed to lex, so the parser stops after the lexer has recorded
// its error.
enum class TokenKind { End, Number, Text, Name, Symbol };

// Position is the offset of the token's first character in the text; error messages show it
// one-based.
struct Token
{
    TokenKind kind = TokenKind::End;
    QString text;
    double number = 0;
    int position = 0;
};

struct FunctionSpec
{
    const char* name;
    Op op;
    int minArgs;
    int maxArgs;
};

// Function names are matched by upper-casing the name token, so names are case-insensitive.
// Argument counts are checked after the arguments are parsed, so IF(a, b) fails because IF needs
// exactly three.
constexpr FunctionSpec Functions[] = {
    {"IF", Op::If, 3, 3},           {"ISNULL", Op::IsNull, 1, 1},
    {"SUM", Op::Sum, 1, 1},         {"COUNT", Op::Count, 0, 1},
    {"MIN", Op::Min, 1, 1},         {"MAX", Op::Max, 1, 1},
    {"FORMATFLOAT", Op::FormatFloat, 2, 2}, {"FORMATDATETIME", Op::FormatDateTime, 2, 2},
    {"PAGE", Op::Page, 0, 0},       {"PAGECOUNT", Op::PageCount, 0, 0},
    {"DATE", Op::Date, 0, 0},       {"VAR", Op::Var, 1, 1},
};

// These four functions each take a slot in AggregateState and may not nest inside one another.
bool IsAggregate(Op op)
{
    return op == Op::Sum || op == Op::Count || op == Op::Min || op == Op::Max;
}

// Bool counts as numeric, so TRUE + 1 gives 2 and TRUE = 1 compares as numbers and is true.
bool IsNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool IsDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

bool IsText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// Null is 0, and text is parsed with a fallback of 0, so 'abc' * 2 gives 0.
double NumberOf(const QVariant& v)
{
    if (v.isNull())
        return 0;
    if (IsNumeric(v))
        return v.toDouble();
    return FloatOrDefault(v.toString(), 0);
}

// Null, numeric zero and empty text are false; any other text is true, including the text '0'.
bool Truth(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (IsNumeric(v))
        return v.toDouble() != 0;
    return !v.toString().isEmpty();
}

// A bare date becomes the start of its day, so a date and a date-time can be compared.
QDateTime DateTimeOf(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
}

// -1, 0 or 1; numbers compare as numbers, dates as dates, anything else as text.
int Compare(const QVariant& a, const QVariant& b)
{
    // Null counts as the number 0 against a number, so null < 5 is true. Two nulls fall through to
    // the text comparison and are equal there as empty text.
    if ((IsNumeric(a) || a.isNull()) && (IsNumeric(b) || b.isNull()) && !(a.isNull() && b.isNull())) {
        const double x = NumberOf(a), y = NumberOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (IsDate(a) && IsDate(b)) {
        const QDateTime x = DateTimeOf(a), y = DateTimeOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Mixed kinds compare their unmasked display text, case-sensitively. For example, 10 against
    // the text '9' compares "10" with "9" and is less.
    const int c = QString::compare(ReportValueText(a, {}), ReportValueText(b, {}));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Infinity and NaN become null, so an overflowing sum yields an empty value rather than a
// non-finite number.
QVariant Number(double x)
{
    return std::isfinite(x) ? QVariant(x) : QVariant();
}

} // namespace

// Recursive-descent parser that appends nodes to m_out. Precedence from loosest to tightest is OR,
// AND, NOT, one comparison, + and -, * and /, unary sign, primary. Each parse method returns a
// node index, or -1 after an error has been recorded.
class ExpressionParser
{
public:
    ExpressionParser(const QString& text, ReportExpression* out) : m_text(text), m_out(out) {}

    bool parse(QString* error)
    {
        // The length limit is checked before any lexing.
        if (m_text.size() > MaxExpressionLength) {
            m_error = FillPlaceholders(Translate(NL("De uitdrukking is te lang (meer dan %s tekens).")),
                                       {QString::number(MaxExpressionLength)});
        } else {
            next();
            const int root = parseOr(0);
            // Tokens left after a complete expression, such as "1 2", are reported at the first
            // leftover token.
            if (root >= 0 && m_token.kind != TokenKind::End)
                failAt(m_token.position, tokenText());
            // The root is set only when no error was recorded; ReportExpression::parse also
            // discards the partly filled expression.
            if (m_error.isEmpty())
                m_out->m_root = root;
        }
        if (error)
            *error = m_error;
        return m_error.isEmpty();
    }

private:
    // Nodes are appended children first, so every argument index is lower than the index of the
    // node that uses it.
    int add(Node node)
    {
        m_out->m_nodes.append(std::move(node));
        return int(m_out->m_nodes.size()) - 1;
    }

    int binary(Op op, int left, int right)
    {
        Node node;
        node.op = op;
        node.args = {left, right};
        return add(node);
    }

    // The depth limit stops runaway recursion on input such as deeply nested parentheses or long
    // runs of minus signs. Only the first error message is kept.
    bool deeper(int depth)
    {
        if (depth <= MaxExpressionDepth)
            return true;
        if (m_error.isEmpty())
            m_error = Translate(NL("De uitdrukking is te diep genest."));
        return false;
    }

    int parseOr(int depth)
    {
        if (!deeper(depth))
            return -1;
        int left = parseAnd(depth + 1);
        // The operator is left-associative: a OR b OR c becomes Or(Or(a, b), c).
        while (left >= 0 && isKeyword("OR")) {
            next();
            const int right = parseAnd(depth + 1);
            if (right < 0)
                return -1;
            left = binary(Op::Or, left, right);
        }
        return left;
    }

    int parseAnd(int depth)
    {
        int left = parseNot(depth);
        while (left >= 0 && isKeyword("AND")) {
            next();
            const int right = parseNot(depth);
            if (right < 0)
                return -1;
            left = binary(Op::And, left, right);
        }
        return left;
    }

    int parseNot(int depth)
    {
        if (!deeper(depth))
            return -1;
        // NOT binds looser than comparison, so NOT a = b means NOT (a = b).
        if (isKeyword("NOT")) {
            next();
            const int operand = parseNot(depth + 1);
            if (operand < 0)
                return -1;
            Node node;
            node.op = Op::Not;
            node.args = {operand};
            return add(node);
        }
        return parseComparison(depth);
    }

    int parseComparison(int depth)
    {
        const int left = parseAdditive(depth);
        // Only one comparison is taken. In a = b = c the second "=" is left over, and parse
        // reports it as unexpected.
        if (left < 0 || m_token.kind != TokenKind::Symbol)
            return left;
        // "<=", ">=" and "<>" arrive as single tokens, so they never match "<" or ">" here.
        static const QList<std::pair<QString, Op>> comparisons = {
            {QStringLiteral("="), Op::Equal},     {QStringLiteral("<>"), Op::NotEqual},
            {QStringLiteral("<"), Op::Less},      {QStringLiteral("<="), Op::LessEqual},
            {QStringLiteral(">"), Op::Greater},   {QStringLiteral(">="), Op::GreaterEqual},
        };
        for (const auto& [symbol, op] : comparisons) {
            if (m_token.text == symbol) {
                next();
                const int right = parseAdditive(depth);
                return right < 0 ? -1 : binary(op, left, right);
            }
        }
        return left;
    }

    int parseAdditive(int depth)
    {
        int left = parseTerm(depth);
        while (left >= 0 && (isSymbol("+") || isSymbol("-"))) {
            const Op op = isSymbol("+") ? Op::Add : Op::Subtract;
            next();
            const int right = parseTerm(depth);
            if (right < 0)
                return -1;
            left = binary(op, left, right);
        }
        return left;
    }

    int parseTerm(int depth)
    {
        int left = parseUnary(depth);
        while (left >= 0 && (isSymbol("*") || isSymbol("/"))) {
            const Op op = isSymbol("*") ? Op::Multiply : Op::Divide;
            next();
            const int right = parseUnary(depth);
            if (right < 0)
                return -1;
            left = binary(op, left, right);
        }
        return left;
    }

    int parseUnary(int depth)
    {
        if (!deeper(depth))
            return -1;
        // Unary plus adds no node. In 1 - -2 the additive loop takes the first minus as
        // subtraction, and the second one negates 2.
        if (isSymbol("-") || isSymbol("+")) {
            const bool negate = isSymbol("-");
            next();
            const int operand = parseUnary(depth + 1);
            if (operand < 0 || !negate)
                return operand;
            Node node;
            node.op = Op::Negate;
            node.args = {operand};
            return add(node);
        }
        return parsePrimary(depth);
    }

    int parsePrimary(int depth)
    {
        // The token is copied because next() overwrites m_token.
        const Token token = m_token;
        switch (token.kind) {
        case TokenKind::Number:
            next();
            return constant(token.number);
        case TokenKind::Text:
            next();
            return constant(token.text);
        case TokenKind::Name:
            next();
            return parseName(token, depth);
        case TokenKind::Symbol:
            if (token.text == u'(') {
                next();
                const int inner = parseOr(depth + 1);
                if (inner < 0)
                    return -1;
                if (!isSymbol(")"))
                    return failAt(m_token.position, tokenText());
                next();
                return inner;
            }
            // Any other symbol at the start of an operand, such as ")" or "*", is an error.
            return failAt(token.position, tokenText());
        case TokenKind::End:
            break;
        }
        // End is reached either when the text is exhausted or after a lexer error; in the second
        // case failAt keeps the lexer's earlier message.
        return failAt(token.position, Translate(NL("onverwacht einde")));
    }

    int constant(const QVariant& value)
    {
        Node node;
        node.constant = value;
        return add(node);
    }

    // Resolves a name token to a boolean constant, a function call from Functions, or otherwise a
    // column reference.
    int parseName(const Token& name, int depth)
    {
        const QString upper = name.text.toUpper();
        if (upper == u"TRUE" || upper == u"FALSE")
            return constant(upper == u"TRUE");
        const FunctionSpec* spec = nullptr;
        for (const FunctionSpec& f : Functions) {
            if (upper == QLatin1String(f.name))
                spec = &f;
        }
        if (!spec) {
            // An unknown name followed by "(" is reported as an unknown function rather than read
            // as a column.
            if (isSymbol("("))
                return failAt(name.position, FillPlaceholders(Translate(NL("onbekende functie %s")),
                                                              {name.text}));
            Node node;
            node.op = Op::Column;
            // Name tokens may contain dots, and the text before the first dot is the table. For
            // example, x.y.z gives table x and column y.z, which is rejected unless x matches
            // ProfileTable case-insensitively.
            const int dot = name.text.indexOf(u'.');
            node.column = dot < 0 ? name.text : name.text.mid(dot + 1);
            node.table = dot < 0 ? QString() : name.text.left(dot);
            if (dot >= 0 && node.table.compare(ProfileTable, Qt::CaseInsensitive) != 0)
                return failAt(name.position, FillPlaceholders(Translate(NL("onbekende tabel %s")),
                                                              {node.table}));
            return add(node);
        }
        Node node;
        node.op = spec->op;
        // Parentheses are optional, so a bare PAGE or DATE parses as a call with no arguments,
        // while a bare SUM fails the argument count.
        if (isSymbol("(")) {
            next();
            // The flag stays set while the whole argument list is parsed, so an aggregate anywhere
            // inside, even within an IF, is reported as nested. The outer value is restored
            // afterwards.
            const bool insideAggregate = m_inAggregate;
            if (IsAggregate(spec->op)) {
                if (m_inAggregate)
                    return failAt(name.position, Translate(NL("een totaal binnen een totaal")));
                m_inAggregate = true;
            }
            // Empty parentheses give no arguments, so COUNT() is valid.
            if (!isSymbol(")")) {
                while (true) {
                    const int arg = parseOr(depth + 1);
                    if (arg < 0)
                        return -1;
                    node.args.append(arg);
                    if (!isSymbol(","))
                        break;
                    next();
                }
            }
            m_inAggregate = insideAggregate;
            if (!isSymbol(")"))
                return failAt(m_token.position, tokenText());
            next();
        }
        if (node.args.size() < spec->minArgs || node.args.size() > spec->maxArgs)
            return failAt(name.position, FillPlaceholders(
                Translate(NL("verkeerd aantal argumenten voor %s")), {upper}));
        // Aggregates are numbered in the order they are parsed, and the number indexes
        // AggregateState::entries.
        if (IsAggregate(node.op))
            node.slot = m_out->m_aggregateCount++;
        // The flag is set on the expression whenever PAGECOUNT appears anywhere in it.
        if (node.op == Op::PageCount)
            m_out->m_usesPageCount = true;
        return add(node);
    }

    bool isSymbol(const char* symbol) const
    {
        return m_token.kind == TokenKind::Symbol && m_token.text == QLatin1String(symbol);
    }

    bool isKeyword(const char* keyword) const
    {
        // Keywords are matched case-insensitively, so "and" works like AND.
        return m_token.kind == TokenKind::Name
            && m_token.text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
    }

    // The error detail quotes at most 20 characters, starting at the current token.
    QString tokenText() const
    {
        if (m_token.kind == TokenKind::End)
            return Translate(NL("onverwacht einde"));
        return FillPlaceholders(Translate(NL("onverwacht \"%s\"")),
                                {m_text.mid(m_token.position, 20)});
    }

    // Returns -1 so that callers can return it directly. The position is reported one-based, so an
    // error at offset 0 reads as position 1.
    int failAt(int position, const QString& detail)
    {
        if (m_error.isEmpty())
            m_error = FillPlaceholders(Translate(NL("Fout in de uitdrukking op positie %s: %s")),
                                       {QString::number(position + 1), detail});
        return -1;
    }

    // Skips whitespace, reads one token starting at m_position and moves m_position past it.
    void next()
    {
        int i = m_position;
        while (i < m_text.size() && m_text[i].isSpace())
            ++i;
        m_token = Token();
        m_token.position = i;
        if (i >= m_text.size()) {
            m_position = i;
            return;
        }
        const QChar c = m_text[i];
        if (c.isDigit() || (c == u'.' && i + 1 < m_text.size() && m_text[i + 1].isDigit())) {
            int end = i;
            while (end < m_text.size() && (m_text[end].isDigit() || m_text[end] == u'.'))
                ++end;
            bool ok = false;
            m_token.number = m_text.mid(i, end - i).toDouble(&ok);
            if (!ok)
                failAt(i, tokenTextAt(i));
            m_token.kind = ok ? TokenKind::Number : TokenKind::End;
            m_position = end;
        } else if (c == u'\'' || c == u'"') {
            QString text;
            int end = i + 1;
            bool closed = false;
            while (end < m_text.size()) {
                if (m_text[end] == c) {
                    if (end + 1 < m_text.size() && m_text[end + 1] == c) {
                        text += c;
                        end += 2;
                        continue;
                    }
                    closed = true;
                    ++end;
                    break;
                }
                text += m_text[end++];
            }
            if (!closed)
                failAt(i, Translate(NL("tekst zonder einde")));
            m_token.kind = closed ? TokenKind::Text : TokenKind::End;
            m_token.text = text;
            m_position = end;
        } else if (c.isLetter() || c == u'_') {
            int end = i;
            while (end < m_text.size()
                   && (m_text[end].isLetterOrNumber() || m_text[end] == u'_' || m_text[end] == u'.'))
                ++end;
            m_token.kind = TokenKind::Name;
            m_token.text = m_text.mid(i, end - i);
            m_position = end;
        } else {
            static const QStringList twoChar = {QStringLiteral("<>"), QStringLiteral("<="),
                                                QStringLiteral(">=")};
            // Two-character symbols are tried first, so "<>" is not lexed as "<" followed by ">".
            const QString pair = m_text.mid(i, 2);
            if (twoChar.contains(pair)) {
                m_token.text = pair;
            } else if (QStringLiteral("+-*/=<>(),").contains(c)) {
                m_token.text = c;
            } else {
                failAt(i, tokenTextAt(i));
                // Jumping to the end makes every later next() call return End.
                m_position = m_text.size();
                return;
            }
            m_token.kind = TokenKind::Symbol;
            m_position = i + int(m_token.text.size());
        }
    }

    QString tokenTextAt(int position) const
    {
        return FillPlaceholders(Translate(NL("onverwacht \"%s\"")), {m_text.mid(position, 20)});
    }

    const QString& m_text;
    ReportExpression* m_out;
    int m_position = 0;
    Token m_token;
    bool m_inAggregate = false;
    QString m_error;
};

// Every slot is cleared but the number of entries stays the same.
void AggregateState::reset()
{
    for (Slot& slot : entries)
        slot = Slot();
}

// On failure this returns a default-constructed expression rather than the partly filled one.
ReportExpression ReportExpression::parse(const QString& text, QString* error)
{
    ReportExpression expression;
    if (!ExpressionParser(text, &expression).parse(error))
        return ReportExpression();
    return expression;
}

// Builds a single Column node without parsing, so any name is accepted, including one with spaces.
// A leading profile prefix, matched case-insensitively, is normalised to ProfileTable; any other
// prefix stays part of the column name.
ReportExpression ReportExpression::column(const QString& name)
{
    Node node;
    node.op = Op::Column;
    node.column = name;
    const int dot = name.indexOf(u'.');
    if (dot > 0 && name.left(dot).compare(ProfileTable, Qt::CaseInsensitive) == 0) {
        node.table = ProfileTable;
        node.column = name.mid(dot + 1);
    }
    ReportExpression expression;
    expression.m_nodes.append(node);
    expression.m_root = 0;
    return expression;
}

// Each Column node's binding is reset first, so binding again to another context drops the old
// result. An unqualified name is tried in the data source and then in the profile; a qualified
// name is tried only in the profile. Names found in neither are returned, and they evaluate to
// null.
QStringList ReportExpression::bind(const ExpressionContext& context)
{
    QStringList unknown;
    for (Node& node : m_nodes) {
        if (node.op != Op::Column)
            continue;
        node.source = -1;
        node.columnIndex = -1;
        const bool profileOnly = !node.table.isEmpty();
        if (!profileOnly && context.data) {
            node.columnIndex = context.data->columnIndex(node.column);
            if (node.columnIndex >= 0)
                node.source = 0;
        }
        if (node.source < 0 && context.profile) {
            node.columnIndex = context.profile->columnIndex(node.column);
            if (node.columnIndex >= 0)
                node.source = 1;
        }
        if (node.source < 0)
            unknown.append(profileOnly ? node.table + u'.' + node.column : node.column);
    }
    return unknown;
}

// Source 0 is the data and source 1 is the profile; an unbound node gives null.
QVariant ReportExpression::columnValue(const Node& node, const ExpressionContext& context) const
{
    const ReportRowSource* source = node.source == 0 ? context.data
                                  : node.source == 1 ? context.profile : nullptr;
    return source ? source->value(node.columnIndex) : QVariant();
}

// Called once per row. The entries grow to the aggregate count but never shrink.
void ReportExpression::accumulate(const ExpressionContext& context, AggregateState* state) const
{
    if (!isValid() || m_aggregateCount == 0)
        return;
    if (state->entries.size() < m_aggregateCount)
        state->entries.resize(m_aggregateCount);
    feed(m_root, context, state);
}

// Walks the tree from index. At an aggregate node it updates that node's slot and does not descend
// further, since aggregates cannot nest.
void ReportExpression::feed(int index, const ExpressionContext& context, AggregateState* state) const
{
    const Node& node = m_nodes[index];
    if (node.slot < 0) {
        for (int arg : node.args)
            feed(arg, context, state);
        return;
    }
    AggregateState::Slot& slot = state->entries[node.slot];
    // COUNT() with no argument counts every row fed to it.
    if (node.args.isEmpty()) {
        ++slot.count;
        return;
    }
    // The argument is evaluated without state because it cannot contain an aggregate. Null values
    // are skipped, so COUNT(x) counts only non-null rows and MIN and MAX ignore nulls.
    const QVariant value = eval(node.args[0], context, nullptr);
    if (value.isNull())
        return;
    ++slot.count;
    // SUM goes through NumberOf, so a text value adds its parsed number, or 0 if it does not
    // parse.
    slot.sum += NumberOf(value);
    // MIN and MAX keep the original values as found by Compare, so dates stay dates.
    if (slot.min.isNull() || Compare(value, slot.min) < 0)
        slot.min = value;
    if (slot.max.isNull() || Compare(value, slot.max) > 0)
        slot.max = value;
}

QVariant ReportExpression::evaluate(const ExpressionContext& context, const AggregateState* state) const
{
    return isValid() ? eval(m_root, context, state) : QVariant();
}

QVariant ReportExpression::eval(int index, const ExpressionContext& context,
                                const AggregateState* state) const
{
    const Node& node = m_nodes[index];
    // Arguments are evaluated only when needed: IF evaluates just the chosen branch, and AND and
    // OR short-circuit through && and ||.
    const auto arg = [&](int i) { return eval(node.args[i], context, state); };
    switch (node.op) {
    case Op::Constant:
        return node.constant;
    case Op::Column:
        return columnValue(node, context);
    case Op::Negate:
        return Number(-NumberOf(arg(0)));
    case Op::Not:
        return !Truth(arg(0));
    case Op::Add: {
        const QVariant a = arg(0), b = arg(1);
        // When either side is text or a date, + concatenates display text, so 'Nr ' + 5 gives "Nr
        // 5"; otherwise it adds numbers.
        if (IsText(a) || IsText(b) || IsDate(a) || IsDate(b))
            return QString(ReportValueText(a, {}) + ReportValueText(b, {}));
        return Number(NumberOf(a) + NumberOf(b));
    }
    case Op::Subtract:
        return Number(NumberOf(arg(0)) - NumberOf(arg(1)));
    case Op::Multiply:
        return Number(NumberOf(arg(0)) * NumberOf(arg(1)));
    case Op::Divide: {
        const double divisor = NumberOf(arg(1));
        // Division by zero gives null instead of infinity.
        return divisor == 0 ? QVariant() : Number(NumberOf(arg(0)) / divisor);
    }
    case Op::Equal: return Compare(arg(0), arg(1)) == 0;
    case Op::NotEqual: return Compare(arg(0), arg(1)) != 0;
    case Op::Less: return Compare(arg(0), arg(1)) < 0;
    case Op::LessEqual: return Compare(arg(0), arg(1)) <= 0;
    case Op::Greater: return Compare(arg(0), arg(1)) > 0;
    case Op::GreaterEqual: return Compare(arg(0), arg(1)) >= 0;
    case Op::And: return Truth(arg(0)) && Truth(arg(1));
    case Op::Or: return Truth(arg(0)) || Truth(arg(1));
    case Op::If:
        return Truth(arg(0)) ? arg(1) : arg(2);
    case Op::IsNull: {
        const QVariant v = arg(0);
        // Empty text counts as null here as well.
        return v.isNull() || (IsText(v) && v.toString().isEmpty());
    }
    case Op::Sum: case Op::Count: case Op::Min: case Op::Max: {
        // With no state, or a slot beyond the state's size, SUM and COUNT give 0 while MIN and MAX
        // give null.
        if (!state || node.slot >= state->entries.size())
            return node.op == Op::Count || node.op == Op::Sum ? QVariant(0.0) : QVariant();
        const AggregateState::Slot& slot = state->entries[node.slot];
        if (node.op == Op::Sum)
            return Number(slot.sum);
        if (node.op == Op::Count)
            return double(slot.count);
        return node.op == Op::Min ? slot.min : slot.max;
    }
    case Op::FormatFloat:
        // The mask comes first and the value second, as in FORMATFLOAT(mask, value).
        return FormatNumber(arg(0).toString(), NumberOf(arg(1)));
    case Op::FormatDateTime: {
        const QVariant v = arg(1);
        // A second argument that is not a date gives empty text.
        return IsDate(v) ? FormatDateTimePattern(arg(0).toString(), DateTimeOf(v)) : QString();
    }
    case Op::Page:
        return double(context.page);
    case Op::PageCount:
        return double(context.pageCount);
    case Op::Date:
        return context.today;
    case Op::Var: {
        const QVariant v = arg(0);
        const double n = NumberOf(v);
        // Only a whole number has an answer.
        if (!IsNumeric(v) || n != std::floor(n) || std::fabs(n) > 1e6 || !context.vars)
            return QString();
        return context.vars->var(int(n));
    }
    }
    return {};
}

// Gives a value's display text, optionally formatted through the mask. Null gives empty text.
QString ReportValueText(const QVariant& value, const QString& mask)
{
    if (value.isNull())
        return {};
    // Bools are shown as translated yes and no words, even when a mask is given.
    if (value.typeId() == QMetaType::Bool)
        return Translate(value.toBool() ? NL("Ja") : NL("Nee"));
    if (IsNumeric(value)) {
        const double x = value.toDouble();
        if (!mask.isEmpty())
            return FormatNumber(mask, x);
        // Whole numbers below 1e15 in magnitude print without decimals, so 3.0 gives "3". Other
        // numbers use up to 15 significant digits with the locale's decimal separator, so 2.5
        // gives "2,5" where that separator is a comma.
        if (x == std::floor(x) && std::fabs(x) < 1e15)
            return QString::number(qint64(x));
        QString text = QString::number(x, 'g', 15);
        return text.replace(u'.', DecimalSeparator());
    }
    // Without a mask a date-time shows only its date part.
    if (IsDate(value))
        return mask.isEmpty() ? DateTextOf(DateTimeOf(value).date())
                              : FormatDateTimePattern(mask, DateTimeOf(value));
    // A time column (the calendar's hours) as the engine shows it, or through the mask.
    if (value.typeId() == QMetaType::QTime)
        return mask.isEmpty() ? value.toTime().toString(QStringLiteral("HH:mm:ss"))
                              : FormatDateTimePattern(mask, QDateTime(QDate(1899, 12, 30), value.toTime()));
    // Any remaining type falls back to QVariant::toString.
    return value.toString();
}
