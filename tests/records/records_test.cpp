// The record store and its data file: layout, look-ups, editing, damaged
// files and saving.
#include "model/records/record_store.h"
#include "platform/byte_io.h"
#include "support/data_file_checker.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::DataFileContent;
using testsupport::RecordMap;

namespace {

// A failure here is recorded but does not stop the caller, because a function that returns a value
// cannot use ASSERT_EQ. Tests compare two of these images to prove that a refused edit changed no
// byte.
std::vector<uint8_t> Image(CRecordStore &store) {
    std::vector<uint8_t> image;
    EXPECT_EQ(store.GetFileImage(image), 0);
    return image;
}

// The records as the independent reader sees them; fails the test on any
// broken rule of the layout.
DataFileContent Content(CRecordStore &store) {
    DataFileContent content;
    // Two checks that do not depend on each other: the test's reader parses the exported bytes,
    // and then the store examines its own pages. A layout error that the store's own check
    // overlooks can still show in the first.
    EXPECT_EQ(testsupport::CheckDataFileImage(Image(store), content), "");
    EXPECT_EQ(store.CheckStructure(), 0);
    return content;
}

// A folder that cannot be opened gives an empty list. The names are sorted because readdir
// promises no order and the tests compare the result with fixed lists.
std::vector<std::string> FilesIn(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *d = ::opendir(folder.c_str())) {
        while (dirent *e = ::readdir(d))
            if (std::string n = e->d_name; n != "." && n != "..")
                names.push_back(n);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Points the temporary folder (TMPDIR) at a folder of the test's own, so that
// working copies can be counted.
class TempFolderScope {
public:
    // m_dir already exists when this body runs. The old value is copied before setenv, since the
    // pointer from getenv may not stay valid once the variable changes.
    TempFolderScope() {
        const char *old = std::getenv("TMPDIR");
        m_had = old != nullptr;
        if (old)
            m_old = old;
        ::setenv("TMPDIR", m_dir.path().c_str(), 1);
    }
    // The variable is restored in the body, before the members are destroyed, so TMPDIR no longer
    // names m_dir when that folder object goes.
    ~TempFolderScope() {
        if (m_had)
            ::setenv("TMPDIR", m_old.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // The working copies in it.
    std::vector<std::string> files() const {
        // Names that do not begin with "vlf" are left out, so other entries in the folder do not
        // disturb the count.
        std::vector<std::string> copies;
        for (const std::string &name : FilesIn(m_dir.path()))
            if (name.rfind("vlf", 0) == 0)
                copies.push_back(name);
        return copies;
    }

private:
    testsupport::TempDir m_dir;
    std::string m_old;
    // Tells an unset TMPDIR from one set to an empty text; m_old is empty in both cases, but the
    // destructor must unset the first and restore the second.
    bool m_had = false;
};

// Overwrites four bytes without a range check, so pos + 4 must lie within the buffer. A negative
// value is stored as its two's complement: -1 becomes 0xFFFFFFFF.
void Patch32(std::vector<uint8_t> &bytes, size_t pos, int32_t value) {
    platform::StoreU32(bytes.data() + pos, uint32_t(value));
}

// Pages lie one after another behind the header and are counted from 0. With a header of 292 bytes
// and pages of 32768, page 2 starts at 292 + 65536 = 65828.
size_t PageAt(int page) { return kHeaderSize + size_t(page) * kPageSize; }

// The letter follows the field number, so a value that ends up under a neighbouring field is
// noticed. Fields 26 apart share a letter: 0 and 26 both hold 'a'.
std::string SpanningValue(int field) { return std::string(300, char('a' + field % 26)); }

// A store of three records whose middle one spans several pages.
void FillSpanningStore(CRecordStore &store) {
    // The ASSERT macros return from this helper alone; a calling test goes on after a failure
    // here.
    ASSERT_EQ(store.Open(), 0);
    for (int r = 0; r < 3; ++r)
        ASSERT_EQ(store.AppendRecord(), 0);
    // 300 values of 300 bytes make 90000 bytes of text. An empty page has 30722 bytes for text, so
    // the record needs at least three pages and has a middle part that tests can remove.
    for (int f = 0; f < 300; ++f)
        ASSERT_EQ(store.SetCell(1, f, SpanningValue(f)), 0);
    // Small neighbours on both sides of the big record show whether edits to it disturb the
    // records before and after it.
    ASSERT_EQ(store.SetCell(0, 1, "first"), 0);
    ASSERT_EQ(store.SetCell(2, 1, "last"), 0);
}

// The field numbers of the cells of a page's first row.
std::vector<int> FieldsOfFirstRow(const std::vector<uint8_t> &image, int page) {
    // Reads the page directly, without the store's look-ups. The row count is at byte 20 and the
    // 20-byte rows start at 24, with a row's cell count at its byte 12. The 8-byte cell entries
    // follow the last row: with two rows they begin at 24 + 40 = 64. The first row's cells come
    // first there, so its cell offset is not needed. The page number must be valid, as nothing is
    // checked.
    const uint8_t *base = image.data() + PageAt(page);
    const size_t rows = platform::LoadU32(base + 20);
    const size_t cells = platform::LoadU32(base + 24 + 12);
    std::vector<int> fields;
    for (size_t c = 0; c < cells; ++c)
        fields.push_back(int(platform::LoadU32(base + 24 + 20 * rows + 8 * c)));
    return fields;
}

// The store is destroyed on return, so the tests that damage or reopen the file work on a finished
// file with no store attached to it.
void SaveSpanningStore(const std::string &path) {
    CRecordStore store;
    FillSpanningStore(store);
    ASSERT_TRUE(store.SaveAs(path));
}

} // namespace

// ---------------------------------------------------------------------------
// Layout

TEST(DataFileFormat, HeaderIsWrittenMemberByMember) {
    RecordStoreHeader h;
    h.nRecords = 7;
    h.nFirstPage = 1;
    h.nLastPage = 2;
    h.nPaperOffsetX = -15;
    h.nPaperOffsetY = 30;
    std::vector<uint8_t> raw = WriteDataFileHeader(h);
    ASSERT_EQ(raw.size(), 292u);
    EXPECT_EQ(std::string(raw.begin(), raw.begin() + 4), "MFLV");
    // The test never sets the version, so 257 must come from the header's defaults or from the
    // writer.
    EXPECT_EQ(platform::LoadU32(raw.data() + 4), 257u);
    EXPECT_EQ(platform::LoadU32(raw.data() + 16), 7u);
    // LoadU32 returns an unsigned number; the cast brings the sign of the stored offset back.
    EXPECT_EQ(int32_t(platform::LoadU32(raw.data() + 28)), -15);
    RecordStoreHeader back;
    ASSERT_TRUE(ReadDataFileHeader(raw.data(), raw.size(), back));
    EXPECT_EQ(back.nPaperOffsetY, 30);
    // The length is one byte short of the 292 that a header takes, and the content is still valid,
    // so the refusal rests on the size alone.
    EXPECT_FALSE(ReadDataFileHeader(raw.data(), 291, back));
    raw[0] = 'X';
    EXPECT_FALSE(ReadDataFileHeader(raw.data(), raw.size(), back));
}

TEST(RecordStore, NewStoreSavedAtOnceIsHeaderAndOneEmptyPage) {
    testsupport::TempDir dir;
    CRecordStore store;
    ASSERT_EQ(store.Open(), 0);
    EXPECT_EQ(store.m_header.nRecords, 0);
    EXPECT_TRUE(store.FilePath().empty());
    const std::string path = dir.file("new.vld");
    ASSERT_TRUE(store.SaveAs(path));
    std::vector<uint8_t> bytes = testsupport::ReadBytes(path);
    ASSERT_EQ(bytes.size(), 292u + 32768u);
    const uint8_t *page = bytes.data() + 292;
    EXPECT_EQ(platform::LoadU32(page + 0), 0u);          // nPage
    // All bits set, which is -1 as a signed number, means that there is no page on that side. Page
    // 0 is a real page, so zero could not serve for this.
    EXPECT_EQ(platform::LoadU32(page + 4), 0xFFFFFFFFu); // no neighbours
    EXPECT_EQ(platform::LoadU32(page + 8), 0xFFFFFFFFu);
    // The sizes of an empty page add up: 24 bytes of page head, 2022 free for rows and cells and
    // 30722 free for text make 32768.
    EXPECT_EQ(platform::LoadU32(page + 12), 2022u);
    EXPECT_EQ(platform::LoadU32(page + 16), 30722u);
    EXPECT_EQ(platform::LoadU32(page + 20), 0u);
    DataFileContent content;
    EXPECT_EQ(testsupport::CheckDataFileImage(bytes, content), "");
    EXPECT_EQ(content.version, 257);
    EXPECT_EQ(store.FilePath(), path);
}

TEST(RecordStore, CellsOfTheFirstRecord) {
    CRecordStore store;
    ASSERT_EQ(store.Open(), 0);
    ASSERT_EQ(store.AppendRecord(), 0);
    ASSERT_EQ(store.m_header.nRecords, 1);
    ASSERT_EQ(store.SetCell(0, 5, "abc"), 0);
    std::optional<std::string> value = store.GetCell(0, 5);
    EXPECT_EQ(value, "abc");
    // A look-up that finds nothing is not an error: it gives nullopt and leaves m_nError at 0,
    // even for record 1, which does not exist. Callers tell a missing cell from a failure by that
    // code. SetCell is stricter and answers RSE_NO_RECORD for such a record.
    EXPECT_EQ(store.GetCell(0, 4), std::nullopt);
    EXPECT_EQ(store.m_nError, 0);
    EXPECT_EQ(store.GetCell(1, 5), std::nullopt);
    EXPECT_EQ(store.m_nError, 0);
    // A look-up is a copy: later calls do not change it.
    ASSERT_EQ(store.SetCell(0, 5, "xyz"), 0);
    EXPECT_EQ(value, "abc");
    EXPECT_EQ(store.GetCell(0, 5), "xyz");
    // An empty value is a cell; a text is stored up to its first zero byte.
    ASSERT_EQ(store.SetCell(0, 6, ""), 0);
    EXPECT_EQ(store.GetCell(0, 6), "");
    // The explicit length carries the zero byte into the call; a plain literal would end at "ab"
    // before SetCell saw it.
    ASSERT_EQ(store.SetCell(0, 7, std::string_view("ab\0cd", 5)), 0);
    EXPECT_EQ(store.GetCell(0, 7), "ab");
    EXPECT_EQ(store.SetCell(3, 1, "x"), RSE_NO_RECORD);
}

TEST(RecordStore, The102ndRecordStartsASecondPage) {
    CRecordStore store;
    ASSERT_EQ(store.Open(), 0);
    // An empty record takes one row of 20 bytes. 101 rows use 2020 of the 2022 index bytes, so the
    // 102nd finds no room although the text area is still empty.
    for (int r = 0; r < 102; ++r)
        ASSERT_EQ(store.AppendRecord(), 0);
    DataFileContent content = Content(store);
    ASSERT_EQ(content.records.size(), 102u);
    EXPECT_EQ(content.pagesInChain, 2);
    // Records count from 0, so index 100 is the 101st and last record to fit on the first page.
    EXPECT_EQ(content.partPages[100], content.partPages[0]);
    EXPECT_NE(content.partPages[101], content.partPages[0]);
}

TEST(RecordStore, RecordSpanningPagesReadsBackAndLosesAMiddlePart) {
    CRecordStore store;
    FillSpanningStore(store);
    int count = 0;
    ASSERT_EQ(store.GetCellCount(1, count), 0);
    EXPECT_EQ(count, 300);
    for (int f = 0; f < 300; ++f)
        ASSERT_EQ(store.GetCell(1, f), SpanningValue(f)) << f;
    DataFileContent content = Content(store);
    // Copied, because content is replaced further down while the old page list is still needed for
    // the comparison.
    const std::vector<int> parts = content.partPages[1];
    ASSERT_GE(parts.size(), 3u);

    // Every cell of a middle part goes: the part and its page leave the chain.
    const std::vector<int> middleFields = FieldsOfFirstRow(Image(store), parts[1]);
    // The cells go one by one, so the part shrinks through ordinary deletions and vanishes with
    // its last cell. The field list was read beforehand, since the page is no longer in the chain
    // at the end.
    for (int f : middleFields)
        ASSERT_EQ(store.DeleteCell(1, f), 0);
    content = Content(store);
    EXPECT_EQ(content.partPages[1].size(), parts.size() - 1);
    ASSERT_EQ(store.GetCellCount(1, count), 0);
    EXPECT_EQ(count, 300 - int(middleFields.size()));
    EXPECT_EQ(store.GetCell(0, 1), "first");
    EXPECT_EQ(store.GetCell(2, 1), "last");
    // Field 299 is the record's last field, so finding it proves that the look-up gets past the
    // gap where the middle part was.
    EXPECT_EQ(store.GetCell(1, 299), SpanningValue(299));
}

TEST(RecordStore, ShorterReplacementKeepsTheOtherValues) {
    CRecordStore store;
    ASSERT_EQ(store.Open(), 0);
    for (int r = 0; r < 3; ++r) {
        ASSERT_EQ(store.AppendRecord(), 0);
        for (int f = 1; f <= 4; ++f)
            ASSERT_EQ(store.SetCell(r, f, std::to_string(r) + "-" + std::to_string(f) + "-long value"), 0);
    }
    // One value shrinks and, in the next step, one in an earlier record grows from 14 to 500
    // bytes. Both change how the text is laid out, and the neighbours' values must still be found
    // afterwards.
    ASSERT_EQ(store.SetCell(1, 2, "s"), 0);
    ASSERT_EQ(store.SetCell(0, 4, std::string(500, 'L')), 0);
    DataFileContent content = Content(store);
    EXPECT_EQ(content.records[1][2], "s");
    EXPECT_EQ(content.records[0][4], std::string(500, 'L'));
    EXPECT_EQ(content.records[1][3], "1-3-long value");
    EXPECT_EQ(content.records[2][1], "2-1-long value");
}

TEST(RecordStore, DeletingRecordZeroOfThreeRenumbersTheOthers) {
    CRecordStore store;
    FillSpanningStore(store);
    ASSERT_EQ(store.DeleteRecord(0), 0);
    EXPECT_EQ(store.m_header.nRecords, 2);
    DataFileContent content = Content(store);
    ASSERT_EQ(content.records.size(), 2u);
    // The spanning record has moved from 1 to 0 and the last one from 2 to 1. Its 300 cells must
    // still be joined into one record, so the parts on later pages need the new number too.
    EXPECT_EQ(content.records[0].size(), 300u);
    EXPECT_EQ(content.records[1].at(1), "last");
    EXPECT_EQ(store.GetCell(1, 1), "last");
    // The spanning record itself: every one of its pages leaves the chain.
    ASSERT_EQ(store.DeleteRecord(0), 0);
    content = Content(store);
    ASSERT_EQ(content.records.size(), 1u);
    EXPECT_EQ(content.records[0].at(1), "last");
    // One record is left, with number 0, so 1 is the first number out of range.
    EXPECT_EQ(store.DeleteRecord(1), RSE_NO_RECORD);
}

TEST(RecordStore, DeleteRecordRenumbersEveryLaterPageOnce) {
    CRecordStore store;
    ASSERT_EQ(store.Open(), 0);
    // A record with one cell takes 20 + 8 index bytes, so at most 72 fit in 2022 and the 250
    // records need at least four pages. Both deletions therefore have later pages to renumber.
    for (int r = 0; r < 250; ++r) {
        ASSERT_EQ(store.AppendRecord(), 0);
        ASSERT_EQ(store.SetCell(r, 0, "r" + std::to_string(r)), 0);
    }
    ASSERT_EQ(store.DeleteRecord(0), 0);
    ASSERT_EQ(store.DeleteRecord(150), 0);
    DataFileContent content = Content(store);
    ASSERT_EQ(content.records.size(), 248u);
    for (int r = 0; r < 248; ++r) {
        // The second deletion uses the numbers valid after the first, so it removes "r151". Record
        // 149 is then "r150" and record 150 is "r152". A page renumbered twice, or not at all,
        // would break this sequence.
        int original = r < 150 ? r + 1 : r + 2;
        ASSERT_EQ(content.records[size_t(r)].at(0), "r" + std::to_string(original)) << r;
    }
}

TEST(RecordStore, DeletingTheOnlyRecordLeavesAValidEmptyStore) {
    for (bool spanning : {false, true}) {
        SCOPED_TRACE(spanning ? "record over several pages" : "small record");
        CRecordStore store;
        ASSERT_EQ(store.Open(), 0);
        ASSERT_EQ(store.AppendRecord(), 0);
        // In the spanning case 400 cells need 3200 bytes for their entries alone, more than the
        // 2022 of one page, so the deletion has to give up several pages.
        for (int f = 0; f < (spanning ? 400 : 3); ++f)
            ASSERT_EQ(store.SetCell(0, f, std::string(100, 'v')), 0);
        ASSERT_EQ(store.DeleteRecord(0), 0);
        EXPECT_EQ(store.m_header.nRecords, 0);
        DataFileContent content = Content(store);
        EXPECT_EQ(content.records.size(), 0u);
        // The chain keeps one page even without records, and the next AppendRecord builds on it.
        EXPECT_EQ(content.pagesInChain, 1);
        ASSERT_EQ(store.AppendRecord(), 0);
        // The new record gets the number of the deleted one but must not inherit its cells.
        EXPECT_EQ(store.GetCell(0, 0), std::nullopt);
        ASSERT_EQ(store.SetCell(0, 2, "again"), 0);
        EXPECT_EQ(Content(store).records.at(0).at(2), "again");
    }
}

TEST(RecordStore, DeleteFieldsRemovesAndRenumbers) {
    CRecordStore store;
    ASSERT_EQ(store.Open(), 0);
    ASSERT_EQ(store.AppendRecord(), 0);
    for (int f = 1; f <= 6; ++f)
        ASSERT_EQ(store.SetCell(0, f, "v" + std::to_string(f)), 0);
    ASSERT_EQ(store.DeleteFields({2, 5}), 0);
    // Each remaining field moves down by the number of deleted fields below it: 3 becomes 2, 4
    // becomes 3, and 6 loses two places and becomes 4.
    EXPECT_EQ(Content(store).records.at(0), (RecordMap{{1, "v1"}, {2, "v3"}, {3, "v4"}, {4, "v6"}}));
}

TEST(RecordStore, DeleteFieldsThatEmptyContinuationPartsRelinksThePages) {
    // Record 0 spans pages; record 1 shares the page of its last part.
    CRecordStore store;
    ASSERT_EQ(store.Open(), 0);
    ASSERT_EQ(store.AppendRecord(), 0);
    for (int f = 0; f < 300; ++f)
        ASSERT_EQ(store.SetCell(0, f, std::string(300, char('a' + f % 26))), 0);
    ASSERT_EQ(store.AppendRecord(), 0);
    ASSERT_EQ(store.SetCell(1, 0, "next record"), 0);
    DataFileContent before = Content(store);
    const std::vector<int> parts = before.partPages[0];
    ASSERT_GE(parts.size(), 3u);
    // This condition makes the two cases differ: the page of the last part must stay because
    // record 1 lives there as well, while the middle page empties completely.
    ASSERT_EQ(before.partPages[1].front(), parts.back());

    // The last part and a middle part lose every cell at once.
    std::vector<uint8_t> image = Image(store);
    // The last part's fields are put before those of the middle part, so the list handed to
    // DeleteFields is not in ascending order.
    std::vector<int> fields = FieldsOfFirstRow(image, parts.back());
    const std::vector<int> middle = FieldsOfFirstRow(image, parts[1]);
    fields.insert(fields.end(), middle.begin(), middle.end());
    ASSERT_EQ(store.DeleteFields(fields), 0);
    DataFileContent after = Content(store);
    EXPECT_EQ(after.partPages[0].size(), parts.size() - 2);
    EXPECT_EQ(after.records[0].size(), 300 - fields.size());
    // Record 1 keeps field 0 under the same number because the deleted fields lie in later parts
    // and are all greater than 0.
    EXPECT_EQ(after.records[1], (RecordMap{{0, "next record"}}));
    EXPECT_EQ(store.GetCell(1, 0), "next record");
}

TEST(RecordStore, DeletingAMissingCellChangesNothing) {
    CRecordStore store;
    FillSpanningStore(store);
    std::vector<uint8_t> before = Image(store);
    // The three calls miss in different ways: a field the small record lacks, the number just past
    // the spanning record's last field 299, and a record that does not exist. The image covers the
    // header too, so not even a counter may change.
    EXPECT_EQ(store.DeleteCell(0, 2), RSE_NO_CELL);
    EXPECT_EQ(store.DeleteCell(1, 300), RSE_NO_CELL);
    EXPECT_EQ(store.DeleteCell(5, 1), RSE_NO_RECORD);
    EXPECT_EQ(Image(store), before);
}

TEST(RecordStore, ValuesUpToOnePageAreStoredLongerOnesRefused) {
    CRecordStore store;
    ASSERT_EQ(store.Open(), 0);
    for (int r = 0; r < 2; ++r)
        ASSERT_EQ(store.AppendRecord(), 0);
    // The odd numbers stay free so that the largest value can go in as field 5, between 4 and 6.
    // The record then has to be divided around it.
    for (int f = 0; f < 10; f += 2)
        ASSERT_EQ(store.SetCell(0, f, std::string(3000, char('0' + f))), 0);
    const std::string largest(kMaxCellText, 'M');
    ASSERT_EQ(store.SetCell(0, 5, largest), 0); // in the middle of the record
    ASSERT_EQ(store.SetCell(1, 0, largest), 0);
    EXPECT_EQ(store.GetCell(0, 5), largest);
    EXPECT_EQ(store.GetCell(0, 4), std::string(3000, '4'));
    // Taken before the refused calls. The first of them aims at an existing cell, so the length
    // must be tested before the old value is given up.
    std::vector<uint8_t> before = Image(store);
    EXPECT_EQ(store.SetCell(0, 5, largest + "x"), RSE_TOO_LONG);
    EXPECT_EQ(store.m_nError, RSE_TOO_LONG);
    EXPECT_EQ(store.SetCell(0, 7, std::string(100000, 'x')), RSE_TOO_LONG);
    EXPECT_EQ(Image(store), before);
    EXPECT_EQ(Content(store).records.at(0).at(5), largest);
}

// ---------------------------------------------------------------------------
// Opening and saving

TEST(RecordStoreFiles, ShortForeignAndUnknownFilesAreRefusedWithoutLeftovers) {
    TempFolderScope temp;
    testsupport::TempDir dir;
    CRecordStore good;
    ASSERT_EQ(good.Open(), 0);
    ASSERT_TRUE(good.SaveAs(dir.file("good.vld")));
    std::vector<uint8_t> valid = testsupport::ReadBytes(dir.file("good.vld"));

    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    // Both start as a valid file and differ from it in the magic or in the version alone, so the
    // refusal can be traced to that member.
    std::vector<uint8_t> foreign = valid, version = valid;
    foreign[0] = 'X';
    Patch32(version, 4, 300);
    std::vector<Case> cases = {
        {"100 bytes", std::vector<uint8_t>(100, 'M')},
        {"no magic", foreign},
        {"unknown version", version},
        {"empty", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteBytes(dir.file("bad.vld"), c.bytes);
        CRecordStore store;
        // These files fail at the header and give RSE_FORMAT. A readable header with broken
        // contents gives RSE_DAMAGED instead.
        EXPECT_EQ(store.Open(dir.file("bad.vld")), RSE_FORMAT);
        EXPECT_EQ(store.m_nError, RSE_FORMAT);
        EXPECT_FALSE(store.IsOpen());
        // After a refused open the store must behave as closed: no working copy is named, look-ups
        // find nothing and edits return RSE_OPEN.
        EXPECT_TRUE(store.TempPath().empty());
        EXPECT_EQ(store.GetCell(0, 0), std::nullopt);
        EXPECT_EQ(store.AppendRecord(), RSE_OPEN);
    }
    good.Open(); // its earlier working copy is gone, a new one replaces it
    EXPECT_EQ(temp.files().size(), 1u) << ::testing::PrintToString(temp.files());
}

TEST(RecordStoreFiles, NoTemporaryFolderGivesTheNameCode) {
    const char *old = std::getenv("TMPDIR");
    // Copied because the next setenv replaces the variable that the pointer refers to.
    std::string saved = old ? old : "";
    ::setenv("TMPDIR", "/nonexistent/folder", 1);
    CRecordStore store;
    // EXPECT and not ASSERT: an early return would skip the restoring lines below and leave later
    // tests with a TMPDIR that does not exist.
    EXPECT_EQ(store.Open(), RSE_TEMP_NAME);
    EXPECT_FALSE(store.IsOpen());
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(RecordStoreFiles, MissingFileGivesANewStoreWithThatPath) {
    testsupport::TempDir dir;
    CRecordStore store;
    const std::string path = dir.file("later.vld");
    // A path without a file is no error. The store starts empty and remembers the path.
    ASSERT_EQ(store.Open(path), 0);
    EXPECT_EQ(store.FilePath(), path);
    EXPECT_EQ(store.m_header.nRecords, 0);
    EXPECT_FALSE(store.m_bReadOnly);
}

TEST(RecordStoreFiles, WorkingCopyIsTheOnlyScratchFileAndGoesWithTheStore) {
    TempFolderScope temp;
    {
        CRecordStore store;
        ASSERT_EQ(store.Open(), 0);
        std::vector<std::string> files = temp.files();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].rfind("vlf", 0), 0u);
        ASSERT_EQ(store.Open(), 0); // the earlier copy is discarded
        EXPECT_EQ(temp.files().size(), 1u);
    }
    // The block has ended here, so the destructor must have removed the working copy.
    EXPECT_TRUE(temp.files().empty());
}

TEST(RecordStoreFiles, ReadOnlyFileOpensReadOnlyAndIsNeverOverwritten) {
    testsupport::TempDir dir;
    const std::string path = dir.file("locked.vld");
    SaveSpanningStore(path);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::vector<uint8_t> before = testsupport::ReadBytes(path);
    CRecordStore store;
    ASSERT_EQ(store.Open(path), 0);
    EXPECT_TRUE(store.m_bReadOnly);
    // The working copy is writable.
    EXPECT_EQ(store.SetCell(0, 1, "changed"), 0);
    EXPECT_EQ(store.GetCell(0, 1), "changed");
    // The edit succeeded in the working copy, so refusing the locked path must not depend on
    // whether there are changes. Saving under another name still works.
    EXPECT_FALSE(store.SaveAs(path));
    EXPECT_EQ(testsupport::ReadBytes(path), before);
    EXPECT_TRUE(store.SaveAs(dir.file("copy.vld")));
}

TEST(RecordStoreFiles, FolderProbeNeverTouchesAUsersProbeNamedFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("form.vld");
    {
        CRecordStore store;
        ASSERT_EQ(store.Open(), 0);
        ASSERT_TRUE(store.SaveAs(path));
    }
    // The file stands in the folder before the store opens form.vld. Its bytes must survive the
    // open, and the listing below shows that nothing else was left behind.
    testsupport::WriteBytes(dir.file("__vlf__.tmp"), {'u', 's', 'e', 'r'});
    CRecordStore store;
    ASSERT_EQ(store.Open(path), 0);
    EXPECT_FALSE(store.m_bReadOnly);
    EXPECT_EQ(testsupport::ReadBytes(dir.file("__vlf__.tmp")), (std::vector<uint8_t>{'u', 's', 'e', 'r'}));
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"__vlf__.tmp", "form.vld"}));
}

TEST(RecordStoreFiles, UnwritableFolderOpensReadOnly) {
    // The permission bits do not stop root from writing, so the folder would not be unwritable for
    // that user.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write in any folder";
    testsupport::TempDir dir;
    const std::string folder = dir.file("ro");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/form.vld";
    {
        CRecordStore store;
        ASSERT_EQ(store.Open(), 0);
        ASSERT_TRUE(store.SaveAs(path));
    }
    // The write permission is taken from the folder and not from the file, so the read-only state
    // must come from the folder.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    CRecordStore store;
    // EXPECT lets the test reach the last chmod, which makes the folder writable again so that it
    // can be cleaned up.
    EXPECT_EQ(store.Open(path), 0);
    EXPECT_TRUE(store.m_bReadOnly);
    ::chmod(folder.c_str(), 0755);
}

TEST(RecordStoreFiles, Version256OpensWithoutCorrectionAndIsSavedAs257) {
    testsupport::TempDir dir;
    const std::string path = dir.file("old.vld");
    {
        CRecordStore store;
        ASSERT_EQ(store.Open(), 0);
        ASSERT_EQ(store.AppendRecord(), 0);
        ASSERT_EQ(store.SetCell(0, 1, "kept"), 0);
        store.SetPaperOffset(50, -60);
        ASSERT_TRUE(store.SaveAs(path));
    }
    std::vector<uint8_t> bytes = testsupport::ReadBytes(path);
    EXPECT_EQ(int32_t(platform::LoadU32(bytes.data() + 28)), 50);
    // The file now claims version 256 but still holds the offsets 50 and -60. Opening must ignore
    // them and report 0, 0, and the next save writes those zeros with version 257.
    Patch32(bytes, 4, 256);
    testsupport::WriteBytes(path, bytes);

    CRecordStore store;
    ASSERT_EQ(store.Open(path), 0);
    EXPECT_EQ(store.GetPaperOffset(), (POINT{0, 0}));
    EXPECT_EQ(store.GetCell(0, 1), "kept");
    ASSERT_TRUE(store.SaveAs(path));
    DataFileContent content;
    ASSERT_EQ(testsupport::CheckDataFileImage(testsupport::ReadBytes(path), content), "");
    EXPECT_EQ(content.version, 257);
    EXPECT_EQ(content.paperX, 0);

    store.SetPaperOffset(-12, 34);
    ASSERT_TRUE(store.SaveAs(path));
    CRecordStore again;
    ASSERT_EQ(again.Open(path), 0);
    EXPECT_EQ(again.GetPaperOffset(), (POINT{-12, 34}));
}

TEST(RecordStoreFiles, FailedSaveAsKeepsTheOldFile) {
    testsupport::TempDir dir;
    const std::string path = dir.file("form.vld");
    CRecordStore store;
    FillSpanningStore(store);
    ASSERT_TRUE(store.SaveAs(path));
    const std::vector<uint8_t> saved = testsupport::ReadBytes(path);
    // This edit makes the working copy differ from the saved file; without it, an overwritten file
    // would look the same as a kept one.
    ASSERT_EQ(store.SetCell(0, 1, "unsaved"), 0);
    // The values cover different stages of a save: 0 is its very start, 292 the size of the
    // header, and 40000 falls within the second page, which begins at byte 33060.
    for (long long after : {0LL, 292LL, 40000LL}) {
        SCOPED_TRACE(after);
        testsupport::FailWritesAfter fail(after);
        EXPECT_FALSE(store.SaveAs(path));
        EXPECT_EQ(store.m_nError, RSE_COPYBACK);
        EXPECT_EQ(testsupport::ReadBytes(path), saved);
        // The listing proves that a failed save leaves no partial file beside the old one.
        EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"form.vld"}));
        EXPECT_EQ(store.FilePath(), path);
    }
    EXPECT_FALSE(store.SaveAs(dir.path())); // a folder is no data file
    ASSERT_TRUE(store.SaveAs(path));
    CRecordStore reread;
    ASSERT_EQ(reread.Open(path), 0);
    // The edit outlived the failed saves in the working copy and reached the file with the first
    // save that worked.
    EXPECT_EQ(reread.GetCell(0, 1), "unsaved");
}

// ---------------------------------------------------------------------------
// Damaged files

TEST(RecordStoreFiles, DamagedAndCyclicFilesGiveCodes) {
    testsupport::TempDir dir;
    SaveSpanningStore(dir.file("good.vld"));
    const std::vector<uint8_t> good = testsupport::ReadBytes(dir.file("good.vld"));
    DataFileContent content;
    ASSERT_EQ(testsupport::CheckDataFileImage(good, content), "");
    ASSERT_GE(content.pagesInChain, 3);
    // The pages of the spanning record in chain order. The link cases change its second, third and
    // last page, hence the minimum of three.
    const std::vector<int> chain = content.partPages[1];
    ASSERT_GE(chain.size(), 3u);
    const int first = content.partPages[0][0];
    const size_t p0 = PageAt(first);
    const size_t firstRow = p0 + 24;
    // Cell entries start after the last row, so their position depends on the page's row count and
    // has to be read from the good file.
    const size_t firstCell = p0 + 24 + 20 * size_t(platform::LoadU32(good.data() + p0 + 20));

    struct Case {
        const char *name;
        std::function<void(std::vector<uint8_t> &)> damage;
    };
    // Offsets below 292 hit the header: 16 is the record count, 20 the first page and 24 the last.
    // In a page, 0 is its number, 4 and 8 the links to the previous and next page, 12 and 16 the
    // free index and text bytes. The value 2022 at offset 12 is that of an empty page, so it
    // contradicts the rows present.
    const std::vector<Case> cases = {
        {"row count beyond the index area", [&](auto &b) { Patch32(b, p0 + 20, 5000); }},
        {"negative row count", [&](auto &b) { Patch32(b, p0 + 20, -1); }},
        {"cell count beyond the index area", [&](auto &b) { Patch32(b, firstRow + 12, 100000); }},
        {"cell offset elsewhere", [&](auto &b) { Patch32(b, firstRow + 16, 9999); }},
        {"text offset past the text area", [&](auto &b) { Patch32(b, firstCell + 4, 40000); }},
        {"negative free text", [&](auto &b) { Patch32(b, p0 + 16, -5); }},
        {"free index wrong", [&](auto &b) { Patch32(b, p0 + 12, 2022); }},
        {"next page beyond the file", [&](auto &b) { Patch32(b, p0 + 8, 77); }},
        {"page number wrong", [&](auto &b) { Patch32(b, p0, 3); }},
        {"first page beyond the file", [&](auto &b) { Patch32(b, 20, 99); }},
        {"negative last page", [&](auto &b) { Patch32(b, 24, -7); }},
        {"record count too high", [&](auto &b) { Patch32(b, 16, 1000); }},
        {"record count negative", [&](auto &b) { Patch32(b, 16, -3); }},
        {"text without its zero", [&](auto &b) { b[p0 + kIndexAreaSize + 5] = 'x'; }},
        {"row records not consecutive", [&](auto &b) { Patch32(b, firstRow + 20, 9); }},
        {"first record at the integer limit", [&](auto &b) { Patch32(b, firstRow, INT32_MAX); }},
        {"chain back to the first page", [&](auto &b) { Patch32(b, PageAt(chain.back()) + 8, first); }},
        {"cycle between two later pages",
         [&](auto &b) {
             // Both links are changed so that the two pages agree about being neighbours in either
             // direction. Comparing each link with its counterpart finds nothing wrong here; the
             // check must also notice that the walk returns to a page.
             Patch32(b, PageAt(chain[2]) + 8, chain[1]);
             Patch32(b, PageAt(chain[1]) + 4, chain[2]);
         }},
        {"page linked to itself", [&](auto &b) { Patch32(b, PageAt(chain[1]) + 8, chain[1]); }},
        {"continuation part cut off", [&](auto &b) { Patch32(b, PageAt(chain[1]) + 24 + 4, -1); }},
        {"header and half a page", [&](auto &b) { b.resize(292 + 16000); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so the damage does not add up from case to case.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        testsupport::WriteBytes(dir.file("bad.vld"), bytes);
        CRecordStore store;
        EXPECT_EQ(store.Open(dir.file("bad.vld")), RSE_DAMAGED);
        EXPECT_FALSE(store.IsOpen());
        // Whatever the damaged header claimed, the failed store is empty,
        // also when it held a good file before.
        EXPECT_EQ(store.GetRecordCount(), 0);
        // The second store holds valid records when the bad file arrives, so the failed open has
        // to clear earlier state and not merely leave a new object empty.
        CRecordStore kept;
        ASSERT_EQ(kept.Open(dir.file("good.vld")), 0);
        ASSERT_GT(kept.GetRecordCount(), 0);
        EXPECT_EQ(kept.Open(dir.file("bad.vld")), RSE_DAMAGED);
        EXPECT_EQ(kept.GetRecordCount(), 0);
        EXPECT_FALSE(kept.GetCell(0, 1).has_value());
    }
}

TEST(RecordStoreFiles, HeaderTalliesAtTheIntegerLimitsStillEdit) {
    // Nothing reads the slack balance or the unlinked page count, so a file
    // may hold any value there; editing must neither overflow nor refuse.
    testsupport::TempDir dir;
    SaveSpanningStore(dir.file("good.vld"));
    const std::vector<uint8_t> good = testsupport::ReadBytes(dir.file("good.vld"));
    // Edits move these tallies in both directions, so each limit is tried: adding would overflow
    // at INT32_MAX and subtracting at INT32_MIN.
    for (int32_t limit : {INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(limit);
        std::vector<uint8_t> bytes = good;
        Patch32(bytes, 8, limit);  // nSlackBytes
        Patch32(bytes, 12, limit); // nUnlinkedPages
        testsupport::WriteBytes(dir.file("limits.vld"), bytes);
        CRecordStore store;
        ASSERT_EQ(store.Open(dir.file("limits.vld")), 0);
        ASSERT_EQ(store.SetCell(0, 2, std::string(5000, 't')), 0); // takes bytes
        ASSERT_EQ(store.DeleteRecord(1), 0);                        // frees bytes and pages
        ASSERT_EQ(store.DeleteCell(0, 1), 0);
        ASSERT_TRUE(store.SaveAs(dir.file("limits.vld")));
        CRecordStore again;
        ASSERT_EQ(again.Open(dir.file("limits.vld")), 0);
        // Record 1 was deleted, so the former record 2 now has number 1. Record 0 lost "first" and
        // keeps the long value in field 2.
        EXPECT_EQ(Content(again).records,
                  (std::vector<RecordMap>{{{2, std::string(5000, 't')}}, {{1, "last"}}}));
    }
}

TEST(RecordStoreFiles, RandomlyDamagedFilesNeverBreakTheStore) {
    testsupport::TempDir dir;
    SaveSpanningStore(dir.file("good.vld"));
    const std::vector<uint8_t> good = testsupport::ReadBytes(dir.file("good.vld"));
    // The fixed seed lets a failing round be repeated.
    std::mt19937 rng(7);
    int opened = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int n = std::uniform_int_distribution<int>(1, 4)(rng); n > 0; --n) {
            // Mostly the header and the index areas, where the counts live.
            size_t page = std::uniform_int_distribution<size_t>(0, (bytes.size() - 292) / kPageSize - 1)(rng);
            // About a third of the changes hit the first 40 bytes of the file, a third the first
            // 64 bytes of a page, and the rest fall anywhere in a page.
            size_t pos = rng() % 3 == 0 ? rng() % 40 : PageAt(int(page)) + rng() % (rng() % 2 ? 64 : kPageSize);
            bytes[pos] = uint8_t(rng());
        }
        testsupport::WriteBytes(dir.file("fuzz.vld"), bytes);
        CRecordStore store;
        // A refusal is an acceptable outcome; the checks below apply to files that the store
        // accepted.
        if (store.Open(dir.file("fuzz.vld")) != 0)
            continue;
        ++opened;
        // Whatever opened must stay sound through reads and edits.
        for (int r = 0; r < store.GetRecordCount(); ++r) {
            int count = 0;
            EXPECT_EQ(store.GetCellCount(r, count), 0);
            // Samples nine fields, 0 to 296. The results are not compared, since the damage may
            // have changed a value or a field number; the calls must simply return.
            for (int f = 0; f < 300; f += 37)
                store.GetCell(r, f);
        }
        if (store.GetRecordCount() > 0) {
            EXPECT_EQ(store.SetCell(0, 3, std::string(5000, 'z')), 0);
            EXPECT_EQ(store.DeleteRecord(0), 0);
        }
        EXPECT_EQ(store.AppendRecord(), 0);
        EXPECT_EQ(store.CheckStructure(), 0);
    }
    // Without this the test would also pass if each file were refused and no edit were ever tried.
    EXPECT_GT(opened, 0); // text-area changes keep a file readable
}

// ---------------------------------------------------------------------------
// Failing writes inside the working copy

namespace {

// Makes every write that would grow the working copy beyond its present size
// fail (as a full disk does), while it lives.
class FileSizeLimit {
public:
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring the
    // signal first makes the write fail with an error instead. The limit holds for the whole
    // process, so other files written during its life are bound by it too.
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // The hard limit stays as it was; an ordinary process could not raise it again, and the
        // destructor could not restore the old state.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the signal handler returns, so there is no moment when an
    // oversized write could end the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A file that cannot be examined counts as 0 bytes, which as a limit would refuse any growth from
// an empty file.
rlim_t SizeOf(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? rlim_t(st.st_size) : 0;
}

} // namespace

TEST(RecordStoreFaults, FailedSplitsLeaveTheStoreAsItWas) {
    CRecordStore store;
    ASSERT_EQ(store.Open(), 0);
    for (int r = 0; r < 3; ++r)
        ASSERT_EQ(store.AppendRecord(), 0);
    // 29 values of 1000 bytes, each with its closing zero, take 29029 of the 30722 text bytes. The
    // page is nearly full but still alone, and the even field numbers leave gaps for an insertion.
    for (int f = 0; f < 29; ++f)
        ASSERT_EQ(store.SetCell(1, f * 2, std::string(1000, char('a' + f % 26))), 0);
    ASSERT_EQ(store.SetCell(2, 0, "after"), 0);
    ASSERT_EQ(Content(store).pagesInChain, 1);
    const std::vector<uint8_t> before = Image(store);
    {
        // The limit equals the present size of the working copy, so rewriting existing pages works
        // and adding one fails.
        FileSizeLimit limit(SizeOf(store.TempPath()));
        // Each of these needs a new page: a page split, a row split, a value
        // of a page of its own, a new page for records.
        EXPECT_EQ(store.SetCell(1, 7, std::string(3000, 'n')), RSE_ADD_PAGE);
        EXPECT_EQ(store.SetCell(1, 0, std::string(20000, 'r')), RSE_ADD_PAGE);
        EXPECT_EQ(store.SetCell(0, 0, std::string(30000, 'o')), RSE_ADD_PAGE);
        EXPECT_EQ(store.m_nError, RSE_ADD_PAGE);
        // The values did not fit and the page could not be split, so the comparison proves that a
        // failed split is undone down to the last byte.
        EXPECT_EQ(Image(store), before);
        int appended = 0;
        // Empty records still fit while the index area has room. 3 rows and 30 cells use 60 + 240
        // bytes, and the remaining 1722 hold 86 more rows of 20. The bound of 200 merely ends the
        // loop should the failure never come.
        while (appended < 200 && store.AppendRecord() == 0)
            ++appended;
        EXPECT_EQ(store.m_nError, RSE_ADD_PAGE);
        EXPECT_EQ(store.m_header.nRecords, 3 + appended);
        EXPECT_EQ(Content(store).pagesInChain, 1);
        EXPECT_EQ(store.GetCell(1, 2), std::string(1000, 'b'));
    }
    DataFileContent content = Content(store);
    // The number of records appended under the limit is not fixed here, so the final check counts
    // from this value.
    const size_t records = content.records.size();
    EXPECT_EQ(content.records[2].at(0), "after");
    // With room again the same edits succeed.
    EXPECT_EQ(store.SetCell(1, 7, std::string(3000, 'n')), 0);
    EXPECT_EQ(store.AppendRecord(), 0);
    content = Content(store);
    EXPECT_EQ(content.records[1].at(7), std::string(3000, 'n'));
    EXPECT_EQ(content.records.size(), records + 1);
}
