/*
 * Turns a CTmpl into the bytes of a definition file and back. Reading loads the whole file, clears
 * the template, then parses header, reference rectangles, fields and item lists in that order,
 * with the version string deciding which parts are expected. Writing walks the same rings in the
 * same order and sends each piece to an AtomicFile that is committed last. The file has no offsets
 * or tags, so the read and write helpers must agree on sizes and order. Readers check the length
 * of a block with ReadTmplData first and then take its values without further checks.
 */
#include "model/template/template_file.h"

#include "platform/message_box.h"
#include "platform/sjis.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using platform::ByteReader;
using platform::ByteWriter;

namespace {

// Sizes of the parts of a file record.
constexpr size_t kRectSize = 16;
constexpr size_t kFieldLeadSize = kRectSize + 2; // rcField, wFlags
// Sum of the values readAttr takes one by one: 25 bytes before the two blocks and 1 after them. A
// value added to readAttr and writeAttr must be added here too, or the length check no longer
// covers it.
constexpr size_t kAttrSize = 2 + 2 + 4 + 2 + 2 + 2 + 1 + 2 + 2 + 4 + 2 + FIELD_ATTR_BLOCK_SIZE +
                             FIELD_ATTR_SAMPLE_SIZE + 1;
constexpr size_t kLineItemSize = 10;
constexpr size_t kTmgItemSize = kRectSize + 6;
constexpr size_t kCtrlItemSize = kRectSize + 4;
constexpr int kMaxCountedString = 32767;

// The texts the user sees (%s: the file's path).
constexpr char kMsgCannotOpen[] = "帳票定義ファイル(%s)がオープンできません!!";
constexpr char kMsgCannotCreate[] = "帳票定義ファイル(%s)が作成できません!!";
constexpr char kMsgHeaderReadError[] = "帳票定義ファイル(%s)リードエラー!!";
constexpr char kMsgReadData[] = "帳票定義データが読めません!!";
constexpr char kMsgWriteData[] = "帳票定義データが書けません!!";
constexpr char kMsgRefReadError[] = "帳票定義ファイリードエラー";
constexpr char kMsgReadError[] = "帳票定義ファイルリードエラー";
constexpr char kMsgWriteError[] = "帳票定義ファイル書き込みエラー";
constexpr char kMsgRefMemory[] = "基準ﾌｨｰﾙﾄﾞ矩形 Memory Allocation Error : ReadTmplFile !!";

QString pathText(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

void show(const char *utf8) { platform::AfxMessageBox(QString::fromUtf8(utf8)); }
void showWithPath(const char *utf8, const std::string &path) {
    platform::AfxMessageBox(QString::fromUtf8(utf8).replace(QStringLiteral("%s"), pathText(path)));
}

// Versions compare as strings, byte by byte (unsigned).
bool versionAtLeast(const char *version, const char *than) { return std::strcmp(version, than) >= 0; }

// The versions whose layout the reader knows. Any other string is a damaged
// header: read by the nearest layout it would give a few fields of garbage
// and no word of warning.
bool knownVersion(const char *version) {
    for (const char *known : {"3.00", "4.00", "4.01", "4.02", "4.03"})
        if (std::strcmp(version, known) == 0)
            return true;
    return false;
}

// For the int16 counts in the header. 40000 rectangles become 32767; a plain cast would give
// -25536, which parseTmpl takes as none.
int16_t clampToInt16(int n) { return int16_t(std::min(n, 32767)); }

// ---- reading ----

void readRect(ByteReader &in, RECT &rc) {
    rc.left = in.i32();
    rc.top = in.i32();
    rc.right = in.i32();
    rc.bottom = in.i32();
}

// Into a cleared template: the pointer slots mean nothing in a file and the
// list counts come with the lists, so every list stays empty here.
void readHeader(ByteReader &in, CTmpl &t) {
    // Kept terminated even when the read fails later and the template is
    // left as read so far.
    in.fixedString(t.szVersion, sizeof t.szVersion);
    t.nDpi = in.i16();
    in.bytes(t.abOpaque, sizeof t.abOpaque);
    t.nFieldCount = in.i16();
    in.u32(); // pFields
    readRect(in, t.rcFields);
    t.nRefRects = in.i16();
    in.u32(); // pRefRects
    readRect(in, t.rcRefRects);
    in.i32(); // nHLines: the section's own count is authoritative
    in.u32();
    in.i32(); // nVLines
    in.u32();
    in.i32(); // nTmgRects
    in.u32();
    t.nTmgValue = in.i32();
    in.u32(); // pCtrls
    in.u16(); // padding
}

// The caller has already made sure of kAttrSize bytes. The order must stay that of writeAttr.
void readAttr(ByteReader &in, FIELD_ATTR &a) {
    a.nFieldNo = in.i16();
    a.nValue1 = in.i16();
    a.nKind = in.i32();
    a.nValue2 = in.i16();
    a.nValue3 = in.i16();
    a.nCells = in.i16();
    a.bCellFlag = in.u8();
    a.nValue4 = in.i16();
    a.nValue5 = in.i16();
    a.lValue6 = in.i32();
    a.nValue7 = in.i16();
    in.bytes(a.abBlock, sizeof a.abBlock);
    in.bytes(a.szSample, sizeof a.szSample);
    a.bValue8 = in.u8();
}

// The item lists share one shape: an int32 count, then fixed-size items,
// each appended with the list's own creating function. A count below 1
// reads no items. False on missing bytes (after the read message) or
// when an item cannot be allocated.
template <typename Item, typename Create, typename Parse>
bool ReadItemList(ByteReader &in, Item **head, int32_t &count, size_t itemSize, Create create, Parse parse) {
    if (!ReadTmplData(in, 4))
        return false;
    int32_t n = in.i32();
    count = 0;
    if (n < 1)
        return true;
    // All n items must be there before the first is created, so a damaged count such as 2000000000
    // ends in an error instead of a long run of allocations. Three line items, for example, need 3
    // * 10 = 30 bytes.
    if (!ReadTmplData(in, size_t(n) * itemSize))
        return false;
    for (int32_t i = 0; i < n; ++i) {
        Item *item = create(head);
        if (!item)
            return false;
        parse(in, *item);
        // Counted one at a time, so the count matches the list even when a later item cannot be
        // created.
        ++count;
    }
    return true;
}

void parseLine(ByteReader &in, int16_t (&values)[5]) {
    for (int16_t &v : values)
        v = in.i16();
}
void parseHLine(ByteReader &in, H_LINE &item) { parseLine(in, item.anValue); }
void parseVLine(ByteReader &in, V_LINE &item) { parseLine(in, item.anValue); }
void parseTmgRect(ByteReader &in, TMG_RECT &item) {
    readRect(in, item.rc);
    for (int16_t &v : item.anValue)
        v = in.i16();
}
// Rectangle only: these items take 16 bytes where those of parseCtrl take 20.
void parseCtrlRect(ByteReader &in, FIELD_CTRL &item) { readRect(in, item.rc); }
void parseCtrl(ByteReader &in, FIELD_CTRL &item) {
    readRect(in, item.rc);
    item.nValue = in.i32();
}

enum class FieldRead { ok, leadMissing, noNode, readFailed, noCellMemory };

// Reads one field record into a new node at the end of the ring.
FieldRead readField(ByteReader &in, CTmpl &t, const char *version) {
    // Checked before the node is created, so a file that ends between two records adds no empty
    // field.
    if (!ReadTmplData(in, kFieldLeadSize))
        return FieldRead::leadMissing;
    RECT rcField;
    readRect(in, rcField);
    uint16_t wFlags = in.u16();
    CField *f = create_fld(&t.pFields);
    if (!f)
        return FieldRead::noNode;
    // Raised as soon as the node is in the ring, so the count stays right when the rest of this
    // record fails.
    ++t.nFieldCount;
    f->rcField = rcField;
    f->wFlags = wFlags;

    FIELD_ATTR &a = f->attr;
    if (!ReadTmplData(in, kAttrSize))
        return FieldRead::readFailed;
    readAttr(in, a);
    // Kinds 3 and 4 carry no cell flag in memory, whatever the file says. For kind 4, nCells
    // becomes 1, the number TmplCellRectCount assumes for that kind.
    if (a.nKind == 3) {
        a.bCellFlag = 0;
    } else if (a.nKind == 4) {
        a.bCellFlag = 0;
        a.nCells = 1;
    }
    if (!ReadCountedString(in, a.pszText1))
        return FieldRead::readFailed;
    if (!ReadTmplData(in, 2 + 4))
        return FieldRead::readFailed;
    in.bytes(a.abValue9, sizeof a.abValue9);
    a.lValue10 = in.i32();
    // The four bytes are read in every version to keep the position right; only the value is
    // dropped. parseTmpl lets only known versions through, so this applies to "3.00" alone.
    if (std::strcmp(version, "3.00") <= 0) // files up to "3.00" left this slot undefined
        a.lValue10 = 0;
    // These values sit in the middle of the record, so reading them from an older file would shift
    // everything after them.
    if (versionAtLeast(version, "4.03")) {
        if (!ReadTmplData(in, 1))
            return FieldRead::readFailed;
        a.bValue11 = in.u8();
        if (!ReadCountedString(in, a.pszText2) || !ReadCountedString(in, a.pszText3))
            return FieldRead::readFailed;
    }
    // The record does not state this number; it follows from wFlags, nKind and nCells, which must
    // be set by now. With both flags, nCells 5 and a kind other than 4, that is 6 rectangles or 96
    // bytes.
    int cells = TmplCellRectCount(*f);
    if (cells > 0) {
        if (!ReadTmplData(in, size_t(cells) * kRectSize))
            return FieldRead::readFailed;
        for (int i = 0; i < cells; ++i) {
            OutLine *cell = create_outline(&f->pCells);
            if (!cell)
                return FieldRead::noCellMemory;
            readRect(in, cell->rc);
        }
    }
    if (!ReadTmplData(in, kRectSize))
        return FieldRead::readFailed;
    readRect(in, f->rcFrame);
    int32_t ignored = 0;
    if (versionAtLeast(version, "4.01") &&
        !ReadItemList(in, &f->pCtrlRects, ignored, kRectSize, create_field_ctrl, parseCtrlRect))
        return FieldRead::readFailed;
    if (versionAtLeast(version, "4.03") &&
        !ReadItemList(in, &f->pCtrls, ignored, kCtrlItemSize, create_field_ctrl, parseCtrl))
        return FieldRead::readFailed;
    return FieldRead::ok;
}

// The sections after the fields. False on any failure.
bool readSections(ByteReader &in, CTmpl &t, const char *version) {
    // A "3.00" file has only the control list read at the end. "4.00" and "4.01" put the line
    // lists before it, and from "4.02" on the timing marks stand between the two.
    if (versionAtLeast(version, "4.00")) {
        if (!ReadItemList(in, &t.pHLines, t.nHLines, kLineItemSize, create_h_line, parseHLine) ||
            !ReadItemList(in, &t.pVLines, t.nVLines, kLineItemSize, create_v_line, parseVLine))
            return false;
    }
    if (versionAtLeast(version, "4.02")) {
        if (!ReadItemList(in, &t.pTmgRects, t.nTmgRects, kTmgItemSize, create_tmg_rect, parseTmgRect))
            return false;
        // The value follows only a non-empty list, just as writeSections stores it, and replaces
        // the one from the header. Reading it after an empty list would eat the count of the
        // control list.
        if (t.nTmgRects > 0) {
            if (!ReadTmplData(in, 4))
                return false;
            t.nTmgValue = in.i32();
        }
    }
    int32_t ignored = 0;
    return ReadItemList(in, &t.pCtrls, ignored, kCtrlItemSize, create_field_ctrl, parseCtrl);
}

// Loads the whole file: 0, or the error code after its messages. A
// file too large to be a template counts as unreadable.
int16_t loadFile(const std::string &path, std::vector<uint8_t> &bytes) {
    // Non-blocking: a FIFO of that name must not hang the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    bool regular = false;
    if (fd >= 0) {
        struct stat st;
        regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        ::close(fd);
    }
    // Missing files, folders and devices end here with one message. A regular file that is too
    // large or cannot be read in full gets two messages and TMPL_ERR_READ below.
    if (!regular) {
        showWithPath(kMsgCannotOpen, path);
        return TMPL_ERR_OPEN;
    }
    if (!platform::ReadWholeFile(path, bytes, TMPL_MAX_FILE_SIZE)) {
        show(kMsgReadData);
        showWithPath(kMsgHeaderReadError, path);
        return TMPL_ERR_READ;
    }
    return 0;
}

void copyVersion(char (&out)[TMPL_VERSION_PROBE + 1], const char *version) {
    // Filling the whole array first guarantees the terminator, since at most 10 characters are
    // copied into 11. A null version stays blank, and parseTmpl refuses it.
    std::memset(out, 0, sizeof out);
    if (version)
        std::strncpy(out, version, TMPL_VERSION_PROBE);
}

int16_t parseTmpl(CTmpl &t, const std::vector<uint8_t> &bytes, const std::string &path, const char *version) {
    // Cleared before any check, so a refused version also leaves the template empty, whereas a
    // file that loadFile rejects leaves it untouched.
    ClearTmpl(t);
    if (!knownVersion(version)) {
        showWithPath(kMsgHeaderReadError, path);
        return TMPL_ERR_READ;
    }
    ByteReader in(bytes);
    if (!ReadTmplData(in, TMPL_HEADER_SIZE)) {
        showWithPath(kMsgHeaderReadError, path);
        return TMPL_ERR_READ;
    }
    readHeader(in, t);
    // The header's counts only limit the loops below. The members restart at zero and grow with
    // each node made, so after an early return they do not claim more than the rings hold.
    const int fieldCount = t.nFieldCount;
    const int refCount = t.nRefRects;
    t.nFieldCount = 0;
    t.nRefRects = 0;
    if (fieldCount <= 0)
        return TMPL_ERR_NO_FIELDS;

    if (refCount > 0) {
        if (!ReadTmplData(in, size_t(refCount) * kRectSize)) {
            show(kMsgRefReadError);
            return TMPL_ERR_READ;
        }
        for (int i = 0; i < refCount; ++i) {
            OutLine *rc = create_outline(&t.pRefRects);
            if (!rc) {
                show(kMsgRefMemory);
                free_outline(&t.pRefRects);
                t.nRefRects = 0;
                return TMPL_ERR_REF_MEMORY;
            }
            readRect(in, rc->rc);
            ++t.nRefRects;
        }
    }

    for (int i = 0; i < fieldCount; ++i) {
        switch (readField(in, t, version)) {
        case FieldRead::ok:
            break;
        case FieldRead::leadMissing:
            // ReadTmplData has already shown its message; no second one is added here.
            return TMPL_ERR_READ;
        case FieldRead::noNode:
            return TMPL_ERR_CREATE_FLD;
        case FieldRead::noCellMemory:
            // Unlike the other failures, this one drops the fields read so far, and the count goes
            // back to zero with them.
            free_all_fld(&t.pFields);
            t.nFieldCount = 0;
            show(kMsgReadError);
            return TMPL_ERR_READ;
        case FieldRead::readFailed:
            show(kMsgReadError);
            return TMPL_ERR_READ;
        }
    }
    if (!readSections(in, t, version)) {
        show(kMsgReadError);
        return TMPL_ERR_READ;
    }
    std::memset(t.szVersion, 0, sizeof t.szVersion);
    std::memcpy(t.szVersion, kTmplVersion, sizeof kTmplVersion);
    return TMPL_OK;
}

// ---- writing ----

void writeRect(ByteWriter &out, const RECT &rc) {
    out.i32(rc.left);
    out.i32(rc.top);
    out.i32(rc.right);
    out.i32(rc.bottom);
}

void writeHeader(ByteWriter &out, const CTmpl &t, int16_t fieldCount, int16_t refCount) {
    // The current version whatever szVersion holds, because the records that follow have that
    // layout.
    out.fixedString(kTmplVersion, TMPL_VERSION_SIZE);
    out.i16(t.nDpi);
    out.bytes(t.abOpaque, sizeof t.abOpaque);
    out.i16(fieldCount);
    out.nullPointer();
    writeRect(out, t.rcFields);
    out.i16(refCount);
    out.nullPointer();
    writeRect(out, t.rcRefRects);
    // Counted from the rings, not taken from the stored members. readHeader ignores these three
    // numbers; the counts in front of the lists themselves decide.
    out.i32(count_h_lines(t.pHLines));
    out.nullPointer();
    out.i32(count_v_lines(t.pVLines));
    out.nullPointer();
    out.i32(count_tmg_rects(t.pTmgRects));
    out.nullPointer();
    out.i32(t.nTmgValue);
    out.nullPointer();
    out.u16(0);
}

void writeAttr(ByteWriter &out, const FIELD_ATTR &a) {
    out.i16(a.nFieldNo);
    out.i16(a.nValue1);
    out.i32(a.nKind);
    out.i16(a.nValue2);
    out.i16(a.nValue3);
    out.i16(a.nCells);
    out.u8(a.bCellFlag);
    out.i16(a.nValue4);
    out.i16(a.nValue5);
    out.i32(a.lValue6);
    out.i16(a.nValue7);
    out.bytes(a.abBlock, sizeof a.abBlock);
    out.bytes(a.szSample, sizeof a.szSample);
    out.u8(a.bValue8);
}

// Walks any of the item rings.
template <typename Item, typename Visit> void forEachItem(Item *head, Visit visit) {
    // The head is a marker without data, so the walk starts at the node behind it and a ring of
    // just the head gives nothing. A null head counts as empty too.
    if (!head)
        return;
    for (Item *p = head->pNext; p && p != head; p = p->pNext)
        visit(*p);
}

template <typename Item, typename Emit> void WriteItemList(ByteWriter &out, Item *head, Emit writeItem) {
    // Two passes, because the count stands before the items. An empty list still writes its zero,
    // which ReadItemList expects.
    int32_t n = 0;
    forEachItem(head, [&](Item &) { ++n; });
    out.i32(n);
    forEachItem(head, [&](Item &item) { writeItem(out, item); });
}

void emitLine(ByteWriter &out, const int16_t (&values)[5]) {
    for (int16_t v : values)
        out.i16(v);
}
void emitCtrlRect(ByteWriter &out, const FIELD_CTRL &item) { writeRect(out, item.rc); }
void emitCtrl(ByteWriter &out, const FIELD_CTRL &item) {
    writeRect(out, item.rc);
    out.i32(item.nValue);
}

void writeField(ByteWriter &out, CField &f) {
    FIELD_ATTR &a = f.attr;
    // This changes the template in memory as well as the file, so the field cannot be const.
    if (a.nKind == 3 || a.nKind == 4) {
        a.abBlock[0] = 0;
        a.abBlock[1] = 0;
    }
    writeRect(out, f.rcField);
    out.u16(f.wFlags);
    writeAttr(out, a);
    WriteCountedString(out, a.pszText1);
    out.bytes(a.abValue9, sizeof a.abValue9);
    out.i32(a.lValue10);
    out.u8(a.bValue11);
    WriteCountedString(out, a.pszText2);
    WriteCountedString(out, a.pszText3);
    // Exactly the rectangles a reader will take: the ring's nodes in order,
    // completed with empty rectangles when the ring is shorter than the
    // field's cell count says. Anything else would shift every later byte.
    int cells = TmplCellRectCount(f);
    // Null when no node follows the head. With 3 cells due and 2 in the ring, the loop writes two
    // rectangles, then cell turns null and the third comes out as zeros; with 4 in the ring, the
    // fourth is left out.
    OutLine *cell = f.pCells && f.pCells->pNext != f.pCells ? f.pCells->pNext : nullptr;
    for (int i = 0; i < cells; ++i) {
        writeRect(out, cell ? cell->rc : RECT{});
        if (cell)
            cell = cell->pNext != f.pCells ? cell->pNext : nullptr;
    }
    writeRect(out, f.rcFrame);
    WriteItemList(out, f.pCtrlRects, emitCtrlRect);
    WriteItemList(out, f.pCtrls, emitCtrl);
}

void writeSections(ByteWriter &out, const CTmpl &t) {
    WriteItemList(out, t.pHLines, [](ByteWriter &o, const H_LINE &item) { emitLine(o, item.anValue); });
    WriteItemList(out, t.pVLines, [](ByteWriter &o, const V_LINE &item) { emitLine(o, item.anValue); });
    WriteItemList(out, t.pTmgRects, [](ByteWriter &o, const TMG_RECT &item) {
        writeRect(o, item.rc);
        for (int16_t v : item.anValue)
            o.i16(v);
    });
    if (count_tmg_rects(t.pTmgRects) > 0)
        out.i32(t.nTmgValue);
    WriteItemList(out, t.pCtrls, emitCtrl);
}

} // namespace

int TmplCellRectCount(const CField &field) {
    // Reader and writer both take the number from here, so they agree on a record's length. A
    // negative nCells counts as 0, and for kind 4 nCells is not looked at.
    int n = 0;
    if (field.wFlags & FLD_DIGIT_BOXES)
        n += field.attr.nKind == 4 ? 1 : std::max<int>(field.attr.nCells, 0);
    if (field.wFlags & FLD_EXTRA_RECT)
        n += 1;
    return n;
}

bool WriteTmplData(platform::AtomicFile &file, const ByteWriter &bytes) {
    if (file.write(bytes.data()))
        return true;
    show(kMsgWriteData);
    return false;
}

bool ReadTmplData(ByteReader &in, size_t n) {
    if (in.has(n))
        return true;
    in.fail();
    show(kMsgReadData);
    return false;
}

void WriteCountedString(ByteWriter &out, const char *text) {
    size_t len = text ? std::strlen(text) : 0;
    // Beyond 32767 the cast below would turn negative: a length of 40000 would become -25536 and
    // be read back as no text. The length stored is that of the shortened text.
    if (len > size_t(kMaxCountedString))
        len = platform::SjisFitBytes(std::string_view(text, len), kMaxCountedString);
    out.i16(int16_t(len));
    if (len)
        out.bytes(text, len);
}

bool ReadCountedString(ByteReader &in, char *&text) {
    text = nullptr;
    if (!ReadTmplData(in, 2))
        return false;
    int16_t len = in.i16();
    if (len <= 0)
        return true;
    if (!ReadTmplData(in, size_t(len)))
        return false;
    // One byte more than the text, and only the first len are filled, so the last zero ends the
    // string.
    unsigned char *buf = CallocDataCheck(len + 1, 1);
    if (!buf)
        return false;
    in.bytes(buf, size_t(len));
    text = reinterpret_cast<char *>(buf);
    return true;
}

int16_t WriteTmplFile(CTmpl &tmpl, const std::string &path) {
    const int fields = count_fields(tmpl.pFields);
    if (fields == 0)
        return TMPL_OK;
    const int16_t refCount = clampToInt16(count_outline(tmpl.pRefRects));

    platform::AtomicFile file;
    if (!file.open(path)) {
        showWithPath(kMsgCannotCreate, path);
        return TMPL_ERR_CREATE;
    }
    ByteWriter header;
    writeHeader(header, tmpl, clampToInt16(fields), refCount);
    // A failure here shows one message; the later pieces go through failLater, which adds a
    // second.
    if (!WriteTmplData(file, header))
        return TMPL_ERR_WRITE;

    // The rest in pieces of about a field each, so a large template is not
    // held twice in memory.
    auto failLater = [] {
        show(kMsgWriteError);
        return TMPL_ERR_WRITE;
    };
    ByteWriter refs;
    int written = 0;
    for (OutLine *rc : OutlineRange(tmpl.pRefRects)) {
        // Stops at the number the header promises, since one rectangle more would be read as the
        // start of the first field.
        if (written++ == refCount)
            break;
        writeRect(refs, rc->rc);
    }
    if (!WriteTmplData(file, refs))
        return failLater();
    written = 0;
    // The same limit clampToInt16 applied to the header's count, so the two agree even for more
    // than 32767 fields.
    for (CField *f = tmpl.pFields->pNext; f != tmpl.pFields && written < 32767; f = f->pNext, ++written) {
        ByteWriter record;
        writeField(record, *f);
        if (!WriteTmplData(file, record))
            return failLater();
    }
    ByteWriter sections;
    writeSections(sections, tmpl);
    if (!WriteTmplData(file, sections))
        return failLater();
    // Until this call the old file is still in place. The error returns above skip it, and the
    // destructor of file then removes the temporary file.
    if (!file.commit()) {
        show(kMsgWriteData);
        return failLater();
    }
    return TMPL_OK;
}

int16_t ReadTmplFile(CTmpl &tmpl, const std::string &path, const char *version) {
    char ver[TMPL_VERSION_PROBE + 1];
    copyVersion(ver, version);
    std::vector<uint8_t> bytes;
    if (int16_t failure = loadFile(path, bytes))
        return failure;
    return parseTmpl(tmpl, bytes, path, ver);
}

int16_t OpenTmplFile(CTmpl &tmpl, const std::string &path) {
    std::vector<uint8_t> bytes;
    if (int16_t failure = loadFile(path, bytes))
        return failure;
    ByteReader in(bytes);
    // Only a look at the version: parseTmpl starts its own reader at the first byte and reads the
    // header whole.
    if (!ReadTmplData(in, TMPL_VERSION_PROBE)) {
        showWithPath(kMsgHeaderReadError, path);
        return TMPL_ERR_READ;
    }
    char ver[TMPL_VERSION_PROBE + 1] = {};
    in.bytes(ver, TMPL_VERSION_PROBE);
    return parseTmpl(tmpl, bytes, path, ver);
}

int16_t ReadTmplFileWithDpi(CTmpl &tmpl, const std::string &path, int16_t &dpi) {
    int16_t result = OpenTmplFile(tmpl, path);
    // On failure dpi keeps the value the caller gave it.
    if (result == TMPL_OK)
        dpi = tmpl.nDpi;
    return result;
}
