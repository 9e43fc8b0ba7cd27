#pragma once

#include <QString>
#include <QStringList>

class CurrencyBook;

// The entries of a list field's list file, one a line; empty when the file does not exist.
QStringList ListFieldEntries(const QString& listFile);

// Auto-completion: the first entry (in list order) that begins with the typed text, case
// ignored, with the case mode applied to the whole entry (1 first letter upper case and the
// rest lower case, 2 lower case, 3 upper case); empty when none does or the text is empty.
QString CompleteFromList(const QStringList& entries, const QString& typed, int caseMode);

// The currency codes a kind-14 list offers: the codes of the currency file, always with
// "EUR" (first when the file lacks it).
QStringList CurrencyChoices(const CurrencyBook& book);
