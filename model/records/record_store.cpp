/*
 * Keeps a record store in a temporary working copy of the data file, with one page unpacked in
 * memory at a time. Open copies and checks the file, look-ups walk the chain of linked pages by
 * their indexes alone, and ReadPage makes a page current, first writing back the old one if it was
 * changed. Until that write the memory version is the valid one, so code that reads pages must ask
 * for the current page first. Save brings the working copy up to date and then replaces the data
 * file in one step; closing discards the copy.
 */
#include "model/records/record_store.h"

#include "platform/atomic_file.h"
#include "platform/temp_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file's own read-only state: no write permission bit at all (what a
// read-only attribute becomes here) or no write access for this user.
bool IsReadOnlyFile(const std::string &path) {
    // A file that cannot be examined counts as not read-only. The mode bits are tested besides
    // access() because access() grants a superuser writing even where no write bit is set.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// Copies `size` bytes from fd at offset 0 into `sink` in large chunks;
// false on a read error, a short file or a failing sink.
template <typename Sink> bool CopyFromFd(int fd, uint64_t size, Sink sink) {
    constexpr size_t kChunk = size_t(1) << 20;
    std::vector<uint8_t> chunk(kChunk);
    uint64_t done = 0;
    while (done < size) {
        size_t want = size_t(std::min<uint64_t>(kChunk, size - done));
        // pread takes its own offset, so the descriptor's file position is neither used nor moved.
        // A result of 0 before size is reached means the file is shorter than expected, and the
        // copy fails.
        ssize_t n = ::pread(fd, chunk.data(), want, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (!sink(chunk.data(), size_t(n)))
            return false;
        done += uint64_t(n);
    }
    return true;
}

} // namespace

CRecordStore::CRecordStore() = default;

// Nothing is saved here: changes not yet stored by Save are lost with the working copy.
CRecordStore::~CRecordStore() { CloseTemp(); }

// ---------------------------------------------------------------------------
// Working copy

void CRecordStore::CloseTemp() {
    // Can be called repeatedly and after a half-finished open, since each step tests or resets its
    // own state. m_szFilePath is left alone, as only the working copy goes.
    if (m_file >= 0) {
        ::close(m_file);
        m_file = -1;
    }
    if (!m_szTempPath.empty())
        platform::RemoveFile(m_szTempPath);
    m_szTempPath.clear();
    m_bTempOpen = FALSE;
}

void CRecordStore::InitHeader() { m_header = RecordStoreHeader{}; }

void CRecordStore::AdjustSlack(int64_t delta) {
    // Unsigned arithmetic wraps where signed addition would be undefined on overflow. A negative
    // delta still subtracts: 100 with -5 gives 95.
    m_header.nSlackBytes = int32_t(uint32_t(m_header.nSlackBytes) + uint32_t(delta));
}

void CRecordStore::CountUnlinkedPage() {
    // Stops at the largest value instead of overflowing.
    if (m_header.nUnlinkedPages < INT32_MAX)
        ++m_header.nUnlinkedPages;
}

bool CRecordStore::PreadAll(void *buf, size_t n, uint64_t offset) const {
    auto *p = static_cast<uint8_t *>(buf);
    // A read may deliver less than asked, so the loop goes on from where it stopped. Reaching the
    // end of the file early is a failure, and buf may then be partly filled.
    while (n > 0) {
        ssize_t got = ::pread(m_file, p, n, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= size_t(got);
        offset += uint64_t(got);
    }
    return true;
}

bool CRecordStore::PwriteAll(const void *buf, size_t n, uint64_t offset) const {
    const auto *p = static_cast<const uint8_t *>(buf);
    while (n > 0) {
        ssize_t put = ::pwrite(m_file, p, n, off_t(offset));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= size_t(put);
        offset += uint64_t(put);
    }
    return true;
}

int CRecordStore::Open(const std::string &path) {
    // m_bOpen means that the page buffer exists, and it stays set even when an open fails later;
    // m_bTempOpen tells whether there is a working copy. Opening again reuses the buffer and drops
    // the old copy without saving it.
    if (m_bOpen) {
        CloseTemp();
    } else {
        try {
            m_pPage.assign(kPageSize, 0);
        } catch (const std::bad_alloc &) {
            return Fail(RSE_NO_MEMORY);
        }
        m_bOpen = TRUE;
    }
    m_nError = 0;
    m_bModified = FALSE;
    // The dirty flag and the current page must be reset before anything is read. Otherwise
    // ReadPage would write the former file's page into the new copy, or take a page of the same
    // number as already loaded.
    m_bIndexDirty = FALSE;
    m_bReadOnly = FALSE;
    m_nPageCount = 0;
    m_page = PageHeader{};
    m_page.nPage = kNoPage;
    m_arrRows.clear();
    m_pRowCells.clear();
    InitHeader();

    m_szFilePath = path;
    // An empty path or one that names no file leads to a new, empty store instead of an error.
    const bool exists = !path.empty() && platform::FileExists(path);
    // The folder is probed with a unique, exclusively created name, so that
    // no file of the user's is ever replaced or removed by the probe.
    if (exists && (IsReadOnlyFile(path) || !platform::CanWriteInFolder(platform::FolderOf(path))))
        m_bReadOnly = TRUE;

    m_szTempPath = platform::CreateTempFile(platform::TempFolder(), "vlf", ".tmp");
    if (m_szTempPath.empty())
        return Fail(RSE_TEMP_NAME);
    int rc = exists ? OpenExisting(path) : CreateNew();
    if (rc != 0) {
        CloseTemp();
        // Nothing of a damaged header or page may outlive the failed open:
        // the store is empty (no records, no page) until the next Open.
        InitHeader();
        m_nPageCount = 0;
        m_page = PageHeader{};
        m_page.nPage = kNoPage;
        m_arrRows.clear();
        m_pRowCells.clear();
        m_bModified = FALSE;
        m_bIndexDirty = FALSE;
        return Fail(rc);
    }
    return 0;
}

int CRecordStore::CreateNew() {
    // Without O_CREAT the open succeeds only if the file made by CreateTempFile is still there.
    m_file = ::open(m_szTempPath.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
    if (m_file < 0)
        return RSE_OPEN;
    m_bTempOpen = TRUE;
    // Even an empty store has one page, number 0, which is both first and last.
    m_header.nFirstPage = m_header.nLastPage = 0;
    m_page = PageHeader{};
    m_page.nPage = 0;
    m_nPageCount = 1;
    // WritePage does nothing for a clean page, so without this the copy would consist of the
    // header alone.
    m_bIndexDirty = TRUE;
    if (WriteHeader() != 0 || WritePage() != 0)
        return RSE_CREATE;
    return 0;
}

int CRecordStore::OpenExisting(const std::string &path) {
    int src = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (src < 0)
        return RSE_TEMP_COPY;
    struct stat st;
    // Asked of the open descriptor, so type and size belong to the very file that is copied. Only
    // a regular file has a size the copy can rely on.
    if (::fstat(src, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(src);
        return RSE_TEMP_COPY;
    }
    m_file = ::open(m_szTempPath.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
    if (m_file < 0) {
        ::close(src);
        return RSE_OPEN;
    }
    m_bTempOpen = TRUE;
    uint64_t written = 0;
    // The whole file is copied before its format is looked at; all checks below read the working
    // copy, not the user's file.
    bool copied = CopyFromFd(src, uint64_t(st.st_size), [&](const uint8_t *data, size_t n) {
        bool ok = PwriteAll(data, n, written);
        written += n;
        return ok;
    });
    ::close(src);
    if (!copied)
        return RSE_TEMP_COPY;

    const uint64_t size = uint64_t(st.st_size);
    if (size < kHeaderSize)
        return RSE_FORMAT;
    uint8_t raw[kHeaderSize];
    if (!PreadAll(raw, kHeaderSize, 0))
        return RSE_READ;
    if (!ReadDataFileHeader(raw, kHeaderSize, m_header))
        return RSE_FORMAT;
    // A file of the older version is upgraded in memory only; opening it does not mark the store
    // as modified.
    if (m_header.nVersion == kDataFileVersionOld) {
        m_header.nVersion = kDataFileVersion;
        m_header.nPaperOffsetX = m_header.nPaperOffsetY = 0;
    } else if (m_header.nVersion != kDataFileVersion) {
        return RSE_FORMAT;
    }
    // Bytes after the last whole page are never read; new pages overwrite them.
    const uint64_t pages = (size - kHeaderSize) / kPageSize;
    // The count is rounded down to whole pages: 33060 bytes (292 + 32768) make one page, and so do
    // 40000.
    if (pages == 0 || pages > uint64_t(INT32_MAX))
        return RSE_DAMAGED;
    m_nPageCount = int32_t(pages);
    if (m_header.nRecords < 0 || m_header.nFirstPage < 0 || m_header.nFirstPage >= m_nPageCount ||
        m_header.nLastPage < 0 || m_header.nLastPage >= m_nPageCount)
        return RSE_DAMAGED;
    // No page is current yet, so each page of the chain is checked from the copy. The first page
    // is loaded only after the whole chain has passed.
    if (int rc = CheckStructure(); rc != 0)
        return rc;
    return ReadPage(m_header.nFirstPage);
}

int CRecordStore::WriteHeader() {
    std::vector<uint8_t> raw = WriteDataFileHeader(m_header);
    return PwriteAll(raw.data(), raw.size(), 0) ? 0 : RSE_WRITE;
}

// ---------------------------------------------------------------------------
// Pages

size_t CRecordStore::CellCountOfPage() const {
    size_t n = 0;
    for (const auto &cells : m_pRowCells)
        n += cells.size();
    return n;
}

// Counted from the rows and cells in memory, not taken from m_page, whose figures are recomputed
// only when a page is packed. Two rows with 5 cells leave 2022 - 40 - 40 = 1942 bytes.
int32_t CRecordStore::FreeIndexBytes() const {
    return kFreeIndexEmpty - int32_t(kRowEntrySize * m_arrRows.size() + kCellEntrySize * CellCountOfPage());
}

int32_t CRecordStore::FreeTextBytes() const {
    size_t used = 0;
    for (const auto &cells : m_pRowCells)
        for (const StoredCell &c : cells)
            used += c.text.size() + 1;
    return kFreeTextEmpty - int32_t(used);
}

// Builds an index, and on request the full page bytes, from rows and their cells; rows[i] and
// cells[i] belong together. Counts, offsets and free space are computed afresh, while page links
// and record numbers are taken over. The caller must make sure that the contents fit one page, as
// the texts are copied straight into a buffer of that size.
void CRecordStore::PackParts(const PageHeader &header, const std::vector<RowEntry> &rows,
                             const std::vector<std::vector<StoredCell>> &cells, PageIndex &index,
                             std::vector<uint8_t> *buffer) {
    index.header = header;
    index.header.nRows = int32_t(rows.size());
    index.rows = rows;
    index.cells.clear();
    size_t cellOffset = kPageHeaderSize + kRowEntrySize * rows.size();
    size_t textOffset = 0;
    size_t cellCount = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        index.rows[i].nCells = int32_t(cells[i].size());
        index.rows[i].nCellOffset = int32_t(cellOffset);
        cellOffset += kCellEntrySize * cells[i].size();
        cellCount += cells[i].size();
        for (const StoredCell &c : cells[i]) {
            // Texts lie end to end in cell order: "12" and "abc" get offsets 0 and 3, use 7 bytes
            // and leave 30722 - 7 = 30715 free.
            index.cells.push_back(CellEntry{c.nFieldNo, int32_t(textOffset)});
            textOffset += c.text.size() + 1;
        }
    }
    index.header.nFreeIndex = kFreeIndexEmpty - int32_t(kRowEntrySize * rows.size() + kCellEntrySize * cellCount);
    index.header.nFreeText = kFreeTextEmpty - int32_t(textOffset);
    if (!buffer)
        return;
    // The zero fill supplies the terminators that the copy loop below skips over.
    buffer->assign(kPageSize, 0);
    EncodePageIndex(index, buffer->data());
    uint8_t *text = buffer->data() + kIndexAreaSize;
    for (const auto &row : cells)
        for (const StoredCell &c : row) {
            std::memcpy(text, c.text.data(), c.text.size());
            text += c.text.size() + 1; // the zero is already there
        }
}

void CRecordStore::PackPageIndex(PageIndex &out) const { PackParts(m_page, m_arrRows, m_pRowCells, out, nullptr); }

void CRecordStore::PackPage(std::vector<uint8_t> &buffer) const {
    PageIndex index;
    PackParts(m_page, m_arrRows, m_pRowCells, index, &buffer);
}

// The index holds only offsets, so m_pPage must still contain the page it was parsed from. Running
// out of memory can leave the members half replaced, which ReadPage answers by dropping the
// current page.
void CRecordStore::UnpackPage(const PageIndex &index) {
    m_page = index.header;
    m_arrRows = index.rows;
    m_pRowCells.assign(index.rows.size(), {});
    const char *text = reinterpret_cast<const char *>(m_pPage.data() + kIndexAreaSize);
    size_t k = 0;
    for (size_t i = 0; i < index.rows.size(); ++i) {
        auto &cells = m_pRowCells[i];
        cells.resize(size_t(index.rows[i].nCells));
        for (StoredCell &c : cells) {
            const CellEntry &e = index.cells[k++];
            c.nFieldNo = e.nFieldNo;
            c.text.assign(text + e.nTextOffset); // terminated: checked by CheckPageTexts
        }
    }
}

int CRecordStore::WritePage() {
    if (!m_bIndexDirty)
        return 0;
    // The flag covers the texts as well as the index, so the whole page is packed and written.
    PackPage(m_pPage);
    if (!PwriteAll(m_pPage.data(), kPageSize, PageFileOffset(m_page.nPage)))
        return RSE_WRITE;
    // Cleared only after a successful write, so a later call tries again after a failure.
    m_bIndexDirty = FALSE;
    return 0;
}

int CRecordStore::ReadPage(int32_t page) {
    if (page == m_page.nPage && page != kNoPage)
        return 0;
    if (page < 0 || page >= m_nPageCount)
        return RSE_DAMAGED;
    // The changed page must be written before the buffer is refilled and the members are replaced,
    // or its changes would be lost.
    if (int rc = WritePage(); rc != 0)
        return rc;
    // m_pPage is only the transfer buffer: the current page stays usable in
    // memory when the new one turns out unreadable.
    if (!PreadAll(m_pPage.data(), kPageSize, PageFileOffset(page)))
        return RSE_READ;
    PageIndex index;
    if (!ParsePageIndex(m_pPage.data(), page, m_nPageCount, index) || !CheckPageTexts(m_pPage.data(), index))
        return RSE_DAMAGED;
    try {
        UnpackPage(index);
    } catch (const std::bad_alloc &) {
        // The page may be half unpacked, so no page is left current. Its predecessor's changes
        // have already been written.
        m_page = PageHeader{};
        m_page.nPage = kNoPage;
        m_arrRows.clear();
        m_pRowCells.clear();
        return RSE_NO_MEMORY;
    }
    return 0;
}

int CRecordStore::ReadPageIndex(int32_t page, PageIndex &out) {
    // The current page is packed from memory because the working copy may hold an older state of
    // it. Other pages cost one read of the index area and do not displace the current page, which
    // lets look-ups cross many pages cheaply.
    if (page == m_page.nPage && page != kNoPage) {
        PackPageIndex(out);
        return 0;
    }
    if (page < 0 || page >= m_nPageCount)
        return RSE_DAMAGED;
    uint8_t raw[kIndexAreaSize];
    if (!PreadAll(raw, kIndexAreaSize, PageFileOffset(page)))
        return RSE_READ;
    return ParsePageIndex(raw, page, m_nPageCount, out) ? 0 : RSE_DAMAGED;
}

// Replaces the index area only. The texts in the file stay where they are, so the text offsets
// must still match them, and the page held in memory is not updated.
int CRecordStore::WritePageIndex(const PageIndex &index) {
    uint8_t raw[kIndexAreaSize];
    EncodePageIndex(index, raw);
    return PwriteAll(raw, kIndexAreaSize, PageFileOffset(index.header.nPage)) ? 0 : RSE_WRITE;
}

// ---------------------------------------------------------------------------
// Look-up

int CRecordStore::GoToRecord(int record, PartPos &first) {
    if (record < 0 || record >= m_header.nRecords)
        return RSE_NO_RECORD;
    PageIndex index;
    // The search starts at the current page, so records near the last one used are found in few
    // steps; the first page serves when none is current.
    int32_t page = m_page.nPage != kNoPage ? m_page.nPage : m_header.nFirstPage;
    int32_t cameFrom = kNoPage;
    bool forward = false;
    for (int32_t steps = 0;; ++steps) {
        // The limit also ends a search that swings between two neighbours because the record is
        // missing from both.
        if (steps > m_nPageCount)
            return RSE_DAMAGED; // the chain runs in a circle
        if (int rc = ReadPageIndex(page, index); rc != 0)
            return rc;
        // The page just entered must link back to the page left, on the side the search came from.
        if (cameFrom != kNoPage && (forward ? index.header.nPrevPage : index.header.nNextPage) != cameFrom)
            return RSE_DAMAGED;
        if (index.rows.empty())
            return RSE_DAMAGED; // only a store without records has an empty page
        // Rows are consecutive, so the first record and the row count give the page's range: first
        // record 10 with 5 rows covers 10 to 14, record 9 leads to the previous page and 15 to the
        // next.
        const int32_t f = index.firstRecord();
        int32_t next = kNoPage;
        if (record < f) {
            next = index.header.nPrevPage;
            forward = false;
        } else if (int64_t(record) >= int64_t(f) + index.header.nRows) {
            next = index.header.nNextPage;
            forward = true;
        } else {
            size_t row = size_t(record - f);
            // Back to the record's first part; a previous part is always the
            // previous page's last row.
            while (index.rows[row].nPrevPage != kNoPage) {
                if (++steps > m_nPageCount)
                    return RSE_DAMAGED;
                int32_t prev = index.rows[row].nPrevPage;
                if (int rc = ReadPageIndex(prev, index); rc != 0)
                    return rc;
                // The part before must be the last row of its page, belong to the same record and
                // point forward to the page just left. A record on pages 2, 3 and 4 that is met on
                // page 4 is followed back through 3 to 2.
                if (index.rows.empty() || index.rows.back().nRecord != record || index.rows.back().nNextPage != page)
                    return RSE_DAMAGED;
                page = prev;
                row = index.rows.size() - 1;
            }
            first = PartPos{page, row};
            return 0;
        }
        if (next == kNoPage)
            return RSE_DAMAGED; // the record count promised this record
        cameFrom = page;
        page = next;
    }
}

// Lists a record's parts in chain order, and for each of them where field stands or would be
// inserted. Only indexes are read, so the current page stays current. On success there is at least
// one part.
int CRecordStore::CollectParts(int record, int field, std::vector<PartInfo> &parts) {
    parts.clear();
    PartPos pos;
    if (int rc = GoToRecord(record, pos); rc != 0)
        return rc;
    PageIndex index;
    for (;;) {
        if (parts.size() > size_t(m_nPageCount))
            return RSE_DAMAGED;
        if (int rc = ReadPageIndex(pos.page, index); rc != 0)
            return rc;
        if (pos.row >= index.rows.size() || index.rows[pos.row].nRecord != record)
            return RSE_DAMAGED;
        const RowEntry &row = index.rows[pos.row];
        // Parts of a record lie on neighbouring pages, so the row's back link and the page's own
        // must both name the previous part's page.
        if (!parts.empty() && (row.nPrevPage != parts.back().page || index.header.nPrevPage != parts.back().page))
            return RSE_DAMAGED;
        PartInfo info;
        info.page = pos.page;
        info.row = pos.row;
        info.nCells = row.nCells;
        const CellEntry *begin = index.cells.data() + index.cellStart(pos.row);
        const CellEntry *end = begin + row.nCells;
        if (row.nCells > 0) {
            info.firstField = begin->nFieldNo;
            info.lastField = (end - 1)->nFieldNo;
            if (!parts.empty() && parts.back().nCells > 0 && info.firstField <= parts.back().lastField)
                return RSE_DAMAGED; // fields must ascend over the parts
        }
        // With fields 2, 5 and 9, a search for 5 gives position 1 and exact, one for 6 gives
        // position 2 and not exact.
        const CellEntry *at = std::lower_bound(begin, end, field,
                                               [](const CellEntry &c, int f) { return c.nFieldNo < f; });
        info.position = size_t(at - begin);
        info.exact = at != end && at->nFieldNo == field;
        parts.push_back(info);
        if (row.nNextPage == kNoPage)
            return 0;
        // A continued part is the first row of its page; the check at the top of the loop confirms
        // that it belongs to this record.
        pos = PartPos{row.nNextPage, 0};
    }
}

// A false return means that this page cannot decide, not that the cell is missing. Only a true
// return with found false settles that the record has no such field; column is then its insertion
// point.
bool CRecordStore::FindOnCurrentPage(int record, int field, PartPos &part, size_t &column, bool &found) const {
    // The record's row on the current page answers when it is the record's
    // only part or holds the field's range.
    if (m_arrRows.empty() || record < m_arrRows.front().nRecord ||
        int64_t(record) >= int64_t(m_arrRows.front().nRecord) + int64_t(m_arrRows.size()))
        return false;
    const size_t row = size_t(record - m_arrRows.front().nRecord);
    const RowEntry &r = m_arrRows[row];
    const auto &cells = m_pRowCells[row];
    const bool single = r.nPrevPage == kNoPage && r.nNextPage == kNoPage;
    // Fields ascend over a record's parts, so a part answers only for numbers within its own
    // range. If it holds fields 3 to 8, a missing 5 is nowhere else, but 9 may be in the next
    // part.
    if (!single && (cells.empty() || field < cells.front().nFieldNo || field > cells.back().nFieldNo))
        return false;
    auto at = std::lower_bound(cells.begin(), cells.end(), field,
                               [](const StoredCell &c, int f) { return c.nFieldNo < f; });
    part = PartPos{m_page.nPage, row};
    column = size_t(at - cells.begin());
    found = at != cells.end() && at->nFieldNo == field;
    return true;
}

int CRecordStore::FindCell(int record, int field, PartPos &part, bool &found) {
    size_t column = 0;
    if (FindOnCurrentPage(record, field, part, column, found))
        return 0;
    std::vector<PartInfo> parts;
    if (int rc = CollectParts(record, field, parts); rc != 0)
        return rc;
    found = false;
    for (const PartInfo &p : parts) {
        if (p.exact) {
            part = PartPos{p.page, p.row};
            found = true;
            return 0;
        }
    }
    // For a missing cell the last part is reported, which exists because a successful CollectParts
    // never returns an empty list.
    part = PartPos{parts.back().page, parts.back().row};
    return 0;
}

// Returns nothing both for a missing value and for a failure; m_nError, cleared first, tells them
// apart. A stored empty text comes back as an empty string, not as nothing.
std::optional<std::string> CRecordStore::GetCell(int record, int field) {
    m_nError = 0;
    if (!m_bTempOpen) {
        Fail(RSE_OPEN);
        return std::nullopt;
    }
    if (record < 0 || record >= m_header.nRecords)
        return std::nullopt; // no such record: no value, and no error
    PartPos part;
    bool found = false;
    if (int rc = FindCell(record, field, part, found); rc != 0) {
        Fail(rc);
        return std::nullopt;
    }
    if (!found)
        return std::nullopt;
    // The look-up may have read only the page's index, so the page is made current to get at its
    // text. That can write back the previous page, so even reading a value can fail with a write
    // error.
    if (int rc = ReadPage(part.page); rc != 0) {
        Fail(rc);
        return std::nullopt;
    }
    const auto &cells = m_pRowCells[part.row];
    // FindCell gives the part but not the column, so the cell is searched again in the unpacked
    // row.
    auto at = std::lower_bound(cells.begin(), cells.end(), field,
                               [](const StoredCell &c, int f) { return c.nFieldNo < f; });
    if (at == cells.end() || at->nFieldNo != field) {
        Fail(RSE_DAMAGED);
        return std::nullopt;
    }
    return at->text;
}

int CRecordStore::GetCellCount(int record, int &count) {
    m_nError = 0;
    count = 0;
    if (!m_bTempOpen)
        return Fail(RSE_OPEN);
    std::vector<PartInfo> parts;
    // The field number does not matter here, as only the parts' cell counts are used. Unlike in
    // GetCell, a record out of range is an error.
    if (int rc = CollectParts(record, 0, parts); rc != 0)
        return Fail(rc);
    for (const PartInfo &p : parts)
        count += p.nCells;
    return 0;
}

// ---------------------------------------------------------------------------
// Checking, saving

int CRecordStore::CheckStructure() {
    if (!m_bTempOpen)
        return Fail(RSE_OPEN);
    // A buffer of its own keeps m_pPage and the current page unchanged during the check.
    std::vector<uint8_t> page(kPageSize);
    PageIndex index;
    int32_t p = m_header.nFirstPage;
    int32_t prevPage = kNoPage;
    int32_t nextRecord = 0;
    bool continues = false; // the previous page's last row goes on here
    int32_t lastField = -1;
    for (int32_t steps = 0; p != kNoPage; ++steps) {
        if (steps >= m_nPageCount || p < 0 || p >= m_nPageCount)
            return Fail(RSE_DAMAGED);
        // The current page is judged by its state in memory, which may be newer than the copy.
        if (p == m_page.nPage) {
            PackPageIndex(index);
        } else {
            if (!PreadAll(page.data(), kPageSize, PageFileOffset(p)))
                return Fail(RSE_READ);
            if (!ParsePageIndex(page.data(), p, m_nPageCount, index) || !CheckPageTexts(page.data(), index))
                return Fail(RSE_DAMAGED);
        }
        if (index.header.nPrevPage != prevPage)
            return Fail(RSE_DAMAGED);
        if (index.rows.empty()) {
            // Only a store without records keeps an empty page, its only one.
            if (prevPage != kNoPage || index.header.nNextPage != kNoPage || m_header.nRecords != 0)
                return Fail(RSE_DAMAGED);
        } else {
            const RowEntry &first = index.rows.front();
            // A split record makes the next page repeat its number. If page 0 ends with record 4
            // unfinished, nextRecord is 5, and page 1 must begin with record 4, link back to page
            // 0 and go on with a higher field number.
            if (continues) {
                if (first.nRecord != nextRecord - 1 || first.nPrevPage != prevPage ||
                    index.cells.front().nFieldNo <= lastField)
                    return Fail(RSE_DAMAGED);
            } else if (first.nRecord != nextRecord || first.nPrevPage != kNoPage) {
                return Fail(RSE_DAMAGED);
            }
            const RowEntry &last = index.rows.back();
            // Adding one to the largest number would overflow.
            if (last.nRecord == INT32_MAX)
                return Fail(RSE_DAMAGED);
            nextRecord = last.nRecord + 1;
            continues = last.nNextPage != kNoPage;
            lastField = last.nCells > 0 ? index.cells.back().nFieldNo : -1;
        }
        prevPage = p;
        p = index.header.nNextPage;
    }
    // The walk must end on the header's last page, with no record unfinished and with exactly the
    // promised number of records. Pages outside the chain are not visited and do not count as
    // damage.
    if (prevPage != m_header.nLastPage || continues || nextRecord != m_header.nRecords)
        return Fail(RSE_DAMAGED);
    return 0;
}

// Gives the file's bytes with the unsaved changes included, yet writes nothing to the working copy
// and leaves the dirty flag set.
int CRecordStore::GetFileImage(std::vector<uint8_t> &out) {
    out.clear();
    if (!m_bTempOpen)
        return Fail(RSE_OPEN);
    out = WriteDataFileHeader(m_header);
    out.resize(kHeaderSize + size_t(m_nPageCount) * kPageSize);
    for (int32_t p = 0; p < m_nPageCount; ++p) {
        uint8_t *dest = out.data() + PageFileOffset(p);
        // A changed current page exists only in memory, so it is packed into a separate buffer;
        // the other pages come from the copy.
        if (p == m_page.nPage && m_bIndexDirty) {
            std::vector<uint8_t> packed;
            PackPage(packed);
            std::memcpy(dest, packed.data(), kPageSize);
        } else if (!PreadAll(dest, kPageSize, PageFileOffset(p))) {
            out.clear();
            return Fail(RSE_READ);
        }
    }
    return 0;
}

int CRecordStore::Save() {
    // Page and header must reach the working copy before the copying below, which reads from it.
    // Failures are returned as plain codes and left to the caller to record.
    if (int rc = WritePage(); rc != 0)
        return rc;
    if (int rc = WriteHeader(); rc != 0)
        return rc;
    // An unmodified store, or one without a file name, stops once its working copy is up to date.
    if (m_szFilePath.empty() || !m_bModified)
        return 0;
    platform::AtomicFile out;
    if (!out.open(m_szFilePath))
        return RSE_COPYBACK;
    // The size follows from the page count, so leftover bytes after the last whole page are not
    // carried over: a file of 40000 bytes is saved as 33060.
    const uint64_t size = kHeaderSize + uint64_t(m_nPageCount) * kPageSize;
    if (!CopyFromFd(m_file, size, [&](const uint8_t *data, size_t n) { return out.write(data, n); }) ||
        !out.commit())
        return RSE_COPYBACK; // the AtomicFile discards its temporary file; the old file stays
    m_bModified = FALSE;
    return 0;
}

BOOL CRecordStore::SaveAs(const std::string &path) {
    m_nError = 0;
    if (!m_bTempOpen) {
        Fail(RSE_OPEN);
        return FALSE;
    }
    // A read-only target is refused, as the rename would otherwise replace it.
    if (path.empty() || (platform::FileExists(path) && (platform::IsDirectory(path) || IsReadOnlyFile(path)))) {
        Fail(RSE_COPYBACK);
        return FALSE;
    }
    std::string previous = m_szFilePath;
    m_szFilePath = path;
    // Save skips the data file of an unmodified store, so the flag is forced to make it write the
    // new one. On success the store goes on with the new path.
    m_bModified = TRUE;
    if (int rc = Save(); rc != 0) {
        m_szFilePath = previous; // the old data file is untouched and still this store's
        Fail(rc);
        return FALSE;
    }
    return TRUE;
}

void CRecordStore::SetPaperOffset(int x, int y) {
    // Changes the header in memory only; it reaches the working copy with the next WriteHeader,
    // and the flag makes Save carry it to the data file.
    m_header.nPaperOffsetX = x;
    m_header.nPaperOffsetY = y;
    m_bModified = TRUE;
}
