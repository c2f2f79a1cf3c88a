// The CSV/text import reader: fields, records, quotes, Shift-JIS pairs and
// the block boundaries.
#include "model/import_file/import_file.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Holds what one ReadField call gave back: the text and the code telling how the field ended.
// ReadAll gathers these until the reader reports the end of the file or an error, and the tests
// compare whole lists, so a wrong text, a wrong ending and an extra or missing field all fail.
struct Field {
    std::string value;
    int result;
    bool operator==(const Field &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Field
// to be used in failure messages.
void PrintTo(const Field &f, std::ostream *os) { *os << "{\"" << f.value << "\", " << f.result << "}"; }

// Every field of a file up to the end of the file.
std::vector<Field> ReadAll(const std::string &bytes, char delimiter, bool quoted) {
    testsupport::TempDir dir;
    const std::string path = dir.file("in.csv");
    testsupport::WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    CImportFile file;
    // EXPECT, because ASSERT needs a function returning void. After a failed open the first
    // ReadField gives FIELD_ERROR, so the loop still ends.
    EXPECT_TRUE(file.Open(path, CImportFile::modeRead | CImportFile::typeBinary));
    std::vector<Field> fields;
    // The bound stops the test if the reader never reports an end.
    for (int guard = 0; guard < 1000000; ++guard) {
        Field f;
        f.result = file.ReadField(f.value, delimiter, quoted);
        // Stored before the end check, so the last field counts too: "a," gives {"a", D} and then
        // {"", E}.
        fields.push_back(f);
        if (f.result == CImportFile::FIELD_END_FILE || f.result == CImportFile::FIELD_ERROR)
            break;
    }
    return fields;
}

constexpr int D = CImportFile::FIELD_DELIMITER;
constexpr int R = CImportFile::FIELD_END_RECORD;
constexpr int E = CImportFile::FIELD_END_FILE;

struct Case {
    const char *name;
    std::string bytes;
    char delimiter;
    bool quoted;
    std::vector<Field> expected;
};

} // namespace

TEST(ImportFile, FieldsRecordsAndQuotes) {
    // 0x83 is a Shift-JIS lead byte, so the byte after it belongs to the same character whatever
    // its value. In lead + "|x|y" the first bar is a trail byte and the second one ends the field.
    const std::string lead = "\x83";
    // The row with a zero byte passes its length, 5, since a string built from the bare literal
    // would stop after "a". A line end closing the file is followed by one more empty field.
    const std::vector<Case> cases = {
        {"comma separated with CR LF", "a,b,c\r\nd", ',', true, {{"a", D}, {"b", D}, {"c", R}, {"d", E}}},
        {"quoted delimiter", "\"x,y\",z", ',', true, {{"x,y", D}, {"z", E}}},
        {"quotes off", "\"x,y\",z", ',', false, {{"\"x", D}, {"y\"", D}, {"z", E}}},
        {"doubled quote", "\"say \"\"hi\"\"\"", ',', true, {{"say \"hi\"", E}}},
        {"text after closing quote", "\"ab\"cd,e", ',', true, {{"abcd", D}, {"e", E}}},
        {"quote inside unquoted field", "ab\"cd\"", ',', true, {{"ab\"cd\"", E}}},
        {"quoted CR LF", "\"l1\r\nl2\",x", ',', true, {{"l1\r\nl2", D}, {"x", E}}},
        {"closing quote then record end", "\"a\"\r\nb", ',', true, {{"a", R}, {"b", E}}},
        {"empty quoted field", "\"\",x", ',', true, {{"", D}, {"x", E}}},
        {"LF line ends", "a,b\nc,d\n", ',', true, {{"a", D}, {"b", R}, {"c", D}, {"d", R}, {"", E}}},
        {"CR line ends", "a,b\rc,d", ',', true, {{"a", D}, {"b", R}, {"c", D}, {"d", E}}},
        {"empty lines", "a\r\n\r\nb\n\nc", ',', true, {{"a", R}, {"", R}, {"b", R}, {"", R}, {"c", E}}},
        {"tab delimiter", "1\t2\t\t4", '\t', true, {{"1", D}, {"2", D}, {"", D}, {"4", E}}},
        {"trail byte equal to the delimiter", lead + "|x|y", '|', true, {{lead + "|x", D}, {"y", E}}},
        {"trail byte equal to a backslash delimiter", lead + "\\\\z", '\\', true, {{lead + "\\", D}, {"z", E}}},
        {"trail byte equal to CR", "\x82\r,n", ',', true, {{"\x82\r", D}, {"n", E}}},
        {"trail byte equal to LF", "\x82\n,n", ',', true, {{"\x82\n", D}, {"n", E}}},
        {"trail byte equal to a quote", "\"\x82\"x\",r", ',', true, {{"\x82\"x", D}, {"r", E}}},
        {"double-byte character closes a pending quote", "\"a\"\x82\xA0,b", ',', true,
         {{"a\x82\xA0", D}, {"b", E}}},
        {"lead byte last in the file is dropped", "ab\x82", ',', true, {{"ab", E}}},
        {"zero bytes add nothing", std::string("a\0b,c", 5), ',', true, {{"ab", D}, {"c", E}}},
        {"empty file", "", ',', true, {{"", E}}},
        {"delimiter at the end", "a,", ',', true, {{"a", D}, {"", E}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAll(c.bytes, c.delimiter, c.quoted), c.expected);
    }
}

TEST(ImportFile, BlockBoundaries) {
    // Files of exactly one and two blocks read their last block completely.
    for (size_t size : {size_t(32768), size_t(65536), size_t(65537)}) {
        SCOPED_TRACE(size);
        std::string bytes(size, 'x');
        // A last byte unlike the rest shows that the end of the block itself arrived; the size
        // check alone would accept a wrong byte there.
        bytes[size - 1] = 'z';
        std::vector<Field> fields = ReadAll(bytes, ',', true);
        ASSERT_EQ(fields.size(), 1u);
        EXPECT_EQ(fields[0].value.size(), size);
        EXPECT_EQ(fields[0].value.back(), 'z');
    }
    // A double-byte character across a block end stays one character.
    std::string pair(32767, 'a');
    // The lead byte sits at offset 32767, the last of the first block, and its trail byte opens
    // the next block. A reader that forgot the lead byte would end the field at the first bar and
    // return three fields.
    pair += "\x83||b";
    std::vector<Field> fields = ReadAll(pair, '|', true);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].value, std::string(32767, 'a') + "\x83|");
    EXPECT_EQ(fields[1], (Field{"b", E}));
    // CR as the last byte of a block, LF first of the next.
    std::string crlf(32767, 'c');
    // CR at offset 32767 and LF at 32768 must count as one record end; taken apart they would add
    // an empty record and make three fields.
    crlf += "\r\nnext";
    fields = ReadAll(crlf, ',', true);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].result, R);
    EXPECT_EQ(fields[1], (Field{"next", E}));
}

TEST(ImportFile, RewindStartsAgain) {
    testsupport::TempDir dir;
    const std::string path = dir.file("in.csv");
    testsupport::WriteBytes(path, {'a', ',', 'b', '\r', '\n', 'c'});
    CImportFile file;
    ASSERT_TRUE(file.Open(path, CImportFile::modeRead | CImportFile::typeBinary));
    std::string value;
    for (int pass = 0; pass < 2; ++pass) {
        // The second pass starts after the end was reached, so Rewind has to clear the end state
        // as well as the position.
        ASSERT_TRUE(file.Rewind());
        EXPECT_EQ(file.ReadField(value, ',', TRUE), D);
        EXPECT_EQ(value, "a");
        EXPECT_EQ(file.ReadField(value, ',', TRUE), R);
        EXPECT_EQ(value, "b");
        EXPECT_EQ(file.ReadField(value, ',', TRUE), E);
        EXPECT_EQ(value, "c");
        EXPECT_EQ(file.ReadField(value, ',', TRUE), E); // already at the end
        EXPECT_EQ(value, "");
    }
}

TEST(ImportFile, OpenFailuresShowTheMessage) {
    testsupport::MessageBoxRecorder boxes;
    testsupport::TempDir dir;
    CImportFile file;
    EXPECT_FALSE(file.Open(dir.file("missing.csv"), CImportFile::modeRead));
    EXPECT_FALSE(file.Open(dir.path(), CImportFile::modeRead)); // a folder
    EXPECT_EQ(boxes.texts(), (std::vector<QString>{QStringLiteral("ファイルを開けません"),
                                                   QStringLiteral("ファイルを開けません")}));
    // The old text shows that a failed read empties the value.
    std::string value = "old";
    EXPECT_EQ(file.ReadField(value, ',', TRUE), CImportFile::FIELD_ERROR);
    EXPECT_EQ(value, "");
}
