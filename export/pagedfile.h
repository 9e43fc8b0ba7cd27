#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/types.h>

#include <cstdio>
#include <unordered_map>
#include <vector>

// A new file that keeps its most recently used parts in memory and writes them back when they
// make room or the file is closed. pxlib seeks to the table's header and its current block and
// reads them back around every row it writes; through an ordinary stream each of those is a
// system call.
class PagedFile
{
public:
    explicit PagedFile(int fd) : m_fd(fd) {}
    PagedFile(const PagedFile&) = delete;
    PagedFile& operator=(const PagedFile&) = delete;

    ssize_t Read(char* buffer, size_t count);
    ssize_t Write(const char* buffer, size_t count);
    // As lseek: the new position in *offset; -1 (errno set) before the start.
    int Seek(off64_t* offset, int whence);
    off64_t Position() const { return m_position; }
    // Writes back every page and closes the file; -1 when anything could not be written.
    int Close();

private:
    struct Page
    {
        std::vector<char> bytes;
        bool dirty = false;
        quint64 used = 0;
    };

    Page* PageAt(off64_t index);
    Page* LookUp(off64_t index);
    bool Evict();
    bool WriteBack(off64_t index, Page& page);

    // The two pages used last, found without a lookup: pxlib goes back and forth between the
    // header and the block it fills.
    struct Recent
    {
        off64_t index = -1;
        Page* page = nullptr;
    };
    Recent m_recent[2];

    int m_fd;
    off64_t m_position = 0;
    off64_t m_size = 0;
    off64_t m_written = 0;   // how far the file on disk reaches
    bool m_failed = false;
    quint64 m_clock = 0;
    std::unordered_map<off64_t, Page> m_pages;
};

// A stream over a new paged file. nullptr (errno set) when the file can't be created; fclose
// gives EOF when anything could not be written. direct, when given, is the file itself, for a
// writer that calls it past stdio (after flushing the stream) until the stream is closed.
FILE* OpenPagedFile(const QString& path, PagedFile** direct = nullptr);
