// The operations that change records: they keep the data file's rules
// (consecutive rows per page, fields ascending over a record's parts, no
// empty continuation parts, emptied pages out of the chain). Each page or
// row split writes its new page first and links it in only after that write
// succeeded, so a failing split leaves the store as it was.
#include "model/records/record_store.h"

#include <algorithm>

namespace {

// Orders a cell against a bare field number, so that std::lower_bound can search a part's cells;
// this relies on their field numbers ascending.
auto FieldLess = [](const StoredCell &c, int f) { return c.nFieldNo < f; };

} // namespace

// ---------------------------------------------------------------------------
// Pages and parts

int CRecordStore::AddPageAfterCurrent(const std::vector<RowEntry> &rows,
                                      const std::vector<std::vector<StoredCell>> &cells, int32_t &newPage) {
    // The page count is also the number the next new page gets, so at INT32_MAX there is no number
    // left and the increment below would overflow.
    if (m_nPageCount == INT32_MAX)
        return RSE_ADD_PAGE;
    // A new page takes the next unused number whatever its place in the chain. With pages 0 to 4,
    // one inserted between 1 and 2 becomes page 5, and only the links give the order.
    newPage = m_nPageCount;
    const int32_t oldNext = m_page.nNextPage;
    PageHeader header;
    header.nPage = newPage;
    header.nPrevPage = m_page.nPage;
    header.nNextPage = oldNext;
    std::vector<uint8_t> buffer;
    PageIndex index;
    PackParts(header, rows, cells, index, &buffer);
    // Nothing refers to the new page yet. If this write fails, the count, the header and the
    // current page's links are all unchanged, and a later attempt takes the same number again.
    if (!PwriteAll(buffer.data(), kPageSize, PageFileOffset(newPage)))
        return RSE_ADD_PAGE;
    if (oldNext != kNoPage) {
        PageIndex next;
        if (int rc = ReadPageIndex(oldNext, next); rc != 0)
            return rc;
        next.header.nPrevPage = newPage;
        // The part that went on into the next page now lies on the new one.
        if (!next.rows.empty() && next.rows.front().nPrevPage == m_page.nPage)
            next.rows.front().nPrevPage = newPage;
        if (int rc = WritePageIndex(next); rc != 0)
            return rc;
    } else {
        m_header.nLastPage = newPage;
    }
    // From here on only memory changes, so nothing can fail. The current page's new forward link
    // is in its index, which is why the index becomes dirty.
    m_page.nNextPage = newPage;
    ++m_nPageCount;
    AdjustSlack(-int64_t(kRowEntrySize));
    m_bIndexDirty = TRUE;
    m_bModified = TRUE;
    return 0;
}

// Moves the rows from firstRow on to a new page right after the current one, which stays loaded.
// With rows 0 to 5, SplitPage(3) keeps 0 to 2 here. It also returns 0 when there is nothing to
// move, so a caller must test again whether its value fits.
int CRecordStore::SplitPage(size_t firstRow) {
    // Row 0 never moves: it may continue a record from the previous page,
    // which must stay the page right before it.
    if (firstRow == 0 || firstRow >= m_arrRows.size())
        return 0;
    // Copies, not moves: the current page must still have its rows if the new page cannot be
    // added.
    std::vector<RowEntry> rows(m_arrRows.begin() + long(firstRow), m_arrRows.end());
    std::vector<std::vector<StoredCell>> cells(m_pRowCells.begin() + long(firstRow), m_pRowCells.end());
    int32_t newPage = kNoPage;
    if (int rc = AddPageAfterCurrent(rows, cells, newPage); rc != 0)
        return rc;
    m_arrRows.resize(firstRow);
    m_pRowCells.resize(firstRow);
    return 0;
}

// Ends the row at column and continues the record on a new page with the leading cells, followed
// by the old cells from column + skip on. With fields 1, 4, 7, 9, column 2, skip 1 and a new cell
// 7 as leading, this page keeps 1, 4 and the new part holds 7, 9. The row must be the last on its
// page, since a part's continuation lies on the very next page.
int CRecordStore::SplitRow(size_t row, size_t column, std::vector<StoredCell> leading, size_t skip) {
    auto &cells = m_pRowCells[row];
    column = std::min(column, cells.size());
    const size_t from = std::min(column + skip, cells.size());
    if (leading.empty() && from >= cells.size())
        return 0; // a part is never empty
    RowEntry part;
    part.nRecord = m_arrRows[row].nRecord;
    part.nPrevPage = m_page.nPage;
    // The new part sits between this row and its former continuation. AddPageAfterCurrent corrects
    // the back link of that continuation.
    part.nNextPage = m_arrRows[row].nNextPage;
    leading.insert(leading.end(), cells.begin() + long(from), cells.end());
    std::vector<std::vector<StoredCell>> partCells{std::move(leading)};
    part.nCells = int32_t(partCells[0].size());
    int32_t newPage = kNoPage;
    if (int rc = AddPageAfterCurrent({part}, partCells, newPage); rc != 0)
        return rc;
    // Cuts from column and not from the position after the skipped cells, so skipped cells are
    // dropped from both parts.
    cells.erase(cells.begin() + long(column), cells.end());
    m_arrRows[row].nCells = int32_t(cells.size());
    m_arrRows[row].nNextPage = newPage;
    return 0;
}

// Takes a part, and with pageEmpty the whole current page, out of the links of the neighbouring
// pages. It does not touch the loaded page's own rows or header; the callers do that after it
// succeeded.
int CRecordStore::DetachFromNeighbours(const RowEntry *part, bool pageEmpty) {
    const int32_t prev = m_page.nPrevPage;
    const int32_t next = m_page.nNextPage;
    const bool touchPrev = prev != kNoPage && (pageEmpty || (part && part->nPrevPage != kNoPage));
    const bool touchNext = next != kNoPage && (pageEmpty || (part && part->nNextPage != kNoPage));
    PageIndex prevIndex, nextIndex, prevOriginal;
    // Both neighbours are read and changed in memory before either is written, so a failed read or
    // a damaged neighbour leaves the file unchanged.
    if (touchPrev) {
        if (int rc = ReadPageIndex(prev, prevIndex); rc != 0)
            return rc;
        prevOriginal = prevIndex;
        if (part && part->nPrevPage != kNoPage) {
            if (prevIndex.rows.empty())
                return RSE_DAMAGED;
            // The part before is the last row of the previous page, the part after is the first
            // row of the next. For a record on pages 4, 7 and 9, removing the part on 7 links 4 to
            // 9 and 9 to 4. A part at either end of its record passes on kNoPage, which makes its
            // neighbour the new end.
            prevIndex.rows.back().nNextPage = part->nNextPage;
        }
        if (pageEmpty)
            prevIndex.header.nNextPage = next;
    }
    if (touchNext) {
        if (int rc = ReadPageIndex(next, nextIndex); rc != 0)
            return rc;
        if (part && part->nNextPage != kNoPage) {
            if (nextIndex.rows.empty())
                return RSE_DAMAGED;
            nextIndex.rows.front().nPrevPage = part->nPrevPage;
        }
        if (pageEmpty)
            nextIndex.header.nPrevPage = prev;
    }
    if (touchPrev)
        if (int rc = WritePageIndex(prevIndex); rc != 0)
            return rc;
    if (touchNext)
        if (int rc = WritePageIndex(nextIndex); rc != 0) {
            if (touchPrev)
                WritePageIndex(prevOriginal); // best effort: put the first change back
            return rc;
        }
    // At an end of the chain there is no neighbour to hold the link, so the store's header takes
    // the new first or last page.
    if (pageEmpty) {
        if (prev == kNoPage)
            m_header.nFirstPage = next;
        if (next == kNoPage)
            m_header.nLastPage = prev;
        CountUnlinkedPage();
    }
    m_bModified = TRUE;
    return 0;
}

void CRecordStore::DropCurrentPage() {
    // The page is out of the chain: its content is never written or read again.
    m_bIndexDirty = FALSE;
    // A page number of kNoPage marks that no page is loaded. DeleteRecord tests for it to see
    // whether it has to load one before it returns.
    m_page = PageHeader{};
    m_page.nPage = kNoPage;
    m_arrRows.clear();
    m_pRowCells.clear();
}

// Removes a part that has no cells left: only its row entry is given back to the slack, so the
// caller must already have accounted for the cells. When pageUnlinked comes back true, another
// page is loaded and the caller's row indexes no longer apply.
int CRecordStore::RemovePart(size_t row, bool &pageUnlinked) {
    pageUnlinked = false;
    const RowEntry part = m_arrRows[row];
    const bool pageEmpty = m_arrRows.size() == 1;
    // Taken now because DropCurrentPage resets the page header.
    const int32_t follow = m_page.nNextPage;
    if (int rc = DetachFromNeighbours(&part, pageEmpty); rc != 0)
        return rc;
    AdjustSlack(int64_t(kRowEntrySize));
    if (!pageEmpty) {
        m_arrRows.erase(m_arrRows.begin() + long(row));
        m_pRowCells.erase(m_pRowCells.begin() + long(row));
        m_bIndexDirty = TRUE;
        return 0;
    }
    pageUnlinked = true;
    DropCurrentPage();
    return ReadPage(follow != kNoPage ? follow : m_header.nFirstPage);
}

// Lowers each record number above the deleted one, from fromPage to the end of the chain. The
// pages before it must already be right, since a second pass over a page would lower its numbers
// twice.
int CRecordStore::RenumberFollowingPages(int32_t fromPage, int deletedRecord) {
    PageIndex index;
    int32_t p = fromPage;
    for (int32_t steps = 0; p != kNoPage; ++steps) {
        // More steps than there are pages means that the links form a loop.
        if (steps > m_nPageCount)
            return RSE_DAMAGED;
        // The loaded page is changed in memory: its index in the file may be older, and a change
        // made only there would be lost when the loaded one is written.
        if (p == m_page.nPage) {
            for (RowEntry &r : m_arrRows)
                if (r.nRecord > deletedRecord)
                    --r.nRecord;
            m_bIndexDirty = TRUE;
            p = m_page.nNextPage;
            continue;
        }
        if (int rc = ReadPageIndex(p, index); rc != 0)
            return rc;
        for (RowEntry &r : index.rows)
            if (r.nRecord > deletedRecord)
                --r.nRecord;
        if (int rc = WritePageIndex(index); rc != 0)
            return rc;
        p = index.header.nNextPage;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Cells

int CRecordStore::LocateForSet(int record, int field, size_t length, PartPos &part, size_t &column, bool &found) {
    // When the loaded page already settles the place, no other page has to be read.
    if (FindOnCurrentPage(record, field, part, column, found))
        return 0;
    std::vector<PartInfo> parts;
    if (int rc = CollectParts(record, field, parts); rc != 0)
        return rc;
    // The default is the end of the last part, for a field above all those the record has.
    const PartInfo *target = &parts.back();
    size_t position = target->nCells > 0 ? size_t(target->nCells) : 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        const PartInfo &p = parts[k];
        // Looks for the first part whose last field is not below the wanted one. With parts
        // holding fields 1 to 5 and 8 to 12, field 10 falls inside the second, while field 6 falls
        // between them and could go at the end of the first or the start of the second.
        if (p.nCells == 0 || field > p.lastField)
            continue;
        target = &p;
        position = p.position;
        if (!p.exact && field < p.firstField && k > 0) {
            // Between two parts: the end of the earlier part when its page
            // has room, so that no split is needed.
            PageIndex before;
            if (int rc = ReadPageIndex(parts[k - 1].page, before); rc != 0)
                return rc;
            if (before.header.nFreeIndex >= int32_t(kCellEntrySize) &&
                before.header.nFreeText >= int32_t(length + 1)) {
                target = &parts[k - 1];
                position = size_t(target->nCells);
            }
        }
        break;
    }
    part = PartPos{target->page, target->row};
    column = position;
    // If the target was moved to the end of the earlier part, the field is not there, so the value
    // is inserted and not replaced.
    found = target->exact && position == target->position;
    return 0;
}

// The caller must have checked the room and chosen a column that keeps the fields ascending. A new
// cell costs its entry, its text and one byte more; a replacement costs only the difference, so
// going from 3 to 10 bytes takes 7.
void CRecordStore::PutCellText(size_t row, size_t column, int field, std::string_view text, bool replace) {
    auto &cells = m_pRowCells[row];
    if (replace) {
        AdjustSlack(int64_t(cells[column].text.size()) - int64_t(text.size()));
        cells[column].text.assign(text);
    } else {
        cells.insert(cells.begin() + long(column), StoredCell{field, std::string(text)});
        AdjustSlack(-int64_t(kCellEntrySize + text.size() + 1));
    }
    m_arrRows[row].nCells = int32_t(cells.size());
    m_bIndexDirty = TRUE;
    m_bModified = TRUE;
}

// Finds the place for the value, then makes room in steps, testing the fit after each so that no
// more pages are added than needed. The splits cut behind the value's position, so row and column
// stay valid; only when the row itself moves to a new page does row become 0.
int CRecordStore::SetCell(int record, int field, std::string_view text) {
    m_nError = 0;
    if (!m_bTempOpen)
        return Fail(RSE_OPEN);
    // Text ends at its first zero byte, and the length limit applies to what is left.
    text = text.substr(0, text.find('\0'));
    if (text.size() > kMaxCellText)
        return Fail(RSE_TOO_LONG);
    if (record < 0 || record >= m_header.nRecords)
        return Fail(RSE_NO_RECORD);
    if (field < 0)
        return Fail(RSE_NO_CELL);

    PartPos part;
    size_t column = 0;
    bool replace = false;
    if (int rc = LocateForSet(record, field, text.size(), part, column, replace); rc != 0)
        return Fail(rc);
    if (int rc = ReadPage(part.page); rc != 0)
        return Fail(rc);
    size_t row = part.row;

    // Captures by reference, so each call judges the row and page as they are after the latest
    // split. A replacement by a shorter text needs a negative amount.
    auto fits = [&] {
        const auto &cells = m_pRowCells[row];
        int32_t needIndex = replace ? 0 : int32_t(kCellEntrySize);
        int32_t needText = replace ? int32_t(text.size()) - int32_t(cells[column].text.size())
                                   : int32_t(text.size() + 1);
        return FreeIndexBytes() >= needIndex && FreeTextBytes() >= needText;
    };
    auto put = [&] {
        PutCellText(row, column, field, text, replace);
        return 0;
    };

    if (fits())
        return put();
    // The rows after the record's row go to a page of their own.
    if (int rc = SplitPage(row + 1); rc != 0)
        return Fail(rc);
    if (fits())
        return put();
    // Nothing of the record stays before the value: the row moves to a page
    // of its own (it is not the first row, so it continues nothing).
    if (column == 0 && row > 0) {
        if (int rc = SplitPage(row); rc != 0)
            return Fail(rc);
        // The row now lies alone on the page just added, so that page must be loaded before the
        // value is put at row 0.
        if (int rc = ReadPage(m_page.nNextPage); rc != 0)
            return Fail(rc);
        row = 0;
        if (fits())
            return put();
    }
    // The record's cells after the value continue on a new page.
    const size_t after = replace ? column + 1 : column;
    if (after < m_pRowCells[row].size()) {
        if (int rc = SplitRow(row, after); rc != 0)
            return Fail(rc);
        if (fits())
            return put();
    }
    // The value alone becomes a part of its own after the cells before it.
    if (column == 0)
        return Fail(RSE_TOO_LONG); // cannot happen for a value within the limit
    StoredCell value{field, std::string(text)};
    // Measured before SplitRow, which drops the old cell from this row.
    const auto oldSize = replace ? m_pRowCells[row][column].text.size() + 1 + kCellEntrySize : 0;
    if (int rc = SplitRow(row, column, {value}, replace ? 1 : 0); rc != 0)
        return Fail(rc);
    // The split charged only the new part's row entry, so the value's own change is settled here.
    // Replacing 3 bytes by 10 gives -7, as in PutCellText.
    AdjustSlack(int64_t(oldSize) - int64_t(text.size() + 1 + kCellEntrySize));
    return 0;
}

int CRecordStore::DeleteCell(int record, int field) {
    m_nError = 0;
    if (!m_bTempOpen)
        return Fail(RSE_OPEN);
    if (record < 0 || record >= m_header.nRecords)
        return Fail(RSE_NO_RECORD);
    PartPos part;
    bool found = false;
    if (int rc = FindCell(record, field, part, found); rc != 0)
        return Fail(rc);
    if (!found)
        return Fail(RSE_NO_CELL);
    if (int rc = ReadPage(part.page); rc != 0)
        return Fail(rc);
    auto &cells = m_pRowCells[part.row];
    auto at = std::lower_bound(cells.begin(), cells.end(), field, FieldLess);
    // The search over the parts reported the field, so its absence from the page itself means that
    // the data contradict each other.
    if (at == cells.end() || at->nFieldNo != field)
        return Fail(RSE_DAMAGED);
    AdjustSlack(int64_t(at->text.size() + 1 + kCellEntrySize));
    cells.erase(at);
    m_arrRows[part.row].nCells = int32_t(cells.size());
    m_bIndexDirty = TRUE;
    m_bModified = TRUE;
    const RowEntry &r = m_arrRows[part.row];
    // A record that has only this part keeps its row without cells: the record still exists, just
    // with no values.
    if (cells.empty() && (r.nPrevPage != kNoPage || r.nNextPage != kNoPage)) {
        bool unlinked = false;
        if (int rc = RemovePart(part.row, unlinked); rc != 0)
            return Fail(rc);
    }
    return 0;
}

// Deletes the given fields from all records and closes the gaps in the numbering, in one pass over
// the page chain. Deleting 2 and 5 turns field 3 into 2 and field 7 into 5. Negative numbers are
// ignored.
int CRecordStore::DeleteFields(const std::vector<int> &fields) {
    m_nError = 0;
    if (!m_bTempOpen)
        return Fail(RSE_OPEN);
    std::vector<int> sorted;
    for (int f : fields)
        if (f >= 0)
            sorted.push_back(f);
    std::sort(sorted.begin(), sorted.end());
    // A number given twice would lower the later fields twice: with 2, 2 field 3 would become 1.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.empty())
        return 0;

    int32_t p = m_header.nFirstPage;
    for (int32_t steps = 0; p != kNoPage; ++steps) {
        if (steps > m_nPageCount)
            return Fail(RSE_DAMAGED);
        if (int rc = ReadPage(p); rc != 0)
            return Fail(rc);
        // Kept because RemovePart may unlink this page and load another one.
        const int32_t next = m_page.nNextPage;
        bool changed = false;
        for (size_t i = 0; i < m_arrRows.size(); ++i) {
            auto &cells = m_pRowCells[i];
            size_t out = 0;
            for (size_t k = 0; k < cells.size(); ++k) {
                // The distance from the start is the number of deleted fields below this one,
                // which is how far it moves down. The order of the remaining cells does not
                // change.
                auto below = std::lower_bound(sorted.begin(), sorted.end(), cells[k].nFieldNo);
                if (below != sorted.end() && *below == cells[k].nFieldNo) {
                    AdjustSlack(int64_t(cells[k].text.size() + 1 + kCellEntrySize));
                    changed = true;
                    continue;
                }
                int32_t lowered = cells[k].nFieldNo - int32_t(below - sorted.begin());
                changed = changed || lowered != cells[k].nFieldNo;
                cells[k].nFieldNo = lowered;
                // Kept cells close up towards the front; the test avoids moving a cell onto
                // itself, which could lose its text.
                if (out != k)
                    cells[out] = std::move(cells[k]);
                ++out;
            }
            cells.resize(out);
            m_arrRows[i].nCells = int32_t(out);
        }
        if (changed) {
            m_bIndexDirty = TRUE;
            m_bModified = TRUE;
        }
        // Emptied continuation parts leave; only the first and the last row
        // of a page can be parts.
        if (m_arrRows.empty()) { // a store without records
            p = next;
            continue;
        }
        bool unlinked = false;
        const RowEntry &last = m_arrRows.back();
        // The last row goes first so that index 0 stays valid. If all parts of a record are
        // emptied, each is removed in turn until the final one has no links left; that one stays
        // as the empty record's row.
        if (m_pRowCells.back().empty() && (last.nPrevPage != kNoPage || last.nNextPage != kNoPage)) {
            if (int rc = RemovePart(m_arrRows.size() - 1, unlinked); rc != 0)
                return Fail(rc);
        }
        if (!unlinked && !m_arrRows.empty() && m_pRowCells.front().empty() &&
            m_arrRows.front().nPrevPage != kNoPage) {
            if (int rc = RemovePart(0, unlinked); rc != 0)
                return Fail(rc);
        }
        p = next;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Records

int CRecordStore::AppendRecord() {
    m_nError = 0;
    if (!m_bTempOpen)
        return Fail(RSE_OPEN);
    if (m_header.nRecords == INT32_MAX)
        return Fail(RSE_ADD_PAGE);
    if (int rc = ReadPage(m_header.nLastPage); rc != 0)
        return Fail(rc);
    const int32_t record = m_header.nRecords;
    // Records are numbered from 0 without gaps, so the last row must belong to the record just
    // before the new one.
    if (!m_arrRows.empty() && m_arrRows.back().nRecord != record - 1)
        return Fail(RSE_DAMAGED);
    RowEntry row;
    row.nRecord = record;
    // An empty record takes only a row entry and no text, so the index space alone decides.
    if (FreeIndexBytes() < int32_t(kRowEntrySize)) {
        int32_t newPage = kNoPage;
        if (int rc = AddPageAfterCurrent({row}, {{}}, newPage); rc != 0)
            return Fail(rc);
    } else {
        m_arrRows.push_back(row);
        m_pRowCells.emplace_back();
        AdjustSlack(-int64_t(kRowEntrySize));
        m_bIndexDirty = TRUE;
        m_bModified = TRUE;
    }
    ++m_header.nRecords;
    return 0;
}

// Walks the record's parts, erasing each row and unlinking pages left empty, then lowers the
// numbers on the pages behind the last part.
int CRecordStore::DeleteRecord(int record) {
    m_nError = 0;
    if (!m_bTempOpen)
        return Fail(RSE_OPEN);
    PartPos pos;
    if (int rc = GoToRecord(record, pos); rc != 0)
        return Fail(rc);
    int32_t follow = kNoPage; // the first page after the record's last part
    for (int32_t parts = 0;; ++parts) {
        if (parts > m_nPageCount)
            return Fail(RSE_DAMAGED);
        if (int rc = ReadPage(pos.page); rc != 0)
            return Fail(rc);
        if (pos.row >= m_arrRows.size() || m_arrRows[pos.row].nRecord != record)
            return Fail(RSE_DAMAGED);
        // A copy, since its links are still needed after the row is erased.
        RowEntry part = m_arrRows[pos.row];
        // The earlier parts are gone already: nothing before this one to relink.
        if (parts > 0)
            part.nPrevPage = kNoPage;
        for (const StoredCell &c : m_pRowCells[pos.row])
            AdjustSlack(int64_t(c.text.size() + 1 + kCellEntrySize));
        AdjustSlack(int64_t(kRowEntrySize));
        m_arrRows.erase(m_arrRows.begin() + long(pos.row));
        m_pRowCells.erase(m_pRowCells.begin() + long(pos.row));
        for (size_t i = pos.row; i < m_arrRows.size(); ++i)
            --m_arrRows[i].nRecord;
        m_bIndexDirty = TRUE;
        m_bModified = TRUE;
        follow = m_page.nNextPage;
        // The only page of the chain stays even without rows, so AppendRecord still finds a last
        // page to load.
        const bool onlyPage = m_page.nPrevPage == kNoPage && m_page.nNextPage == kNoPage;
        if (m_arrRows.empty() && !onlyPage) {
            if (int rc = DetachFromNeighbours(&part, true); rc != 0)
                return Fail(rc);
            DropCurrentPage();
        }
        if (part.nNextPage == kNoPage)
            break;
        // A continuation is the first row of its page.
        pos = PartPos{part.nNextPage, 0};
    }
    --m_header.nRecords;
    if (int rc = RenumberFollowingPages(follow, record); rc != 0)
        return Fail(rc);
    if (m_page.nPage == kNoPage)
        if (int rc = ReadPage(m_header.nFirstPage); rc != 0)
            return Fail(rc);
    return 0;
}
