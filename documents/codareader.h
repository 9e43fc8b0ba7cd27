#pragma once

#include "documents/bankstatement.h"

#include <QByteArray>
#include <QString>

// Belgian CODA statements (Febelfin, version 2): fixed records of 128 characters, one file
// holding one or more statements. A file is taken whole or refused: a record of the wrong
// length or type, an amount or date that is no number, or a new balance (record 8) or totals
// (record 9) that the movements do not add up to refuse it, naming the file and line.
StatementRead ReadCoda(const QByteArray& bytes, const QString& fileName);
StatementRead ReadCodaFile(const QString& fileName);
