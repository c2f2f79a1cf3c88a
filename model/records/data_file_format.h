#pragma once
// The data file ".vld" and the record store's working copy share one paged
// layout: a 292-byte header, then pages of 32768 bytes. Each page holds an
// index area (page header, row entries, cell entries) and a text area with
// the cells' NUL-terminated Shift-JIS texts packed in index order. All
// integers are 32-bit little-endian. Everything here is (de)serialised member
// by member; nothing is read by casting bytes to structs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kDataFileMagic = 0x564C464D; // the bytes "MFLV"
constexpr int32_t kDataFileVersion = 257;
constexpr int32_t kDataFileVersionOld = 256; // read; position correction taken as 0

constexpr size_t kHeaderSize = 292;
constexpr size_t kHeaderReservedSize = 256;
constexpr size_t kPageSize = 32768;
constexpr size_t kIndexAreaSize = 2046;
constexpr size_t kTextAreaSize = kPageSize - kIndexAreaSize; // 30722
constexpr size_t kPageHeaderSize = 24;
constexpr size_t kRowEntrySize = 20;
constexpr size_t kCellEntrySize = 8;
constexpr int32_t kFreeIndexEmpty = int32_t(kIndexAreaSize - kPageHeaderSize); // 2022
constexpr int32_t kFreeTextEmpty = int32_t(kTextAreaSize);                     // 30722
constexpr int32_t kMaxRowsPerPage = kFreeIndexEmpty / int32_t(kRowEntrySize);  // 101
constexpr size_t kMaxCellText = kTextAreaSize - 1; // longest value: its zero must fit too
constexpr int32_t kNoPage = -1;

struct RecordStoreHeader {
    uint32_t dwMagic = kDataFileMagic;
    int32_t nVersion = kDataFileVersion;
    int32_t nSlackBytes = 0;    // balance of bytes freed and taken; nothing reads it
    int32_t nUnlinkedPages = 0; // pages taken out of the chain; nothing reads it
    int32_t nRecords = 0;
    int32_t nFirstPage = kNoPage;
    int32_t nLastPage = kNoPage;
    int32_t nPaperOffsetX = 0; // whole-paper position correction, 0.1 mm
    int32_t nPaperOffsetY = 0;
};

struct PageHeader {
    int32_t nPage = 0;
    int32_t nPrevPage = kNoPage;
    int32_t nNextPage = kNoPage;
    int32_t nFreeIndex = kFreeIndexEmpty;
    int32_t nFreeText = kFreeTextEmpty;
    int32_t nRows = 0;
};

struct RowEntry {
    int32_t nRecord = 0;
    int32_t nPrevPage = kNoPage; // page of the record's previous part
    int32_t nNextPage = kNoPage; // page of the record's next part
    int32_t nCells = 0;
    int32_t nCellOffset = 0; // page byte where the row's cell entries begin
};

struct CellEntry {
    int32_t nFieldNo = 0;
    int32_t nTextOffset = 0; // from the start of the text area
};

// One page's index as stored, with the row and cell entries flattened.
struct PageIndex {
    PageHeader header;
    std::vector<RowEntry> rows;
    std::vector<CellEntry> cells; // all rows' cells, grouped by row in row order

    bool isPart(size_t row) const { return rows[row].nPrevPage != kNoPage || rows[row].nNextPage != kNoPage; }
    int32_t firstRecord() const { return rows.empty() ? -1 : rows.front().nRecord; }
    // Position in `cells` of a row's first cell (the offsets are checked when parsed).
    size_t cellStart(size_t row) const {
        return (size_t(rows[row].nCellOffset) - kPageHeaderSize - kRowEntrySize * rows.size()) / kCellEntrySize;
    }
};

// Header (de)serialisation. ReadDataFileHeader fails on fewer than 292 bytes
// or a wrong magic; it does not interpret the version.
std::vector<uint8_t> WriteDataFileHeader(const RecordStoreHeader &header);
bool ReadDataFileHeader(const uint8_t *data, size_t size, RecordStoreHeader &header);

// Byte offset of page p in the file.
constexpr uint64_t PageFileOffset(int32_t page) { return kHeaderSize + uint64_t(page) * kPageSize; }

// Parses and checks a page's index area (the first kIndexAreaSize bytes of
// the page) as page `page` of a file with `pageCount` pages: counts, the
// cell-entry offsets, free-space figures, field order within rows, text
// offsets inside the used text area, consecutive records and links that
// name existing other pages. False for anything a sound file never holds.
bool ParsePageIndex(const uint8_t *indexArea, int32_t page, int32_t pageCount, PageIndex &out);

// Additionally checks the text area of a whole page: every text ends with
// its zero exactly where the next one begins, and the used area ends with
// the last text.
bool CheckPageTexts(const uint8_t *pageData, const PageIndex &index);

// Writes an index into the first kIndexAreaSize bytes of a page: the header,
// the rows with their cell offsets recomputed, the cells, zeros after them.
void EncodePageIndex(const PageIndex &index, uint8_t *indexArea);
