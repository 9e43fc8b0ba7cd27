#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

#include "data/engine/sqlcondition.h"

class TDatabase;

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

// The writes a replace will make, fixed before the first one: records whose value would not
// change are left out. cut counts the texts longer than the column, already cut.
struct TReplaceWrite
{
    QVariant id;
    QVariant value;
};
struct TReplacePlan
{
    QList<TReplaceWrite> writes;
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

// Reads the view once and works out every write.
TReplacePlan PlanReplace(TDatabase& database, const TReplaceRequest& request);
// Makes the plan's writes in one transaction: when stopped or when anything fails, the table
// stays as it was and the result is 0. Otherwise the number of records changed.
int RunReplace(TDatabase& database, const TReplaceRequest& request, const TReplacePlan& plan,
               const TReplaceProgress& progress = {});

// The question before the writes (translated, placeholders filled once): shownColumn and
// shownSource are the columns' shown names, searchedText and valueText what the edits show
// ("Ja"/"Nee" for yes/no). cut > 0 adds how many values would be cut.
QString ReplaceQuestion(const TReplaceRequest& request, const QString& shownColumn, const QString& shownSource,
                        const QString& searchedText, const QString& valueText, int cut);
// "Er zijn geen vervangingen uitgevoerd", "Er is één vervanging uitgevoerd" or the count.
QString ReplaceCountMessage(int count);
