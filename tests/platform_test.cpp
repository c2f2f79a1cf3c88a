/*
 * Checks the Windows-like layer under the program: byte streams, Shift_JIS text, file writing,
 * message and file dialogs, message delivery, outline rings and memory blocks. The tests build
 * their own state and do not depend on each other's order. Scoped helpers such as
 * MessageBoxRecorder, FileDialogRecorder and FailWritesAfter take the place of the user or the
 * disk while they live, so the block a helper stands in decides which calls it affects. Posted
 * messages wait until a test calls DeliverPostedMessages.
 */
#include "platform/atomic_file.h"
#include "platform/byte_io.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/message_target.h"
#include "platform/sjis.h"
#include "platform/temp_files.h"
#include "platform/widget_presenters.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QString>

#include <set>

using namespace platform;

TEST(ByteIo, ReaderFailsOnceAndStaysFailedWithZeros) {
    const uint8_t data[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF};
    // Values are read lowest byte first: 34 12 gives 0x1234, and 78 56 34 12 gives 0x12345678. Six
    // of the seven bytes are then used up.
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0x12345678u);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.u32(), 0u); // only one byte left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.u8(), 0);  // still failed, even though a byte is there
    // Even a request for no bytes is refused after a failure. A caller can thus read a whole
    // record and test ok() once at the end.
    EXPECT_FALSE(r.has(0));
}

TEST(ByteIo, WriterRoundTripsThroughReader) {
    ByteWriter w;
    w.i32(-2);
    w.i16(-300);
    // The stream carries no type marks, so the reads below must repeat the order and widths of the
    // writes. A null pointer takes four zero bytes and is read back as a u32; remaining() being 0
    // at the end shows that both sides agree.
    w.nullPointer();
    w.fixedString("abcdef", 4);
    w.f64(1.25);
    ByteReader r(w.data());
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.i16(), -300);
    EXPECT_EQ(r.u32(), 0u);
    char s[4];
    r.fixedString(s, 4);
    EXPECT_STREQ(s, "abc");
    double d = 0;
    r.f64(d);
    EXPECT_EQ(d, 1.25);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteIo, FixedStringForcesTerminator) {
    // Four characters fill the field with no terminator. The reader gives up the last one, "d", to
    // end the string inside the four-byte buffer.
    const char raw[] = {'a', 'b', 'c', 'd'};
    ByteReader r(raw, 4);
    char s[4];
    r.fixedString(s, 4);
    EXPECT_STREQ(s, "abc");
}

TEST(Sjis, LeadBytesAndWalking) {
    // The values lie on both sides of each limit: 81 to 9F and E0 to FC begin a two-byte
    // character, while A0 to DF, the half-width katakana among them, stand alone.
    struct Case { unsigned char c; bool lead; };
    for (Case k : {Case{0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false}, {0xDF, false}, {0xE0, true},
                   {0xFC, true}, {0xFD, false}, {0x5C, false}})
        EXPECT_EQ(IsSjisLead(k.c), k.lead) << int(k.c);
    // "ｱ" (half-width, 1 byte), "あ" (2 bytes), "\x5C" where 0x5C is a trail byte of "ソ".
    std::string text = "\xB1\x82\xA0\x83\x5C" "a";
    // The bytes divide into B1, 82 A0, 83 5C and "a", so characters start at 0, 1, 3 and 5. Four
    // bytes would end inside the third character, hence a fit of 3, and offset 4 is no start.
    EXPECT_EQ(SjisCharCount(text), 4u);
    EXPECT_EQ(SjisFitBytes(text, 4), 3u); // never cuts "ソ"
    EXPECT_FALSE(SjisIsCharStart(text, 4));
    EXPECT_EQ(SjisCodeAt(text, 3), 0x835Cu);
    // A lone lead byte at the end is one character.
    EXPECT_EQ(SjisCharCount(std::string("a\x82")), 2u);
}

TEST(Sjis, ConvertsBothWaysWithYenForFieldText) {
    std::string sjis = Sjis("合計\\1,000");
    // Two kanji take 4 bytes, the backslash 1 and "1,000" 5, which makes 10.
    EXPECT_EQ(sjis.size(), 10u);
    EXPECT_EQ(SjisToQString(sjis), QStringLiteral("合計\\1,000"));
    // Byte 5C serves as both backslash and yen sign. The second argument chooses the yen reading,
    // and in the other direction it turns a yen sign back into 5C.
    EXPECT_EQ(SjisToQString(sjis, true), QStringLiteral("合計¥1,000"));
    EXPECT_EQ(QStringToSjis(QStringLiteral("¥5"), true), std::optional<std::string>("\\5"));
    // 0x5C as a trail byte is part of its character, never a yen sign.
    EXPECT_EQ(SjisToQString("\x83\x5C", true), QStringLiteral("ソ"));
}

// Text that cannot be converted gives no value at all, not a string with substitutes, so a caller
// can tell the loss. Circled digits and half-width katakana do have a form.
TEST(Sjis, RefusesTextWithoutCp932Form) {
    EXPECT_FALSE(QStringToSjis(QStringLiteral("漢字😀")).has_value());
    EXPECT_FALSE(QStringToSjis(QStringLiteral("한")).has_value());
    EXPECT_TRUE(QStringToSjis(QStringLiteral("①ｶﾅ")).has_value());
}

TEST(AtomicFile, FailedWriteKeepsOldFileAndLeavesNoTemporary) {
    testsupport::TempDir dir;
    std::string path = dir.file("data.bin");
    ASSERT_TRUE(WriteFileAtomic(path, std::vector<uint8_t>{1, 2, 3}));
    {
        // The block ends the forced failure, so that the last write in this test can succeed on
        // the same path.
        testsupport::FailWritesAfter fail(2);
        EXPECT_FALSE(WriteFileAtomic(path, std::vector<uint8_t>(100, 9)));
    }
    EXPECT_EQ(testsupport::ReadBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    QDir d(QString::fromStdString(dir.path()));
    // Hidden files are listed too, so a temporary file with a dot name would also be counted. The
    // single entry is data.bin itself.
    EXPECT_EQ(d.entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_TRUE(WriteFileAtomic(path, std::vector<uint8_t>{7}));
    EXPECT_EQ(testsupport::ReadBytes(path), (std::vector<uint8_t>{7}));
}

TEST(AtomicFile, UnwritableFolderFailsWithoutTouchingTarget) {
    EXPECT_FALSE(WriteFileAtomic("/nonexistent-folder/x.bin", std::vector<uint8_t>{1}));
}

TEST(TempFiles, UniqueNamesWithPrefixAndProbeKeepsUserFile) {
    testsupport::TempDir dir;
    std::string a = CreateTempFile(dir.path(), "vlf");
    std::string b = CreateTempFile(dir.path(), "vlf");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(FileNameOf(a).substr(0, 3), "vlf");
    // The file is there before the folder is probed for writing, and its content 42 must survive
    // the probe.
    testsupport::WriteBytes(dir.file("__vlf__.tmp"), {42});
    EXPECT_TRUE(CanWriteInFolder(dir.path()));
    EXPECT_EQ(testsupport::ReadBytes(dir.file("__vlf__.tmp")), std::vector<uint8_t>{42});
}

TEST(MessageBox, RecorderAnswersFromScriptThenDefaults) {
    testsupport::MessageBoxRecorder rec;
    // One answer is scripted and the first box uses it up. After that the default button decides:
    // MB_DEFBUTTON2 makes it No in the second box, and the third falls to its first button, OK.
    rec.answer(IDNO);
    EXPECT_EQ(AfxMessageBox(QStringLiteral("保存しますか？"), MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(AfxMessageBox(QStringLiteral("続けますか？"), MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(AfxMessageBox(QStringLiteral("x"), MB_OKCANCEL), IDOK);
    ASSERT_EQ(rec.shown().size(), 3u);
    EXPECT_EQ(rec.shown()[0].text, QStringLiteral("保存しますか？"));
}

TEST(MessageBox, DeferredBoxesAppearAfterRelease) {
    testsupport::MessageBoxRecorder rec;
    {
        // The box is held back while this object lives and shown by its destructor, so the
        // recorder stays empty inside the block.
        DeferMessageBoxes defer;
        AfxMessageBox(QStringLiteral("後で"));
        EXPECT_TRUE(rec.shown().empty());
    }
    ASSERT_EQ(rec.shown().size(), 1u);
    EXPECT_EQ(rec.last(), QStringLiteral("後で"));
}

TEST(FileDialog, ScriptedAnswersAndTheRequestAsShown) {
    EXPECT_EQ(GetOpenFileName(FileDialogRequest{}), std::nullopt); // nobody to ask: cancelled
    testsupport::FileDialogRecorder dialogs;
    dialogs.answer(QStringLiteral("/forms/a.vld"));
    FileDialogRequest save;
    save.caption = QStringLiteral("名前を付けて保存");
    save.defaultSuffix = QStringLiteral("vld");
    EXPECT_EQ(GetSaveFileName(save), std::optional<QString>(QStringLiteral("/forms/a.vld")));
    FileDialogRequest open;
    open.save = true; // the open call says what it is, whatever the caller filled in
    EXPECT_EQ(GetOpenFileName(open), std::nullopt); // the script has run out
    ASSERT_EQ(dialogs.shown().size(), 2u);
    // The caller never set save on this request; the save call filled it in, just as the open call
    // clears it.
    EXPECT_TRUE(dialogs.shown()[0].save);
    EXPECT_EQ(dialogs.shown()[0].caption, save.caption);
    EXPECT_EQ(dialogs.shown()[0].defaultSuffix, QStringLiteral("vld"));
    EXPECT_FALSE(dialogs.shown()[1].save);
}

TEST(FileDialog, TypeListShowsTheEntriesAsWrittenAndMatchesAnyCase) {
    const QStringList filters = AnyCaseNameFilters(QStringLiteral("ルミナリスﾌｧｲﾙ(*.vld);;TIFF(非圧縮) (*.tif *.tiff)"));
    ASSERT_EQ(filters.size(), 2);
    QFileDialog dlg;
    FileDialogRequest req;
    req.save = true;
    req.filter = QStringLiteral("ルミナリスﾌｧｲﾙ(*.vld);;TIFF(非圧縮) (*.tif *.tiff)");
    req.startFolder = QStringLiteral("/nonexistent-luminaris/Data"); // gone: its nearest parent
    ConfigureFileDialog(dlg, req);
    auto *types = dlg.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->itemText(0), QStringLiteral("ルミナリスﾌｧｲﾙ(*.vld)"));
    EXPECT_EQ(types->itemText(1), QStringLiteral("TIFF(非圧縮) (*.tif *.tiff)"));
    // Neither the folder nor the one above it exists, so the search for a start folder climbs up
    // to the root.
    EXPECT_EQ(QDir(dlg.directory()).absolutePath(), QDir::rootPath());
    auto *name = dlg.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QString());
    // The patterns the dialog filters by.
    const struct {
        int entry;
        const char *file;
        bool listed;
    } cases[] = {{0, "form.vld", true}, {0, "FORM.VLD", true}, {0, "Form.Vld", true}, {0, "form.vlt", false},
                 {1, "SCAN.TIF", true}, {1, "scan.Tiff", true}, {1, "scan.bmp", false}};
    for (const auto &c : cases) {
        // Takes what stands between the last opening bracket and the closing one. The last is
        // needed because the label "TIFF(非圧縮)" has brackets of its own.
        const QString group = filters[c.entry].mid(filters[c.entry].lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
        bool listed = false;
        // The expressions are built without a case option, so FORM.VLD can match only because the
        // pattern itself allows both cases.
        for (const QString &pattern : group.split(QLatin1Char(' ')))
            listed = listed || QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                                   .match(QString::fromUtf8(c.file))
                                   .hasMatch();
        EXPECT_EQ(listed, c.listed) << c.file;
    }
}

namespace {
// Notes the order of arrival and answers with twice w, so the 42 returned for 21 proves that the
// result comes from this handler.
struct Recorder : MessageTarget {
    std::vector<UINT> got;
    LRESULT OnMessage(UINT msg, WPARAM w, LPARAM) override {
        got.push_back(msg);
        return LRESULT(w * 2);
    }
};
} // namespace

TEST(Messages, SendIsImmediatePostIsQueuedInOrderAndDroppedForGoneTargets) {
    Recorder r;
    EXPECT_EQ(SendMessage(&r, WM_USER + 10, 21), 42);
    EXPECT_TRUE(PostMessage(&r, WM_USER + 11));
    EXPECT_TRUE(PostMessage(&r, WM_USER + 12));
    // Sent while two posted messages are waiting, so it overtakes them and stands second in the
    // list.
    EXPECT_EQ(SendMessage(&r, WM_USER + 13), 0);
    EXPECT_EQ(r.got, (std::vector<UINT>{WM_USER + 10, WM_USER + 13}));
    // The target is destroyed with its message still queued. Delivery must drop that message and
    // not call into the freed object.
    auto gone = std::make_unique<Recorder>();
    PostMessage(gone.get(), WM_USER + 14);
    gone.reset();
    DeliverPostedMessages();
    EXPECT_EQ(r.got, (std::vector<UINT>{WM_USER + 10, WM_USER + 13, WM_USER + 11, WM_USER + 12}));
    EXPECT_EQ(SendMessage(nullptr, WM_USER + 10), 0);
}

#include "platform/messages.h"

TEST(Messages, TableIsContiguousFrom0x40ATo0x475WithUniqueNames) {
    std::set<std::string_view> names;
    for (size_t i = 0; i < kMessageNames.size(); ++i) {
        // WM_USER is 0x400, so the first id is 0x40A. With 108 entries the last is 0x40A + 107,
        // which is 0x475.
        EXPECT_EQ(kMessageNames[i].id, WM_USER + 10 + i) << kMessageNames[i].name;
        EXPECT_TRUE(kMessageNames[i].name.starts_with("UM_"));
        names.insert(kMessageNames[i].name);
    }
    EXPECT_EQ(names.size(), 108u);
    EXPECT_EQ(UM_SHOWSCROLLBARS, 0x40Au);
    EXPECT_EQ(UM_GETTEMPLATE, 0x410u);
    EXPECT_EQ(UM_GETTRACKROOM, 0x475u);
    EXPECT_EQ(MessageNameOf(0x410), "UM_GETTEMPLATE");
    EXPECT_EQ(MessageNameOf(0x476), "");
}

#include "platform/outline.h"

TEST(OutLine, RingAppendSortAndFree) {
    OutLine *head = nullptr;
    EXPECT_EQ(count_outline(head), 0);
    for (int left : {30, 10, 20, 10}) {
        OutLine *n = create_outline(&head);
        ASSERT_NE(n, nullptr);
        EXPECT_NE(n->nMark, 0);
        // The top is 100 minus the left, so the two sort orders run against each other: the node
        // with left 30 has top 70, last by x and first by y.
        n->rc = RECT{left, 100 - left, left + 5, 110};
    }
    head->pPrev->nMark = 7; // the second node with left 10
    sort_outline_by_x(head);
    std::vector<int> lefts;
    for (OutLine *p : OutlineRange(head))
        lefts.push_back(p->rc.left);
    EXPECT_EQ(lefts, (std::vector<int>{10, 10, 20, 30}));
    // head is an anchor that is not counted: the list begins at head->pNext and ends at
    // head->pPrev. The marked node was added after the other one with left 10, so it must come
    // second.
    EXPECT_EQ(head->pNext->pNext->nMark, 7); // equal keys keep their order
    sort_outline_by_y(head);
    EXPECT_EQ(head->pNext->rc.top, 70);
    OutLine *second = head->pNext->pNext;
    free_outline_single(second);
    EXPECT_EQ(count_outline(head), 3);
    // Freeing a node from the middle must join its neighbours, so that the ring still closes at
    // head.
    EXPECT_EQ(head->pPrev->pNext, head);
    free_outline(&head);
}

#include "platform/global_memory.h"

TEST(GlobalMemory, ZeroedBlocksGrowKeepingContentsAndRespectTheCap) {
    HGLOBAL h = GlobalAlloc(GHND, 44);
    ASSERT_NE(h, nullptr);
    auto *p = static_cast<uint8_t *>(GlobalLock(h));
    EXPECT_EQ(p[43], 0);
    p[0] = 9;
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 4000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    // The handle stays the same, but the bytes may have moved while growing, so the block is
    // locked again for a new pointer.
    p = static_cast<uint8_t *>(GlobalLock(h));
    EXPECT_EQ(p[0], 9);
    EXPECT_EQ(p[3999], 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalSize(h), 4000u);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalAlloc(GHND, platform::GlobalAllocCap() + 1), nullptr);
}

TEST(FileDialogs, ASaveDialogAsksBeforeReplacingUnlessTheCallerAsks) {
    for (bool prompt : {true, false}) {
        SCOPED_TRACE(prompt);
        FileDialogRequest req;
        req.save = true;
        req.overwritePrompt = prompt;
        QFileDialog dlg;
        ConfigureFileDialog(dlg, req);
        EXPECT_EQ(dlg.acceptMode(), QFileDialog::AcceptSave);
        // The Qt option is worded as a negative, so prompt and option must always be opposite.
        EXPECT_EQ(dlg.testOption(QFileDialog::DontConfirmOverwrite), !prompt);
        EXPECT_TRUE(dlg.testOption(QFileDialog::DontUseNativeDialog));
    }
}
