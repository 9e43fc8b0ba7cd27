#pragma once

#include <QString>
#include <QStringList>

// LibreOffice (soffice) as the word processor: it opens merged documents and templates for
// the user, and converts documents without a window.

// The soffice program: $QUILLON_SOFFICE when set, else "soffice" on the PATH; empty when
// there is none.
QString LibreOfficeProgram();

// Opens the files in LibreOffice for the user (a template itself, not a document made from
// it, with asTemplate). False when LibreOffice cannot be started; then *error says so and
// where the files are, for they were saved all the same.
bool OpenInLibreOffice(const QStringList& files, bool asTemplate, QString* error);

// Converts the files in one headless call ("pdf", "odt", "rtf"...) into outFolder. A private
// profile folder keeps it apart from a LibreOffice the user has open; empty: a fresh temporary
// one. Waits at most timeoutMs. False with the reason.
bool ConvertWithLibreOffice(const QStringList& files, const QString& format, const QString& outFolder,
                            const QString& profileFolder, int timeoutMs, QString* error);
