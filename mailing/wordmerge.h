#pragma once

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>

#include "mailing/wordfields.h"
#include "selections/history.h"

class TDataSet;

// Merging contacts into OpenDocument text templates. A template in docsource/ ("brief" means
// "brief.ott", else "brief.odt") carries bookmarks named after contact and profile fields
// (wordfields.h); each contact gets a document of its own, saved as
// <template>-<yyyymmdd>-<n>.odt in its folder or temp/, and a merge of several contacts also
// one combined document, docsource/Samengevoegd.odt, with a page break between contacts.

// One contact of a merge: its number, its name and its fields' display texts.
struct TMergeContact
{
    qint64 id = 0;
    QString name;
    TFieldValues values;
};

// The contact of a row of the contacts data set (display texts, as the grid shows them).
TMergeContact ContactAtRow(TDataSet& contacts, int row);
// The company fields of a profile row (every column after the identifier and "admin").
TFieldValues ProfileFieldValues(const QSqlRecord& profile);

// The address block's text merged for a contact (the e-mail merge's placeholder rules).
using TAddressBlockMerger = std::function<QString(const QString& blockText, const TMergeContact& contact)>;

struct TWordMergeJob
{
    QString templatePath;          // docsource/<name>, with or without extension, or a full path
    bool combined = false;         // two or more rows, or all records
    QList<int> rows;               // rows of contacts, in the order merged
    TDataSet* contacts = nullptr;
    // Stands in for reading a row (tests); empty: ContactAtRow on contacts.
    std::function<bool(int row, TMergeContact* contact, QString* error)> readContact;
    TFieldValues profile;
    QString administrationFolder;  // ending in '/'
    QString programFolder;         // ending in '/': docsource/ and temp/ are found there
    bool saveInContactFolder = false;  // LBWORDSAVE
    bool writeHistory = false;         // LBWORD
    THistoryPlace history;
    TAddressBlockMerger mergeAddressBlock;
    QDate today = QDate::currentDate();
};

struct TWordMergeResult
{
    QStringList documents;  // saved, in order
    QString combined;       // the combined document when one was written
    QStringList skipped;    // "contact: reason"
    QStringList problems;   // history entries that could not be written
    bool stopped = false;   // Esc, or a combined document LibreOffice held
    bool failed = false;    // the template was unusable: nothing written
    // What LibreOffice opens afterwards: the combined document, else the one saved.
    QString DocumentToOpen() const;
};

// The file a template path names: as given when it exists, else with ".ott", else ".odt".
QString ResolveWordTemplate(const QString& path);

// <template>-<yyyymmdd>-<n>.odt, the template part shortened so the name stays within the
// history's 60 characters.
QString MergedDocumentName(const QString& templatePath, const QDate& date, int n);
// Creates the first free <template>-<yyyymmdd>-<n>.odt in folder exclusively (never a file
// another program made meanwhile); the path, or empty with the reason.
QString CreateMergedDocumentFile(const QString& folder, const QString& templatePath, const QDate& date,
                                 QString* error);

// docsource/ and the combined document in it.
QString WordTemplateFolder(const QString& programFolder);
QString CombinedDocumentPath(const QString& programFolder);

// Runs the merge under the progress window ("Document opmaken voor %s"); Esc stops after the
// contact being made, keeping those done in the combined document. A template that cannot be
// read is told, naming the file, and nothing is written; each skipped contact is named at the
// end with its reason.
TWordMergeResult RunWordMerge(const TWordMergeJob& job);
