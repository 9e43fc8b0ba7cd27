#pragma once

#include "reports/reportexpression.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TDatabase;
class TFactuur;
struct FactuurSetup;

// What VAR(n) reads besides the printed document: the noun of the listed type, the period
// and title of the document list being printed.
struct DocumentVarContext
{
    QString listedTypeSingular; // VAR(51)
    QDate periodFrom;           // VAR(60), invalid: no period
    QDate periodTo;             // VAR(61)
    QString listTitle;          // VAR(62)
};

// VAR(60) to VAR(62) of the context; empty for any other number.
QVariant ListContextVar(const DocumentVarContext& context, int n);

// VAR(n) of a printed list over documents, which has no document of its own: only the
// period and title of the list.
class ListVars : public ReportVarProvider
{
public:
    explicit ListVars(DocumentVarContext context) : m_context(std::move(context)) {}
    QVariant var(int n) const override { return ListContextVar(m_context, n); }

private:
    DocumentVarContext m_context;
};

// The net value of the document's lines at a price category (0 the standard selling price),
// or nothing when they cannot be priced.
using CategoryValue = std::function<std::optional<double>(int category)>;

// VAR(n) of one printed document, from the totals of its own window-less engine. Printed VAT
// is each rate's VAT as the totals rounded it, VAR(14) and VAR(114) their sums, so the printed
// figures add up; every money value is rounded to its currency's decimals.
class DocumentVars : public ReportVarProvider
{
public:
    DocumentVars(const TFactuur& document, DocumentVarContext context, CategoryValue categoryValue = {});
    QVariant var(int n) const override;

private:
    QString documentMoney(double x) const;
    QString otherMoney(double x) const;
    double conv(double x) const;
    QString groupValue(int group, const std::function<QString(int)>& value) const;

    const TFactuur& m_document;
    DocumentVarContext m_context;
    CategoryValue m_categoryValue;
};

// A stored document in an engine of its own, its totals computed: what one print reads, so
// each document of a batch prints its own figures. Nullptr with the reason when it cannot be
// read.
std::unique_ptr<TFactuur> LoadPrintedDocument(TDatabase& db, const FactuurSetup& setup, int documentId,
                                              QString* error = nullptr);

// The value of the document's lines at each price category of the administration's list
// ("C_P_SPRICE.fld"), repriced in a copy of the document.
CategoryValue CategoryValueOf(TDatabase& db, const QString& administrationFolder, const TFactuur& document);
