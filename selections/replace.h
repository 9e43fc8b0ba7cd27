#pragma once

#include <QList>
#include <QMap>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <functional>

#include "data/engine/sqlcondition.h"
#include "data/recordrules.h"

class TDataSet;
class TDatabase;
class TSelections;

// A column the replace dialog offers: its name, data type and translated label.
struct TReplaceColumn
{
    QString name;
    int type = 0;
    QString label;
};

// The columns of the view a replace may change: text, integer, yes/no, floating, money and
// date, except the identifiers, the membership and the display name.
QList<TReplaceColumn> ReplaceColumns(const TDataSet& view);

// Which records a replace visits.
enum class TReplaceWhere { AllRecords, SearchFor, IfEmpty };
// Where the new value comes from.
enum class TReplaceSource { Value, FieldValue, Empty };
// What a text column gets: the new value, the old one with the new appended, or the old one
// with the first found text replaced.
enum class TReplaceTextMode { Replace, Append, ReplaceFound };

// One replace over the records of the current view. The column is named itself (never by its
// label), so two columns sharing a label cannot be mixed up.
struct TReplaceRequest
{
    QString table;
    QString keyColumn;
    QString column;
    TReplaceWhere where = TReplaceWhere::SearchFor;
    QVariant searched;            // with SearchFor: text, number, QDate or bool
    TReplaceSource source = TReplaceSource::Value;
    QVariant value;               // with Value: text, number, QDate or bool
    QString sourceColumn;         // with FieldValue
    TReplaceTextMode textMode = TReplaceTextMode::Replace;
    TSqlCondition view;           // the records shown (the active selection's members); empty: all
};

// What a changed record gets besides its new value, as a post of it would give: the record
// rules' values (ComName, C_CHANGED, a product's currency and defaults) and the dynamic
// selections' membership with their counts. Empty: the column alone changes.
struct TReplaceRules
{
    TBulkValueRules values;
    TSelections* selections = nullptr;
};

// The writes a replace will make, fixed before the first one: records whose value would not
// change are left out. Each write sets its columns (the replaced one first) in stored form.
// cut counts the texts longer than the column, already cut; countDeltas the change of each
// selection's member count the writes bring.
struct TReplaceWrite
{
    QVariant id;
    QStringList columns;
    QVariantList values;
};
struct TReplacePlan
{
    QList<TReplaceWrite> writes;
    QMap<int, int> countDeltas;
    int cut = 0;
    bool ok = false;
    QString error;
};

// Progress of the writes: begin with their number, step after each (false: stop, nothing
// stays changed), end at the end. Empty hooks: no progress shown.
struct TReplaceProgress
{
    std::function<void(int maximum)> begin;
    std::function<bool()> step;
    std::function<void()> end;
};

// The typed value of a value edit for a column type: integers and numbers are 0 when not a
// number; a date that cannot be read gives an invalid QVariant (the caller stops with a
// message before anything changes).
QVariant ReplaceValueOfText(int dataType, const QString& text);

// Reads the view once and works out every write, with the rules' values of each changed record.
TReplacePlan PlanReplace(TDatabase& database, const TReplaceRequest& request, const TReplaceRules& rules = {});
// Makes the plan's writes and count changes in one transaction: when stopped or when anything
// fails, the table stays as it was and the result is 0. Otherwise the number of records
// changed; the rules tell the user what they replaced once it committed.
int RunReplace(TDatabase& database, const TReplaceRequest& request, const TReplacePlan& plan,
               const TReplaceProgress& progress = {}, const TReplaceRules& rules = {});

// The question before the writes (translated, placeholders filled once): shownColumn and
// shownSource are the columns' shown names, searchedText and valueText what the edits show
// ("Ja"/"Nee" for yes/no). cut > 0 adds how many values would be cut.
QString ReplaceQuestion(const TReplaceRequest& request, const QString& shownColumn, const QString& shownSource,
                        const QString& searchedText, const QString& valueText, int cut);
// "Er zijn geen vervangingen uitgevoerd", "Er is één vervanging uitgevoerd" or the count.
QString ReplaceCountMessage(int count);
