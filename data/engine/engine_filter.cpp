/*
 * Turns a small filter language into an SQL condition with bound values. A lexer splits the text
 * into names, quoted text, numbers, comparison operators and parentheses. A recursive-descent
 * parser builds a TFilter::Node tree in which OR binds loosest, then AND, then NOT and
 * parentheses, then single comparisons and IS [NOT] NULL. NodeSql walks that tree, checks each
 * column against the caller's list and emits placeholders whose values go into binds in the order
 * they appear, so one parsed filter can be turned into SQL for any column list.
 */
#include "data/engine/engine_filter.h"

#include "data/engine/engine_statement.h"

namespace {

// value holds the constant for String and Number tokens; text is set only for names, operators and
// parentheses.
struct Token
{
    enum Kind { End, Name, String, Number, Op, LParen, RParen } kind = End;
    QString text;
    QVariant value;
};

class Lexer
{
public:
    explicit Lexer(const QString& text) : m_text(text) {}

    // Reads one token from m_pos after skipping white space. At the end of the text it yields End
    // and returns true, so End can be read again and again; malformed input returns false with
    // *error set.
    bool Next(Token* token, QString* error)
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
        *token = Token();
        if (m_pos >= m_text.size())
            return true;
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            token->kind = c == QLatin1Char('(') ? Token::LParen : Token::RParen;
            token->text = c;
            ++m_pos;
            return true;
        }
        // Single-quoted text, where a doubled quote stands for one quote: 'it''s' gives it's.
        if (c == QLatin1Char('\'')) {
            QString value;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size()) {
                    *error = QStringLiteral("unterminated text in filter");
                    return false;
                }
                const QChar d = m_text.at(m_pos++);
                if (d == QLatin1Char('\'')) {
                    if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\'')) {
                        value += d;
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                value += d;
            }
            token->kind = Token::String;
            token->value = value;
            return true;
        }
        // Double quotes or brackets take a name verbatim up to the first closing character, with
        // no escape, so [Order Date] gives the name Order Date and a name cannot hold its own
        // closing character.
        if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char(']');
            const int end = int(m_text.indexOf(close, m_pos + 1));
            if (end < 0) {
                *error = QStringLiteral("unterminated name in filter");
                return false;
            }
            token->kind = Token::Name;
            token->text = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return true;
        }
        // A digit, or a '-' or '.' directly before a digit, starts a number: -5 is one token,
        // while in "a - 5" the lone '-' matches nothing and is an error.
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && m_pos + 1 < m_text.size()
                            && m_text.at(m_pos + 1).isDigit())) {
            int end = m_pos + 1;
            // Digits and dots are taken greedily, so 1.2.3 is read whole and then fails the
            // conversion.
            while (end < m_text.size() && (m_text.at(end).isDigit() || m_text.at(end) == QLatin1Char('.')))
                ++end;
            const QString number = m_text.mid(m_pos, end - m_pos);
            bool ok = false;
            // A dot makes a double, otherwise a 64-bit integer; an integer beyond the qint64 range
            // fails the conversion.
            if (number.contains(QLatin1Char('.'))) {
                token->value = number.toDouble(&ok);
            } else {
                token->value = number.toLongLong(&ok);
            }
            if (!ok) {
                *error = QStringLiteral("bad number in filter: %1").arg(number);
                return false;
            }
            token->kind = Token::Number;
            m_pos = end;
            return true;
        }
        // Two-character operators are tried first, so <= is not read as < followed by =; != is
        // stored as <>, so later code sees only one spelling of inequality.
        static const char* ops[] = {"<>", "<=", ">=", "!=", "=", "<", ">"};
        for (const char* op : ops) {
            const QLatin1String o(op);
            if (QStringView(m_text).mid(m_pos).startsWith(o)) {
                token->kind = Token::Op;
                token->text = o == QLatin1String("!=") ? QStringLiteral("<>") : QString(o);
                m_pos += int(o.size());
                return true;
            }
        }
        // Keywords such as AND, NOT or IS come out of this branch as plain names and are only
        // recognised later, through IsWord.
        if (c.isLetter() || c == QLatin1Char('_')) {
            int end = m_pos + 1;
            while (end < m_text.size() && (m_text.at(end).isLetterOrNumber() || m_text.at(end) == QLatin1Char('_')))
                ++end;
            token->kind = Token::Name;
            token->text = m_text.mid(m_pos, end - m_pos);
            m_pos = end;
            return true;
        }
        *error = QStringLiteral("unexpected '%1' in filter").arg(c);
        return false;
    }

private:
    QString m_text;
    int m_pos = 0;
};

// Quoted names are Name tokens too, so [AND] is still taken as the keyword.
bool IsWord(const Token& token, const char* word)
{
    return token.kind == Token::Name && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

using Node = TFilter::Node;

class Parser
{
public:
    Parser(const QString& text, QString* error) : m_lexer(text), m_error(error) {}

    // The whole text must be used up: for "a = 1 b" the parse stops at b and reports it as
    // unexpected.
    std::unique_ptr<Node> Parse()
    {
        if (!Advance())
            return nullptr;
        auto node = ParseOr();
        if (node && m_token.kind != Token::End) {
            *m_error = QStringLiteral("unexpected '%1' in filter").arg(m_token.text);
            return nullptr;
        }
        return node;
    }

private:
    bool Advance() { return m_lexer.Next(&m_token, m_error); }

    // Left-associative with two children per node: a=1 OR b=2 OR c=3 becomes Or(Or(a=1, b=2),
    // c=3).
    std::unique_ptr<Node> ParseOr()
    {
        auto left = ParseAnd();
        while (left && IsWord(m_token, "OR")) {
            if (!Advance())
                return nullptr;
            auto right = ParseAnd();
            if (!right)
                return nullptr;
            auto node = std::make_unique<Node>();
            node->kind = Node::Or;
            node->children.push_back(std::move(left));
            node->children.push_back(std::move(right));
            left = std::move(node);
        }
        return left;
    }

    // AND binds tighter than OR: a=1 OR b=2 AND c=3 becomes Or(a=1, And(b=2, c=3)).
    std::unique_ptr<Node> ParseAnd()
    {
        auto left = ParseNot();
        while (left && IsWord(m_token, "AND")) {
            if (!Advance())
                return nullptr;
            auto right = ParseNot();
            if (!right)
                return nullptr;
            auto node = std::make_unique<Node>();
            node->kind = Node::And;
            node->children.push_back(std::move(left));
            node->children.push_back(std::move(right));
            left = std::move(node);
        }
        return left;
    }

    // NOT takes a single comparison, group or further NOT, so NOT a=1 AND b=2 becomes
    // And(Not(a=1), b=2).
    std::unique_ptr<Node> ParseNot()
    {
        if (IsWord(m_token, "NOT")) {
            if (!Advance())
                return nullptr;
            auto inner = ParseNot();
            if (!inner)
                return nullptr;
            auto node = std::make_unique<Node>();
            node->kind = Node::Not;
            node->children.push_back(std::move(inner));
            return node;
        }
        // Parentheses leave no node of their own; the grouping is kept in the tree's shape.
        if (m_token.kind == Token::LParen) {
            if (!Advance())
                return nullptr;
            auto inner = ParseOr();
            if (!inner)
                return nullptr;
            if (m_token.kind != Token::RParen) {
                *m_error = QStringLiteral("missing ')' in filter");
                return nullptr;
            }
            if (!Advance())
                return nullptr;
            return inner;
        }
        return ParseComparison();
    }

    bool ExpectWord(const char* word)
    {
        if (!IsWord(m_token, word)) {
            *m_error = QStringLiteral("%1 expected in filter").arg(QLatin1String(word));
            return false;
        }
        return Advance();
    }

    // Only a Number token from 1 to 100000 passes, so zero or negative SUBSTRING positions are
    // refused before any SQL is built.
    bool ExpectNumber(int* number)
    {
        if (m_token.kind != Token::Number || m_token.value.toLongLong() < 1 || m_token.value.toLongLong() > 100000) {
            *m_error = QStringLiteral("a positive whole number expected in filter");
            return false;
        }
        *number = int(m_token.value.toLongLong());
        return Advance();
    }

    // "SUBSTRING(column FROM n FOR m)", the current token being SUBSTRING.
    bool ParseSubstring(QString* column, int* from, int* count)
    {
        if (!Advance())
            return false;
        if (m_token.kind != Token::LParen) {
            *m_error = QStringLiteral("'(' expected after SUBSTRING in filter");
            return false;
        }
        if (!Advance())
            return false;
        if (m_token.kind != Token::Name) {
            *m_error = QStringLiteral("a column expected in SUBSTRING");
            return false;
        }
        *column = m_token.text;
        // Each step advances only on success, so the chain stops at the first missing part with
        // its own message, as in SUBSTRING(name FROM 2 FOR 3).
        if (!Advance() || !ExpectWord("FROM") || !ExpectNumber(from) || !ExpectWord("FOR") || !ExpectNumber(count))
            return false;
        if (m_token.kind != Token::RParen) {
            *m_error = QStringLiteral("missing ')' in filter");
            return false;
        }
        return Advance();
    }

    // An operand: a column name, SUBSTRING of one, or a constant ('text', number, TRUE,
    // FALSE, NULL).
    bool ParseOperand(bool* isColumn, QString* column, QVariant* value, int* from, int* count)
    {
        *isColumn = false;
        if (IsWord(m_token, "SUBSTRING")) {
            *isColumn = true;
            return ParseSubstring(column, from, count);
        }
        // TRUE and FALSE become the integers 1 and 0, and NULL becomes an invalid QVariant, which
        // NodeSql treats as empty; AND, OR and NOT can never be column names.
        if (m_token.kind == Token::String || m_token.kind == Token::Number) {
            *value = m_token.value;
        } else if (IsWord(m_token, "TRUE") || IsWord(m_token, "FALSE")) {
            *value = qint64(IsWord(m_token, "TRUE") ? 1 : 0);
        } else if (IsWord(m_token, "NULL")) {
            *value = QVariant();
        } else if (m_token.kind == Token::Name && !IsWord(m_token, "AND") && !IsWord(m_token, "OR")
                   && !IsWord(m_token, "NOT")) {
            *isColumn = true;
            *column = m_token.text;
        } else {
            *m_error = m_token.kind == Token::End ? QStringLiteral("filter ends too early")
                                                  : QStringLiteral("unexpected '%1' in filter").arg(m_token.text);
            return false;
        }
        // Every operand consumes its token here except SUBSTRING, which has already moved past its
        // ')'.
        return Advance();
    }

    std::unique_ptr<Node> ParseComparison()
    {
        auto node = std::make_unique<Node>();
        if (!ParseOperand(&node->leftIsColumn, &node->leftColumn, &node->leftValue, &node->leftFrom, &node->leftFor))
            return nullptr;
        if (IsWord(m_token, "IS")) {
            if (!Advance())
                return nullptr;
            node->kind = Node::IsNull;
            if (IsWord(m_token, "NOT")) {
                node->kind = Node::IsNotNull;
                if (!Advance())
                    return nullptr;
            }
            if (!IsWord(m_token, "NULL")) {
                *m_error = QStringLiteral("IS must be followed by NULL in filter");
                return nullptr;
            }
            if (!Advance())
                return nullptr;
            return node;
        }
        if (m_token.kind != Token::Op) {
            *m_error = QStringLiteral("comparison expected in filter");
            return nullptr;
        }
        node->kind = Node::Compare;
        node->op = m_token.text;
        if (!Advance())
            return nullptr;
        if (!ParseOperand(&node->rightIsColumn, &node->rightColumn, &node->rightValue, &node->rightFrom, &node->rightFor))
            return nullptr;
        // At least one side must be a column: 1 = 1 is refused, while a = b compares two columns.
        if (!node->leftIsColumn && !node->rightIsColumn) {
            *m_error = QStringLiteral("a filter comparison needs a column");
            return nullptr;
        }
        return node;
    }

    Lexer m_lexer;
    Token m_token;
    QString* m_error;
};

// Finds the name case-insensitively in the caller's columns and quotes the list's own spelling; a
// name not in the list is an error.
bool ColumnSql(const QString& name, const QStringList& columns, QString* sql, QString* error)
{
    for (const QString& column : columns)
        if (column.compare(name, Qt::CaseInsensitive) == 0) {
            *sql = QuoteIdentifier(column);
            return true;
        }
    *error = QStringLiteral("unknown column '%1' in filter").arg(name);
    return false;
}

// A column operand, or the part SUBSTRING takes of it (its positions bound).
bool OperandSql(const QString& name, int from, int count, const QStringList& columns, QString* sql,
                QVariantList* binds, QString* error)
{
    if (!ColumnSql(name, columns, sql, error))
        return false;
    // Only the parser's SUBSTRING path stores a start of 1 or more, so a positive from marks a
    // SUBSTRING operand; its start and then its length are bound after the column.
    if (from > 0) {
        *sql = QStringLiteral("substr(%1, ?, ?)").arg(*sql);
        binds->append(from);
        binds->append(count);
    }
    return true;
}

// Builds the SQL depth-first, left before right, appending to binds in the same order as the '?'
// marks appear in the text. Every node is wrapped in parentheses, so SQLite's own precedence
// cannot regroup the tree.
bool NodeSql(const Node& node, const QStringList& columns, QString* sql, QVariantList* binds, QString* error)
{
    switch (node.kind) {
    case Node::And:
    case Node::Or: {
        QString left, right;
        if (!NodeSql(*node.children[0], columns, &left, binds, error)
            || !NodeSql(*node.children[1], columns, &right, binds, error))
            return false;
        *sql = QLatin1Char('(') + left + (node.kind == Node::And ? QLatin1String(" AND ") : QLatin1String(" OR "))
            + right + QLatin1Char(')');
        return true;
    }
    case Node::Not: {
        QString inner;
        if (!NodeSql(*node.children[0], columns, &inner, binds, error))
            return false;
        *sql = QStringLiteral("(NOT ") + inner + QLatin1Char(')');
        return true;
    }
    // A constant on the left is bound as a value, and the test then applies to that value.
    case Node::IsNull:
    case Node::IsNotNull: {
        QString operand;
        if (node.leftIsColumn) {
            if (!OperandSql(node.leftColumn, node.leftFrom, node.leftFor, columns, &operand, binds, error))
                return false;
        } else {
            operand = QStringLiteral("?");
            binds->append(node.leftValue);
        }
        *sql = QLatin1Char('(') + operand + (node.kind == Node::IsNull ? QLatin1String(" IS NULL)") : QLatin1String(" IS NOT NULL)"));
        return true;
    }
    case Node::Compare: {
        const bool isEquality = node.op == QLatin1String("=") || node.op == QLatin1String("<>");
        auto isEmpty = [](bool isColumn, const QVariant& value) {
            return !isColumn && (!value.isValid()
                                 || (value.metaType().id() == QMetaType::QString && value.toString().isEmpty()));
        };
        // "= NULL" and "= ''" both mean "is empty": the engine stores an empty text as NULL.
        if (isEquality && (isEmpty(node.rightIsColumn, node.rightValue) || isEmpty(node.leftIsColumn, node.leftValue))) {
            // columnLeft is true when the empty constant is on the right, so the left side is the
            // operand to test.
            const bool columnLeft = isEmpty(node.rightIsColumn, node.rightValue);
            const bool isColumn = columnLeft ? node.leftIsColumn : node.rightIsColumn;
            QString operand;
            // bindsBefore marks where this operand's own values, such as SUBSTRING's start and
            // length, begin.
            const qsizetype bindsBefore = binds->size();
            if (isColumn) {
                if (!OperandSql(columnLeft ? node.leftColumn : node.rightColumn,
                                columnLeft ? node.leftFrom : node.rightFrom, columnLeft ? node.leftFor : node.rightFor,
                                columns, &operand, binds, error))
                    return false;
            } else {
                operand = QStringLiteral("?");
                binds->append(columnLeft ? node.leftValue : node.rightValue);
            }
            // For example, SUBSTRING(code FROM 2 FOR 3) = '' gives (substr(code, ?, ?) IS NULL OR
            // substr(code, ?, ?) = '') with code quoted and binds 2, 3, 2, 3.
            if (node.op == QLatin1String("="))
                *sql = QStringLiteral("(%1 IS NULL OR %1 = '')").arg(operand);
            else
                *sql = QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(operand);
            // The operand appears twice, and so do its values.
            const QVariantList operandBinds = binds->mid(bindsBefore);
            binds->append(operandBinds);
            return true;
        }
        // In an ordinary comparison the left side's binds go in before the right side's, matching
        // their places in the text; the operator always comes from the lexer's fixed list.
        QString left, right;
        if (node.leftIsColumn) {
            if (!OperandSql(node.leftColumn, node.leftFrom, node.leftFor, columns, &left, binds, error))
                return false;
        } else {
            left = QStringLiteral("?");
            binds->append(node.leftValue);
        }
        if (node.rightIsColumn) {
            if (!OperandSql(node.rightColumn, node.rightFrom, node.rightFor, columns, &right, binds, error))
                return false;
        } else {
            right = QStringLiteral("?");
            binds->append(node.rightValue);
        }
        *sql = QLatin1Char('(') + left + QLatin1Char(' ') + node.op + QLatin1Char(' ') + right + QLatin1Char(')');
        return true;
    }
    }
    return false;
}

// Gathers each column name as written in the filter, in tree order, duplicates and SUBSTRING
// columns included, without checking any column list.
void CollectColumns(const Node& node, QStringList* names)
{
    if (node.leftIsColumn)
        names->append(node.leftColumn);
    if (node.rightIsColumn)
        names->append(node.rightColumn);
    for (const auto& child : node.children)
        CollectColumns(*child, names);
}

} // namespace

// On failure returns null and puts the parser's message in *error, if one is given.
std::unique_ptr<TFilter> TFilter::Parse(const QString& text, QString* error)
{
    QString reason;
    Parser parser(text, &reason);
    auto root = parser.Parse();
    if (!root) {
        if (error)
            *error = reason.isEmpty() ? QStringLiteral("empty filter") : reason;
        return nullptr;
    }
    auto filter = std::make_unique<TFilter>();
    filter->m_root = std::move(root);
    return filter;
}

// binds is cleared first, so it holds only this call's values; a TFilter without a tree gives
// false and leaves *error untouched.
bool TFilter::ToSql(const QStringList& columns, QString* sql, QVariantList* binds, QString* error) const
{
    binds->clear();
    return m_root && NodeSql(*m_root, columns, sql, binds, error);
}

QStringList TFilter::Columns() const
{
    QStringList names;
    if (m_root)
        CollectColumns(*m_root, &names);
    return names;
}
