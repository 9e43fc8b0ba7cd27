#pragma once

#include "reports/rowsource.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The templates' expression language:
//   literals      12, 3.5, 'text' or "text" (a doubled quote stands for itself), TRUE, FALSE
//   columns       NAME (the data set, else the profile), Profielen.NAME (the profile)
//   operators     + - * / (+ joins texts), = <> < <= > >=, AND, OR, NOT, parentheses
//   functions     IF(c, a, b), ISNULL(x), SUM(x), COUNT(), COUNT(x), MIN(x), MAX(x),
//                 FORMATFLOAT(mask, x), FORMATDATETIME(mask, d), PAGE, PAGECOUNT, DATE, VAR(n)
// Function names and keywords ignore case. A null counts as 0 in arithmetic and as "" in
// texts; a division by 0 gives null.

constexpr int MaxExpressionLength = 4000;
constexpr int MaxExpressionDepth = 64;

// Answers VAR(n), the values the program computes for a template.
class ReportVarProvider
{
public:
    virtual ~ReportVarProvider() = default;
    virtual QVariant var(int n) const = 0;
};

struct ExpressionContext
{
    ReportRowSource* data = nullptr;
    ReportRowSource* profile = nullptr;
    const ReportVarProvider* vars = nullptr;
    int page = 0;
    int pageCount = 0;
    QDate today;
};

// The running values of an expression's SUM/COUNT/MIN/MAX over the rows fed to it.
struct AggregateState
{
    struct Slot
    {
        double sum = 0;
        int count = 0;
        QVariant min;
        QVariant max;
    };
    QList<Slot> entries;
    void reset();
};

class ReportExpression
{
public:
    ReportExpression() = default;
    // An invalid expression and a translated message when the text does not parse.
    static ReportExpression parse(const QString& text, QString* error);
    // A field: one column by its name, "Profielen." before it for the profile's.
    static ReportExpression column(const QString& name);

    bool isValid() const { return m_root >= 0; }
    bool hasAggregates() const { return m_aggregateCount > 0; }
    bool usesPageCount() const { return m_usesPageCount; }

    // Resolves the column names against the context's sources once; returns the names found
    // in neither (they read as null).
    QStringList bind(const ExpressionContext& context);

    // Adds the current row to the aggregates.
    void accumulate(const ExpressionContext& context, AggregateState* state) const;
    // Aggregates read the state; without one they are null.
    QVariant evaluate(const ExpressionContext& context, const AggregateState* state = nullptr) const;

    enum class Op {
        Constant, Column, Negate, Not, Add, Subtract, Multiply, Divide,
        Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, And, Or,
        If, IsNull, Sum, Count, Min, Max, FormatFloat, FormatDateTime, Page, PageCount, Date, Var,
    };
    struct Node
    {
        Op op = Op::Constant;
        QVariant constant;
        QString table; // "Profielen" or empty
        QString column;
        int source = -1; // 0 data, 1 profile, -1 unbound
        int columnIndex = -1;
        QList<int> args;
        int slot = -1; // aggregates
    };

private:
    friend class ExpressionParser;
    QVariant eval(int node, const ExpressionContext& context, const AggregateState* state) const;
    void feed(int node, const ExpressionContext& context, AggregateState* state) const;
    QVariant columnValue(const Node& node, const ExpressionContext& context) const;

    QList<Node> m_nodes;
    int m_root = -1;
    int m_aggregateCount = 0;
    bool m_usesPageCount = false;
};

// The text a value prints as: numbers through FormatNumber and dates through
// FormatDateTimePattern when a mask is given; booleans as "Ja"/"Nee".
QString ReportValueText(const QVariant& value, const QString& mask);
