#pragma once

#include <QString>
#include <QStringList>

// An e-mail template file: line 1 "SUBJECT " + the subject, then the body's lines, CR LF.
// Files are Windows-1252; a text that Windows-1252 cannot hold is written as UTF-8 with a
// byte order mark, which the system's readers recognise.

struct TEmailTemplate
{
    QString subject;
    QString body;   // lines joined with "\r\n"
};

enum class TTemplateRead {
    Ok,
    Missing,     // no such file: an empty subject and body
    Unreadable,  // a folder, no permission, or a file without a first line
};

constexpr int kMaxSubjectLength = 500;

// The subject of a first line: the text after its first blank (none: the whole line), cut to
// kMaxSubjectLength.
QString SubjectOfFirstLine(const QString& line);

// Reads a template; found regardless of case. The result is empty unless Ok.
TTemplateRead ReadEmailTemplate(const QString& file, TEmailTemplate* out);
// Writes "SUBJECT " + subject (line breaks become blanks) and the body, atomically.
bool WriteEmailTemplate(const QString& file, const TEmailTemplate& emailTemplate);
// Rewrites the body of a template and keeps its first line; a file without one gets
// "SUBJECT ".
bool WriteEmailTemplateBody(const QString& file, const QString& body);
// Writes the lines as CR LF text in Windows-1252, or as UTF-8 with a byte order mark when a
// character would be lost.
bool SaveTextLinesKeepingCharacters(const QString& file, const QStringList& lines);

// The e-mail template folder of the program folder ("emails/").
QString EmailTemplateFolder(const QString& programFolder);
// The file a relative name names in the folder ("\KLANTEN\Januari" or "Januari.ema"; "\" and
// "/" alike, a doubled separator counting as one, ".ema" added when missing), matched
// regardless of case. Names that climb out of the folder ("..") give an empty path.
QString EmailTemplateFile(const QString& folder, const QString& relativeName);
// The templates directly in the folder, by file name without extension, sorted.
QStringList EmailTemplateNames(const QString& folder);
// Every template of the folder and its sub-folders by the name the template selector gives
// it: "Default" directly in the folder, "\KLANTEN\Januari" in the sub-folder Klanten (folders
// upper-cased); sorted, case ignored (the folders, starting with a backslash, come first).
QStringList EmailTemplateRelativeNames(const QString& folder);
