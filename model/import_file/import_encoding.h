#pragma once
// The text of an import file is Shift-JIS. Spreadsheets on this platform
// often export UTF-8, whose three-byte characters read as Shift-JIS pairs
// that run over the following comma or line end; such a file is turned into
// Shift-JIS before it is read.
#include <string>
#include <string_view>

struct ImportEncoding {
    enum Kind {
        kShiftJis,     // read as it is
        kConverted,    // UTF-8, converted into `sjis`
        kUnconvertible // UTF-8 holding a character Shift-JIS has not; `line` (from 1) holds the first
    };
    Kind kind = kShiftJis;
    std::string sjis;
    int line = 0;
};

// True when every byte sequence is a Shift-JIS character the code page knows.
bool IsValidShiftJis(std::string_view bytes);
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// A file that is valid UTF-8 and not valid Shift-JIS (or starts with the
// UTF-8 byte-order mark) is converted; anything else is Shift-JIS.
ImportEncoding DecideImportEncoding(std::string_view bytes);
