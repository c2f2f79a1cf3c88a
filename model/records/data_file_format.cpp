/*
 * Converts the file header and a page's index between bytes and structs, and checks what it reads.
 * A page is accepted in two steps: ParsePageIndex checks the index alone, and CheckPageTexts then
 * relies on those checked offsets to examine the text area. EncodePageIndex is the way back and
 * recomputes the cell offsets. No state is kept, and the two page checks establish the rules that
 * later code needs to index rows, cells and texts directly.
 */
#include "model/records/data_file_format.h"

#include "platform/byte_io.h"

#include <cstring>

std::vector<uint8_t> WriteDataFileHeader(const RecordStoreHeader &header) {
    platform::ByteWriter w;
    w.reserve(kHeaderSize);
    w.u32(header.dwMagic);
    w.i32(header.nVersion);
    w.i32(header.nSlackBytes);
    w.i32(header.nUnlinkedPages);
    w.i32(header.nRecords);
    w.i32(header.nFirstPage);
    w.i32(header.nLastPage);
    w.i32(header.nPaperOffsetX);
    w.i32(header.nPaperOffsetY);
    // Nine 4-byte fields make 36 bytes, and the 256 reserved ones complete the 292.
    w.zeros(kHeaderReservedSize);
    return w.take();
}

bool ReadDataFileHeader(const uint8_t *data, size_t size, RecordStoreHeader &header) {
    platform::ByteReader r(data, size < kHeaderSize ? size : kHeaderSize);
    if (!r.has(kHeaderSize))
        return false;
    // Filled in a local copy, so the caller's header stays as it was when the read fails.
    RecordStoreHeader h;
    h.dwMagic = r.u32();
    h.nVersion = r.i32();
    h.nSlackBytes = r.i32();
    h.nUnlinkedPages = r.i32();
    h.nRecords = r.i32();
    h.nFirstPage = r.i32();
    h.nLastPage = r.i32();
    h.nPaperOffsetX = r.i32();
    h.nPaperOffsetY = r.i32();
    if (!r.ok() || h.dwMagic != kDataFileMagic)
        return false;
    header = h;
    return true;
}

namespace {

// A link names no page or an existing page other than the page itself.
bool validLink(int32_t link, int32_t page, int32_t pageCount) {
    return link == kNoPage || (link >= 0 && link < pageCount && link != page);
}

} // namespace

bool ParsePageIndex(const uint8_t *indexArea, int32_t page, int32_t pageCount, PageIndex &out) {
    platform::ByteReader r(indexArea, kIndexAreaSize);
    PageHeader &h = out.header;
    h.nPage = r.i32();
    h.nPrevPage = r.i32();
    h.nNextPage = r.i32();
    h.nFreeIndex = r.i32();
    h.nFreeText = r.i32();
    h.nRows = r.i32();
    out.rows.clear();
    out.cells.clear();
    // The row count is bounded before it sizes a vector or enters any product. From here on a
    // false return can leave out partly filled, so it must not be used then.
    if (!r.ok() || h.nPage != page || h.nRows < 0 || h.nRows > kMaxRowsPerPage)
        return false;
    if (!validLink(h.nPrevPage, page, pageCount) || !validLink(h.nNextPage, page, pageCount))
        return false;
    // In a straight chain one page cannot be both neighbours.
    if (h.nPrevPage != kNoPage && h.nPrevPage == h.nNextPage)
        return false;

    // Cell entries begin right after the row entries. With two rows of 3 and 1 cells they start at
    // 24 + 40 = 64, so the rows must name offsets 64 and 88.
    const size_t cellsStart = kPageHeaderSize + kRowEntrySize * size_t(h.nRows);
    size_t totalCells = 0;
    out.rows.resize(size_t(h.nRows));
    for (int32_t i = 0; i < h.nRows; ++i) {
        RowEntry &row = out.rows[size_t(i)];
        row.nRecord = r.i32();
        row.nPrevPage = r.i32();
        row.nNextPage = r.i32();
        row.nCells = r.i32();
        row.nCellOffset = r.i32();
        if (row.nRecord < 0 || row.nCells < 0 || row.nCells > kFreeIndexEmpty / int32_t(kCellEntrySize))
            return false;
        // Records on a page are consecutive, which lets a row be found by subtraction. The sum is
        // 64-bit so that a large first record cannot overflow it.
        if (i > 0 && int64_t(row.nRecord) != int64_t(out.rows[0].nRecord) + i)
            return false;
        // Offsets must follow on without gaps; PageIndex::cellStart divides by the entry size on
        // the strength of this.
        if (size_t(row.nCellOffset) != cellsStart + kCellEntrySize * totalCells || row.nCellOffset < 0)
            return false;
        // A previous part lies on the previous page and only the first row can
        // continue one; the next part likewise for the last row.
        if (row.nPrevPage != kNoPage && (i != 0 || row.nPrevPage != h.nPrevPage))
            return false;
        if (row.nNextPage != kNoPage && (i != h.nRows - 1 || row.nNextPage != h.nNextPage))
            return false;
        // A part of a split record must hold a cell, so code that follows parts can rely on a
        // first and a last field.
        if ((row.nPrevPage != kNoPage || row.nNextPage != kNoPage) && row.nCells == 0)
            return false;
        totalCells += size_t(row.nCells);
        if (cellsStart + kCellEntrySize * totalCells > kIndexAreaSize)
            return false;
    }
    if (!r.ok())
        return false;
    // Two rows with 4 cells use 40 + 32 bytes, so the figure must be 2022 - 72 = 1950.
    if (h.nFreeIndex != kFreeIndexEmpty - int32_t(kRowEntrySize * size_t(h.nRows) + kCellEntrySize * totalCells))
        return false;
    if (h.nFreeText < 0 || h.nFreeText > kFreeTextEmpty)
        return false;
    const int32_t usedText = kFreeTextEmpty - h.nFreeText;
    if (totalCells == 0 && usedText != 0)
        return false;

    out.cells.resize(totalCells);
    size_t k = 0;
    for (const RowEntry &row : out.rows) {
        for (int32_t c = 0; c < row.nCells; ++c, ++k) {
            CellEntry &cell = out.cells[k];
            cell.nFieldNo = r.i32();
            cell.nTextOffset = r.i32();
            // Field numbers rise strictly within a row, which the binary searches over cells
            // depend on and which also rules out duplicates.
            if (cell.nFieldNo < 0 || (c > 0 && cell.nFieldNo <= out.cells[k - 1].nFieldNo))
                return false;
            // Texts are packed in index order: each begins after the previous
            // one (at least its zero), the first at the start of the area.
            if (k == 0 ? cell.nTextOffset != 0 : cell.nTextOffset <= out.cells[k - 1].nTextOffset)
                return false;
            // Even an empty text needs its zero, so each offset lies below the used size.
            if (cell.nTextOffset >= usedText)
                return false;
        }
    }
    return r.ok();
}

bool CheckPageTexts(const uint8_t *pageData, const PageIndex &index) {
    const uint8_t *text = pageData + kIndexAreaSize;
    const size_t used = size_t(kFreeTextEmpty - index.header.nFreeText);
    for (size_t k = 0; k < index.cells.size(); ++k) {
        size_t start = size_t(index.cells[k].nTextOffset);
        // The last text ends at the used size. With offsets 0 and 3 and 5 bytes used, the texts
        // take bytes 0 to 2 and 3 to 4, each ending in its only zero.
        size_t end = k + 1 < index.cells.size() ? size_t(index.cells[k + 1].nTextOffset) : used;
        if (end <= start || end > kTextAreaSize || text[end - 1] != 0)
            return false;
        if (std::memchr(text + start, 0, end - 1 - start) != nullptr)
            return false;
    }
    return true;
}

// The row count comes from the vector, but the free-space figures are written as the header holds
// them, so the caller must have them right beforehand.
void EncodePageIndex(const PageIndex &index, uint8_t *indexArea) {
    platform::ByteWriter w;
    w.reserve(kIndexAreaSize);
    const PageHeader &h = index.header;
    w.i32(h.nPage);
    w.i32(h.nPrevPage);
    w.i32(h.nNextPage);
    w.i32(h.nFreeIndex);
    w.i32(h.nFreeText);
    w.i32(int32_t(index.rows.size()));
    size_t cellOffset = kPageHeaderSize + kRowEntrySize * index.rows.size();
    for (const RowEntry &row : index.rows) {
        w.i32(row.nRecord);
        w.i32(row.nPrevPage);
        w.i32(row.nNextPage);
        w.i32(row.nCells);
        w.i32(int32_t(cellOffset));
        cellOffset += kCellEntrySize * size_t(row.nCells);
    }
    for (const CellEntry &cell : index.cells) {
        w.i32(cell.nFieldNo);
        w.i32(cell.nTextOffset);
    }
    std::memset(indexArea, 0, kIndexAreaSize);
    std::memcpy(indexArea, w.data().data(), w.size() < kIndexAreaSize ? w.size() : kIndexAreaSize);
}
