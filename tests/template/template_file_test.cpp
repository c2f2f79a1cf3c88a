// The field-definition file: round trips, every version's layout, damaged
// and hostile files, and saves that fail.
#include "model/template/template_file.h"

#include "outline_rects.h"
#include "support/test_support.h"

#include "platform/byte_io.h"
#include "platform/temp_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include <array>
#include <climits>
#include <functional>
#include <optional>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

using platform::ByteWriter;
using testsupport::MessageBoxRecorder;
using testsupport::ReadBytes;
using testsupport::RectsOf;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// The literals in this file are UTF-8, while the texts inside a template are CP932 bytes. This
// conversion is only for message texts compared with what the boxes showed.
QString u(const char *utf8) { return QString::fromUtf8(utf8); }

// Expected first whenever a read fails inside the file. Depending on the part being read, a second
// message follows it, so the tests compare the whole list in order and not just the last box.
const QString kReadData = u("帳票定義データが読めません!!");
const QString kReadError = u("帳票定義ファイルリードエラー");
// Differs from kReadError by one character. It is expected when the reference rectangles cannot be
// read, and since texts are compared exactly, the two constants cannot be merged.
const QString kRefReadError = u("帳票定義ファイリードエラー");
const QString kWriteData = u("帳票定義データが書けません!!");
const QString kWriteError = u("帳票定義ファイル書き込みエラー");

// Fills the %s of a message with the path, so the expected text names the very file the test used.
QString withPath(const char *utf8, const std::string &path) {
    return u(utf8).replace(QStringLiteral("%s"), QString::fromStdString(path));
}

// ---- an independent description of a file, written byte by byte ----

struct FieldDesc {
    // The defaults make the smallest useful field: no flags, no cells, empty strings and empty
    // lists. Tests that patch bytes at fixed offsets rely on that, because any default text or
    // list would move everything after it.
    RECT rc{10, 20, 110, 60};
    uint16_t flags = 0;
    int16_t number = 1;
    int32_t kind = 2;
    // The stored count, kept apart from cellRects on purpose: build() writes both as given and
    // never derives one from the other, so a test can describe a file where they disagree.
    int16_t cells = 0;
    uint8_t cellFlag = 0;
    std::string text1, text2, text3;
    int32_t value10 = 0;
    std::vector<RECT> cellRects;
    RECT frame{0, 0, 0, 0};
    std::vector<RECT> ctrlRects;
    std::vector<std::pair<RECT, int32_t>> ctrls;
    uint8_t blockHead = 0; // first byte of the 86-byte block
    uint8_t byte11 = 21;   // the byte of version 4.03
};

// Counts in the file come from the sizes of these lists. Only the field count can be overridden,
// which lets a header claim 0 or -3 fields while the field data still follows.
struct FileDesc {
    std::string version = "4.03";
    int16_t dpi = 300;
    std::optional<int16_t> fieldCount; // default: the number of fields below
    std::vector<RECT> refRects;
    std::vector<FieldDesc> fields;
    std::vector<std::array<int16_t, 5>> hLines, vLines;
    std::vector<std::pair<RECT, std::array<int16_t, 3>>> tmgRects;
    int32_t tmgValue = 0;
    std::vector<std::pair<RECT, int32_t>> ctrls;
};

// Plain string comparison orders the versions correctly because they all have the form "d.dd". A
// longer string such as "4.03 and more" sorts after "4.03" and so gets the 4.03 layout.
bool atLeast(const std::string &v, const char *than) { return std::strcmp(v.c_str(), than) >= 0; }

void rect(ByteWriter &w, const RECT &rc) {
    w.i32(rc.left);
    w.i32(rc.top);
    w.i32(rc.right);
    w.i32(rc.bottom);
}

// A 16-bit byte count followed by the bytes, with no terminator. The cast does not check the
// range, so a desc must keep its strings below 32768 bytes.
void counted(ByteWriter &w, const std::string &s) {
    w.i16(int16_t(s.size()));
    w.bytes(s);
}

// Writes the file without calling the code under test, so a mistake shared by the reader and the
// writer still shows up. The filler numbers 11 to 20 differ from each other, so a slot read from
// the wrong place gives a visibly wrong value. Any change of order or width here also moves the
// offsets used further down.
std::vector<uint8_t> build(const FileDesc &f) {
    ByteWriter w;
    w.fixedString(f.version.c_str(), 14);
    w.i16(f.dpi);
    for (int i = 0; i < 260; ++i)
        w.u8(uint8_t(i * 7));
    // Sits at 14 + 2 + 260 = 276 (0x114). The reference count follows 2 + 4 + 16 bytes later, at
    // 0x12A. The tests that damage counts patch these two offsets directly.
    w.i16(f.fieldCount.value_or(int16_t(f.fields.size())));
    w.nullPointer();
    rect(w, RECT{1, 2, 3, 4});
    w.i16(int16_t(f.refRects.size()));
    w.nullPointer();
    rect(w, RECT{5, 6, 7, 8});
    // The line and timing-mark counts appear twice in a file: here in the header, and again in
    // front of each list at the end.
    w.i32(int32_t(f.hLines.size()));
    w.nullPointer();
    w.i32(int32_t(f.vLines.size()));
    w.nullPointer();
    w.i32(int32_t(f.tmgRects.size()));
    w.nullPointer();
    w.i32(f.tmgValue);
    w.nullPointer();
    w.u16(0);
    for (const RECT &rc : f.refRects)
        rect(w, rc);
    for (const FieldDesc &fs : f.fields) {
        rect(w, fs.rc);
        w.u16(fs.flags);
        w.i16(fs.number);
        w.i16(11);
        w.i32(fs.kind);
        w.i16(12);
        w.i16(13);
        w.i16(fs.cells);
        w.u8(fs.cellFlag);
        w.i16(14);
        w.i16(15);
        w.i32(16);
        w.i16(17);
        w.u8(fs.blockHead);
        // Each byte holds its own index, except the first, which comes from the desc. The last
        // byte being 85 then proves that the whole block was read and nothing was shifted.
        for (int i = 1; i < 86; ++i)
            w.u8(uint8_t(i));
        std::string sample = "SAMPLE" + std::to_string(fs.number);
        w.fixedString(sample.c_str(), 2080);
        w.u8(18);
        counted(w, fs.text1);
        w.u8(19);
        w.u8(20);
        w.i32(fs.value10);
        // These three parts exist only from 4.03 on. In an older file the cell rectangles follow
        // value10 directly, so reading with the wrong layout misplaces everything after this
        // point.
        if (atLeast(f.version, "4.03")) {
            w.u8(fs.byte11);
            counted(w, fs.text2);
            counted(w, fs.text3);
        }
        for (const RECT &rc : fs.cellRects)
            rect(w, rc);
        rect(w, fs.frame);
        if (atLeast(f.version, "4.01")) {
            w.i32(int32_t(fs.ctrlRects.size()));
            for (const RECT &rc : fs.ctrlRects)
                rect(w, rc);
        }
        if (atLeast(f.version, "4.03")) {
            w.i32(int32_t(fs.ctrls.size()));
            for (auto &[rc, v] : fs.ctrls) {
                rect(w, rc);
                w.i32(v);
            }
        }
    }
    // A 3.00 file has no line lists at all, not even zero counts: the template's own items come
    // right after the last field.
    if (atLeast(f.version, "4.00")) {
        w.i32(int32_t(f.hLines.size()));
        for (auto &item : f.hLines)
            for (int16_t v : item)
                w.i16(v);
        w.i32(int32_t(f.vLines.size()));
        for (auto &item : f.vLines)
            for (int16_t v : item)
                w.i16(v);
    }
    if (atLeast(f.version, "4.02")) {
        w.i32(int32_t(f.tmgRects.size()));
        for (auto &[rc, values] : f.tmgRects) {
            rect(w, rc);
            for (int16_t v : values)
                w.i16(v);
        }
        // The value follows only a list that has entries. With no timing marks the 4 bytes are
        // absent, not zero, and a reader that took them anyway would swallow the count of the
        // template's items.
        if (!f.tmgRects.empty())
            w.i32(f.tmgValue);
    }
    w.i32(int32_t(f.ctrls.size()));
    for (auto &[rc, v] : f.ctrls) {
        rect(w, rc);
        w.i32(v);
    }
    return w.take();
}

// A template with something in every part, as version `version` holds it.
FileDesc richFile(const std::string &version = "4.03") {
    // Parts the version cannot hold stay empty in the desc. build() would leave them out of the
    // lists anyway, but expectMatches() would then look for data that never reached the file.
    FileDesc f;
    f.version = version;
    f.refRects = {RECT{100, 100, 140, 140}, RECT{2000, 3000, 2040, 3040}};
    FieldDesc digits;
    digits.number = 1;
    digits.flags = FLD_DIGIT_BOXES | FLD_EXTRA_RECT;
    // Three digit cells plus one extra rectangle, so four entries in cellRects: FLD_DIGIT_BOXES
    // accounts for nCells of them and FLD_EXTRA_RECT for one more.
    digits.cells = 3;
    digits.cellFlag = 9;
    digits.text1 = "\x83\x65\x83\x4C\x83\x58\x83\x67"; // テキスト
    digits.value10 = 77;
    digits.cellRects = {RECT{10, 20, 40, 60}, RECT{41, 20, 70, 60}, RECT{71, 20, 110, 60},
                        RECT{5, 15, 115, 65}};
    digits.frame = RECT{1, 1, 200, 200};
    FieldDesc table;
    table.number = 2;
    table.rc = RECT{300, 400, 900, 700};
    table.flags = FLD_TABLE | FLD_TABLE_ROWS | FLD_HIT_ON_RECT;
    table.kind = 1;
    // A count without FLD_DIGIT_BOXES: the field says 6 cells but no cell rectangles follow it in
    // the file.
    table.cells = 6;
    table.value10 = -5;
    table.frame = RECT{290, 390, 910, 710};
    FieldDesc plain;
    plain.number = 3;
    plain.rc = RECT{1000, 100, 1400, 160};
    if (atLeast(version, "4.01")) {
        digits.ctrlRects = {RECT{1, 2, 3, 4}};
        table.ctrlRects = {RECT{5, 6, 7, 8}, RECT{9, 10, 11, 12}};
    }
    if (atLeast(version, "4.03")) {
        digits.text2 = "second";
        digits.text3 = "x";
        table.text3 = "only three";
        table.ctrls = {{RECT{20, 30, 40, 50}, 123456}};
        plain.ctrls = {{RECT{1, 1, 1, 1}, -1}, {RECT{2, 2, 2, 2}, 2}};
    }
    f.fields = {digits, table, plain};
    if (atLeast(version, "4.00")) {
        f.hLines = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
        f.vLines = {{-1, -2, -3, -4, -5}};
    }
    if (atLeast(version, "4.02")) {
        f.tmgRects = {{RECT{0, 0, 10, 10}, {1, 2, 3}}, {RECT{20, 0, 30, 10}, {4, 5, 6}}};
        f.tmgValue = 4242;
    }
    f.ctrls = {{RECT{7, 7, 8, 8}, 99}};
    return f;
}

// The list is a ring whose head is not a field, so the walk starts behind the head and ends on
// reaching it again. The pointers still belong to the template and must not be used after it is
// cleared or read again.
std::vector<CField *> fieldsOf(const CTmpl &t) {
    std::vector<CField *> out;
    if (!t.pFields)
        return out;
    for (CField *f = t.pFields->pNext; f != t.pFields; f = f->pNext)
        out.push_back(f);
    return out;
}

// The same ring shape as the fields, where a null head means an empty list. Only the rectangles
// are returned, because this list is stored without values.
std::vector<RECT> ctrlRectsOf(FIELD_CTRL *head) {
    std::vector<RECT> out;
    if (head)
        for (FIELD_CTRL *p = head->pNext; p != head; p = p->pNext)
            out.push_back(p->rc);
    return out;
}

// For the lists that store a value with each rectangle. Entries come back in ring order, so
// comparing them with the desc also checks that the reader keeps the file's order.
std::vector<std::pair<RECT, int32_t>> ctrlsOf(FIELD_CTRL *head) {
    std::vector<std::pair<RECT, int32_t>> out;
    if (head)
        for (FIELD_CTRL *p = head->pNext; p != head; p = p->pNext)
            out.push_back({p->rc, p->nValue});
    return out;
}

// Treats a null string and an empty one alike, so the comparisons do not depend on which of the
// two the reader leaves for a zero length.
std::string str(const char *p) { return p ? std::string(p) : std::string(); }

// Everything the reader should have taken from the desc.
void expectMatches(const CTmpl &t, const FileDesc &desc) {
    // Expected whatever version the file had: once read, a template counts as current, which is
    // why writing it gives a 4.03 file.
    EXPECT_STREQ(t.szVersion, "4.03");
    EXPECT_EQ(t.nDpi, desc.dpi);
    // The opaque bytes hold i * 7 cut to 8 bits, so index 3 must give 21.
    EXPECT_EQ(t.abOpaque[3], 21);
    EXPECT_EQ(t.rcFields, (RECT{1, 2, 3, 4}));
    EXPECT_EQ(t.rcRefRects, (RECT{5, 6, 7, 8}));
    EXPECT_EQ(t.nRefRects, int(desc.refRects.size()));
    EXPECT_EQ(RectsOf(t.pRefRects), desc.refRects);
    auto fields = fieldsOf(t);
    EXPECT_EQ(t.nFieldCount, int(desc.fields.size()));
    // Must be fatal, since the loop below indexes both lists. It only leaves this helper, though;
    // the calling test carries on after it.
    ASSERT_EQ(fields.size(), desc.fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(i);
        const CField &f = *fields[i];
        const FieldDesc &s = desc.fields[i];
        EXPECT_EQ(f.rcField, s.rc);
        EXPECT_EQ(f.wFlags, s.flags);
        EXPECT_EQ(f.attr.nFieldNo, s.number);
        EXPECT_EQ(f.attr.nValue1, 11);
        EXPECT_EQ(f.attr.nKind, s.kind);
        EXPECT_EQ(f.attr.nValue3, 13);
        EXPECT_EQ(f.attr.nValue7, 17);
        EXPECT_EQ(f.attr.lValue6, 16);
        EXPECT_EQ(f.attr.abBlock[85], 85);
        EXPECT_EQ(std::string(f.attr.szSample), "SAMPLE" + std::to_string(s.number));
        EXPECT_EQ(f.attr.bValue8, 18);
        EXPECT_EQ(f.attr.abValue9[1], 20);
        EXPECT_EQ(str(f.attr.pszText1), s.text1);
        EXPECT_EQ(str(f.attr.pszText2), s.text2);
        EXPECT_EQ(str(f.attr.pszText3), s.text3);
        // byte11 has a default of 21 in every desc, but a file before 4.03 does not store it, so
        // the reader has to give 0 there.
        EXPECT_EQ(f.attr.bValue11, atLeast(desc.version, "4.03") ? s.byte11 : 0);
        EXPECT_EQ(f.attr.lValue10, s.value10);
        EXPECT_EQ(f.attr.nCells, s.cells);
        EXPECT_EQ(RectsOf(f.pCells), s.cellRects);
        EXPECT_EQ(f.rcFrame, s.frame);
        EXPECT_EQ(ctrlRectsOf(f.pCtrlRects), s.ctrlRects);
        EXPECT_EQ(ctrlsOf(f.pCtrls), s.ctrls);
    }
    EXPECT_EQ(t.nHLines, int(desc.hLines.size()));
    EXPECT_EQ(count_h_lines(t.pHLines), int(desc.hLines.size()));
    EXPECT_EQ(t.nVLines, int(desc.vLines.size()));
    EXPECT_EQ(count_v_lines(t.pVLines), int(desc.vLines.size()));
    // An empty list leaves a null head, so the ring may only be followed when the desc has
    // entries. Behind the guard, pPrev of the head is the last entry and pNext the first.
    if (!desc.hLines.empty()) {
        EXPECT_EQ(t.pHLines->pPrev->anValue[4], desc.hLines.back()[4]);
    }
    if (!desc.vLines.empty()) {
        EXPECT_EQ(t.pVLines->pNext->anValue[2], desc.vLines.front()[2]);
    }
    EXPECT_EQ(t.nTmgRects, int(desc.tmgRects.size()));
    EXPECT_EQ(count_tmg_rects(t.pTmgRects), int(desc.tmgRects.size()));
    if (!desc.tmgRects.empty()) {
        EXPECT_EQ(t.pTmgRects->pPrev->rc, desc.tmgRects.back().first);
        EXPECT_EQ(t.pTmgRects->pPrev->anValue[2], desc.tmgRects.back().second[2]);
    }
    EXPECT_EQ(t.nTmgValue, desc.tmgValue);
    EXPECT_EQ(ctrlsOf(t.pCtrls), desc.ctrls);
}

// Clears the template when the scope ends, also when an ASSERT leaves the test early. In loops it
// gives each round a fresh template.
struct Template {
    CTmpl t;
    Template() { InitTmpl(t); }
    ~Template() { ClearTmpl(t); }
};

// Every test gets its own empty folder and its own recorder, so files and messages cannot leak
// from one test into the next. Within a test, put() without a name overwrites the same form.vlt,
// and messages pile up until boxes.clear().
class TemplateFile : public ::testing::Test {
protected:
    TempDir dir;
    MessageBoxRecorder boxes;
    std::string path(const char *name = "form.vlt") const { return dir.file(name); }
    std::string put(const std::vector<uint8_t> &bytes, const char *name = "form.vlt") {
        WriteBytes(path(name), bytes);
        return path(name);
    }
    std::vector<QString> texts() const { return boxes.texts(); }
};

} // namespace

TEST_F(TemplateFile, EveryVersionReadsAsItsLayoutSays) {
    for (const char *version : {"3.00", "4.00", "4.01", "4.02", "4.03"}) {
        SCOPED_TRACE(version);
        FileDesc desc = richFile(version);
        std::string file = put(build(desc));
        Template tmpl;
        ASSERT_EQ(OpenTmplFile(tmpl.t, file), TMPL_OK);
        // The desc is changed only after the file was built. The file therefore really holds 77
        // and -5 in this slot, and the test proves that the reader drops them.
        if (std::strcmp(version, "3.00") == 0)
            for (FieldDesc &f : desc.fields)
                f.value10 = 0; // the slot is not trusted in such files
        expectMatches(tmpl.t, desc);
        EXPECT_TRUE(texts().empty());
    }
}

TEST_F(TemplateFile, VersionComesFromTheFirstTenBytes) {
    // A file that calls itself "4.00" is read with that layout even though
    // it is newer inside the padding.
    FileDesc desc = richFile("4.00");
    std::vector<uint8_t> bytes = build(desc);
    bytes[11] = 'Z'; // beyond the tenth byte: not part of the version
    Template tmpl;
    ASSERT_EQ(OpenTmplFile(tmpl.t, put(bytes)), TMPL_OK);
    expectMatches(tmpl.t, desc);
    // ReadTmplFile takes the version it is given.
    Template other;
    ASSERT_EQ(ReadTmplFile(other.t, path(), "4.00"), TMPL_OK);
    expectMatches(other.t, desc);
}

// One bit off in the version string must not turn the file into another
// layout's garbage: a version the reader does not know is a damaged header.
TEST_F(TemplateFile, AnUnknownVersionStringIsRefusedAsDamaged) {
    const std::vector<uint8_t> good = build(richFile());
    const std::string file = path();
    struct Damage {
        // Each flip gives a string that is no known version: bit 0x01 of byte 0 turns "4.03" into
        // "5.03", and bit 0x08 of byte 3 turns '3' into ';'. Other flips cannot serve here: 0x01
        // in byte 3 gives "4.02", which is a valid version. Byte 4 is the terminator, so changing
        // it makes the string longer.
        size_t at;
        uint8_t bit;
    } damages[] = {{0, 0x01}, {1, 0x01}, {2, 0x10}, {3, 0x08}, {3, 0x40}, {4, 0x01}, {0, 0x80}};
    for (const Damage &d : damages) {
        std::vector<uint8_t> bytes = good;
        bytes[d.at] ^= d.bit;
        SCOPED_TRACE(std::string(reinterpret_cast<const char *>(bytes.data()), 5));
        put(bytes);
        boxes.clear();
        Template tmpl;
        EXPECT_EQ(OpenTmplFile(tmpl.t, file), TMPL_ERR_READ);
        EXPECT_EQ(texts(), std::vector<QString>{withPath("帳票定義ファイル(%s)リードエラー!!", file)});
        // A refused header leaves the template empty, unlike a failure further on, which keeps the
        // fields already read.
        EXPECT_EQ(tmpl.t.nFieldCount, 0);
        EXPECT_EQ(tmpl.t.pFields, nullptr);
    }
    // The version a caller names is held to the same list.
    put(good);
    Template named;
    EXPECT_EQ(ReadTmplFile(named.t, file, "4.04"), TMPL_ERR_READ);
}

// Works only because richFile() uses kinds 1 and 2. Writing a field of kind 3 or 4 clears two
// bytes of its block, so such a file would not come back identical.
TEST_F(TemplateFile, CurrentVersionRoundTripsByteForByte) {
    std::vector<uint8_t> original = build(richFile());
    Template tmpl;
    ASSERT_EQ(OpenTmplFile(tmpl.t, put(original)), TMPL_OK);
    ASSERT_EQ(WriteTmplFile(tmpl.t, path("again.vlt")), TMPL_OK);
    EXPECT_EQ(ReadBytes(path("again.vlt")), original);
    // And once more through memory.
    Template second;
    ASSERT_EQ(OpenTmplFile(second.t, path("again.vlt")), TMPL_OK);
    expectMatches(second.t, richFile());
    ASSERT_EQ(WriteTmplFile(second.t, path("third.vlt")), TMPL_OK);
    EXPECT_EQ(ReadBytes(path("third.vlt")), original);
    EXPECT_TRUE(texts().empty());
}

TEST_F(TemplateFile, OlderVersionsAreRewrittenAsCurrent) {
    Template tmpl;
    ASSERT_EQ(OpenTmplFile(tmpl.t, put(build(richFile("3.00")))), TMPL_OK);
    ASSERT_EQ(WriteTmplFile(tmpl.t, path("new.vlt")), TMPL_OK);
    // The same template in the current layout: the parts the old file
    // lacks are empty, the untrusted value 0 and the 4.03 byte 0.
    FileDesc expected = richFile("3.00");
    // Building the 3.00 content with the 4.03 layout adds what the writer must add: empty second
    // and third texts, and zero counts for the lists that the old file did not have.
    expected.version = "4.03";
    for (FieldDesc &f : expected.fields) {
        f.value10 = 0;
        f.byte11 = 0;
    }
    EXPECT_EQ(ReadBytes(path("new.vlt")), build(expected));
}

TEST_F(TemplateFile, KindsThreeAndFourAreNormalisedOnReadAndWrite) {
    FileDesc desc;
    FieldDesc three;
    three.number = 1;
    three.kind = 3;
    three.cellFlag = 5;
    three.blockHead = 0x44;
    FieldDesc four;
    // The file stores 5 cells but only one rectangle. A reader that believed the 5 would take four
    // more rectangles out of the next field, which is why the third field's position is checked
    // below.
    four.number = 2;
    four.kind = 4;
    four.cells = 5;
    four.cellFlag = 6;
    four.flags = FLD_DIGIT_BOXES;
    four.cellRects = {RECT{1, 1, 9, 9}}; // kind 4 carries one cell whatever nCells says
    FieldDesc after;
    after.number = 3;
    after.rc = RECT{7, 7, 70, 70};
    desc.fields = {three, four, after};
    Template tmpl;
    ASSERT_EQ(OpenTmplFile(tmpl.t, put(build(desc))), TMPL_OK);
    auto fields = fieldsOf(tmpl.t);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0]->attr.bCellFlag, 0);
    EXPECT_EQ(fields[0]->attr.abBlock[0], 0x44);
    EXPECT_EQ(fields[1]->attr.bCellFlag, 0);
    EXPECT_EQ(fields[1]->attr.nCells, 1);
    EXPECT_EQ(RectsOf(fields[1]->pCells), four.cellRects);
    EXPECT_EQ(fields[2]->rcField, after.rc);

    // Writing clears the first int16 of the block of both kinds.
    fields[1]->attr.abBlock[1] = 0x55;
    ASSERT_EQ(WriteTmplFile(tmpl.t, path("out.vlt")), TMPL_OK);
    // The clearing happens in the template in memory and not just in the file, so saving changes
    // the object the caller holds.
    EXPECT_EQ(fields[0]->attr.abBlock[0], 0);
    EXPECT_EQ(fields[1]->attr.abBlock[1], 0);
    Template back;
    ASSERT_EQ(OpenTmplFile(back.t, path("out.vlt")), TMPL_OK);
    EXPECT_EQ(fieldsOf(back.t)[0]->attr.abBlock[0], 0);
    EXPECT_EQ(fieldsOf(back.t)[0]->attr.abBlock[1], 0);
    // Shows where the clearing stops: bytes 0 and 1 are zeroed, and byte 2 keeps its value.
    EXPECT_EQ(fieldsOf(back.t)[0]->attr.abBlock[2], 2);
}

// A field whose cell count and cell ring disagree (a digit-box field whose
// count was set to 0 when its digits were reset) must not shift the fields
// after it: it reads back exactly as it was written.
TEST_F(TemplateFile, CellCountAndCellRingThatDisagreeReadBackAsWritten) {
    struct Case {
        const char *name;
        uint16_t flags;
        int16_t nCells;
        int ringLength;
        std::vector<RECT> expectCells;
    };
    RECT c1{1, 1, 5, 5}, c2{6, 1, 10, 5}, c3{11, 1, 15, 5};
    // The flags decide how many rectangles are stored: nCells with FLD_DIGIT_BOXES (a negative
    // count gives none), plus one with FLD_EXTRA_RECT. With both flags and a count of 1 that makes
    // 2, so c1 and c2 are kept and c3 is dropped. A ring that is too short is filled up with empty
    // rectangles, as in count 3 with one cell.
    const Case cases[] = {
        {"count 0, three cells", FLD_DIGIT_BOXES, 0, 3, {}},
        {"count 1, three cells", FLD_DIGIT_BOXES, 1, 3, {c1}},
        {"count 3, one cell", FLD_DIGIT_BOXES, 3, 1, {c1, RECT{}, RECT{}}},
        {"extra only, three cells", FLD_EXTRA_RECT, 3, 3, {c1}},
        {"both, count 1, three cells", FLD_DIGIT_BOXES | FLD_EXTRA_RECT, 1, 3, {c1, c2}},
        {"no flags, three cells", 0, 3, 3, {}},
        {"negative count", FLD_DIGIT_BOXES, -4, 2, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Template tmpl;
        CField *odd = create_fld(&tmpl.t.pFields);
        odd->attr.nFieldNo = 1;
        odd->attr.nKind = 2;
        odd->wFlags = c.flags;
        odd->attr.nCells = c.nCells;
        RECT ring[] = {c1, c2, c3};
        for (int i = 0; i < c.ringLength; ++i)
            create_outline(&odd->pCells)->rc = ring[i];
        // The second field is the probe: if the first one wrote more or fewer rectangles than the
        // reader expects, this position and text would come back wrong.
        CField *next = create_fld(&tmpl.t.pFields);
        next->attr.nFieldNo = 2;
        next->rcField = RECT{100, 200, 300, 400};
        next->attr.pszText1 = DupFieldString("after");
        tmpl.t.nFieldCount = 2;
        ASSERT_EQ(WriteTmplFile(tmpl.t, path()), TMPL_OK);
        std::vector<uint8_t> written = ReadBytes(path());

        Template back;
        ASSERT_EQ(OpenTmplFile(back.t, path()), TMPL_OK);
        auto fields = fieldsOf(back.t);
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_EQ(fields[0]->attr.nCells, c.nCells);
        EXPECT_EQ(RectsOf(fields[0]->pCells), c.expectCells);
        EXPECT_EQ(fields[1]->rcField, next->rcField);
        EXPECT_STREQ(fields[1]->attr.pszText1, "after");
        // The first save may drop or add rectangles, but after that the result is stable: reading
        // and saving again gives the same bytes. nCells itself is never corrected, not even -4.
        ASSERT_EQ(WriteTmplFile(back.t, path("again.vlt")), TMPL_OK);
        EXPECT_EQ(ReadBytes(path("again.vlt")), written);
    }
}

TEST_F(TemplateFile, HeaderCountsFollowTheListsNotStaleCounters) {
    Template tmpl;
    for (int i = 1; i <= 2; ++i)
        create_fld(&tmpl.t.pFields)->attr.nFieldNo = int16_t(i);
    tmpl.t.nFieldCount = 5; // stale
    create_outline(&tmpl.t.pRefRects)->rc = RECT{1, 1, 2, 2};
    tmpl.t.nRefRects = 0; // stale
    create_h_line(&tmpl.t.pHLines);
    tmpl.t.nHLines = 9; // stale
    ASSERT_EQ(WriteTmplFile(tmpl.t, path()), TMPL_OK);
    Template back;
    ASSERT_EQ(OpenTmplFile(back.t, path()), TMPL_OK);
    EXPECT_EQ(back.t.nFieldCount, 2);
    EXPECT_EQ(back.t.nRefRects, 1);
    EXPECT_EQ(back.t.nHLines, 1);
    EXPECT_EQ(count_h_lines(back.t.pHLines), 1);
}

TEST_F(TemplateFile, TemplateWithoutFieldsWritesNothing) {
    Template tmpl;
    create_outline(&tmpl.t.pRefRects);
    // Success here does not mean that a file exists. A caller that needs the file has to make sure
    // the template has fields.
    EXPECT_EQ(WriteTmplFile(tmpl.t, path()), TMPL_OK);
    EXPECT_FALSE(platform::FileExists(path()));
    EXPECT_TRUE(texts().empty());
}

TEST_F(TemplateFile, HeaderWithoutFieldsGivesNoFieldsSilently) {
    for (int16_t count : {int16_t(0), int16_t(-3)}) {
        FileDesc desc = richFile();
        // The three fields are still in the file behind the header; the count alone decides. Zero
        // and negative counts get a result of their own, so the caller can tell them from damage.
        desc.fieldCount = count;
        Template tmpl;
        EXPECT_EQ(OpenTmplFile(tmpl.t, put(build(desc))), TMPL_ERR_NO_FIELDS);
        EXPECT_EQ(tmpl.t.nFieldCount, 0);
        EXPECT_EQ(tmpl.t.pFields, nullptr);
    }
    EXPECT_TRUE(texts().empty());
}

TEST_F(TemplateFile, MissingOrUnopenableFileGivesOpenError) {
    Template tmpl;
    std::string missing = path("missing.vlt");
    EXPECT_EQ(OpenTmplFile(tmpl.t, missing), TMPL_ERR_OPEN);
    EXPECT_EQ(texts(), (std::vector<QString>{withPath("帳票定義ファイル(%s)がオープンできません!!", missing)}));
    boxes.clear();
    // A folder exists, yet it has to give the open error and not a read error.
    EXPECT_EQ(ReadTmplFile(tmpl.t, dir.path(), "4.03"), TMPL_ERR_OPEN); // a folder
    EXPECT_EQ(texts(), (std::vector<QString>{withPath("帳票定義ファイル(%s)がオープンできません!!", dir.path())}));
    // A FIFO with no writer would block an ordinary open for ever.
    boxes.clear();
    std::string fifo = path("fifo.vlt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(OpenTmplFile(tmpl.t, fifo), TMPL_ERR_OPEN);
    EXPECT_EQ(texts(), (std::vector<QString>{withPath("帳票定義ファイル(%s)がオープンできません!!", fifo)}));
}

TEST_F(TemplateFile, ReadTmplFileWithDpiReportsTheResolution) {
    FileDesc desc = richFile();
    desc.dpi = 400;
    Template tmpl;
    int16_t dpi = 0;
    ASSERT_EQ(ReadTmplFileWithDpi(tmpl.t, put(build(desc)), dpi), TMPL_OK);
    EXPECT_EQ(dpi, 400);
    // Any value other than 0 would do: it shows that a failed open leaves the caller's variable
    // alone.
    int16_t untouched = 123;
    EXPECT_EQ(ReadTmplFileWithDpi(tmpl.t, path("missing.vlt"), untouched), TMPL_ERR_OPEN);
    EXPECT_EQ(untouched, 123);
}

TEST_F(TemplateFile, ReadingReplacesWhatTheTemplateHeld) {
    Template tmpl;
    ASSERT_EQ(OpenTmplFile(tmpl.t, put(build(richFile()))), TMPL_OK);
    FileDesc small;
    small.fields = {FieldDesc{}};
    ASSERT_EQ(OpenTmplFile(tmpl.t, put(build(small), "small.vlt")), TMPL_OK);
    EXPECT_EQ(fieldsOf(tmpl.t).size(), 1u);
    // The small file has no reference rectangles or lines, so anything left here would come from
    // the first file.
    EXPECT_EQ(tmpl.t.pRefRects, nullptr);
    EXPECT_EQ(tmpl.t.pHLines, nullptr);
}

// Cuts at the edges of every part of the file and what the user is told.
TEST_F(TemplateFile, TruncatedFilesGiveTheReadErrorWithItsMessages) {
    std::vector<uint8_t> full = build(richFile());
    // Two reference rectangles of 16 bytes each follow the header. A field then starts with its
    // rectangle and flags, 16 + 2 = 18 bytes, before its attributes.
    const size_t refEnd = TMPL_HEADER_SIZE + 2 * 16;
    const size_t attrStart = refEnd + 18;
    struct Cut {
        const char *name;
        size_t length;
        std::vector<QString> messages;
    };
    std::string file = path();
    const QString headerError = withPath("帳票定義ファイル(%s)リードエラー!!", file);
    // Which second message appears depends on the part that was cut. The header and the reference
    // rectangles have their own, a cut in a field's first 18 bytes has none, and everything from
    // the attributes on gives kReadError. The cut 30 bytes before the end falls inside the last
    // timing mark, since the template's items take 24 bytes and the timing value 4.
    const Cut cuts[] = {
        {"empty file", 0, {kReadData, headerError}},
        {"inside the version", 9, {kReadData, headerError}},
        {"inside the header", 200, {kReadData, headerError}},
        {"header only", TMPL_HEADER_SIZE, {kReadData, kRefReadError}},
        {"inside a reference rectangle", TMPL_HEADER_SIZE + 20, {kReadData, kRefReadError}},
        {"after the reference rectangles", refEnd, {kReadData}},
        {"inside the field's rectangle", refEnd + 17, {kReadData}},
        {"start of the attribute block", attrStart, {kReadData, kReadError}},
        {"inside the attribute block", attrStart + 100, {kReadData, kReadError}},
        {"inside the sections", full.size() - 30, {kReadData, kReadError}},
        {"last byte missing", full.size() - 1, {kReadData, kReadError}},
    };
    for (const Cut &c : cuts) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        put(std::vector<uint8_t>(full.begin(), full.begin() + long(c.length)));
        Template tmpl;
        EXPECT_EQ(OpenTmplFile(tmpl.t, file), TMPL_ERR_READ);
        EXPECT_EQ(texts(), c.messages);
    }
}

// Every possible cut ends in the read error, never a crash or a success.
TEST_F(TemplateFile, EveryCutLengthFailsCleanly) {
    std::vector<uint8_t> full = build(richFile());
    std::string file = path();
    for (size_t length = 0; length < full.size(); ++length) {
        put(std::vector<uint8_t>(full.begin(), full.begin() + long(length)));
        boxes.clear();
        Template tmpl;
        int16_t result = OpenTmplFile(tmpl.t, file);
        // Fatal on purpose: the file is more than 7000 bytes long, and one mistake in the reader
        // could otherwise report thousands of failures.
        ASSERT_EQ(result, TMPL_ERR_READ) << "cut at " << length;
        ASSERT_FALSE(texts().empty());
        ASSERT_EQ(texts().front(), kReadData) << "cut at " << length;
    }
}

namespace {

// Byte offsets inside a file built from a desc with one plain field.
struct Offsets {
    size_t fieldStart = TMPL_HEADER_SIZE;
    // The 18 bytes are the field's rectangle and flags. The 12 bytes are the attributes before the
    // cell count: 2 + 2 + 4 + 2 + 2.
    size_t nCells = TMPL_HEADER_SIZE + 18 + 12;
    // 2192 is 25 bytes of numbers, the 86-byte block, the 2080-byte sample and one more byte. It
    // points at the length of the first text, not at its characters.
    size_t text1 = TMPL_HEADER_SIZE + 18 + 2192;
};

// The cast keeps the bit pattern of a negative count: -1 is stored as 0xFFFF, and the reader has
// to see it as signed again.
void patchI16(std::vector<uint8_t> &b, size_t at, int16_t v) { platform::StoreU16(&b[at], uint16_t(v)); }
void patchI32(std::vector<uint8_t> &b, size_t at, int32_t v) { platform::StoreU32(&b[at], uint32_t(v)); }

} // namespace

// Counts that promise more than the file holds must fail at once, with no
// allocation sized by the count and no long loop.
TEST_F(TemplateFile, HostileCountsAreCheckedAgainstTheBytesLeft) {
    FileDesc one;
    one.fields = {FieldDesc{}};
    const std::vector<uint8_t> base = build(one);
    const size_t end = base.size();
    Offsets at;
    // `one` ends with seven int32 counts: the field's two item lists, the
    // two line lists, the timing marks (no value after 0 items) and the
    // template's items.
    const size_t fieldCtrlRectCount = end - 24;
    const size_t templateCtrlCount = end - 4;
    struct Case {
        const char *name;
        std::function<void(std::vector<uint8_t> &)> damage;
        int16_t result;
        std::vector<QString> messages;
    };
    // Negative counts are read as zero and succeed. That works here because the undamaged file has
    // no entries at those places, so the data behind the count still lines up.
    const Case cases[] = {
        {"field count beyond the file", [](auto &b) { patchI16(b, 0x114, 32767); }, TMPL_ERR_READ, {kReadData}},
        {"reference count beyond the file", [](auto &b) { patchI16(b, 0x12A, 32767); }, TMPL_ERR_READ,
         {kReadData, kRefReadError}},
        {"negative reference count", [](auto &b) { patchI16(b, 0x12A, -1); }, TMPL_OK, {}},
        {"cell count beyond the file",
         [&](auto &b) {
             patchI16(b, at.nCells, 32767);
             // The flag has to be set as well: without FLD_DIGIT_BOXES the cell count is not used
             // to read rectangles, and the damaged count would do no harm.
             patchI16(b, at.fieldStart + 16, FLD_DIGIT_BOXES);
         },
         TMPL_ERR_READ, {kReadData, kReadError}},
        {"string length beyond the file", [&](auto &b) { patchI16(b, at.text1, 32767); }, TMPL_ERR_READ,
         {kReadData, kReadError}},
        {"negative string length", [&](auto &b) { patchI16(b, at.text1, -2); }, TMPL_OK, {}},
        {"field item count huge", [&](auto &b) { patchI32(b, fieldCtrlRectCount, 0x7fffffff); }, TMPL_ERR_READ,
         {kReadData, kReadError}},
        {"field item count negative", [&](auto &b) { patchI32(b, fieldCtrlRectCount, INT32_MIN); }, TMPL_OK, {}},
        {"template item count huge", [&](auto &b) { patchI32(b, templateCtrlCount, 0x7fffffff); }, TMPL_ERR_READ,
         {kReadData, kReadError}},
        {"template item count negative", [&](auto &b) { patchI32(b, templateCtrlCount, -7); }, TMPL_OK, {}},
        {"line count huge", [&](auto &b) { patchI32(b, end - 16, 0x40000000); }, TMPL_ERR_READ,
         {kReadData, kReadError}},
        {"timing-mark count huge", [&](auto &b) { patchI32(b, end - 8, 0x7ffffff0); }, TMPL_ERR_READ,
         {kReadData, kReadError}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = base;
        c.damage(bytes);
        boxes.clear();
        Template tmpl;
        EXPECT_EQ(OpenTmplFile(tmpl.t, put(bytes)), c.result);
        EXPECT_EQ(texts(), c.messages);
    }
}

TEST_F(TemplateFile, FailedReadKeepsTheFieldsReadSoFar) {
    std::vector<uint8_t> full = build(richFile());
    Template tmpl;
    // The missing byte belongs to the template's own items, the last part of the file, so all
    // three fields are complete by then. The caller gets an error and a partly filled template
    // together.
    put(std::vector<uint8_t>(full.begin(), full.end() - 1));
    ASSERT_EQ(OpenTmplFile(tmpl.t, path()), TMPL_ERR_READ);
    EXPECT_EQ(fieldsOf(tmpl.t).size(), 3u);
    EXPECT_EQ(tmpl.t.nFieldCount, 3);
}

// The version slot of a damaged file may hold 14 bytes without a zero; the
// template left behind by the failed read still holds a terminated string.
TEST_F(TemplateFile, FailedReadLeavesATerminatedVersion) {
    FileDesc desc = richFile();
    desc.version = "4.03 and more";
    std::vector<uint8_t> bytes = build(desc);
    // The version is 13 characters long and fills bytes 0 to 12; this replaces the zero that ended
    // it.
    bytes[13] = 'X';
    bytes.resize(TMPL_HEADER_SIZE + 2 * 16 + 10); // inside the first field
    Template tmpl;
    ASSERT_EQ(OpenTmplFile(tmpl.t, put(bytes)), TMPL_ERR_READ);
    EXPECT_LT(strnlen(tmpl.t.szVersion, sizeof tmpl.t.szVersion), sizeof tmpl.t.szVersion);
}

TEST_F(TemplateFile, FailedWriteKeepsTheOldFile) {
    std::vector<uint8_t> old = build(richFile());
    Template tmpl;
    ASSERT_EQ(OpenTmplFile(tmpl.t, put(old)), TMPL_OK);
    fieldsOf(tmpl.t)[0]->rcField.left = 999; // a change that would show
    struct Case {
        long long failAfter;
        std::vector<QString> messages;
    };
    // The header is written as one part: failing within it gives one message, and failing from its
    // end on gives two. With 3000 bytes the write stops in the second field, which starts at 2728.
    // One byte less than the full size checks that even an almost finished file does not replace
    // the old one.
    const Case cases[] = {
        {0, {kWriteData}},
        {100, {kWriteData}},
        {static_cast<long long>(TMPL_HEADER_SIZE), {kWriteData, kWriteError}},
        {3000, {kWriteData, kWriteError}},
        {static_cast<long long>(old.size()) - 1, {kWriteData, kWriteError}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failAfter);
        boxes.clear();
        {
            testsupport::FailWritesAfter failing(c.failAfter);
            EXPECT_EQ(WriteTmplFile(tmpl.t, path()), TMPL_ERR_WRITE);
        }
        EXPECT_EQ(texts(), c.messages);
        EXPECT_EQ(ReadBytes(path()), old);
        // No temporary file is left behind.
        EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    ASSERT_EQ(WriteTmplFile(tmpl.t, path()), TMPL_OK);
    EXPECT_NE(ReadBytes(path()), old);
}

TEST_F(TemplateFile, FileThatCannotBeCreatedGivesCreateError) {
    Template tmpl;
    // The template needs a field: without one the writer returns TMPL_OK before it tries to create
    // anything.
    create_fld(&tmpl.t.pFields)->attr.nFieldNo = 1;
    tmpl.t.nFieldCount = 1;
    std::string target = dir.file("no such folder/form.vlt");
    EXPECT_EQ(WriteTmplFile(tmpl.t, target), TMPL_ERR_CREATE);
    EXPECT_EQ(texts(), (std::vector<QString>{withPath("帳票定義ファイル(%s)が作成できません!!", target)}));
}

TEST_F(TemplateFile, CountedStringsKeepCp932BytesAndCapTheLength) {
    Template tmpl;
    CField *f = create_fld(&tmpl.t.pFields);
    f->attr.nFieldNo = 1;
    tmpl.t.nFieldCount = 1;
    // 40000 bytes of two-byte characters: cut below 32768 on a character
    // boundary.
    std::string longText;
    while (longText.size() < 40000)
        longText += "\x82\xA0"; // あ
    f->attr.pszText3 = DupFieldString(longText.c_str());
    // The second byte equals an ASCII backslash. Code that treats the text as single bytes could
    // take it for an escape or a separator, so it must come back unchanged.
    f->attr.pszText1 = DupFieldString("\x95\x5C"); // 表, trail byte 0x5C
    ASSERT_EQ(WriteTmplFile(tmpl.t, path()), TMPL_OK);
    Template back;
    ASSERT_EQ(OpenTmplFile(back.t, path()), TMPL_OK);
    CField *g = fieldsOf(back.t)[0];
    EXPECT_STREQ(g->attr.pszText1, "\x95\x5C");
    // The largest 16-bit length is 32767, which would split a character. One byte less gives 16383
    // whole two-byte characters.
    EXPECT_EQ(std::strlen(g->attr.pszText3), 32766u);
    EXPECT_EQ(std::string(g->attr.pszText3), longText.substr(0, 32766));
}

TEST(TemplateAccess, FindFieldByNumberWalksTheRing) {
    // A plain CTmpl and not the Template helper, because the state after ClearTmpl() is checked
    // below.
    CTmpl t;
    InitTmpl(t);
    EXPECT_EQ(FindFieldByNumber(1, t), nullptr);
    EXPECT_EQ(FindFieldByNumber(1, nullptr), nullptr);
    for (int n : {1, 2, 3})
        create_fld(&t.pFields)->attr.nFieldNo = int16_t(n);
    t.nFieldCount = 3;
    ASSERT_NE(FindFieldByNumber(2, t), nullptr);
    EXPECT_EQ(FindFieldByNumber(2, &t)->attr.nFieldNo, 2);
    // Field 3 was created last, so it stands just before the head: new fields go to the end of the
    // ring, and the search has to reach the last one before it stops.
    EXPECT_EQ(FindFieldByNumber(3, t), t.pFields->pPrev);
    EXPECT_EQ(FindFieldByNumber(0, t), nullptr); // the head is not a field
    EXPECT_EQ(FindFieldByNumber(-1, t), nullptr);
    EXPECT_EQ(FindFieldByNumber(4, t), nullptr);
    ClearTmpl(t);
    EXPECT_EQ(t.pFields, nullptr);
    EXPECT_EQ(t.nFieldCount, 0);
    // Clearing leaves a template that can be used again at once, with the current version already
    // set.
    EXPECT_STREQ(t.szVersion, "4.03");
}

// InitTmpl() is not a full reset: the version and the field count are set, while resolution,
// opaque bytes, timing value and rectangles survive. Code that needs a blank template has to set
// those itself.
TEST(TemplateAccess, InitTmplKeepsResolutionAndOpaqueBytes) {
    CTmpl t;
    t.nDpi = 600;
    t.abOpaque[10] = 7;
    t.nTmgValue = 5;
    t.rcRefRects = RECT{1, 2, 3, 4};
    std::memcpy(t.szVersion, "3.00", 5);
    InitTmpl(t);
    EXPECT_STREQ(t.szVersion, "4.03");
    EXPECT_EQ(t.nDpi, 600);
    EXPECT_EQ(t.abOpaque[10], 7);
    EXPECT_EQ(t.nTmgValue, 5);
    EXPECT_EQ(t.rcRefRects, (RECT{1, 2, 3, 4}));
    EXPECT_EQ(t.nFieldCount, 0);
}
