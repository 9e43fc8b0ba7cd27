/*
 * Implements a stdio stream over a new file through fopencookie, serving reads and writes from 64
 * KB pages kept in a map keyed by page number. Read and Write reach a page through PageAt, which
 * checks the two most recently used pages before calling LookUp. LookUp reads a page from disk
 * only where earlier write-backs reached, and first evicts the least recently stamped page once 64
 * pages are held. Dirty pages go to the file only on eviction or on Close, and any failed disk
 * call sets m_failed, so Close then reports -1.
 */
#include "export/pagedfile.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr off64_t kPageSize = 64 * 1024;
// LookUp evicts a page before it loads a 65th.
constexpr size_t kMostPages = 64;   // 4 MB

} // namespace

ssize_t PagedFile::Read(char* buffer, size_t count)
{
    size_t done = 0;
    // Reading stops at m_size, so a read at or past the end returns a short count or 0, which
    // stdio takes as end of file.
    while (done < count && m_position < m_size) {
        Page* page = PageAt(m_position / kPageSize);
        if (!page)
            return -1;
        const off64_t offset = m_position % kPageSize;
        // The copy is limited by what remains of the request, of the page and of the file; e.g.
        // position 65,530, count 20, size 70,000: offset 65,530 gives take 6, and the next pass
        // starts on page 1.
        const size_t take = size_t(std::min<off64_t>({off64_t(count - done), kPageSize - offset, m_size - m_position}));
        std::memcpy(buffer + done, page->bytes.data() + offset, take);
        done += take;
        m_position += off64_t(take);
    }
    return ssize_t(done);
}

ssize_t PagedFile::Write(const char* buffer, size_t count)
{
    size_t done = 0;
    while (done < count) {
        Page* page = PageAt(m_position / kPageSize);
        // A partial count lets stdio retry the rest; -1 only when no byte was copied.
        if (!page)
            return done > 0 ? ssize_t(done) : -1;
        const off64_t offset = m_position % kPageSize;
        const size_t take = size_t(std::min<off64_t>(off64_t(count - done), kPageSize - offset));
        std::memcpy(page->bytes.data() + offset, buffer + done, take);
        page->dirty = true;
        done += take;
        m_position += off64_t(take);
        // Writing after a seek past the end grows the file, and the skipped bytes read back as the
        // zeros a new page starts with.
        m_size = std::max(m_size, m_position);
    }
    return ssize_t(done);
}

int PagedFile::Seek(off64_t* offset, int whence)
{
    // Any whence other than SEEK_SET or SEEK_CUR counts from m_size; a position past the end is
    // allowed, only a negative one is refused.
    const off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m_position : m_size;
    if (base + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    m_position = base + *offset;
    *offset = m_position;
    return 0;
}

int PagedFile::Close()
{
    bool ok = !m_failed;
    for (auto& [index, page] : m_pages)
        ok = WriteBack(index, page) && ok;
    ok = ::close(m_fd) == 0 && ok;
    return ok ? 0 : -1;
}

PagedFile::Page* PagedFile::PageAt(off64_t index)
{
    // After the swap a hit on either slot is in slot 0; on a miss slot 1 holds the page that was
    // in slot 0 and slot 0 is replaced below.
    if (m_recent[0].index != index)
        std::swap(m_recent[0], m_recent[1]);
    if (m_recent[0].index == index) {
        // The stamp orders pages for Evict, lowest first.
        m_recent[0].page->used = ++m_clock;
        return m_recent[0].page;
    }
    Page* page = LookUp(index);
    if (page) {
        m_recent[0] = {index, page};
        page->used = ++m_clock;
    }
    return page;
}

PagedFile::Page* PagedFile::LookUp(off64_t index)
{
    const auto found = m_pages.find(index);
    if (found != m_pages.end())
        return &found->second;
    if (m_pages.size() >= kMostPages && !Evict())
        return nullptr;
    Page page;
    // Zero-filled, so a short pread past the end of the disk file leaves zeros.
    page.bytes.assign(size_t(kPageSize), '\0');
    // What was written back before comes back from the file; beyond it the page is new.
    if (index * kPageSize < m_written && ::pread64(m_fd, page.bytes.data(), size_t(kPageSize), index * kPageSize) < 0) {
        m_failed = true;
        return nullptr;
    }
    return &m_pages.emplace(index, std::move(page)).first->second;
}

bool PagedFile::Evict()
{
    // m_pages holds kMostPages entries here, so min_element finds one.
    const auto oldest = std::min_element(m_pages.begin(), m_pages.end(),
                                         [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
    // When the write fails the page stays and LookUp returns nullptr.
    if (!WriteBack(oldest->first, oldest->second))
        return false;
    // unordered_map keeps element addresses across inserts, so Recent pointers go stale only on
    // erase and are cleared here first.
    for (Recent& recent : m_recent) {
        if (recent.page == &oldest->second)
            recent = Recent();
    }
    m_pages.erase(oldest);
    return true;
}

bool PagedFile::WriteBack(off64_t index, Page& page)
{
    if (!page.dirty)
        return true;
    const off64_t start = index * kPageSize;
    // The last page is written only up to m_size; e.g. size 70,000, page 1 from 65,536, writes
    // 4,464 bytes.
    const size_t length = size_t(std::min(kPageSize, m_size - start));
    if (::pwrite64(m_fd, page.bytes.data(), length, start) != ssize_t(length)) {
        m_failed = true;
        return false;
    }
    page.dirty = false;
    // m_written tells LookUp which pages exist on disk.
    m_written = std::max(m_written, start + off64_t(length));
    return true;
}

FILE* OpenPagedFile(const QString& path, PagedFile** direct)
{
    // O_TRUNC makes the disk file empty, matching m_size and m_written of 0.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    auto* file = new PagedFile(fd);
    cookie_io_functions_t functions = {};
    functions.read = [](void* cookie, char* buffer, size_t count) { return static_cast<PagedFile*>(cookie)->Read(buffer, count); };
    functions.write = [](void* cookie, const char* buffer, size_t count) {
        return static_cast<PagedFile*>(cookie)->Write(buffer, count);
    };
    functions.seek = [](void* cookie, off64_t* offset, int whence) { return static_cast<PagedFile*>(cookie)->Seek(offset, whence); };
    functions.close = [](void* cookie) {
        auto* paged = static_cast<PagedFile*>(cookie);
        const int result = paged->Close();
        delete paged;
        return result;
    };
    // w+ with read and seek hooks lets pxlib read back what it wrote.
    FILE* stream = fopencookie(file, "w+", functions);
    if (!stream) {
        ::close(fd);
        delete file;
        return nullptr;
    }
    // The stream owns the object; its close hook deletes it, so direct is valid only until fclose.
    if (direct)
        *direct = file;
    return stream;
}
