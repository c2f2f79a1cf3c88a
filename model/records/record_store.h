#pragma once
// A form's records: for each record (0 .. n-1) and field number at most one
// Shift-JIS text (a cell). The records live in a paged working copy of the
// data file in the temporary folder; exactly one page is held in memory.
// The user's data file is read only by Open and written only by SaveAs, which
// replaces it atomically.
#include "model/records/data_file_format.h"
#include "platform/win_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Result codes: 0 is success; every failing operation also leaves its code
// in m_nError.
enum RecordStoreError : int {
    RSE_OK = 0,
    RSE_FORMAT = 3,     // shorter than the 292-byte header, no "MFLV", or a version other than 256/257
    RSE_DAMAGED = 4,    // a page index, a text, the page chain or the record order is damaged (or cyclic)
    RSE_TOO_LONG = 5,   // a value longer than one page's text area holds (more than 30721 bytes)
    RSE_COPYBACK = 6,   // the data file could not be written (its old content is kept)
    RSE_NO_CELL = 7,    // the cell does not exist
    RSE_NO_RECORD = 8,  // the record does not exist
    RSE_NO_MEMORY = 257,
    RSE_TEMP_NAME = 258, // no temporary file name could be made
    RSE_TEMP_COPY = 259, // copying the data file to the working copy failed
    RSE_OPEN = 260,      // the working copy cannot be created or opened (or no store is open)
    RSE_READ = 261,      // a read error in the header, a page or an index area
    RSE_WRITE = 262,     // a write error in a page, an index area or the header
    RSE_ADD_PAGE = 263,  // a file error while adding a page
    RSE_CREATE = 264,    // a new store's header or first page cannot be made
};

// One cell of the current page with its text held apart from the page
// buffer; the texts are packed into the buffer when the page is written.
struct StoredCell {
    int32_t nFieldNo = 0;
    std::string text;
};

class CRecordStore {
public:
    CRecordStore();
    virtual ~CRecordStore();
    CRecordStore(const CRecordStore &) = delete;
    CRecordStore &operator=(const CRecordStore &) = delete;

    // An empty path, or a path whose file does not exist, makes a new empty
    // store (a missing path still becomes m_szFilePath). An existing file is
    // copied to a working copy and its whole page chain checked.
    int Open(const std::string &path = {});

    // The cell's text, or nullopt when it does not exist (m_nError 0) or an
    // error occurred (m_nError holds it). A copy: it stays valid.
    std::optional<std::string> GetCell(int record, int field);
    // Cells of a record over all its parts; the current page is kept.
    int GetCellCount(int record, int &count);

    // Editing (record_store_edit.cpp). A text is taken up to its first zero
    // byte, as the file stores it. SetCell refuses a text of more than
    // kMaxCellText bytes with RSE_TOO_LONG and a negative field number with
    // RSE_NO_CELL, changing nothing; a failed page or row split also leaves
    // the records as they were.
    int SetCell(int record, int field, std::string_view text);
    int DeleteCell(int record, int field);
    int DeleteFields(const std::vector<int> &fields);
    int AppendRecord();
    // Deleting the only record leaves a valid empty store (one empty page).
    int DeleteRecord(int record);

    // Writes the data file to path atomically (a temporary file in its folder
    // renamed over it): 1 on success; 0 on failure (m_nError RSE_COPYBACK or
    // the page's write error), and then the old file at path is as it was and
    // the store keeps its earlier path. An existing read-only target is
    // refused.
    BOOL SaveAs(const std::string &path);

    // The store's bytes (GetFileImage) were written to path by another
    // writer, as a form saves its files as one unit: path becomes the
    // store's data file, writable and up to date.
    void SavedTo(const std::string &path) {
        m_szFilePath = path;
        m_bReadOnly = FALSE;
        m_bModified = FALSE;
    }
    // Records opened from elsewhere (an undo snapshot, a new empty set) that
    // still belong to the document path: the store keeps that data file and
    // whether it is read-only, and differs from it.
    void AdoptDocument(const std::string &path, BOOL readOnly) {
        m_szFilePath = path;
        m_bReadOnly = readOnly;
        m_bModified = TRUE;
    }

    POINT GetPaperOffset() const { return POINT{m_header.nPaperOffsetX, m_header.nPaperOffsetY}; }
    void SetPaperOffset(int x, int y);

    int GetRecordCount() const { return m_header.nRecords; }
    bool IsOpen() const { return m_bTempOpen; }
    const std::string &FilePath() const { return m_szFilePath; }
    const std::string &TempPath() const { return m_szTempPath; }

    // Walks the whole page chain and checks every page's index, texts and
    // links, the record order and the record count: 0 or RSE_DAMAGED (or a
    // read error). Open runs it on every existing file.
    int CheckStructure();
    // The bytes the data file would hold if it were saved now (the working
    // copy with the current page and the header as they are in memory).
    int GetFileImage(std::vector<uint8_t> &out);

    // Read by the view: the data file or its folder refuses writing (set by
    // Open; the view clears it after a successful save).
    BOOL m_bReadOnly = FALSE;
    int m_nError = 0;
    RecordStoreHeader m_header;

private:
    // A record's part: the page and row that hold it.
    struct PartPos {
        int32_t page = kNoPage;
        size_t row = 0;
    };
    // What a record's part holds, from its page's index area; position and
    // exact answer for the field that CollectParts was asked about.
    struct PartInfo {
        int32_t page = kNoPage;
        size_t row = 0;
        int32_t nCells = 0;
        int32_t firstField = -1;
        int32_t lastField = -1;
        size_t position = 0; // where the field is, or would be inserted, in the part
        bool exact = false;
    };

    int Fail(int code) {
        m_nError = code;
        return code;
    }
    // The header's two tallies come from the file as they stand and nothing
    // reads them: they wrap (slack) or stop at the limit (pages) instead of
    // overflowing.
    void AdjustSlack(int64_t delta);
    void CountUnlinkedPage();
    void CloseTemp();
    void InitHeader();
    int CreateNew();
    int OpenExisting(const std::string &path);

    // Page input and output.
    int ReadPage(int32_t page);      // makes `page` current (full page)
    int WritePage();                 // the current page, when changed
    int ReadPageIndex(int32_t page, PageIndex &out);
    int WritePageIndex(const PageIndex &index); // another page's index area
    int WriteHeader();
    int Save(); // current page and header to the working copy, then the copy-back
    // Packs rows and their cells into an index (offsets and free space
    // computed) and, with a buffer, into a whole page with its texts.
    static void PackParts(const PageHeader &header, const std::vector<RowEntry> &rows,
                          const std::vector<std::vector<StoredCell>> &cells, PageIndex &index,
                          std::vector<uint8_t> *buffer);
    void PackPageIndex(PageIndex &out) const;   // the current page's index
    void PackPage(std::vector<uint8_t> &buffer) const;
    void UnpackPage(const PageIndex &index);
    bool PreadAll(void *buf, size_t n, uint64_t offset) const;
    bool PwriteAll(const void *buf, size_t n, uint64_t offset) const;

    // Look-up.
    int GoToRecord(int record, PartPos &first); // the record's first part (index areas only)
    int CollectParts(int record, int field, std::vector<PartInfo> &parts);
    int FindCell(int record, int field, PartPos &part, bool &found);
    bool FindOnCurrentPage(int record, int field, PartPos &part, size_t &column, bool &found) const;
    size_t CellCountOfPage() const;
    int32_t FreeIndexBytes() const;
    int32_t FreeTextBytes() const;

    // Editing helpers (record_store_edit.cpp).
    int LocateForSet(int record, int field, size_t length, PartPos &part, size_t &column, bool &found);
    void PutCellText(size_t row, size_t column, int field, std::string_view text, bool replace);
    // Writes a new page after the current one and links it in; the caller
    // then takes the moved rows or cells off the current page. On failure
    // nothing has changed.
    int AddPageAfterCurrent(const std::vector<RowEntry> &rows, const std::vector<std::vector<StoredCell>> &cells,
                            int32_t &newPage);
    int SplitPage(size_t firstRow);
    // The last row's cells from `column` on (after skipping `skip` of them)
    // continue on a new page, preceded by `leading`.
    int SplitRow(size_t row, size_t column, std::vector<StoredCell> leading = {}, size_t skip = 0);
    // Takes the current page's links (and a removed part's links) out of its
    // neighbours' index areas; with pageEmpty the page leaves the chain.
    int DetachFromNeighbours(const RowEntry *part, bool pageEmpty);
    void DropCurrentPage();
    int RemovePart(size_t row, bool &pageUnlinked);
    int RenumberFollowingPages(int32_t fromPage, int deletedRecord);

    std::string m_szTempPath; // the working copy; empty when there is none
    BOOL m_bOpen = FALSE;     // Open has run (the page buffer exists)
    std::string m_szFilePath; // the user's data file; empty for a new store until SaveAs
    BOOL m_bModified = FALSE; // the working copy differs from the data file
    BOOL m_bIndexDirty = FALSE; // the current page in memory differs from the working copy
    int m_file = -1;          // the open working copy
    BOOL m_bTempOpen = FALSE;
    int32_t m_nPageCount = 0; // pages in the working copy; every page number read is checked against it

    PageHeader m_page;                                 // the current page
    std::vector<RowEntry> m_arrRows;                   // its rows (nCells kept in step)
    std::vector<std::vector<StoredCell>> m_pRowCells;  // each row's cells with their texts
    std::vector<uint8_t> m_pPage;                      // the 32768-byte page buffer
};

// Keeps a store's document (AdoptDocument) across the Opens of its scope.
class KeepStoreDocument {
public:
    explicit KeepStoreDocument(CRecordStore &store)
        : m_store(store), m_path(store.FilePath()), m_bReadOnly(store.m_bReadOnly) {}
    ~KeepStoreDocument() { m_store.AdoptDocument(m_path, m_bReadOnly); }
    KeepStoreDocument(const KeepStoreDocument &) = delete;
    KeepStoreDocument &operator=(const KeepStoreDocument &) = delete;

private:
    CRecordStore &m_store;
    std::string m_path;
    BOOL m_bReadOnly;
};
