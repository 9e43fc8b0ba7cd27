#pragma once

#include <QString>

#include <cstdio>

// A stream over a new file that keeps its most recently used parts in memory and writes them
// back when they make room or the stream is closed. pxlib seeks to the table's header and its
// current block and reads them back around every row it writes; through an ordinary stream
// each of those is a system call. nullptr (errno set) when the file can't be created; fclose
// gives EOF when anything could not be written.
FILE* OpenPagedFile(const QString& path);
