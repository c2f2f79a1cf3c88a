/*
 * Checks a data file image held in memory and collects its records. The header is checked first,
 * then the page chain is followed from the first page, with the rows, cells and texts of each page
 * compared against running positions. A record may span pages, so the record count and the
 * continuation state carry over from one page to the next. The first broken rule ends the walk and
 * is returned as text, leaving in the content whatever was gathered until then. The header's last
 * page and record count are compared after the walk.
 */
#include "support/data_file_checker.h"

#include <cstring>
#include <set>

namespace testsupport {

namespace {

// A page holds 2046 index bytes followed by 30722 text bytes.
constexpr size_t kHeader = 292, kPage = 32768, kIndex = 2046, kText = kPage - kIndex;

// Reads a little-endian value byte by byte, so alignment doesn't matter. There is no bounds check:
// the caller must make sure four bytes exist at pos.
int32_t At(const std::vector<uint8_t> &img, size_t pos) {
    uint32_t v = uint32_t(img[pos]) | uint32_t(img[pos + 1]) << 8 | uint32_t(img[pos + 2]) << 16 |
                 uint32_t(img[pos + 3]) << 24;
    return int32_t(v);
}

std::string Where(int page, const std::string &what) { return "page " + std::to_string(page) + ": " + what; }

} // namespace

std::string CheckDataFileImage(const std::vector<uint8_t> &img, DataFileContent &content) {
    content = DataFileContent{};
    if (img.size() < kHeader || std::memcmp(img.data(), "MFLV", 4) != 0)
        return "no header";
    if ((img.size() - kHeader) % kPage != 0)
        return "size is not header + whole pages";
    const int pageCount = int((img.size() - kHeader) / kPage);
    content.version = At(img, 4);
    const int32_t nRecords = At(img, 16), first = At(img, 20), last = At(img, 24);
    content.paperX = At(img, 28);
    content.paperY = At(img, 32);
    for (size_t i = 36; i < kHeader; ++i)
        if (img[i] != 0)
            return "reserved header bytes not zero";

    std::set<int> seen;
    int prev = -1, page = first;
    int expectRecord = 0;
    bool continues = false;
    while (page != -1) {
        // The range test comes before any read of the page. A repeated page fails the insert,
        // which keeps a looping chain from running forever.
        if (page < 0 || page >= pageCount || !seen.insert(page).second)
            return Where(page, "bad or repeated page in the chain");
        const size_t base = kHeader + size_t(page) * kPage;
        auto get = [&](size_t off) { return At(img, base + off); };
        if (get(0) != page)
            return Where(page, "nPage");
        if (get(4) != prev)
            return Where(page, "nPrevPage");
        const int next = get(8), freeIndex = get(12), freeText = get(16), rows = get(20);
        // With 101 rows the row table ends at 24 + 20 * 101 = 2044, still inside the 2046 index
        // bytes.
        if (rows < 0 || rows > 101)
            return Where(page, "nRows");
        // An empty page is accepted only as the sole page of a file without records.
        if (rows == 0 && (prev != -1 || next != -1 || nRecords != 0))
            return Where(page, "empty page in a chain with records");
        // Cells start right behind the row table, at 64 for two rows, and run on from row to row
        // without gaps.
        size_t cellPos = 24 + 20 * size_t(rows);
        size_t textPos = 0;
        int cellsOnPage = 0;
        for (int r = 0; r < rows; ++r) {
            const size_t row = 24 + 20 * size_t(r);
            const int rec = get(row), rowPrev = get(row + 4), rowNext = get(row + 8), cells = get(row + 12);
            if (size_t(get(row + 16)) != cellPos)
                return Where(page, "nCellOffset of row " + std::to_string(r));
            if (cells < 0 || cellPos + 8 * size_t(cells) > kIndex)
                return Where(page, "nCells");
            const bool isContinuation = r == 0 && continues;
            if (isContinuation) {
                // The counter already moved past the record when its first part was read, hence
                // the minus one.
                if (rec != expectRecord - 1 || rowPrev != prev)
                    return Where(page, "continuation row");
            } else {
                if (rec != expectRecord || rowPrev != -1)
                    return Where(page, "row record " + std::to_string(rec) + " expected " +
                                           std::to_string(expectRecord));
                content.records.emplace_back();
                content.partPages.emplace_back();
                ++expectRecord;
            }
            // Only the last row may continue, and only on the page that follows in the chain.
            if (rowNext != -1 && (r != rows - 1 || rowNext != next))
                return Where(page, "row nNextPage");
            if ((rowPrev != -1 || rowNext != -1) && cells == 0)
                return Where(page, "empty continuation part");
            RecordMap &fields = content.records.back();
            content.partPages.back().push_back(page);
            for (int c = 0; c < cells; ++c) {
                const int field = get(cellPos), offset = get(cellPos + 4);
                cellPos += 8;
                if (size_t(offset) != textPos)
                    return Where(page, "text not packed in index order");
                // The map holds the fields of earlier parts too, so the order must also ascend
                // across a page break.
                if (!fields.empty() && field <= fields.rbegin()->first)
                    return Where(page, "fields do not ascend");
                const size_t start = base + kIndex + textPos;
                size_t len = 0;
                // Stops at the end of the text area, so a missing terminator can't lead into the
                // next page.
                while (textPos + len < kText && img[start + len] != 0)
                    ++len;
                if (textPos + len >= kText)
                    return Where(page, "text without terminator");
                fields[field] = std::string(reinterpret_cast<const char *>(img.data() + start), len);
                textPos += len + 1;
                ++cellsOnPage;
            }
            continues = rowNext != -1;
        }
        // Two rows with three cells leave 2022 - 40 - 24 = 1958 free index bytes.
        if (freeIndex != 2022 - 20 * rows - 8 * cellsOnPage)
            return Where(page, "nFreeIndex");
        if (freeText != int(kText - textPos))
            return Where(page, "nFreeText");
        ++content.pagesInChain;
        prev = page;
        page = next;
    }
    // With an empty chain prev is still -1, so the header must then name -1 as its last page.
    if (prev != last)
        return "nLastPage";
    if (continues)
        return "last record continues past the chain";
    if (expectRecord != nRecords)
        return "nRecords " + std::to_string(nRecords) + " but " + std::to_string(expectRecord) + " in the chain";
    return {};
}

} // namespace testsupport
