#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include "intake/importsource.h"

class TDatabase;

// A column of the target table: name as the table spells it, data type code and size.
struct TargetField
{
    QString name;
    int type = 0;
    int size = 0;
};

// The columns of the table in their order (the first is the record identifier); empty when
// the table does not exist.
QList<TargetField> TargetFieldsOf(TDatabase& db, const QString& table);
// The columns the link grid offers: all but the identifier, LISTS, INLIST and COMNAME.
QList<TargetField> LinkableFields(const QList<TargetField>& fields);

// A target column fed from one or two source fields (indexes into the source's fields, -1 for
// none).
struct ImportLink
{
    QString target;
    int a = -1;
    int b = -1;
};

enum class DuplicateAction { Replace, ReplaceAll, Add, Ignore, IgnoreAll, Stop };

// A row of the duplicate grid: the field, its type, the existing record's value and the
// incoming one, which the user may change before choosing.
struct DuplicateRow
{
    QString field;
    int type = 0;
    QVariant oldValue;
    QString newValue;
};
using DuplicateResolver = std::function<DuplicateAction(QList<DuplicateRow>* rows)>;
// Asked once per unknown currency code and run: the known code to use instead.
using CurrencyChooser = std::function<QString(const QString& code, const QStringList& known)>;

// The currency rule: the code as spelled by the rule when it is among the known codes, else
// what the chooser picked for it earlier in the run (choices), else asked once; no usable
// pick gives "BEF".
QString ResolveCurrency(const QString& text, const QStringList& known, QHash<QString, QString>* choices,
                        const CurrencyChooser& chooser);

struct ImportPlan
{
    QString table;
    QList<ImportLink> links;
    // The target column of the duplicate check; empty for none.
    QString duplicateField;
    // The predecessor's client file: B goes into the notes as "<field>: <value>".
    bool notesVariant = false;
    // The progress window's caption (already translated).
    QString caption;
};

struct ImportOutcome
{
    bool ok = false;            // false: nothing was written (error says why)
    QString error;
    int imported = 0;           // records added or overwritten
    bool stopped = false;       // the user stopped: what came before was kept
    qint64 stoppedAtRow = 0;    // the source row where it stopped
    int loggedValues = 0;       // values cut or left empty, listed in logFile
    QString logFile;
};

// The message the run ends with: the count, where it stopped, and how many values the log lists.
QString ImportOutcomeMessage(const ImportOutcome& outcome);

// Reads a source into a table of the administration in one transaction: a crash or an error
// leaves the table as it was; a stop keeps what came before. Identifiers come from the
// table's counter (a deleted newest record's identifier is not handed out again) and are
// stored with the records. Values that are cut or cannot be stored are listed in the
// administration folder's "import.log".
class TImportRun
{
public:
    TImportRun(TDatabase& db, const QString& administrationFolder);

    void SetDuplicateResolver(DuplicateResolver resolver) { m_resolver = std::move(resolver); }
    void SetCurrencyChooser(CurrencyChooser chooser) { m_chooser = std::move(chooser); }
    // A run that is one part of a larger one (the predecessor's clients, then its products):
    // its log lines go under the title, after what the earlier parts logged when append is set.
    void SetLogPart(const QString& title, bool append)
    {
        m_logTitle = title;
        m_appendLog = append;
    }

    ImportOutcome Run(TImportSource& source, const ImportPlan& plan);

private:
    struct LogEntry
    {
        qint64 row;
        QString column;
        QString value;
        QString reason;
    };
    struct RunState;

    bool Prepare(RunState& state, TImportSource& source, const ImportPlan& plan, QString* error);
    QVariant Incoming(const RunState& state, const ImportLink& link, const QVariantList& values) const;
    void Store(RunState& state, QVariantList* row, int column, const QVariant& raw);
    void Complete(RunState& state, QVariantList* row);
    QString Currency(const RunState& state, const QString& text);
    bool HandleRecord(RunState& state, const QVariantList& values, QString* error);
    void Log(RunState& state, const QString& column, const QVariant& value, const QString& reason);
    void SaveLog(const QString& file);

    TDatabase& m_db;
    QString m_folder;
    DuplicateResolver m_resolver;
    CurrencyChooser m_chooser;
    QHash<QString, QString> m_currencyChoices;
    QList<LogEntry> m_log;
    QString m_logTitle;
    bool m_appendLog = false;
};
